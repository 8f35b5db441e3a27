// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The acceptance sound's file as the players see it: read without ever blocking, and the reasons a
// sound did not play logged once each rather than once per frame. Shared by the receiver and the
// sound module, so both say the same thing about the same file.
namespace ChannelActions {

struct SoundFileRead {
    QByteArray bytes;
    QString problem; // empty when the bytes are the whole file
};

// Why the file cannot be read as a sound, from its metadata alone ("missing", "not a regular
// file", "unreadable: ..."); empty when it looks readable.
QString soundFileProblem(const QString &filePath);

// The file's bytes, or why not. A FIFO or device put where the sound was expected is refused, never
// waited on, and a file larger than maxBytes is not read into memory.
SoundFileRead readSoundFile(const QString &filePath, qint64 maxBytes);

// Logs at info level why a sound was not played, once per file and reason until a sound plays:
// a remote pressed again and again does not repeat the same line for every frame.
class SoundProblemLog
{
public:
    void notPlayed(const QString &filePath, const QString &reason);
    // A remark about a sound that still plays (a truncated file): logged once per file and remark.
    void remark(const QString &filePath, const QString &text);
    // A sound played: the next failure is news again.
    void played();

private:
    static bool firstTime(QStringList &seen, const QString &cause);

    QStringList m_failures;
    QStringList m_remarks;
};

} // namespace ChannelActions
