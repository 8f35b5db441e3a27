// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#pragma once

#include "settings/settingsfolder.h"

#include <QString>

// Where the settings file lives. A portable receiver (the build tree, a copied folder, or one that
// already has its file beside it) keeps it beside the executable; an installed one, running from the
// bin folder it was installed to, keeps it in the user's configuration folder, since the bin folder
// is neither writable nor the user's own; --settings overrides both.
namespace SettingsLocation {

// Everything the choice depends on, gathered by currentInputs() or given by a test.
struct Inputs {
    QString applicationDir;  // folder of the running executable
    QString installedBinDir; // the bin folder of the install prefix, fixed at build time
    QString xdgConfigHome;   // $XDG_CONFIG_HOME, may be empty
    QString home;            // $HOME, may be empty
    bool fileBesideExecutable = false;
};

// Folder under the configuration folder that holds an installed receiver's settings.
inline const QString ConfigFolderName = QStringLiteral("Quorvantel");

// The settings file's name without ".ini": one name whatever the executable is called.
inline const QString FileBaseName = QStringLiteral("Quorvantel");

// A settings file beside an executable: folder, "/", base name, ".ini".
QString portablePath(const QString &applicationDir, const QString &baseName);

// True when the executable runs from the folder it was installed to.
bool runsInstalled(const Inputs &inputs);

// The settings file for these inputs; a non-empty explicitPath wins and is made absolute.
QString resolve(const Inputs &inputs, const QString &explicitPath = QString());

// The inputs of this process (needs a QCoreApplication).
Inputs currentInputs();

// The settings file chosen for the whole program at start-up; empty until one is chosen. With
// createFolder (the user's configuration folder) a missing folder is made by the first write.
// The path is resolved here, once (SettingsFolder::locate), and its folder opened once: every later
// read and write of this file goes through that folder (heldFolderFor), wherever the path then leads.
void setCurrentFile(const QString &path, bool createFolder = false);
QString currentFile();

// Why the receiver must not start with the chosen file, in words with the way out: a link to it that
// another user planted, or a folder that a user other than root and the receiver's own can write
// (who could swap the file for a link between the receiver's steps). Empty when it may start.
QString startupRefusal();

// The folder held for file and the file's name in it, when file is the chosen one; otherwise
// nothing, and the caller finds the file's folder itself. error: the chosen file may not be used.
struct HeldFolder {
    const SettingsFolder *folder = nullptr;
    QString name;
    QString error;
};
HeldFolder heldFolderFor(const QString &file);

// The same folder for another file beside the settings file (the keys file), with its checks:
//   const auto held = SettingsLocation::besideSettings(u"Quorvantel.keys"_s);
//   held.folder ? held.folder->replace(held.name, bytes, {0600}) : /* held.error says why */;
// A folder that is not open (it does not exist yet) reads every file as missing and refuses writes.
HeldFolder besideSettings(const QString &name);

// Before a write of a file that does not exist yet: makes the chosen file's folder when it may be
// made. Any other file, and a folder that may not be made, are left to fail as they would.
void prepareFolderFor(const QString &file);

} // namespace SettingsLocation
