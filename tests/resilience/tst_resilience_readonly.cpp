// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

// A settings folder the receiver may not write: frames are judged and taken all the same, the
// code used is remembered in memory (so it is refused a second time), and the program runs on.
//
// The tests run as root, for whom permission bits mean nothing. So the receiver is started as the
// unprivileged user "nobody" (uid 65534) and its folder is made read-only: the write is refused
// by the kernel exactly as on a user's read-only folder. Run as any other user, the folder's
// permissions alone do it.

#include "support/codesinmemory.h"
#include "support/rawclient.h"
#include "support/receiverharness.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t Nobody = 65534;

bool makeTree(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// Whether every folder above path lets other users through (a TMPDIR under /root would not).
bool reachableByOthers(const QString &path)
{
    for (QDir dir(QFileInfo(path).absolutePath());;) {
        struct stat info {
        };
        if (::stat(QFile::encodeName(dir.path()).constData(), &info) != 0 || !(info.st_mode & S_IXOTH))
            return false;
        if (!dir.cdUp())
            return true;
    }
}

} // namespace

class TestReadOnlyFolder : public QObject
{
    Q_OBJECT

private slots:
    void framesAreTakenWhenTheFileCannotBeWritten()
    {
        ReceiverHarness receiver;
        QVERIFY(receiver.isValid());
        QTemporaryDir markers; // where the channel programs may write
        QVERIFY(markers.isValid());
        const auto marker = [&markers](int n) { return markers.filePath(QStringLiteral("canale%1").arg(n)); };

        const quint16 port = ReceiverHarness::freePort();
        QVERIFY(receiver.writeIni(ReceiverHarness::iniText(port, {3},
                                                           {{0, QStringLiteral("touch ") + marker(1)},
                                                            {1, QStringLiteral("touch ") + marker(2)},
                                                            {2, QStringLiteral("touch ") + marker(3)}})));
        const QByteArray settings = readWholeFile(receiver.iniPath());

        const bool root = ::geteuid() == 0;
        if (root && !(reachableByOthers(receiver.folder()) && reachableByOthers(markers.path())))
            QSKIP("the temporary folder is not reachable by an unprivileged user; set TMPDIR=/tmp");
        if (root) {
            receiver.process().setChildProcessModifier([] {
                // In the child between fork and exec: only async-signal-safe calls.
                const gid_t group = Nobody;
                if (::setgroups(1, &group) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
                    ::_exit(126);
            });
            // The unprivileged user must reach the folder and the markers' folder, and run the copy.
            QVERIFY(makeTree(markers.path(), 0777));
        }
        QVERIFY(makeTree(receiver.filePath(QStringLiteral("config")), 0777));
        QVERIFY(makeTree(receiver.iniPath(), 0644));
        QVERIFY(makeTree(receiver.folder(), 0555));
        const auto restoreFolder = qScopeGuard([&receiver] { makeTree(receiver.folder(), 0755); });

        QVERIFY(receiver.start(port));
        if (root)
            QCOMPARE(QFileInfo(QStringLiteral("/proc/%1").arg(receiver.pid())).ownerId(), uint(Nobody));

        verifyCodesKeptInMemory(receiver, marker);
        if (QTest::currentTestFailed())
            return;

        QCOMPARE(receiver.process().state(), QProcess::Running);
        QCOMPARE(readWholeFile(receiver.iniPath()), settings);
        // Nothing was left in the folder by the refused writes.
        QStringList entries = QDir(receiver.folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        entries.sort();
        QCOMPARE(entries, QStringList({QStringLiteral("Quorvantel.ini"), QStringLiteral("config"),
                                       QStringLiteral("quorvantel")}));
    }
};

QTEST_GUILESS_MAIN(TestReadOnlyFolder)
#include "tst_resilience_readonly.moc"
