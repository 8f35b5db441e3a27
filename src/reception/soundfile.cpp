// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "reception/soundfile.h"

#include "reception/receptionlog.h"
#include "settings/logtext.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ChannelActions {

namespace {

// A log holds a handful of causes; a settings file rewritten in a loop must not grow it for good.
constexpr qsizetype MaxCauses = 32;

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString fileTypeProblem(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("it is a folder");
    if (!S_ISREG(mode))
        return QStringLiteral("not a regular file");
    return {};
}

} // namespace

QString soundFileProblem(const QString &filePath)
{
    const QByteArray path = QFile::encodeName(filePath);
    struct stat status {
    };
    if (::stat(path.constData(), &status) != 0)
        return errno == ENOENT ? QStringLiteral("missing") : QStringLiteral("unreadable: ") + systemReason(errno);
    if (QString type = fileTypeProblem(status.st_mode); !type.isEmpty())
        return type;
    if (::access(path.constData(), R_OK) != 0)
        return QStringLiteral("unreadable: ") + systemReason(errno);
    return {};
}

SoundFileRead readSoundFile(const QString &filePath, qint64 maxBytes)
{
    // Non-blocking open, then the type of what was opened: a FIFO swapped in after a look at the
    // name would otherwise hold the receiver until someone writes to it.
    const int fd = ::open(QFile::encodeName(filePath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return {{}, errno == ENOENT ? QStringLiteral("missing") : QStringLiteral("unreadable: ") + systemReason(errno)};
    struct stat status {
    };
    if (::fstat(fd, &status) != 0) {
        const int error = errno;
        ::close(fd);
        return {{}, QStringLiteral("unreadable: ") + systemReason(error)};
    }
    if (QString type = fileTypeProblem(status.st_mode); !type.isEmpty()) {
        ::close(fd);
        return {{}, type};
    }
    if (status.st_size > maxBytes) {
        ::close(fd);
        return {{}, QStringLiteral("file larger than %1 bytes").arg(maxBytes)};
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {{}, QStringLiteral("unreadable: ") + file.errorString()};
    }
    SoundFileRead result{file.read(maxBytes + 1), {}};
    if (file.error() != QFileDevice::NoError)
        return {{}, QStringLiteral("unreadable: ") + file.errorString()};
    if (result.bytes.size() > maxBytes) // grew while being read
        return {{}, QStringLiteral("file larger than %1 bytes").arg(maxBytes)};
    return result;
}

bool SoundProblemLog::firstTime(QStringList &seen, const QString &cause)
{
    if (seen.contains(cause))
        return false;
    if (seen.size() >= MaxCauses)
        seen.removeFirst();
    seen.append(cause);
    return true;
}

namespace {

// The file's name in quotes, as the log has always shown it, escaped like every text from outside.
QString quoted(const QString &filePath)
{
    return QLatin1Char('"') + LogText::escaped(filePath) + QLatin1Char('"');
}

} // namespace

void SoundProblemLog::notPlayed(const QString &filePath, const QString &reason)
{
    if (firstTime(m_failures, filePath + QChar(0) + reason))
        qCInfo(lcReception).noquote() << "Sound" << quoted(filePath) << "not played:" << LogText::escaped(reason);
}

void SoundProblemLog::remark(const QString &filePath, const QString &text)
{
    if (firstTime(m_remarks, filePath + QChar(0) + text))
        qCInfo(lcReception).noquote() << "Sound" << quoted(filePath) << LogText::escaped(text);
}

void SoundProblemLog::played()
{
    m_failures.clear();
}

} // namespace ChannelActions
