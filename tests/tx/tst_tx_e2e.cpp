// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "frame/enrolmenturi.h"
#include "frame/keyedframe.h"
#include "keyed/keyedvectors.h"
#include "settings/receiversettings.h"
#include "support/receiverharness.h"
#include "tx/codestore.h"
#include "tx/keystore.h"

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>

// quorvantel-tx run as a program against the real receiver, which is watched only through its INI file.
class TestTxE2e : public QObject
{
    Q_OBJECT

private slots:
    // Each test gets an empty folder to use as the program's configuration home, so code and key
    // stores start absent.
    void init();
    void pressesAreAcceptedUntilTheReceiverResets();
    void pressesWithoutPauseAreEachAccepted();
    void enrolledRemoteSignsForTheEnrolledReceiver();
    void decodeChecksTheDocumentVectors();
    void failedConnectionNamesHostAndPort();
    void frameChangesNothing();
    void exitStatus_data();
    void exitStatus();
    void usageAndVersion();

private:
    // exitCode stays -1 when the run timed out or crashed, so any comparison with a real exit code
    // fails.
    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };

    // Runs the program once to completion and collects its exit code and both output streams.
    Run tx(const QStringList &arguments);
    // Presses of remote 3 of receiver 1 on channel 2, on one connection.
    Run send(quint16 port, int count, int intervalMs);
    // A press; retried while the receiver is between two connections and not yet listening again.
    Run press(quint16 port);
    // The same folder is handed to the program as XDG_CONFIG_HOME, so this is the code store the
    // program reads and writes.
    QString store() const { return CodeStore::filePath(m_config->path()); }

    std::optional<QTemporaryDir> m_config;
};

void TestTxE2e::init()
{
    m_config.emplace();
    QVERIFY(m_config->isValid());
}

