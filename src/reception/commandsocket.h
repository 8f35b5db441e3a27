// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#pragma once

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>

// The receiver's TCP port. It listens throughout and serves one connection at a time, in arrival
// order: a connection that arrives while another is served waits in a short queue, unread, and its
// bytes are handed over when its turn comes, so two remotes pressed together both count. Nothing is
// ever sent.
//
// The connection served gives up its turn, as if the peer had closed it, when TCP keep-alive finds the
// peer gone without a word (a cut cable, a crashed host), when it stays silent longer than the idle
// time-out, or when it has sent nothing for TurnSilence while another connection waits. A live but
// quiet peer with nobody waiting is kept unless an idle time-out is set.
class CommandSocket : public QObject
{
    Q_OBJECT

public:
    enum class State {
        Closed,
        Listening, // nobody is being served
        Connected, // a connection is served (and the port still listens)
    };

    // Why a connection was let go before or during its turn, other than by its peer.
    enum class TurnAway {
        QueueFull,             // arrived with MaxWaiting connections already waiting: closed at once
        SilentWhileOthersWait, // sent nothing for TurnSilence while another connection waited
    };
    Q_ENUM(TurnAway)

    static constexpr int MaxWaiting = 16;
    static constexpr std::chrono::milliseconds TurnSilence{2000};

    // TCP keep-alive of the connection served: after idleSeconds without traffic the system probes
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

    // Kept after close(), so a later listen() uses the same port. It cannot be changed while
    // listening or connected: that fails and keeps the port.
    std::int32_t localPort() const { return m_localPort; }
    bool setLocalPort(std::int32_t port);

    State state() const;

    // Listens on localPort on every local address. Fails unless closed, for a port outside 1..65535,
    // or when the port is in use; listenError() then says why in the system's words.
    bool listen();
    QString listenError() const;
    // What kind of failure the last listen() met (QAbstractSocket::UnknownSocketError for a port
    // outside the range).
    QAbstractSocket::SocketError listenErrorKind() const;

    // Ends listening, the connection served and every connection waiting; closed afterwards.
    void close();

    // Asked for each arriving connection, and again when its turn comes: a peer it refuses is closed
    // at once, unread. Every peer is served when none is set.
    using Admission = std::function<bool(const QHostAddress &peer)>;
    void setAdmission(Admission admission) { m_admission = std::move(admission); }

    // The peer served now, an IPv4 peer as plain IPv4; null when nobody is served.
    QHostAddress peerAddress() const { return m_connected ? m_peer : QHostAddress(); }
    int waitingCount() const { return static_cast<int>(m_waiting.size()); }

    // Lets the connection served go without a word (no connectionEnded) and serves the next one.
    void endTurn();

    // Takes effect from the next connection served. Times below one second count as one.
    void setKeepAlive(const KeepAlive &keepAlive) { m_keepAlive = keepAlive; }
    KeepAlive keepAlive() const { return m_keepAlive; }

    // Seconds without any arrival after which the connection served is let go (connectionEnded is
    // emitted); 0, the default, never lets a quiet peer go unless another waits. Every arrival starts
    // the count again. Applies at once, also to the connection in progress. Negative values count as 0.
    void setIdleTimeout(int seconds);
    int idleTimeout() const { return m_idleSeconds; }

signals:
    // What arrived on the connection served, as one read took it (at most 64 KiB).
    void dataArrived(const QByteArray &data);
    // The connection served has ended: its peer closed or reset it, it was lost, or it timed out.
    void connectionEnded();
    // A connection was let go by this object's own rules; the peer is to be counted against.
    void turnedAway(const QHostAddress &peer, CommandSocket::TurnAway reason);

private:
    // Hands each connection the system accepted to the socket object as a bare descriptor: no socket
    // object is made for a connection that waits, is turned away or refused.
    class Server : public QTcpServer
    {
    public:
        explicit Server(CommandSocket &owner) : m_owner(owner) {}

    protected:
        void incomingConnection(qintptr descriptor) override { m_owner.onIncoming(descriptor); }

    private:
        CommandSocket &m_owner;
    };

    struct Waiting {
        qintptr descriptor;
        QHostAddress peer;
    };

    void onIncoming(qintptr descriptor);
    void serve(const Waiting &next);
    void serveNext();
    void handOver();
    void onReadyRead();
    void onDisconnected();
    void onConnectionError(QAbstractSocket::SocketError error);
    void onIdle();
    void onTurnTimer();
    void armTurnTimer();
    void peerGone();
    void applyKeepAlive();
    void dropWaiting();
    void dropConnection();
    bool admits(const QHostAddress &peer) const { return !m_admission || m_admission(peer); }
    // address:port of the connection, for the log; made only when a line needs it.
    QString peerText() const;

    static constexpr qint64 MaxArrivalBytes = 64 * 1024;

    std::int32_t m_localPort = 0;
    Server m_server{*this};
    Admission m_admission;
    std::deque<Waiting> m_waiting;
    // One socket object for every connection served in turn, its signals connected once: a
    // connection costs no object of its own.
    QTcpSocket m_connection;
    QHostAddress m_peer;
    bool m_connected = false;
    bool m_goneReported = false; // connectionEnded is emitted once per connection
    quint64 m_turn = 0;          // counts the connections served
    bool m_handOverPending = false;
    KeepAlive m_keepAlive = defaultKeepAlive();
    int m_idleSeconds = 0;
    QTimer m_idleTimer;
    QTimer m_turnTimer;
    QElapsedTimer m_lastActivity; // the turn's start or its latest arrival
};
