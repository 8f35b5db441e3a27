// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
// A keyed remote against the running receiver: the key made with --enrol by a second process while
// the receiver runs, the transmitter enrolled with its URI, and every frame that is not the key
// holder's own, fresh and unused refused. The whole session's log is searched for the key.
#include "frame/commandframe.h"
#include "frame/keyedframe.h"
#include "settings/receiverkeys.h"
#include "support/receiverharness.h"

#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

constexpr int Remote = 3;
constexpr int PlainRemote = 5;

QString base32(const QByteArray &bytes)
{
    static const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    QString text;
    int buffer = 0;
    int bits = 0;
    for (const char byte : bytes) {
        buffer = (buffer << 8) | static_cast<unsigned char>(byte);
        bits += 8;
        while (bits >= 5) {
            text += QLatin1Char(Alphabet[(buffer >> (bits - 5)) & 31]);
            bits -= 5;
        }
    }
    if (bits > 0)
        text += QLatin1Char(Alphabet[(buffer << (5 - bits)) & 31]);
    return text;
}

// The same keyed frame with one field changed and its check digit made right again: only the MAC
// can tell.
QByteArray changed(const QByteArray &keyed, std::int32_t CommandFrame::Fields::*field, std::int32_t delta)
{
    auto decoded = CommandFrame::decode(QString::fromLatin1(keyed.left(CommandFrame::Length)));
    if (!decoded)
        return {};
    decoded->fields.*field += delta;
    return CommandFrame::encode(decoded->fields).toLatin1() + keyed.mid(CommandFrame::Length);
}

} // namespace

class TestKeyedReceiver : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_transmitter; // the transmitter's stored codes and keys
    quint16 m_port = 0;

    // Runs the transmitter; its standard output, or nothing when it failed.
    std::optional<QByteArray> tx(const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_transmitter.path());
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(QUORVANTEL_TX_EXE), arguments);
        if (!process.waitForFinished(20000) || process.exitCode() != 0) {
            qWarning() << "quorvantel-tx" << arguments << process.readAllStandardError();
            return std::nullopt;
        }
        return process.readAllStandardOutput();
    }

    QStringList remoteArguments(int code, const QStringList &more = {}) const
    {
        return QStringList{QStringLiteral("--host"),   QStringLiteral("127.0.0.1"),  QStringLiteral("--port"),
                           QString::number(m_port),    QStringLiteral("--receiver"), QStringLiteral("1"),
                           QStringLiteral("--remote"), QString::number(Remote),      QStringLiteral("--channel"),
                           QStringLiteral("0"),        QStringLiteral("--code"),     QString::number(code)} +
               more;
    }

    // The keyed frame the transmitter would send for this code, made now (or at another moment).
    QByteArray frameFor(int code, const QStringList &more = {})
    {
        const auto out = tx(QStringList{QStringLiteral("frame")} + remoteArguments(code, more));
        return out ? out->trimmed() : QByteArray();
    }

private slots:
    void keyedSession();
    void refusedKeyChangesExitWithTheReason_data();
    void refusedKeyChangesExitWithTheReason();
};

