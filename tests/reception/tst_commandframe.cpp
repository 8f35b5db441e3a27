// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "frame/commandframe.h"
#include "support/testsupport.h"

#include <QtTest>

#include <array>
#include <set>
#include <vector>

using Fields = CommandFrame::Fields;
using Outcome = CommandFrame::Outcome;

// Registering both types with the meta-type system lets QTest::addColumn and QFETCH carry them in
// data tables.
Q_DECLARE_METATYPE(CommandFrame::Outcome)
Q_DECLARE_METATYPE(CommandFrame::Fields)

// Readable failures from QCOMPARE, found by argument-dependent lookup.
char *toString(Outcome outcome)
{
    // QtTest deletes the returned string with delete[], which matches qstrdup's allocation.
    return qstrdup(CommandFrame::outcomeName(outcome));
}
char *toString(const Fields &f)
{
    // The members are printed in the same order as the brace initialisers in the data rows:
    // receiver, remote, channel, minute, spare, code.
    return qstrdup(QStringLiteral("{receiver %1, remote %2, channel %3, minute %4, spare %5, code %6}")
                       .arg(f.receiverNumber)
                       .arg(f.remoteIndex)
                       .arg(f.channel)
                       .arg(f.minuteOfDay)
                       .arg(f.spareNibble)
                       .arg(f.receivedCode)
                       .toUtf8()
                       .constData());
}

namespace {

constexpr int minuteOf(int hour, int minute)
{
    // Gives minutes since midnight, e.g. minuteOf(10, 15) = 60 * 10 + 15 = 615, the minute stamped
    // in the known frame.
    return 60 * hour + minute;
}

// A receiver as the window presents it: receiver number, enabled remotes, the codes it expects.
// Records the remote indices the judgement asked about.
struct TestReceiver {
    // Compared with the receiver field of the frame; the rows also set 0, 2, 7, -1 and 2^32 + 1
    // here.
    std::int64_t number = 1;
    // Remote 128 is enabled so the top of the range can be accepted, while remote 1 stays disabled
    // for the RemoteDisabled rows.
    std::set<int> enabled{3, 128};
    // Every remote starts out expecting code 1; slot remote - 1 holds remote's code, so codes[2]
    // belongs to remote 3.
    std::array<std::int32_t, 128> codes = [] {
        std::array<std::int32_t, 128> c{};
        c.fill(1);
        return c;
    }();
    // 615, the minute stamped in the known frame, so that frame falls inside the time window
    // unless a row moves it.
    int now = minuteOf(10, 15);
    // Collects every index passed to either callback, so judge() can check that lookups stay
    // within 1..128.
    std::vector<int> askedAbout;

    // The callbacks capture this, so the returned Receiver must not outlive the TestReceiver, and
    // changes to codes or enabled made later are seen by any Receiver already built.
    CommandFrame::Receiver view()
    {
        CommandFrame::Receiver r;
        r.receiverNumber = number;
        r.nowMinute = now;
        r.isEnabled = [this](int remote) {
            askedAbout.push_back(remote);
            return enabled.contains(remote);
        };
        r.expectedCode = [this](int remote) {
            askedAbout.push_back(remote);
            // at() throws for an index outside 0..127, i.e. a remote outside 1..128, which would
            // end the test rather than return a code.
            return codes.at(static_cast<std::size_t>(remote - 1));
        };
        return r;
    }
};

CommandFrame::Verdict judgeBytes(const QByteArray &bytes, TestReceiver &receiver)
{
    // Latin-1 turns each byte into one character of the same value, so the byte count passed as
    // total equals the text length.
    return CommandFrame::judge(QString::fromLatin1(bytes), static_cast<int>(bytes.size()), receiver.view());
}

QByteArray withCharAt(QByteArray frame, int offset, const QByteArray &replacement)
{
    // Exactly as many characters are replaced as are inserted, so the frame keeps its length; e.g.
    // offset 18 with one byte swaps only the check digit, and the caller's frame is untouched
    // because it is taken by value.
    return frame.replace(offset, replacement.size(), replacement);
}

} // namespace

