// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "settings/numbers.h"
#include "support/numbersreference.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <limits>
#include <optional>

// Data-driven tests of Numbers::numericValue, which accepts or refuses a whole text as a decimal
// number, and of Numbers::leadingWholeNumber, which reads the whole number a text starts with. One
// slot also compares numericValue with a separate reference reader over random texts.
class TestNumbers : public QObject
{
    Q_OBJECT

private slots:
    void numericValue_data();
    void numericValue();
    void numericValueAgreesWithThePattern();
    void leadingWholeNumber_data();
    void leadingWholeNumber();
};

void TestNumbers::numericValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("numeric");
    QTest::addColumn<double>("expected");
    // Infinity is an expected value because overflow is accepted: "1e999" reads as +inf rather
    // than being refused, while the spelled-out "inf" and "nan" rows are refused.
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("whole") << "12" << true << 12.0;
    QTest::newRow("blanks around") << " \t-3.5 " << true << -3.5;
    QTest::newRow("+5") << "+5" << true << 5.0;
    QTest::newRow(".5") << ".5" << true << 0.5;
    QTest::newRow("5.") << "5." << true << 5.0;
    QTest::newRow("exponent") << "1E3" << true << 1000.0;
    QTest::newRow("signed exponent") << "25e-1" << true << 2.5;
    QTest::newRow("overflow") << "1e999" << true << inf;
    QTest::newRow("negative overflow") << "-1e999" << true << -inf;
    QTest::newRow("zero with a huge exponent") << "-0e-999" << true << 0.0;
    // For refused rows the 0.0 only fills the column; numericValue() compares the value only when
    // the row is numeric.
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("blanks only") << "  " << false << 0.0;
    QTest::newRow("sign only") << "-" << false << 0.0;
    QTest::newRow("point only") << "." << false << 0.0;
    QTest::newRow("blank inside") << "1 2" << false << 0.0;
    QTest::newRow("exponent without digits") << "1e" << false << 0.0;
    QTest::newRow("nan") << "nan" << false << 0.0;
    QTest::newRow("inf") << "inf" << false << 0.0;
    QTest::newRow("hexadecimal") << "0x1A" << false << 0.0;
    QTest::newRow("trailing letters") << "12abc" << false << 0.0;
    QTest::newRow("decimal comma") << "1,5" << false << 0.0;
    // Only ASCII digits count; digits of other scripts and fullwidth digits are refused.
    QTest::newRow("other script's digits") << QString::fromUtf8("\u0661\u0662") << false << 0.0;
    // The corners of the hand-written reading.
    const double tiny = std::numeric_limits<double>::denorm_min();
    // Underflow does not round to zero: a nonzero mantissa with a huge negative exponent reads as
    // the smallest subnormal and keeps its sign. Only all-zero digits, as in "00.000e-999", give
    // exactly 0.0.
    QTest::newRow("underflow") << "1e-999" << true << tiny;
    QTest::newRow("negative underflow") << "-1e-999" << true << -tiny;
    // Zeros around the mantissa's one significant digit must not shift the scale: 000.0001e-999 is
    // 1e-1003, still below the smallest subnormal, so it reads as denorm_min.
    QTest::newRow("underflow with zeros around") << "000.0001e-999" << true << tiny;
    QTest::newRow("zeros with a huge exponent") << "00.000e-999" << true << 0.0;
    // The blanks trimmed are exactly the six ASCII whitespace characters; the rows below show that
    // no-break space, em space, U+0085 and U+2028 are refused.
    QTest::newRow("every ASCII blank") << " \t\r\n\v\f7\f\v\n\r\t " << true << 7.0;
    QTest::newRow("point and exponent") << "+.5E+1" << true << 5.0;
    QTest::newRow("point then exponent") << "1.e2" << true << 100.0;
    QTest::newRow("exponent leading zeros") << "1e0002" << true << 100.0;
    // 400 zeros and then a 1 after the point make 1e-401, and multiplied by 1e400 that gives 0.1.
    // The reader must therefore combine the long mantissa's scale with the exponent, and not
    // underflow or overflow either part on its own.
    QTest::newRow("long mantissa") << QStringLiteral("0.") + QString(400, u'0') + QStringLiteral("1e400") << true
                                   << 0.1;
    QTest::newRow("exponent after point only") << ".e5" << false << 0.0;
    QTest::newRow("exponent only") << "e5" << false << 0.0;
    QTest::newRow("exponent sign only") << "1e+" << false << 0.0;
    QTest::newRow("two signs") << "+-1" << false << 0.0;
    QTest::newRow("two points") << "1.2.3" << false << 0.0;
    QTest::newRow("point after exponent") << "1e5.0" << false << 0.0;
    QTest::newRow("sign after blank") << "- 1" << false << 0.0;
    QTest::newRow("no-break space") << QString::fromUtf8("\u00a012") << false << 0.0;
    QTest::newRow("em space after") << QString::fromUtf8("12\u2003") << false << 0.0;
    QTest::newRow("fullwidth digit") << QString::fromUtf8("\uff11") << false << 0.0;
    // A NUL after the digit is refused, so the text is not read as a C string that ends at the
    // NUL.
    QTest::newRow("NUL after") << QString(QStringLiteral("1") + QChar(u'\0')) << false << 0.0;
    QTest::newRow("next line (U+0085)") << QString(QStringLiteral("1") + QChar(0x85)) << false << 0.0;
    QTest::newRow("line separator (U+2028)") << QString(QChar(0x2028) + QStringLiteral("1")) << false << 0.0;
}

