// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "reception/channelactions.h"
#include "support/testsupport.h"

#include <QtTest>

#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>

#include <signal.h>
#include <sys/stat.h>

#include <cmath>

namespace {

// Tests ChannelActions: DetachedProcessStarter, which splits a command line like a shell does
// without running one and starts the program detached; acceptanceSoundPath; SystemSoundPlayer,
// SoundProblemLog and readSoundFile. Tests on started programs have them leave files behind and
// poll for those files. Tests on sounds capture the "quorvantel.reception" log through LogCapture
// and check which info lines about sounds reach it and how often. Timeout is the poll limit in
// milliseconds for files written by detached programs.
constexpr int Timeout = 15000;

// The reception's log lines while a test looks at them.
QStringList g_logged;

// Keeps only the reception category's messages and drops all others. Each is prefixed with the
// numeric QtMsgType so tests can check the level: an info line becomes "4 Sound …", since
// QtInfoMsg is 4.
void keepReceptionLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category && QByteArray(context.category) == "quorvantel.reception")
        g_logged << QString::number(int(type)) + QLatin1Char(' ') + message;
}

// Installs keepReceptionLog and clears earlier lines on construction, and puts the previous
// handler back on destruction. Copying is forbidden so that the handler is restored only once.
class LogCapture
{
public:
    LogCapture() : m_previous(qInstallMessageHandler(keepReceptionLog)) { g_logged.clear(); }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    // The lines about sounds, each with its level.
    static QStringList soundLines() { return g_logged.filter(QStringLiteral("Sound ")); }

private:
    QtMessageHandler m_previous;
};

// Adds double quotes around text without escaping anything inside; enough for paths with blanks.
QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// A program that writes each argument it got on its own line to the file named by its first one;
// the rename makes the file appear whole.
bool writeArgumentRecorder(const QString &path)
{
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return false;
    // The first argument names the output file and shift drops it, so only the remaining arguments
    // are printed, one per line. Writing to ".part" and renaming means that the polled file exists
    // only once it is complete.
    script.write("#!/bin/sh\n"
                 "out=$1\n"
                 "shift\n"
                 "printf '%s\\n' \"$@\" > \"$out.part\" && mv \"$out.part\" \"$out\"\n");
    script.close();
    // The owner-execute bit is needed because the starter runs the script directly, not through a
    // shell.
    return script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace

class TestChannelActions : public QObject
{
    Q_OBJECT

private slots:
    void startedProgramLeavesItsMarker();
    void argumentsAreSplitLikeACommandLine_data();
    void argumentsAreSplitLikeACommandLine();
    void startedProgramDoesNotHoldTheReceiversSocket();
    void nothingToStartIsIgnored_data();
    void nothingToStartIsIgnored();
    void commandLineIsEscapedInTheLog();
    void acceptanceSoundPath_data();
    void acceptanceSoundPath();
    void missingOrBrokenSoundIsSilent_data();
    void missingOrBrokenSoundIsSilent();
    void soundProblemsAreLoggedOncePerCause_data();
    void soundProblemsAreLoggedOncePerCause();
    void aFifoInPlaceOfTheSoundIsNotWaitedOn();
    void playingAWaveDoesNotBlockOrCrash();
};

void TestChannelActions::startedProgramLeavesItsMarker()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString marker = dir.filePath(QStringLiteral("marker"));

    // No shell in between: the program is found on the search path and gets its argument as is.
    ChannelActions::DetachedProcessStarter starter;
    // The marker path comes from a temporary folder, and "touch" is found through the search path.
    starter.start(QStringLiteral("touch ") + marker);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), Timeout);

    // A full program path with a blank in it, and in the argument.
    const QString spaced = dir.filePath(QStringLiteral("with blank"));
    QVERIFY(QDir().mkpath(spaced));
    const QString secondMarker = spaced + QStringLiteral("/second marker");
    // The program path is quoted and contains no blank, but the quoted argument does: "second
    // marker" must reach touch as one argument.
    starter.start(quoted(QStringLiteral("/usr/bin/env")) + QStringLiteral(" touch ") + quoted(secondMarker));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(secondMarker), Timeout);
}

