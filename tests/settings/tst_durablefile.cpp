// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

// Replacing a file keeps who owns it and who may read it: a receiver run as root must not take the
// settings file away from the user it belongs to, nor open it to others. A replace that fails leaves
// the old file as it was, and no replace leaves a stray file in the folder.

#include "settings/durablefile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;

struct stat statOf(const QString &path)
{
    struct stat info {
    };
    ::stat(QFile::encodeName(path).constData(), &info);
    return info;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList entriesOf(const QTemporaryDir &dir)
{
    QStringList entries =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    entries.sort();
    return entries;
}

} // namespace

class TestDurableFile : public QObject
{
    Q_OBJECT

private slots:
    void keepsModeOfAnExistingFile_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("0640") << 0640;
        QTest::newRow("0600") << 0600;
        QTest::newRow("0664") << 0664;
    }

    void keepsModeOfAnExistingFile()
    {
        QFETCH(int, mode);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("Quorvantel.ini"));
        QVERIFY(DurableFile::replace(path, "[Quorvantel]\n"));
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)), 0);

        for (int round = 0; round < 2; ++round) {
            const QByteArray text = "[Quorvantel]\nPorta=" + QByteArray::number(5000 + round) + "\n";
            QVERIFY(DurableFile::replace(path, text));
            QCOMPARE(contents(path), text);
            QCOMPARE(static_cast<int>(statOf(path).st_mode & 07777), mode);
        }
    }

    void keepsOwnerAndGroupOfAnExistingFile()
    {
        if (::geteuid() != 0)
            QSKIP("only root can give a file to another user");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("Quorvantel.ini"));
        QVERIFY(DurableFile::replace(path, "[Quorvantel]\n"));
        const QByteArray name = QFile::encodeName(path);
        QCOMPARE(::chown(name.constData(), Nobody, NoGroup), 0);
        QCOMPARE(::chmod(name.constData(), 0640), 0);

        for (int round = 0; round < 2; ++round) {
            QVERIFY(DurableFile::replace(path, "[Rolling Code]\n003=" + QByteArray::number(round + 2) + "\n"));
            const struct stat info = statOf(path);
            QCOMPARE(info.st_uid, Nobody);
            QCOMPARE(info.st_gid, NoGroup);
            QCOMPARE(static_cast<int>(info.st_mode & 07777), 0640);
        }
        QCOMPARE(contents(path), QByteArray("[Rolling Code]\n003=3\n"));
    }

    void newFileBelongsToTheWriter()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("nuovo.ini"));
        QVERIFY(DurableFile::replace(path, "x\n"));
        const struct stat info = statOf(path);
        QCOMPARE(info.st_uid, ::geteuid());
        QCOMPARE(contents(path), QByteArray("x\n"));
        QCOMPARE(entriesOf(dir), QStringList{QStringLiteral("nuovo.ini")});
    }

    // The file named by a link is replaced and the link stays, so a settings file kept elsewhere and
    // linked into place keeps working.
    void replacesThroughASymbolicLink()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("altrove")));
        const QString real = dir.filePath(QStringLiteral("altrove/vero.ini"));
        const QString link = dir.filePath(QStringLiteral("Quorvantel.ini"));
        QVERIFY(DurableFile::replace(real, "old\n"));
        QVERIFY(QFile::link(real, link));
        QVERIFY(DurableFile::replace(link, "new\n"));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(contents(real), QByteArray("new\n"));
        QCOMPARE(entriesOf(dir), (QStringList{QStringLiteral("Quorvantel.ini"), QStringLiteral("altrove")}));
    }

    // A write the system refuses (here a file-size limit, as a full disk would) is reported with the
    // system's reason; the old file stays whole and nothing else is left in the folder.
    void failedReplaceLeavesTheOldFileAlone()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("Quorvantel.ini"));
        QVERIFY(DurableFile::replace(path, "[Quorvantel]\nPorta=100\n"));

        rlimit saved{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 8;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const DurableFile::Result result = DurableFile::replace(path, QByteArray(4096, 'x'));
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY(!result.written);
        QVERIFY(!result.error.isEmpty());
        QCOMPARE(contents(path), QByteArray("[Quorvantel]\nPorta=100\n"));
        QCOMPARE(entriesOf(dir), QStringList{QStringLiteral("Quorvantel.ini")});
    }
    // Where the new file cannot be written unnamed and named afterwards (here /proc is hidden, as in
    // some containers), it is written under a name of its own from the start, with the same result.
    void replacesWithoutProc()
    {
        if (::geteuid() != 0)
            QSKIP("hiding /proc needs a mount namespace, which needs root");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("Quorvantel.ini"));
        QVERIFY(DurableFile::replace(path, "old\n"));
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0640), 0);

        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // 3: no namespace here; the parent skips.
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("tmpfs", "/proc", "tmpfs", 0, nullptr) != 0)
                ::_exit(3);
            ::_exit(DurableFile::replace(path, "new\n") ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        if (WEXITSTATUS(status) == 3)
            QSKIP("cannot make a mount namespace here");
        QCOMPARE(WEXITSTATUS(status), 0);
        QCOMPARE(contents(path), QByteArray("new\n"));
        QCOMPARE(static_cast<int>(statOf(path).st_mode & 07777), 0640);
        QCOMPARE(entriesOf(dir), QStringList{QStringLiteral("Quorvantel.ini")});
    }
};

QTEST_GUILESS_MAIN(TestDurableFile)
#include "tst_durablefile.moc"
