// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "settings/receiversettings.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <limits>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

// Tests of readSetting and writeSetting on an INI file named by path, and of the ReceiverKeys
// helpers that name remote keys and interpret stored values. Each file test works in its own
// QTemporaryDir, so no test sees another's file.
class TestReceiverSettings : public QObject
{
    Q_OBJECT

private slots:
    void missingFileGivesDefaults_data();
    void missingFileGivesDefaults();
    void writeCreatesFileAndReadsBack();
    void writeKeepsOtherLinesAndLeavesNoTemporaryFile();
    void refusedWriteCreatesNothing_data();
    void refusedWriteCreatesNothing();
    void refusedWriteLeavesOldFile_data();
    void refusedWriteLeavesOldFile();
    void longValueReadsBackCut();
    void nameThatCannotReadBackRefused();
    void settingsFilePathBesideExecutable();
    void remoteKey_data();
    void remoteKey();
    void readsAsEnabled_data();
    void readsAsEnabled();
    void rollingCodeReading_data();
    void rollingCodeReading();
    void storedCodesRead_data();
    void storedCodesRead();
};

namespace {

// An unreadable or missing file gives an empty array, so a test that expects content fails on the
// comparison rather than on an error.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void TestReceiverSettings::missingFileGivesDefaults_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("defaultValue");
    QTest::addColumn<QString>("expected");
    QTest::newRow("port") << ReceiverKeys::SectionReceiver << "Porta"
                          << "100"
                          << "100";
    QTest::newRow("channel") << ReceiverKeys::SectionReceiver << "CHN1"
                             << ""
                             << "";
    QTest::newRow("receiver number") << ReceiverKeys::SectionReceiver << "ID_Dis"
                                     << "1"
                                     << "1";
    QTest::newRow("remote flag") << ReceiverKeys::SectionRemotes << "001"
                                 << "0"
                                 << "0";
    QTest::newRow("rolling code") << ReceiverKeys::SectionRollingCode << "128"
                                  << "1"
                                  << "1";
    // A default longer than 254 characters is cut to 254 on reading, just as a stored value is
    // (see longValueReadsBackCut).
    QTest::newRow("long default is cut too")
        << ReceiverKeys::SectionReceiver << "CHN2" << QString(300, u'd') << QString(254, u'd');
}

void TestReceiverSettings::missingFileGivesDefaults()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, defaultValue);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"Quorvantel.ini"_s);
    QCOMPARE(readSetting(section, key, defaultValue, path), expected);
    // Reading never creates the file: the default comes back and the path stays absent.
    QVERIFY(!QFile::exists(path));
}

void TestReceiverSettings::writeCreatesFileAndReadsBack()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"Quorvantel.ini"_s);
    // writeSetting returns 1 on success and 0 on refusal. The first write to a missing file
    // creates it, with the section header and a key line ending in LF.
    QCOMPARE(writeSetting(ReceiverKeys::SectionRollingCode, u"003"_s, u"2"_s, path), 1);
    QCOMPARE(contents(path), QByteArray("[Rolling Code]\n003=2\n"));
    QCOMPARE(writeSetting(ReceiverKeys::SectionReceiver, u"Porta"_s, u"5001"_s, path), 1);
    // An empty value is stored and reads back empty rather than as the default "x": a key that is
    // present but empty is not a missing key.
    QCOMPARE(writeSetting(ReceiverKeys::SectionReceiver, u"CHN4"_s, QString(), path), 1);
    QCOMPARE(readSetting(ReceiverKeys::SectionRollingCode, u"003"_s, u"1"_s, path), u"2"_s);
    // Key lookup ignores case, so "porta" finds the stored "Porta".
    QCOMPARE(readSetting(ReceiverKeys::SectionReceiver, u"porta"_s, u"100"_s, path), u"5001"_s);
    QCOMPARE(readSetting(ReceiverKeys::SectionReceiver, u"CHN4"_s, u"x"_s, path), QString());
}

