// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

// The settings file as one object: read once, edited in memory, written with one replace; and the
// parsed text's edits, which must give exactly what editing the text afresh each time gives.

#include "settings/initext.h"
#include "settings/receiverkeys.h"
#include "settings/receiversettings.h"
#include "settings/settingsfile.h"
#include "support/testsupport.h"

#include <QTemporaryDir>
#include <QtTest>

using Edit = std::tuple<QString, QString, QString>; // section, key, value
// Registering the list type lets QTest carry a whole list of edits as one data column.
Q_DECLARE_METATYPE(QList<Edit>)

class TestSettingsFile : public QObject
{
    Q_OBJECT

private slots:
    void editsMatchTheTextEditedAfresh_data();
    void editsMatchTheTextEditedAfresh();
    void manyChangesAreOneReplace();
    void nothingChangedWritesNothing();
    void unreadableFileIsNeverReplaced();
    void failedCommitKeepsTheChanges();
    void keyTableDefaults_data();
    void keyTableDefaults();

private:
    // One temporary folder is shared by every slot of this object, so each test uses its own file
    // name in it.
    QTemporaryDir m_dir;
};

void TestSettingsFile::editsMatchTheTextEditedAfresh_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<Edit>>("edits");

    // q and r are the receiver and rolling-code section names, as they appear in the files.
    const QString q = QStringLiteral("Quorvantel");
    const QString r = QStringLiteral("Rolling Code");
    const auto edit = [](const QString &section, const char *key, const char *value) {
        return Edit{section, QString::fromUtf8(key), QString::fromUtf8(value)};
    };
    // The value grows, then a key in a later section changes, then the value shrinks. Each step
    // shifts the offsets of later lines, which an index kept across edits must follow.
    QTest::newRow("longer, then a later key, then shorter")
        << QByteArray("[Quorvantel]\nPorta=100\nCHN1=a\n[Rolling Code]\n003=7\n")
        << QList<Edit>{edit(q, "Porta", "65535"), edit(r, "003", "8"), edit(q, "porta", "1"), edit(q, "CHN1", "")};
    QTest::newRow("CRLF, blanks, quotes, no final break")
        << QByteArray("[Quorvantel]\r\n  Porta = \"100\"  \r\n; note\r\n[Rolling Code]\r\n003=7")
        << QList<Edit>{edit(q, "PORTA", "5001"), edit(r, "003", "123456"), edit(r, "003", "9"),
                       edit(q, "Suono", "s.wav")};
    // The text starts with a UTF-8 byte order mark. The edits add new keys and a new section
    // between edits of existing keys.
    QTest::newRow("new keys and sections between in-place edits")
        << QByteArray("\xEF\xBB\xBF[Telecomandi]\n001=1\n\n[Quorvantel]\nPorta=1\n")
        << QList<Edit>{edit(QStringLiteral("Telecomandi"), "002", "1"), edit(q, "Porta", "22"), edit(r, "001", "2"),
                       edit(QStringLiteral("Telecomandi"), "001", "0"), edit(r, "001", "30")};
    // Sections that differ only in case, and repeated keys: whichever occurrence an edit hits must
    // match what IniText::withValue does to the plain text.
    QTest::newRow("duplicate sections and keys")
        << QByteArray("[Quorvantel]\nPorta=1\nPorta=2\n[quorvantel]\nPorta=3\n")
        << QList<Edit>{edit(q, "Porta", "4444"), edit(q, "ID_Dis", "5"), edit(q, "Porta", "")};
    // "ücode" and "ÜCODE" must both find "[Ücode]", so name comparison is not limited to ASCII
    // case.
    QTest::newRow("case folding beyond ASCII")
        << QByteArray("[Ücode]\nÄ=1\n")
        << QList<Edit>{edit(QStringLiteral("ücode"), "ä", "22"), edit(QStringLiteral("ÜCODE"), "Ä", "3")};
    QTest::newRow("empty text") << QByteArray() << QList<Edit>{edit(q, "Porta", "1"), edit(q, "Porta", "12")};
}

void TestSettingsFile::editsMatchTheTextEditedAfresh()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<Edit>, edits);

    // document keeps its parsed index across edits, while afresh is re-edited as plain bytes at
    // each step by IniText::withValue and serves as the reference.
    IniText::Document document(text);
    QByteArray afresh = text;
    for (const auto &[section, key, value] : edits) {
        QVERIFY(document.setValue(section, key, value));
        afresh = IniText::withValue(afresh, section, key, value);
        // The texts are compared after every edit, not only at the end, so a mismatch points to
        // the edit that caused it.
        QCOMPARE(document.text(), afresh);
        // Reads through the edited index agree with a fresh parse.
        for (const auto &[s, k, v] : edits) {
            Q_UNUSED(v);
            QCOMPARE(document.value(s, k), IniText::value(afresh, s, k));
        }
    }
}

void TestSettingsFile::manyChangesAreOneReplace()
{
    const QString path = m_dir.filePath(QStringLiteral("many.ini"));
    QVERIFY(writeWholeFile(path, "[Quorvantel]\nPorta=100\n"));

    SettingsFile settings(path);
    // Every remote from 1 to ReceiverKeys::RemoteCount is set; the changes are only held in
    // memory.
    for (int remote = 1; remote <= ReceiverKeys::RemoteCount; ++remote)
        QVERIFY(settings.setValue(ReceiverKeys::SectionRemotes, ReceiverKeys::remoteKey(remote), QStringLiteral("1")));
    QVERIFY(settings.isDirty());
    // setValue changes only memory, and the file keeps its old bytes until commit.
    QCOMPARE(readWholeFile(path), QByteArray("[Quorvantel]\nPorta=100\n")); // nothing on disk before the commit
    QVERIFY(settings.commit());
    // replaceCount counts replacements of the file on disk, so all the changes went out in one.
    QCOMPARE(settings.replaceCount(), 1u);
    QVERIFY(!settings.isDirty());

    // A fresh SettingsFile reads the disk and finds remote "128" written and the untouched Porta
    // kept.
    const SettingsFile reread(path);
    QCOMPARE(reread.value(ReceiverKeys::SectionRemotes, QStringLiteral("128")), QStringLiteral("1"));
    QCOMPARE(reread.value(ReceiverKeys::SectionReceiver, QStringLiteral("Porta")), QStringLiteral("100"));
}

