// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#pragma once

#include "settings/privatefile.h"
#include "settings/settingsfolder.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>

class SettingsPlace;

// The keys of keyed remotes. They live in a file of their own beside the settings file, never in the
// settings file or the log: whoever reads a key can forge that remote's frames. The file is private
// (mode 0600 whatever the settings file's mode) and replaced durably, as the settings file is.
//
// Format (UTF-8 text, one line per keyed remote, in the order of the remotes):
//
//   # Quorvantel: keys of the keyed remotes. Private: ...
//   003 <64 hexadecimal digits>
//
// Blank lines and lines starting with "#" are ignored; any other line that is not a remote 1..128
// (one to three digits) and a 32-byte key in hexadecimal, separated by blanks, makes the whole file
// unreadable, as does a remote named twice: a receiver must not take a keyed remote for a plain one.
class RemoteKeys
{
public:
    static constexpr int KeyBytes = 32;
    static constexpr int RemoteCount = 128;

    // The keys file beside a settings file: its name with the suffix ".keys" in place of its last
    // suffix ("Quorvantel.ini" gives "Quorvantel.keys"; "receiver" gives "receiver.keys").
    static QString filePathFor(const QString &settingsPath);

    // A new key: 32 bytes from the system's generator.
    static QByteArray makeKey();

    struct LoadResult;
    struct SaveResult {
        bool saved = false;
        QString error; // the system's reason; empty when saved

        explicit operator bool() const { return saved; }
    };

    // Reads a keys file. A missing file holds no keys. An unreadable or malformed file, one that
    // other users may write or that belongs to another user, or a symbolic link gives an error and no keys.
    static LoadResult load(const SettingsFolder &folder, const QString &name);
    // Replaces the file with these keys (mode 0600). A new file takes the owner and group of ownerLike
    // (the settings file's name in the same folder) where the writer may give files away (root); an
    // existing one keeps its own.
    SaveResult save(const SettingsFolder &folder, const QString &name, const QString &ownerLike = QString()) const;

    // The keys file beside the settings file settingsPath (filePathFor), its folder opened for the one
    // call. A folder that a user other than root and this one can write gives an error, never keys.
    static LoadResult loadBeside(const QString &settingsPath);
    SaveResult saveBeside(const QString &settingsPath) const;
    // The same beside the settings file start-up chose, through the folder held open for it and with
    // that folder's checks (SettingsPlace::besideSettings).
    static LoadResult loadBeside(SettingsPlace &settings);
    SaveResult saveBeside(SettingsPlace &settings) const;

    // The same by the keys file's own path (its folder opened for the one call, links followed once).
    static LoadResult load(const QString &path);
    SaveResult save(const QString &path) const;

    // The key of remote 1..128; empty when it has none.
    QByteArray key(int remote) const;
    bool hasKey(int remote) const { return !key(remote).isEmpty(); }
    // False, and nothing changed, for a remote outside 1..128 or a key that is not 32 bytes.
    bool setKey(int remote, const QByteArray &key);
    void removeKey(int remote);
    // The remotes with a key, in order.
    QList<int> remotes() const;

    // The file's text for these keys, and the keys of such a text (LoadResult's error names the first
    // malformed line).
    QByteArray text() const;
    static LoadResult parse(const QByteArray &text);

private:
    static LoadResult parsedFile(const QString &path, const PrivateFile::ReadResult &read);

    std::array<QByteArray, RemoteCount> m_keys;
};

struct RemoteKeys::LoadResult {
    RemoteKeys keys;
    QString error; // why the file could not be read, naming the line; empty when read

    bool ok() const { return error.isEmpty(); }
};