void TestReceiverSettings::writeKeepsOtherLinesAndLeavesNoTemporaryFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"Quorvantel.ini"_s);
    const QByteArray handMade =
        "; edited by hand\r\n[Quorvantel]\r\nPorta = 5001\r\n\r\n[Rolling Code]\r\n001=38\r\n003=1";
    QVERIFY(writeWholeFile(path, handMade));
    // Owner-only access is set before the writes. The check at the end shows that the rewritten
    // file gains no group or other access.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));

    QCOMPARE(writeSetting(ReceiverKeys::SectionRollingCode, u"003"_s, u"2"_s, path), 1);
    QCOMPARE(writeSetting(ReceiverKeys::SectionRollingCode, u"128"_s, u"7"_s, path), 1);

    QCOMPARE(contents(path), QByteArray("; edited by hand\r\n[Quorvantel]\r\nPorta = 5001\r\n\r\n[Rolling Code]\r\n"
                                        "001=38\r\n003=2\r\n128=7\r\n"));
    // No other entry, hidden or not, is left in the folder after the two writes.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{u"Quorvantel.ini"_s});
    QCOMPARE(QFile::permissions(path) & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
             QFile::Permissions());
}

void TestReceiverSettings::refusedWriteCreatesNothing_data()
{
    QTest::addColumn<QString>("relativePath");
    // Three paths where the file cannot be created: the parent folder is missing, the parent is a
    // regular file, or the path itself is a folder.
    QTest::newRow("folder missing") << "missing/Quorvantel.ini";
    QTest::newRow("folder is a file") << "plain/Quorvantel.ini";
    QTest::newRow("path is a folder") << "folder";
}

void TestReceiverSettings::refusedWriteCreatesNothing()
{
    QFETCH(QString, relativePath);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeWholeFile(dir.filePath(u"plain"_s), "[A]\nk=1\n"));
    QVERIFY(QDir(dir.path()).mkdir(u"folder"_s));
    const QString path = dir.filePath(relativePath);

    // A refused write returns 0 and a read then gives the default. Neither the file "plain" nor
    // the folder "folder" gains anything.
    QCOMPARE(writeSetting(ReceiverKeys::SectionReceiver, u"Porta"_s, u"5001"_s, path), 0);
    QCOMPARE(readSetting(ReceiverKeys::SectionReceiver, u"Porta"_s, u"100"_s, path), u"100"_s);
    QCOMPARE(contents(dir.filePath(u"plain"_s)), QByteArray("[A]\nk=1\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{u"folder"_s, u"plain"_s}));
    QVERIFY(QDir(dir.filePath(u"folder"_s)).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

void TestReceiverSettings::refusedWriteLeavesOldFile_data()
{
    QTest::addColumn<bool>("readOnlyFolder"); // otherwise the file-size limit stops the write halfway
    QTest::newRow("read-only folder") << true;
    QTest::newRow("write cut short") << false;
}

void TestReceiverSettings::refusedWriteLeavesOldFile()
{
    QFETCH(bool, readOnlyFolder);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"Quorvantel.ini"_s);
    const QByteArray old = "[Quorvantel]\nPorta=5001\n";
    QVERIFY(writeWholeFile(path, old));

    // 600 characters make the new text far longer than the 100-byte file-size limit set below, so
    // the write fails part way through.
    const QString value = QString(600, u'v');
    std::int32_t result = -1;
    if (readOnlyFolder) {
        const auto writable = QFile::permissions(dir.path());
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        // The probe shows whether folder permissions bind this user; root ignores them, and then
        // the test is skipped instead of failing.
        const bool refused = !writeWholeFile(dir.filePath(u"probe"_s), "x");
        if (refused)
            result = writeSetting(ReceiverKeys::SectionReceiver, u"CHN1"_s, value, path);
        QFile::remove(dir.filePath(u"probe"_s));
        // The folder's permissions are restored before any skip, so QTemporaryDir can still remove
        // it.
        QVERIFY(QFile::setPermissions(dir.path(), writable));
        if (!refused)
            QSKIP("Folder permissions do not bind this user (running with elevated rights)");
    } else {
        // The file-size limit makes the write of the new text fail after part of it went out.
        rlimit previous{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
        // Going past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process. Ignoring
        // the signal makes the write fail with an error instead.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = previous;
        limited.rlim_cur = 100;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        result = writeSetting(ReceiverKeys::SectionReceiver, u"CHN1"_s, value, path);
        // The limit and the handler are restored right after the single write, so later writes in
        // this process are not cut.
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, oldHandler);
    }

    // In both cases the result is 0 and the old bytes are unchanged, so the file is either
    // replaced whole or not at all.
    QCOMPARE(result, 0);
    QCOMPARE(contents(path), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{u"Quorvantel.ini"_s});
}

void TestReceiverSettings::longValueReadsBackCut()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"Quorvantel.ini"_s);
    // 254 a's and then 46 b's: reading gives back only the 254 a's.
    const QString value = QString(254, u'a') + QString(46, u'b');
    QCOMPARE(writeSetting(ReceiverKeys::SectionReceiver, u"CHN1"_s, value, path), 1);
    QCOMPARE(readSetting(ReceiverKeys::SectionReceiver, u"CHN1"_s, QString(), path), QString(254, u'a'));
    QVERIFY(contents(path).contains(value.toUtf8())); // stored whole, only the reading is cut
}