// Each slot ending in _data fills a table, and QtTest runs the slot of the same name once per row.
class TestCommandFrame : public QObject
{
    Q_OBJECT

private slots:
    void decodeFields_data();
    void decodeFields();
    void decodeRefusesNonHexadecimal_data();
    void decodeRefusesNonHexadecimal();
    void encodeMatchesKnownFrames_data();
    void encodeMatchesKnownFrames();
    void encodeDecodeRoundTrip_data();
    void encodeDecodeRoundTrip();
    void judge_data();
    void judge();
    void firstFailingCheckDecides_data();
    void firstFailingCheckDecides();
    // These two slots carry no table: they judge several frames in sequence against one
    // TestReceiver whose expected codes they change between calls.
    void secondSendOfTheSameFrameIsRejected();
    void lockedOutAfterTheLastCode();
};

void TestCommandFrame::decodeFields_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<QChar>("checkDigit");

    // The known frame carries check digit 7; the later rows change one span of it, with the remote
    // at offsets 5-6, the channel at 7-8 and the minute at 9-11.
    QTest::newRow("remote 3, channel 2, 10:15, code 1")
        << KnownFrames::Remote3Channel2At1015 << Fields{1, 3, 2, 615, 0, 1} << QChar(u'7');
    // Decoding does not depend on case, so lower-case text yields the same fields.
    QTest::newRow("lower-case fields") << QByteArray("ffffe7c1d598fffffe7") << Fields{1, 3, 2, 615, 0, 1}
                                       << QChar(u'7');
    QTest::newRow("spare nibble 3") << QByteArray("FFFFE7C1D598CFFFFEA") << Fields{1, 3, 2, 615, 3, 1} << QChar(u'A');
    // The check digit is returned as received, not upper-cased and not checked against the fields.
    QTest::newRow("lower-case check digit kept as sent")
        << QByteArray("FFFFE7C1D598CFFFFEa") << Fields{1, 3, 2, 615, 3, 1} << QChar(u'a');
    // Bits above a narrow mask pass through unchanged.
    QTest::newRow("remote 7E") << withCharAt(KnownFrames::Remote3Channel2At1015, 5, "7E") << Fields{1, 1, 2, 615, 0, 1}
                               << QChar(u'7');
    // As the expected values show, these digits are not read as a plain hex number: 00 gives
    // remote 127 and FF gives 128.
    QTest::newRow("remote 00") << withCharAt(KnownFrames::Remote3Channel2At1015, 5, "00")
                               << Fields{1, 127, 2, 615, 0, 1} << QChar(u'7');
    QTest::newRow("remote FF") << withCharAt(KnownFrames::Remote3Channel2At1015, 5, "FF")
                               << Fields{1, 128, 2, 615, 0, 1} << QChar(u'7');
    QTest::newRow("remote 7F") << withCharAt(KnownFrames::Remote3Channel2At1015, 5, "7F") << Fields{1, 0, 2, 615, 0, 1}
                               << QChar(u'7');
    // The channel field behaves the same way: 1F gives 0, 1C gives 3 and 1B gives 4.
    QTest::newRow("channel 1F") << withCharAt(KnownFrames::Remote3Channel2At1015, 7, "1F") << Fields{1, 3, 0, 615, 0, 1}
                                << QChar(u'7');
    QTest::newRow("channel 1C") << withCharAt(KnownFrames::Remote3Channel2At1015, 7, "1C") << Fields{1, 3, 3, 615, 0, 1}
                                << QChar(u'7');
    QTest::newRow("channel 1B") << withCharAt(KnownFrames::Remote3Channel2At1015, 7, "1B") << Fields{1, 3, 4, 615, 0, 1}
                                << QChar(u'7');
    QTest::newRow("channel E0") << withCharAt(KnownFrames::Remote3Channel2At1015, 7, "E0")
                                << Fields{1, 3, 255, 615, 0, 1} << QChar(u'7');
    QTest::newRow("minute top bit") << withCharAt(KnownFrames::Remote3Channel2At1015, 9, "FFF")
                                    << Fields{1, 3, 2, 2048, 0, 1} << QChar(u'7');
    QTest::newRow("minute 800") << withCharAt(KnownFrames::Remote3Channel2At1015, 9, "800")
                                << Fields{1, 3, 2, 4095, 0, 1} << QChar(u'7');
    // The literal has twenty zeros and left(19) trims it to frame length; all-zero text decodes to
    // the widest value of every field mask.
    QTest::newRow("extremes") << QByteArray("00000000000000000000").left(19)
                              << Fields{0xFFFFF, 0x7F, 0x1F, 0x7FF, 0xF, 0xFFFFF} << QChar(u'0');
    // Byte E9 becomes U+00E9, which decode still accepts as the check digit, while the same kind
    // of byte at offset 17 is refused.
    QTest::newRow("check digit any byte") << withCharAt(KnownFrames::Remote3Channel2At1015, 18, "\xE9")
                                          << Fields{1, 3, 2, 615, 0, 1} << QChar(char16_t(0xE9));
}

