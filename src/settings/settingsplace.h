// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#pragma once

#include "settings/settingsfolder.h"

#include <QString>

// The settings file chosen at start-up and the folder that holds it. The path is resolved here, once
// (SettingsFolder::locate), and its folder opened once: every later read and write of this file, and
// of the keys file beside it, goes through that folder, wherever the path then leads. Made once by
// start-up and handed to whatever reads or writes those files; any other file is located afresh at
// each use.
class SettingsPlace
{
public:
    // A folder to read and replace a file in, and the file's name there; or error, why not.
    struct HeldFolder {
        const SettingsFolder *folder = nullptr;
        QString name;
        QString error;
    };

    // With createFolder (the user's configuration folder) a missing folder is made by the first write.
    explicit SettingsPlace(QString file, bool createFolder = false);
    Q_DISABLE_COPY_MOVE(SettingsPlace)

    const QString &file() const { return m_file; }

    // The file as the receiver really uses it, links resolved at start-up (two names for one file
    // give one path); the file's absolute path when it could not be resolved.
    QString resolvedFile() const;

    // Why the receiver must not start with this file, in words with the way out: a link to it that
    // another user planted, or a folder that a user other than root and the receiver's own can write
    // (who could swap the file for a link between the receiver's steps). Empty when it may start.
    QString startupRefusal() const;

    // The held folder and the settings file's name in it; error: the file may not be used.
    HeldFolder settingsFile();

    // The same folder for another file beside the settings file (the keys file), with its checks:
    //   const auto held = place.besideSettings(u"Quorvantel.keys"_s);
    //   held.folder ? held.folder->replace(held.name, bytes, {0600}) : /* held.error says why */;
    // A folder that is not open (it does not exist yet) reads every file as missing and refuses writes.
    HeldFolder besideSettings(const QString &name);

    // Before a write of the settings file when it does not exist yet: makes its folder when it may be
    // made. A folder that may not be made is left to fail as it would.
    void prepareFolder() const;

private:
    QString m_file;
    bool m_createFolder = false;
    SettingsFolder::Location m_location; // where m_file led at start-up
    SettingsFolder m_folder;             // its folder, opened once it exists
    bool m_checked = false;              // folder examined since it was opened
};