void TestChannelActions::argumentsAreSplitLikeACommandLine_data()
{
    // The rows set the splitting rules. Runs of blanks separate words. Double quotes group words
    // and are removed, even in the middle of a word. Single quotes are ordinary characters. $, *,
    // ; and backticks pass through without expansion.
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("plain") << QStringLiteral("one two") << QStringList{QStringLiteral("one"), QStringLiteral("two")};
    QTest::newRow("quoted blank") << QStringLiteral("\"two words\" plain")
                                  << QStringList{QStringLiteral("two words"), QStringLiteral("plain")};
    QTest::newRow("extra blanks") << QStringLiteral("   spaced    out   ")
                                  << QStringList{QStringLiteral("spaced"), QStringLiteral("out")};
    QTest::newRow("quotes inside a word") << QStringLiteral("a\"b c\"d") << QStringList{QStringLiteral("ab cd")};
    QTest::newRow("single quotes are plain")
        << QStringLiteral("'a b'") << QStringList{QStringLiteral("'a"), QStringLiteral("b'")};
    QTest::newRow("no shell expansion") << QStringLiteral("$HOME * ; `id`")
                                        << QStringList{QStringLiteral("$HOME"), QStringLiteral("*"),
                                                       QStringLiteral(";"), QStringLiteral("`id`")};
}

void TestChannelActions::argumentsAreSplitLikeACommandLine()
{
    QFETCH(QString, arguments);
    QFETCH(QStringList, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The script's own name has a blank, so quoting of the program path is tested as well.
    const QString recorder = dir.filePath(QStringLiteral("record args.sh"));
    QVERIFY(writeArgumentRecorder(recorder));
    const QString out = dir.filePath(QStringLiteral("args"));

    ChannelActions::DetachedProcessStarter starter;
    // The recorder takes the output path as its first argument and leaves it out of the file, so
    // the file holds only the split arguments.
    starter.start(quoted(recorder) + QLatin1Char(' ') + quoted(out) + QLatin1Char(' ') + arguments);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), Timeout);

    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // SkipEmptyParts drops the empty piece after the final newline.
    QCOMPARE(text.split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);
}

// A program that outlives the receiver must not keep its port: the socket is not inherited.
void TestChannelActions::startedProgramDoesNotHoldTheReceiversSocket()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // %1 goes unquoted into the sh -c text below, so a blank in the path would split it.
    QVERIFY(!dir.path().contains(QLatin1Char(' ')));
    const QString pidFile = dir.filePath(QStringLiteral("pid"));

    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::Any, 0));
    const quint16 port = server.serverPort();

    ChannelActions::DetachedProcessStarter starter;
    // $$ is expanded by the started shell, not by the starter, so the file holds that shell's pid.
    // exec turns the shell into sleep under the same pid, which stays alive for 60 s with whatever
    // descriptors it inherited.
    starter.start(QStringLiteral("/bin/sh -c \"echo $$ > %1.part && mv %1.part %1 && exec sleep 60\"").arg(pidFile));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pidFile), Timeout);
    QFile file(pidFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    bool ok = false;
    const pid_t pid = file.readAll().trimmed().toInt(&ok);
    QVERIFY(ok && pid > 0);
    // Ends the sleeping program when the test returns, whether it passed or failed.
    const auto cleanup = qScopeGuard([pid] { ::kill(pid, SIGTERM); });

    // If the child had inherited the listening socket, the port would stay taken and listening on
    // it again would fail.
    server.close();
    QTcpServer again;
    QVERIFY2(again.listen(QHostAddress::Any, port), qPrintable(again.errorString()));
}

void TestChannelActions::nothingToStartIsIgnored_data()
{
    // The rows cover nothing to run, a quoted empty program, programs that cannot be found, a
    // folder, and an unbalanced quote.
    QTest::addColumn<QString>("commandLine");

    QTest::newRow("empty") << QString();
    QTest::newRow("blanks") << QStringLiteral("   ");
    QTest::newRow("empty quotes") << QStringLiteral("\"\"");
    QTest::newRow("missing program") << QStringLiteral("/nonexistent/quorvantel-no-such-program --flag");
    QTest::newRow("missing program on the path") << QStringLiteral("quorvantel-no-such-program");
    QTest::newRow("a folder") << QStringLiteral("/tmp");
    QTest::newRow("unbalanced quote") << QStringLiteral("\"/nonexistent/prog arg");
}

