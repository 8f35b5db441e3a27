// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

// Random bytes against the running receiver: blocks of random length, written one after the other
// over a few connections. None may be taken for a command, and the receiver must neither fall over
// nor grow.

#include "support/rawclient.h"
#include "support/receiverharness.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>

#include <vector>

namespace {

constexpr qint64 TargetBlocks = 1000000;
constexpr int Connections = 8;
constexpr int BudgetMs = 20000; // the machine is shared: stop early rather than run long
constexpr int MaxBlockLength = 64;
constexpr qint64 MemorySlackKb = 2048;
constexpr int PacedBlocks = 20000;
constexpr int PacedBudgetMs = 5000;

// A block for the paced connection, where most blocks arrive alone and are judged one by one:
// random bytes, 19 random hexadecimal digits, or a well-formed command for the enabled remote with
// any code but the one it expects.
QByteArray pacedBlock(QRandomGenerator &random, const QByteArray &noise, int expectedCode)
{
    switch (random.bounded(3)) {
    case 0: {
        const int length = 1 + random.bounded(MaxBlockLength);
        return noise.mid(random.bounded(static_cast<int>(noise.size()) - length), length);
    }
    case 1: {
        static const char digits[] = "0123456789ABCDEFabcdef";
        QByteArray block(CommandFrame::Length, '0');
        for (char &c : block)
            c = digits[random.bounded(22)];
        return block;
    }
    default: {
        int code = expectedCode;
        while (code == expectedCode)
            code = random.bounded(CommandFrame::MaxCode + 1);
        QByteArray frame = KnownFrames::remote3Now(random.bounded(4), code);
        if (random.bounded(2))
            frame[CommandFrame::Length - 1] = "0123456789ABCDEF"[random.bounded(16)];
        return frame;
    }
    }
}

} // namespace

class TestRandomBytes : public QObject
{
    Q_OBJECT

private slots:
    void randomBlocksAreNeverAccepted()
    {
        ReceiverHarness receiver;
        QVERIFY(receiver.isValid());
        const quint16 port = ReceiverHarness::freePort();
        // Remote 3 is enabled with a code of its own, so that any acceptance would show in the file.
        QVERIFY(receiver.writeIni(ReceiverHarness::withoutRefusalLimit(ReceiverHarness::iniText(port, {3})) +
                                  "[Rolling Code]\n003=7\n"));
        QVERIFY(receiver.start(port));
        const QByteArray settingsBefore = readWholeFile(receiver.iniPath());
        const qint64 memoryAtStart = receiver.residentKb().value_or(-1);

        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        qInfo("seed %u", seed);

        // One buffer of random bytes, cut into blocks of random length as they are sent.
        std::vector<quint32> words(1 << 18);
        random.fillRange(words.data(), words.size());
        const QByteArray noise(reinterpret_cast<const char *>(words.data()), static_cast<qsizetype>(words.size() * 4));

        qint64 blocks = 0;
        qint64 bytes = 0;
        int retries = 0;
        int dropped = 0;
        std::optional<qint64> memoryBefore;
        QElapsedTimer timer;
        timer.start();
        for (int c = 0; c < Connections; ++c) {
            RawConnection peer = RawConnection::connectTo(port, 5000, &retries);
            QVERIFY(peer.isOpen());
            const qint64 quota = TargetBlocks * (c + 1) / Connections;
            const qint64 until = qint64(BudgetMs) * (c + 1) / Connections;
            while (blocks < quota && timer.elapsed() < until) {
                const int length = 1 + random.bounded(MaxBlockLength);
                const int offset = random.bounded(static_cast<int>(noise.size()) - length);
                if (!peer.send(noise.constData() + offset, length)) {
                    // Dropped from the backlog of a listening socket being closed, or the receiver is gone.
                    ++dropped;
                    QVERIFY(receiver.process().state() == QProcess::Running && dropped <= Connections);
                    peer = RawConnection::connectTo(port, 5000, &retries);
                    QVERIFY(peer.isOpen());
                    continue;
                }
                ++blocks;
                bytes += length;
            }
            peer.close();
            // Memory rises to a plateau set by the largest single arrival (when the receiver falls
            // behind, TCP hands it megabytes at once, and the allocator keeps the freed room), then
            // stays there: it is compared between the middle and the end of the run.
            if (c == Connections / 2 - 1) {
                RawConnection::connectTo(port, 20000, &retries); // all read once a new peer is taken
                memoryBefore = receiver.residentKb();
                QVERIFY(memoryBefore);
            }
        }

        // Blocks one at a time, with a pause that lets many of them arrive alone and be judged alone.
        int paced = 0;
        {
            RawConnection peer = RawConnection::connectTo(port, 20000, &retries);
            QVERIFY(peer.isOpen());
            QElapsedTimer pacing;
            pacing.start();
            for (; paced < PacedBlocks && pacing.elapsed() < PacedBudgetMs; ++paced) {
                if (!peer.send(pacedBlock(random, noise, 7))) {
                    ++dropped;
                    QVERIFY(receiver.process().state() == QProcess::Running && dropped <= Connections);
                    peer = RawConnection::connectTo(port, 5000, &retries);
                    QVERIFY(peer.isOpen());
                }
                QThread::usleep(100);
            }
        }
        QCOMPARE(receiver.process().state(), QProcess::Running);
        // Everything sent has been read once the receiver takes a new connection.
        QVERIFY(RawConnection::connectTo(port, 20000, &retries).isOpen());
        const auto memoryAfter = receiver.residentKb();
        QVERIFY(memoryAfter);
        qInfo("%lld random blocks (%lld bytes) over %d connections, then %d paced blocks, in %lld ms; "
              "resident memory %lld kB at start, from the middle to the end %lld kB -> %lld kB; %d connections dropped "
              "from the backlog and made anew",
              blocks, bytes, Connections, paced, timer.elapsed(), memoryAtStart, *memoryBefore, *memoryAfter, dropped);
        QVERIFY(blocks >= 100000);
        QCOMPARE(readWholeFile(receiver.iniPath()), settingsBefore);
        QVERIFY2(*memoryAfter <= *memoryBefore + MemorySlackKb,
                 qPrintable(QStringLiteral("grew by %1 kB").arg(*memoryAfter - *memoryBefore)));

        // The remote was live all along: its next command is taken.
        RawConnection client;
        QVERIFY(deliver(client, port, KnownFrames::remote3Now(0, 7), [&receiver] {
            return receiver.setting(QStringLiteral("Rolling Code"), QStringLiteral("003")) == QStringLiteral("8");
        }));
    }
};

QTEST_GUILESS_MAIN(TestRandomBytes)
#include "tst_resilience_garbage.moc"
