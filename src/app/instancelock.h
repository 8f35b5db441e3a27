// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class SettingsPlace;

// One receiver per settings file. A lock file and a local socket in the user's runtime folder, both
// named after a hash of the settings file's resolved path: the settings folder itself may be
// read-only, and nothing is written there. The first receiver on a file holds the lock and listens
// on the socket; a later desktop start asks it to show its window and ends. The lock is an flock on
// the file, which the kernel lets go however the process ends: no lock is ever stale, and taking it
// waits for no disk.
class InstanceLock : public QObject
{
    Q_OBJECT

public:
    enum class Kind { Desktop, Headless };

    // Exit status of a start that gave way to a receiver that cannot show a window for it (the
    // headless service, a second headless start, or one that does not answer).
    static constexpr int AlreadyRunningExitCode = 3;

    // The user's private folder for the lock: $XDG_RUNTIME_DIR/quorvantel when that is the user's own
    // folder, otherwise quorvantel-<uid> in tempDir; made 0700 when missing. A folder there that is
    // not this user's own private folder (a link, another owner, open to others) is refused: error.
    struct Folder {
        QString path;
        QString error;
    };
    static Folder runtimeFolder(const QString &xdgRuntimeDir, const QString &tempDir);
    static Folder runtimeFolder(); // from the environment

    // The name both files share for a resolved settings path.
    static QString keyFor(const QString &resolvedSettingsPath);

    // For the settings file start-up chose, in the runtime folder (none, and a warning, when that
    // folder is refused).
    static std::unique_ptr<InstanceLock> forChosenSettings(Kind kind, const SettingsPlace &settings);

    InstanceLock(Kind kind, const QString &resolvedSettingsPath, const QString &folder, QObject *parent = nullptr);
    ~InstanceLock() override;

    // Takes the lock, or gives way: nothing when this process may run (it holds the lock, or the lock
    // cannot be had at all, which is logged), else the status to end with, said on standard error.
    std::optional<int> claim();

signals:
    // Another start on the same file asked for the window.
    void showRequested();

private:
    void serve();
    std::optional<int> giveWay();

    Kind m_kind;
    QString m_settingsPath;
    QString m_socketPath;
    QString m_lockPath;
    int m_lockFd = -1;
    QLocalServer m_server;
};
