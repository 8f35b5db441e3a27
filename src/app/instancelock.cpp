// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#include "app/instancelock.h"

#include "app/desktoplog.h"
#include "settings/logtext.h"
#include "settings/settingsplace.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Used twice: it bounds how long a later start keeps trying to get an answer in giveWay, and how
// long serve keeps a peer before aborting it.
constexpr int AnswerTimeoutMs = 3000;
// Limit on one request or answer line, on both sides. "show\n" and "who\n" fit well within it, and
// in serve a peer that has sent more than this without a newline is aborted.
constexpr qint64 MaxRequestBytes = 64;

// The newline is part of each request because both sides read whole lines, and serve compares the
// line it read, newline included, against these exact values.
const QByteArray ShowRequest = QByteArrayLiteral("show\n");
const QByteArray WhoRequest = QByteArrayLiteral("who\n");

// Returns an empty string when path is a folder owned by the effective user with no group or other
// permission bits, else a message. mkdir may fail with EEXIST, because an existing folder then
// goes through the same checks as a new one.
QString checkedPrivateFolder(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST)
        return QStringLiteral("%1 cannot be made: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    struct stat info {
    };
    // lstat rather than stat, so a symbolic link at path is seen as a non-folder and refused
    // instead of followed.
    if (::lstat(encoded.constData(), &info) != 0)
        return QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("%1 is not a folder").arg(path);
    if (info.st_uid != ::geteuid())
        return QStringLiteral("%1 belongs to user %2").arg(path).arg(info.st_uid);
    // Any group or other bit refuses. For example, mode 0750 gives "open to other users (mode
    // 0750)", the permission bits printed as four octal digits padded with zeros.
    if (info.st_mode & 077)
        return QStringLiteral("%1 is open to other users (mode %2)")
            .arg(path)
            .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
    return {};
}

} // namespace

