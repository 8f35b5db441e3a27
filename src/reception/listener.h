// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#pragma once

#include <QString>

class CommandSocket;

// Starting to listen on the port that the port field holds.
class Listener
{
public:
    Listener() = delete;

    // The local port from the text when it is a number (else the previous port stays), then listen.
    // Does nothing unless the socket is closed. True when the socket listens.
    static bool startListening(CommandSocket &socket, const QString &portText);
};
