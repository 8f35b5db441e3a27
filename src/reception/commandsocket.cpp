// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "reception/commandsocket.h"

#include "reception/receptionlog.h"

#include <QNetworkProxy>
#include <QSignalBlocker>

#include <algorithm>
#include <cerrno>
#include <utility>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The listening socket takes IPv4 peers as ::ffff:a.b.c.d; one peer, one address.
QHostAddress plainAddress(const QHostAddress &peer)
{
    bool mapped = false;
    const quint32 v4 = peer.toIPv4Address(&mapped);
    return mapped ? QHostAddress(v4) : peer;
}

QHostAddress peerOf(qintptr descriptor)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(static_cast<int>(descriptor), reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return {};
    return plainAddress(QHostAddress(reinterpret_cast<const sockaddr *>(&address)));
}

void closeDescriptor(qintptr descriptor)
{
    ::close(static_cast<int>(descriptor));
}

} // namespace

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
    m_turnTimer.setSingleShot(true);
    connect(&m_turnTimer, &QTimer::timeout, this, &CommandSocket::onTurnTimer);
}

CommandSocket::~CommandSocket()
{
    close();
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

void CommandSocket::setIdleTimeout(int seconds)
{
    m_idleSeconds = std::max(seconds, 0);
    m_idleTimer.stop();
    if (m_connected && m_idleSeconds > 0)
        m_idleTimer.start(std::chrono::seconds(m_idleSeconds));
}

CommandSocket::State CommandSocket::state() const
{
    if (m_connected)
        return State::Connected;
    if (m_server.isListening())
        return State::Listening;
    return State::Closed;
}

bool CommandSocket::setLocalPort(std::int32_t port)
{
    if (state() != State::Closed)
        return false;
    m_localPort = port;
    return true;
}

bool CommandSocket::listen()
{
    if (state() != State::Closed)
        return false;
    if (m_localPort < 1 || m_localPort > 65535)
        return false;
    return m_server.listen(QHostAddress::Any, static_cast<quint16>(m_localPort));
}

QString CommandSocket::listenError() const
{
    if (m_localPort < 1 || m_localPort > 65535)
        return QStringLiteral("port %1 is outside 1..65535").arg(m_localPort);
    return m_server.errorString();
}

QAbstractSocket::SocketError CommandSocket::listenErrorKind() const
{
    if (m_localPort < 1 || m_localPort > 65535)
        return QAbstractSocket::UnknownSocketError;
    return m_server.serverError();
}

void CommandSocket::close()
{
    if (m_server.isListening())
        m_server.close();
    dropWaiting();
    dropConnection();
}

void CommandSocket::endTurn()
{
    dropConnection();
    handOver();
}

void CommandSocket::handOver()
{
    // Never inside a signal of the connection object: Qt finishes its own handling of the old
    // connection after the signal returns, and would undo the new one set up meanwhile.
    if (m_handOverPending)
        return;
    m_handOverPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_handOverPending = false;
            serveNext();
        },
        Qt::QueuedConnection);
}

void CommandSocket::onIncoming(qintptr descriptor)
{
    Waiting arrival{descriptor, peerOf(descriptor)};
    if (!admits(arrival.peer)) {
        closeDescriptor(descriptor);
        return;
    }
    // Those already waiting go first.
    if (!m_connected && m_waiting.empty() && !m_handOverPending) {
        serve(arrival);
        return;
    }
    if (std::ssize(m_waiting) >= MaxWaiting) {
        closeDescriptor(descriptor);
        emit turnedAway(arrival.peer, TurnAway::QueueFull);
        return;
    }
    m_waiting.push_back(std::move(arrival));
    armTurnTimer();
}

void CommandSocket::serveNext()
{
    while (!m_connected && !m_waiting.empty()) {
        const Waiting next = std::move(m_waiting.front());
        m_waiting.pop_front();
        // Its source may have been shut out while it waited.
        if (admits(next.peer))
            serve(next);
        else
            closeDescriptor(next.descriptor);
    }
    armTurnTimer();
}