void TestChannelActions::nothingToStartIsIgnored()
{
    QFETCH(QString, commandLine);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString before = QDir::currentPath();
    ChannelActions::DetachedProcessStarter starter;
    starter.start(commandLine); // returns, raises nothing
    // Even a failed start must not change the test process's working folder.
    QCOMPARE(QDir::currentPath(), before);

    // The starter still works afterwards.
    const QString marker = dir.filePath(QStringLiteral("after"));
    // The same starter is reused, so a failed start must leave it usable.
    starter.start(QStringLiteral("touch ") + marker);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), Timeout);
}

// A command line from the settings file with a NUL and terminal controls: logged as one escaped line.
void TestChannelActions::commandLineIsEscapedInTheLog()
{
    // QChar(0) puts a real NUL inside the string; the carriage return follows the clear-line
    // sequence.
    const QString commandLine = QStringLiteral("/nonexistent/prog") + QChar(0) + QStringLiteral("\x1b[2K\rforged");
    // ignoreMessage also fails the test if this exact warning never comes. The NUL and the escape
    // appear as \x00 and \x1b. The program name ends at the carriage return, so "forged" is not
    // part of the name in the message.
    QTest::ignoreMessage(QtWarningMsg,
                         "cannot start the channel program /nonexistent/prog\\x00\\x1b[2K - no such file");
    ChannelActions::DetachedProcessStarter().start(commandLine);
}

void TestChannelActions::acceptanceSoundPath_data()
{
    QTest::addColumn<QString>("soundText");
    QTest::addColumn<QString>("path");

    // The rows set the rules. Empty means no sound. Only text whose first character is "/" is
    // taken as a full path. Everything else is joined to the folder with one slash, with "..", "~"
    // and blanks kept as they are.
    const QString dir = QStringLiteral("/opt/quorvantel");
    QTest::newRow("empty: no sound") << QString() << QString();
    QTest::newRow("file name") << QStringLiteral("campanello.wav") << dir + QStringLiteral("/campanello.wav");
    QTest::newRow("sub-folder") << QStringLiteral("suoni/ok.wav") << dir + QStringLiteral("/suoni/ok.wav");
    QTest::newRow("full path used as it is")
        << QStringLiteral("/usr/share/sounds/bell.wav") << QStringLiteral("/usr/share/sounds/bell.wav");
    QTest::newRow("root itself") << QStringLiteral("/") << QStringLiteral("/");
    QTest::newRow("parent folder stays relative")
        << QStringLiteral("../bell.wav") << dir + QStringLiteral("/../bell.wav");
    QTest::newRow("home shorthand is not expanded")
        << QStringLiteral("~/bell.wav") << dir + QStringLiteral("/~/bell.wav");
    QTest::newRow("blank before a slash is relative")
        << QStringLiteral(" /bell.wav") << dir + QStringLiteral("/ /bell.wav");
    QTest::newRow("blank kept") << QStringLiteral(" ") << dir + QStringLiteral("/ ");
}

void TestChannelActions::acceptanceSoundPath()
{
    QFETCH(QString, soundText);
    QFETCH(QString, path);
    QCOMPARE(ChannelActions::acceptanceSoundPath(QStringLiteral("/opt/quorvantel"), soundText), path);
}