void TestKeyedReceiver::keyedSession()
{
    ReceiverHarness receiver;
    QVERIFY(receiver.isValid());
    m_port = ReceiverHarness::freePort();
    QVERIFY(receiver.writeIni(ReceiverHarness::iniText(m_port, {Remote, PlainRemote})));
    receiver.captureErrors();
    QVERIFY(receiver.start(m_port));
    const auto code = [&receiver] {
        return receiver.setting(QStringLiteral("Rolling Code"), ReceiverKeys::remoteKey(Remote));
    };

    // The key is made by another process on the same settings file while the receiver runs.
    QProcess enrol;
    enrol.start(receiver.process().program(), {QStringLiteral("--enrol"), QString::number(Remote)});
    QVERIFY(enrol.waitForFinished(20000));
    QCOMPARE(enrol.exitCode(), 0);
    const QString printed = QString::fromUtf8(enrol.readAllStandardOutput());
    const QRegularExpressionMatch uri =
        QRegularExpression(QStringLiteral(R"((quorvantel://\S+&key=([A-Z2-7]+)))")).match(printed);
    QVERIFY2(uri.hasMatch(), qPrintable(printed));
    QVERIFY(printed.contains(QStringLiteral("█"))); // the QR code in half blocks
    const QString keyText = uri.captured(2);
    QTRY_VERIFY_WITH_TIMEOUT(receiver.errorText().contains(QStringLiteral("keyed remotes: 3")), 10000);

    const QString keysFile = receiver.filePath(QStringLiteral("Quorvantel.keys"));
    struct stat info {
    };
    QCOMPARE(::stat(QFile::encodeName(keysFile).constData(), &info), 0);
    QCOMPARE(info.st_mode & 07777, mode_t{0600});
    const QByteArray key = QByteArray::fromHex(readWholeFile(keysFile).split(' ').constLast().trimmed());
    QCOMPARE(key.size(), KeyedFrame::KeyBytes);
    QCOMPARE(base32(key), keyText);

    QVERIFY(tx({QStringLiteral("enrol"), uri.captured(1)}));

    // The transmitter's own press.
    QVERIFY(tx(QStringList{QStringLiteral("send")} + remoteArguments(1)));
    QTRY_COMPARE_WITH_TIMEOUT(code(), QStringLiteral("2"), 10000);

    // A frame for code 2, held back by whoever caught it, with one field changed: the MAC no longer fits.
    const QByteArray caught = frameFor(2);
    QCOMPARE(caught.size(), KeyedFrame::Length);
    for (const QByteArray &forged :
         {changed(caught, &CommandFrame::Fields::channel, 1), changed(caught, &CommandFrame::Fields::receivedCode, 1),
          changed(caught, &CommandFrame::Fields::minuteOfDay, -1)}) {
        QVERIFY(!forged.isEmpty() && forged != caught);
        QVERIFY(receiver.send(forged));
    }
    QTRY_COMPARE_WITH_TIMEOUT(receiver.errorText().count(QStringLiteral("refused, wrong MAC")), 3, 10000);
    QCOMPARE(code(), QStringLiteral("2"));

    // The frame itself, then again: a used code stays used although its MAC is right.
    QVERIFY(receiver.send(caught));
    QTRY_COMPARE_WITH_TIMEOUT(code(), QStringLiteral("3"), 10000);
    QVERIFY(receiver.send(caught));
    QTRY_VERIFY_WITH_TIMEOUT(
        receiver.errorText().contains(QStringLiteral("refused, not the expected rolling code (right MAC)")), 10000);

    // Made six minutes ago: dead, and the code waits for the right frame.
    const QString sixMinutesAgo = QDateTime::currentDateTimeUtc().addSecs(-6 * 60).toString(Qt::ISODate);
    QVERIFY(receiver.send(frameFor(3, {QStringLiteral("--now"), sixMinutesAgo})));
    QTRY_VERIFY_WITH_TIMEOUT(receiver.errorText().contains(QStringLiteral("refused, time stamp outside")), 10000);

    // The plain frame for code 3: a downgrade attempt.
    QVERIFY(receiver.send(frameFor(3, {QStringLiteral("--plain")})));
    QTRY_VERIFY_WITH_TIMEOUT(
        receiver.errorText().contains(QStringLiteral("19 bytes: refused, downgrade attempt, plain frame for keyed "
                                                     "remote 3")),
        10000);
    QCOMPARE(code(), QStringLiteral("3"));

    // Look-ahead: 20 presses unheard are forgiven, 21 are not.
    QVERIFY(receiver.send(frameFor(3 + 20)));
    QTRY_COMPARE_WITH_TIMEOUT(code(), QStringLiteral("24"), 10000);
    QVERIFY(receiver.send(frameFor(24 + 21)));
    QTRY_COMPARE_WITH_TIMEOUT(receiver.errorText().count(QStringLiteral("refused, not the expected rolling code")), 2,
                              10000);
    QCOMPARE(code(), QStringLiteral("24"));

    // Near misses of a plain remote from many addresses start the receiver-wide back-off; a keyed
    // frame whose MAC is right still gets through, from yet another address.
    for (int i = 0; i < 10; ++i) {
        CommandFrame::Fields fields;
        fields.receiverNumber = 1;
        fields.remoteIndex = PlainRemote;
        const QTime now = QTime::currentTime();
        fields.minuteOfDay = now.hour() * 60 + now.minute();
        fields.receivedCode = 500 + i;
        QVERIFY(receiver.sendFrom(QHostAddress(QStringLiteral("127.0.1.%1").arg(i + 1)),
                                  CommandFrame::encode(fields).toLatin1()));
    }
    QTRY_VERIFY_WITH_TIMEOUT(receiver.errorText().contains(QStringLiteral("backing off:")), 10000);
    QVERIFY(receiver.sendFrom(QHostAddress(QStringLiteral("127.0.2.1")), frameFor(24)));
    QTRY_COMPARE_WITH_TIMEOUT(code(), QStringLiteral("25"), 10000);

    // Refused keyed frames count against their source: loopback has had 7 refusals, three more shut it out.
    const QByteArray wrong = changed(frameFor(25), &CommandFrame::Fields::channel, 1);
    for (int i = 0; i < 3; ++i)
        QVERIFY(receiver.send(wrong));
    QTRY_VERIFY_WITH_TIMEOUT(receiver.errorText().contains(QStringLiteral("127.0.0.1 shut out:")), 10000);
    // A shut-out source's connection is closed at once, so the send itself may fail: either way the
    // right frame does not act.
    (void)receiver.send(frameFor(25));
    QThread::msleep(300);
    QCOMPARE(code(), QStringLiteral("25"));

    // No part of the key in the whole session's log, in hexadecimal of either case or in base32.
    const QString log = receiver.errorText();
    const QString hex = QString::fromLatin1(key.toHex());
    for (const QString &secret : {hex, keyText}) {
        for (qsizetype at = 0; at + 16 <= secret.size(); at += 8)
            QVERIFY2(!log.contains(secret.mid(at, 16), Qt::CaseInsensitive), "a key reached the log");
    }
    QVERIFY(!readWholeFile(receiver.iniPath()).contains(hex.toLatin1()));

    // Taken away by another process: the remote is back to plain frames at once.
    QProcess revoke;
    revoke.start(receiver.process().program(), {QStringLiteral("--revoke"), QString::number(Remote)});
    QVERIFY(revoke.waitForFinished(20000));
    QCOMPARE(revoke.exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(receiver.errorText().contains(QStringLiteral("keyed remotes: none")), 10000);
    QVERIFY(receiver.sendFrom(QHostAddress(QStringLiteral("127.0.2.2")), frameFor(25, {QStringLiteral("--plain")})));
    QTRY_COMPARE_WITH_TIMEOUT(code(), QStringLiteral("26"), 10000);
}

void TestKeyedReceiver::refusedKeyChangesExitWithTheReason_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason");
    QTest::newRow("remote 0") << QStringList{QStringLiteral("--enrol"), QStringLiteral("0")} << "da 1 a 128";
    QTest::newRow("remote 129") << QStringList{QStringLiteral("--revoke"), QStringLiteral("129")} << "da 1 a 128";
    QTest::newRow("both") << QStringList{QStringLiteral("--enrol"), QStringLiteral("3"), QStringLiteral("--revoke"),
                                         QStringLiteral("3")}
                          << "non vanno insieme";
    QTest::newRow("malformed keys file") << QStringList{QStringLiteral("--enrol"), QStringLiteral("4")} << "line 1";
}

