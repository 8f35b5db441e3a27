// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#include "frame/keyedframe.h"
#include "keyed/keyedvectors.h"

#include <QRandomGenerator>
#include <QTimeZone>
#include <QtTest>

#include <array>
#include <optional>

using Fields = CommandFrame::Fields;
using Outcome = CommandFrame::Outcome;

// Lets Outcome be a QTest data column.
Q_DECLARE_METATYPE(CommandFrame::Outcome)

// Found by argument-dependent lookup, for QCOMPARE's messages.
char *toString(Outcome outcome)
{
    // QTest frees the string it gets from toString with delete[], so the name is copied with
    // qstrdup, which allocates with new[].
    return qstrdup(CommandFrame::outcomeName(outcome));
}

namespace {

const QByteArray KeyA = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
// Every byte is 0xA5. It is used as a key that remote 3 does not have.
const QByteArray KeyB = QByteArray(32, '\xa5');

QDateTime utc(int year, int month, int day, int hour, int minute, int second = 0)
{
    // Qt::UTC makes the minute of day equal the UTC clock in the rows that use this helper.
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

// 13 December 2026, the day of the document's vectors.
QDateTime dayUtc(int hour, int minute, int second = 0)
{
    return utc(2026, 12, 13, hour, minute, second);
}

// Receiver 1; remotes 3 and 128 enabled, 3 with key A; the codes it expects; the clock.
struct Setup {
    std::int64_t number = 1;
    // 129 entries, so a remote number from 1 to 128 indexes directly. Entry 0 stays empty and
    // disabled, and at() throws for anything past 128.
    std::array<QByteArray, 129> keys{};
    std::array<bool, 129> enabled{};
    std::array<std::int32_t, 129> codes{};

    Setup()
    {
        // Every remote expects code 1 unless a test sets codes[3].
        codes.fill(1);
        // Remote 128 is enabled but has no key, so it is the plain remote in every row.
        enabled[3] = enabled[128] = true;
        keys[3] = KeyA;
    }

    // The lambdas capture this, so the Receiver is used only within this call. bytesTotal defaults
    // to the text's length; passing another count tests an arrival whose byte count differs from
    // its text. now gives both the minute of day for the plain checks and the absolute minute the
    // MAC covers.
    CommandFrame::Verdict judge(const QString &text, const QDateTime &now, int bytesTotal = -1) const
    {
        CommandFrame::Receiver receiver;
        receiver.receiverNumber = number;
        receiver.isEnabled = [this](int remote) { return enabled.at(static_cast<std::size_t>(remote)); };
        receiver.expectedCode = [this](int remote) { return codes.at(static_cast<std::size_t>(remote)); };
        receiver.nowMinute = KeyedFrame::minuteOfDay(now);
        const auto keyOf = [this](int remote) { return keys.at(static_cast<std::size_t>(remote)); };
        return KeyedFrame::judge(text, bytesTotal < 0 ? static_cast<int>(text.size()) : bytesTotal, receiver, keyOf,
                                 KeyedFrame::absoluteMinuteOf(now));
    }
};

Fields remote3(int channel, int code, int minuteOfDay)
{
    // Receiver 1, remote 3, the channel, the minute of day, 0, then the code. This is the order
    // Fields takes, as the ranges of the random fields in independentHmac show.
    return Fields{1, 3, channel, minuteOfDay, 0, code};
}

// What a transmitter with this key sends at madeAt.
QString signedAt(const QByteArray &key, Fields fields, const QDateTime &madeAt)
{
    // The stamp is always taken from madeAt, so callers pass 0 for the minute. The MAC covers the
    // encoded plain frame together with the absolute minute, not the minute of day alone.
    fields.minuteOfDay = KeyedFrame::minuteOfDay(madeAt);
    return KeyedFrame::sign(key, CommandFrame::encode(fields), KeyedFrame::absoluteMinuteOf(madeAt));
}

// A keyed frame whose plain part is changed after signing; the MAC stays.
QString withPlainPart(const QString &keyed, const Fields &fields)
{
    // The first CommandFrame::Length characters are the plain frame and the rest is the MAC in
    // hex, so swapping the prefix keeps the old MAC.
    return CommandFrame::encode(fields) + keyed.mid(CommandFrame::Length);
}

} // namespace

class TestKeyedFrame : public QObject
{
    Q_OBJECT

private slots:
    void documentVectors();
    void independentHmac();
    void absoluteMinute_data();
    void absoluteMinute();
    void judge_data();
    void judge();
    void heldBackOverAChangeOfOffset();
    void replayedAfterUseIsRefused();
    void plainJudgementRefusesKeyedFrames();
};

void TestKeyedFrame::documentVectors()
{
    const QList<KeyedVectors::Vector> vectors = KeyedVectors::fromDocument();
    // Each of the document's four rows is checked three ways: the sender's minute, the signature,
    // and the receiver's verdict.
    QCOMPARE(vectors.size(), 4);
    for (const KeyedVectors::Vector &v : vectors) {
        QVERIFY2(v.madeAt.isValid(), qPrintable(QString::number(v.row)));
        QCOMPARE(KeyedFrame::absoluteMinuteOf(v.madeAt), v.minute);
        QCOMPARE(KeyedFrame::sign(v.key, v.frame, v.minute), v.keyedFrame);
        // The receiver, in the zone the row gives, finds the minute and accepts the frame.
        const auto decoded = CommandFrame::decode(v.frame);
        QVERIFY(decoded);
        // The receiver rebuilds the absolute minute from the frame's minute of day and its own
        // clock, and must land on the document's minute.
        QCOMPARE(KeyedFrame::absoluteMinute(decoded->fields.minuteOfDay, KeyedFrame::minuteOfDay(v.madeAt),
                                            KeyedFrame::absoluteMinuteOf(v.madeAt)),
                 v.minute);
        Setup setup;
        setup.keys[3] = v.key;
        // The expected code is set to the frame's own, so only the time and the MAC decide the
        // verdict.
        setup.codes[3] = decoded->fields.receivedCode;
        const CommandFrame::Verdict verdict = setup.judge(v.keyedFrame, v.madeAt);
        QCOMPARE(verdict.outcome, Outcome::Accepted);
        QVERIFY(verdict.macVerified);
        // One bit of the MAC off, in the last digit.
        QString forged = v.keyedFrame;
        // Putting a different digit in the last place must make the MAC fail.
        forged[KeyedFrame::Length - 1] = forged.at(KeyedFrame::Length - 1) == u'0' ? u'1' : u'0';
        QCOMPARE(setup.judge(forged, v.madeAt).outcome, Outcome::WrongMac);
    }
}

void TestKeyedFrame::independentHmac()
{
    // Random keys, frames and minutes (negative and far ones too), against Python's hmac module.
    QRandomGenerator random(20261213);
    QList<QPair<QByteArray, QByteArray>> inputs;
    QList<QByteArray> ours;
    // The fixed seed keeps the 40 cases the same on every run.
    for (int i = 0; i < 40; ++i) {
        QByteArray key(32, Qt::Uninitialized);
        random.generate(key.begin(), key.end());
        const Fields fields{
            static_cast<std::int32_t>(random.bounded(0x100000)), static_cast<std::int32_t>(random.bounded(1, 129)),
            static_cast<std::int32_t>(random.bounded(4)),        static_cast<std::int32_t>(random.bounded(1440)),
            static_cast<std::int32_t>(random.bounded(16)),       static_cast<std::int32_t>(random.bounded(0x100000))};
        const QByteArray frame = CommandFrame::encode(fields).toLatin1();
        // Minute 0 for the first case and -1 for the second, then random values below 2^30,
        // negative for odd i, so negative minutes are covered too.
        const std::int64_t minute = i == 0 ? 0 : i == 1 ? -1 : std::int64_t{random.bounded(1 << 30)} * (i % 2 ? -1 : 1);
        // Python gets the exact bytes macInput builds, so this half checks the HMAC rather than
        // the message format.
        inputs.append({key, KeyedFrame::macInput(frame, minute)});
        ours.append(KeyedFrame::mac(key, frame, minute).toHex());
    }
    const QList<QByteArray> theirs = KeyedVectors::independentMacs(inputs);
    // An empty answer means Python could not be run, not that the MACs differ.
    QVERIFY2(!theirs.isEmpty(), "python3 could not be run (scripts/deps.sh test installs it)");
    QCOMPARE(theirs, ours);

    // And the document's rows, message built from the page's words rather than by our function.
    inputs.clear();
    QList<QByteArray> fromDocument;
    for (const KeyedVectors::Vector &v : KeyedVectors::fromDocument()) {
        // The message is built by hand here as prefix, frame and decimal minute joined by colons.
        // Since documentVectors shows sign reproducing these same rows, this fixes the message
        // format without relying on macInput.
        inputs.append(
            {v.key, "quorvantel-keyed-frame-1:" + v.frame.toLatin1() + ':' + QByteArray::number(qint64(v.minute))});
        // The document's MAC is the text after the plain part.
        fromDocument.append(v.keyedFrame.mid(CommandFrame::Length).toLatin1());
    }
    QCOMPARE(KeyedVectors::independentMacs(inputs), fromDocument);
}

void TestKeyedFrame::absoluteMinute_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<int>("frameMinute");
    QTest::addColumn<QDateTime>("madeAt"); // invalid: no minute fits

