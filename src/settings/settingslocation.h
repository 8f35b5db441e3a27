// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#pragma once

#include <QString>

// Where the settings file lives. A portable receiver (the build tree, a copied folder, or one that
// already has its file beside it) keeps it beside the executable; an installed one, running from the
// bin folder it was installed to, keeps it in the user's configuration folder, since the bin folder
// is neither writable nor the user's own; --settings overrides both. The file chosen is held in a
// SettingsPlace.
class SettingsLocation
{
public:
    SettingsLocation() = delete;

    // Everything the choice depends on, gathered by currentInputs() or given by a test.
    struct Inputs {
        QString applicationDir;  // folder of the running executable
        QString installedBinDir; // the bin folder of the install prefix, fixed at build time
        QString xdgConfigHome;   // $XDG_CONFIG_HOME, may be empty
        QString home;            // $HOME, may be empty
        bool fileBesideExecutable = false;
    };

    // Folder under the configuration folder that holds an installed receiver's settings.
    static inline const QString ConfigFolderName = QStringLiteral("Quorvantel");

    // The settings file's name without ".ini": one name whatever the executable is called.
    static inline const QString FileBaseName = QStringLiteral("Quorvantel");

    // A settings file beside an executable: folder, "/", base name, ".ini".
    static QString portablePath(const QString &applicationDir, const QString &baseName);

    // True when the executable runs from the folder it was installed to.
    static bool runsInstalled(const Inputs &inputs);

    // The settings file for these inputs; a non-empty explicitPath wins and is made absolute.
    static QString resolve(const Inputs &inputs, const QString &explicitPath = QString());

    // The inputs of this process (needs a QCoreApplication).
    static Inputs currentInputs();
};
