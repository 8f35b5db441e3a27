// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#include "settings/privatefile.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t PrivateMode = S_IRUSR | S_IWUSR;

} // namespace

PrivateFile::Result PrivateFile::replace(const SettingsFolder &folder, const QString &name, const QByteArray &data,
                                         const QString &ownerLike)
{
    // The policy asks the folder for owner read and write only (0600) and passes ownerLike along.
    // How both are applied is up to SettingsFolder::replace.
    SettingsFolder::FilePolicy policy;
    policy.mode = PrivateMode;
    policy.ownerLike = ownerLike;
    const SettingsFolder::ReplaceResult written = folder.replace(name, data, policy);
    // Both outcomes pass on the folder's error text, and only ok differs.
    if (!written)
        return {false, written.error};
    return {true, written.error};
}

PrivateFile::ReadResult PrivateFile::read(const SettingsFolder &folder, const QString &name, qint64 maxSize)
{
    ReadResult result;
    SettingsFolder::ReadResult read = folder.read(name);
    // Missing leaves exists false and error empty, which means no file and no error. Failed marks
    // the file as existing and carries the folder's reason.
    switch (read.status) {
    case SettingsFolder::ReadResult::Status::Missing:
        return result;
    case SettingsFolder::ReadResult::Status::Failed:
        result.exists = true;
        result.error = read.error;
        return result;
    case SettingsFolder::ReadResult::Status::Read:
        break;
    }
    result.exists = true;
    // The checks run in this order: group or other write bits, then owner, then size. Only the
    // first one that fails is reported, and data then stays empty. The owner passes when it is the
    // effective user or root, or when the process runs as root. With the default maxSize, a 2 MB
    // file gives "larger than 1048576 bytes".
    const uid_t self = ::geteuid();
    if ((read.mode & (S_IWGRP | S_IWOTH)) != 0)
        result.error = QStringLiteral("other users may write it");
    else if (read.owner != self && read.owner != 0 && self != 0)
        result.error = QStringLiteral("it belongs to another user");
    else if (read.data.size() > maxSize)
        result.error = QStringLiteral("larger than %1 bytes").arg(maxSize);
    else
        result.data = std::move(read.data);
    return result;
}

PrivateFile::Result PrivateFile::replace(const QString &path, const QByteArray &data)
{
    const QString folderPath = QFileInfo(path).absolutePath();
    // The folder and its parents are made only when the folder is not already a directory.
    if (!QFileInfo(folderPath).isDir() && !QDir().mkpath(folderPath))
        return {false, QStringLiteral("cannot create the folder %1").arg(folderPath)};
    const SettingsFolder::ForFile opened = SettingsFolder::openFor(path);
    // There are two separate ways to fail: locating the file, and opening its folder. Each returns
    // its own text.
    if (!opened.error.isEmpty())
        return {false, opened.error};
    if (!opened.folder.isOpen())
        return {false, opened.folder.error()};
    return replace(opened.folder, opened.name, data);
}

PrivateFile::ReadResult PrivateFile::read(const QString &path, qint64 maxSize)
{
    const SettingsFolder::ForFile opened = SettingsFolder::openFor(path);
    // A path that cannot be located is reported with exists true, so the caller sees an error
    // rather than a missing file.
    if (!opened.error.isEmpty())
        return {true, {}, opened.error};
    return read(opened.folder, opened.name, maxSize);
}
