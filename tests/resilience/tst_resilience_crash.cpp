// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

// Crash safety of the settings file: the receiver is killed with SIGKILL at random moments while it
// takes frames. After every kill the file must hold exactly the text before the frame in flight or
// exactly the text after it, and the receiver, started again, must go on from there.

#include "settings/initext.h"
#include "support/rawclient.h"
#include "support/receiverharness.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

namespace {

constexpr int TargetKills = 300;
constexpr int BudgetMs = 30000; // the machine is shared: stop early rather than run long
constexpr int MinimumKills = 20;

} // namespace

class TestCrashSafety : public QObject
{
    Q_OBJECT

private slots:
    void killedWhileTakingFramesKeepsTheFileWhole()
    {
        ReceiverHarness receiver;
        QVERIFY(receiver.isValid());
        const quint16 port = ReceiverHarness::freePort();
        QVERIFY(receiver.writeIni(ReceiverHarness::iniText(port, {3})));

        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        qInfo("seed %u", seed);

        const QString section = QStringLiteral("Rolling Code");
        const QString key = QStringLiteral("003");
        const QRegularExpression temporaryName(QStringLiteral("^Quorvantel\\.ini\\..+$"));
        const QStringList ownEntries{QStringLiteral("quorvantel"), QStringLiteral("Quorvantel.ini"),
                                     QStringLiteral("config")};

        int code = 1;
        int kills = 0;
        int keptBefore = 0;
        int tookAfter = 0;
        QStringList leftovers;
        QElapsedTimer timer;
        timer.start();
        while (kills < TargetKills && timer.elapsed() < BudgetMs) {
            QVERIFY(receiver.start(port));
            RawConnection client;

            // One frame taken whole shows how long a write takes on this machine just now.
            QByteArray text = readWholeFile(receiver.iniPath());
            const QString iniPath = receiver.iniPath();
            const auto took =
                deliver(client, port, KnownFrames::remote3Now(0, code), [&] { return readWholeFile(iniPath) != text; });
            QVERIFY2(took, "a frame sent after a restart was not taken");
            ++code;
            QThread::msleep(2); // let the receiver finish with the frame before the next one
            text = readWholeFile(receiver.iniPath());
            QCOMPARE(IniText::value(text, section, key), QString::number(code));

            // The frame in flight, and a kill anywhere from before its arrival to after its write.
            const QByteArray after = IniText::withValue(text, section, key, QString::number(code + 1));
            QVERIFY(client.send(KnownFrames::remote3Now(0, code)));
            // Every other kill aims at the moments just before the change showed, where the write is.
            const qint64 delay = kills % 2 ? random.bounded(2 * *took + 1) : *took / 2 + random.bounded(*took / 2 + 1);
            QThread::usleep(static_cast<unsigned long>(delay));
            QVERIFY(receiver.killHard());
            ++kills;

            const QByteArray found = readWholeFile(receiver.iniPath());
            QVERIFY2(found == text || found == after, found.constData());
            if (found == after) {
                ++code;
                ++tookAfter;
            } else {
                ++keptBefore;
            }
            for (const QString &entry :
                 QDir(receiver.folder())
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
                if (ownEntries.contains(entry))
                    continue;
                // Only the atomic write's own temporary file may be left by a kill in mid-write.
                QVERIFY2(temporaryName.match(entry).hasMatch(), qPrintable(entry));
                if (!leftovers.contains(entry))
                    leftovers << entry;
            }
        }
        qInfo("%d kills in %lld ms: %d before the write, %d after it; temporary files left: %lld (%s)", kills,
              timer.elapsed(), keptBefore, tookAfter, static_cast<long long>(leftovers.size()),
              qPrintable(leftovers.join(QLatin1Char(' '))));
        QVERIFY(kills >= MinimumKills);
        QVERIFY(leftovers.size() <= kills);
    }
};

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "tst_resilience_crash.moc"
