// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

// The input-field rules without a widget: which keys a numeric field drops, what a paste keeps, and
// the corrections that Enter and the configuration save make to numbers.

#include "desktop/inputfields.h"
#include "settings/receiverkeys.h"

#include <QtTest>

// Runs the input-field rules as table-driven Qt tests, with no widget involved.
// InputFields::dropsNumericKey decides from a key's text and modifiers whether a numeric field
// swallows it. digitsOnly filters pasted text, enteredNumber clamps what Enter commits, and
// ReceiverKeys::correctedPortText corrects the port text when the configuration is saved. Each
// _data slot builds named rows, and QtTest feeds them one at a time to the slot of the same name.
// That slot fetches the columns and compares one call's result with the expected value.
class TestInputFields : public QObject
{
    Q_OBJECT

private slots:
    void numericKeys_data();
    void numericKeys();
    void digitsOnly_data();
    void digitsOnly();
    void enteredNumber_data();
    void enteredNumber();
    void correctedPortText_data();
    void correctedPortText();
};

void TestInputFields::numericKeys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("dropped");

    // The keypad, shift and combined rows wrap their flags in Qt::KeyboardModifiers explicitly, so
    // each cell carries the column's declared type.
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    QTest::newRow("digit") << QStringLiteral("7") << none << false;
    QTest::newRow("keypad digit") << QStringLiteral("0") << Qt::KeyboardModifiers(Qt::KeypadModifier) << false;
    // Control characters such as Backspace, Enter, Delete, Tab and Escape are not dropped, and
    // neither is a key with no text at all, so editing and navigation keep working in the field.
    QTest::newRow("Backspace") << QStringLiteral("\b") << none << false;
    QTest::newRow("Enter") << QStringLiteral("\r") << none << false;
    QTest::newRow("Delete") << QStringLiteral("\x7f") << none << false;
    QTest::newRow("Tab") << QStringLiteral("\t") << none << false;
    QTest::newRow("Escape") << QStringLiteral("\x1b") << none << false;
    QTest::newRow("arrow, no text") << QString() << none << false;
    // A dropped key is anything that would put a non-digit into the field: letters, the minus sign
    // and a space are all swallowed.
    QTest::newRow("letter") << QStringLiteral("a") << none << true;
    QTest::newRow("capital") << QStringLiteral("A") << Qt::KeyboardModifiers(Qt::ShiftModifier) << true;
    QTest::newRow("minus") << QStringLiteral("-") << none << true;
    QTest::newRow("space") << QStringLiteral(" ") << none << true;
    // Only ASCII digits count: a digit from another script and a composed letter are dropped like
    // any letter.
    QTest::newRow("Arabic-Indic digit") << QStringLiteral("\u0663") << none << true;
    QTest::newRow("composed text") << QStringLiteral("\u00e8") << none << true;
    // Alt, Meta, or Ctrl together with Alt still count as typing and drop the letter; only Ctrl on
    // its own lets a key through as a shortcut.
    QTest::newRow("Alt+letter types") << QStringLiteral("a") << Qt::KeyboardModifiers(Qt::AltModifier) << true;
    QTest::newRow("Meta+letter types") << QStringLiteral("a") << Qt::KeyboardModifiers(Qt::MetaModifier) << true;
    QTest::newRow("Ctrl+Alt+letter types")
        << QStringLiteral("a") << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier) << true;
    // The zero-width joiner is dropped even with Ctrl, so Ctrl alone does not let every text
    // through.
    QTest::newRow("zero-width joiner even with Ctrl") << QStringLiteral("\u200d") << ctrl << true;
    QTest::newRow("Ctrl+A selects all") << QStringLiteral("a") << ctrl << false;
    QTest::newRow("Ctrl+C as a control character") << QStringLiteral("\x03") << ctrl << false;
    QTest::newRow("Ctrl+V pastes") << QStringLiteral("v") << ctrl << false;
    QTest::newRow("Ctrl+Shift+Z redoes") << QStringLiteral("Z")
                                         << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier) << false;
    // Ctrl with a digit is passed on like the other Ctrl shortcuts rather than dropped.
    QTest::newRow("Ctrl+digit types nothing") << QStringLiteral("1") << ctrl << false;
}