    const QDateTime none;
    const QTimeZone rome("Europe/Rome");
    QVERIFY(rome.isValid());
    const auto inRome = [&rome](int month, int day, int hour, int minute, int second = 0) {
        return QDateTime(QDate(2026, month, day), QTime(hour, minute, second), rome);
    };

    // Stamp 615 is 10:15. The window is five whole minutes either side of the current minute of
    // day, seconds ignored: 10:20:59 is minute 620, five after the stamp, while 10:21 is six
    // after.
    QTest::newRow("same minute") << dayUtc(10, 15, 30) << 615 << dayUtc(10, 15);
    QTest::newRow("five before, last second") << dayUtc(10, 20, 59) << 615 << dayUtc(10, 15);
    QTest::newRow("six before") << dayUtc(10, 21) << 615 << none;
    // At 10:10 (minute 610) a stamp five ahead is accepted, but 10:09:59 is minute 609, six behind
    // it.
    QTest::newRow("five ahead") << dayUtc(10, 10) << 615 << dayUtc(10, 15);
    QTest::newRow("six ahead") << dayUtc(10, 9, 59) << 615 << none;
    // Stamps may run past 1439 by up to five minutes: 1444 seen at minute 1439 is five ahead and
    // means 00:04 the next day.
    QTest::newRow("1444 at 23:59 is 00:04 tomorrow") << dayUtc(23, 59) << 1444 << utc(2026, 12, 14, 0, 4);
    // Stamps never wrap around midnight. Stamp 4 at 23:59 is 1435 minutes behind, and 1438 at
    // 00:02 is 1436 minutes ahead.
    QTest::newRow("4 at 23:59: no wrap-around") << dayUtc(23, 59) << 4 << none;
    QTest::newRow("1438 at 00:02: no wrap-around") << utc(2026, 12, 14, 0, 2) << 1438 << none;
    // 4095 lies beyond 1444, the largest stamp the window can reach.
    QTest::newRow("beyond a day") << dayUtc(10, 15) << 4095 << none;
    // Local time, not UTC: 10:15 in Rome is 09:15 UTC in winter, 08:15 in summer.
    QTest::newRow("Rome, winter") << inRome(12, 13, 10, 17) << 615 << utc(2026, 12, 13, 9, 15);
    // 10:17 local time is minute 617, two after the stamp, in either season.
    QTest::newRow("Rome, summer") << inRome(7, 1, 10, 17) << 615 << utc(2026, 7, 1, 8, 15);
    // 29 March 2026: 02:00 CET becomes 03:00 CEST. A stamp from the other side of the change is an
    // hour off on the wall clock: no minute, as the time check refuses it anyway.
    QTest::newRow("spring forward, stamp before") << inRome(3, 29, 3, 2) << 118 << none;
    // At 03:02 CEST (minute 182), stamp 118 (01:58 CET) is 64 wall-clock minutes back, though only
    // four real minutes have passed. The reverse, stamp 182 seen at 01:58, is 64 minutes ahead.
    QTest::newRow("spring forward, stamp after") << inRome(3, 29, 1, 58) << 182 << none;
    // 03:00 CEST is 01:00 UTC.
    QTest::newRow("spring forward, both after") << inRome(3, 29, 3, 2) << 180 << utc(2026, 3, 29, 1, 0);
    // 25 October 2026: 03:00 CEST becomes 02:00 CET, so 02:00 to 02:59 happen twice; the one within
    // five minutes is meant, not the one an hour earlier, whose frames the MAC then refuses.
    const auto romeAt = [&rome](const QDateTime &moment) {
        // Turns a UTC instant into Rome's time, so each occurrence of a repeated local time can be
        // chosen by its instant.
        return QDateTime::fromMSecsSinceEpoch(moment.toMSecsSinceEpoch(), rome);
    };
    // At the second 02:03 (01:03 UTC), stamp 121 means the 02:01 two minutes earlier, which is
    // 01:01 UTC.
    QTest::newRow("fall back, second 02:01") << romeAt(utc(2026, 10, 25, 1, 3)) << 121 << utc(2026, 10, 25, 1, 1);
    QTest::newRow("fall back, first 02:01") << romeAt(utc(2026, 10, 25, 0, 3)) << 121 << utc(2026, 10, 25, 0, 1);
    // Stamp 178 is 57 wall-clock minutes ahead of minute 121, so no minute fits, though the frame
    // is only three real minutes old.
    QTest::newRow("fall back, first 02:58 seen at second 02:01") << romeAt(utc(2026, 10, 25, 1, 1)) << 178 << none;
    // 30 seconds before the epoch falls in minute -1, whose minute of day is 1439.
    // absoluteMinuteOf counts toward earlier minutes, not toward zero.
    QTest::newRow("before 1970") << utc(1969, 12, 31, 23, 59, 30) << 1439 << utc(1969, 12, 31, 23, 59);
}