void TestNumbers::numericValue()
{
    QFETCH(QString, text);
    QFETCH(bool, numeric);
    QFETCH(double, expected);
    // A refused text gives std::nullopt, so the value is dereferenced only when the row says it is
    // numeric.
    const std::optional<double> value = Numbers::numericValue(text);
    QCOMPARE(value.has_value(), numeric);
    if (numeric)
        QCOMPARE(*value, expected);
}

// Random short texts over the characters that matter, read both ways.
void TestNumbers::numericValueAgreesWithThePattern()
{
    // The alphabet mixes characters the reader accepts with lookalikes it must refuse (no-break
    // space, U+0661, U+0085, U+2028 and 'x'), so the random texts probe both sides of every rule.
    const QString alphabet =
        QStringLiteral(" \t\r\n\v\f+-.eE0123456789x") + QChar(0xa0) + QChar(0x661) + QChar(0x85) + QChar(0x2028);
    // A fixed seed makes the 200000 texts the same on every run, so a failure can be reproduced.
    QRandomGenerator random(4711);
    for (int n = 0; n < 200000; ++n) {
        QString text;
        // bounded(12) gives lengths 0 to 11, so the empty text is among the cases.
        const int length = static_cast<int>(random.bounded(12));
        for (int k = 0; k < length; ++k) {
            // Digits twice as likely, so that well-formed numbers are common.
            const auto pick = random.bounded(alphabet.size() + 10);
            text += pick < alphabet.size() ? alphabet.at(pick)
                                           : QChar(static_cast<char16_t>(u'0' + (pick - alphabet.size())));
        }
        // About one text in eight gets an extreme exponent appended, to reach the overflow and
        // underflow paths.
        if (random.bounded(8) == 0)
            text += random.bounded(2) ? QStringLiteral("e-999") : QStringLiteral("e999");
        const auto ours = Numbers::numericValue(text);
        const auto reference = NumbersReference::numericValue(text);
        // sameReading decides whether two optional readings agree. The failure message prints both
        // readings and the text's raw UTF-16 bytes in hex, because blanks and lookalike characters
        // do not show in print.
        if (!NumbersReference::sameReading(ours, reference))
            QFAIL(qPrintable(
                QStringLiteral("\"%1\" (%4): %2 against %3")
                    .arg(text, ours ? QString::number(*ours) : QStringLiteral("none"),
                         reference ? QString::number(*reference) : QStringLiteral("none"),
                         QString::fromLatin1(
                             QByteArray::fromRawData(reinterpret_cast<const char *>(text.utf16()), text.size() * 2)
                                 .toHex(' ')))));
    }
}

void TestNumbers::leadingWholeNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("plain") << "4711" << qint64(4711);
    QTest::newRow("leading zeros") << "007" << qint64(7);
    // An empty text, or a text without leading digits, gives 0 rather than a failure.
    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("blanks and sign") << " \t-12" << qint64(-12);
    QTest::newRow("plus") << "+3" << qint64(3);
    // Reading stops at the first non-digit, so the digits after the letters are ignored.
    QTest::newRow("stops at the first non-digit") << "12ab34" << qint64(12);
    QTest::newRow("no digits") << "abc" << qint64(0);
    // Forty nines exceed qint64, so the value clamps to Numbers::Saturation, and the negative row
    // to its negation.
    QTest::newRow("saturates") << QString(40, u'9') << qint64(Numbers::Saturation);
    QTest::newRow("saturates negative") << QStringLiteral("-") + QString(40, u'9') << qint64(-Numbers::Saturation);
    // The text is 2^64 + 1, so an accumulator that wrapped modulo 2^64 would give 1. The expected
    // Saturation shows that overflow is caught before any wrap.
    QTest::newRow("20 digits") << "18446744073709551617" << qint64(Numbers::Saturation);
}

void TestNumbers::leadingWholeNumber()
{
    QFETCH(QString, text);
    QFETCH(qint64, expected);
    QCOMPARE(Numbers::leadingWholeNumber(text), expected);
}

QTEST_GUILESS_MAIN(TestNumbers)
#include "tst_numbers.moc"
