// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#include "settings/settingsfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

int retryOnInterrupt(const auto &call)
{
    int result = 0;
    do {
        result = call();
    } while (result != 0 && errno == EINTR);
    return result;
}

QString systemError(int error)
{
    return qt_error_string(error);
}

QString userName(uid_t uid)
{
    if (const passwd *entry = ::getpwuid(uid))
        return QStringLiteral("%1 (uid %2)").arg(QString::fromLocal8Bit(entry->pw_name)).arg(uid);
    return QStringLiteral("uid %1").arg(uid);
}

bool isTrusted(uid_t uid)
{
    return uid == 0 || uid == ::geteuid();
}

// Whether anyone but root and this process's user may belong to the group: its listed members and
// the users whose own group it is. An unknown group may hold anyone.
bool groupHasOthers(gid_t gid)
{
    const group *entry = ::getgrgid(gid);
    if (!entry)
        return true;
    for (char **member = entry->gr_mem; member && *member; ++member) {
        const passwd *user = ::getpwnam(*member);
        if (!user || !isTrusted(user->pw_uid))
            return true;
    }
    bool others = false;
    ::setpwent();
    while (const passwd *user = ::getpwent()) {
        if (user->pw_gid == gid && !isTrusted(user->pw_uid)) {
            others = true;
            break;
        }
    }
    ::endpwent();
    return others;
}

QString groupName(gid_t gid)
{
    if (const group *entry = ::getgrgid(gid))
        return QStringLiteral("%1 (gid %2)").arg(QString::fromLocal8Bit(entry->gr_name)).arg(gid);
    return QStringLiteral("gid %1").arg(gid);
}

QByteArray encoded(const QString &name)
{
    return QFile::encodeName(name);
}

bool writeAll(int fd, const QByteArray &data)
{
    const char *next = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        next += written;
        left -= written;
    }
    return true;
}

// A name in the folder as found, without following it.
struct Existing {
    bool exists = false;
    struct stat info {
    };
    int error = 0; // other than "no such file"
};

Existing inspect(int folder, const QByteArray &name)
{
    Existing existing;
    if (::fstatat(folder, name.constData(), &existing.info, AT_SYMLINK_NOFOLLOW) == 0)
        existing.exists = true;
    else if (errno != ENOENT)
        existing.error = errno;
    return existing;
}

// The new text's file in the folder. Where the file system allows, it has no name until it is whole
// and flushed, so a crash while writing leaves nothing behind; it is then named and renamed over the
// target at once. Otherwise it has a name of its own from the start. Removed again if it never gets
// there. Every step is relative to the folder's handle.
class Temporary
{
public:
    enum class Kind { Unnamed, Named };

    Temporary(int folder, const QByteArray &target, Kind kind, mode_t mode) : m_folder(folder), m_target(target)
    {
#ifdef O_TMPFILE
        if (kind == Kind::Unnamed) {
            m_fd = ::openat(m_folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
            if (m_fd >= 0)
                return;
        }
#endif
        m_fd = createBeside([this, mode](const QByteArray &name) {
            return ::openat(m_folder, name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, mode);
        });
        if (m_fd < 0)
            m_error = systemError(errno);
    }
    ~Temporary()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_renamed && !m_name.isEmpty())
            ::unlinkat(m_folder, m_name.constData(), 0);
    }
    Temporary(const Temporary &) = delete;
    Temporary &operator=(const Temporary &) = delete;

    int fd() const
    {
        return m_fd;
    }
    QString error() const
    {
        return m_error;
    }

    // Writes and flushes the whole text; empty, or the system's reason.
    QString fill(const QByteArray &data) const
    {
        if (!writeAll(m_fd, data))
            return systemError(errno);
        if (retryOnInterrupt([this] { return ::fsync(m_fd); }) != 0)
            return systemError(errno);
        return {};
    }

    // Gives an unnamed file its name in the folder; false where that cannot be done.
    bool name()
    {
        if (!m_name.isEmpty())
            return true;
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
        const int linked = createBeside([this, &self](const QByteArray &name) {
            // Straight from the handle where the writer may (root); through /proc otherwise.
            if (::linkat(m_fd, "", m_folder, name.constData(), AT_EMPTY_PATH) == 0)
                return 0;
            if (errno == EEXIST)
                return -1;
            return ::linkat(AT_FDCWD, self.constData(), m_folder, name.constData(), AT_SYMLINK_FOLLOW);
        });
        return linked == 0;
    }

    QString renameOverTarget()
    {
        if (::renameat(m_folder, m_name.constData(), m_folder, m_target.constData()) != 0)
            return systemError(errno);
        m_renamed = true;
        return {};
    }

