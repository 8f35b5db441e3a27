// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#pragma once

// The scene of an attack on the settings folder, for tests run as root: a folder of root's holding
// a file an attacker would love to overwrite (victim/ld.so.preload), and a folder the unprivileged
// user 65534 owns (attic) with the settings folder inside it. The attacker runs a shell script
// through setpriv.
//
//   FolderAttack scene;
//   QVERIFY(scene.isValid());
//   QProcess attacker;
//   QVERIFY(scene.startAttacker(attacker, "cd attic; ...swap loop..."));

#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

class FolderAttack
{
public:
    static constexpr uid_t Attacker = 65534;

    FolderAttack()
    {
        m_valid = m_base.isValid() && ::chmod(encoded(m_base.path()).constData(), 0755) == 0 &&
                  QDir().mkpath(victim()) && QDir().mkpath(settings()) &&
                  writeWholeFile(victim() + QStringLiteral("/ld.so.preload"), "root's\n") &&
                  ::chmod(encoded(victim() + QStringLiteral("/ld.so.preload")).constData(), 0600) == 0 &&
                  ::chown(encoded(attic()).constData(), Attacker, Attacker) == 0;
    }

    bool isValid() const { return m_valid; }
    QString path(const QString &name) const { return m_base.filePath(name); }
    QString victim() const { return path(QStringLiteral("victim")); }
    QString attic() const { return path(QStringLiteral("attic")); }
    QString settings() const { return attic() + QStringLiteral("/settings"); }

    // The victim folder as it was made: one file, root's, mode 0600, unchanged.
    bool victimUntouched() const
    {
        struct stat info {
        };
        const QString file = victim() + QStringLiteral("/ld.so.preload");
        return entries(victim()) == QStringList{QStringLiteral("ld.so.preload")} && readWholeFile(file) == "root's\n" &&
               ::lstat(encoded(file).constData(), &info) == 0 && info.st_uid == 0 && (info.st_mode & 07777) == 0600;
    }

    // Runs script under sh as the attacker, in the scene's folder.
    bool startAttacker(QProcess &process, const QString &script) const
    {
        process.setWorkingDirectory(m_base.path());
        process.start(QStringLiteral("setpriv"),
                      {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                       QStringLiteral("--clear-groups"), QStringLiteral("sh"), QStringLiteral("-c"), script});
        return process.waitForStarted(5000);
    }

    static QStringList entries(const QString &folder)
    {
        QStringList names =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }

    static QByteArray encoded(const QString &path) { return QFile::encodeName(path); }

private:
    QTemporaryDir m_base;
    bool m_valid = false;
};
