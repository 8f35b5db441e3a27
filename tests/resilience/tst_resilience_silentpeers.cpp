// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

// Peers that hold the connection without sending. The receiver serves one connection at a time, so
// such a peer would keep every other remote waiting.
//
// - A peer that stays silent is let go after TimeoutConnessione seconds.
// - A peer silent for 2 s while another connection waits gives up its turn, whatever
//   TimeoutConnessione says; with nobody waiting a quiet peer keeps its connection.
// - A peer that vanished without closing (cable cut, host gone) is found out by TCP keep-alive and
//   let go, while a live peer that merely stays quiet is kept. The vanishing is real: the receiver
//   runs in a network namespace of its own, joined to the test's by a veth pair that the test takes
//   down. Both namespaces use link-local addresses and are removed at the end, whatever happens.

#include "support/netns.h"
#include "support/rawclient.h"
#include "support/receiverharness.h"

#include <QTest>

namespace {

const QString Code3 = QStringLiteral("003");
const QString RollingCode = QStringLiteral("Rolling Code");

QByteArray iniWithTimeout(quint16 port, const QByteArray &timeoutLine)
{
    QByteArray ini = ReceiverHarness::iniText(port, {3});
    ini.replace("Suono=\n", "Suono=\n" + timeoutLine);
    return ini;
}

// Two network namespaces joined by a veth pair: the receiver's (address 169.254.77.1) and the
// test's own (169.254.77.2), which this thread enters while the object lives. Removed, and the
// thread returned to where it was, on destruction.
class NamespacePair
{
public:
    static constexpr const char *ReceiverAddress = "169.254.77.1";

    QString obstacle() const { return m_namespaces.obstacle(); }

    bool make()
    {
        const QString vr = m_receiverNs, vc = m_clientNs; // interface names, one per namespace
        if (!m_namespaces.add(m_receiverNs) || !m_namespaces.add(m_clientNs))
            return false;
        const QList<QStringList> steps{
            {QStringLiteral("link"), QStringLiteral("add"), vr, QStringLiteral("netns"), m_receiverNs,
             QStringLiteral("type"), QStringLiteral("veth"), QStringLiteral("peer"), QStringLiteral("name"), vc,
             QStringLiteral("netns"), m_clientNs},
            {QStringLiteral("-n"), m_receiverNs, QStringLiteral("addr"), QStringLiteral("add"),
             QStringLiteral("169.254.77.1/30"), QStringLiteral("dev"), vr},
            {QStringLiteral("-n"), m_clientNs, QStringLiteral("addr"), QStringLiteral("add"),
             QStringLiteral("169.254.77.2/30"), QStringLiteral("dev"), vc},
            {QStringLiteral("-n"), m_receiverNs, QStringLiteral("link"), QStringLiteral("set"), vr,
             QStringLiteral("up")},
            {QStringLiteral("-n"), m_clientNs, QStringLiteral("link"), QStringLiteral("set"), vc, QStringLiteral("up")},
        };
        for (const QStringList &step : steps) {
            if (!m_namespaces.ip(step))
                return false;
        }
        return m_namespaces.enter(m_clientNs);
    }

    QStringList receiverLauncher() const { return m_namespaces.launcher(m_receiverNs); }

    // The client's end of the link: down, the peer vanishes without a word; up, it is back.
    bool setLinkUp(bool up)
    {
        return m_namespaces.ip({QStringLiteral("-n"), m_clientNs, QStringLiteral("link"), QStringLiteral("set"),
                                m_clientNs, up ? QStringLiteral("up") : QStringLiteral("down")});
    }

private:
    TestNamespaces m_namespaces;
    QString m_receiverNs = TestNamespaces::uniqueName(QStringLiteral("qvr"));
    QString m_clientNs = TestNamespaces::uniqueName(QStringLiteral("qvc"));
};

} // namespace

class TestSilentPeers : public QObject
{
    Q_OBJECT

private slots:
    void silentPeerMakesWayAfterTheTimeout()
    {
        ReceiverHarness receiver;
        QVERIFY(receiver.isValid());
        const quint16 port = ReceiverHarness::freePort();
        QVERIFY(receiver.writeIni(iniWithTimeout(port, "TimeoutConnessione=1\n")));
        QVERIFY(receiver.start(port));

        RawConnection silent = RawConnection::connectTo(port);
        QVERIFY(silent.isOpen());
        // Within a couple of seconds the silent peer is let go and the next remote is served.
        RawConnection next;
        QVERIFY(deliver(
            next, port, KnownFrames::remote3Now(0, 1),
            [&receiver] { return receiver.setting(RollingCode, Code3) == QLatin1String("2"); }, 6000));
        QCOMPARE(receiver.process().state(), QProcess::Running);
    }