void CommandSocket::serve(const Waiting &next)
{
    if (!m_connection.setSocketDescriptor(next.descriptor)) {
        qCWarning(lcReception).noquote() << "cannot take the connection:" << m_connection.errorString();
        closeDescriptor(next.descriptor);
        return;
    }
    m_connected = true;
    m_goneReported = false;
    m_peer = next.peer;
    ++m_turn;
    m_lastActivity.start();
    qCDebug(lcReception).noquote() << "connection from" << peerText();
    applyKeepAlive();
    if (m_idleSeconds > 0)
        m_idleTimer.start(std::chrono::seconds(m_idleSeconds));
    armTurnTimer();
    // Bytes that came with the connection, or while it waited, must not wait for the next packet;
    // nor must a peer that has already gone.
    QMetaObject::invokeMethod(this, &CommandSocket::onReadyRead, Qt::QueuedConnection);
    if (m_connection.state() != QAbstractSocket::ConnectedState)
        QMetaObject::invokeMethod(this, &CommandSocket::onDisconnected, Qt::QueuedConnection);
}

void CommandSocket::onReadyRead()
{
    if (!m_connected || m_connection.bytesAvailable() <= 0)
        return;
    m_lastActivity.start();
    if (m_idleSeconds > 0)
        m_idleTimer.start(std::chrono::seconds(m_idleSeconds));
    armTurnTimer();
    emit dataArrived(m_connection.read(MaxArrivalBytes));
}

void CommandSocket::onDisconnected()
{
    // Also reached through a queued call from serve(), so look at the socket itself.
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
                        << "lost:" << qPrintable(m_connection.errorString());
    peerGone();
}

void CommandSocket::onIdle()
{
    if (!m_connected)
        return;
    qCInfo(lcReception) << "connection from" << qPrintable(peerText()) << "silent for" << m_idleSeconds << "s: closed";
    peerGone();
}

void CommandSocket::armTurnTimer()
{
    if (!m_connected || m_waiting.empty()) {
        m_turnTimer.stop();
        return;
    }
    const auto silent = std::chrono::milliseconds(m_lastActivity.elapsed());
    m_turnTimer.start(std::max(TurnSilence - silent, std::chrono::milliseconds(0)));
}

void CommandSocket::onTurnTimer()
{
    if (!m_connected || m_waiting.empty())
        return;
    if (std::chrono::milliseconds(m_lastActivity.elapsed()) < TurnSilence) {
        armTurnTimer();
        return;
    }
    // Whatever arrived at the last moment still counts: the turn ends after it.
    if (m_connection.bytesAvailable() > 0) {
        onReadyRead();
        return;
    }
    const QHostAddress peer = m_peer;
    dropConnection();
    emit turnedAway(peer, TurnAway::SilentWhileOthersWait);
    handOver();
}

void CommandSocket::peerGone()
{
    if (m_goneReported)
        return;
    m_goneReported = true;
    // Bytes the peer sent just before it went are still its own. Whoever handles them may end the
    // turn and so start the next one, which is not this peer's to end.
    const quint64 turn = m_turn;
    while (m_connected && m_turn == turn && m_connection.bytesAvailable() > 0)
        emit dataArrived(m_connection.read(MaxArrivalBytes));
    if (!m_connected || m_turn != turn)
        return;
    dropConnection();
    emit connectionEnded();
    handOver();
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

void CommandSocket::dropWaiting()
{
    for (const Waiting &waiting : std::as_const(m_waiting))
        closeDescriptor(waiting.descriptor);
    m_waiting.clear();
    m_turnTimer.stop();
}

void CommandSocket::dropConnection()
{
    m_idleTimer.stop();
    m_turnTimer.stop();
    if (!m_connected)
        return;
    m_connected = false;
    // Let go without a word: what the socket would report of its own end is no news to anyone.
    const QSignalBlocker quiet(&m_connection);
    m_connection.abort();
}

QString CommandSocket::peerText() const
{
    if (!m_connected)
        return {};
    return QStringLiteral("%1:%2").arg(m_peer.toString()).arg(m_connection.peerPort());
}
