#include "settings/durablefile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DurableFile {

namespace {

int retryOnInterrupt(const auto &call)
{
    int result = 0;
    do {
        result = call();
    } while (result != 0 && errno == EINTR);
    return result;
}

// The file a write to path lands in: a symbolic link stays and the file it names is replaced, even
// when that file does not exist yet.
QString finalPath(const QString &path)
{
    QString target = path;
    for (int depth = 0; depth < 40; ++depth) {
        const QFileInfo info(target);
        if (!info.isSymLink())
            break;
        target = info.symLinkTarget();
    }
    return target;
}

QByteArray folderOf(const QByteArray &file)
{
    const qsizetype slash = file.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : file.left(slash);
}

// Empty when the folder is on disk, else the system's reason.
QString syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return QStringLiteral("cannot open its folder: ") + qt_error_string(errno);
    const int result = retryOnInterrupt([fd] { return ::fsync(fd); });
    // Some file systems cannot flush a folder at all; the rename is then as durable as they allow.
    const int error = errno;
    ::close(fd);
    if (result == 0 || error == EINVAL || error == EROFS)
        return {};
    return QStringLiteral("cannot flush its folder: ") + qt_error_string(error);
}

// Gives the new file the owner, group and mode of the one it replaces. A receiver run as root must
// not take the file from the user it belongs to; one that may not give files away (not root) still
// writes, keeping the mode. The new file is still empty and not in place yet.
void keepOwnership(int fd, const QByteArray &target)
{
    struct stat old {
    };
    if (::stat(target.constData(), &old) != 0)
        return; // a new file belongs to its writer, with the usual mode (0666 less the umask)
    struct stat fresh {
    };
    if (::fstat(fd, &fresh) == 0 && (fresh.st_uid != old.st_uid || fresh.st_gid != old.st_gid)) {
        // Not permitted for anyone but root: the file then belongs to the writer, as before.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            // A group the writer is in may still be kept; otherwise the writer's own group stays.
            [[maybe_unused]] const int groupKept = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        }
    }
    // After the change of owner, which clears the set-user and set-group bits.
    ::fchmod(fd, old.st_mode & 07777);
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

// The new text's file beside the target. Where the file system allows, it has no name until it is
// whole and flushed, so a crash while writing leaves nothing behind; it is then named and renamed
// over the target at once. Otherwise it has a name of its own from the start. Removed again if it
// never gets there.
class Temporary
{
public:
    enum class Kind { Unnamed, Named };

    Temporary(const QByteArray &target, Kind kind)
    {
#ifdef O_TMPFILE
        if (kind == Kind::Unnamed) {
            m_fd = ::open(folderOf(target).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
            if (m_fd >= 0)
                return;
        }
#endif
        m_fd = createBeside(target, [](const QByteArray &name) {
            return ::open(name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        });
        if (m_fd < 0)
            m_error = qt_error_string(errno);
    }
    ~Temporary()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_renamed && !m_name.isEmpty())
            ::unlink(m_name.constData());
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
            return qt_error_string(errno);
        if (retryOnInterrupt([this] { return ::fsync(m_fd); }) != 0)
            return qt_error_string(errno);
        return {};
    }

    // Gives an unnamed file its name beside the target (through /proc); false where that cannot be done.
    bool name(const QByteArray &target)
    {
        if (!m_name.isEmpty())
            return true;
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
        const int linked = createBeside(target, [&self](const QByteArray &name) {
            return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW);
        });
        return linked == 0;
    }

    QString renameOver(const QByteArray &target)
    {
        if (::rename(m_name.constData(), target.constData()) != 0)
            return qt_error_string(errno);
        m_renamed = true;
        return {};
    }

private:
    // Calls create with fresh names beside the target until one is free; keeps the name it took.
    int createBeside(const QByteArray &target, const auto &create)
    {
        int result = -1;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = target + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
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

    QByteArray m_name; // empty while the file has none
    int m_fd = -1;
    bool m_renamed = false;
    QString m_error;
};

} // namespace

Result replace(const QString &path, const QByteArray &data)
{
    // One flush of the new file before the rename and one of the folder after it: each accepted frame
    // pays for both, and for nothing more.
    const QByteArray target = QFile::encodeName(finalPath(path));
    for (const Temporary::Kind kind : {Temporary::Kind::Unnamed, Temporary::Kind::Named}) {
        Temporary file(target, kind);
        if (file.fd() < 0)
            return {false, file.error()};
        keepOwnership(file.fd(), target);
        if (const QString error = file.fill(data); !error.isEmpty())
            return {false, error};
        if (!file.name(target))
            continue; // no /proc: written again under a name from the start
        if (const QString error = file.renameOver(target); !error.isEmpty())
            return {false, error};
        // The new name is only durable once the folder that holds it is on disk.
        return {true, syncFolder(folderOf(target))};
    }
    return {false, QStringLiteral("cannot name the new file")};
}

} // namespace DurableFile
