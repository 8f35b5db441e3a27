// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

// Guessing codes: a sender with too many refused frames within a minute is shut out (its frames and
// connections refused at once, the valid code included), while other senders are served as usual; an
// IPv6 sender is one /64, however many addresses it uses; guesses spread over many addresses put the
// whole receiver in back-off instead; TentativiAlMinuto=0 turns both limits off.

#include "support/netns.h"
#include "support/rawclient.h"
#include "support/receiverharness.h"

#include <QFileInfo>
#include <QTcpSocket>
#include <QTest>

#include <cstring>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString Section = QStringLiteral("Rolling Code");
const QString Key = QStringLiteral("003");
const QHostAddress Other(QStringLiteral("127.0.0.2"));

// Receiver 1 with remote 3 enabled; channel 1 leaves a marker file.
QByteArray settingsWithMarker(quint16 port, const QString &marker)
{
    return ReceiverHarness::iniText(port, {3}, {{0, QStringLiteral("touch ") + marker}});
}

// Wrong codes, each refused by the code check.
QByteArray wrongFrame(int attempt)
{
    return KnownFrames::remote3Now(0, 1000 + attempt);
}

// Writes the settings, captures the log and starts the receiver; false when any step fails.
bool startWith(ReceiverHarness &receiver, quint16 port, const QByteArray &settings)
{
    if (!receiver.isValid() || !receiver.writeIni(settings))
        return false;
    receiver.captureErrors();
    return receiver.start(port);
}

// The settings file's log lines that say a frame was judged and refused by its code.
int judgedGuesses(const QString &log)
{
    return static_cast<int>(log.count(QStringLiteral("bytes: refused, not the expected rolling code")));
}

// Connects from source (any address of a prefix routed to loopback: bound freely), writes the bytes
// and closes. False when the connection could not be made or was closed before the bytes went out.
bool sendFromAnyAddress(const QHostAddress &source, const QHostAddress &host, quint16 port, const QByteArray &bytes)
{
    const int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const int on = 1;
    ::setsockopt(fd, SOL_IP, IP_FREEBIND, &on, sizeof on);
    const timeval timeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    sockaddr_in6 local{};
    local.sin6_family = AF_INET6;
    const Q_IPV6ADDR from = source.toIPv6Address();
    std::memcpy(&local.sin6_addr, &from, sizeof from);
    sockaddr_in6 remote{};
    remote.sin6_family = AF_INET6;
    remote.sin6_port = htons(port);
    const Q_IPV6ADDR to = host.toIPv6Address();
    std::memcpy(&remote.sin6_addr, &to, sizeof to);
    const bool sent = ::bind(fd, reinterpret_cast<const sockaddr *>(&local), sizeof local) == 0 &&
                      ::connect(fd, reinterpret_cast<const sockaddr *>(&remote), sizeof remote) == 0 &&
                      ::send(fd, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    ::close(fd);
    QThread::msleep(ReceiverHarness::PauseMs);
    return sent;
}

} // namespace

class TestGuessing : public QObject
{
    Q_OBJECT

private slots:
    void guesserIsShutOutOthersAreServed()
    {
        ReceiverHarness receiver;
        const quint16 port = ReceiverHarness::freePort();
        const QString marker = receiver.filePath(QStringLiteral("ran"));
        QVERIFY(startWith(receiver, port, settingsWithMarker(port, marker))); // the default limit: 10

        for (int attempt = 0; attempt < 10; ++attempt)
            QVERIFY(receiver.send(wrongFrame(attempt)));
        const QString refused =
            QStringLiteral("arrival from 127.0.0.1 19 bytes: refused, not the expected rolling code");
        QTRY_COMPARE_WITH_TIMEOUT(receiver.errorText().count(refused), 10, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(
            receiver.errorText().contains(QStringLiteral("127.0.0.1 shut out: 10 refused frames within 60 s")), 5000);

        // The guesser's connection is closed at once, whatever it sends; nothing is read or done.
        const auto sendFromGuesserAndSeeItClosed = [port](const QByteArray &frame) {
            QTcpSocket guesser;
            guesser.connectToHost(QHostAddress::LocalHost, port);
            QVERIFY(guesser.waitForConnected(5000));
            guesser.write(frame);
            guesser.waitForBytesWritten(1000);
            QTRY_COMPARE_WITH_TIMEOUT(guesser.state(), QAbstractSocket::UnconnectedState, 2000);
        };

        // The right code from the guesser.
        sendFromGuesserAndSeeItClosed(KnownFrames::remote3Now(0, 1));
        if (QTest::currentTestFailed())
            return;

        // Ten near misses also started a back-off of one second for the whole receiver. After it
        // another sender is served as usual.
        QVERIFY(receiver.errorText().contains(QStringLiteral("backing off: 10 frames within 60 s")));
        QThread::msleep(1100);
        QVERIFY(receiver.sendFrom(Other, KnownFrames::remote3Now(0, 1)));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marker), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(receiver.setting(Section, Key), QStringLiteral("2"), 10000);
        QVERIFY(receiver.errorText().contains(QStringLiteral("arrival from 127.0.0.2 19 bytes: accepted")));

        // The guesser's next connection with the next valid code is still turned away.
        QVERIFY(QFile::remove(marker));
        sendFromGuesserAndSeeItClosed(KnownFrames::remote3Now(0, 2));
        if (QTest::currentTestFailed())
            return;
        QThread::msleep(300);
        QCOMPARE(receiver.setting(Section, Key), QStringLiteral("2"));
        QVERIFY(!QFileInfo::exists(marker));
        QCOMPARE(receiver.errorText().count(QStringLiteral("arrival from 127.0.0.1 19 bytes: accepted")), 0);
    }

