#include "settings/numbers.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <optional>

class TestNumbers : public QObject
{
    Q_OBJECT

private slots:
    void numericValue_data();
    void numericValue();
    void leadingWholeNumber_data();
    void leadingWholeNumber();
};

void TestNumbers::numericValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("numeric");
    QTest::addColumn<double>("expected");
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
    QTest::newRow("other script's digits") << QString::fromUtf8("\u0661\u0662") << false << 0.0;
}

void TestNumbers::numericValue()
{
    QFETCH(QString, text);
    QFETCH(bool, numeric);
    QFETCH(double, expected);
    const std::optional<double> value = Numbers::numericValue(text);
    QCOMPARE(value.has_value(), numeric);
    if (numeric)
        QCOMPARE(*value, expected);
}

void TestNumbers::leadingWholeNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("plain") << "4711" << qint64(4711);
    QTest::newRow("leading zeros") << "007" << qint64(7);
    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("blanks and sign") << " \t-12" << qint64(-12);
    QTest::newRow("plus") << "+3" << qint64(3);
    QTest::newRow("stops at the first non-digit") << "12ab34" << qint64(12);
    QTest::newRow("no digits") << "abc" << qint64(0);
    QTest::newRow("saturates") << QString(40, u'9') << qint64(Numbers::Saturation);
    QTest::newRow("saturates negative") << QStringLiteral("-") + QString(40, u'9') << qint64(-Numbers::Saturation);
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
