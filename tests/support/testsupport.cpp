// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "support/testsupport.h"

#include "settings/settingsfile.h"

#include "frame/commandframe.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTime>
#include <QtEndian>

#include <QTcpServer>
#include <cmath>

quint16 freeLoopbackPort()
{
    // Below (or above) the kernel's range for outgoing connections: a port from that range, which
    // port 0 gives, can be taken as the local end of any test's client connection before the
    // receiver binds it, and tests beside this one open thousands of them.
    int low = 32768;
    int high = 60999;
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (range.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> bounds = range.readAll().simplified().split(' ');
        if (bounds.size() == 2) {
            low = bounds.at(0).toInt();
            high = bounds.at(1).toInt();
        }
    }
    // With the kernel's usual range 32768 60999, low - 1 = 32767 is at least 11000, so ports are
    // drawn from 10000..32767; a range starting at 1024 sends the search above it instead, to high
    // + 1..65535.
    const bool below = low - 1 >= 11000;
    const int from = below ? 10000 : high + 1;
    const int to = below ? low - 1 : 65535;
    // The search runs only when its span holds at least 1000 ports, and gives up after 200 taken
    // ones; each probe server closes at the end of its pass, so a port is known free only at that
    // moment.
    for (int attempt = 0; to - from >= 1000 && attempt < 200; ++attempt) {
        const auto port = static_cast<quint16>(QRandomGenerator::global()->bounded(from, to + 1));
        QTcpServer probe; // on every address, as the receiver listens
        if (probe.listen(QHostAddress::Any, port))
            return port;
    }
    // Last resort: a port the kernel chooses, which lies in the outgoing range the search keeps
    // clear of.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::Any, 0))
        return 0;
    return probe.serverPort();
}

QByteArray readWholeFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeWholeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

namespace KnownFrames {

QByteArray remote3Now(int channel, int code)
{
    const QTime now = QTime::currentTime();
    // The stamp is the minute of the day: at 10:15 it is 10 * 60 + 15 = 615.
    return CommandFrame::encode({1, 3, channel, now.hour() * 60 + now.minute(), 0, code}).toLatin1();
}

} // namespace KnownFrames

QByteArray toneWave(int milliseconds, int sampleRate, int amplitude)
{
    const auto rate = static_cast<quint32>(sampleRate);
    // The sample count truncates: 100 ms at 44100 Hz gives 4410 samples of two bytes each.
    const quint32 samples = rate * static_cast<quint32>(milliseconds) / 1000;
    QByteArray pcm(static_cast<qsizetype>(samples) * 2, Qt::Uninitialized);
    for (quint32 i = 0; i < samples; ++i)
        qToLittleEndian(static_cast<qint16>(amplitude * std::sin(2 * M_PI * 440 * i / rate)), pcm.data() + 2 * i);
    const auto le32 = [](quint32 v) {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    const auto le16 = [](quint16 v) {
        QByteArray b(2, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    const auto size = static_cast<quint32>(pcm.size());
    // A 44-byte header: 36 + size counts every byte after the first eight, format 1 is PCM, and
    // one channel of 16-bit samples makes the byte rate rate * 2 and the block size 2.
    return "RIFF" + le32(36 + size) + "WAVE" + "fmt " + le32(16) + le16(1) + le16(1) + le32(rate) + le32(rate * 2) +
           le16(2) + le16(16) + "data" + le32(size) + pcm;
}

QString readSetting(const QString &section, const QString &key, const QString &defaultValue, const QString &path)
{
    return SettingsFile(path).value(section, key, defaultValue);
}

int writeSetting(const QString &section, const QString &key, const QString &value, const QString &path)
{
    SettingsFile settings(path);
    // When setValue refuses the value, the && keeps commit from running, so the file is left as it
    // was.
    return settings.setValue(section, key, value) && settings.commit() ? 1 : 0;
}
