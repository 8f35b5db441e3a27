#include "reception/commandsocket.h"

#include "reception/receptionlog.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QSignalBlocker>

#include <algorithm>
#include <cerrno>
#include <utility>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

CommandSocket::CommandSocket(QObject *parent) : QObject(parent)
{
    // The port is this machine's own: no proxy to look up at every listen.
    m_server.setProxy(QNetworkProxy::NoProxy);
    // No frame is longer than a few bytes: a peer that floods the connection is read in bounded
    // slices instead of being buffered whole in memory.
    m_connection.setReadBufferSize(MaxArrivalBytes);
    connect(&m_connection, &QTcpSocket::readyRead, this, &CommandSocket::onReadyRead);
    connect(&m_connection, &QTcpSocket::disconnected, this, &CommandSocket::onDisconnected);
    connect(&m_connection, &QTcpSocket::errorOccurred, this, &CommandSocket::onConnectionError);
    m_idleTimer.setSingleShot(true);
    connect(&m_idleTimer, &QTimer::timeout, this, &CommandSocket::onIdle);
}

CommandSocket::KeepAlive CommandSocket::defaultKeepAlive()
{
    KeepAlive keepAlive;
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("QUORVANTEL_KEEPALIVE_SECONDS", &ok);
    if (ok && seconds >= 1 && seconds <= 60) {
        keepAlive.idleSeconds = seconds;
        keepAlive.intervalSeconds = seconds;
    }
    return keepAlive;
}

void CommandSocket::setKeepAlive(const KeepAlive &keepAlive)
{
    m_keepAlive = keepAlive;
}

void CommandSocket::setIdleTimeout(int seconds)
{
    m_idleSeconds = std::max(seconds, 0);
    m_idleTimer.stop();
    if (m_connected && m_idleSeconds > 0)
        m_idleTimer.start(std::chrono::seconds(m_idleSeconds));
}

CommandSocket::~CommandSocket()
{
    Close();
    dropPending();
}

std::int16_t CommandSocket::State() const
{
    if (m_connected)
        return StateConnected;
    if (m_server.isListening())
        return StateListening;
    return StateClosed;
}

bool CommandSocket::setLocalPort(std::int32_t port)
{
    if (State() != StateClosed)
        return false;
    m_localPort = port;
    return true;
}

bool CommandSocket::Listen()
{
    if (State() != StateClosed || m_protocol != 0)
        return false;
    if (m_localPort < 1 || m_localPort > 65535)
        return false;
    return m_server.listen(QHostAddress::Any, static_cast<quint16>(m_localPort));
}

bool CommandSocket::Accept(std::int32_t requestID)
{
    if (m_pending < 0 || requestID != m_pendingId || m_connected)
        return false;
    const qintptr descriptor = std::exchange(m_pending, qintptr(-1));
    if (!m_connection.setSocketDescriptor(descriptor)) {
        qCWarning(lcReception).noquote() << "cannot take the connection:" << m_connection.errorString();
        ::close(static_cast<int>(descriptor));
        return false;
    }
    m_connected = true;
    m_goneReported = false;
    applyKeepAlive();
    if (m_idleSeconds > 0)
        m_idleTimer.start(std::chrono::seconds(m_idleSeconds));
    // Data that came with the connection must not wait for the next packet.
    if (m_connection.bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &CommandSocket::onReadyRead, Qt::QueuedConnection);
    if (m_connection.state() != QAbstractSocket::ConnectedState)
        QMetaObject::invokeMethod(this, &CommandSocket::onDisconnected, Qt::QueuedConnection);
    return true;
}

void CommandSocket::Close()
{
    m_idleTimer.stop();
    if (m_server.isListening())
        m_server.close();
    dropConnection();
}

QString CommandSocket::GetData()
{
    if (!m_connected)
        return {};
    return QString::fromLatin1(m_connection.readAll());
}

QHostAddress CommandSocket::peerAddress() const
{
    QHostAddress peer;
    if (m_connected) {
        peer = m_connection.peerAddress();
    } else if (m_pending >= 0) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getpeername(static_cast<int>(m_pending), reinterpret_cast<sockaddr *>(&address), &length) == 0)
            peer = QHostAddress(reinterpret_cast<const sockaddr *>(&address));
    }
    // The listening socket takes IPv4 peers as ::ffff:a.b.c.d; one peer, one address.
    bool mapped = false;
    const quint32 v4 = peer.toIPv4Address(&mapped);
    return mapped ? QHostAddress(v4) : peer;
}

