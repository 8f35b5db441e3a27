#pragma once

#include <QString>

#include <cstdint>
#include <optional>

class CommandSocket;

// Starting to listen on the port that the port field holds.
namespace Listener {

// The port text read as a whole number (a numeric text rounded to the nearest whole number, halves
// to even); nullopt when it is not a number or does not fit 32 bits.
std::optional<std::int32_t> portFromText(const QString &text);

// The port text as the configuration save stores it: "100" when it is not a number, "65535" above
// that, "1" below 1, otherwise the text as it stands. Each test reads the result of the one before.
QString correctedPortText(const QString &text);

// The idle time-out of a connection in seconds from the settings text: a leading whole number, at
// most MaxIdleTimeoutSeconds; 0 (never) for anything else, a negative number included.
inline constexpr int MaxIdleTimeoutSeconds = 24 * 60 * 60;
int idleTimeoutFromText(const QString &text);

// The refused frames an address may send within 60 s, from the settings text, read the same way:
// at most MaxRefusalsPerMinute; 0 (no limit) for anything else.
inline constexpr int MaxRefusalsPerMinute = 1000000;
int refusalLimitFromText(const QString &text);

// The local port from the text when it is a number (else the previous port stays), then listen.
// Does nothing unless the socket is closed. True when the socket listens.
bool startListening(CommandSocket &socket, const QString &portText);

} // namespace Listener