void TestSettingsFile::nothingChangedWritesNothing()
{
    const QString path = m_dir.filePath(QStringLiteral("untouched.ini"));
    // The file does not exist. A read with a default and a refused setValue (a key starting with
    // '[') change nothing, so commit succeeds without writing: replaceCount stays 0 and no file
    // appears.
    SettingsFile settings(path);
    QCOMPARE(settings.value(ReceiverKeys::SectionReceiver, QStringLiteral("Porta"), QStringLiteral("100")),
             QStringLiteral("100"));
    QVERIFY(!settings.setValue(ReceiverKeys::SectionReceiver, QStringLiteral("[bad"), QStringLiteral("1")));
    QVERIFY(settings.commit());
    QCOMPARE(settings.replaceCount(), 0u);
    QVERIFY(!QFile::exists(path));
}

void TestSettingsFile::unreadableFileIsNeverReplaced()
{
    // A folder where the file should be: it exists, and cannot be read as a file.
    const QString path = m_dir.filePath(QStringLiteral("folder.ini"));
    QVERIFY(QDir().mkpath(path));
    SettingsFile settings(path);
    QVERIFY(!settings.isReadable());
    QCOMPARE(settings.value(ReceiverKeys::SectionReceiver, QStringLiteral("Porta"), QStringLiteral("100")),
             QStringLiteral("100"));
    // setValue still accepts the change in memory; only commit refuses it, and the folder stays as
    // it was.
    QVERIFY(settings.setValue(ReceiverKeys::SectionReceiver, QStringLiteral("Porta"), QStringLiteral("5")));
    // QTest also fails the test if the expected warning is never emitted, so the warning is part
    // of what is checked.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("settings not saved")));
    QVERIFY(!settings.commit());
    QVERIFY(QFileInfo(path).isDir());
}

void TestSettingsFile::failedCommitKeepsTheChanges()
{
    const QString path = m_dir.filePath(QStringLiteral("no-such-folder/settings.ini"));
    SettingsFile settings(path);
    QVERIFY(settings.setValue(ReceiverKeys::SectionReceiver, QStringLiteral("Porta"), QStringLiteral("5")));
    // Commit fails because the parent folder is missing, and the warning names the file and the
    // reason.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot write the settings file .* - .+")));
    QVERIFY(!settings.commit());
    // A failed commit keeps the change pending and readable, so a later commit can still write it.
    QVERIFY(settings.isDirty());
    QCOMPARE(settings.value(ReceiverKeys::SectionReceiver, QStringLiteral("Porta")), QStringLiteral("5"));

    // Once the folder exists, the same object commits the held change as a new file.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QVERIFY(settings.commit());
    QCOMPARE(readWholeFile(path), QByteArray("[Quorvantel]\nPorta=5\n"));
}

void TestSettingsFile::keyTableDefaults_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("defaultValue");
    using Key = ReceiverKeys::Key;
    QTest::newRow("Porta") << int(Key::Port) << QStringLiteral("Porta") << QStringLiteral("100");
    QTest::newRow("ID_Dis") << int(Key::ReceiverNumber) << QStringLiteral("ID_Dis") << QStringLiteral("1");
    QTest::newRow("CHN1") << int(Key::Channel1) << QStringLiteral("CHN1") << QString();
    QTest::newRow("CHN4") << int(Key::Channel4) << QStringLiteral("CHN4") << QString();
    QTest::newRow("Suono") << int(Key::Sound) << QStringLiteral("Suono") << QString();
    QTest::newRow("TentativiAlMinuto") << int(Key::RefusalsPerMinute) << QStringLiteral("TentativiAlMinuto")
                                       << QStringLiteral("10");
    QTest::newRow("TimeoutConnessione") << int(Key::ConnectionTimeout) << QStringLiteral("TimeoutConnessione")
                                        << QStringLiteral("0");
}

void TestSettingsFile::keyTableDefaults()
{
    QFETCH(int, key);
    QFETCH(QString, name);
    QFETCH(QString, defaultValue);
    // entry() looks up the key table; every key checked here lives in the receiver section.
    const ReceiverKeys::Entry &entry = ReceiverKeys::entry(static_cast<ReceiverKeys::Key>(key));
    QCOMPARE(entry.section, ReceiverKeys::SectionReceiver);
    QCOMPARE(entry.name, name);
    QCOMPARE(entry.defaultValue, defaultValue);

    // A missing file reads every key as its default, a stored value without its blanks.
    const QString path = m_dir.filePath(QStringLiteral("keys.ini"));
    // m_dir is shared by the rows, so the previous row's file is removed to start each row from a
    // missing file.
    QFile::remove(path);
    SettingsFile settings(path);
    QCOMPARE(ReceiverKeys::read(settings, static_cast<ReceiverKeys::Key>(key)), defaultValue);
    // The value is written with blanks around it and reads back as "7" without them.
    QVERIFY(ReceiverKeys::write(settings, static_cast<ReceiverKeys::Key>(key), QStringLiteral("  7 ")));
    QCOMPARE(ReceiverKeys::read(settings, static_cast<ReceiverKeys::Key>(key)), QStringLiteral("7"));
}

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
