// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#pragma once

// Helpers every test program shares: known frames, free loopback ports, whole-file reads and writes.

#include <QByteArray>
#include <QString>

namespace KnownFrames {

// Receiver 1, remote 3, channel 2, minute 615 (10:15), spare nibble 0, code 1.
inline const QByteArray Remote3Channel2At1015 = QByteArrayLiteral("FFFFE7C1D598FFFFFE7");

// The command of receiver 1, remote 3 on a channel with a code, stamped with the current minute as a
// transmitter with a synchronised clock would send it.
QByteArray remote3Now(int channel, int code);

} // namespace KnownFrames

// A port that nobody listens on right now, outside the range the kernel takes the local ends of
// outgoing connections from (0 when none could be found).
quint16 freeLoopbackPort();

// The whole file, empty when it cannot be read.
QByteArray readWholeFile(const QString &path);

// Replaces the file's contents; false when it could not be written whole.
bool writeWholeFile(const QString &path, const QByteArray &bytes);

// A 440 Hz sine as a RIFF WAVE file of mono 16-bit PCM samples.
QByteArray toneWave(int milliseconds, int sampleRate = 44100, int amplitude = 16000);

// One value of a settings file as the receiver reads it: the stored value or defaultValue.
QString readSetting(const QString &section, const QString &key, const QString &defaultValue, const QString &path);

// Stores one value with one durable replace of the file: 1 when written, 0 when refused.
int writeSetting(const QString &section, const QString &key, const QString &value, const QString &path);
