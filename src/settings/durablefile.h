#pragma once

#include <QByteArray>
#include <QString>

namespace DurableFile {

// Replaces the file at path with data so that a crash or power cut at any moment leaves either the
// old file or the new one, whole: temporary file in the same folder, flushed to disk, renamed over
// the old one, then the folder flushed. The new file keeps the mode of the old one, and its owner and
// group where the writer may give files away (root). Returns false when the file could not be replaced; the old
// file is then untouched and no temporary file is left behind. Returns false as well in the rare
// case that the folder cannot be flushed after the rename: the new file is then in place, but may
// not survive a power cut.
bool replace(const QString &path, const QByteArray &data);

} // namespace DurableFile