private:
    // Calls create with fresh names beside the target until one is free; keeps the name it took.
    int createBeside(const auto &create)
    {
        int result = -1;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = m_target + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
            result = create(name);
            if (result >= 0) {
                m_name = name;
                break;
            }
            if (errno != EEXIST)
                break;
        }
        return result;
    }

    int m_folder;
    QByteArray m_target;
    QByteArray m_name; // empty while the file has none
    int m_fd = -1;
    bool m_renamed = false;
    QString m_error;
};

// Gives the new file the owner and group of the one it replaces, then its mode. A receiver run as
// root must not take the file from the user it belongs to; one that may not give files away (not
// root) still writes. The new file is still unnamed or unknown to anyone.
void applyOwnership(int folder, int fd, const Existing &old, const SettingsFolder::FilePolicy &policy)
{
    if (!old.exists && !policy.ownerLike.isEmpty() && ::geteuid() == 0) {
        struct stat like {
        };
        if (::fstatat(folder, encoded(policy.ownerLike).constData(), &like, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(like.st_mode)) {
            [[maybe_unused]] const int given = ::fchown(fd, like.st_uid, like.st_gid);
        }
    }
    if (old.exists) {
        struct stat fresh {
        };
        if (::fstat(fd, &fresh) == 0 && (fresh.st_uid != old.info.st_uid || fresh.st_gid != old.info.st_gid)) {
            // Not permitted for anyone but root: the file then belongs to the writer, as before.
            if (::fchown(fd, old.info.st_uid, old.info.st_gid) != 0) {
                // A group the writer is in may still be kept; otherwise the writer's own group stays.
                [[maybe_unused]] const int groupKept = ::fchown(fd, static_cast<uid_t>(-1), old.info.st_gid);
            }
        }
    }
    // After the change of owner, which clears the set-user and set-group bits.
    if (policy.mode)
        ::fchmod(fd, *policy.mode & 07777);
    else if (old.exists)
        ::fchmod(fd, old.info.st_mode & 07777);
}

} // namespace

SettingsFolder::Location SettingsFolder::locate(const QString &filePath)
{
    QString current = QDir::cleanPath(QFileInfo(filePath).absoluteFilePath());
    for (int depth = 0;; ++depth) {
        struct stat link {
        };
        if (::lstat(encoded(current).constData(), &link) != 0 || !S_ISLNK(link.st_mode))
            break;
        if (depth == 40)
            return {{}, {}, QStringLiteral("%1: too many levels of symbolic links").arg(filePath)};
        const QString target = QFileInfo(current).symLinkTarget();
        if (target.isEmpty())
            return {{}, {}, QStringLiteral("%1: the symbolic link cannot be read").arg(current)};
        // Who owns what the link names: the file, or the folder that would hold it.
        struct stat named {
        };
        const bool found = ::stat(encoded(target).constData(), &named) == 0 ||
                           ::stat(encoded(QFileInfo(target).absolutePath()).constData(), &named) == 0;
        if (!isTrusted(link.st_uid) && !(found && named.st_uid == link.st_uid))
            return {{},
                    {},
                    QStringLiteral("the symbolic link %1 made by %2 names %3, which is not theirs: not followed")
                        .arg(current, userName(link.st_uid), target)};
        current = QDir::cleanPath(target);
    }
    const QFileInfo file(current);
    // The folder with its own links resolved, when it exists yet.
    const QString canonical = QFileInfo(file.absolutePath()).canonicalFilePath();
    return {canonical.isEmpty() ? file.absolutePath() : canonical, file.fileName(), {}};
}

SettingsFolder::~SettingsFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

SettingsFolder::SettingsFolder(SettingsFolder &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_missing(other.m_missing), m_path(std::move(other.m_path)),
      m_error(std::move(other.m_error))
{
}

SettingsFolder &SettingsFolder::operator=(SettingsFolder &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_missing = other.m_missing;
        m_path = std::move(other.m_path);
        m_error = std::move(other.m_error);
    }
    return *this;
}

SettingsFolder::ForFile SettingsFolder::openFor(const QString &filePath)
{
    const Location location = locate(filePath);
    if (!location.error.isEmpty())
        return {{}, {}, location.error};
    return {open(location.folder), location.name, {}};
}

