// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "desktop/autostart.h"

#include <QDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TrayIcon {

namespace {

// Desktop entries are a few hundred bytes; anything this large is not one.
constexpr qint64 MaxEntrySize = 1024 * 1024;

// The whole content of a regular file, or nothing. Opened without blocking so that a FIFO or a
// device put in the entry's place cannot hold up start-up; the type is checked on the open file.
std::optional<QByteArray> readRegularFile(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};

    struct stat info {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > MaxEntrySize)
        return std::nullopt;

    QByteArray data;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        data.append(buffer, n);
        if (data.size() > MaxEntrySize)
            return std::nullopt;
    }
    return data;
}

} // namespace

QString autostartEntryPath(const QString &executableBaseName, const QString &xdgConfigHome, const QString &home)
{
    if (executableBaseName.isEmpty() || executableBaseName.contains(QLatin1Char('/')) ||
        executableBaseName == QLatin1String(".") || executableBaseName == QLatin1String("..") ||
        executableBaseName.contains(QChar::Null))
        return {};
    // Relative values of the variable are to be ignored, as if it were unset.
    QString config = xdgConfigHome;
    if (config.isEmpty() || !QDir::isAbsolutePath(config)) {
        if (home.isEmpty())
            return {};
        config = home + QStringLiteral("/.config");
    }
    return QDir::cleanPath(config + QStringLiteral("/autostart/") + executableBaseName + QStringLiteral(".desktop"));
}

std::optional<QString> desktopEntryExec(QStringView text)
{
    bool inEntry = false;
    for (QStringView line : text.tokenize(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (line.first(eq).trimmed() == QLatin1String("Exec"))
            return line.sliced(eq + 1).trimmed().toString();
    }
    return std::nullopt;
}

bool startsWithSession(const QString &executableBaseName)
{
    const QString path =
        autostartEntryPath(executableBaseName, qEnvironmentVariable("XDG_CONFIG_HOME"), QDir::homePath());
    if (path.isEmpty())
        return false;
    const std::optional<QByteArray> data = readRegularFile(path);
    if (!data)
        return false;
    const std::optional<QString> exec = desktopEntryExec(QString::fromUtf8(*data));
    return exec && !exec->isEmpty();
}

} // namespace TrayIcon