void TestKeyedFrame::absoluteMinute()
{
    QFETCH(QDateTime, now);
    QFETCH(int, frameMinute);
    QFETCH(QDateTime, madeAt);
    // An invalid madeAt means no minute should be found.
    const std::optional<std::int64_t> expected =
        madeAt.isValid() ? std::optional(KeyedFrame::absoluteMinuteOf(madeAt)) : std::nullopt;
    QCOMPARE(KeyedFrame::absoluteMinute(frameMinute, KeyedFrame::minuteOfDay(now), KeyedFrame::absoluteMinuteOf(now)),
             expected);
}

void TestKeyedFrame::judge_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<std::int32_t>("expectedCode"); // of remote 3
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<bool>("macVerified");
    QTest::addColumn<std::int32_t>("nextCode");

    const QDateTime at1015 = dayUtc(10, 15);
    // good is signed for remote 3 on channel 2 with code 1 at 10:15. plain is the same frame
    // unsigned, stamped 615.
    const QString good = signedAt(KeyA, remote3(2, 1, 0), at1015);
    const QString plain = CommandFrame::encode(remote3(2, 1, 615));

    // nextCode is the accepted code plus one.
    QTest::newRow("signed by the key") << good << at1015 << 1 << Outcome::Accepted << true << 2;
    // The MAC is the 32 characters after the 19-character plain part, and it may be written in
    // upper case.
    QTest::newRow("MAC in upper case") << good.left(19) + good.mid(19).toUpper() << at1015 << 1 << Outcome::Accepted
                                       << true << 2;
    // The MAC covers the plain part as sent, so lower-case hex there is accepted when it was
    // signed that way.
    QTest::newRow("lower-case frame, signed as sent")
        << KeyedFrame::sign(KeyA, plain.toLower(), KeyedFrame::absoluteMinuteOf(at1015)) << at1015 << 1
        << Outcome::Accepted << true << 2;
    // Changing only the case of the plain part after signing breaks the MAC, which is over the
    // exact characters.
    QTest::newRow("upper-case frame signed, lower-case sent")
        << good.left(19).toLower() + good.mid(19) << at1015 << 1 << Outcome::WrongMac << false << 0;

    // Any field changed after signing: the MAC no longer fits.
    QTest::newRow("channel changed") << withPlainPart(good, remote3(3, 1, 615)) << at1015 << 1 << Outcome::WrongMac
                                     << false << 0;
    // The expected code is 2 here, so the code check alone would pass and only the MAC refuses the
    // frame.
    QTest::newRow("code + 1") << withPlainPart(good, remote3(2, 2, 615)) << at1015 << 2 << Outcome::WrongMac << false
                              << 0;
    QTest::newRow("minute changed") << withPlainPart(good, remote3(2, 1, 616)) << at1015 << 1 << Outcome::WrongMac
                                    << false << 0;
    QTest::newRow("signed by another key")
        << signedAt(KeyB, remote3(2, 1, 0), at1015) << at1015 << 1 << Outcome::WrongMac << false << 0;
    // The text is still 51 characters, so the length passes and the non-hex digit is reported as a
    // malformed MAC.
    QTest::newRow("MAC not hexadecimal") << good.left(50) + u'g' << at1015 << 1 << Outcome::MalformedMac << false << 0;

    // Held back: dead after five minutes, and on every later day at the same time.
    QTest::newRow("five minutes later") << good << dayUtc(10, 20, 59) << 1 << Outcome::Accepted << true << 2;
    // 10:20:59 is five minutes after the stamp and is accepted. 10:21 is six after and is refused.
    QTest::newRow("six minutes later") << good << dayUtc(10, 21) << 1 << Outcome::OutsideTimeWindow << false << 0;
    // A day later the minute of day matches again, but the absolute minute is 1440 further on, so
    // the MAC no longer fits.
    QTest::newRow("next day, same time") << good << at1015.addDays(1) << 1 << Outcome::WrongMac << false << 0;
    // Signed with the absolute minute of 00:04 on the 14th and stamped 1444, as
    // absoluteMinute_data reads that stamp at 23:59.
    QTest::newRow("stamped 1444, judged at 23:59")
        << KeyedFrame::sign(KeyA, CommandFrame::encode(remote3(2, 1, 1444)),
                            KeyedFrame::absoluteMinuteOf(utc(2026, 12, 14, 0, 4)))
        << dayUtc(23, 59) << 1 << Outcome::Accepted << true << 2;

    // Look-ahead, keyed remotes only; never below the expected code.
    QTest::newRow("20 ahead") << signedAt(KeyA, remote3(2, 21, 0), at1015) << at1015 << 1 << Outcome::Accepted << true
                              << 22;
    // With code 1 expected, code 21 (twenty ahead) is the farthest accepted, and the next expected
    // code follows the frame, 22. At 22 the MAC is verified yet the code is refused, so the MAC is
    // checked first.
    QTest::newRow("21 ahead") << signedAt(KeyA, remote3(2, 22, 0), at1015) << at1015 << 1 << Outcome::WrongCode << true
                              << 0;
    QTest::newRow("one below") << signedAt(KeyA, remote3(2, 4, 0), at1015) << at1015 << 5 << Outcome::WrongCode << true
                               << 0;
    // An expected code above MaxCode cannot be met by any frame.
    QTest::newRow("past the last code") << signedAt(KeyA, remote3(2, CommandFrame::MaxCode, 0), at1015) << at1015
                                        << CommandFrame::MaxCode + 1 << Outcome::WrongCode << true << 0;
    // Remote 128 has no key, so code 2 against expected 1 is refused with no look-ahead.
    QTest::newRow("plain remote keeps the exact code")
        << CommandFrame::encode(Fields{1, 128, 2, 615, 0, 2}) << at1015 << 1 << Outcome::WrongCode << false << 0;

    // A right MAC replaces none of the plain checks.
    QTest::newRow("right MAC, channel 4")
        << signedAt(KeyA, remote3(4, 1, 0), at1015) << at1015 << 1 << Outcome::ChannelOutOfRange << true << 0;
    // Channel 4 and receiver 2 are each refused even though the MAC is verified.
    QTest::newRow("right MAC, other receiver")
        << signedAt(KeyA, Fields{2, 3, 2, 0, 0, 1}, at1015) << at1015 << 1 << Outcome::WrongReceiver << true << 0;
    {
        QString badCheck = CommandFrame::encode(remote3(2, 1, 615));
        // The row expects '8' at position 18, the plain part's last character, to be a wrong check
        // digit. Signing after the change keeps the MAC right.
        badCheck[18] = u'8';
        QTest::newRow("right MAC, wrong check digit")
            << KeyedFrame::sign(KeyA, badCheck, KeyedFrame::absoluteMinuteOf(at1015)) << at1015 << 1
            << Outcome::WrongCheckDigit << true << 0;
    }

    // Which frames a remote takes depends on whether it has a key.
    QTest::newRow("plain frame for the keyed remote")
        << plain << at1015 << 1 << Outcome::PlainFrameForKeyedRemote << false << 0;
    // A plain frame is refused for remote 3 even with a bad check digit, so the keyed-remote
    // refusal is reached before the check digit.
    QTest::newRow("plain frame for the keyed remote, bad check digit")
        << plain.left(18) + u'0' << at1015 << 1 << Outcome::PlainFrameForKeyedRemote << false << 0;
    // Remote 128 has no key, so an unsigned frame with the expected code is accepted.
    QTest::newRow("plain frame for a plain remote")
        << CommandFrame::encode(Fields{1, 128, 2, 615, 0, 1}) << at1015 << 1 << Outcome::Accepted << false << 2;
    // Remote 128 has no key, so its MAC cannot be checked and macVerified stays false.
    QTest::newRow("keyed frame for a plain remote") << signedAt(KeyA, Fields{1, 128, 2, 0, 0, 1}, at1015) << at1015 << 1
                                                    << Outcome::KeyedFrameForUnkeyedRemote << false << 0;
    // Remote 0 is out of range, and no MAC is verified for it.
    QTest::newRow("keyed frame for remote 0")
        << signedAt(KeyA, Fields{1, 0, 2, 0, 0, 1}, at1015) << at1015 << 1 << Outcome::RemoteOutOfRange << false << 0;

    // Lengths.
    QTest::newRow("50 bytes") << good.left(50) << at1015 << 1 << Outcome::WrongLength << false << 0;
    // 50 characters, 52 characters, and two frames back to back (102 characters) are each refused
    // as a wrong length.
    QTest::newRow("52 bytes") << good + u'0' << at1015 << 1 << Outcome::WrongLength << false << 0;
    QTest::newRow("two keyed frames") << good + good << at1015 << 1 << Outcome::WrongLength << false << 0;
    // A non-hex first character fails as NotHexadecimal rather than as a MAC problem.
    QTest::newRow("plain part not hexadecimal")
        << u'G' + good.mid(1) << at1015 << 1 << Outcome::NotHexadecimal << false << 0;
}

