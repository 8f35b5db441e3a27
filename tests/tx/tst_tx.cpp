// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "frame/commandframe.h"
#include "frame/enrolmenturi.h"
#include "frame/keyedframe.h"
#include "keyed/keyedvectors.h"
#include "tx/txcore.h"

#include <QTest>

using Fields = CommandFrame::Fields;
using Outcome = CommandFrame::Outcome;
using TxCore::Command;

// Lets Outcome be used as a QTest data column and compared with QCOMPARE.
Q_DECLARE_METATYPE(CommandFrame::Outcome)

namespace {

// On a parse error this only warns and returns whatever arguments were parsed, so the test fails
// on the compared values rather than here.
TxCore::Arguments parsed(const QStringList &arguments)
{
    const TxCore::ParseResult result = TxCore::parseArguments(arguments);
    if (!result.ok())
        qWarning("unexpected parse error: %s", qPrintable(result.error));
    return result.arguments;
}

// Spells every field as an option of the frame command, so parsing and then pressFields should
// give the same fields back.
QStringList frameArguments(const Fields &f)
{
    return {QStringLiteral("frame"),        QStringLiteral("--receiver"),   QString::number(f.receiverNumber),
            QStringLiteral("--remote"),     QString::number(f.remoteIndex), QStringLiteral("--channel"),
            QString::number(f.channel),     QStringLiteral("--minute"),     QString::number(f.minuteOfDay),
            QStringLiteral("--spare"),      QString::number(f.spareNibble), QStringLiteral("--code"),
            QString::number(f.receivedCode)};
}

// The clock at a minute of 13 December 2026, UTC.
QDateTime clockAt(int minute)
{
    // clockAt(615) is 10:15 UTC and clockAt(1439) is 23:59 on that day.
    return QDateTime(QDate(2026, 12, 13), QTime(0, 0), Qt::UTC).addSecs(60LL * minute);
}

// 32 bytes, the key length that --key and enrolment require.
const QByteArray KeyA = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");

// Frames built with the shared encoder for fields the tool itself refuses to build.
QString encoded(std::int32_t receiver, std::int32_t remote, std::int32_t channel, std::int32_t minute,
                std::int32_t spare, std::int32_t code)
{
    // Calls the encoder directly and skips the range checks parseArguments applies, so
    // out-of-range remotes, channels and minutes can still be judged.
    return CommandFrame::encode(Fields{receiver, remote, channel, minute, spare, code});
}

} // namespace

class TestTx : public QObject
{
    Q_OBJECT

private slots:
    void builtFrameRoundTrips_data();
    void builtFrameRoundTrips();
    void knownFrames_data();
    void knownFrames();
    void pressesAdvanceTheCode();
    void decodeVerdict_data();
    void decodeVerdict();
    void decodeReportShowsEveryField();
    void argumentError_data();
    void argumentError();
    void argumentForms();
    void documentVectors();
    void signedPressesAgainstIndependentHmac();
    void decodeKeyed_data();
    void decodeKeyed();
    void keyFromText_data();
    void keyFromText();
    void pressesNeverFollowTooClosely();
};

void TestTx::builtFrameRoundTrips_data()
{
    QTest::addColumn<Fields>("fields");
    //                                   receiver  remote channel minute spare code
    QTest::newRow("remote 3, channel 2, 10:15, code 1") << Fields{1, 3, 2, 615, 0, 1};
    // The lowest and highest values the argument parser admits for each field.
    QTest::newRow("all lowest") << Fields{0, 1, 0, 0, 0, 0};
    QTest::newRow("all highest") << Fields{1048575, 128, 3, 4095, 15, 1048575};
    QTest::newRow("last minute of day") << Fields{4711, 64, 1, 1439, 9, 38};
    // Minutes 2048 and 4095 are past 1439, the last minute of a day, yet they still round-trip
    // through encode and decode.
    QTest::newRow("minute past the mask") << Fields{1, 3, 2, 2048, 0, 1};
    QTest::newRow("remote 127 and 128") << Fields{99999, 127, 3, 1, 1, 524288};
}

// What the tool builds from its options decodes to those options and passes the receiver's checks.
void TestTx::builtFrameRoundTrips()
{
    QFETCH(Fields, fields);
    const TxCore::Arguments arguments = parsed(frameArguments(fields));
    // Press 0 uses the --code value as given; the clock minute 0 is ignored because every row
    // passes --minute.
    const Fields built = TxCore::pressFields(arguments, *arguments.code, 0, 0);
    QCOMPARE(built, fields);

    const QString frame = CommandFrame::encode(built);
    // Every encoding has the fixed frame length and uses only upper-case hexadecimal digits.
    QCOMPARE(frame.size(), CommandFrame::Length);
    QCOMPARE(frame, frame.toUpper());
    const auto decoded = CommandFrame::decode(frame);
    QVERIFY(decoded);
    QCOMPARE(decoded->fields, fields);
    QCOMPARE(decoded->checkDigit, CommandFrame::checkDigitFor(fields));

    // Judged at the frame's own minute; a stamp past 23:59 + 5 is beyond every clock.
    TxCore::Arguments decode = parsed({QStringLiteral("decode"), frame});
    // The clock stops at 23:59. Minute 615 is judged at 615, a difference of 0, so it is Accepted.
    // Minute 2048 is judged at 1439, 609 minutes apart, so it is OutsideTimeWindow.
    const int clock = std::min(fields.minuteOfDay, 1439);
    const TxCore::Explanation explanation = TxCore::explain(decode, clockAt(clock));
    QCOMPARE(explanation.outcome, fields.minuteOfDay - clock <= CommandFrame::TimeWindowMinutes
                                      ? Outcome::Accepted
                                      : Outcome::OutsideTimeWindow);
}