void TestCommandFrame::decodeFields()
{
    QFETCH(QByteArray, frame);
    QFETCH(Fields, fields);
    QFETCH(QChar, checkDigit);

    // The result is tested for presence before its members are read, since refused text yields an
    // empty result.
    const auto decoded = CommandFrame::decode(QString::fromLatin1(frame));
    QVERIFY(decoded);
    QCOMPARE(decoded->fields, fields);
    QCOMPARE(decoded->checkDigit, checkDigit);
}

void TestCommandFrame::decodeRefusesNonHexadecimal_data()
{
    QTest::addColumn<QByteArray>("frame");

    QTest::newRow("empty") << QByteArray();
    // Any length other than nineteen characters is refused, including the empty text.
    QTest::newRow("18 bytes") << KnownFrames::Remote3Channel2At1015.left(18);
    QTest::newRow("20 bytes") << KnownFrames::Remote3Channel2At1015 + "7";
    QTest::newRow("G in receiver") << withCharAt(KnownFrames::Remote3Channel2At1015, 0, "G");
    QTest::newRow("blank in remote") << withCharAt(KnownFrames::Remote3Channel2At1015, 5, " ");
    QTest::newRow("sign in channel") << withCharAt(KnownFrames::Remote3Channel2At1015, 7, "+1");
    QTest::newRow("0x in minute") << withCharAt(KnownFrames::Remote3Channel2At1015, 9, "0x5");
    QTest::newRow("z in spare") << withCharAt(KnownFrames::Remote3Channel2At1015, 12, "z");
    QTest::newRow("NUL in code") << withCharAt(KnownFrames::Remote3Channel2At1015, 13, QByteArray(1, '\0'));
    QTest::newRow("Latin-1 letter in code") << withCharAt(KnownFrames::Remote3Channel2At1015, 17, "\xC1");
    // Byte B9 becomes U+00B9, a character that has a digit value, yet it must still be refused as
    // a hex digit.
    QTest::newRow("high byte looking like a digit") << withCharAt(KnownFrames::Remote3Channel2At1015, 1, "\xB9");
}

void TestCommandFrame::decodeRefusesNonHexadecimal()
{
    QFETCH(QByteArray, frame);
    // Each row has exactly one defect, so refusal shows that each kind of defect is caught on its
    // own.
    QVERIFY(!CommandFrame::decode(QString::fromLatin1(frame)));
}

void TestCommandFrame::encodeMatchesKnownFrames_data()
{
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<QByteArray>("frame");

    QTest::newRow("remote 3, channel 2, 10:15, code 1")
        << Fields{1, 3, 2, 615, 0, 1} << KnownFrames::Remote3Channel2At1015;
    QTest::newRow("spare nibble 3") << Fields{1, 3, 2, 615, 3, 1} << QByteArray("FFFFE7C1D598CFFFFEA");
    QTest::newRow("remote 128") << Fields{1, 128, 2, 615, 0, 1} << QByteArray("FFFFEFF1D598FFFFFE4");
    // 1444 lies beyond 23:59 (1439) and is still written as given; the judge rows accept it at
    // 23:59 because 1444 - 1439 = 5.
    QTest::newRow("23:59 stamped 1444") << Fields{1, 3, 2, 1444, 0, 1} << QByteArray("FFFFE7C1D25BFFFFFE7");
    // 1048575 is 0xFFFFF, the largest code that five hex digits can hold.
    QTest::newRow("last code") << Fields{1, 3, 2, 615, 0, 1048575} << QByteArray("FFFFE7C1D598F000005");
}

void TestCommandFrame::encodeMatchesKnownFrames()
{
    QFETCH(Fields, fields);
    QFETCH(QByteArray, frame);
    QCOMPARE(CommandFrame::encode(fields), QString::fromLatin1(frame));
}

