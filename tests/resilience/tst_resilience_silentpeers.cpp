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

#include "support/rawclient.h"
#include "support/receiverharness.h"

#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace {

const QString Code3 = QStringLiteral("003");
const QString RollingCode = QStringLiteral("Rolling Code");

QByteArray iniWithTimeout(quint16 port, const QByteArray &timeoutLine)
{
    QByteArray ini = ReceiverHarness::iniText(port, {3});
    ini.replace("Suono=\n", "Suono=\n" + timeoutLine);
    return ini;
}

// Runs a command to its end; true when it exited with 0.
bool run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    const QByteArray out = process.readAll();
    if (output)
        *output = out;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("%s %s: %s", qPrintable(program), qPrintable(arguments.join(QLatin1Char(' '))), out.constData());
        return false;
    }
    return true;
}

// Two network namespaces joined by a veth pair: the receiver's (address 169.254.77.1) and the
// test's own (169.254.77.2), which this thread enters while the object lives. Removed, and the
// thread returned to where it was, on destruction.
class NamespacePair
{
public:
    static constexpr const char *ReceiverAddress = "169.254.77.1";

    NamespacePair()
        : m_ip(QStandardPaths::findExecutable(QStringLiteral("ip"),
                                              {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                               QStringLiteral("/usr/bin"), QStringLiteral("/bin")})),
          m_receiverNs(QStringLiteral("qvr%1").arg(::getpid())), m_clientNs(QStringLiteral("qvc%1").arg(::getpid()))
    {
    }

    ~NamespacePair()
    {
        if (m_home >= 0) {
            ::setns(m_home, CLONE_NEWNET);
            ::close(m_home);
        }
        if (m_made) {
            // Deleting a namespace takes its end of the veth pair, and the pair with it.
            run(m_ip, {QStringLiteral("netns"), QStringLiteral("del"), m_receiverNs});
            run(m_ip, {QStringLiteral("netns"), QStringLiteral("del"), m_clientNs});
        }
    }

    NamespacePair(const NamespacePair &) = delete;
    NamespacePair &operator=(const NamespacePair &) = delete;

    // Why namespaces cannot be made here, or an empty text.
    QString obstacle() const
    {
        if (::geteuid() != 0)
            return QStringLiteral("network namespaces need root");
        if (m_ip.isEmpty())
            return QStringLiteral("the ip command (iproute2) is not installed");
        return {};
    }

    bool make()
    {
        m_made = true;
        const QString vr = m_receiverNs, vc = m_clientNs; // interface names, one per namespace
        const QList<QStringList> steps{
            {QStringLiteral("netns"), QStringLiteral("add"), m_receiverNs},
            {QStringLiteral("netns"), QStringLiteral("add"), m_clientNs},
            {QStringLiteral("link"), QStringLiteral("add"), vr, QStringLiteral("netns"), m_receiverNs,
             QStringLiteral("type"), QStringLiteral("veth"), QStringLiteral("peer"), QStringLiteral("name"), vc,
             QStringLiteral("netns"), m_clientNs},
            {QStringLiteral("-n"), m_receiverNs, QStringLiteral("addr"), QStringLiteral("add"),
             QStringLiteral("169.254.77.1/30"), QStringLiteral("dev"), vr},
            {QStringLiteral("-n"), m_clientNs, QStringLiteral("addr"), QStringLiteral("add"),
             QStringLiteral("169.254.77.2/30"), QStringLiteral("dev"), vc},
            {QStringLiteral("-n"), m_receiverNs, QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"),
             QStringLiteral("up")},
            {QStringLiteral("-n"), m_receiverNs, QStringLiteral("link"), QStringLiteral("set"), vr,
             QStringLiteral("up")},
            {QStringLiteral("-n"), m_clientNs, QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"),
             QStringLiteral("up")},
            {QStringLiteral("-n"), m_clientNs, QStringLiteral("link"), QStringLiteral("set"), vc, QStringLiteral("up")},
        };
        for (const QStringList &step : steps) {
            if (!run(m_ip, step))
                return false;
        }
        // This thread's sockets from now on, and the processes it starts, live in the client namespace.
        m_home = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
        const int client =
            ::open(QFile::encodeName(QStringLiteral("/run/netns/") + m_clientNs).constData(), O_RDONLY | O_CLOEXEC);
        const bool entered = m_home >= 0 && client >= 0 && ::setns(client, CLONE_NEWNET) == 0;
        if (client >= 0)
            ::close(client);
        return entered;
    }

    QStringList receiverLauncher() const
    {
        return {m_ip, QStringLiteral("netns"), QStringLiteral("exec"), m_receiverNs};
    }

    // The client's end of the link: down, the peer vanishes without a word; up, it is back.
    bool setLinkUp(bool up)
    {
        return run(m_ip, {QStringLiteral("-n"), m_clientNs, QStringLiteral("link"), QStringLiteral("set"), m_clientNs,
                          up ? QStringLiteral("up") : QStringLiteral("down")});
    }

private:
    QString m_ip;
    QString m_receiverNs;
    QString m_clientNs;
    bool m_made = false;
    int m_home = -1;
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