void TestTx::knownFrames_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("frame");
    // Fixed encodings; the second row differs from the first only in the spare nibble and the
    // check digit.
    QTest::newRow("remote 3, channel 2, 10:15, code 1") << QStringList{} << QStringLiteral("FFFFE7C1D598FFFFFE7");
    QTest::newRow("spare nibble 3") << QStringList{QStringLiteral("--spare"), QStringLiteral("3")}
                                    << QStringLiteral("FFFFE7C1D598CFFFFEA");
}

void TestTx::knownFrames()
{
    QFETCH(QStringList, extra);
    QFETCH(QString, frame);
    const TxCore::Arguments arguments = parsed(
        QStringList{QStringLiteral("frame"), QStringLiteral("--receiver"), QStringLiteral("1"),
                    QStringLiteral("--remote"), QStringLiteral("3"), QStringLiteral("--channel"), QStringLiteral("2"),
                    QStringLiteral("--minute=615"), QStringLiteral("--code"), QStringLiteral("1")} +
        extra);
    // Encoding must match the fixed string exactly, which pins down the field layout and the check
    // digit.
    QCOMPARE(CommandFrame::encode(TxCore::pressFields(arguments, *arguments.code, 0, 0)), frame);

    // Receiver 1 expecting code 1 accepts it from 10:10 to 10:20.
    const QStringList judgedBy{QStringLiteral("--receiver"), QStringLiteral("1"), QStringLiteral("--expected"),
                               QStringLiteral("1")};
    // --now overrides the midnight clock passed to explain. Accepting at 10:10 and at 10:20 shows
    // the window includes both ends, five minutes either side of the 10:15 stamp.
    for (const char *now : {"10:10", "10:15", "10:20"}) {
        const auto decode = parsed(
            QStringList{QStringLiteral("decode"), frame, QStringLiteral("--now"), QLatin1String(now)} + judgedBy);
        QCOMPARE(TxCore::explain(decode, clockAt(0)).outcome, Outcome::Accepted);
    }
}

void TestTx::pressesAdvanceTheCode()
{
    const TxCore::Arguments arguments =
        parsed({QStringLiteral("send"), QStringLiteral("--receiver"), QStringLiteral("1"), QStringLiteral("--remote"),
                QStringLiteral("3"), QStringLiteral("--channel"), QStringLiteral("2"), QStringLiteral("--count"),
                QStringLiteral("3")});
    QCOMPARE(arguments.count, 3);
    for (int press = 0; press < 3; ++press) {
        // With no --code, the code is the starting value passed in plus the press index: 41, 42,
        // 43.
        const Fields f = TxCore::pressFields(arguments, 41, press, 615);
        QCOMPARE(f.receivedCode, 41 + press);
        QCOMPARE(f.minuteOfDay, 615); // no --minute: the clock at the press
    }
}

