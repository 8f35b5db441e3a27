#pragma once

#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdint>

// One socket object that listens, becomes the accepted connection, and listens again: the receiver
// serves one connection at a time and has no listening socket while connected, so the system
// refuses further peers until the current one goes away. Nothing is ever sent.
//
// Methods that fail return false; the callers skip the step and go on.
class Winsock : public QObject
{
    Q_OBJECT

public:
    enum StateValue : std::int16_t {
        StateClosed = 0,
        StateListening = 2,
        StateConnected = 7,
    };

    explicit Winsock(QObject *parent = nullptr);
    ~Winsock() override;

    std::int32_t Protocol() const { return m_protocol; }
    void setProtocol(std::int32_t protocol) { m_protocol = protocol; }

    // Kept after Close, so a later Listen uses the same port. Like the other settings of a socket in
    // use, it cannot be changed while listening or connected: that fails and keeps the port.
    std::int32_t LocalPort() const { return m_localPort; }
    bool setLocalPort(std::int32_t port);

    std::int16_t State() const;

    // Listens on LocalPort on every local address. Fails unless closed, for a port outside
    // 1..65535, or when the port is in use.
    bool Listen();

    // Takes the connection announced by ConnectionRequest(requestID) onto this object.
    bool Accept(std::int32_t requestID);

    // Ends listening or the connection; the object is closed afterwards.
    void Close();

    // Everything pending on the connection, one character per byte.
    QString GetData();

    // The peer being accepted (during ConnectionRequest) or connected; null when there is none.
    QHostAddress peerAddress() const;

    // Why the last Listen failed, in the system's words.
    QString listenError() const;

signals:
    void ConnectionRequest(std::int32_t requestID);
    void DataArrival(std::int32_t bytesTotal);
    // The peer has closed (or reset) the connection. Named apart from the Close() method.
    void Closed();

private:
    void onNewConnection();
    void onReadyRead();
    void onDisconnected();
    void dropSocket(QTcpSocket *&socket);

    static constexpr qint64 MaxArrivalBytes = 64 * 1024;

    std::int32_t m_protocol = 0;
    std::int32_t m_localPort = 0;
    QTcpServer m_server;
    QTcpSocket *m_pending = nullptr;
    std::int32_t m_pendingId = 0;
    std::int32_t m_nextRequestId = 1;
    QTcpSocket *m_connection = nullptr;
};
