#include "reception/winsock.h"

Winsock::Winsock(QObject *parent)
    : QObject(parent)
{
    // The kernel's own queue is enough: connections beyond the current one are refused once we
    // stop listening.
    m_server.setMaxPendingConnections(1);
    connect(&m_server, &QTcpServer::newConnection, this, &Winsock::onNewConnection);
}

Winsock::~Winsock()
{
    Close();
}

std::int16_t Winsock::State() const
{
    if (m_connection)
        return StateConnected;
    if (m_server.isListening())
        return StateListening;
    return StateClosed;
}

bool Winsock::setLocalPort(std::int32_t port)
{
    if (State() != StateClosed)
        return false;
    m_localPort = port;
    return true;
}

bool Winsock::Listen()
{
    if (State() != StateClosed || m_protocol != 0)
        return false;
    if (m_localPort < 1 || m_localPort > 65535)
        return false;
    return m_server.listen(QHostAddress::Any, static_cast<quint16>(m_localPort));
}

bool Winsock::Accept(std::int32_t requestID)
{
    if (!m_pending || requestID != m_pendingId || m_connection)
        return false;
    m_connection = m_pending;
    m_pending = nullptr;
    // No frame is longer than a few bytes: a peer that floods the connection is read in bounded
    // slices instead of being buffered whole in memory.
    m_connection->setReadBufferSize(MaxArrivalBytes);
    connect(m_connection, &QTcpSocket::readyRead, this, &Winsock::onReadyRead);
    connect(m_connection, &QTcpSocket::disconnected, this, &Winsock::onDisconnected);
    // Data that came with the connection must not wait for the next packet.
    if (m_connection->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &Winsock::onReadyRead, Qt::QueuedConnection);
    if (m_connection->state() != QAbstractSocket::ConnectedState)
        QMetaObject::invokeMethod(this, &Winsock::onDisconnected, Qt::QueuedConnection);
    return true;
}

void Winsock::Close()
{
    m_server.close();
    dropSocket(m_connection);
}

QString Winsock::GetData()
{
    if (!m_connection)
        return {};
    return QString::fromLatin1(m_connection->readAll());
}

QHostAddress Winsock::peerAddress() const
{
    if (m_connection)
        return m_connection->peerAddress();
    return m_pending ? m_pending->peerAddress() : QHostAddress();
}

QString Winsock::listenError() const
{
    if (m_localPort < 1 || m_localPort > 65535)
        return QStringLiteral("port %1 is outside 1..65535").arg(m_localPort);
    return m_server.errorString();
}

void Winsock::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        if (m_connection || m_pending) {
            // Only one connection at a time: whoever slipped into the backlog is turned away.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_pending = socket;
        m_pendingId = m_nextRequestId++;
        if (m_nextRequestId <= 0)
            m_nextRequestId = 1;
        emit ConnectionRequest(m_pendingId);
        // A request that the handler did not accept is refused.
        dropSocket(m_pending);
    }
}

void Winsock::onReadyRead()
{
    if (!m_connection)
        return;
    const qint64 available = m_connection->bytesAvailable();
    if (available <= 0)
        return;
    emit DataArrival(static_cast<std::int32_t>(qMin<qint64>(available, INT32_MAX)));
}

void Winsock::onDisconnected()
{
    // Also reached through a queued call from Accept, so look at the socket itself.
    if (!m_connection || m_connection->state() == QAbstractSocket::ConnectedState)
        return;
    emit Closed();
}

void Winsock::dropSocket(QTcpSocket *&socket)
{
    if (!socket)
        return;
    QTcpSocket *old = socket;
    socket = nullptr;
    old->disconnect(this);
    old->abort();
    old->deleteLater();
}
