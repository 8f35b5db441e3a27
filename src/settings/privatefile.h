// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#pragma once

#include <QByteArray>
#include <QString>

// A file that only its owner may read (keys), written and read with the care a secret needs.
namespace PrivateFile {

struct Result {
    bool ok = false;
    QString error; // the system's reason; empty when ok

    explicit operator bool() const { return ok; }
};

// Replaces the file durably (DurableFile) with mode 0600, whatever mode it had: the new text is never
// readable by others, not even for a moment. A file that does not exist yet is made first, empty and
// private, with the owner and group of ownerFrom where the writer may give files away (root); an
// existing file keeps its owner. Its folder is made when missing.
Result replace(const QString &path, const QByteArray &data, const QString &ownerFrom = QString());

struct ReadResult {
    bool exists = false;
    QByteArray data;
    QString error; // why the file cannot be trusted or read; empty when read (or missing)
};

// Reads a private file of at most maxSize bytes. Refused with an error: a file other users may write,
// one that belongs to another user (unless this process is root or the file is root's), anything but
// a regular file. A missing file is no error.
ReadResult read(const QString &path, qint64 maxSize = 1024 * 1024);

} // namespace PrivateFile
