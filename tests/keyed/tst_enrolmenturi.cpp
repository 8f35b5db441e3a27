// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
// The enrolment URI: what the receiver writes, a transmitter reads back whole; anything else is
// refused with a reason that never repeats the key.
#include "frame/enrolmenturi.h"

#include <QtTest>

#include <limits>

using Enrolment = EnrolmentUri::Enrolment;

// Lets Enrolment be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(EnrolmentUri::Enrolment)

namespace {

const QByteArray KeyA = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
// KeyA in base32, as Python's base64.b32encode writes it (without its padding).
const QString KeyABase32 = QStringLiteral("AAAQEAYEAUDAOCAJBIFQYDIOB4IBCEQTCQKRMFYYDENBWHA5DYPQ");

// Fields in order: host, port, receiver number, remote, next code, key. The lowest and highest
// rows in roundTrip_data use the same order.
Enrolment sample()
{
    return Enrolment{QStringLiteral("192.168.1.20"), 5000, 1, 3, 17, KeyA};
}

} // namespace

class TestEnrolmentUri : public QObject
{
    Q_OBJECT

private slots:
    void knownUri();
    void roundTrip_data();
    void roundTrip();
    void refused_data();
    void refused();
    void buildRefusesWhatCannotBeRead_data();
    void buildRefusesWhatCannotBeRead();
    void base32_data();
    void base32();
    void base32Refused_data();
    void base32Refused();
};

void TestEnrolmentUri::knownUri()
{
    // The exact text build writes: the key in upper-case base32 without padding, and the
    // parameters in the order receiver, remote, code, key.
    const QString uri =
        QStringLiteral("quorvantel://192.168.1.20:5000/enrol?receiver=1&remote=3&code=17&key=") + KeyABase32;
    QCOMPARE(EnrolmentUri::build(sample()), uri);
    QCOMPARE(EnrolmentUri::parse(uri).enrolment, sample());
    // Lower case, padding and unknown names are read as well.
    QCOMPARE(EnrolmentUri::parse(QStringLiteral("QUORVANTEL://192.168.1.20:5000/enrol?v=2&code=17&remote=3&key=") +
                                 KeyABase32.toLower() + QStringLiteral("====&receiver=1&label=Cancello"))
                 .enrolment,
             sample());
}

void TestEnrolmentUri::roundTrip_data()
{
    QTest::addColumn<Enrolment>("enrolment");
    Enrolment e = sample();
    QTest::newRow("IPv4") << e;
    // A host containing colons must come back unchanged through the URI.
    e.host = QStringLiteral("fe80::1");
    QTest::newRow("IPv6") << e;
    e.host = QStringLiteral("ricevitore.example");
    QTest::newRow("host name") << e;
    // The lowest values that round-trip are port 1, receiver 0, remote 1 and code 0. With the next
    // row this fixes the ranges: port 1 to 65535, receiver 0 to 0xFFFFF, remote 1 to 128, code 0
    // to the largest 32-bit signed value.
    e = Enrolment{QStringLiteral("10.0.0.1"), 1, 0, 1, 0, QByteArray(32, '\xff')};
    QTest::newRow("lowest values") << e;
    e = Enrolment{QStringLiteral("10.0.0.1"), 65535, 0xFFFFF, 128, std::numeric_limits<std::int32_t>::max(),
                  QByteArray(32, '\0')};
    QTest::newRow("highest values") << e;
}

void TestEnrolmentUri::roundTrip()
{
    QFETCH(Enrolment, enrolment);
    const QString uri = EnrolmentUri::build(enrolment);
    QVERIFY(!uri.isEmpty());
    const EnrolmentUri::ParseResult parsed = EnrolmentUri::parse(uri);
    QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
    QCOMPARE(parsed.enrolment, enrolment);
}