TestTxE2e::Run TestTxE2e::tx(const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Redirects the program's configuration into the temporary folder; all other variables are
    // inherited.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config->path());
    process.setProcessEnvironment(env);
    // QUORVANTEL_TX_EXE is a macro holding the path of the program under test.
    process.start(QStringLiteral(QUORVANTEL_TX_EXE), arguments);
    Run run;
    // After 30 seconds, or on a crash, the process is killed and reaped and the default Run is
    // returned with its output dropped.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitCode();
    // Both streams are read only after the process has finished and are decoded as local 8-bit
    // text.
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

TestTxE2e::Run TestTxE2e::send(quint16 port, int count, int intervalMs)
{
    // Receiver 1, remote 3 and channel 2 match the receiver set up by startReceiver, which enables
    // remote 3.
    return tx({QStringLiteral("send"), QStringLiteral("--port"), QString::number(port), QStringLiteral("--receiver"),
               QStringLiteral("1"), QStringLiteral("--remote"), QStringLiteral("3"), QStringLiteral("--channel"),
               QStringLiteral("2"), QStringLiteral("--count"), QString::number(count), QStringLiteral("--interval"),
               QString::number(intervalMs)});
}

// The real receiver on a free port, remote 3 enabled; 0 when it did not start.
static quint16 startReceiver(ReceiverHarness &receiver)
{
    // Returning 0 lets the caller fail through a single QVERIFY(port).
    const quint16 port = ReceiverHarness::freePort();
    if (!receiver.isValid() || !receiver.writeIni(ReceiverHarness::iniText(port, {3})) || !receiver.start(port))
        return 0;
    return port;
}

TestTxE2e::Run TestTxE2e::press(quint16 port)
{
    const QStringList arguments{QStringLiteral("send"),       QStringLiteral("--port"),    QString::number(port),
                                QStringLiteral("--receiver"), QStringLiteral("1"),         QStringLiteral("--remote"),
                                QStringLiteral("3"),          QStringLiteral("--channel"), QStringLiteral("2")};
    Run run;
    // Up to 100 tries, 100 ms apart (about 10 seconds). Only a failed connection (exit code 2 with
    // "cannot connect") is retried; any other result ends the loop, including a press the receiver
    // refuses, which still exits 0.
    for (int attempt = 0; attempt < 100; ++attempt) {
        run = tx(arguments);
        if (run.exitCode != 2 || !run.err.contains(QStringLiteral("cannot connect")))
            break;
        QThread::msleep(100);
    }
    return run;
}

void TestTxE2e::pressesAreAcceptedUntilTheReceiverResets()
{
    // Frames carry no wrap-around at midnight: a press stamped 23:59 is refused at 00:00.
    if (QTime::currentTime() >= QTime(23, 57))
        QSKIP("too close to midnight for the sender's and the receiver's minute to agree");

    ReceiverHarness receiver;
    const quint16 port = startReceiver(receiver);
    QVERIFY(port);

    // Two presses on one connection, both accepted.
    const Run twice = send(port, 2, 1000);
    QVERIFY2(twice.exitCode == 0, qPrintable(twice.err));
    QCOMPARE(twice.out.count(QStringLiteral("sent ")), 2);
    // The receiver writes its INI only after judging a frame, so QTRY_COMPARE polls. Once codes 1
    // and 2 are accepted, the receiver expects 3, and the transmitter also holds 3.
    QTRY_COMPARE(receiver.setting(ReceiverKeys::SectionRollingCode, QStringLiteral("003")), QStringLiteral("3"));
    QCOMPARE(CodeStore::nextCode(store(), 1, 3), 3);

    // The receiver resets remote 3.
    receiver.stop();
    QVERIFY(
        writeSetting(ReceiverKeys::SectionRollingCode, QStringLiteral("003"), QStringLiteral("1"), receiver.iniPath()));
    QVERIFY(receiver.start(port));

    // The transmitter still holds code 3: refused, yet it moves on as a remote control does.
    const Run refused = press(port);
    // Exit status 0 despite the refusal: the transmitter counts the press as sent and moves its
    // code from 3 to 4.
    QVERIFY2(refused.exitCode == 0, qPrintable(refused.err));
    QCOMPARE(CodeStore::nextCode(store(), 1, 3), 4);

    const Run reset = tx({QStringLiteral("reset"), QStringLiteral("--receiver"), QStringLiteral("1"),
                          QStringLiteral("--remote"), QStringLiteral("3")});
    QVERIFY2(reset.exitCode == 0, qPrintable(reset.err));
    // reset sets the stored code back to 1, matching the receiver.
    QCOMPARE(CodeStore::nextCode(store(), 1, 3), 1);

    // The next press carries code 1 and is accepted. Had the refused press (code 3) been taken, the
    // receiver would expect 4 and refuse this one; the connection of this press is accepted only after
    // the receiver has judged the previous one.
    const Run accepted = press(port);
    QVERIFY2(accepted.exitCode == 0, qPrintable(accepted.err));
    QVERIFY(accepted.out.contains(QStringLiteral("(code 1)")));
    // The receiver accepted code 1 and now expects 2.
    QTRY_COMPARE(receiver.setting(ReceiverKeys::SectionRollingCode, QStringLiteral("003")), QStringLiteral("2"));
    QCOMPARE(CodeStore::nextCode(store(), 1, 3), 2);
}

void TestTxE2e::pressesWithoutPauseAreEachAccepted()
{
    // Written back to back, the three frames would arrive in one read and all be refused, while the
    // transmitter's code moved on.
    if (QTime::currentTime() >= QTime(23, 57))
        QSKIP("too close to midnight for the sender's and the receiver's minute to agree");
    ReceiverHarness receiver;
    const quint16 port = startReceiver(receiver);
    QVERIFY(port);

    // With interval 0, three presses are sent with no pause. Codes 1, 2 and 3 are used, so the
    // transmitter ends at 4; the receiver also reaching 4 shows each frame was accepted on its
    // own.
    const Run run = send(port, 3, 0);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(CodeStore::nextCode(store(), 1, 3), 4);
    QTRY_COMPARE(receiver.setting(ReceiverKeys::SectionRollingCode, QStringLiteral("003")), QStringLiteral("4"));
}

void TestTxE2e::enrolledRemoteSignsForTheEnrolledReceiver()
{
    // A listener of the test's own stands in for the receiver: it shows the bytes as they arrive.
    QTcpServer listener;
    // Any free port on the loopback address; its number goes into the enrolment URI.
    QVERIFY(listener.listen(QHostAddress::LocalHost));
    const QByteArray key = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    // The URI carries the listener's address and port, receiver 1, remote 3, the next code 17 and
    // the key.
    const QString uri = EnrolmentUri::build({QStringLiteral("127.0.0.1"), listener.serverPort(), 1, 3, 17, key});

    const Run enrolled = tx({QStringLiteral("enrol"), uri});
    QVERIFY2(enrolled.exitCode == 0, qPrintable(enrolled.err));
    // Enrolment prints exactly one line.
    QCOMPARE(enrolled.out.count(QLatin1Char('\n')), 1);
    QVERIFY(enrolled.out.contains(QStringLiteral("receiver 1, remote 3 at 127.0.0.1:%1").arg(listener.serverPort())));
    QVERIFY(enrolled.out.contains(QStringLiteral("next code 17")));
    // The first 12 characters of the key, in hex or base32 and in any case, must not appear in the
    // output.
    for (const QString &keyText : {QString::fromLatin1(key.toHex()), EnrolmentUri::toBase32(key)})
        QVERIFY(!enrolled.out.contains(keyText.left(12), Qt::CaseInsensitive));
    const QString keys = KeyStore::filePath(m_config->path());
    // 0600, seen through Qt: for a file the running user owns, the Owner and User flags report the
    // same bits.
    QCOMPARE(QFile::permissions(keys),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    // Enrolment also seeds the code store with the URI's next code.
    QCOMPARE(CodeStore::nextCode(store(), 1, 3), 17);

    // No --host, no --port: the enrolled receiver; the frame carries its MAC.
    const QStringList press{QStringLiteral("send"),     QStringLiteral("--receiver"), QStringLiteral("1"),
                            QStringLiteral("--remote"), QStringLiteral("3"),          QStringLiteral("--channel"),
                            QStringLiteral("2")};
    const Run sent = tx(press);
    QVERIFY2(sent.exitCode == 0, qPrintable(sent.err));
    QVERIFY(listener.waitForNewConnection(10000));
    std::unique_ptr<QTcpSocket> peer(listener.nextPendingConnection());
    // Reads until a whole keyed frame has arrived, stopping if 10 seconds pass without new data,
    // since the bytes may come in several reads.
    while (peer->bytesAvailable() < KeyedFrame::Length && peer->waitForReadyRead(10000)) {
    }
    const QString received = QString::fromLatin1(peer->readAll());
    QCOMPARE(received.size(), KeyedFrame::Length);
    // Judges the captured frame with the same checks a receiver uses: receiver 1, every remote
    // enabled, every remote expecting code 17 and holding the enrolled key.
    CommandFrame::Receiver receiver;
    receiver.receiverNumber = 1;
    receiver.isEnabled = [](int) { return true; };
    receiver.expectedCode = [](int) { return 17; };
    const QDateTime now = QDateTime::currentDateTime();
    receiver.nowMinute = KeyedFrame::minuteOfDay(now);
    const CommandFrame::Verdict verdict = KeyedFrame::judge(
        received, KeyedFrame::Length, receiver, [&key](int) { return key; }, KeyedFrame::absoluteMinuteOf(now));
    QCOMPARE(verdict.outcome, CommandFrame::Outcome::Accepted);
    // Sending moved the stored code from 17 on to 18.
    QCOMPARE(CodeStore::nextCode(store(), 1, 3), 18);

    // decode checks it with the key, and names the failing check without it.
    const Run decoded = tx({QStringLiteral("decode"), received, QStringLiteral("--expected"), QStringLiteral("17"),
                            QStringLiteral("--key"), EnrolmentUri::toBase32(key)});
    QVERIFY2(decoded.exitCode == 0, qPrintable(decoded.out + decoded.err));
    // Without --key the same frame is refused, with exit code 1 and the reason on standard output.
    const Run unkeyed = tx({QStringLiteral("decode"), received, QStringLiteral("--expected"), QStringLiteral("17")});
    QCOMPARE(unkeyed.exitCode, 1);
    QVERIFY(unkeyed.out.contains(QStringLiteral("refused: keyed frame for a remote without a key")));

    // Another remote of the same receiver has no key: plain frames, to the default address.
    const Run plain = tx({QStringLiteral("frame"), QStringLiteral("--receiver"), QStringLiteral("1"),
                          QStringLiteral("--remote"), QStringLiteral("4"), QStringLiteral("--channel"),
                          QStringLiteral("2"), QStringLiteral("--code"), QStringLiteral("1")});
    // Remote 4 has no key, so frame prints a plain frame of CommandFrame::Length characters, not a
    // keyed one.
    QCOMPARE(plain.out.trimmed().size(), CommandFrame::Length);
}

void TestTxE2e::decodeChecksTheDocumentVectors()
{
    // Each of the four vectors is decoded with its key and its creation time as --now; every one
    // must be accepted.
    const QList<KeyedVectors::Vector> vectors = KeyedVectors::fromDocument();
    QCOMPARE(vectors.size(), 4);
    for (const KeyedVectors::Vector &v : vectors) {
        // The expected code is read from the vector's plain frame.
        const QString code = QString::number(CommandFrame::decode(v.frame)->fields.receivedCode);
        const Run run =
            tx({QStringLiteral("decode"), v.keyedFrame, QStringLiteral("--key"), QString::fromLatin1(v.key.toHex()),
                QStringLiteral("--now"), v.madeAt.toString(Qt::ISODate), QStringLiteral("--expected"), code});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    }
}

void TestTxE2e::failedConnectionNamesHostAndPort()
{
    // Nothing listens on this port, so the connection must fail.
    const quint16 port = ReceiverHarness::freePort();
    const Run run =
        tx({QStringLiteral("send"), QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
            QString::number(port), QStringLiteral("--receiver"), QStringLiteral("1"), QStringLiteral("--remote"),
            QStringLiteral("3"), QStringLiteral("--channel"), QStringLiteral("2")});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.startsWith(QStringLiteral("quorvantel-tx: cannot connect to 127.0.0.1:%1").arg(port)),
             qPrintable(run.err));
    // The error is a single line.
    QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
    // Nothing was pressed, so nothing moves on.
    QVERIFY(!QFile::exists(store()));
}

void TestTxE2e::frameChangesNothing()
{
    // Creating the store first makes the before-and-after comparison one of real content.
    QVERIFY(CodeStore::setNextCode(store(), 1, 3, 1));
    QFile file(store());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    // The minute is given, so the output does not depend on the clock and can be compared exactly.
    const Run run =
        tx({QStringLiteral("frame"), QStringLiteral("--receiver"), QStringLiteral("1"), QStringLiteral("--remote"),
            QStringLiteral("3"), QStringLiteral("--channel"), QStringLiteral("2"), QStringLiteral("--minute"),
            QStringLiteral("615"), QStringLiteral("--spare"), QStringLiteral("3"), QStringLiteral("--count"),
            QStringLiteral("2")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QStringLiteral("FFFFE7C1D598CFFFFEA\nFFFFE7C1D598CFFFFDB\n"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // frame only prints; the stored code is not moved on.
    QCOMPARE(file.readAll(), before);
}

void TestTxE2e::exitStatus_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("firstLine");

    // The same frame is accepted when decoded at 10:15 and refused at 10:21, so the time alone
    // separates exit codes 0 and 1.
    const QString worked = QStringLiteral("FFFFE7C1D598FFFFFE7");
    const QStringList receiver1{QStringLiteral("--receiver"), QStringLiteral("1"), QStringLiteral("--expected"),
                                QStringLiteral("1")};
    QTest::newRow("decode accepted") << QStringList{QStringLiteral("decode"), worked, QStringLiteral("--now"),
                                                    QStringLiteral("10:15")} +
                                            receiver1
                                     << 0 << QStringLiteral("frame            FFFFE7C1D598FFFFFE7");
    QTest::newRow("decode refused") << QStringList{QStringLiteral("decode"), worked, QStringLiteral("--now"),
                                                   QStringLiteral("10:21")} +
                                           receiver1
                                    << 1 << QStringLiteral("frame            FFFFE7C1D598FFFFFE7");
    // A frame of 18 characters is a usage error, exit code 2.
    QTest::newRow("decode malformed") << QStringList{QStringLiteral("decode"), QStringLiteral("FFFFE7C1D598FFFFFE")}
                                      << 2
                                      << QStringLiteral("quorvantel-tx: malformed frame \"FFFFE7C1D598FFFFFE\": 18 "
                                                        "characters, a frame has 19 (a keyed frame 51)");
    // Only channels 0 to 3 exist, so 4 is rejected with exit code 2.
    QTest::newRow("channel 4") << QStringList{QStringLiteral("send"), QStringLiteral("--receiver"),
                                              QStringLiteral("1"),    QStringLiteral("--remote"),
                                              QStringLiteral("3"),    QStringLiteral("--channel"),
                                              QStringLiteral("4")}
                               << 2
                               << QStringLiteral(
                                      "quorvantel-tx: --channel must be a whole number from 0 to 3, not \"4\"");
    // Help requested on purpose goes to standard output with exit code 0.
    QTest::newRow("program help") << QStringList{QStringLiteral("--help")} << 0
                                  << QStringLiteral("Usage: quorvantel-tx COMMAND [OPTIONS]");
    QTest::newRow("send help") << QStringList{QStringLiteral("send"), QStringLiteral("--help")} << 0
                               << QStringLiteral(
                                      "Usage: quorvantel-tx send --receiver N --remote R --channel C [OPTIONS]");
    QTest::newRow("decode help")
        << QStringList{QStringLiteral("decode"), QStringLiteral("-h")} << 0
        << QStringLiteral("Usage: quorvantel-tx decode FRAME [--receiver N] [--expected K] [--now HH:MM] [--disabled] "
                          "[--key KEY]");
    QTest::newRow("reset help") << QStringList{QStringLiteral("reset"), QStringLiteral("--help")} << 0
                                << QStringLiteral("Usage: quorvantel-tx reset --receiver N --remote R");
}

void TestTxE2e::exitStatus()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, firstLine);
    const Run run = tx(arguments);
    QCOMPARE(run.exitCode, exitCode);
    // Errors (exit code 2) go to standard error and everything else to standard output. Only the
    // first line is compared, and an error must be exactly one line long.
    const QString shown = exitCode == 2 ? run.err : run.out;
    QCOMPARE(shown.section(QLatin1Char('\n'), 0, 0), firstLine);
    if (exitCode == 2)
        QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
}

void TestTxE2e::usageAndVersion()
{
    // Nothing to do is a usage error: the whole usage, on standard error.
    const Run bare = tx({});
    // A run with no arguments exits 2, prints nothing on standard output, and prints the full
    // usage, including the decode command, on standard error.
    QCOMPARE(bare.exitCode, 2);
    QVERIFY(bare.out.isEmpty());
    QVERIFY(bare.err.startsWith(QStringLiteral("Usage: quorvantel-tx COMMAND [OPTIONS]\n")));
    QVERIFY(bare.err.contains(QStringLiteral("  decode ")));

    const Run version = tx({QStringLiteral("--version")});
    QCOMPARE(version.exitCode, 0);
    // The version text is built from the three version macros, followed by one newline.
    QCOMPARE(version.out, QStringLiteral("quorvantel-tx %1.%2.%3\n")
                              .arg(QUORVANTEL_VERSION_MAJOR)
                              .arg(QUORVANTEL_VERSION_MINOR)
                              .arg(QUORVANTEL_VERSION_PATCH));
}

// A core application without a GUI is enough for the processes and sockets these tests use.
QTEST_GUILESS_MAIN(TestTxE2e)
#include "tst_tx_e2e.moc"
