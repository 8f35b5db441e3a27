// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

// The folder opened once: reads and replaces stay in it whatever another user does to the path, a
// file name is never followed as a link, and the folder says who else may write it. The attacks run
// as root against an unprivileged user (uid 65534, dropped with setpriv) that swaps the file and a
// folder on its path for links while root writes.

#include "settings/settingsfolder.h"
#include "settings/settingsplace.h"
#include "support/folderattack.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

constexpr uid_t Nobody = FolderAttack::Attacker;

QByteArray encoded(const QString &path)
{
    return FolderAttack::encoded(path);
}

struct stat statOf(const QString &path)
{
    struct stat info {
    };
    ::lstat(encoded(path).constData(), &info);
    return info;
}

QStringList entries(const QString &folder)
{
    return FolderAttack::entries(folder);
}

} // namespace

class TestSettingsFolder : public QObject
{
    Q_OBJECT

private slots:
    void readsAndReplacesInTheFolder()
    {
        QTemporaryDir dir;
        const SettingsFolder folder = SettingsFolder::open(dir.path());
        QVERIFY(folder.isOpen());
        QCOMPARE(folder.read(QStringLiteral("a.ini")).status, SettingsFolder::ReadResult::Status::Missing);
        QVERIFY(folder.replace(QStringLiteral("a.ini"), "one\n"));
        QCOMPARE(folder.read(QStringLiteral("a.ini")).data, QByteArray("one\n"));
        QVERIFY(::chmod(encoded(dir.filePath(QStringLiteral("a.ini"))).constData(), 0640) == 0);
        QVERIFY(folder.replace(QStringLiteral("a.ini"), "two\n"));
        QCOMPARE(readWholeFile(dir.filePath(QStringLiteral("a.ini"))), QByteArray("two\n"));
        QCOMPARE(statOf(dir.filePath(QStringLiteral("a.ini"))).st_mode & 07777, 0640u);
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("a.ini")});
    }

    // A keys file: always 0600, a new one as an old one that was wider.
    void policyFixesTheMode()
    {
        QTemporaryDir dir;
        const SettingsFolder folder = SettingsFolder::open(dir.path());
        const SettingsFolder::FilePolicy secret{0600};
        QVERIFY(folder.replace(QStringLiteral("k.keys"), "new\n", secret));
        QCOMPARE(statOf(dir.filePath(QStringLiteral("k.keys"))).st_mode & 07777, 0600u);
        QVERIFY(::chmod(encoded(dir.filePath(QStringLiteral("k.keys"))).constData(), 0644) == 0);
        QVERIFY(folder.replace(QStringLiteral("k.keys"), "again\n", secret));
        QCOMPARE(statOf(dir.filePath(QStringLiteral("k.keys"))).st_mode & 07777, 0600u);
    }

    // A keys file beside the settings file goes through the settings file's folder and its checks.
    void keysFileBesideTheSettings()
    {
        QTemporaryDir dir;
        SettingsPlace place(dir.filePath(QStringLiteral("Quorvantel.ini")));
        QVERIFY(place.startupRefusal().isEmpty());
        const SettingsPlace::HeldFolder held = place.besideSettings(QStringLiteral("Quorvantel.keys"));
        QVERIFY2(held.folder, qPrintable(held.error));
        QCOMPARE(held.folder->read(held.name).status, SettingsFolder::ReadResult::Status::Missing);
        QVERIFY(held.folder->replace(held.name, "003=key\n", {0600}));
        QCOMPARE(readWholeFile(dir.filePath(QStringLiteral("Quorvantel.keys"))), QByteArray("003=key\n"));
        QCOMPARE(statOf(dir.filePath(QStringLiteral("Quorvantel.keys"))).st_mode & 07777, 0600u);

        // The same folder open to every user: refused at start-up, and for the keys file.
        QVERIFY(::chmod(encoded(dir.path()).constData(), 0777) == 0);
        QVERIFY(SettingsPlace(dir.filePath(QStringLiteral("Quorvantel.ini")))
                    .startupRefusal()
                    .contains(QLatin1String("every user")));
        SettingsPlace made(dir.filePath(QStringLiteral("nuova/Quorvantel.ini")), true);
        QVERIFY(made.startupRefusal().isEmpty()); // made by the first write, examined then
        made.prepareFolder();
        QVERIFY(made.besideSettings(QStringLiteral("Quorvantel.keys")).folder);

        // A folder that appears after start-up open to every user: refused when it is first used.
        SettingsPlace later(dir.filePath(QStringLiteral("dopo/Quorvantel.ini")), true);
        QVERIFY(later.startupRefusal().isEmpty());
        QVERIFY(::mkdir(encoded(dir.filePath(QStringLiteral("dopo"))).constData(), 0777) == 0);
        QVERIFY(::chmod(encoded(dir.filePath(QStringLiteral("dopo"))).constData(), 0777) == 0);
        const SettingsPlace::HeldFolder refused = later.settingsFile();
        QVERIFY(!refused.folder);
        QVERIFY2(refused.error.contains(QLatin1String("every user")), qPrintable(refused.error));
    }

    // Its owner made it read-only: not replaced, byte for byte and mode as it was, and said so.
    void readOnlyFileIsLeftAlone()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Quorvantel.ini"));
        QVERIFY(writeWholeFile(file, "[Rolling Code]\n003=7\n"));
        QVERIFY(::chmod(encoded(file).constData(), 0444) == 0);
        const SettingsFolder folder = SettingsFolder::open(dir.path());
        const SettingsFolder::ReplaceResult result = folder.replace(QStringLiteral("Quorvantel.ini"), "changed\n");
        QVERIFY(!result.written);
        QVERIFY(result.readOnly);
        QVERIFY2(result.error.contains(QLatin1String("read-only")), qPrintable(result.error));
        QCOMPARE(readWholeFile(file), QByteArray("[Rolling Code]\n003=7\n"));
        QCOMPARE(statOf(file).st_mode & 07777, 0444u);
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("Quorvantel.ini")});
    }

    // A name that became a link is neither read through nor replaced through, and the link stays.
    void nameIsNeverFollowed()
    {
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(QStringLiteral("secret"));
        QVERIFY(writeWholeFile(target, "secret\n"));
        QVERIFY(QFile::link(target, dir.filePath(QStringLiteral("Quorvantel.ini"))));
        const SettingsFolder folder = SettingsFolder::open(dir.path());
        QCOMPARE(folder.read(QStringLiteral("Quorvantel.ini")).status, SettingsFolder::ReadResult::Status::Failed);
        QVERIFY(!folder.replace(QStringLiteral("Quorvantel.ini"), "mine\n"));
        QCOMPARE(readWholeFile(target), QByteArray("secret\n"));
        QVERIFY(S_ISLNK(statOf(dir.filePath(QStringLiteral("Quorvantel.ini"))).st_mode));
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("Quorvantel.ini")});
    }

    // The folder's path swapped for a link after it was opened: the write stays in the opened folder.
    void folderSwappedAfterOpening()
    {
        QTemporaryDir base;
        const QString settings = base.filePath(QStringLiteral("settings"));
        const QString victim = base.filePath(QStringLiteral("victim"));
        QVERIFY(QDir().mkpath(settings) && QDir().mkpath(victim));
        const SettingsFolder folder = SettingsFolder::open(settings);
        QVERIFY(QDir().rename(settings, base.filePath(QStringLiteral("moved"))));
        QVERIFY(QFile::link(victim, settings));
        QVERIFY(folder.replace(QStringLiteral("Quorvantel.ini"), "kept\n"));
        QVERIFY(entries(victim).isEmpty());
        QCOMPARE(readWholeFile(base.filePath(QStringLiteral("moved/Quorvantel.ini"))), QByteArray("kept\n"));
    }

    void whoElseCanWrite_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("givenAway");
        QTest::addColumn<QString>("who");
        QTest::newRow("own 0700") << 0700 << false << QString();
        QTest::newRow("own 0755") << 0755 << false << QString();
        QTest::newRow("every user") << 0777 << false << QStringLiteral("every user");
        QTest::newRow("sticky") << 01777 << false << QStringLiteral("sticky or not");
        QTest::newRow("another owner") << 0755 << true << QStringLiteral("its owner");
    }
    void whoElseCanWrite()
    {
        QFETCH(int, mode);
        QFETCH(bool, givenAway);
        QFETCH(QString, who);
        if (givenAway && ::geteuid() != 0)
            QSKIP("only root can give a folder to another user");
        QTemporaryDir dir;
        QVERIFY(::chmod(encoded(dir.path()).constData(), static_cast<mode_t>(mode)) == 0);
        if (givenAway)
            QVERIFY(::chown(encoded(dir.path()).constData(), Nobody, static_cast<gid_t>(-1)) == 0);
        const QString answer = SettingsFolder::open(dir.path()).whoElseCanWrite();
        if (who.isEmpty())
            QVERIFY2(answer.isEmpty(), qPrintable(answer));
        else
            QVERIFY2(answer.contains(who), qPrintable(answer));
    }

    // Another user named in the folder's access control list may write it, whatever its group.
    void accessControlListNamesAnotherUser()
    {
        QTemporaryDir dir;
        // The list as the kernel stores it: version 2, then (tag, permissions, id) sorted by tag.
        struct Entry {
            quint16 tag, permissions;
            quint32 id;
        };
        const quint32 version = 2;
        const Entry entries[] = {{0x01, 7, 0xFFFFFFFF},
                                 {0x02, 7, Nobody},
                                 {0x04, 5, 0xFFFFFFFF},
                                 {0x10, 7, 0xFFFFFFFF},
                                 {0x20, 5, 0xFFFFFFFF}};
        QByteArray list(reinterpret_cast<const char *>(&version), sizeof version);
        list.append(reinterpret_cast<const char *>(entries), sizeof entries);
        if (::setxattr(encoded(dir.path()).constData(), "system.posix_acl_access", list.constData(),
                       static_cast<size_t>(list.size()), 0) != 0)
            QSKIP("this file system keeps no access control lists");
        QCOMPARE(statOf(dir.path()).st_mode & 0070, 0070u); // the mask shows as the group's bits
        const QString answer = SettingsFolder::open(dir.path()).whoElseCanWrite();
        QVERIFY2(answer.contains(QLatin1String("access control list")), qPrintable(answer));
    }

    // A link is followed when its maker owns what it names, or is root; one planted by another user
    // towards root's file is not.
    void linksFollowedOnlyForTheirOwner()
    {
        if (::geteuid() != 0)
            QSKIP("only root can make links and files of another user");
        QTemporaryDir dir;
        const QString rootFile = dir.filePath(QStringLiteral("root.ini"));
        const QString userFile = dir.filePath(QStringLiteral("user.ini"));
        QVERIFY(writeWholeFile(rootFile, "root\n") && writeWholeFile(userFile, "user\n"));
        QVERIFY(::chown(encoded(userFile).constData(), Nobody, Nobody) == 0);
        const auto plantedLink = [&dir](const QString &name, const QString &target, uid_t owner) {
            const QString link = dir.filePath(name);
            return QFile::link(target, link) && ::lchown(encoded(link).constData(), owner, owner) == 0;
        };
        QVERIFY(plantedLink(QStringLiteral("planted.ini"), rootFile, Nobody));
        QVERIFY(plantedLink(QStringLiteral("own.ini"), userFile, Nobody));
        QVERIFY(plantedLink(QStringLiteral("root-made.ini"), userFile, 0));

        const SettingsFolder::Location planted = SettingsFolder::locate(dir.filePath(QStringLiteral("planted.ini")));
        QVERIFY2(planted.error.contains(QLatin1String("not followed")), qPrintable(planted.error));
        for (const char *name : {"own.ini", "root-made.ini"}) {
            const SettingsFolder::Location followed = SettingsFolder::locate(dir.filePath(QLatin1String(name)));
            QVERIFY2(followed.error.isEmpty(), qPrintable(followed.error));
            QCOMPARE(followed.name, QStringLiteral("user.ini"));
            QCOMPARE(followed.folder, QFileInfo(dir.path()).canonicalFilePath());
        }
    }

    // Root writes again and again while another user swaps the file, and the folder on its path, for
    // links to a folder of root's: nothing there changes and nothing is left behind.
    void swapsRacingTheWrites()
    {
        if (::geteuid() != 0)
            QSKIP("the attack needs root as the writer and another user as the attacker");
        if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            QSKIP("setpriv is missing");
        FolderAttack scene;
        QVERIFY(scene.isValid());
        const QString ini = scene.settings() + QStringLiteral("/Quorvantel.ini");
        QVERIFY(writeWholeFile(ini, "[Quorvantel]\n"));
        QVERIFY(::chown(encoded(scene.settings()).constData(), Nobody, Nobody) == 0);

        const SettingsFolder folder = SettingsFolder::open(scene.settings());
        QVERIFY(folder.isOpen());
        QProcess attacker;
        QVERIFY(scene.startAttacker(
            attacker, QStringLiteral("cd attic || exit 1; i=0; while [ $i -lt 400 ]; do i=$((i+1)); "
                                     "echo mine > settings/swap.tmp; "
                                     "mv -f settings/swap.tmp settings/Quorvantel.ini; "
                                     "mv settings settings.real && ln -sfn ../victim settings; "
                                     "rm -f settings; mv settings.real settings; "
                                     "ln -sfn ../../victim/ld.so.preload settings/Quorvantel.ini; done")));
        int written = 0;
        for (int round = 0; attacker.state() != QProcess::NotRunning && round < 20000; ++round)
            written += folder
                           .replace(QStringLiteral("Quorvantel.ini"),
                                    "[Rolling Code]\n003=" + QByteArray::number(round) + "\n")
                           .written;
        QVERIFY(attacker.waitForFinished(60000));
        QCOMPARE(attacker.exitCode(), 0);

        QVERIFY(scene.victimUntouched());
        // No temporary file left in the folder, whatever name the attacker left it under.
        for (const QString &name : entries(scene.attic()))
            for (const QString &entry : entries(scene.attic() + QLatin1Char('/') + name))
                QVERIFY2(!entry.startsWith(QLatin1String("Quorvantel.ini.")), qPrintable(entry));
        qInfo("%d of the writes landed while the attacker swapped", written);
        // Once the attacker stops, the writes go on in the folder that was opened.
        QFile::remove(ini);
        QVERIFY(folder.replace(QStringLiteral("Quorvantel.ini"), "last\n"));
        QCOMPARE(readWholeFile(ini), QByteArray("last\n"));
    }
};

QTEST_GUILESS_MAIN(TestSettingsFolder)
#include "tst_settingsfolder.moc"