void TestInputFields::numericKeys()
{
    QFETCH(QString, text);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, dropped);
    // dropped true means the field swallows the key instead of inserting it.
    QCOMPARE(InputFields::dropsNumericKey(text, modifiers), dropped);
}

void TestInputFields::digitsOnly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("digits");

    QTest::newRow("digits stay") << QStringLiteral("5001") << QStringLiteral("5001");
    // Every character other than ASCII 0-9 is removed wherever it sits, so a sign and a decimal
    // point vanish too: -1.5 becomes 15, not a rounded number.
    QTest::newRow("letter inside") << QStringLiteral("50a01") << QStringLiteral("5001");
    QTest::newRow("blanks and line end") << QStringLiteral(" 80\n") << QStringLiteral("80");
    QTest::newRow("sign and fraction") << QStringLiteral("-1.5") << QStringLiteral("15");
    QTest::newRow("no digit") << QStringLiteral("porta") << QString();
    // Non-ASCII digits are removed as well, and text with no digit left yields an empty string.
    QTest::newRow("other scripts' digits") << QStringLiteral("\u0663\uff15") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestInputFields::digitsOnly()
{
    QFETCH(QString, text);
    QFETCH(QString, digits);
    QCOMPARE(InputFields::digitsOnly(text), digits);
}

void TestInputFields::enteredNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("upperBound");
    QTest::addColumn<QString>("result");

    // Text already within 1..upperBound is returned exactly as typed, leading zeros included; only
    // out-of-range text is rewritten to the nearest bound.
    QTest::newRow("in range stays as typed") << QStringLiteral("0080") << qint64(65535) << QStringLiteral("0080");
    QTest::newRow("above") << QStringLiteral("70000") << qint64(65535) << QStringLiteral("65535");
    // The lower bound is 1, so both zero and empty text become 1.
    QTest::newRow("zero") << QStringLiteral("0") << qint64(65535) << QStringLiteral("1");
    QTest::newRow("empty") << QString() << qint64(1048575) << QStringLiteral("1");
    // Forty nines exceed any 64-bit value yet still clamp to the upper bound, so the range test
    // must not wrap on overflow.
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

    // A readable number in range keeps its exact text, surrounding blanks included.
    QTest::newRow("number stays as typed") << QStringLiteral(" 5001 ") << QStringLiteral(" 5001 ");
    // Unparsable or empty text falls back to 100, while numbers outside 1..65535 are clamped:
    // 70000 and 1e999 give 65535, and 0, -5 and 0.4 give 1.
    QTest::newRow("not a number") << QStringLiteral("abc") << QStringLiteral("100");
    QTest::newRow("empty") << QString() << QStringLiteral("100");
    QTest::newRow("above the range") << QStringLiteral("70000") << QStringLiteral("65535");
    QTest::newRow("overflowing exponent") << QStringLiteral("1e999") << QStringLiteral("65535");
    QTest::newRow("zero") << QStringLiteral("0") << QStringLiteral("1");
    QTest::newRow("negative") << QStringLiteral("-5") << QStringLiteral("1");
    QTest::newRow("fraction below one") << QStringLiteral("0.4") << QStringLiteral("1");
    // A fractional value inside the range is not truncated; the text is kept as typed.
    QTest::newRow("fraction kept") << QStringLiteral("80.5") << QStringLiteral("80.5");
}

void TestInputFields::correctedPortText()
{
    QFETCH(QString, text);
    QFETCH(QString, result);
    QCOMPARE(ReceiverKeys::correctedPortText(text), result);
}

// GUI-less main: these rules run under a core application, with no widgets.
QTEST_GUILESS_MAIN(TestInputFields)
#include "tst_inputfields.moc"