void TestTx::decodeVerdict_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("clock");
    QTest::addColumn<Outcome>("outcome");

    const QString remote3Frame = QStringLiteral("FFFFE7C1D598FFFFFE7");
    const QStringList receiver1{QStringLiteral("--receiver"), QStringLiteral("1"), QStringLiteral("--expected"),
                                QStringLiteral("1")};
    // Adds a --now time to a receiver 1 that expects code 1.
    const auto at = [&](const char *now) {
        return receiver1 + QStringList{QStringLiteral("--now"), QLatin1String(now)};
    };

    QTest::newRow("accepted") << remote3Frame << at("10:15") << 0 << Outcome::Accepted;
    QTest::newRow("lower-case fields accepted")
        << QStringLiteral("ffffe7c1d598fffffe7") << at("10:15") << 0 << Outcome::Accepted;
    // Lower-case field digits are accepted, but a lower-case check digit is refused even though it
    // is the same digit.
    QTest::newRow("spare example, lower-case check digit")
        << QStringLiteral("FFFFE7C1D598CFFFFEa") << at("10:15") << 0 << Outcome::WrongCheckDigit;
    QTest::newRow("remote 0") << encoded(1, 0, 2, 615, 0, 1) << at("10:15") << 0 << Outcome::RemoteOutOfRange;
    QTest::newRow("remote 129") << encoded(1, 129, 2, 615, 0, 1) << at("10:15") << 0 << Outcome::RemoteOutOfRange;
    // Only the last character differs from the accepted frame.
    QTest::newRow("wrong check digit") << QStringLiteral("FFFFE7C1D598FFFFFE8") << at("10:15") << 0
                                       << Outcome::WrongCheckDigit;
    // This frame has both a bad check digit and the wrong receiver, and the check digit is
    // reported, so it is judged first.
    QTest::newRow("check digit before receiver")
        << QStringLiteral("FFFFE7C1D598FFFFFE8") << QStringList{QStringLiteral("--receiver"), QStringLiteral("2")}
        << 615 << Outcome::WrongCheckDigit;
    // With no --now the clock argument is used; 615 keeps the time right so only the receiver is
    // wrong.
    QTest::newRow("wrong receiver") << remote3Frame << QStringList{QStringLiteral("--receiver"), QStringLiteral("2")}
                                    << 615 << Outcome::WrongReceiver;
    QTest::newRow("disabled") << remote3Frame << at("10:15") + QStringList{QStringLiteral("--disabled")} << 0
                              << Outcome::RemoteDisabled;
    // At 03:00 the stamp is far outside the window, yet the verdict is RemoteDisabled, so being
    // disabled is checked before the time.
    QTest::newRow("disabled before time")
        << remote3Frame << QStringList{QStringLiteral("--disabled"), QStringLiteral("--now"), QStringLiteral("03:00")}
        << 0 << Outcome::RemoteDisabled;
    // One minute beyond each end of the five-minute window.
    QTest::newRow("10:09 too early") << remote3Frame << at("10:09") << 0 << Outcome::OutsideTimeWindow;
    QTest::newRow("10:21 too late") << remote3Frame << at("10:21") << 0 << Outcome::OutsideTimeWindow;
    // Stamp 1438 is four minutes before 00:02 only if the day wraps; it is refused, so the
    // distance is taken without wrapping.
    QTest::newRow("no wrap at midnight") << encoded(1, 3, 2, 1438, 0, 1) << at("00:02") << 0
                                         << Outcome::OutsideTimeWindow;
    // 1444 is five minutes past 23:59, within the window, so a stamp beyond the last minute of a
    // day can still be accepted.
    QTest::newRow("stamp 1444 at 23:59") << encoded(1, 3, 2, 1444, 0, 1) << at("23:59") << 0 << Outcome::Accepted;
    // No --now, so the clock of 621 is used: six minutes after 615, one too many.
    QTest::newRow("clock now when not given") << remote3Frame << receiver1 << 621 << Outcome::OutsideTimeWindow;
    QTest::newRow("code consumed") << remote3Frame << QStringList{QStringLiteral("--expected"), QStringLiteral("2")}
                                   << 615 << Outcome::WrongCode;
    // The frame carries the highest code, 1048575, and the receiver already expects the next one,
    // so the code is behind.
    QTest::newRow("receiver past the last code")
        << encoded(1, 3, 2, 615, 0, 1048575) << QStringList{QStringLiteral("--expected"), QStringLiteral("1048576")}
        << 615 << Outcome::WrongCode;
    // Both the time and the code are wrong here, and the time is reported, so it is checked first.
    QTest::newRow("time before code") << remote3Frame
                                      << QStringList{QStringLiteral("--expected"), QStringLiteral("9"),
                                                     QStringLiteral("--now"), QStringLiteral("12:00")}
                                      << 0 << Outcome::OutsideTimeWindow;
    QTest::newRow("channel 4") << encoded(1, 3, 4, 615, 0, 1) << at("10:15") << 0 << Outcome::ChannelOutOfRange;
    // Channel 4 and expected code 5 are both wrong, and WrongCode is reported, so the code is
    // checked before the channel range.
    QTest::newRow("code before channel") << encoded(1, 3, 4, 615, 0, 1)
                                         << QStringList{QStringLiteral("--expected"), QStringLiteral("5")} << 615
                                         << Outcome::WrongCode;
}

void TestTx::decodeVerdict()
{
    QFETCH(QString, frame);
    QFETCH(QStringList, options);
    QFETCH(int, clock);
    QFETCH(Outcome, outcome);

    const TxCore::ParseResult result = TxCore::parseArguments(QStringList{QStringLiteral("decode"), frame} + options);
    QVERIFY2(result.ok(), qPrintable(result.error));
    const TxCore::Explanation explanation = TxCore::explain(result.arguments, clockAt(clock));
    QCOMPARE(explanation.outcome, outcome);

    // The report pads the label to a fixed column and names a refusal with outcomeName.
    const QString verdict =
        outcome == Outcome::Accepted
            ? QStringLiteral("verdict          accepted")
            : QStringLiteral("verdict          refused: %1").arg(QLatin1String(CommandFrame::outcomeName(outcome)));
    QVERIFY2(explanation.text.contains(verdict), qPrintable(explanation.text));
}