    // A new loopback address for every guess: no address reaches its own limit, but the tenth near
    // miss puts the receiver in back-off, and the right code sent among the later guesses is refused
    // unjudged.
    void guessesFromManyAddressesAreHeldBack()
    {
        ReceiverHarness receiver;
        const quint16 port = ReceiverHarness::freePort();
        const QString marker = receiver.filePath(QStringLiteral("ran"));
        QVERIFY(startWith(receiver, port, settingsWithMarker(port, marker))); // the default limit: 10

        constexpr int Guesses = 40;
        for (int attempt = 0; attempt < Guesses; ++attempt) {
            const QHostAddress source(QStringLiteral("127.0.%1.%2").arg(1 + attempt / 200).arg(1 + attempt % 200));
            // The right code (1) is among the guesses.
            QVERIFY(receiver.sendFrom(source,
                                      attempt == Guesses / 2 ? KnownFrames::remote3Now(0, 1) : wrongFrame(attempt)));
        }
        QThread::msleep(300);
        QVERIFY(!QFileInfo::exists(marker));
        QCOMPARE(receiver.setting(Section, Key, QStringLiteral("1")), QStringLiteral("1"));
        const QString log = receiver.errorText();
        QCOMPARE(judgedGuesses(log), 10);
        QCOMPARE(log.count(QStringLiteral("backing off:")), 1);
        QVERIFY(!log.contains(QStringLiteral("shut out")));
        QVERIFY(!log.contains(QStringLiteral("accepted")));
    }

    // Every address of an IPv6 /64 counts as one source: ten refusals from ten addresses of it shut
    // the whole /64 out, the right code included, while the next /64 is served.
    void ipv6SourceIsItsSlash64()
    {
        // A namespace of the test's own in which 2001:db8:77::/48 is routed to loopback, so that a
        // client may send from any address of it.
        TestNamespaces namespaces;
        if (const QString obstacle = namespaces.obstacle(); !obstacle.isEmpty())
            QSKIP(qPrintable(obstacle));
        const QString ns = TestNamespaces::uniqueName(QStringLiteral("qvg"));
        QVERIFY(namespaces.add(ns));
        QVERIFY(namespaces.ip({QStringLiteral("-n"), ns, QStringLiteral("-6"), QStringLiteral("route"),
                               QStringLiteral("add"), QStringLiteral("local"), QStringLiteral("2001:db8:77::/48"),
                               QStringLiteral("dev"), QStringLiteral("lo")}));
        QVERIFY(namespaces.enter(ns));

        // Declared after the namespace, so the receiver ends before it is removed.
        ReceiverHarness receiver;
        QVERIFY(receiver.isValid());
        const quint16 port = ReceiverHarness::freePort();
        const QString marker = receiver.filePath(QStringLiteral("ran"));
        QVERIFY(receiver.writeIni(settingsWithMarker(port, marker)));
        receiver.captureErrors();
        const QHostAddress host(QStringLiteral("2001:db8:77:ffff::1"));
        receiver.setHost(host);
        receiver.setLauncher(namespaces.launcher(ns));
        QVERIFY(receiver.start(port));

        // Wrong receiver number: refused before the code is looked at, so no back-off.
        const QByteArray wrongReceiver = CommandFrame::encode({2, 3, 0, 0, 0, 1}).toLatin1();
        for (int n = 1; n <= 10; ++n)
            QVERIFY(sendFromAnyAddress(QHostAddress(QStringLiteral("2001:db8:77:1::%1").arg(n, 0, 16)), host, port,
                                       wrongReceiver));
        QTRY_VERIFY_WITH_TIMEOUT(receiver.errorText().contains(QStringLiteral("2001:db8:77:1::/64 shut out")), 5000);

        sendFromAnyAddress(QHostAddress(QStringLiteral("2001:db8:77:1:ffff::99")), host, port,
                           KnownFrames::remote3Now(0, 1));
        QThread::msleep(300);
        QVERIFY(!QFileInfo::exists(marker));
        QCOMPARE(receiver.setting(Section, Key, QStringLiteral("1")), QStringLiteral("1"));

        QVERIFY(sendFromAnyAddress(QHostAddress(QStringLiteral("2001:db8:77:2::1")), host, port,
                                   KnownFrames::remote3Now(0, 1)));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marker), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(receiver.setting(Section, Key), QStringLiteral("2"), 10000);
        QVERIFY(receiver.errorText().contains(QStringLiteral("arrival from 2001:db8:77:2::1 19 bytes: accepted")));
    }

    void noLimitWhenTurnedOff()
    {
        ReceiverHarness receiver;
        const quint16 port = ReceiverHarness::freePort();
        const QString marker = receiver.filePath(QStringLiteral("ran"));
        QVERIFY(startWith(receiver, port, ReceiverHarness::withoutRefusalLimit(settingsWithMarker(port, marker))));

        auto client = receiver.openConnection();
        QVERIFY(client);
        for (int attempt = 0; attempt < 30; ++attempt)
            QVERIFY(ReceiverHarness::write(*client, wrongFrame(attempt)));
        QVERIFY(ReceiverHarness::write(*client, KnownFrames::remote3Now(0, 1)));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marker), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(receiver.setting(Section, Key), QStringLiteral("2"), 10000);
        const QString log = receiver.errorText();
        QCOMPARE(log.count(QStringLiteral("arrival from 127.0.0.1 19 bytes: refused")), 30);
        QVERIFY(!log.contains(QStringLiteral("shut out")));
        QVERIFY(!log.contains(QStringLiteral("backing off")));
        QCOMPARE(client->state(), QAbstractSocket::ConnectedState);
    }
};

QTEST_GUILESS_MAIN(TestGuessing)
#include "tst_resilience_guessing.moc"
