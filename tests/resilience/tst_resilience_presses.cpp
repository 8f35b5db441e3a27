// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

// Two people pressing their remotes at the same moment: real quorvantel-tx processes started
// together, round after round. Both connections reach the receiver at once; the one that arrives
// second waits for its turn instead of being closed unread, so every press is accepted and each
// remote stays in step (the code the receiver expects is the one its transmitter sends next).

#include "support/receiverharness.h"

#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <memory>

namespace {

constexpr int Rounds = 12;
constexpr std::array<int, 3> Remotes{3, 4, 5};

} // namespace

class TestPresses : public QObject
{
    Q_OBJECT

private slots:
    void simultaneousPressesAllCount()
    {
        ReceiverHarness receiver;
        QVERIFY(receiver.isValid());
        const quint16 port = ReceiverHarness::freePort();
        QVERIFY(receiver.writeIni(ReceiverHarness::iniText(port, {3, 4, 5}))); // Remotes
        receiver.captureErrors();
        QVERIFY(receiver.start(port));

        // Each remote keeps its codes in a folder of its own, as on separate machines.
        std::array<QTemporaryDir, Remotes.size()> stores;
        for (int round = 1; round <= Rounds; ++round) {
            std::array<std::unique_ptr<QProcess>, Remotes.size()> presses;
            for (std::size_t i = 0; i < Remotes.size(); ++i) {
                auto &process = presses.at(i);
                process = std::make_unique<QProcess>();
                QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                env.insert(QStringLiteral("XDG_CONFIG_HOME"), stores.at(i).path());
                process->setProcessEnvironment(env);
                process->setProgram(QStringLiteral(QUORVANTEL_TX_EXE));
                process->setArguments({QStringLiteral("send"), QStringLiteral("--port"), QString::number(port),
                                       QStringLiteral("--receiver"), QStringLiteral("1"), QStringLiteral("--remote"),
                                       QString::number(Remotes.at(i)), QStringLiteral("--channel"),
                                       QStringLiteral("1")});
            }
            for (auto &process : presses)
                process->start();
            for (std::size_t i = 0; i < Remotes.size(); ++i) {
                QProcess &process = *presses.at(i);
                QVERIFY(process.waitForFinished(20000));
                QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
                QVERIFY(process.readAllStandardOutput().contains(QStringLiteral("(code %1)").arg(round).toLatin1()));
            }
        }

        // Every press accepted, and each receiver code is the next one its transmitter sends.
        const QString expected = QString::number(Rounds + 1);
        for (const int remote : Remotes)
            QTRY_COMPARE_WITH_TIMEOUT(receiver.setting(QStringLiteral("Rolling Code"), ReceiverKeys::remoteKey(remote)),
                                      expected, 10000);
        // The code is stored before the acceptance is logged: the last line may come a moment later.
        QTRY_COMPARE_WITH_TIMEOUT(receiver.errorText().count(QStringLiteral(" bytes: accepted, remote ")),
                                  Rounds * int(Remotes.size()), 5000);
        QVERIFY(!receiver.errorText().contains(QStringLiteral("refused")));
    }
};

QTEST_GUILESS_MAIN(TestPresses)
#include "tst_resilience_presses.moc"
