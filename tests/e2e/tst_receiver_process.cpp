// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

// The built receiver as a user runs it: its own folder and settings file, a transmitter on
// loopback, a real program started for the channel.

#include "frame/commandframe.h"
#include "support/receiverharness.h"
#include "support/testsupport.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTcpSocket>
#include <QTest>

#include <csignal>

namespace {

// The worked-example command (receiver 1, remote 3, channel 2, code 1) stamped with the current
// minute, as a transmitter with a synchronised clock would send it.

} // namespace

class TestReceiverProcess : public QObject
{
    Q_OBJECT

private slots:
    void acceptedFrameStartsTheProgramAndConsumesTheCode()
    {
        ReceiverHarness receiver;
        QVERIFY(receiver.isValid());
        const QString marker = receiver.filePath(QStringLiteral("canale3.marker"));
        const QString marker2 = receiver.filePath(QStringLiteral("canale2.marker"));
        const quint16 port = ReceiverHarness::freePort();
        QVERIFY(receiver.writeIni(ReceiverHarness::iniText(
            port, {3}, {{1, QStringLiteral("touch ") + marker2}, {2, QStringLiteral("touch ") + marker}})));
        QVERIFY(receiver.start(port));

        QVERIFY(receiver.send(KnownFrames::remote3Now(2, 1)));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marker), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(receiver.setting(QStringLiteral("Rolling Code"), QStringLiteral("003")),
                                  QStringLiteral("2"), 10000);

        // The same frame again starts nothing. The next code, on another channel and the same
        // connection, shows when the receiver has judged both.
        QVERIFY(QFile::remove(marker));
        auto client = receiver.openConnection();
        QVERIFY(client);
        QVERIFY(ReceiverHarness::write(*client, KnownFrames::remote3Now(2, 1)));
        QVERIFY(ReceiverHarness::write(*client, KnownFrames::remote3Now(1, 2)));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marker2), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(receiver.setting(QStringLiteral("Rolling Code"), QStringLiteral("003")),
                                  QStringLiteral("3"), 10000);
        QVERIFY(!QFileInfo::exists(marker));
    }

    void endingTheProgramClosesTheConnection()
    {
        ReceiverHarness receiver;
        const quint16 port = ReceiverHarness::freePort();
        QVERIFY(receiver.writeIni(ReceiverHarness::iniText(port, {3})));
        QVERIFY(receiver.start(port));

        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(client.waitForConnected(5000));
        QTest::qWait(200);

        // A termination request leaves through the program's own exit path.
        ::kill(static_cast<pid_t>(receiver.process().processId()), SIGTERM);
        QVERIFY(receiver.process().waitForFinished(10000));
        QCOMPARE(receiver.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(receiver.process().exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(client.state(), QAbstractSocket::UnconnectedState, 5000);
    }
};

QTEST_GUILESS_MAIN(TestReceiverProcess)
#include "tst_receiver_process.moc"