void TestCommandFrame::encodeDecodeRoundTrip_data()
{
    QTest::addColumn<Fields>("fields");

    QTest::newRow("remote 3, channel 2, 10:15, code 1") << Fields{1, 3, 2, 615, 0, 1};
    QTest::newRow("all zero") << Fields{0, 0, 0, 0, 0, 0};
    // Remote and channel of 0xFF exceed their masks, and a lossless round trip shows encode and
    // decode keep those upper bits.
    QTest::newRow("widest values") << Fields{0xFFFFF, 0xFF, 0xFF, 0xFFF, 0xF, 0xFFFFF};
    QTest::newRow("bits above the masks") << Fields{0x12345, 0x80, 0xE3, 0x800, 0x9, 0xABCDE};
    // 1439 is 23:59, the last minute of the day.
    QTest::newRow("midnight") << Fields{42, 128, 3, 1439, 15, 1048575};
}

void TestCommandFrame::encodeDecodeRoundTrip()
{
    QFETCH(Fields, fields);

    const QString frame = CommandFrame::encode(fields);
    QCOMPARE(frame.size(), CommandFrame::Length);
    // Encoding produces upper case only.
    QCOMPARE(frame, frame.toUpper());
    const auto decoded = CommandFrame::decode(frame);
    QVERIFY(decoded);
    QCOMPARE(decoded->fields, fields);
    // decode returns the digit as written, so this proves encode wrote the digit computed from the
    // fields.
    QCOMPARE(decoded->checkDigit, CommandFrame::checkDigitFor(fields));
}

