// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#include "settings/uilanguage.h"

#include <QHash>
#include <QTest>

// Which languages the environment asks for, as gettext programs read it.
class TestUiLanguage : public QObject
{
    Q_OBJECT

private slots:
    void requested_data();
    void requested();
};

void TestUiLanguage::requested_data()
{
    QTest::addColumn<QStringList>("environment"); // NAME=value pairs
    QTest::addColumn<QStringList>("expected");

    // Builds lists from UTF-8 literals, so the escape byte in the control-character row arrives as
    // a character.
    const auto list = [](std::initializer_list<const char *> items) {
        QStringList result;
        for (const char *item : items)
            result.append(QString::fromUtf8(item));
        return result;
    };
    QTest::newRow("nothing set") << QStringList() << QStringList();
    QTest::newRow("LANG") << list({"LANG=en_US.UTF-8"}) << list({"en_US"});
    QTest::newRow("modifier and encoding go") << list({"LANG=it_IT.ISO-8859-15@euro"}) << list({"it_IT"});
    // Among the locale variables LC_ALL wins, then LC_MESSAGES, then LANG; only one of them is
    // used.
    QTest::newRow("LC_MESSAGES over LANG") << list({"LANG=it_IT.UTF-8", "LC_MESSAGES=en_GB.UTF-8"}) << list({"en_GB"});
    QTest::newRow("LC_ALL over all") << list({"LANG=it_IT", "LC_MESSAGES=de_DE", "LC_ALL=en_US"}) << list({"en_US"});
    // LANGUAGE entries come first in their own order, and the locale from the variables is
    // appended last.
    QTest::newRow("LANGUAGE first, locale last")
        << list({"LANG=it_IT.UTF-8", "LANGUAGE=fr:en_GB:en"}) << list({"fr", "en_GB", "en", "it_IT"});
    // The empty entry between the colons is skipped, and en_US from LANG is not added a second
    // time.
    QTest::newRow("LANGUAGE repeats once") << list({"LANG=en_US.UTF-8", "LANGUAGE=en_US::en_US"}) << list({"en_US"});
    // A C or POSIX locale, with or without an encoding, asks for nothing, even when LANGUAGE is
    // set.
    QTest::newRow("C locale asks for nothing") << list({"LANG=C", "LANGUAGE=en"}) << QStringList();
    QTest::newRow("C.UTF-8 locale") << list({"LC_ALL=C.UTF-8", "LANGUAGE=it"}) << QStringList();
    QTest::newRow("POSIX locale") << list({"LANG=POSIX"}) << QStringList();
    QTest::newRow("empty LC_ALL does not hide LANG") << list({"LC_ALL=", "LANG=en_US"}) << list({"en_US"});
    // Entries holding a slash or a control character are dropped; the rest keep their order.
    QTest::newRow("paths and controls are no languages")
        << list({"LANG=en_US.UTF-8", "LANGUAGE=../../tmp/x:/etc/passwd:it\x1b[0m:de"}) << list({"de", "en_US"});
    QTest::newRow("a path as the locale") << list({"LANG=/tmp/evil"}) << QStringList();
}

void TestUiLanguage::requested()
{
    QFETCH(QStringList, environment);
    QFETCH(QStringList, expected);
    QHash<QString, QString> values;
    for (const QString &pair : environment)
        values.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    // Unset names return an empty string, the same as a variable set to nothing.
    QCOMPARE(UiLanguage::requested([&values](const char *name) { return values.value(QString::fromLatin1(name)); }),
             expected);
}

QTEST_GUILESS_MAIN(TestUiLanguage)
#include "tst_uilanguage.moc"