// XDG_RUNTIME_DIR counts only when it is non-empty, absolute, and an existing folder owned by the
// effective user; otherwise tempDir gets "quorvantel-<euid>", e.g. quorvantel-1000 for uid 1000.
// Either subfolder must then pass checkedPrivateFolder.
InstanceLock::Folder InstanceLock::runtimeFolder(const QString &xdgRuntimeDir, const QString &tempDir)
{
    struct stat info {
    };
    const bool ownRuntime = !xdgRuntimeDir.isEmpty() && QDir::isAbsolutePath(xdgRuntimeDir) &&
                            ::stat(QFile::encodeName(xdgRuntimeDir).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
                            info.st_uid == ::geteuid();
    const QString path = ownRuntime ? QDir(xdgRuntimeDir).filePath(QStringLiteral("quorvantel"))
                                    : QDir(tempDir).filePath(QStringLiteral("quorvantel-%1").arg(::geteuid()));
    const QString error = checkedPrivateFolder(path);
    // On error the path is left empty, so a caller can test the path alone; the constructor takes
    // an empty folder to mean no lock.
    return {error.isEmpty() ? path : QString(), error};
}

InstanceLock::Folder InstanceLock::runtimeFolder()
{
    return runtimeFolder(qEnvironmentVariable("XDG_RUNTIME_DIR"), QDir::tempPath());
}

// The first 32 hex characters of the SHA-256 of the UTF-8 path: a fixed-length name made of hex
// digits whatever the path holds, the same for every process given the same resolved path.
QString InstanceLock::keyFor(const QString &resolvedSettingsPath)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(resolvedSettingsPath.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
}

std::unique_ptr<InstanceLock> InstanceLock::forChosenSettings(Kind kind, const SettingsPlace &settings)
{
    // The file as the receiver will really use it: two names for one file are one receiver.
    const QString resolved = settings.resolvedFile();
    const Folder folder = runtimeFolder();
    // A refused folder still yields an InstanceLock, with an empty folder; its claim then lets the
    // process run unguarded.
    if (!folder.error.isEmpty())
        qCWarning(lcDesktop).noquote() << "no lock for the settings file:" << LogText::escaped(folder.error)
                                       << "- another receiver on it is not kept away";
    return std::make_unique<InstanceLock>(kind, resolved, folder.path);
}

InstanceLock::InstanceLock(Kind kind, const QString &resolvedSettingsPath, const QString &folder, QObject *parent)
    : QObject(parent), m_kind(kind), m_settingsPath(resolvedSettingsPath)
{
    // With no folder both paths stay empty, claim returns at once, and serve is never connected.
    if (folder.isEmpty())
        return;
    const QString key = keyFor(resolvedSettingsPath);
    m_socketPath = QDir(folder).filePath(key + QStringLiteral(".socket"));
    m_lockPath = QDir(folder).filePath(key + QStringLiteral(".lock"));
    connect(&m_server, &QLocalServer::newConnection, this, &InstanceLock::serve);
}

InstanceLock::~InstanceLock()
{
    // Closing the descriptor releases the flock; the lock file itself stays in the folder.
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

// Outcomes: the lock taken, so this process runs and will listen on the socket; the lock held
// elsewhere, so giveWay returns an exit status; or any other failure, which is logged and lets the
// process run.
std::optional<int> InstanceLock::claim()
{
    if (m_lockPath.isEmpty())
        return std::nullopt;
    const QByteArray lockPath = QFile::encodeName(m_lockPath);
    // O_NOFOLLOW makes a link at the lock path fail the open. O_CLOEXEC keeps the channel programs
    // the receiver starts from inheriting the descriptor, and with it the flock.
    m_lockFd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // LOCK_NB so a start never waits for the holder; EWOULDBLOCK is the one error that means
    // another process holds the lock.
    if (m_lockFd < 0 || ::flock(m_lockFd, LOCK_EX | LOCK_NB) != 0) {
        if (m_lockFd >= 0 && errno == EWOULDBLOCK)
            return giveWay();
        qCWarning(lcDesktop).noquote() << "cannot take the lock for the settings file:"
                                       << QString::fromLocal8Bit(std::strerror(errno))
                                       << "- another receiver on it is not kept away";
        return std::nullopt;
    }
    // Who holds it, for the message of a later start; a failure here costs only that message. Always
    // the same width, written over the last one: truncating the file costs a journal write.
    const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid()).leftJustified(20) + '\n';
    // pid 4242 is written as "4242" followed by 16 spaces and a newline, 21 bytes at offset 0, so
    // a longer earlier pid is always fully overwritten.
    if (::pwrite(m_lockFd, pid.constData(), pid.size(), 0) != pid.size())
        qCWarning(lcDesktop).noquote() << "cannot note this receiver in its lock file:"
                                       << QString::fromLocal8Bit(std::strerror(errno));
    // The lock is ours: a socket left there belongs to a receiver that has gone. The folder is this
    // user's own and closed to others, so the socket needs no permissions of its own. It opens once
    // the event loop runs, after the port: a later start waits for it (giveWay).
    QTimer::singleShot(0, this, [this] {
        // Done only while this process holds the lock, so the file removed cannot be a running
        // receiver's socket; without it listen would fail on the leftover file.
        QLocalServer::removeServer(m_socketPath);
        // A failed listen only warns: this process keeps the lock and runs, and later starts get
        // no answer and report a holder that does not answer.
        if (!m_server.listen(m_socketPath))
            qCWarning(lcDesktop).noquote()
                << "a second start cannot reach this receiver:" << LogText::escaped(m_server.errorString());
    });
    return std::nullopt;
}

std::optional<int> InstanceLock::giveWay()
{
    char noted[32] = {};
    // At most 31 bytes from offset 0; the padding is trimmed. A failed read or text that is not a
    // number gives 0, which is logged as "pid unknown".
    const ssize_t read = ::pread(m_lockFd, noted, sizeof noted - 1, 0);
    const qint64 pid = read > 0 ? QByteArray(noted, read).trimmed().toLongLong() : 0;
    const QString holder = pid > 0 ? QStringLiteral("pid %1").arg(pid) : QStringLiteral("pid unknown");
    const QString file = LogText::escaped(m_settingsPath);

    // Only a desktop start wants the window; a headless one only asks who is there. The first one may
    // be starting still: its socket comes right after its lock.
    QByteArray answer;
    QDeadlineTimer deadline(AnswerTimeoutMs);
    // Retries a refused connection roughly every 100 ms, plus up to 500 ms of waiting, while the
    // holder may not yet listen; this stops at an answer or after AnswerTimeoutMs.
    while (!deadline.hasExpired() && answer.isEmpty()) {
        QLocalSocket socket;
        socket.connectToServer(m_socketPath);
        if (!socket.waitForConnected(500)) {
            QThread::msleep(100);
            continue;
        }
        socket.write(m_kind == Kind::Desktop ? ShowRequest : WhoRequest);
        socket.waitForBytesWritten(500);
        // Waits until a whole line is there. Each wait is bounded by what is left of the deadline,
        // and is at least 1 ms, so an expired deadline still gives a short, bounded wait.
        while (!socket.canReadLine() && socket.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1))))
            ;
        answer = socket.readLine(MaxRequestBytes).trimmed();
        // A connection that ended without a line is not retried: the loop ends and the holder is
        // reported as not answering.
        if (answer.isEmpty())
            break;
    }

    QString line;
    // Only "shown" ends with status 0, since the request was carried out. "desktop", "headless" or
    // nothing all end with AlreadyRunningExitCode.
    int exitCode = AlreadyRunningExitCode;
    if (answer.startsWith("shown")) {
        line = QStringLiteral("Quorvantel (%1) already runs on the settings file %2: its window was brought to the "
                              "front; not started again")
                   .arg(holder, file);
        exitCode = 0;
    } else if (answer.startsWith("desktop")) {
        line = QStringLiteral("the desktop receiver (%1) already runs on the settings file %2: not started beside it")
                   .arg(holder, file);
    } else if (answer.startsWith("headless")) {
        line = QStringLiteral("quorvanteld (%1) already runs on the settings file %2 and has no window to show: not "
                              "started beside it (stop the service first)")
                   .arg(holder, file);
    } else {
        line = QStringLiteral("another receiver (%1) holds the settings file %2 and does not answer: not started "
                              "beside it")
                   .arg(holder, file);
    }
    // The window brought forward is news, logged as info; every refusal is logged as critical.
    if (exitCode == 0)
        qCInfo(lcDesktop).noquote() << line;
    else
        qCCritical(lcDesktop).noquote() << line;
    return exitCode;
}

