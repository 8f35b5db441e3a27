// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

// The headless service and systemd: readiness is told on the notification socket only once the port
// accepts, and a port that cannot be bound ends the service with a failure and no readiness. The
// test binds the socket itself, as systemd does for a Type=notify unit.

#include "support/receiverharness.h"

#include <QTcpServer>
#include <QTest>

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// An AF_UNIX datagram socket bound where $NOTIFY_SOCKET will name it.
class NotifySocket
{
public:
    explicit NotifySocket(const QByteArray &address) : m_address(address)
    {
        m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un at{};
        at.sun_family = AF_UNIX;
        std::memcpy(at.sun_path, address.constData(), static_cast<std::size_t>(address.size()));
        if (at.sun_path[0] == '@')
            at.sun_path[0] = '\0';
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + address.size());
        m_bound = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<const sockaddr *>(&at), length) == 0;
    }
    ~NotifySocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (m_address.startsWith('/'))
            ::unlink(m_address.constData());
    }
    bool isBound() const { return m_bound; }

    // The next datagram, empty when none came within timeoutMs.
    QByteArray next(int timeoutMs)
    {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) != 1)
            return {};
        char buffer[4096];
        const ssize_t size = ::recv(m_fd, buffer, sizeof buffer, 0);
        return size > 0 ? QByteArray(buffer, static_cast<int>(size)) : QByteArray();
    }

private:
    QByteArray m_address;
    int m_fd = -1;
    bool m_bound = false;
};

} // namespace

class TestServiceNotify : public QObject
{
    Q_OBJECT

private slots:
    void readyOnlyOnceThePortAccepts_data()
    {
        QTest::addColumn<bool>("abstract");
        QTest::newRow("abstract name") << true;
        QTest::newRow("socket file") << false;
    }

    void readyOnlyOnceThePortAccepts()
    {
        QFETCH(bool, abstract);
        ReceiverHarness receiver;
        QVERIFY(receiver.isValid());
        const QByteArray address = abstract ? "@quorvantel-notify-" + QByteArray::number(::getpid())
                                            : receiver.filePath(QStringLiteral("notify")).toUtf8();
        NotifySocket notify(address);
        QVERIFY(notify.isBound());
        const quint16 port = ReceiverHarness::freePort();
        const QString environment = receiver.filePath(QStringLiteral("canale.env"));
        QVERIFY(receiver.writeIni(
            ReceiverHarness::iniText(port, {3}, {{2, QStringLiteral("sh -c \"env > %1\"").arg(environment)}})));
        receiver.setEnvironment(QStringLiteral("NOTIFY_SOCKET"), QString::fromUtf8(address));
        QVERIFY(receiver.launch(port));

        QByteArray message;
        for (int i = 0; i < 100 && !message.contains("READY=1"); ++i)
            message = notify.next(200);
        QVERIFY2(message.split('\n').contains("READY=1"), message.constData());
        QVERIFY(message.contains("STATUS=listening on port " + QByteArray::number(port)));
        // Told after listening: the port takes a connection at once.
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(client.waitForConnected(1000));
        client.close();

        // A channel program cannot speak for the service: the variable is not passed on.
        QVERIFY(receiver.send(KnownFrames::remote3Now(2, 1)));
        QTRY_VERIFY_WITH_TIMEOUT(readWholeFile(environment).contains("PATH="), 10000);
        QVERIFY(!readWholeFile(environment).contains("NOTIFY_SOCKET"));
    }

    // A port that no retry can help ends the service at once.
    void aPortThatCanNeverBeBoundEndsAtOnce()
    {
        ReceiverHarness receiver;
        QVERIFY(receiver.isValid());
        const QByteArray address = "@quorvantel-notify-never-" + QByteArray::number(::getpid());
        NotifySocket notify(address);
        QVERIFY(notify.isBound());
        QVERIFY(receiver.writeIni("[Quorvantel]\nPorta=abc\n"));
        receiver.setEnvironment(QStringLiteral("NOTIFY_SOCKET"), QString::fromUtf8(address));
        QVERIFY(receiver.launch(0));
        QVERIFY(receiver.process().waitForFinished(5000));
        QCOMPARE(receiver.process().exitCode(), 2);
        const QByteArray message = notify.next(1000);
        QVERIFY2(message.startsWith("STATUS=cannot listen on port 0"), message.constData());
    }

    void aTakenPortEndsTheServiceWithoutReadiness()
    {
        ReceiverHarness receiver;
        QVERIFY(receiver.isValid());
        QTcpServer holder;
        QVERIFY(holder.listen(QHostAddress::Any, 0));
        const QByteArray address = "@quorvantel-notify-taken-" + QByteArray::number(::getpid());
        NotifySocket notify(address);
        QVERIFY(notify.isBound());
        QVERIFY(receiver.writeIni(ReceiverHarness::iniText(holder.serverPort())));
        receiver.setEnvironment(QStringLiteral("NOTIFY_SOCKET"), QString::fromUtf8(address));
        receiver.captureErrors();
        QVERIFY(receiver.launch(holder.serverPort()));

        // Tried again for ten seconds in case the port comes free, then given up.
        QVERIFY(receiver.process().waitForFinished(30000));
        QCOMPARE(receiver.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(receiver.process().exitCode(), 2);
        QByteArray all;
        for (QByteArray message = notify.next(100); !message.isEmpty(); message = notify.next(100))
            all += message + '\n';
        QVERIFY2(!all.contains("READY=1"), all.constData());
        QVERIFY2(all.contains("STATUS=cannot listen on port " + QByteArray::number(holder.serverPort())),
                 all.constData());
        QVERIFY(receiver.errorText().contains(QStringLiteral("cannot listen on port %1").arg(holder.serverPort())));
    }
};

QTEST_GUILESS_MAIN(TestServiceNotify)
#include "tst_service_notify.moc"
