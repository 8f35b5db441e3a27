// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#pragma once

#include <QString>

#include <cstdint>

// The codes this transmitter holds, one per receiver number and remote control, in an INI file of
// its own: section "Receiver N", key the remote in three digits ("003"), value the next code to send.
// Every change goes through the receiver's own atomic settings writer.
class CodeStore
{
public:
    CodeStore() = delete;

    static inline const QString FileName = QStringLiteral("quorvantel-tx.ini");

    // The store inside a configuration folder.
    static QString filePath(const QString &configFolder);

    static QString section(std::int32_t receiverNumber);

    // The next code to send: 1 when nothing (or nothing numeric) is stored, as after a reset. The value
    // may lie outside what a frame can carry; the caller refuses to send it.
    static std::int32_t nextCode(const QString &file, std::int32_t receiverNumber, int remote);

    // Stores the next code, creating the folder and the file as needed; false when it could not be written.
    static bool setNextCode(const QString &file, std::int32_t receiverNumber, int remote, std::int64_t code);
};
