#pragma once

#include <QByteArray>
#include <QString>

namespace DurableFile {

// Replaces the file at path with data so that a crash or power cut at any moment leaves either the
// old file or the new one, whole: temporary file in the same folder, flushed to disk, renamed over
// the old one, then the folder flushed. Returns false when the file could not be replaced; the old
// file is then untouched.
bool replace(const QString &path, const QByteArray &data);

} // namespace DurableFile
