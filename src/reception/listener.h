// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#pragma once

#include "settings/receiverkeys.h"

#include <QString>

#include <cstdint>
#include <optional>

class CommandSocket;

// Starting to listen on the port that the port field holds.
namespace Listener {

// The readings of the port, idle time-out and refusal-limit texts belong to the settings keys.
using ReceiverKeys::correctedPortText;
using ReceiverKeys::idleTimeoutFromText;
using ReceiverKeys::MaxIdleTimeoutSeconds;
using ReceiverKeys::MaxRefusalsPerMinute;
using ReceiverKeys::portFromText;
using ReceiverKeys::refusalLimitFromText;

// The local port from the text when it is a number (else the previous port stays), then listen.
// Does nothing unless the socket is closed. True when the socket listens.
bool startListening(CommandSocket &socket, const QString &portText);

} // namespace Listener