void TestReceiverSettings::nameThatCannotReadBackRefused()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"Quorvantel.ini"_s);
    // A key that contains '=' could not be read back as the same key, so writeSetting refuses it
    // with 0 and creates no file.
    QCOMPARE(writeSetting(ReceiverKeys::SectionReceiver, u"Porta=1"_s, u"5001"_s, path), 0);
    QVERIFY(!QFile::exists(path));
}

void TestReceiverSettings::settingsFilePathBesideExecutable()
{
    // The default path is the executable's folder, plus the executable's name with ".ini".
    QCOMPARE(ReceiverSettings::defaultPath(), QCoreApplication::applicationDirPath() + u"/tst_receiversettings.ini"_s);
}

void TestReceiverSettings::remoteKey_data()
{
    QTest::addColumn<int>("remote");
    QTest::addColumn<QString>("key");
    // remoteKey pads to three digits: 7 becomes "007", and 128 stays "128".
    QTest::newRow("1") << 1 << "001";
    QTest::newRow("7") << 7 << "007";
    QTest::newRow("42") << 42 << "042";
    QTest::newRow("128") << 128 << "128";
}

void TestReceiverSettings::remoteKey()
{
    QFETCH(int, remote);
    QFETCH(QString, key);
    QCOMPARE(ReceiverKeys::remoteKey(remote), key);
}

void TestReceiverSettings::readsAsEnabled_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("enabled");
    // Only the exact text "0" reads as disabled; an empty value, "yes" and even "00" read as
    // enabled.
    QTest::newRow("0") << "0" << false;
    QTest::newRow("1") << "1" << true;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("yes") << "yes" << true;
    QTest::newRow("00") << "00" << true;
}

void TestReceiverSettings::readsAsEnabled()
{
    QFETCH(QString, value);
    QFETCH(bool, enabled);
    QCOMPARE(ReceiverKeys::readsAsEnabled(value), enabled);
}