void TestTx::decodeReportShowsEveryField()
{
    const auto arguments = parsed({QStringLiteral("decode"), QStringLiteral("FFFFE7C1D598CFFFFEa"),
                                   QStringLiteral("--now"), QStringLiteral("10:15")});
    // The report ends with a newline, so the split leaves a final empty string, which is the last
    // expected entry.
    const QStringList lines = TxCore::explain(arguments, clockAt(0)).text.split(QLatin1Char('\n'));
    // The frame is echoed exactly as given, including the lower-case digit. With no --receiver or
    // --expected the frame's own values are used, and the remote counts as enabled.
    const QStringList expected{
        QStringLiteral("frame            FFFFE7C1D598CFFFFEa"),
        QStringLiteral("field            raw    decoded"),
        QStringLiteral("receiver number  FFFFE  1"),
        QStringLiteral("remote index     7C     3"),
        QStringLiteral("channel          1D     2"),
        QStringLiteral("minute of day    598    615  (10:15)"),
        QStringLiteral("spare nibble     C      3"),
        QStringLiteral("rolling code     FFFFE  1"),
        QStringLiteral("check digit      a      expected A  (differs)"),
        QStringLiteral("judged by        receiver 1 (the frame's own), remote enabled, expected code 1 (the frame's "
                       "own), clock 10:15"),
        QStringLiteral("verdict          refused: wrong check digit"),
        QString(),
    };
    QCOMPARE(lines, expected);

    // Values outside what a receiver admits are named as such.
    const auto odd = parsed({QStringLiteral("decode"), encoded(1, 200, 9, 3000, 0, 1)});
    const QString text = TxCore::explain(odd, clockAt(0)).text;
    QVERIFY(text.contains(QStringLiteral("200  (outside 1..128)")));
    QVERIFY(text.contains(QStringLiteral("9  (outside 0..3)")));
    QVERIFY(text.contains(QStringLiteral("3000  (not a time of day)")));
}