void TestEnrolmentUri::refused_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("error"); // a part of it
    const QString good = EnrolmentUri::build(sample());
    // Copies good first, since QString::replace changes the string it is called on and good is
    // const.
    const auto replaced = [&good](const char *from, const QString &to) {
        return QString(good).replace(QLatin1String(from), to);
    };
    QTest::newRow("empty") << QString() << "URI";
    QTest::newRow("other scheme") << replaced("quorvantel:", QStringLiteral("otpauth:")) << "Quorvantel enrolment";
    QTest::newRow("other path") << replaced("/enrol", QStringLiteral("/totp")) << "path";
    // Without ":5000" there is no port at all, and parse supplies no default.
    QTest::newRow("no port") << replaced(":5000", QString()) << "port";
    QTest::newRow("port 0") << replaced(":5000", QStringLiteral(":0")) << "port";
    QTest::newRow("no host") << replaced("192.168.1.20", QString()) << "host";
    QTest::newRow("remote 0") << replaced("remote=3", QStringLiteral("remote=0")) << "\"remote\"";
    QTest::newRow("remote 129") << replaced("remote=3", QStringLiteral("remote=129")) << "\"remote\"";
    // A second remote parameter is refused even though its value would be in range.
    QTest::newRow("remote twice") << good + QStringLiteral("&remote=4") << "\"remote\" must be given once";
    // Only bare digits are read, so "+3" is refused.
    QTest::newRow("remote signed") << replaced("remote=3", QStringLiteral("remote=+3")) << "\"remote\"";
    // 1048576 is one above 0xFFFFF, the highest receiver number that round-trips.
    QTest::newRow("receiver too large") << replaced("receiver=1", QStringLiteral("receiver=1048576")) << "\"receiver\"";
    QTest::newRow("code negative") << replaced("code=17", QStringLiteral("code=-1")) << "\"code\"";
    // One above the largest 32-bit signed value, the highest code that round-trips.
    QTest::newRow("code beyond 32 bits") << replaced("code=17", QStringLiteral("code=2147483648")) << "\"code\"";
    QTest::newRow("no code") << replaced("code=17&", QString()) << "\"code\"";
    // 50 base32 digits carry 250 bits and decode to 31 whole bytes. The key's size, not its
    // decoding, is what fails here.
    QTest::newRow("key of 31 bytes") << replaced(qPrintable(KeyABase32), KeyABase32.left(50)) << "32 bytes";
    QTest::newRow("key of 33 bytes") << good + QStringLiteral("AE") << "32 bytes";
    // '1' is outside the base32 alphabet of A to Z and 2 to 7. This refusal shares its "32 bytes"
    // wording with the wrong-size rows.
    QTest::newRow("key not base32") << replaced("AAAQ", QStringLiteral("AA1Q")) << "32 bytes";
    // key is the last parameter, so cutting at "&key=" drops it alone.
    QTest::newRow("no key") << good.left(good.indexOf(QLatin1String("&key="))) << "\"key\"";
    // A blank in the host makes the URI itself unreadable, so the message names the URI rather
    // than the host.
    QTest::newRow("broken host") << replaced("192.168.1.20", QStringLiteral("a b")) << "URI";
}

void TestEnrolmentUri::refused()
{
    QFETCH(QString, uri);
    QFETCH(QString, error);
    const EnrolmentUri::ParseResult parsed = EnrolmentUri::parse(uri);
    QVERIFY(!parsed.enrolment);
    QVERIFY2(parsed.error.contains(error), qPrintable(parsed.error));
    // Whatever the reason for refusal, the message must not quote the key; the first 12 base32
    // digits of KeyA must never appear.
    QVERIFY2(!parsed.error.contains(KeyABase32.left(12)), qPrintable(parsed.error));
}

