// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

// Connection churn against the running receiver: thousands of peers that connect and leave at once,
// in the middle of a frame, or by reset. Afterwards the receiver must still serve a frame and hold
// no more descriptors or memory than before.

#include "support/rawclient.h"
#include "support/receiverharness.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>

namespace {

constexpr int TargetCycles = 10000;
constexpr int BudgetMs = 20000; // the machine is shared: stop early rather than run long
constexpr qint64 MemorySlackKb = 2048;
constexpr int DescriptorSlack = 1;

struct Churn {
    int cycles = 0;
    int retries = 0;
    int failedConnects = 0;
};

// One peer: connects, maybe writes part of a frame or a whole wrong one, then closes or resets.
void churnOnce(quint16 port, int kind, QRandomGenerator &random, Churn &churn)
{
    RawConnection peer = RawConnection::connectTo(port, 5000, &churn.retries);
    if (!peer.isOpen()) {
        ++churn.failedConnects;
        return;
    }
    const QByteArray wrongFrame = KnownFrames::remote3Now(0, 0x7FFFF); // far from any code the test ever reaches
    switch (kind) {
    case 0: // connect and close
        peer.close();
        break;
    case 1: // close mid-frame
        peer.send(wrongFrame.left(1 + random.bounded(CommandFrame::Length - 1)));
        peer.close();
        break;
    case 2: // reset straight away
        peer.reset();
        break;
    case 3: // reset mid-frame
        peer.send(wrongFrame.left(1 + random.bounded(CommandFrame::Length - 1)));
        peer.reset();
        break;
    default: // a whole frame with a wrong code, then close
        peer.send(wrongFrame);
        peer.close();
        break;
    }
    ++churn.cycles;
}

Churn churn(quint16 port, int count, int budgetMs, QRandomGenerator &random)
{
    Churn result;
    QElapsedTimer timer;
    timer.start();
    while (result.cycles + result.failedConnects < count && timer.elapsed() < budgetMs)
        churnOnce(port, (result.cycles + result.failedConnects) % 5, random, result);
    return result;
}

// Sends one frame and waits until the settings file shows its code used.
bool accepted(ReceiverHarness &receiver, int code)
{
    RawConnection client;
    const QString expected = QString::number(code + 1);
    return deliver(client, receiver.port(), KnownFrames::remote3Now(0, code),
                   [&] { return receiver.setting(QStringLiteral("Rolling Code"), QStringLiteral("003")) == expected; })
        .has_value();
}

} // namespace

class TestConnectionChurn : public QObject
{
    Q_OBJECT

private slots:
    void manyShortConnectionsLeaveNothingBehind()
    {
        ReceiverHarness receiver;
        QVERIFY(receiver.isValid());
        const quint16 port = ReceiverHarness::freePort();
        QVERIFY(receiver.writeIni(ReceiverHarness::withoutRefusalLimit(ReceiverHarness::iniText(port, {3}))));
        QVERIFY(receiver.start(port));

        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        qInfo("seed %u", seed);

        // Warm up, so that what the first connections allocate once is in the starting figures.
        QVERIFY(accepted(receiver, 1));
        churn(port, 200, 5000, random);
        QVERIFY(accepted(receiver, 2));
        const int descriptorsBefore = receiver.openDescriptors();
        const auto memoryBefore = receiver.residentKb();
        QVERIFY(descriptorsBefore > 0);
        QVERIFY(memoryBefore);

        const Churn done = churn(port, TargetCycles, BudgetMs, random);
        qInfo("%d connect/close cycles (%d connects retried: refused while the receiver was busy, or unanswered, %d "
              "gave up)",
              done.cycles, done.retries, done.failedConnects);
        QCOMPARE(done.failedConnects, 0);
        QVERIFY(done.cycles >= 1000);

        QVERIFY(accepted(receiver, 3));
        QCOMPARE(receiver.process().state(), QProcess::Running);
        // The last peers may still be on their way out.
        QTRY_VERIFY_WITH_TIMEOUT(receiver.openDescriptors() <= descriptorsBefore + DescriptorSlack, 5000);
        const auto memoryAfter = receiver.residentKb();
        QVERIFY(memoryAfter);
        qInfo("descriptors %d -> %d, resident memory %lld kB -> %lld kB", descriptorsBefore, receiver.openDescriptors(),
              *memoryBefore, *memoryAfter);
        QVERIFY2(*memoryAfter <= *memoryBefore + MemorySlackKb,
                 qPrintable(QStringLiteral("grew by %1 kB").arg(*memoryAfter - *memoryBefore)));
    }
};

QTEST_GUILESS_MAIN(TestConnectionChurn)
#include "tst_resilience_connections.moc"