void TestTx::argumentError_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");

    // Starts from a complete valid send line, so whatever error follows comes from the extras
    // alone.
    const auto send = [](std::initializer_list<const char *> extra) {
        QStringList arguments{QStringLiteral("send"),     QStringLiteral("--receiver"), QStringLiteral("1"),
                              QStringLiteral("--remote"), QStringLiteral("3"),          QStringLiteral("--channel"),
                              QStringLiteral("2")};
        for (const char *e : extra)
            arguments << QLatin1String(e);
        return arguments;
    };
    const auto args = [](std::initializer_list<const char *> all) {
        QStringList arguments;
        for (const char *a : all)
            arguments << QLatin1String(a);
        return arguments;
    };

    // Rows that repeat an error already checked in full give only its opening words; argumentError
    // checks the fragment with contains().
    QTest::newRow("no command") << QStringList{} << QStringLiteral("no command given");
    QTest::newRow("unknown command") << args({"transmit"}) << QStringLiteral("unknown command \"transmit\"");
    QTest::newRow("channel 4") << args({"send", "--receiver", "1", "--remote", "3", "--channel", "4"})
                               << QStringLiteral("--channel must be a whole number from 0 to 3, not \"4\"");
    QTest::newRow("channel -1") << args({"frame", "--receiver", "1", "--remote", "3", "--channel", "-1"})
                                << QStringLiteral("--channel must be");
    QTest::newRow("remote 0") << args({"send", "--receiver", "1", "--remote", "0", "--channel", "2"})
                              << QStringLiteral("--remote must be a whole number from 1 to 128, not \"0\"");
    QTest::newRow("remote 129") << args({"reset", "--receiver", "1", "--remote", "129"})
                                << QStringLiteral("--remote must be");
    QTest::newRow("receiver 1048576") << args({"send", "--receiver", "1048576", "--remote", "3", "--channel", "2"})
                                      << QStringLiteral(
                                             "--receiver must be a whole number from 0 to 1048575, not \"1048576\"");
    QTest::newRow("receiver -1") << args({"reset", "--receiver", "-1", "--remote", "3"})
                                 << QStringLiteral("--receiver must be");
    // Receiver numbers must be plain decimal digits: a hex prefix, a leading blank or a value too
    // large for the range are all refused.
    QTest::newRow("receiver in hex") << args({"reset", "--receiver", "0x1", "--remote", "3"})
                                     << QStringLiteral("--receiver must be");
    QTest::newRow("receiver blank") << args({"reset", "--receiver", " 1", "--remote", "3"})
                                    << QStringLiteral("--receiver must be");
    QTest::newRow("huge number") << args({"reset", "--receiver", "99999999999999999999", "--remote", "3"})
                                 << QStringLiteral("--receiver must be");
    QTest::newRow("port 0") << send({"--port", "0"}) << QStringLiteral("--port must be a whole number from 1 to 65535");
    QTest::newRow("port 65536") << send({"--port=65536"}) << QStringLiteral("--port must be");
    QTest::newRow("spare 16") << send({"--spare", "16"})
                              << QStringLiteral("--spare must be a whole number from 0 to 15");
    QTest::newRow("count 0") << send({"--count", "0"}) << QStringLiteral("--count must be");
    // Code 1048575 with two presses would need 1048576 for the second press.
    QTest::newRow("code past the last") << send({"--code", "1048575", "--count", "2"})
                                        << QStringLiteral("goes past the last code");
    QTest::newRow("empty host") << send({"--host="}) << QStringLiteral("--host needs");
    QTest::newRow("missing value") << send({"--port"}) << QStringLiteral("--port needs a value");
    QTest::newRow("missing options") << args({"send", "--remote", "3"})
                                     << QStringLiteral("send needs --receiver, --channel");
    QTest::newRow("option of another command")
        << send({"--expected", "1"}) << QStringLiteral("unknown option --expected for send");
    QTest::newRow("given twice") << send({"--port", "1", "--port", "2"}) << QStringLiteral("--port given twice");
    QTest::newRow("stray argument") << send({"now"}) << QStringLiteral("unexpected argument \"now\" for send");
    QTest::newRow("flag with value") << args({"decode", "FFFFE7C1D598FFFFFE7", "--disabled=1"})
                                     << QStringLiteral("--disabled takes no value");
    QTest::newRow("decode nothing") << args({"decode"}) << QStringLiteral("decode needs the FRAME");
    // Frame lengths are counted in characters: a plain frame has 19.
    QTest::newRow("decode empty") << args({"decode", ""})
                                  << QStringLiteral("malformed frame \"\": 0 characters, a frame has 19");
    QTest::newRow("decode 18") << args({"decode", "FFFFE7C1D598FFFFFE"})
                               << QStringLiteral("18 characters, a frame has 19");
    QTest::newRow("decode 20") << args({"decode", "FFFFE7C1D598FFFFFE77"}) << QStringLiteral("20 characters");
    QTest::newRow("decode two frames") << args({"decode", "FFFFE7C1D598FFFFFE7FFFFE7C1D598FFFFFE7"})
                                       << QStringLiteral("38 characters");
    // Positions are counted from 1, so the G in the tenth place is character 10.
    QTest::newRow("decode not hex")
        << args({"decode", "FFFFE7C1DG98FFFFFE7"})
        << QStringLiteral("malformed frame \"FFFFE7C1DG98FFFFFE7\": character 10 (\"G\") is not a hexadecimal digit");
    QTest::newRow("decode blank inside") << args({"decode", "FFFFE 7C1D598FFFFE7"}) << QStringLiteral("character 6");
    // The non-ASCII letter is reported by position and not echoed back.
    QTest::newRow("decode non-ASCII") << QStringList{QStringLiteral("decode"),
                                                     QStringLiteral("FFFFE7C1D598FFFFFE\u00e9")}
                                      << QStringLiteral("character 19 is not plain ASCII");
    QTest::newRow("decode second frame") << args({"decode", "FFFFE7C1D598FFFFFE7", "FFFFE7C1D598FFFFFE7"})
                                         << QStringLiteral("unexpected argument");
    // 24:00 is not a time of day. The minutes need two digits, so 10:5 is refused, but
    // argumentForms shows that a one-digit hour such as 9:05 is accepted.
    QTest::newRow("now 24:00") << args({"decode", "FFFFE7C1D598FFFFFE7", "--now", "24:00"})
                               << QStringLiteral(
                                      "--now must be a time of day HH:MM or a date and time YYYY-MM-DDTHH:MM, not "
                                      "\"24:00\"");
    QTest::newRow("now without colon") << args({"decode", "FFFFE7C1D598FFFFFE7", "--now", "1015"})
                                       << QStringLiteral("--now must be");
    QTest::newRow("now 10:5") << args({"decode", "FFFFE7C1D598FFFFFE7", "--now", "10:5"})
                              << QStringLiteral("--now must be");
    QTest::newRow("now 10:-5") << args({"decode", "FFFFE7C1D598FFFFFE7", "--now", "1:-5"})
                               << QStringLiteral("--now must be");
    // A full date must exist: 30 February is refused.
    QTest::newRow("now, no such day") << args({"decode", "FFFFE7C1D598FFFFFE7", "--now", "2026-02-30T10:15"})
                                      << QStringLiteral("--now must be");
    QTest::newRow("now for send") << send({"--now", "10:15"}) << QStringLiteral("unknown option --now for send");
    QTest::newRow("key too short") << args({"decode", "FFFFE7C1D598FFFFFE7", "--key", "00ff"})
                                   << QStringLiteral("--key must be 32 bytes in base32 or in 64 hexadecimal digits");
    QTest::newRow("key for send") << send({"--key", "00"}) << QStringLiteral("unknown option --key for send");
    // A length that matches neither form gets both lengths in the message.
    QTest::newRow("decode 50") << args({"decode", "FFFFE7C1D598FFFFFE70123456789abcdef0123456789abcde"})
                               << QStringLiteral("50 characters, a frame has 19 (a keyed frame 51)");
    QTest::newRow("enrol nothing") << args({"enrol"}) << QStringLiteral("enrol needs the enrolment URI");
    QTest::newRow("enrol other scheme")
        << args({"enrol", "otpauth://totp/x?secret=AAAQEAYEAUDAOCAJBIFQYDIOB4IBCEQTCQKRMFYYDENBWHA5DYPQ"})
        << QStringLiteral("not an enrolment: not a Quorvantel enrolment");
    // The key inside the URI is held to the same 32-byte rule as --key.
    QTest::newRow("enrol short key")
        << args({"enrol", "quorvantel://10.0.0.1:5000/enrol?receiver=1&remote=3&code=1&key=AAAQEAYEAUDAOCAJ"})
        << QStringLiteral("not an enrolment: \"key\" must be 32 bytes in base32");
    QTest::newRow("enrol option") << args({"enrol", "--port", "5"})
                                  << QStringLiteral("unknown option --port for enrol");
}

