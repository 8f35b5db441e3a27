#pragma once

// Helpers every test program shares: known frames, free loopback ports, whole-file reads and writes.

#include <QByteArray>
#include <QString>

namespace KnownFrames {

// Receiver 1, remote 3, channel 2, minute 615 (10:15), spare nibble 0, code 1.
inline const QByteArray Remote3Channel2At1015 = QByteArrayLiteral("FFFFE7C1D598FFFFFE7");

} // namespace KnownFrames

// A loopback port that nobody listens on right now (0 when none could be found).
quint16 freeLoopbackPort();

// The whole file, empty when it cannot be read.
QByteArray readWholeFile(const QString &path);

// Replaces the file's contents; false when it could not be written whole.
bool writeWholeFile(const QString &path, const QByteArray &bytes);
