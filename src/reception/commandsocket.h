#pragma once

#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdint>

// One socket object that listens, becomes the accepted connection, and listens again: the receiver
// serves one connection at a time and has no listening socket while connected, so the system
// refuses further peers until the current one goes away. Nothing is ever sent.
//
// A connection also ends, as if the peer had closed it (the Closed signal), when TCP keep-alive finds
// the peer gone without a word (a cut cable, a crashed host) or when it stays silent longer than the
// idle time-out. A live but quiet peer is kept unless an idle time-out is set.
//
// Methods that fail return false; the callers skip the step and go on.
class CommandSocket : public QObject
{
    Q_OBJECT

public:
    enum StateValue : std::int16_t {
        StateClosed = 0,
        StateListening = 2,
        StateConnected = 7,
    };

    // TCP keep-alive of the accepted connection: after idleSeconds without traffic the system probes
    // the peer every intervalSeconds and gives up after probes unanswered probes. Data that stays
    // unacknowledged is given up after the same total, so a vanished peer cannot hold the port longer.
    struct KeepAlive {
        int idleSeconds = 60;
        int intervalSeconds = 10;
        int probes = 5;

        int totalSeconds() const { return idleSeconds + intervalSeconds * probes; }
        friend bool operator==(const KeepAlive &, const KeepAlive &) = default;
    };

    // 60 s, 10 s, 5 probes: a vanished peer is given up within two minutes. The environment variable
    // QUORVANTEL_KEEPALIVE_SECONDS (a whole number from 1 to 60) sets the idle and interval times to
    // that many seconds instead; it exists for tests and for tuning on unusual networks.
    static KeepAlive defaultKeepAlive();

    explicit CommandSocket(QObject *parent = nullptr);
    ~CommandSocket() override;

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

    // The peer being accepted (during ConnectionRequest) or connected, an IPv4 peer as plain IPv4;
    // null when there is none.
    QHostAddress peerAddress() const;

    // Why the last Listen failed, in the system's words.
    QString listenError() const;

    // Takes effect from the next accepted connection. Times below one second count as one.
    void setKeepAlive(const KeepAlive &keepAlive);
    KeepAlive keepAlive() const { return m_keepAlive; }

    // Seconds without any arrival after which the connection is let go (Closed is emitted); 0, the
    // default, never lets a quiet peer go. Every arrival starts the count again. Applies at once,
    // also to the connection in progress. Negative values count as 0.
    void setIdleTimeout(int seconds);
    int idleTimeout() const { return m_idleSeconds; }

signals:
    void ConnectionRequest(std::int32_t requestID);
    void DataArrival(std::int32_t bytesTotal);
    // The peer has closed (or reset) the connection. Named apart from the Close() method.
    void Closed();

private:
    // Hands each connection the system accepted to the socket object as a bare descriptor: no socket
    // object is made for a connection that is turned away or refused.
    class Server : public QTcpServer
    {
    public:
        explicit Server(CommandSocket &owner) : m_owner(owner) {}

    protected:
        void incomingConnection(qintptr descriptor) override { m_owner.onIncoming(descriptor); }

    private:
        CommandSocket &m_owner;
    };

    void onIncoming(qintptr descriptor);
    void onReadyRead();
    void onDisconnected();
    void onConnectionError(QAbstractSocket::SocketError error);
    void onIdle();
    void peerGone();
    void applyKeepAlive();
    void dropPending();
    void dropConnection();
    // address:port of the connection, for the log; made only when a line needs it.
    QString peerText() const;

    static constexpr qint64 MaxArrivalBytes = 64 * 1024;

    std::int32_t m_protocol = 0;
    std::int32_t m_localPort = 0;
    Server m_server{*this};
    qintptr m_pending = -1; // the descriptor announced by ConnectionRequest, until accepted or refused
    std::int32_t m_pendingId = 0;
    std::int32_t m_nextRequestId = 1;
    // One socket object for every accepted connection in turn, its signals connected once: a
    // connection costs no object of its own.
    QTcpSocket m_connection;
    bool m_connected = false;
    bool m_goneReported = false; // Closed is emitted once per connection
    KeepAlive m_keepAlive = defaultKeepAlive();
    int m_idleSeconds = 0;
    QTimer m_idleTimer;
};