void TestKeyedReceiver::refusedKeyChangesExitWithTheReason()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);
    ReceiverHarness receiver;
    QVERIFY(receiver.isValid());
    QVERIFY(receiver.writeIni(ReceiverHarness::iniText(ReceiverHarness::freePort(), {3})));
    // A keys file that cannot be read is never written over: the other remotes' keys would be lost.
    const QString keysFile = receiver.filePath(QStringLiteral("Quorvantel.keys"));
    const QByteArray broken = "003 not-a-key\n";
    QVERIFY(writeWholeFile(keysFile, broken));
    QFile::setPermissions(keysFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    // The copy the harness made, under the name of the program under test.
    const QString chosen = qEnvironmentVariable("QUORVANTEL_RECEIVER_UNDER_TEST");
    const QString name = QFileInfo(chosen.isEmpty() ? QStringLiteral(QUORVANTEL_RECEIVER_EXE) : chosen).fileName();
    process.start(receiver.filePath(name), arguments);
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    const QString error = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(error.contains(reason), qPrintable(error));
    QVERIFY(process.readAllStandardOutput().isEmpty());
    QCOMPARE(readWholeFile(keysFile), broken);
}

QTEST_GUILESS_MAIN(TestKeyedReceiver)
#include "tst_keyed_receiver.moc"
