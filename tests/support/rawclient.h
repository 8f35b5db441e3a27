// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#pragma once

#include "support/testsupport.h"

// A plain loopback TCP client for the resilience tests: it connects as fast as the receiver lets it,
// writes exactly the bytes it is given, and can end a connection by reset (SO_LINGER 0), which a
// Qt socket cannot.

#include "frame/commandframe.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTime>
#include <QtGlobal>

#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

class RawConnection
{
public:
    RawConnection() = default;
    explicit RawConnection(int fd) : m_fd(fd) {}
    ~RawConnection() { close(); }
    RawConnection(RawConnection &&other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    RawConnection &operator=(RawConnection &&other) noexcept
    {
        if (this != &other) {
            close();
            m_fd = other.m_fd;
            other.m_fd = -1;
        }
        return *this;
    }
    RawConnection(const RawConnection &) = delete;
    RawConnection &operator=(const RawConnection &) = delete;

    bool isOpen() const { return m_fd >= 0; }

    // Connects to the loopback port. The receiver has no listening socket while it serves another
    // connection, so a refusal only means "not yet": it is retried until the deadline. Now and then
    // the kernel leaves a loopback SYN unanswered (a port of a recent connection meeting its old
    // TIME_WAIT) and would retry only after a second; such an attempt is given up after 50 ms and
    // made anew. retries counts both, for the report. A refused attempt is made again after
    // retryDelayUs; with 0 at once (after yielding the processor), for a client that measures how
    // soon the port listens again.
    static RawConnection connectTo(quint16 port, int timeoutMs = 5000, int *retries = nullptr, int retryDelayUs = 200)
    {
        const QDeadlineTimer deadline(timeoutMs);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        do {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (fd < 0)
                return {};
            int error = 0;
            if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
                error = errno;
            if (error == EINPROGRESS) {
                pollfd waiting{fd, POLLOUT, 0};
                if (::poll(&waiting, 1, 50) == 1) {
                    socklen_t length = sizeof error;
                    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
                } else {
                    error = ETIMEDOUT;
                }
            }
            if (error == 0) {
                ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
                const int noDelay = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
                const timeval sendTimeout{5, 0}; // a receiver that stops reading fails the test, not hangs it
                ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout);
                return RawConnection(fd);
            }
            ::close(fd);
            if (error != ECONNREFUSED && error != ECONNRESET && error != ETIMEDOUT && error != EAGAIN &&
                error != EINTR) {
                qWarning("connect: %s", strerror(error));
                return {};
            }
            if (retries)
                ++*retries;
            if (error != ETIMEDOUT) {
                if (retryDelayUs > 0)
                    QThread::usleep(static_cast<unsigned long>(retryDelayUs));
                else
                    QThread::yieldCurrentThread();
            }
        } while (!deadline.hasExpired());
        return {};
    }

    // Writes all bytes; false when the peer has gone (reset, closed) or stopped reading.
    bool send(const QByteArray &bytes) const { return send(bytes.constData(), bytes.size()); }
    bool send(const char *data, qsizetype size) const
    {
        while (size > 0) {
            const ssize_t written = ::send(m_fd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            data += written;
            size -= written;
        }
        return true;
    }

    enum class PeerEnd { Closed, Reset, TimedOut };

    // Ends the sending side (FIN) and waits for the peer to close its side too: Closed means it has
    // read everything that was sent and let the connection go; Reset that it turned the connection
    // away (or was gone). The connection is closed afterwards.
    PeerEnd finishAndAwaitPeer(int timeoutMs = 5000)
    {
        ::shutdown(m_fd, SHUT_WR);
        PeerEnd end = PeerEnd::TimedOut;
        pollfd readable{m_fd, POLLIN, 0};
        while (::poll(&readable, 1, timeoutMs) == 1) {
            char byte = 0;
            const ssize_t got = ::recv(m_fd, &byte, 1, 0);
            if (got > 0)
                continue; // the receiver never sends; a peer that does is read to its end
            end = got == 0 ? PeerEnd::Closed : PeerEnd::Reset;
            break;
        }
        close();
        return end;
    }

    // An orderly close (FIN).
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    // An abortive close: the peer sees a reset instead of an end of stream.
    void reset()
    {
        if (m_fd < 0)
            return;
        const linger abortive{1, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
        close();
    }

private:
    int m_fd = -1;
};

// Sends a frame until taken() says it was taken, and returns the microseconds from the last send.
// A connection made while the receiver was still taking the previous peer may land in the backlog
// of the listening socket it is about to close, and be dropped: when nothing happens for a while the
// connection is closed (the receiver then reads whatever arrived) and the frame is sent again on a
// new one. Sending a taken frame again is harmless: a used code is refused.
template <typename Taken>
std::optional<qint64> deliver(RawConnection &client, quint16 port, const QByteArray &frame, Taken taken,
                              int timeoutMs = 10000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (!client.isOpen())
            client = RawConnection::connectTo(port, 5000);
        if (!client.isOpen())
            return std::nullopt;
        QElapsedTimer sent;
        sent.start();
        const bool written = client.send(frame);
        while (written && sent.elapsed() < 500) {
            if (taken())
                return sent.nsecsElapsed() / 1000;
            QThread::usleep(100);
        }
        if (taken())
            return sent.nsecsElapsed() / 1000;
        client.close();
    }
    return std::nullopt;
}
