#include "settings/durablefile.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace DurableFile {

namespace {

bool syncFolder(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int result = 0;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    // Some file systems cannot flush a folder at all; the rename is then as durable as they allow.
    const bool synced = result == 0 || errno == EINVAL || errno == EROFS;
    ::close(fd);
    return synced;
}

} // namespace

bool replace(const QString &path, const QByteArray &data)
{
    // QSaveFile writes a temporary file beside the target and renames it over the target, keeping
    // the target's permissions and following a symbolic link. Two gaps are closed here: its commit
    // ignores a failed flush to disk, and it never flushes the folder that records the rename.
    // Unbuffered, so that every write error comes back from write() and not from a late flush.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    int synced = 0;
    do {
        synced = ::fsync(file.handle());
    } while (synced != 0 && errno == EINTR);
    if (synced != 0) {
        file.cancelWriting();
        file.commit(); // discards the temporary file
        return false;
    }
    if (!file.commit())
        return false;
    // The new name is only durable once the folder that holds it is on disk.
    const QFileInfo written(path);
    const QString target = written.isSymLink() ? written.canonicalFilePath() : QString();
    return syncFolder(target.isEmpty() ? written.absolutePath() : QFileInfo(target).absolutePath());
}

} // namespace DurableFile