void TestKeyedFrame::judge()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, now);
    QFETCH(std::int32_t, expectedCode);
    QFETCH(Outcome, outcome);
    QFETCH(bool, macVerified);
    QFETCH(std::int32_t, nextCode);

    Setup setup;
    setup.codes[3] = expectedCode;
    const CommandFrame::Verdict verdict = setup.judge(text, now);
    QCOMPARE(verdict.outcome, outcome);
    QCOMPARE(verdict.macVerified, macVerified);
    // keyed reports the 51-character form even when the verdict is a refusal.
    QCOMPARE(verdict.keyed, text.size() == KeyedFrame::Length);
    // nextCode is compared only for accepted verdicts; the rows give 0 for the others.
    if (verdict.accepted())
        QCOMPARE(verdict.nextCode, nextCode);
}

void TestKeyedFrame::heldBackOverAChangeOfOffset()
{
    // At the second 02:01 of 25 October in Rome, a frame made at the first 02:01, an hour earlier and
    // kept back, carries the right stamp but the wrong minute: its MAC does not fit.
    const QTimeZone rome("Europe/Rome");
    const QDateTime first = QDateTime::fromMSecsSinceEpoch(utc(2026, 10, 25, 0, 1).toMSecsSinceEpoch(), rome);
    const QDateTime second = QDateTime::fromMSecsSinceEpoch(utc(2026, 10, 25, 1, 1).toMSecsSinceEpoch(), rome);
    // Both moments read 02:01 (minute of day 121) but are an hour apart.
    QCOMPARE(KeyedFrame::minuteOfDay(first), KeyedFrame::minuteOfDay(second));
    Setup setup;
    const QString frame = signedAt(KeyA, remote3(1, 1, 0), first);
    QCOMPARE(setup.judge(frame, first.addSecs(30)).outcome, Outcome::Accepted);
    // The stamp still fits the window, but the absolute minute is 60 further on, so the MAC fails.
    QCOMPARE(setup.judge(frame, second).outcome, Outcome::WrongMac);
}