void InstanceLock::serve()
{
    // Drains every pending connection. Each peer is deleted once it disconnects, and is read only
    // when a whole line has arrived.
    while (QLocalSocket *peer = m_server.nextPendingConnection()) {
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        // A peer that says nothing useful in time is let go.
        QTimer::singleShot(AnswerTimeoutMs, peer, [peer] { peer->abort(); });
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
            // A partial line waits for more bytes, unless it already exceeds the limit.
            if (!peer->canReadLine()) {
                if (peer->bytesAvailable() > MaxRequestBytes)
                    peer->abort();
                return;
            }
            // Reads at most the limit; anything but the exact two requests is aborted without an
            // answer.
            const QByteArray request = peer->readLine(MaxRequestBytes);
            if (request != ShowRequest && request != WhoRequest) {
                peer->abort();
                return;
            }
            const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid());
            // A headless holder answers "headless" to both requests, since it has no window to
            // show. A desktop holder shows its window only for "show" and answers "who" with
            // "desktop". Each answer carries this pid.
            if (m_kind == Kind::Headless) {
                qCInfo(lcDesktop) << "another start on this settings file was turned away";
                peer->write("headless " + pid + "\n");
            } else if (request == ShowRequest) {
                qCInfo(lcDesktop) << "another start on this settings file asked for the window: shown";
                emit showRequested();
                peer->write("shown " + pid + "\n");
            } else {
                qCInfo(lcDesktop) << "a headless start on this settings file was turned away";
                peer->write("desktop " + pid + "\n");
            }
            // Ending the connection after the answer triggers the disconnected hook, which deletes
            // the peer.
            peer->disconnectFromServer();
        });
    }
}