void TestCommandFrame::judge_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("bytesTotal"); // -1: the frame's own size
    QTest::addColumn<qint64>("receiverNumber");
    QTest::addColumn<int>("now");
    QTest::addColumn<Outcome>("outcome");

    const int at1015 = minuteOf(10, 15);

    QTest::newRow("remote 3, channel 2, 10:15, code 1")
        << KnownFrames::Remote3Channel2At1015 << -1 << qint64(1) << at1015 << Outcome::Accepted;
    QTest::newRow("lower-case fields") << QByteArray("ffffe7c1d598fffffe7") << -1 << qint64(1) << at1015
                                       << Outcome::Accepted;
    // Covers every hex digit except the correct 7, in both cases.
    for (const char digit : QByteArray("0123456789ABCDEFabcdef")) {
        if (digit == '7')
            continue;
        QTest::addRow("check digit %c", digit)
            << withCharAt(KnownFrames::Remote3Channel2At1015, 18, QByteArray(1, digit)) << -1 << qint64(1) << at1015
            << Outcome::WrongCheckDigit;
    }
    QTest::newRow("spare nibble 3") << QByteArray("FFFFE7C1D598CFFFFEA") << -1 << qint64(1) << at1015
                                    << Outcome::Accepted;
    // Lower-case fields are accepted, but the check digit is compared with case: a where A is due
    // is refused.
    QTest::newRow("spare nibble 3, lower-case check digit")
        << QByteArray("FFFFE7C1D598CFFFFEa") << -1 << qint64(1) << at1015 << Outcome::WrongCheckDigit;

    // The five-minute window: seconds do not count, a difference of exactly 5 passes.
    QTest::newRow("at 10:09") << KnownFrames::Remote3Channel2At1015 << -1 << qint64(1) << minuteOf(10, 9)
                              << Outcome::OutsideTimeWindow;
    // 615 - 610 = 5, the widest difference that passes; at 10:09 the difference is 6 and fails.
    QTest::newRow("at 10:10") << KnownFrames::Remote3Channel2At1015 << -1 << qint64(1) << minuteOf(10, 10)
                              << Outcome::Accepted;
    QTest::newRow("at 10:20") << KnownFrames::Remote3Channel2At1015 << -1 << qint64(1) << minuteOf(10, 20)
                              << Outcome::Accepted;
    // 621 - 615 = 6 fails, while 10:20 gives 620 - 615 = 5 and passes.
    QTest::newRow("at 10:21") << KnownFrames::Remote3Channel2At1015 << -1 << qint64(1) << minuteOf(10, 21)
                              << Outcome::OutsideTimeWindow;
    // No wrap-around at midnight.
    QTest::newRow("00:02, stamped 23:58")
        << QByteArray("FFFFE7C1D261FFFFFE7") << -1 << qint64(1) << minuteOf(0, 2) << Outcome::OutsideTimeWindow;
    QTest::newRow("23:59, stamped 1444") << QByteArray("FFFFE7C1D25BFFFFFE7") << -1 << qint64(1) << minuteOf(23, 59)
                                         << Outcome::Accepted;
    // Offset 9 set to 800 gives minute 4095, as decodeFields shows, which is 4095 minutes from
    // 00:00.
    QTest::newRow("00:00, stamped 4095") << withCharAt(KnownFrames::Remote3Channel2At1015, 9, "800") << -1 << qint64(1)
                                         << 0 << Outcome::OutsideTimeWindow;

    // Only remotes 1..128 are in range; 0, 129 and 255 are refused before any remote lookup.
    QTest::newRow("remote 0") << QByteArray("FFFFE7F1D598FFFFFE4") << -1 << qint64(1) << at1015
                              << Outcome::RemoteOutOfRange;
    QTest::newRow("remote 128") << QByteArray("FFFFEFF1D598FFFFFE4") << -1 << qint64(1) << at1015 << Outcome::Accepted;
    QTest::newRow("remote 129") << QByteArray("FFFFEFE1D598FFFFFE5") << -1 << qint64(1) << at1015
                                << Outcome::RemoteOutOfRange;
    QTest::newRow("remote 255") << QByteArray("FFFFE801D598FFFFFE3") << -1 << qint64(1) << at1015
                                << Outcome::RemoteOutOfRange;
    // Remote 1 is in range but not in TestReceiver's enabled set {3, 128}.
    QTest::newRow("remote 1, not enabled")
        << QByteArray("FFFFE7E1D598FFFFFE5") << -1 << qint64(1) << at1015 << Outcome::RemoteDisabled;

    QTest::newRow("channel 0 (1F)") << QByteArray("FFFFE7C1F598FFFFFE5") << -1 << qint64(1) << at1015
                                    << Outcome::Accepted;
    QTest::newRow("channel 3 (1C)") << QByteArray("FFFFE7C1C598FFFFFE8") << -1 << qint64(1) << at1015
                                    << Outcome::Accepted;
    // Channels 0..3 are accepted and anything above is refused, which matches the range judge()
    // checks on acceptance.
    QTest::newRow("channel 4 (1B)") << QByteArray("FFFFE7C1B598FFFFFE9") << -1 << qint64(1) << at1015
                                    << Outcome::ChannelOutOfRange;
    QTest::newRow("channel 224 (FF)") << QByteArray("FFFFE7CFF598FFFFFE5") << -1 << qint64(1) << at1015
                                      << Outcome::ChannelOutOfRange;

    QTest::newRow("receiver 2") << KnownFrames::Remote3Channel2At1015 << -1 << qint64(2) << at1015
                                << Outcome::WrongReceiver;
    // A receiver number of 0 does not match the frame's receiver 1.
    QTest::newRow("receiver 0 (empty field)")
        << KnownFrames::Remote3Channel2At1015 << -1 << qint64(0) << at1015 << Outcome::WrongReceiver;
    QTest::newRow("receiver 7 (\"007\")")
        << QByteArray("FFFF87C1D598FFFFFED") << -1 << qint64(7) << at1015 << Outcome::Accepted;
    QTest::newRow("receiver 0, frame for 0")
        << QByteArray("FFFFF7C1D598FFFFFE6") << -1 << qint64(0) << at1015 << Outcome::Accepted;
    // 1 + 2^32 must not pass for 1.
    QTest::newRow("receiver number beyond 32 bits")
        << KnownFrames::Remote3Channel2At1015 << -1 << qint64(4294967297LL) << at1015 << Outcome::WrongReceiver;
    // A negative receiver number never matches a frame's receiver field.
    QTest::newRow("negative receiver number")
        << KnownFrames::Remote3Channel2At1015 << -1 << qint64(-1) << at1015 << Outcome::WrongReceiver;

    QTest::newRow("code 2 while 1 is expected")
        << QByteArray("FFFFE7C1D598FFFFFD8") << -1 << qint64(1) << at1015 << Outcome::WrongCode;
    // Both 2 and 0 differ from the expected 1; only equality is accepted.
    QTest::newRow("code 0 while 1 is expected")
        << QByteArray("FFFFE7C1D598FFFFFF6") << -1 << qint64(1) << at1015 << Outcome::WrongCode;

    QTest::newRow("18 bytes") << KnownFrames::Remote3Channel2At1015.left(18) << -1 << qint64(1) << at1015
                              << Outcome::WrongLength;
    QTest::newRow("20 bytes") << KnownFrames::Remote3Channel2At1015 + "7" << -1 << qint64(1) << at1015
                              << Outcome::WrongLength;
    QTest::newRow("frame and line end") << KnownFrames::Remote3Channel2At1015 + "\n"
                                        << -1 << qint64(1) << at1015 << Outcome::WrongLength;
    QTest::newRow("two frames in one arrival")
        << KnownFrames::Remote3Channel2At1015 + KnownFrames::Remote3Channel2At1015 << -1 << qint64(1) << at1015
        << Outcome::WrongLength;
    // Both the counted bytes and the text must be nineteen: here the count is 19, but the text is
    // 38 long.
    QTest::newRow("19 bytes counted, more taken")
        << KnownFrames::Remote3Channel2At1015 + KnownFrames::Remote3Channel2At1015 << 19 << qint64(1) << at1015
        << Outcome::WrongLength;
    // Here the text is 19 long but 20 bytes were counted, and the frame is still refused.
    QTest::newRow("19 bytes taken, 20 counted")
        << KnownFrames::Remote3Channel2At1015 << 20 << qint64(1) << at1015 << Outcome::WrongLength;
    QTest::newRow("nothing") << QByteArray() << 0 << qint64(1) << at1015 << Outcome::WrongLength;

    QTest::newRow("non-hex in receiver") << withCharAt(KnownFrames::Remote3Channel2At1015, 2, "Q") << -1 << qint64(1)
                                         << at1015 << Outcome::NotHexadecimal;
    QTest::newRow("blank in code") << withCharAt(KnownFrames::Remote3Channel2At1015, 14, " ") << -1 << qint64(1)
                                   << at1015 << Outcome::NotHexadecimal;
    // Wrong length is tested first, so these rows keep nineteen bytes to reach the hexadecimal
    // check.
    QTest::newRow("NUL bytes") << QByteArray(19, '\0') << -1 << qint64(1) << at1015 << Outcome::NotHexadecimal;
    QTest::newRow("high bytes") << QByteArray(19, '\xFF') << -1 << qint64(1) << at1015 << Outcome::NotHexadecimal;
    // A non-hex check digit counts as a wrong digit, not as non-hexadecimal, because only the
    // fields are parsed.
    QTest::newRow("non-hex check digit") << withCharAt(KnownFrames::Remote3Channel2At1015, 18, "G") << -1 << qint64(1)
                                         << at1015 << Outcome::WrongCheckDigit;
}