void TestReceiverSettings::rollingCodeReading_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<std::int32_t>("expected");
    // 77 is the previous code, which is returned when the text is a number outside the int32
    // range. Text that is not a number gives 1 instead.
    constexpr std::int32_t previous = 77;
    QTest::newRow("abc") << "abc" << 1;
    QTest::newRow("empty") << "" << 1;
    // Numbers round toward negative infinity: 12.9 gives 12, -3.5 gives -4, and .5 gives 0.
    QTest::newRow("12.9") << "12.9" << 12;
    QTest::newRow("-3.5") << "-3.5" << -4;
    QTest::newRow("blanks around") << " 42 " << 42;
    QTest::newRow("+5") << "+5" << 5;
    QTest::newRow(".5") << ".5" << 0;
    QTest::newRow("5.") << "5." << 5;
    QTest::newRow("exponent") << "1e3" << 1000;
    // 99999999999 and 2147483648 are both above the int32 maximum of 2147483647, so the previous
    // code 77 is kept.
    QTest::newRow("99999999999") << "99999999999" << previous;
    QTest::newRow("largest") << "2147483647" << std::numeric_limits<std::int32_t>::max();
    QTest::newRow("just above") << "2147483648" << previous;
    QTest::newRow("smallest") << "-2147483648" << std::numeric_limits<std::int32_t>::min();
    // -2147483647.5 floors to -2147483648, the int32 minimum, which is still in range. It is
    // written as -2147483647 - 1 because 2147483648 does not fit an int literal. -2147483648.5
    // floors to -2147483649, which is out of range, so 77 is kept.
    QTest::newRow("rounds below the smallest") << "-2147483647.5e0" << -2147483647 - 1;
    QTest::newRow("just below") << "-2147483648.5" << previous;
    // Overflow to infinity counts as out of range and keeps 77, whereas the spelled-out "inf" is
    // not a number at all and gives 1.
    QTest::newRow("1e999 overflows") << "1e999" << previous;
    QTest::newRow("-1e999 overflows") << "-1e999" << previous;
    // An underflow keeps its sign: the smallest negative subnormal floors to -1, and the positive
    // one to 0.
    QTest::newRow("tiny negative") << "-1e-999" << -1;
    QTest::newRow("tiny positive") << "1e-999" << 0;
    QTest::newRow("nan") << "nan" << 1;
    QTest::newRow("inf") << "inf" << 1;
    QTest::newRow("hexadecimal") << "0x10" << 1;
    QTest::newRow("decimal comma") << "1,5" << 1;
}

void TestReceiverSettings::rollingCodeReading()
{
    QFETCH(QString, value);
    QFETCH(std::int32_t, expected);
    QCOMPARE(ReceiverKeys::rollingCodeReading(value, 77), expected);
}

void TestReceiverSettings::storedCodesRead_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<std::int32_t>("expected");
    // Each row goes through readSetting with the default "1", and then rollingCodeReading with 77
    // as the previous code.
    QTest::newRow("missing key reads its default 1") << QByteArray("[Rolling Code]\n001=5\n") << 1;
    QTest::newRow("stored code") << QByteArray("[Rolling Code]\n003= 12.9 \n") << 12;
    // The section name matches regardless of case, and the surrounding quotes are removed before
    // "-3.5" floors to -4.
    QTest::newRow("quoted code") << QByteArray("[rolling code]\n003=\"-3.5\"\n") << -4;
    // remoteKey(3) is "003", so a key stored as "3" is not found and the default applies.
    QTest::newRow("key 3 is not remote 3") << QByteArray("[Rolling Code]\n3=9\n") << 1;
    QTest::newRow("out of range keeps the code") << QByteArray("[Rolling Code]\n003=99999999999\n") << 77;
}

void TestReceiverSettings::storedCodesRead()
{
    QFETCH(QByteArray, file);
    QFETCH(std::int32_t, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"Quorvantel.ini"_s);
    QVERIFY(writeWholeFile(path, file));
    const QString stored = readSetting(ReceiverKeys::SectionRollingCode, ReceiverKeys::remoteKey(3), u"1"_s, path);
    QCOMPARE(ReceiverKeys::rollingCodeReading(stored, 77), expected);
}

QTEST_GUILESS_MAIN(TestReceiverSettings)
#include "tst_receiversettings.moc"
