// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#pragma once

#include <QMetaType>
#include <QString>

// Whether the receiver's port listens, and if not, why: what the window, the tray's tool tip and the
// headless service's readiness are told, from the reception itself.
struct ListeningStatus {
    enum class Failure {
        None,                // listening
        Closed,              // closed on purpose (the configuration state)
        InUse,               // another socket has the port: may come free
        NotPermitted,        // a port below 1024 without the right to bind it
        AddressNotAvailable, // no such local address
        Other,               // anything else, a port outside 1..65535 included
    };

    bool listening = false;
    int port = 0;
    Failure failure = Failure::Closed;
    QString reason; // the system's words; empty when listening

    // Binding again cannot help: only a change of settings or rights can.
    bool isPermanent() const
    {
        return failure == Failure::NotPermitted || failure == Failure::AddressNotAvailable || failure == Failure::Other;
    }
};
Q_DECLARE_METATYPE(ListeningStatus)
