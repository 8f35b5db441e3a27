#pragma once

#include "settings/receiverkeys.h"

#include <QString>

#include <cstdint>
#include <optional>

class Winsock;

// Starting to listen on the port that the port field holds.
namespace Listener {

// The readings of the port, idle time-out and refusal-limit texts belong to the settings keys.
using ReceiverKeys::correctedPortText;
using ReceiverKeys::idleTimeoutFromText;
using ReceiverKeys::MaxIdleTimeoutSeconds;
using ReceiverKeys::MaxRefusalsPerMinute;
using ReceiverKeys::portFromText;
using ReceiverKeys::refusalLimitFromText;

// Protocol TCP, LocalPort from the text when it is a number (else the previous port stays), Listen.
// Does nothing unless the socket is closed. True when the socket listens.
bool startListening(Winsock &socket, const QString &portText);

} // namespace Listener
