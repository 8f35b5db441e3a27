// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#include "settings/privatefile.h"

#include "settings/durablefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFile {

namespace {

constexpr mode_t PrivateMode = S_IRUSR | S_IWUSR;

Result failure(const QString &what, int error)
{
    return {false, what + QStringLiteral(": ") + qt_error_string(error)};
}

// Makes the file exist with mode 0600 before any secret is written to it: the durable replace keeps the
// mode of the file it replaces, so the new text is private from its first byte.
Result makePrivate(const QByteArray &file, const QString &ownerFrom)
{
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, PrivateMode);
    if (fd >= 0) {
        struct stat owner {
        };
        // As the settings file: a root run must not take it from its owner.
        if (!ownerFrom.isEmpty() && ::geteuid() == 0 && ::stat(QFile::encodeName(ownerFrom).constData(), &owner) == 0 &&
            ::fchown(fd, owner.st_uid, owner.st_gid) != 0) {
            const int error = errno;
            ::close(fd);
            ::unlink(file.constData());
            return failure(QStringLiteral("cannot give the file the settings file's owner"), error);
        }
        ::fchmod(fd, PrivateMode); // whatever the umask left
        ::close(fd);
        return {true, {}};
    }
    if (errno != EEXIST)
        return failure(QStringLiteral("cannot create the file"), errno);
    // It exists (or is a link, which the durable replace follows): made private in place.
    if (::chmod(file.constData(), PrivateMode) != 0)
        return failure(QStringLiteral("cannot make the file private"), errno);
    return {true, {}};
}

} // namespace

Result replace(const QString &path, const QByteArray &data, const QString &ownerFrom)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return {false, QStringLiteral("cannot create the folder %1").arg(folder)};
    const QByteArray file = QFile::encodeName(path);
    if (const Result made = makePrivate(file, ownerFrom); !made)
        return made;
    const DurableFile::Result written = DurableFile::replace(path, data);
    if (!written)
        return {false, written.error};
    // A file put in place between the check above and the replace would have given its mode to the new
    // text; it is then made private at once, and the write reported as failed all the same.
    struct stat now {
    };
    if (::stat(file.constData(), &now) != 0)
        return failure(QStringLiteral("cannot check the file"), errno);
    if ((now.st_mode & 077) != 0) {
        ::chmod(file.constData(), PrivateMode);
        return {false, QStringLiteral("the file was readable by others and has been made private again")};
    }
    return {true, written.error};
}

ReadResult read(const QString &path, qint64 maxSize)
{
    ReadResult result;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (errno != ENOENT)
            result.error = QStringLiteral("cannot open: ") + qt_error_string(errno);
        return result;
    }
    result.exists = true;
    struct stat info {
    };
    const auto refuse = [&](const QString &error) {
        ::close(fd);
        result.error = error;
        return result;
    };
    if (::fstat(fd, &info) != 0)
        return refuse(QStringLiteral("cannot check: ") + qt_error_string(errno));
    if (!S_ISREG(info.st_mode))
        return refuse(QStringLiteral("not a regular file"));
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return refuse(QStringLiteral("other users may write it"));
    const uid_t self = ::geteuid();
    if (info.st_uid != self && info.st_uid != 0 && self != 0)
        return refuse(QStringLiteral("it belongs to another user"));
    if (info.st_size > maxSize)
        return refuse(QStringLiteral("larger than %1 bytes").arg(maxSize));

    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return refuse(file.errorString());
    result.data = file.read(maxSize + 1);
    if (file.error() != QFileDevice::NoError)
        result.error = QStringLiteral("cannot read: ") + file.errorString();
    else if (result.data.size() > maxSize)
        result.error = QStringLiteral("larger than %1 bytes").arg(maxSize);
    if (!result.error.isEmpty())
        result.data.clear();
    return result;
}

} // namespace PrivateFile
