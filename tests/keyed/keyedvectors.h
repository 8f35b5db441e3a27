// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#pragma once

// The test vectors of docs/keyed-frames.md, read from the document itself so that the page and the
// tests cannot drift apart, and an HMAC computed by a program that is not ours.

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>

#include <cstdint>

namespace KeyedVectors {

struct Vector {
    int row = 0;
    QByteArray key;
    QString frame;
    QDateTime madeAt; // with the offset the row gives
    std::int64_t minute = 0;
    QString keyedFrame;
};

// The rows of the document's table; empty when it cannot be read.
inline QList<Vector> fromDocument(const QString &path = QStringLiteral(QUORVANTEL_KEYED_FRAMES_DOC))
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression row(
        QStringLiteral(
            R"(^\| (\d+) \| ([0-9a-f]{64}) \| ([0-9A-Fa-f]{19}) \| (\S+) \| (\d+) \| ([0-9A-Fa-f]{51}) \|$)"),
        QRegularExpression::MultilineOption);
    QList<Vector> vectors;
    const QString text = QString::fromUtf8(file.readAll());
    for (auto it = row.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        vectors.append({m.captured(1).toInt(), QByteArray::fromHex(m.captured(2).toLatin1()), m.captured(3),
                        QDateTime::fromString(m.captured(4), Qt::ISODate), m.captured(5).toLongLong(), m.captured(6)});
    }
    return vectors;
}

// The first 16 bytes of HMAC-SHA256 in lower-case hexadecimal, one per message, computed by Python's
// hmac module; empty when python3 cannot be run.
inline QList<QByteArray> independentMacs(const QList<QPair<QByteArray, QByteArray>> &keysAndMessages)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return {};
    QProcess process;
    process.start(python,
                  {QStringLiteral("-c"), QStringLiteral("import sys, hmac\n"
                                                        "for line in sys.stdin:\n"
                                                        "    key, message = line.split()\n"
                                                        "    print(hmac.new(bytes.fromhex(key), "
                                                        "bytes.fromhex(message), 'sha256').hexdigest()[:32])\n")});
    QByteArray input;
    for (const auto &[key, message] : keysAndMessages)
        input += key.toHex() + ' ' + message.toHex() + '\n';
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput().trimmed().split('\n');
}

} // namespace KeyedVectors
