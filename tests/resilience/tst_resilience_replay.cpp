// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

// No replay: a frame whose program has run must never run it again, whatever happens to the receiver
// between the start of the program and the write of the next code. Killed at random moments and
// started again, the receiver gets the frame that was in flight once more, as a user pressing the
// button again would send it; on a full disk the frame acts once and the code advances in memory.

#include "settings/initext.h"
#include "support/rawclient.h"
#include "support/receiverharness.h"
#include "support/testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QTest>
#include <QTranslator>

#include <unistd.h>

namespace {

constexpr int TargetKills = 200;
constexpr int BudgetMs = 15000; // the machine is shared: stop early rather than run long
constexpr int MinimumKills = 20;

const QString Section = QStringLiteral("Rolling Code");
const QString Key = QStringLiteral("003");

// Lines in the trace file: one per run of the channel program.
int runsIn(const QString &path)
{
    return static_cast<int>(readWholeFile(path).count('\n'));
}

int storedCode(const QString &iniPath)
{
    return IniText::value(readWholeFile(iniPath), Section, Key).value_or(QStringLiteral("1")).toInt();
}

int minuteNow()
{
    const QTime now = QTime::currentTime();
    return now.hour() * 60 + now.minute();
}

// The system's reason for ENOSPC as the receiver words it: Qt's message, in Italian when the
// receiver's translation of Qt's own texts is installed.
QString noSpaceText()
{
    const QString english = QStringLiteral("No space left on device");
    QTranslator qtTexts;
    if (!qtTexts.load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return english;
    const QString translated = qtTexts.translate("QIODevice", "No space left on device");
    return translated.isEmpty() ? english : translated;
}

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

class TestReplay : public QObject
{
    Q_OBJECT

private slots:
    void killedAndRestartedNeverRunsAFrameTwice()
    {
        ReceiverHarness receiver;
        QVERIFY(receiver.isValid());
        const quint16 port = ReceiverHarness::freePort();
        const QString runs = receiver.filePath(QStringLiteral("runs"));
        const QString trace = QStringLiteral("/bin/sh -c \"echo run >> %1\"").arg(runs);
        QVERIFY(receiver.writeIni(ReceiverHarness::iniText(port, {3}, {{0, trace}})));

        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        qInfo("seed %u", seed);

        int kills = 0;
        QElapsedTimer timer;
        timer.start();
        const QString iniPath = receiver.iniPath();
        while (kills < TargetKills && timer.elapsed() < BudgetMs) {
            QVERIFY(receiver.start(port));
            RawConnection client;

            // The frame that was in flight when the receiver died (or the next one, when its code was
            // stored): the code the file expects.
            const int expected = storedCode(iniPath);
            QByteArray text = readWholeFile(iniPath);
            const auto took = deliver(client, port, KnownFrames::remote3Now(0, expected),
                                      [&] { return readWholeFile(iniPath) != text; });
            QVERIFY2(took, "a frame sent after a restart was not taken");
            // Every program run is for a code that the file no longer expects.
            const int stored = storedCode(iniPath);
            QCOMPARE(stored, expected + 1);
            const int seen = runsIn(runs);
            QVERIFY2(
                seen <= stored - 1,
                qPrintable(
                    QStringLiteral("%1 runs for %2 codes used after %3 kills").arg(seen).arg(stored - 1).arg(kills)));

            // The next frame, and a kill anywhere around the moment it acts.
            QVERIFY(client.send(KnownFrames::remote3Now(0, stored)));
            const qint64 delay = kills % 2 ? random.bounded(2 * *took + 1) : *took / 2 + random.bounded(*took / 2 + 1);
            QThread::usleep(static_cast<unsigned long>(delay));
            QVERIFY(receiver.killHard());
            ++kills;
        }

        // Programs started just before a kill write their trace late: wait for them, then count again.
        QThread::msleep(500);
        const int used = storedCode(iniPath) - 1;
        const int seen = runsIn(runs);
        qInfo("%d kills in %lld ms: %d codes used, %d program runs", kills, timer.elapsed(), used, seen);
        QVERIFY(kills >= MinimumKills);
        QVERIFY2(seen <= used, qPrintable(QStringLiteral("%1 runs for %2 codes used").arg(seen).arg(used)));
        // Most frames ran their program: the kills did not simply stop everything.
        QVERIFY(seen >= used / 2);
    }

    // The settings file on a file system that is full: the frame acts, the write failure is logged
    // with the system's reason, and the used code is refused again while the receiver runs.
    void fullDiskStillActsOnceAndLogsTheReason()
    {
        if (::geteuid() != 0)
            QSKIP("mounting a small file system needs root");
        ReceiverHarness receiver;
        QVERIFY(receiver.isValid());
        const QString disk = receiver.filePath(QStringLiteral("disk"));
        QVERIFY(QDir().mkpath(disk));
        if (!run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                           QStringLiteral("size=64k,mode=0755"), QStringLiteral("tmpfs"), disk}))
            QSKIP("cannot mount a tmpfs here");
        const auto unmount = qScopeGuard([&] {
            receiver.stop();
            run(QStringLiteral("umount"), {disk});
        });

        const quint16 port = ReceiverHarness::freePort();
        const QString marker = receiver.filePath(QStringLiteral("ran"));
        const QString settings = disk + QStringLiteral("/Quorvantel.ini");
        const QByteArray ini = ReceiverHarness::iniText(
            port, {3, 4}, {{0, QStringLiteral("/bin/sh -c \"echo run >> ") + marker + QStringLiteral("\"")}});
        QVERIFY(writeWholeFile(settings, ini));
        const QString filler = disk + QStringLiteral("/filler");
        {
            QFile file(filler);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(4096, 'x');
            while (file.write(block) == block.size()) {
            }
        }
        receiver.setArguments({QStringLiteral("--settings"), settings});
        receiver.captureErrors();
        QVERIFY(receiver.start(port));

        QVERIFY(receiver.send(KnownFrames::remote3Now(0, 1)));
        QTRY_COMPARE_WITH_TIMEOUT(runsIn(marker), 1, 10000);
        const QString failure = QStringLiteral("cannot write the settings file %1 - %2").arg(settings, noSpaceText());
        QTRY_VERIFY2_WITH_TIMEOUT(receiver.errorText().contains(failure), qPrintable(receiver.errorText()), 10000);
        const QString log = receiver.errorText();
        QVERIFY2(log.contains(QStringLiteral("remote 3 is kept in memory only")), qPrintable(log));
        QCOMPARE(readWholeFile(settings), ini);

        // The same frame again is refused: the code moved on in memory.
        QVERIFY(receiver.send(KnownFrames::remote3Now(0, 1)));
        QTRY_VERIFY_WITH_TIMEOUT(
            receiver.errorText().contains(QStringLiteral("refused, not the expected rolling code")), 10000);
        QThread::msleep(300);
        QCOMPARE(runsIn(marker), 1);

        // Room again: the next write, for another remote, stores the code kept in memory too.
        QVERIFY(QFile::remove(filler));
        QVERIFY(receiver.send(CommandFrame::encode({1, 4, 0, minuteNow(), 0, 1}).toLatin1()));
        QTRY_COMPARE_WITH_TIMEOUT(runsIn(marker), 2, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(
            IniText::value(readWholeFile(settings), Section, QStringLiteral("004")).value_or(QString()),
            QStringLiteral("2"), 10000);
        QCOMPARE(IniText::value(readWholeFile(settings), Section, Key), std::optional<QString>(QStringLiteral("2")));

        // Started again, the receiver refuses the frame that acted on the full disk.
        receiver.stop();
        QVERIFY(receiver.start(port));
        QVERIFY(receiver.send(KnownFrames::remote3Now(0, 1)));
        QTRY_COMPARE_WITH_TIMEOUT(receiver.errorText().count(QStringLiteral("refused, not the expected rolling code")),
                                  2, 10000);
        QThread::msleep(300);
        QCOMPARE(runsIn(marker), 2);
    }
};

QTEST_GUILESS_MAIN(TestReplay)
#include "tst_resilience_replay.moc"