void TestTx::argumentError()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    const TxCore::ParseResult result = TxCore::parseArguments(arguments);
    QVERIFY(!result.ok());
    QVERIFY2(result.error.contains(error), qPrintable(result.error));
    // Each error must fit on one line.
    QVERIFY(!result.error.contains(QLatin1Char('\n')));
}

void TestTx::argumentForms()
{
    // Help wins over a bad value once the command is known.
    TxCore::ParseResult result = TxCore::parseArguments(
        {QStringLiteral("send"), QStringLiteral("--channel"), QStringLiteral("9"), QStringLiteral("--help")});
    QVERIFY(result.ok());
    QVERIFY(result.arguments.help);
    QCOMPARE(result.arguments.command, std::optional<Command>(Command::Send));

    // -h alone is accepted with no command, leaving command empty.
    result = TxCore::parseArguments({QStringLiteral("-h")});
    QVERIFY(result.ok());
    QVERIFY(result.arguments.help);
    QVERIFY(!result.arguments.command);

    // "--name value" and "--name=value" alike; what is not given keeps its default.
    const TxCore::Arguments spaced =
        parsed({QStringLiteral("send"), QStringLiteral("--host"), QStringLiteral("receiver.lan"),
                QStringLiteral("--port"), QStringLiteral("5001"), QStringLiteral("--receiver"), QStringLiteral("007"),
                QStringLiteral("--remote"), QStringLiteral("128"), QStringLiteral("--channel"), QStringLiteral("0")});
    // The same options written as --name=value must parse to equal Arguments.
    const TxCore::Arguments joined =
        parsed({QStringLiteral("send"), QStringLiteral("--host=receiver.lan"), QStringLiteral("--port=5001"),
                QStringLiteral("--receiver=007"), QStringLiteral("--remote=128"), QStringLiteral("--channel=0")});
    QCOMPARE(spaced, joined);
    QCOMPARE(spaced.host, std::optional<QString>(QStringLiteral("receiver.lan")));
    QCOMPARE(spaced.port, std::optional<int>(5001));
    // The leading zeros in 007 are accepted and read as 7.
    QCOMPARE(spaced.receiver, std::optional<std::int32_t>(7));
    QCOMPARE(spaced.remote, std::optional<int>(128));
    QCOMPARE(spaced.channel, std::optional<int>(0));
    // Options not given keep their defaults: no code or minute, spare 0, one press.
    QVERIFY(!spaced.code && !spaced.minute);
    QCOMPARE(spaced.spare, 0);
    QCOMPARE(spaced.count, 1);

    // Options may come before the frame. 9:05 becomes minute 545 (9 × 60 + 5), and --expected
    // accepts a negative value here.
    const TxCore::Arguments decode =
        parsed({QStringLiteral("decode"), QStringLiteral("--now"), QStringLiteral("9:05"),
                QStringLiteral("FFFFE7C1D598FFFFFE7"), QStringLiteral("--expected"), QStringLiteral("-3")});
    QCOMPARE(decode.frame, QStringLiteral("FFFFE7C1D598FFFFFE7"));
    QCOMPARE(decode.nowMinute, std::optional<int>(545));
    QCOMPARE(decode.expected, std::optional<std::int32_t>(-3));
    QVERIFY(!decode.receiver && !decode.disabled);
}

void TestTx::documentVectors()
{
    // The transmitter builds every row of the page's table, and decode accepts it with the key.
    const QList<KeyedVectors::Vector> vectors = KeyedVectors::fromDocument();
    // The document's table has four rows, and each is checked.
    QCOMPARE(vectors.size(), 4);
    for (const KeyedVectors::Vector &v : vectors) {
        const Fields f = CommandFrame::decode(v.frame)->fields;
        const QString now = v.madeAt.toString(Qt::ISODate);
        const TxCore::Arguments frame =
            parsed({QStringLiteral("frame"), QStringLiteral("--receiver"), QString::number(f.receiverNumber),
                    QStringLiteral("--remote"), QString::number(f.remoteIndex), QStringLiteral("--channel"),
                    QString::number(f.channel), QStringLiteral("--code"), QString::number(f.receivedCode),
                    QStringLiteral("--now"), now});
        // clockOf takes the clock from --now, so the current time passed in has no effect.
        const QDateTime clock = TxCore::clockOf(frame, QDateTime::currentDateTime());
        QCOMPARE(TxCore::pressText(frame, *frame.code, 0, clock, v.key), v.keyedFrame);
        // --plain keeps the frame unsigned.
        QCOMPARE(TxCore::pressText(parsed(QStringList{QStringLiteral("frame"), QStringLiteral("--plain"),
                                                      QStringLiteral("--receiver=1"), QStringLiteral("--remote=3"),
                                                      QStringLiteral("--channel=0")}),
                                   1, 0, clock, v.key)
                     .size(),
                 CommandFrame::Length);

        // The same key given in hexadecimal and in base32 must decode the frame the same way.
        for (const QString &key : {QString::fromLatin1(v.key.toHex()), EnrolmentUri::toBase32(v.key)}) {
            const TxCore::Arguments decode =
                parsed({QStringLiteral("decode"), v.keyedFrame, QStringLiteral("--key"), key, QStringLiteral("--now"),
                        now, QStringLiteral("--expected"), QString::number(f.receivedCode)});
            const TxCore::Explanation explanation = TxCore::explain(decode, QDateTime::currentDateTime());
            QCOMPARE(explanation.outcome, Outcome::Accepted);
            // The MAC is everything after the plain frame, and the report marks it right.
            QVERIFY2(explanation.text.contains(
                         QStringLiteral("\nMAC              %1  right\n").arg(v.keyedFrame.mid(CommandFrame::Length))),
                     qPrintable(explanation.text));
            QVERIFY2(explanation.text.contains(QStringLiteral("\nmade at          minute %1 ").arg(v.minute)),
                     qPrintable(explanation.text));
        }
    }
}

