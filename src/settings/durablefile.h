#pragma once

#include <QByteArray>
#include <QString>

namespace DurableFile {

struct Result {
    bool written = false; // the new file is in place
    QString error;        // why not; or, when written, why the rename may not survive a power cut

    explicit operator bool() const { return written; }
};

// Replaces the file at path with data so that a crash or power cut at any moment leaves either the
// old file or the new one, whole: temporary file in the same folder, flushed to disk, renamed over
// the old one, then the folder flushed. The new file keeps the mode of the old one, and its owner
// and group where the writer may give files away (root). When the file could not be replaced, the old file is
// untouched and no temporary file is left behind. In the rare case that the folder cannot be flushed
// after the rename, the new file is in place (written) but may not survive a power cut (error says so).
Result replace(const QString &path, const QByteArray &data);

} // namespace DurableFile