void TestEnrolmentUri::buildRefusesWhatCannotBeRead_data()
{
    QTest::addColumn<Enrolment>("enrolment");
    // Takes a pointer to a member of Enrolment, so each row changes one field of sample and keeps
    // the rest valid.
    const auto changed = [](auto member, auto value) {
        Enrolment e = sample();
        e.*member = value;
        return e;
    };
    QTest::newRow("port 0") << changed(&Enrolment::port, 0);
    QTest::newRow("port 65536") << changed(&Enrolment::port, 65536);
    QTest::newRow("remote 129") << changed(&Enrolment::remote, 129);
    QTest::newRow("receiver -1") << changed(&Enrolment::receiverNumber, -1);
    QTest::newRow("code -1") << changed(&Enrolment::nextCode, -1);
    QTest::newRow("short key") << changed(&Enrolment::key, KeyA.left(16));
    QTest::newRow("empty host") << changed(&Enrolment::host, QString());
    // A blank or a slash would break the URI's authority, so build must refuse such a host rather
    // than write a URI that parse would refuse.
    QTest::newRow("host with a blank") << changed(&Enrolment::host, QStringLiteral("a b"));
    QTest::newRow("host with a slash") << changed(&Enrolment::host, QStringLiteral("a/b"));
}

void TestEnrolmentUri::buildRefusesWhatCannotBeRead()
{
    QFETCH(Enrolment, enrolment);
    // build signals refusal by returning an empty string.
    QCOMPARE(EnrolmentUri::build(enrolment), QString());
}

void TestEnrolmentUri::base32_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // RFC 4648, section 10, without the padding.
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("f") << QByteArray("f") << "MY";
    QTest::newRow("fo") << QByteArray("fo") << "MZXQ";
    QTest::newRow("foo") << QByteArray("foo") << "MZXW6";
    QTest::newRow("foob") << QByteArray("foob") << "MZXW6YQ";
    QTest::newRow("fooba") << QByteArray("fooba") << "MZXW6YTB";
    QTest::newRow("foobar") << QByteArray("foobar") << "MZXW6YTBOI";
    // 32 bytes are 256 bits, which take 52 digits; the last digit holds 4 bits of padding.
    QTest::newRow("key A") << KeyA << KeyABase32;
}

void TestEnrolmentUri::base32()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(EnrolmentUri::toBase32(bytes), text);
    QCOMPARE(EnrolmentUri::fromBase32(text), bytes);
    // Decoding ignores the case of the letters.
    QCOMPARE(EnrolmentUri::fromBase32(text.toLower()), bytes);
    // As authenticator apps show keys: in groups, padded.
    QString grouped;
    // Makes groups of four digits, each followed by a blank, then pads with '=' up to a multiple
    // of eight. For "MY" that is six '=', for the ten digits of "foobar" also six, and for the
    // empty text none.
    for (int i = 0; i < text.size(); i += 4)
        grouped += text.mid(i, 4) + QLatin1Char(' ');
    grouped += QString(static_cast<int>((8 - text.size() % 8) % 8), QLatin1Char('='));
    QCOMPARE(EnrolmentUri::fromBase32(grouped), bytes);
}

void TestEnrolmentUri::base32Refused_data()
{
    QTest::addColumn<QString>("text");
    // Lengths of 1, 3 and 6 modulo 8 cannot end on a whole byte, so they are refused.
    QTest::newRow("one digit") << "M";
    QTest::newRow("three digits") << "MZX";
    QTest::newRow("six digits") << "MZXW6Y";
    QTest::newRow("digit 1") << "MZ1Q";
    QTest::newRow("digit 8") << "MZ8Q";
    // Digits after padding are refused, so padding may only close the text.
    QTest::newRow("digit after padding") << "MY==MY";
    // A letter outside ASCII is refused, not skipped.
    QTest::newRow("other character") << QString::fromUtf8("MZXQ\u00e9");
}

void TestEnrolmentUri::base32Refused()
{
    QFETCH(QString, text);
    QCOMPARE(EnrolmentUri::fromBase32(text), std::nullopt);
}

QTEST_GUILESS_MAIN(TestEnrolmentUri)
#include "tst_enrolmenturi.moc"