    void silentPeerGivesWayToAWaitingRemote_data()
    {
        QTest::addColumn<QByteArray>("timeoutLine");
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("0") << QByteArray("TimeoutConnessione=0\n");
        QTest::newRow("not a number") << QByteArray("TimeoutConnessione=presto\n");
        QTest::newRow("an hour") << QByteArray("TimeoutConnessione=3600\n");
    }

    void silentPeerGivesWayToAWaitingRemote()
    {
        QFETCH(QByteArray, timeoutLine);
        ReceiverHarness receiver;
        QVERIFY(receiver.isValid());
        const quint16 port = ReceiverHarness::freePort();
        QVERIFY(receiver.writeIni(iniWithTimeout(port, timeoutLine)));
        receiver.captureErrors();
        QVERIFY(receiver.start(port));

        // Alone, a quiet peer keeps its connection well past two seconds, and its frame is taken.
        RawConnection quiet = RawConnection::connectTo(port);
        QVERIFY(quiet.isOpen());
        QTest::qWait(3000);
        QVERIFY(quiet.send(KnownFrames::remote3Now(0, 1)));
        QTRY_COMPARE(receiver.setting(RollingCode, Code3), QStringLiteral("2"));

        // Now it stays silent while a remote waits with its frame: within two seconds of its last
        // frame it gives up its turn, and the remote's frame is judged.
        RawConnection remote = RawConnection::connectTo(port);
        QVERIFY(remote.isOpen());
        QVERIFY(remote.send(KnownFrames::remote3Now(0, 2)));
        QTRY_COMPARE_WITH_TIMEOUT(receiver.setting(RollingCode, Code3), QStringLiteral("3"), 5000);
        QVERIFY(receiver.errorText().contains(QStringLiteral("silent for 2 s while another waits: closed")));
        QVERIFY(quiet.finishAndAwaitPeer(2000) != RawConnection::PeerEnd::TimedOut); // let go
        QCOMPARE(receiver.process().state(), QProcess::Running);
    }

    void vanishedPeerIsGivenUpAndLivePeerKept()
    {
        NamespacePair namespaces;
        if (const QString obstacle = namespaces.obstacle(); !obstacle.isEmpty())
            QSKIP(qPrintable(obstacle));
        QVERIFY(namespaces.make());

        // Declared after the namespaces, so the receiver ends before they are removed.
        ReceiverHarness receiver;
        QVERIFY(receiver.isValid());
        const quint16 port = ReceiverHarness::freePort();
        QVERIFY(receiver.writeIni(ReceiverHarness::iniText(port, {3})));
        receiver.setHost(QHostAddress(QString::fromLatin1(NamespacePair::ReceiverAddress)));
        receiver.setLauncher(namespaces.receiverLauncher());
        receiver.captureErrors();
        // Keep-alive in whole seconds: idle 1 s, then 5 probes 1 s apart.
        constexpr int KeepAliveSeconds = 1;
        constexpr int GiveUpMs = (KeepAliveSeconds + 5 * KeepAliveSeconds) * 1000;
        qputenv("QUORVANTEL_KEEPALIVE_SECONDS", QByteArray::number(KeepAliveSeconds));
        const bool started = receiver.start(port);
        qunsetenv("QUORVANTEL_KEEPALIVE_SECONDS");
        QVERIFY(started);

        // A live peer that stays quiet well past the keep-alive time is kept: its probes are answered.
        auto quiet = receiver.openConnection();
        QVERIFY(quiet);
        QTest::qWait(GiveUpMs + 2000);
        QVERIFY(!receiver.errorText().contains(QStringLiteral(" lost: ")));
        QVERIFY(ReceiverHarness::write(*quiet, KnownFrames::remote3Now(0, 1)));
        QTRY_COMPARE(receiver.setting(RollingCode, Code3), QStringLiteral("2"));

        // Now it vanishes without a word: no FIN, no reset, nothing answers the probes.
        QVERIFY(namespaces.setLinkUp(false));
        QTRY_VERIFY_WITH_TIMEOUT(receiver.errorText().contains(QStringLiteral(" lost: ")), GiveUpMs + 10000);
        QVERIFY(namespaces.setLinkUp(true));
        quiet->abort();

        // And the next remote is served.
        auto next = receiver.openConnection();
        QVERIFY(next);
        QVERIFY(ReceiverHarness::write(*next, KnownFrames::remote3Now(0, 2)));
        QTRY_COMPARE(receiver.setting(RollingCode, Code3), QStringLiteral("3"));
        QCOMPARE(receiver.process().state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestSilentPeers)
#include "tst_resilience_silentpeers.moc"
