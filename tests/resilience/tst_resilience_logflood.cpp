// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

// The log under a flood of refused frames from rotating loopback addresses: the first refusals of a
// minute get a line each, the rest are summed up in one line when the minute ends, so the log stays
// small however many arrive. An accepted frame still gets its line. The flood comes faster than the
// receiver serves it, so part of it is turned away with 16 connections waiting: refusals too.

#include "frame/commandframe.h"
#include "support/receiverharness.h"
#include "support/testsupport.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int Flood = 3000;
constexpr int BudgetMs = 10000; // the machine is shared: stop early rather than run long

// Connects from source, writes the bytes and closes; false when the connection could not be made.
bool sendFrom(quint32 source, quint16 port, const QByteArray &bytes)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(source);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(port);
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool sent = ::bind(fd, reinterpret_cast<const sockaddr *>(&local), sizeof local) == 0 &&
                      ::connect(fd, reinterpret_cast<const sockaddr *>(&remote), sizeof remote) == 0 &&
                      ::send(fd, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    ::close(fd);
    return sent;
}

} // namespace

// One receiver for the whole flood: a summary comes only when a minute of refusals is over, and each
// test function must end well within a minute.
class TestLogFlood : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_receiver.isValid());
        m_port = ReceiverHarness::freePort();
        QVERIFY(m_receiver.writeIni(ReceiverHarness::iniText(m_port, {3})));
        m_receiver.captureErrors();
        QVERIFY(m_receiver.start(m_port));
        m_logBefore = QFileInfo(m_receiver.errorLogPath()).size();
        m_minute.start();
    }

    void rotatingFlood()
    {
        QElapsedTimer timer;
        timer.start();
        for (; m_sent < Flood && timer.elapsed() < BudgetMs; ++m_sent)
            QVERIFY(sendFrom(0x7F010000u + static_cast<quint32>(m_sent), m_port, Refused)); // 127.1.x.y
        qInfo("%d refused frames from as many addresses in %lld ms", m_sent, timer.elapsed());
        QVERIFY(m_sent >= 300);

        // The right frame after the flood (once the last ones waiting are served): taken, and logged.
        QThread::msleep(1000);
        QVERIFY(m_receiver.send(KnownFrames::remote3Now(0, 1)));
        QTRY_COMPARE_WITH_TIMEOUT(m_receiver.setting(QStringLiteral("Rolling Code"), QStringLiteral("003")),
                                  QStringLiteral("2"), 10000);
    }

    void summedUpWhenTheMinuteEnds()
    {
        // The summary comes when the minute of the first refusal ends.
        QTRY_VERIFY_WITH_TIMEOUT(m_receiver.errorText().contains(QStringLiteral("more refusals in the last minute")),
                                 std::max(65000 - int(m_minute.elapsed()), 5000));
        const QString log = m_receiver.errorText();
        const qint64 grown = QFileInfo(m_receiver.errorLogPath()).size() - m_logBefore;
        qInfo("the log grew by %lld bytes", grown);
        // Judged and refused, or turned away while 16 others waited: a line each for the first 60.
        QCOMPARE(log.count(QStringLiteral("bytes: refused, ")) + log.count(QStringLiteral("connections already wait")),
                 60);
        QCOMPARE(log.count(QStringLiteral("more refusals in the last minute")), 1);
        QVERIFY2(log.contains(QStringLiteral("%1 more refusals in the last minute, from %1 sources").arg(m_sent - 60)),
                 qPrintable(log.right(400)));
        QCOMPARE(log.count(QStringLiteral("arrival from 127.0.0.1 19 bytes: accepted")), 1);
        QVERIFY(grown < 16 * 1024);
    }

private:
    // A wrong receiver number: refused before the code is looked at, so only the log is at stake.
    const QByteArray Refused = CommandFrame::encode({2, 3, 0, 0, 0, 1}).toLatin1();
    ReceiverHarness m_receiver;
    quint16 m_port = 0;
    qint64 m_logBefore = 0;
    int m_sent = 0;
    QElapsedTimer m_minute;
};

QTEST_GUILESS_MAIN(TestLogFlood)
#include "tst_resilience_logflood.moc"