void TestTx::signedPressesAgainstIndependentHmac()
{
    // Presses of a remote with a key, at clocks around the day and in zones either side of UTC, checked
    // by Python's hmac over the message as the page writes it.
    const TxCore::Arguments arguments =
        parsed({QStringLiteral("send"), QStringLiteral("--receiver"), QStringLiteral("77"), QStringLiteral("--remote"),
                QStringLiteral("128"), QStringLiteral("--channel"), QStringLiteral("1"), QStringLiteral("--count"),
                QStringLiteral("3")});
    QList<QPair<QByteArray, QByteArray>> inputs;
    QStringList sent;
    // Three offsets, three minutes and three presses give 27 keyed frames.
    for (const int offsetHours : {-11, 0, 5}) {
        for (const int minute : {0, 615, 1439}) {
            // toOffsetFromUtc keeps the same instant, so clockAt(615) at −11 hours is still the
            // same count of seconds since the epoch.
            const QDateTime clock = clockAt(minute).toOffsetFromUtc(offsetHours * 3600);
            for (int press = 0; press < 3; ++press) {
                const QString text = TxCore::pressText(arguments, 1000, press, clock, KeyA);
                QCOMPARE(text.size(), KeyedFrame::Length);
                sent.append(text.mid(CommandFrame::Length));
                // The message is a fixed prefix, the plain frame, a colon and the minutes since
                // the epoch. It is independent of the time zone, so every zone must produce the
                // same MAC for a given minute.
                inputs.append({KeyA, "quorvantel-keyed-frame-1:" + text.left(CommandFrame::Length).toLatin1() + ':' +
                                         QByteArray::number(clock.toSecsSinceEpoch() / 60)});
            }
        }
    }
    // Each MAC is computed outside this program; an empty list means it could not be computed, and
    // the test fails with the message below.
    const QList<QByteArray> theirs = KeyedVectors::independentMacs(inputs);
    QVERIFY2(!theirs.isEmpty(), "python3 could not be run (scripts/deps.sh test installs it)");
    QStringList expected;
    for (const QByteArray &mac : theirs)
        expected.append(QString::fromLatin1(mac));
    QCOMPARE(sent, expected);
}

void TestTx::decodeKeyed_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("shown"); // a line, or a part of one, of the report

    const QDateTime at1015 = clockAt(615);
    const QString now = at1015.toString(Qt::ISODate);
    const QString plain = encoded(1, 3, 2, 615, 0, 1);
    // The accepted keyed frame: the plain frame signed with KeyA at the absolute minute of 10:15.
    const QString good = KeyedFrame::sign(KeyA, plain, KeyedFrame::absoluteMinuteOf(at1015));
    const QString keyA = QString::fromLatin1(KeyA.toHex());
    // 64 hexadecimal digits that spell 32 bytes of 0xbb, the same bytes used below to compute the
    // MAC that this wrong key expects.
    const QString keyB = QString(64, QLatin1Char('b'));
    const QStringList judged{QStringLiteral("--now"), now, QStringLiteral("--expected"), QStringLiteral("1")};
    const auto with = [&](const QString &key) { return judged + QStringList{QStringLiteral("--key"), key}; };

    QTest::newRow("right key") << good << with(keyA) << Outcome::Accepted << QStringLiteral("  right");
    QTest::newRow("no key given") << good << judged << Outcome::KeyedFrameForUnkeyedRemote
                                  << QStringLiteral("not checked: give the remote's --key");
    QTest::newRow("another key") << good << with(keyB) << Outcome::WrongMac
                                 << QStringLiteral("expected ") +
                                        QString::fromLatin1(KeyedFrame::mac(QByteArray(32, '\xbb'), plain.toLatin1(),
                                                                            KeyedFrame::absoluteMinuteOf(at1015))
                                                                .toHex());
    // The plain part is re-encoded with channel 3 but keeps the MAC made for channel 2, so the MAC
    // no longer matches.
    QTest::newRow("channel changed") << encoded(1, 3, 3, 615, 0, 1) + good.mid(19) << with(keyA) << Outcome::WrongMac
                                     << QStringLiteral("verdict          refused: wrong MAC");
    // Still 51 characters, but the last MAC character is not a hexadecimal digit.
    QTest::newRow("MAC not hexadecimal") << good.left(50) + u'x' << with(keyA) << Outcome::MalformedMac
                                         << QStringLiteral(
                                                "verdict          refused: the MAC is not 32 hexadecimal digits");
    QTest::newRow("plain frame, remote has a key") << plain << with(keyA) << Outcome::PlainFrameForKeyedRemote
                                                   << QStringLiteral("refused: plain frame for a keyed remote");
    // The stamp is checked before the MAC, so an out-of-window frame leaves the MAC unchecked.
    QTest::newRow("six minutes later") << good
                                       << QStringList{QStringLiteral("--now"), clockAt(621).toString(Qt::ISODate),
                                                      QStringLiteral("--key"), keyA}
                                       << Outcome::OutsideTimeWindow
                                       << QStringLiteral("not checked: the stamp is not within five minutes");
    // The report separates a spent code from a bad signature by saying the MAC is right.
    QTest::newRow("code used, MAC right")
        << good << QStringList{QStringLiteral("--now"), now, QStringLiteral("--expected"), QStringLiteral("2"),
                               QStringLiteral("--key"), keyA}
        << Outcome::WrongCode << QStringLiteral("refused: not the expected rolling code (the MAC is right)");
    // Expecting 1, code 21 is 20 ahead and accepted, after which 22 is expected. Code 22 is 21
    // ahead and refused.
    QTest::newRow("20 ahead") << KeyedFrame::sign(KeyA, encoded(1, 3, 2, 615, 0, 21),
                                                  KeyedFrame::absoluteMinuteOf(at1015))
                              << with(keyA) << Outcome::Accepted
                              << QStringLiteral("accepted, the receiver then expects code 22");
    QTest::newRow("21 ahead") << KeyedFrame::sign(KeyA, encoded(1, 3, 2, 615, 0, 22),
                                                  KeyedFrame::absoluteMinuteOf(at1015))
                              << with(keyA) << Outcome::WrongCode << QStringLiteral("(the MAC is right)");
}

