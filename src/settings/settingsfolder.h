// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include <sys/types.h>

// A folder opened once, and the files in it read and replaced through that handle only. Whatever
// happens to the folder's path afterwards (a folder on it renamed, or swapped for a symbolic link),
// every read, temporary file, rename and folder flush lands in the folder that was opened, and a
// file's name is never followed as a link. This is what lets a receiver run as root keep its
// settings and keys files without writing where another user points it.
class SettingsFolder
{
public:
    // How a replaced file is owned and protected.
    struct FilePolicy {
        // {0600}: a fixed mode, as most callers ask.
        FilePolicy(std::optional<mode_t> fixedMode = std::nullopt, QString ownerOf = QString())
            : mode(fixedMode), ownerLike(std::move(ownerOf))
        {
        }

        // Exactly this mode for the new file, whatever the old one had (a keys file: 0600). Without
        // it, an existing file keeps its mode and a new one gets 0666 less the umask.
        std::optional<mode_t> mode;
        // A new file (none to replace) takes the owner and group of this file in the same folder, where
        // the writer may give files away (root): a keys file made by root beside a user's settings file
        // stays that user's. Empty: a new file belongs to the writer.
        QString ownerLike;
    };

    struct ReadResult {
        enum class Status { Read, Missing, Failed };
        Status status = Status::Missing;
        QByteArray data; // the whole file when Read
        QString error;   // why not, when Failed
        uid_t owner = 0; // of the file read, when Read
        mode_t mode = 0; // its permission bits, when Read
    };

    struct ReplaceResult {
        bool written = false;  // the new file is in place
        bool readOnly = false; // not written: its owner made it read-only, and it is left as it is
        QString error;         // why not; or, when written, why the rename may not survive a power cut

        explicit operator bool() const { return written; }
    };

    // The file a path names, with the links that name it followed once: the folder holding it and its
    // name there. A link is followed only when root, this process's user, or the owner of what it
    // names made it, so a link planted by someone else towards a file of root's is refused (error).
    // A file that does not exist yet is named where the path (or the last link) says.
    struct Location {
        QString folder;
        QString name;
        QString error;
    };
    static Location locate(const QString &filePath);

    // An invalid folder; error() says why when open() failed.
    SettingsFolder() = default;
    ~SettingsFolder();
    SettingsFolder(SettingsFolder &&other) noexcept;
    SettingsFolder &operator=(SettingsFolder &&other) noexcept;
    SettingsFolder(const SettingsFolder &) = delete;
    SettingsFolder &operator=(const SettingsFolder &) = delete;

    // Opens the folder at path (links in the path are followed this once).
    static SettingsFolder open(const QString &path);

    // The folder of the file a path names (locate(), then open()) and the file's name in it, for a
    // file that is not the one held since start-up; error when the path cannot be used (the folder
    // may still fail to open: its error() says why).
    struct ForFile;
    static ForFile openFor(const QString &filePath);

    bool isOpen() const { return m_fd >= 0; }
    QString path() const { return m_path; }
    QString error() const { return m_error; }

    // Empty when only root and this process's user can change what the folder holds; otherwise who
    // else can (another owner, a group with other members, every user; sticky or not), in words.
    QString whoElseCanWrite() const;

    // The whole file name in this folder; Missing also when the folder does not exist. A name that is
    // a symbolic link, or not a regular file, fails.
    ReadResult read(const QString &name) const;

    // Replaces file name in this folder with data so that a crash or power cut at any moment leaves
    // either the old file or the new one, whole: an unnamed temporary file in this folder, flushed,
    // named and renamed over the old one, then the folder flushed. The new file keeps the owner and
    // group of the old one (where the writer may give files away: root) and its mode unless the
    // policy fixes one. An old file that is read-only for everyone (its owner's choice) is left as
    // it is (readOnly), and so is a name that is a symbolic link or not a regular file. When the file
    // could not be replaced the old one is untouched and no temporary file is left behind.
    ReplaceResult replace(const QString &name, const QByteArray &data, const FilePolicy &policy = {}) const;

private:
    int m_fd = -1;
    bool m_missing = false; // not opened because it does not exist
    QString m_path;
    QString m_error;
};

struct SettingsFolder::ForFile {
    SettingsFolder folder;
    QString name;
    QString error;
};
