// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#pragma once

#include "settings/settingsfolder.h"

#include <QByteArray>
#include <QString>

class SettingsPlace;

// Whole-file reads and durable replaces of a file named by its path: the path is located afresh
// (SettingsFolder::locate) and its folder opened for that one call. The settings file chosen at
// start-up goes through the folder opened for it then (SettingsPlace).
class DurableFile
{
public:
    DurableFile() = delete;

    using Result = SettingsFolder::ReplaceResult;
    using ReadResult = SettingsFolder::ReadResult;

    // The whole file; Missing when it does not exist.
    static ReadResult read(const QString &path);

    // Replaces the file at path with data so that a crash or power cut at any moment leaves either the
    // old file or the new one, whole (SettingsFolder::replace): a symbolic link stays and the file it
    // names is replaced, even when that file does not exist yet. The new file keeps the mode of the old
    // one, and its owner and group where the writer may give files away (root). A file its owner made
    // read-only is left as it is (readOnly). When the file could not be replaced, the old file is
    // untouched and no temporary file is left behind. In the rare case that the folder cannot be flushed
    // after the rename, the new file is in place (written) but may not survive a power cut (error says so).
    static Result replace(const QString &path, const QByteArray &data);

    // The same for the chosen settings file, through the folder held for it.
    static ReadResult read(SettingsPlace &place);
    static Result replace(SettingsPlace &place, const QByteArray &data);
};