void TestChannelActions::missingOrBrokenSoundIsSilent_data()
{
    QTest::addColumn<QString>("name");
    // A null array means no file is written at all; QByteArray("") is not null, so the "empty
    // file" row writes a zero-length file.
    QTest::addColumn<QByteArray>("content"); // null: no file at all

    QTest::addColumn<QString>("reason"); // what the one info line about it says

    QTest::newRow("missing") << QStringLiteral("missing.wav") << QByteArray() << QStringLiteral("not played: missing");
    QTest::newRow("folder") << QString() << QByteArray() << QStringLiteral("not played: it is a folder");
    QTest::newRow("not a wave") << QStringLiteral("broken.wav") << QByteArray("this is no sound at all")
                                << QStringLiteral("not played: not a supported WAV file: not a RIFF file");
    QTest::newRow("empty file") << QStringLiteral("empty.wav") << QByteArray("")
                                << QStringLiteral("not played: not a supported WAV file");
    // The first 30 bytes of a valid tone, cut off partway through.
    QTest::newRow("truncated wave") << QStringLiteral("short.wav") << toneWave(100, 8000, 8000).left(30)
                                    << QStringLiteral("not played: not a supported WAV file");
    QTest::newRow("unreadable") << QStringLiteral("secret.wav") << toneWave(100, 8000, 8000)
                                << QStringLiteral("not played: unreadable: Permission denied");
}

void TestChannelActions::missingOrBrokenSoundIsSilent()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // An empty name passes the temporary folder itself, for the "folder" row.
    const QString path = name.isEmpty() ? dir.path() : dir.filePath(name);
    if (!content.isNull())
        QVERIFY(writeWholeFile(path, content));
    if (name == QLatin1String("secret.wav")) {
        // Only the owner's write bit remains, so reading is refused to an ordinary user.
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        // A user who can still open the file would let the sound be read, so the row cannot test
        // refusal.
        if (QFile(path).open(QIODevice::ReadOnly))
            QSKIP("this user reads files without read permission (root)");
    }

    LogCapture log;
    ChannelActions::SystemSoundPlayer player;
    // Asked three times, with a pause after the first; the checks below demand a single line all
    // the same.
    player.play(path);
    // Give an asynchronous load the chance to fail while the player is still alive.
    QTest::qWait(200);
    player.play(path);
    player.play(path);

    // One line at info level, naming the file and the cause, however often the sound was asked for.
    const QStringList lines = LogCapture::soundLines();
    QVERIFY2(lines.size() == 1, qPrintable(lines.join(QLatin1Char('\n'))));
    // The line must be at info level, QtInfoMsg, written as its number.
    QVERIFY2(lines.first().startsWith(QString::number(QtInfoMsg) + QLatin1Char(' ')), qPrintable(lines.first()));
    QVERIFY2(lines.first().contains(path), qPrintable(lines.first()));
    QVERIFY2(lines.first().contains(reason), qPrintable(lines.first()));
}

// Each step is "fail FILE REASON", "remark FILE TEXT" or "played"; the lines are what reaches the log.
void TestChannelActions::soundProblemsAreLoggedOncePerCause_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("lines");

    // Each expected line is the quoted file name followed by the cause.
    const QString missingA = QStringLiteral("\"a.wav\" not played: missing");
    const QString missingB = QStringLiteral("\"b.wav\" not played: missing");
    const QString unreadableA = QStringLiteral("\"a.wav\" not played: unreadable");

    // The rows set the rules. A file and cause already logged is not logged again. A new cause or
    // another file is logged. A successful play resets what was logged for failures, but not for
    // remarks.
    QTest::newRow("the same cause thrice")
        << QStringList{QStringLiteral("fail a.wav missing"), QStringLiteral("fail a.wav missing"),
                       QStringLiteral("fail a.wav missing")}
        << QStringList{missingA};
    QTest::newRow("a new cause for the same file")
        << QStringList{QStringLiteral("fail a.wav missing"), QStringLiteral("fail a.wav unreadable"),
                       QStringLiteral("fail a.wav missing")}
        << QStringList{missingA, unreadableA};
    QTest::newRow("the same cause for another file")
        << QStringList{QStringLiteral("fail a.wav missing"), QStringLiteral("fail b.wav missing")}
        << QStringList{missingA, missingB};
    QTest::newRow("a sound played in between")
        << QStringList{QStringLiteral("fail a.wav missing"), QStringLiteral("played"),
                       QStringLiteral("fail a.wav missing")}
        << QStringList{missingA, missingA};
    QTest::newRow("a remark survives playing")
        << QStringList{QStringLiteral("remark a.wav truncated"), QStringLiteral("played"),
                       QStringLiteral("remark a.wav truncated")}
        << QStringList{QStringLiteral("\"a.wav\" truncated")};
}