void TestKeyedFrame::replayedAfterUseIsRefused()
{
    Setup setup;
    const QDateTime at1015 = dayUtc(10, 15);
    const QString frame = signedAt(KeyA, remote3(1, 1, 0), at1015);
    const CommandFrame::Verdict first = setup.judge(frame, at1015);
    QVERIFY(first.accepted());
    // Advances remote 3's expected code to the verdict's nextCode, 2.
    setup.codes[3] = first.nextCode;
    // The same frame again within the window fails on its code: 1 against the expected 2.
    QCOMPARE(setup.judge(frame, at1015.addSecs(30)).outcome, Outcome::WrongCode);
    // An arrival whose byte count differs from its text (bytes lost in the conversion) is not judged.
    QCOMPARE(setup.judge(frame, at1015, 19).outcome, Outcome::WrongLength);
}

void TestKeyedFrame::plainJudgementRefusesKeyedFrames()
{
    // A receiver that knows nothing of keys sees only a wrong length.
    const QString frame = signedAt(KeyA, remote3(1, 1, 0), dayUtc(10, 15));
    CommandFrame::Receiver receiver;
    receiver.receiverNumber = 1;
    receiver.isEnabled = [](int) { return true; };
    receiver.expectedCode = [](int) { return 1; };
    receiver.nowMinute = 615;
    // CommandFrame::judge takes no key lookup, and to it 51 characters are a wrong length.
    QCOMPARE(CommandFrame::judge(frame, KeyedFrame::Length, receiver).outcome, Outcome::WrongLength);
    // The first 19 characters are a plain frame stamped 615 with code 1, matching nowMinute and
    // the expected code, so they are accepted.
    QCOMPARE(CommandFrame::judge(frame.left(19), 19, receiver).outcome, Outcome::Accepted);
}

QTEST_GUILESS_MAIN(TestKeyedFrame)
#include "tst_keyedframe.moc"
