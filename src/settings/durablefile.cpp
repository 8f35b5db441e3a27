#include "settings/durablefile.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DurableFile {

namespace {

// Empty when the folder is on disk, else the system's reason.
QString syncFolder(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return QStringLiteral("cannot open its folder: ") + qt_error_string(errno);
    int result = 0;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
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
void keepOwnership(int fd, const QString &path)
{
    struct stat old {
    };
    if (::stat(QFile::encodeName(path).constData(), &old) != 0)
        return; // a new file belongs to its writer
    struct stat fresh {
    };
    if (::fstat(fd, &fresh) == 0 && (fresh.st_uid != old.st_uid || fresh.st_gid != old.st_gid)) {
        // Not permitted for anyone but root: the file then belongs to the writer, as before.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0)
            ::fchown(fd, static_cast<uid_t>(-1), old.st_gid); // a group the writer is in may still be kept
    }
    // After the change of owner, which clears the set-user and set-group bits.
    ::fchmod(fd, old.st_mode & 07777);
}

} // namespace

Result replace(const QString &path, const QByteArray &data)
{
    // QSaveFile writes a temporary file beside the target and renames it over the target, following a
    // symbolic link. Three gaps are closed here: its commit ignores a failed flush to disk, it gives
    // the new file to its writer, and it never flushes the folder that records the rename.
    // Unbuffered, so that every write error comes back from write() and not from a late flush.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return {false, file.errorString()};
    keepOwnership(file.handle(), path);
    if (file.write(data) != data.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return {false, reason};
    }
    int synced = 0;
    do {
        synced = ::fsync(file.handle());
    } while (synced != 0 && errno == EINTR);
    if (synced != 0) {
        const QString reason = qt_error_string(errno);
        file.cancelWriting();
        file.commit(); // discards the temporary file
        return {false, reason};
    }
    if (!file.commit())
        return {false, file.errorString()};
    // The new name is only durable once the folder that holds it is on disk.
    const QFileInfo written(path);
    const QString target = written.isSymLink() ? written.canonicalFilePath() : QString();
    return {true, syncFolder(target.isEmpty() ? written.absolutePath() : QFileInfo(target).absolutePath())};
}

} // namespace DurableFile