void TestCommandFrame::judge()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, bytesTotal);
    QFETCH(qint64, receiverNumber);
    QFETCH(int, now);
    QFETCH(Outcome, outcome);

    TestReceiver receiver;
    receiver.number = receiverNumber;
    receiver.now = now;
    // The -1 sentinel in the table is turned into the frame's own byte count here.
    const int total = bytesTotal < 0 ? static_cast<int>(frame.size()) : bytesTotal;
    const auto verdict = CommandFrame::judge(QString::fromLatin1(frame), total, receiver.view());

    QCOMPARE(verdict.outcome, outcome);
    // accepted() must be true exactly when the outcome is Accepted.
    QCOMPARE(verdict.accepted(), outcome == Outcome::Accepted);
    if (verdict.accepted()) {
        // An accepted frame sets nextCode to the received code plus one, e.g. code 1 gives 2.
        QCOMPARE(verdict.nextCode, verdict.fields.receivedCode + 1);
        QVERIFY(verdict.fields.channel >= 0 && verdict.fields.channel <= 3);
    }
    // The remote's flag and code are only ever looked up for an index that exists.
    for (const int remote : receiver.askedAbout)
        QVERIFY2(remote >= 1 && remote <= 128, QByteArray::number(remote));
}

// Several faults at once: the first failing check of the receiver's order decides.
void TestCommandFrame::firstFailingCheckDecides_data()
{
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<bool>("spoilCheckDigit");
    QTest::addColumn<Outcome>("outcome");

    // Receiver 1 at 10:15, remote 3 enabled expecting 1, remote 1 disabled.
    QTest::newRow("remote range before check digit") << Fields{1, 0, 2, 615, 0, 1} << true << Outcome::RemoteOutOfRange;
    // Receiver 2 is also wrong here, but the spoiled check digit is reported first.
    QTest::newRow("check digit before receiver") << Fields{2, 3, 2, 615, 0, 1} << true << Outcome::WrongCheckDigit;
    QTest::newRow("receiver before enabled flag") << Fields{2, 1, 2, 615, 0, 1} << false << Outcome::WrongReceiver;
    // Minute 700 is 85 minutes from 615, but disabled remote 1 is reported before the time.
    QTest::newRow("enabled flag before time") << Fields{1, 1, 2, 700, 0, 1} << false << Outcome::RemoteDisabled;
    // Code 9 differs from the expected 1, but the time failure is reported first.
    QTest::newRow("time before code") << Fields{1, 3, 2, 700, 0, 9} << false << Outcome::OutsideTimeWindow;
    // Channel 4 is out of range, but the wrong code 9 is reported first.
    QTest::newRow("code before channel") << Fields{1, 3, 4, 615, 0, 9} << false << Outcome::WrongCode;
    QTest::newRow("channel last") << Fields{1, 3, 4, 615, 0, 1} << false << Outcome::ChannelOutOfRange;
}