void TestChannelActions::soundProblemsAreLoggedOncePerCause()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, lines);

    LogCapture log;
    ChannelActions::SoundProblemLog problems;
    for (const QString &step : steps) {
        // Step words are separated by single blanks: the action, then the file name and the cause
        // or text.
        const QStringList words = step.split(QLatin1Char(' '));
        if (words.first() == QLatin1String("fail"))
            problems.notPlayed(words.at(1), words.at(2));
        else if (words.first() == QLatin1String("remark"))
            problems.remark(words.at(1), words.at(2));
        else
            problems.played();
    }
    QStringList logged;
    for (const QString &line : LogCapture::soundLines()) {
        // Every line must be at info level and begin with "Sound ".
        QVERIFY2(line.startsWith(QString::number(QtInfoMsg) + QLatin1String(" Sound ")), qPrintable(line));
        // Cutting at the first double quote drops the level and the prefix, so only the quoted
        // name and the cause are compared.
        logged << line.mid(line.indexOf(QLatin1Char('"')));
    }
    QCOMPARE(logged, lines);
}

// Another user may put a FIFO where the sound is expected: reading it would wait for a writer and
// hold every frame behind it.
void TestChannelActions::aFifoInPlaceOfTheSoundIsNotWaitedOn()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("fifo.wav"));
    // Returns 0 on success; 0600 restricts the FIFO to the owner.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    // The FIFO is refused for not being a regular file, and nothing is read from it, so no writer
    // is waited for.
    const ChannelActions::SoundFileRead read = ChannelActions::readSoundFile(fifo, 1024);
    QVERIFY(read.bytes.isEmpty());
    QCOMPARE(read.problem, QStringLiteral("not a regular file"));

    // Through the player too, also once the sound module is loaded by a sound that plays.
    const QString bell = dir.filePath(QStringLiteral("campanello.wav"));
    QVERIFY(writeWholeFile(bell, toneWave(100, 8000, 8000)));
    LogCapture log;
    ChannelActions::SystemSoundPlayer player;
    // The FIFO is played before and after a playable sound, so it is refused both before and after
    // the sound module loads. At least one line is required because the successful play in between
    // may allow a second line.
    player.play(fifo);
    player.play(bell);
    player.play(fifo);
    QVERIFY2(LogCapture::soundLines().filter(QStringLiteral("not a regular file")).size() >= 1,
             qPrintable(LogCapture::soundLines().join(QLatin1Char('\n'))));
}

// Sounds follow each other faster than they load; none of this may block the caller, even with no
// audio device.
void TestChannelActions::playingAWaveDoesNotBlockOrCrash()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString bell = dir.filePath(QStringLiteral("campanello.wav"));
    const QString other = dir.filePath(QStringLiteral("altro.wav"));
    QVERIFY(writeWholeFile(bell, toneWave(100, 8000, 8000)));
    QVERIFY(writeWholeFile(other, toneWave(100, 8000, 8000)));

    {
        ChannelActions::SystemSoundPlayer player;
        // The plays follow each other without waiting; the test passes only if none of them blocks
        // or crashes.
        player.play(bell);
        // A new acceptance cuts off the sound still playing or loading.
        player.play(bell);
        player.play(other);
        player.play(bell);
        QTest::qWait(200);
        // A missing file between playable ones must not disturb the sounds that follow.
        player.play(dir.filePath(QStringLiteral("missing.wav")));
        player.play(other);
        player.play(bell);
    } // destroyed while it may still be loading or playing
    // Gives any work still queued from the destroyed player a chance to run while the test is
    // alive.
    QTest::qWait(100);

    // A new player must still be able to play after the previous one was destroyed mid-sound.
    ChannelActions::SystemSoundPlayer next;
    next.play(bell);
}

// A QCoreApplication without GUI supplies the event loop that the waits and the sound player need.
QTEST_GUILESS_MAIN(TestChannelActions)
#include "tst_channelactions.moc"
