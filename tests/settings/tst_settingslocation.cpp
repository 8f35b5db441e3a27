// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "settings/receiversettings.h"
#include "settings/settingsfile.h"
#include "settings/settingslocation.h"
#include "settings/settingsplace.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Checks where the settings file goes: resolving a path from given inputs, the real inputs of this
// test binary, the default path a program gets, and that only a permitted write creates the
// settings folder.
class TestSettingsLocation : public QObject
{
    Q_OBJECT

private slots:
    void resolve_data();
    void resolve();
    void thisTestRunsPortable();
    void chosenFileIsTheProgramsFile();
    void firstWriteCreatesTheFolder();
};

void TestSettingsLocation::resolve_data()
{
    // Each row gives what resolve() sees and the path it must return; an explicit path wins, then
    // a file already beside the executable, then the configuration folder when installed, else the
    // file beside the executable.
    QTest::addColumn<QString>("applicationDir");
    QTest::addColumn<QString>("installedBinDir");
    QTest::addColumn<QString>("xdgConfigHome");
    QTest::addColumn<QString>("home");
    QTest::addColumn<bool>("fileBeside");
    QTest::addColumn<QString>("explicitPath");
    QTest::addColumn<QString>("expected");

    const QString beside = u"/usr/bin/Quorvantel.ini"_s;
    // applicationDir differs from installedBinDir, so the program counts as not installed and its
    // file sits beside it; XDG and home play no part.
    QTest::newRow("build tree") << u"/src/build/src"_s << u"/usr/bin"_s << u"/x"_s << u"/home/a"_s << false << QString()
                                << u"/src/build/src/Quorvantel.ini"_s;
    QTest::newRow("copied folder named bin") << u"/opt/copy/bin"_s << u"/usr/bin"_s << QString() << u"/home/a"_s
                                             << false << QString() << u"/opt/copy/bin/Quorvantel.ini"_s;
    QTest::newRow("installed, XDG set") << u"/usr/bin"_s << u"/usr/bin"_s << u"/cfg"_s << u"/home/a"_s << false
                                        << QString() << u"/cfg/Quorvantel/Quorvantel.ini"_s;
    // Trailing slashes neither break the equality of the two folders nor double up in the result:
    // /cfg/ still gives /cfg/Quorvantel/Quorvantel.ini.
    QTest::newRow("installed, trailing slashes") << u"/usr/bin"_s << u"/usr/bin/"_s << u"/cfg/"_s << u"/home/a"_s
                                                 << false << QString() << u"/cfg/Quorvantel/Quorvantel.ini"_s;
    QTest::newRow("installed, XDG unset") << u"/usr/bin"_s << u"/usr/bin"_s << QString() << u"/home/a"_s << false
                                          << QString() << u"/home/a/.config/Quorvantel/Quorvantel.ini"_s;
    // A relative xdgConfigHome counts as unset, so the home folder's .config is used instead.
    QTest::newRow("installed, relative XDG ignored")
        << u"/usr/bin"_s << u"/usr/bin"_s << u"cfg"_s << u"/home/a"_s << false << QString()
        << u"/home/a/.config/Quorvantel/Quorvantel.ini"_s;
    // With neither an XDG folder nor a home, even an installed program falls back to the file
    // beside it.
    QTest::newRow("installed, no home at all")
        << u"/usr/bin"_s << u"/usr/bin"_s << QString() << QString() << false << QString() << beside;
    QTest::newRow("installed, file already beside")
        << u"/usr/bin"_s << u"/usr/bin"_s << u"/cfg"_s << u"/home/a"_s << true << QString() << beside;
    // An empty installedBinDir means installation cannot be detected, so the program counts as
    // portable.
    QTest::newRow("no installed folder known")
        << u"/usr/bin"_s << QString() << u"/cfg"_s << u"/home/a"_s << false << QString() << beside;
    QTest::newRow("explicit wins when installed")
        << u"/usr/bin"_s << u"/usr/bin"_s << u"/cfg"_s << u"/home/a"_s << false
        << u"/var/lib/quorvantel/Quorvantel.ini"_s << u"/var/lib/quorvantel/Quorvantel.ini"_s;
    QTest::newRow("explicit wins over a file beside")
        << u"/src/build/src"_s << u"/usr/bin"_s << QString() << u"/home/a"_s << true << u"/tmp/other.ini"_s
        << u"/tmp/other.ini"_s;
}

