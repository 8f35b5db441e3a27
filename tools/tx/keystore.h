// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// The keys of the remotes this transmitter was enrolled for, with the address of their receiver: a
// private file (mode 0600) beside the stored codes, one line per receiver number and remote:
//
//   <receiver> <remote> <host> <port> <key in 64 hexadecimal digits>
//
// Blank lines and lines starting with "#" are ignored; any other malformed line makes the whole file
// unusable, so that a remote with a key never sends plain frames by mistake.
class KeyStore
{
public:
    KeyStore() = delete;

    static inline const QString FileName = QStringLiteral("quorvantel-tx.keys");

    // The store inside a configuration folder.
    static QString filePath(const QString &configFolder);

    struct Entry {
        std::int32_t receiverNumber = 0;
        int remote = 0;
        QString host;
        int port = 0;
        QByteArray key;

        friend bool operator==(const Entry &, const Entry &) = default;
    };

    struct LoadResult {
        QList<Entry> entries;
        QString error; // why the file cannot be used, never repeating a key; empty when read (or missing)

        bool ok() const { return error.isEmpty(); }
        std::optional<Entry> find(std::int32_t receiverNumber, int remote) const;
    };

    static LoadResult load(const QString &file);

    // Adds the entry, or replaces the one of the same receiver number and remote; the folder and the file
    // are made as needed. Empty when stored, else the reason. A store that cannot be read is not written over.
    static QString store(const QString &file, const Entry &entry);
};
