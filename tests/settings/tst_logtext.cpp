// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

// Text from outside as the log shows it: one printable ASCII line that reads back to what came.

#include "settings/logtext.h"

#include <QTest>

class TestLogText : public QObject
{
    Q_OBJECT

private slots:
    void escaped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QStringLiteral("Porta=100 ok") << QStringLiteral("Porta=100 ok");
        // A reason phrase that tried to clear the line and forge an accepted arrival.
        QTest::newRow("forged line") << QStringLiteral("OK\x1b[2K\rarrival: accepted\x07\n")
                                     << QStringLiteral("OK\\x1b[2K\\x0darrival: accepted\\x07\\x0a");
        QTest::newRow("nul in a command")
            << QString::fromUtf8("touch /tmp/a\0rm", 15) << QStringLiteral("touch /tmp/a\\x00rm");
        QTest::newRow("quote and backslash") << QStringLiteral("\"a\\b\"") << QStringLiteral("\\x22a\\x5cb\\x22");
        QTest::newRow("delete and C1") << QStringLiteral("a\x7f\u0085\u009b") << QStringLiteral("a\\x7f\\x85\\x9b");
        QTest::newRow("latin-1 byte") << QStringLiteral("\u00e9") << QStringLiteral("\\xe9");
        QTest::newRow("right-to-left override") << QStringLiteral("a\u202eb") << QStringLiteral("a\\u{202e}b");
        QTest::newRow("line separator") << QStringLiteral("a\u2028b") << QStringLiteral("a\\u{2028}b");
        QTest::newRow("outside the basic plane") << QString::fromUcs4(U"\U0001F600") << QStringLiteral("\\u{1f600}");
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QStringLiteral("\\u{d800}");
    }
    void escaped()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(LogText::escaped(text), shown);
    }
};

QTEST_GUILESS_MAIN(TestLogText)
#include "tst_logtext.moc"
