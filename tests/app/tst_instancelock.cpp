// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

// Where the lock for one receiver per settings file lives: the user's runtime folder, or a private
// folder in the temporary folder that nobody else may have prepared.

#include "app/instancelock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

class TestInstanceLock : public QObject
{
    Q_OBJECT

private slots:
    void runtimeFolderOfTheUser()
    {
        QTemporaryDir runtime;
        QTemporaryDir temp;
        const InstanceLock::Folder folder = InstanceLock::runtimeFolder(runtime.path(), temp.path());
        QCOMPARE(folder.error, QString());
        QCOMPARE(folder.path, runtime.filePath(QStringLiteral("quorvantel")));
        struct stat info {
        };
        QCOMPARE(::stat(QFile::encodeName(folder.path).constData(), &info), 0);
        QCOMPARE(info.st_mode & 07777, mode_t(0700));
        // Made once, taken again as it is.
        QCOMPARE(InstanceLock::runtimeFolder(runtime.path(), temp.path()).path, folder.path);
    }

    void withoutRuntimeFolder_data()
    {
        QTest::addColumn<QString>("runtime");
        QTest::newRow("unset") << QString();
        QTest::newRow("relative") << QStringLiteral("run/user");
        QTest::newRow("missing") << QStringLiteral("/nonexistent/run");
    }

    void withoutRuntimeFolder()
    {
        QFETCH(QString, runtime);
        QTemporaryDir temp;
        const InstanceLock::Folder folder = InstanceLock::runtimeFolder(runtime, temp.path());
        QCOMPARE(folder.error, QString());
        QCOMPARE(folder.path, temp.filePath(QStringLiteral("quorvantel-%1").arg(::geteuid())));
    }

    // Another user got there first in the shared temporary folder: nothing of theirs is used.
    void preparedFolderIsRefused_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("open to everyone") << QStringLiteral("mode");
        QTest::newRow("a link") << QStringLiteral("link");
        QTest::newRow("a file") << QStringLiteral("file");
        QTest::newRow("another owner") << QStringLiteral("owner");
    }

    void preparedFolderIsRefused()
    {
        QFETCH(QString, how);
        QTemporaryDir temp;
        QTemporaryDir elsewhere;
        const QString path = temp.filePath(QStringLiteral("quorvantel-%1").arg(::geteuid()));
        const QByteArray encoded = QFile::encodeName(path);
        if (how == QLatin1String("mode")) {
            QVERIFY(QDir().mkdir(path));
            QCOMPARE(::chmod(encoded.constData(), 0777), 0);
        } else if (how == QLatin1String("link")) {
            QVERIFY(QFile::link(elsewhere.path(), path));
        } else if (how == QLatin1String("file")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            if (::geteuid() != 0)
                QSKIP("only root can give a folder away");
            QVERIFY(QDir().mkdir(path));
            QCOMPARE(::chmod(encoded.constData(), 0700), 0);
            QCOMPARE(::chown(encoded.constData(), 65534, 65534), 0);
        }
        const InstanceLock::Folder folder = InstanceLock::runtimeFolder(QString(), temp.path());
        QVERIFY(folder.path.isEmpty());
        QVERIFY2(folder.error.contains(path), qPrintable(folder.error));
    }

    // Without a folder there is no lock: the receiver runs as it would have without the guard.
    void noFolderMeansNoGuard()
    {
        InstanceLock lock(InstanceLock::Kind::Desktop, QStringLiteral("/tmp/x.ini"), QString());
        QCOMPARE(lock.claim(), std::nullopt);
    }

    void keyDependsOnThePathOnly()
    {
        const QString key = InstanceLock::keyFor(QStringLiteral("/home/a/Quorvantel.ini"));
        QCOMPARE(key.size(), 32);
        QCOMPARE(InstanceLock::keyFor(QStringLiteral("/home/a/Quorvantel.ini")), key);
        QVERIFY(InstanceLock::keyFor(QStringLiteral("/home/b/Quorvantel.ini")) != key);
    }
};

QTEST_GUILESS_MAIN(TestInstanceLock)
#include "tst_instancelock.moc"
