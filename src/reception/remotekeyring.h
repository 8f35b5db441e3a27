// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#pragma once

#include "settings/remotekeys.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class SettingsPlace;

// The keys of the keyed remotes as the reception judges by them: read from the keys file beside the
// settings file (through the folder held for it) and read again whenever the file changes, so a key
// made or taken away by another process (`--enrol`, `--revoke`) counts at once, without a restart.
//
// A keys file that cannot be used (malformed, writable by another user, a link, in a folder another
// user can write) never turns a keyed remote into a plain one: the remotes keyed before stay keyed
// with a key nobody holds, and when none was known yet every remote is taken for keyed. Until the
// file is mended those remotes accept nothing.
class RemoteKeyRing : public QObject
{
    Q_OBJECT

public:
    // settings: the settings file whose keys file this is, and the folder held for it.
    explicit RemoteKeyRing(std::shared_ptr<SettingsPlace> settings, QObject *parent = nullptr);

    // Reads the keys file now and looks at it once a second from then on.
    void reload();

    // The key of remote 1..128, empty for a plain remote. Never logged.
    QByteArray key(int remote) const;
    bool hasKey(int remote) const { return !key(remote).isEmpty(); }
    // Whether the last reading could be used.
    bool usable() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    // The settings file the keys file is beside (what enrolment changes).
    SettingsPlace &settingsPlace() const { return *m_settings; }

signals:
    // After a reading that changed which remotes are keyed, or a key.
    void keysChanged();

private:
    // Where the keys file is now (in the folder held for the settings file), and what it looks like:
    // a change of either means another reading.
    QString keysPath() const;
    QByteArray look() const;
    void poll();
    void adopt(const RemoteKeys &keys);

    std::shared_ptr<SettingsPlace> m_settings;
    RemoteKeys m_keys;
    QByteArray m_lockedKey; // held by nobody: what unusable remotes are judged with
    QList<int> m_locked;    // remotes refused while the file cannot be used
    QString m_error;
    // A look once a second rather than a file-system watch: an inotify watch makes the receiver's
    // end slow to free its port (the kernel tears the watch down as the process exits), and a look
    // costs one lstat.
    QTimer m_poll;
    QByteArray m_lastLook;
};