void TestCommandFrame::firstFailingCheckDecides()
{
    QFETCH(Fields, fields);
    QFETCH(bool, spoilCheckDigit);
    QFETCH(Outcome, outcome);

    // The frame is built from the fields, so its check digit is correct unless the row asks to
    // spoil it.
    QByteArray frame = CommandFrame::encode(fields).toLatin1();
    if (spoilCheckDigit)
        frame[18] = frame[18] == '0' ? '1' : '0';
    TestReceiver receiver;
    QCOMPARE(judgeBytes(frame, receiver).outcome, outcome);
}

void TestCommandFrame::secondSendOfTheSameFrameIsRejected()
{
    TestReceiver receiver;
    const auto first = judgeBytes(KnownFrames::Remote3Channel2At1015, receiver);
    QVERIFY(first.accepted());
    QCOMPARE(first.fields, (Fields{1, 3, 2, 615, 0, 1}));
    QCOMPARE(first.nextCode, 2);

    // The caller consumes the code; the same frame again no longer matches.
    receiver.codes[2] = first.nextCode;
    // Remote 3 now expects 2, so the same frame with code 1 no longer matches.
    QCOMPARE(judgeBytes(KnownFrames::Remote3Channel2At1015, receiver).outcome, Outcome::WrongCode);

    // The next code of the same remote is taken.
    const QString next = CommandFrame::encode({1, 3, 2, 615, 0, 2});
    // The length 19 is passed directly, as the count of bytes that arrived with the text.
    const auto second = CommandFrame::judge(next, 19, receiver.view());
    QVERIFY(second.accepted());
    // The count moves on again: code 2 accepted gives 3.
    QCOMPARE(second.nextCode, 3);
}

void TestCommandFrame::lockedOutAfterTheLastCode()
{
    TestReceiver receiver;
    // Remote 3 is set to expect 0xFFFFF, the last code a frame can carry.
    receiver.codes[2] = 1048575;
    const QByteArray lastFrame = CommandFrame::encode({1, 3, 2, 615, 0, 1048575}).toLatin1();
    const auto last = judgeBytes(lastFrame, receiver);
    QVERIFY(last.accepted());
    // 1048576 is 0x100000, six hex digits, so it is beyond any frame.
    QCOMPARE(last.nextCode, 1048576);

    // 1048576 cannot be written in five hex digits: no frame matches it any more.
    receiver.codes[2] = last.nextCode;
    QCOMPARE(judgeBytes(lastFrame, receiver).outcome, Outcome::WrongCode);
    // Neither a low code nor the last one matches an expected code of 1048576.
    for (const std::int32_t code : {0, 1, 1048575}) {
        const QByteArray frame = CommandFrame::encode({1, 3, 2, 615, 0, code}).toLatin1();
        QCOMPARE(judgeBytes(frame, receiver).outcome, Outcome::WrongCode);
    }
    // Whatever the settings file holds for the code, the comparison does not overflow.
    receiver.codes[2] = INT32_MAX;
    QCOMPARE(judgeBytes(lastFrame, receiver).outcome, Outcome::WrongCode);
    // A negative expected code equals no code a frame can carry.
    receiver.codes[2] = INT32_MIN;
    QCOMPARE(judgeBytes(lastFrame, receiver).outcome, Outcome::WrongCode);
}

// Builds main with a QCoreApplication and runs every private slot in declaration order.
QTEST_GUILESS_MAIN(TestCommandFrame)
#include "tst_commandframe.moc"