QString CommandSocket::peerText() const
{
    if (!m_connected)
        return {};
    return QStringLiteral("%1:%2").arg(peerAddress().toString()).arg(m_connection.peerPort());
}

QString CommandSocket::listenError() const
{
    if (m_localPort < 1 || m_localPort > 65535)
        return QStringLiteral("port %1 is outside 1..65535").arg(m_localPort);
    return m_server.errorString();
}

void CommandSocket::onIncoming(qintptr descriptor)
{
    if (m_connected || m_pending >= 0) {
        // Only one connection at a time: whoever slipped into the backlog is turned away.
        ::close(static_cast<int>(descriptor));
        return;
    }
    m_pending = descriptor;
    m_pendingId = m_nextRequestId++;
    if (m_nextRequestId <= 0)
        m_nextRequestId = 1;
    emit ConnectionRequest(m_pendingId);
    // A request that the handler did not accept is refused.
    dropPending();
}

void CommandSocket::onReadyRead()
{
    if (!m_connected)
        return;
    const qint64 available = m_connection.bytesAvailable();
    if (available <= 0)
        return;
    if (m_idleSeconds > 0)
        m_idleTimer.start(std::chrono::seconds(m_idleSeconds));
    emit DataArrival(static_cast<std::int32_t>(qMin<qint64>(available, INT32_MAX)));
}

void CommandSocket::onDisconnected()
{
    // Also reached through a queued call from Accept, so look at the socket itself.
    if (!m_connected || m_connection.state() == QAbstractSocket::ConnectedState)
        return;
    peerGone();
}

void CommandSocket::onConnectionError(QAbstractSocket::SocketError error)
{
    if (!m_connected)
        return;
    // An orderly close or a reset is the peer going, reported by disconnected() as well.
    if (error == QAbstractSocket::RemoteHostClosedError) {
        if (m_connection.state() != QAbstractSocket::ConnectedState)
            peerGone();
        return;
    }
    // Keep-alive or unacknowledged data timed out, or the network in between failed: the peer is
    // gone without a word. The connection is worth nothing any more, whatever state Qt left it in.
    qCInfo(lcReception) << "connection from" << qPrintable(peerText())
                        << "lost:" << qPrintable(m_connection.errorString()) << "- listening again";
    peerGone();
}

void CommandSocket::onIdle()
{
    if (!m_connected)
        return;
    qCInfo(lcReception) << "connection from" << qPrintable(peerText()) << "silent for" << m_idleSeconds
                        << "s: closed - listening again";
    peerGone();
}

void CommandSocket::peerGone()
{
    if (m_goneReported)
        return;
    m_goneReported = true;
    m_idleTimer.stop();
    emit Closed();
}

void CommandSocket::applyKeepAlive()
{
    m_connection.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    const qintptr fd = m_connection.socketDescriptor();
    if (fd < 0)
        return;
    const int idle = std::max(m_keepAlive.idleSeconds, 1);
    const int interval = std::max(m_keepAlive.intervalSeconds, 1);
    const int probes = std::max(m_keepAlive.probes, 1);
    // Without TCP_USER_TIMEOUT, data the peer never acknowledges would be retransmitted for some
    // fifteen minutes and keep-alive would wait for it. Nothing is sent here, but a peer must not
    // find a way round the limit either.
    const unsigned int userTimeoutMs = static_cast<unsigned int>(idle + interval * probes) * 1000u;
    const bool tuned =
        ::setsockopt(static_cast<int>(fd), IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle) == 0 &&
        ::setsockopt(static_cast<int>(fd), IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval) == 0 &&
        ::setsockopt(static_cast<int>(fd), IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes) == 0 &&
        ::setsockopt(static_cast<int>(fd), IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeoutMs, sizeof userTimeoutMs) == 0;
    if (!tuned)
        qCWarning(lcReception) << "cannot tune keep-alive of the connection from" << qPrintable(peerText()) << ":"
                               << qt_error_string(errno);
}

void CommandSocket::dropPending()
{
    if (m_pending >= 0)
        ::close(static_cast<int>(std::exchange(m_pending, qintptr(-1))));
}

void CommandSocket::dropConnection()
{
    if (!m_connected)
        return;
    m_connected = false;
    // Let go without a word: what the socket would report of its own end is no news to anyone.
    const QSignalBlocker quiet(&m_connection);
    m_connection.abort();
}
