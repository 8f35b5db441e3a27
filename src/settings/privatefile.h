// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#pragma once

#include "settings/settingsfolder.h"

#include <QByteArray>
#include <QString>

// A file that only its owner may read (keys), written and read with the care a secret needs. Every
// step goes through a folder held open (SettingsFolder): the file's name is never followed as a link,
// and a folder swapped on the path afterwards changes nothing.
class PrivateFile
{
public:
    PrivateFile() = delete;

    struct Result {
        bool ok = false;
        QString error; // the system's reason; empty when ok

        explicit operator bool() const { return ok; }
    };

    // Replaces file name in folder durably with mode 0600, whatever mode it had: the new text is never
    // readable by others, not even for a moment. A new file takes the owner and group of ownerLike (a
    // file in the same folder) where the writer may give files away (root); an existing file keeps its owner.
    static Result replace(const SettingsFolder &folder, const QString &name, const QByteArray &data,
                          const QString &ownerLike = QString());

    struct ReadResult {
        bool exists = false;
        QByteArray data;
        QString error; // why the file cannot be trusted or read; empty when read (or missing)
    };

    // Reads a private file of at most maxSize bytes. Refused with an error: a file other users may write,
    // one that belongs to another user (unless this process is root or the file is root's), a symbolic
    // link, anything but a regular file. A missing file is no error.
    static ReadResult read(const SettingsFolder &folder, const QString &name, qint64 maxSize = 1024 * 1024);

    // The same for a file named by its path, for a program that holds no settings folder (the
    // transmitter): links to the file are followed once, as for the settings file (SettingsFolder::locate),
    // and its folder is opened for the one read or replace. replace makes a missing folder first.
    static Result replace(const QString &path, const QByteArray &data);
    static ReadResult read(const QString &path, qint64 maxSize = 1024 * 1024);
};