void TestTx::decodeKeyed()
{
    QFETCH(QString, frame);
    QFETCH(QStringList, options);
    QFETCH(Outcome, outcome);
    QFETCH(QString, shown);
    const TxCore::ParseResult result = TxCore::parseArguments(QStringList{QStringLiteral("decode"), frame} + options);
    QVERIFY2(result.ok(), qPrintable(result.error));
    // Every row gives --now, so the current time passed here is never used.
    const TxCore::Explanation explanation = TxCore::explain(result.arguments, QDateTime::currentDateTime());
    QCOMPARE(explanation.outcome, outcome);
    QVERIFY2(explanation.text.contains(shown), qPrintable(explanation.text));
    // The report never shows the key itself.
    QVERIFY(!explanation.text.contains(QString::fromLatin1(KeyA.toHex().left(16))));
}

void TestTx::keyFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("key"); // empty: refused
    QTest::newRow("hexadecimal") << QString::fromLatin1(KeyA.toHex()) << KeyA;
    QTest::newRow("hexadecimal, upper case") << QString::fromLatin1(KeyA.toHex().toUpper()) << KeyA;
    QTest::newRow("base32") << EnrolmentUri::toBase32(KeyA) << KeyA;
    // Base32 is accepted in lower case and with trailing padding.
    QTest::newRow("base32, lower case, padded")
        << EnrolmentUri::toBase32(KeyA).toLower() + QStringLiteral("====") << KeyA;
    // 63 digits, a non-digit in 64 characters, and base32 of only 31 bytes are all refused.
    QTest::newRow("63 hexadecimal digits") << QString::fromLatin1(KeyA.toHex().left(63)) << QByteArray();
    QTest::newRow("64 characters, one not a digit")
        << QString::fromLatin1(KeyA.toHex().left(63)) + QLatin1Char('g') << QByteArray();
    QTest::newRow("base32 of 31 bytes") << EnrolmentUri::toBase32(KeyA.left(31)) << QByteArray();
    QTest::newRow("empty") << QString() << QByteArray();
}

void TestTx::keyFromText()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, key);
    // A refusal is nullopt, which value_or turns into the empty QByteArray that the data column
    // uses for refused rows.
    QCOMPARE(TxCore::keyFromText(text).value_or(QByteArray()), key);
}

void TestTx::pressesNeverFollowTooClosely()
{
    const auto pause = [](const char *interval) {
        return TxCore::pauseBeforePressMs(
            parsed({QStringLiteral("send"), QStringLiteral("--receiver=1"), QStringLiteral("--remote=3"),
                    QStringLiteral("--channel=0"), QStringLiteral("--interval"), QLatin1String(interval)}));
    };
    // Intervals below MinimumIntervalMs are raised to it, while 51 is kept as given, so the floor
    // lies between 50 and 51.
    QCOMPARE(pause("0"), TxCore::MinimumIntervalMs);
    QCOMPARE(pause("49"), TxCore::MinimumIntervalMs);
    QCOMPARE(pause("51"), 51);
    QVERIFY(TxCore::MinimumIntervalMs >= 50);
    // The help text must state the same 50 ms floor, including its line break and indentation.
    QVERIFY(TxCore::helpText(Command::Send).contains(QStringLiteral("Never less\n                  than 50")));
}

// No QApplication object is created; none of these tests need widgets.
QTEST_APPLESS_MAIN(TestTx)
#include "tst_tx.moc"