void TestSettingsLocation::resolve()
{
    QFETCH(QString, applicationDir);
    QFETCH(QString, installedBinDir);
    QFETCH(QString, xdgConfigHome);
    QFETCH(QString, home);
    QFETCH(bool, fileBeside);
    QFETCH(QString, explicitPath);
    QFETCH(QString, expected);

    SettingsLocation::Inputs inputs;
    inputs.applicationDir = applicationDir;
    inputs.installedBinDir = installedBinDir;
    inputs.xdgConfigHome = xdgConfigHome;
    inputs.home = home;
    inputs.fileBesideExecutable = fileBeside;
    QCOMPARE(SettingsLocation::resolve(inputs, explicitPath), expected);
}

void TestSettingsLocation::thisTestRunsPortable()
{
    // The build tree is never the installed bin folder: its programs keep their file beside them.
    const SettingsLocation::Inputs inputs = SettingsLocation::currentInputs();
    // A known installed folder makes the next check a real comparison of folders rather than the
    // empty-folder fallback.
    QVERIFY(!inputs.installedBinDir.isEmpty());
    QVERIFY(!SettingsLocation::runsInstalled(inputs));
    // Named the same whatever the executable is called.
    QCOMPARE(SettingsLocation::resolve(inputs), QCoreApplication::applicationDirPath() + u"/Quorvantel.ini"_s);
}

void TestSettingsLocation::chosenFileIsTheProgramsFile()
{
    // A program that chose none (a test) keeps its file beside it, named after it.
    QCOMPARE(ReceiverSettings::defaultPath(), QCoreApplication::applicationDirPath() + u"/tst_settingslocation.ini"_s);
    // A settings object built on a given place reports that place's path instead of the default
    // one.
    const ReceiverSettings chosen(std::make_shared<SettingsPlace>(u"/somewhere/else.ini"_s));
    QCOMPARE(chosen.path(), u"/somewhere/else.ini"_s);
}

void TestSettingsLocation::firstWriteCreatesTheFolder()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString file = home.filePath(u".config/Quorvantel/Quorvantel.ini"_s);
    // Yields 1 only when the value is set and then committed; && skips commit() when setValue()
    // fails.
    const auto write = [](SettingsPlace &place, const QString &section, const QString &key, const QString &value) {
        SettingsFile settings(place);
        return settings.setValue(section, key, value) && settings.commit() ? 1 : 0;
    };
    // Only the chosen file's folder, and only when it may be made.
    SettingsPlace fixed(file, false);
    // This place may not create the missing folder, so the write fails.
    QCOMPARE(write(fixed, u"Quorvantel"_s, u"Porta"_s, u"5001"_s), 0);
    SettingsPlace place(file, true);
    // A path outside the place's file is expected to fail as well, leaving its elsewhere folder
    // unmade.
    QCOMPARE(writeSetting(u"Quorvantel"_s, u"Porta"_s, u"5001"_s, home.filePath(u"elsewhere/Quorvantel.ini"_s)), 0);
    // Hidden entries are listed too, so a .config left by either failed write would show here.
    QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());

    QCOMPARE(SettingsFile(place).value(u"Quorvantel"_s, u"Porta"_s, u"100"_s), u"100"_s);
    QVERIFY(!QFileInfo::exists(home.filePath(u".config"_s))); // reading creates nothing

    // Only this place, allowed to create its folder, writes successfully and brings
    // .config/Quorvantel into being.
    QCOMPARE(write(place, u"Rolling Code"_s, u"001"_s, u"2"_s), 1);
    QCOMPARE(SettingsFile(place).value(u"Rolling Code"_s, u"001"_s, u"1"_s), u"2"_s);
    // Hidden files are listed too, so nothing but the settings file may be left in the new folder.
    QCOMPARE(QDir(home.filePath(u".config/Quorvantel"_s)).entryList(QDir::Files | QDir::Hidden),
             QStringList{u"Quorvantel.ini"_s});
}

// Supplies the QCoreApplication whose applicationDirPath() the expected paths above are built
// from.
QTEST_GUILESS_MAIN(TestSettingsLocation)
#include "tst_settingslocation.moc"