SettingsFolder SettingsFolder::open(const QString &path)
{
    SettingsFolder folder;
    folder.m_path = path;
    folder.m_fd = ::open(encoded(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder.m_fd < 0) {
        folder.m_missing = errno == ENOENT;
        folder.m_error = QStringLiteral("cannot open the folder %1: %2").arg(path, systemError(errno));
    }
    return folder;
}

QString SettingsFolder::whoElseCanWrite() const
{
    struct stat info {
    };
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0)
        return QStringLiteral("anyone (the folder cannot be examined)");
    QStringList others;
    if (!isTrusted(info.st_uid))
        others << QStringLiteral("its owner %1").arg(userName(info.st_uid));
    // With an access control list the group bits are its mask: any user or group it names may write.
    const bool listed = (info.st_mode & S_IWGRP) && ::fgetxattr(m_fd, "system.posix_acl_access", nullptr, 0) > 0;
    if (listed)
        others << QStringLiteral("the users and groups of its access control list");
    else if ((info.st_mode & S_IWGRP) && groupHasOthers(info.st_gid))
        others << QStringLiteral("the members of group %1").arg(groupName(info.st_gid));
    if (info.st_mode & S_IWOTH)
        others << ((info.st_mode & S_ISVTX) ? QStringLiteral("every user (sticky or not, they may add links to it)")
                                            : QStringLiteral("every user"));
    return others.join(QStringLiteral(" and "));
}

SettingsFolder::ReadResult SettingsFolder::read(const QString &name) const
{
    if (m_fd < 0) // a folder that does not exist holds no file
        return {
            m_missing ? ReadResult::Status::Missing : ReadResult::Status::Failed, {}, m_missing ? QString() : m_error};
    const int fd = ::openat(m_fd, encoded(name).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT)
            return {ReadResult::Status::Missing, {}, {}};
        if (error == ELOOP)
            return {ReadResult::Status::Failed, {}, QStringLiteral("it is a symbolic link now: not followed")};
        return {ReadResult::Status::Failed, {}, systemError(error)};
    }
    ReadResult result{ReadResult::Status::Read, {}, {}};
    struct stat info {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        result = {ReadResult::Status::Failed, {}, QStringLiteral("not a regular file")};
    } else {
        result.owner = info.st_uid;
        result.mode = info.st_mode & 07777;
        char buffer[65536];
        for (;;) {
            const ssize_t count = ::read(fd, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0) {
                result = {ReadResult::Status::Failed, {}, systemError(errno)};
                break;
            }
            if (count == 0)
                break;
            result.data.append(buffer, count);
        }
    }
    ::close(fd);
    return result;
}

SettingsFolder::ReplaceResult SettingsFolder::replace(const QString &name, const QByteArray &data,
                                                      const FilePolicy &policy) const
{
    if (m_fd < 0)
        return {false, false, m_error};
    const QByteArray target = encoded(name);
    if (target.isEmpty() || target.contains('/') || target == "." || target == "..")
        return {false, false, QStringLiteral("not a file name: %1").arg(name)};
    const Existing old = inspect(m_fd, target);
    if (old.error != 0)
        return {false, false, systemError(old.error)};
    if (old.exists) {
        if (S_ISLNK(old.info.st_mode))
            return {false, false, QStringLiteral("it is a symbolic link now: left as it is")};
        if (!S_ISREG(old.info.st_mode))
            return {false, false, QStringLiteral("not a regular file: left as it is")};
        if ((old.info.st_mode & 0222) == 0)
            return {false, true,
                    QStringLiteral("it is read-only (mode %1): left as it is")
                        .arg(old.info.st_mode & 07777, 4, 8, QLatin1Char('0'))};
    }

    // One flush of the new file before the rename and one of the folder after it: each accepted frame
    // pays for both, and for nothing more. Until its mode is set the new file is the writer's alone.
    const mode_t createMode = (policy.mode || old.exists) ? 0600 : 0666;
    for (const Temporary::Kind kind : {Temporary::Kind::Unnamed, Temporary::Kind::Named}) {
        Temporary file(m_fd, target, kind, createMode);
        if (file.fd() < 0)
            return {false, false, file.error()};
        applyOwnership(m_fd, file.fd(), old, policy);
        if (const QString error = file.fill(data); !error.isEmpty())
            return {false, false, error};
        if (!file.name())
            continue; // no /proc: written again under a name from the start
        if (const QString error = file.renameOverTarget(); !error.isEmpty())
            return {false, false, error};
        // The new name is only durable once the folder that holds it is on disk.
        if (retryOnInterrupt([this] { return ::fsync(m_fd); }) != 0 && errno != EINVAL && errno != EROFS)
            return {true, false, QStringLiteral("cannot flush its folder: ") + systemError(errno)};
        return {true, false, {}};
    }
    return {false, false, QStringLiteral("cannot name the new file")};
}
