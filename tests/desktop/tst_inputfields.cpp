// The input-field rules without a widget: which keys a numeric field drops, and the corrections that
// Enter and the configuration save make to numbers.

#include "desktop/inputfields.h"
#include "reception/listener.h"

#include <QtTest>

class TestInputFields : public QObject
{
    Q_OBJECT

private slots:
    void numericKeys_data();
    void numericKeys();
    void enteredNumber_data();
    void enteredNumber();
    void correctedPortText_data();
    void correctedPortText();
};

void TestInputFields::numericKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("control");
    QTest::addColumn<bool>("dropped");

    QTest::newRow("digit") << int(Qt::Key_7) << QStringLiteral("7") << false << false;
    QTest::newRow("keypad digit") << int(Qt::Key_0) << QStringLiteral("0") << false << false;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << QStringLiteral("\b") << false << false;
    QTest::newRow("Enter") << int(Qt::Key_Return) << QStringLiteral("\r") << false << false;
    QTest::newRow("letter") << int(Qt::Key_A) << QStringLiteral("a") << false << true;
    QTest::newRow("minus") << int(Qt::Key_Minus) << QStringLiteral("-") << false << true;
    QTest::newRow("space") << int(Qt::Key_Space) << QStringLiteral(" ") << false << true;
    QTest::newRow("Arabic-Indic digit") << int(Qt::Key_unknown) << QStringLiteral("\u0663") << false << true;
    QTest::newRow("Ctrl+V pastes nothing") << int(Qt::Key_V) << QString() << true << true;
    QTest::newRow("Ctrl+digit") << int(Qt::Key_1) << QStringLiteral("1") << true << true;
    QTest::newRow("left arrow") << int(Qt::Key_Left) << QString() << false << false;
    QTest::newRow("Delete") << int(Qt::Key_Delete) << QStringLiteral("\x7f") << false << false;
    QTest::newRow("Tab") << int(Qt::Key_Tab) << QStringLiteral("\t") << false << false;
    QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << QString() << false << false;
}

void TestInputFields::numericKeys()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(bool, control);
    QFETCH(bool, dropped);
    QCOMPARE(InputFields::dropsNumericKey(key, text, control), dropped);
}

void TestInputFields::enteredNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("upperBound");
    QTest::addColumn<QString>("result");

    QTest::newRow("in range stays as typed") << QStringLiteral("0080") << qint64(65535) << QStringLiteral("0080");
    QTest::newRow("above") << QStringLiteral("70000") << qint64(65535) << QStringLiteral("65535");
    QTest::newRow("zero") << QStringLiteral("0") << qint64(65535) << QStringLiteral("1");
    QTest::newRow("empty") << QString() << qint64(1048575) << QStringLiteral("1");
    QTest::newRow("huge") << QString(40, u'9') << qint64(1048575) << QStringLiteral("1048575");
    QTest::newRow("upper bound itself") << QStringLiteral("1048575") << qint64(1048575) << QStringLiteral("1048575");
}

void TestInputFields::enteredNumber()
{
    QFETCH(QString, text);
    QFETCH(qint64, upperBound);
    QFETCH(QString, result);
    QCOMPARE(InputFields::enteredNumber(text, upperBound), result);
}

void TestInputFields::correctedPortText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");

    QTest::newRow("number stays as typed") << QStringLiteral(" 5001 ") << QStringLiteral(" 5001 ");
    QTest::newRow("not a number") << QStringLiteral("abc") << QStringLiteral("100");
    QTest::newRow("empty") << QString() << QStringLiteral("100");
    QTest::newRow("above the range") << QStringLiteral("70000") << QStringLiteral("65535");
    QTest::newRow("overflowing exponent") << QStringLiteral("1e999") << QStringLiteral("65535");
    QTest::newRow("zero") << QStringLiteral("0") << QStringLiteral("1");
    QTest::newRow("negative") << QStringLiteral("-5") << QStringLiteral("1");
    QTest::newRow("fraction below one") << QStringLiteral("0.4") << QStringLiteral("1");
    QTest::newRow("fraction kept") << QStringLiteral("80.5") << QStringLiteral("80.5");
}

void TestInputFields::correctedPortText()
{
    QFETCH(QString, text);
    QFETCH(QString, result);
    QCOMPARE(Listener::correctedPortText(text), result);
}

QTEST_GUILESS_MAIN(TestInputFields)
#include "tst_inputfields.moc"
