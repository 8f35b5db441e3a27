// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "frame/commandframe.h"
#include "reception/commandsocket.h"
#include "reception/listener.h"
#include "reception/receptionlog.h"
#include "settings/receiverkeys.h"
#include "support/receptionfakes.h"
#include "support/testsupport.h"

#include <QtTest>

#include <QTcpServer>
#include <QTcpSocket>

#include <sys/socket.h>

#include <array>
#include <memory>
#include <optional>

// Exercises the command reception socket over real loopback TCP, along with the text parsers and
// log formatting around it. WiredReceiver builds a production CommandReceiver on an in-memory code
// store and a fixed clock, and records every connection end, turn-away and judged arrival into
// plain lists. Each socket test starts listening through Listener::startListening, connects
// QTcpSocket clients, and uses the QTRY macros to spin the event loop until the receiver's state,
// those lists or the store show the expected result. The table-driven tests call the ReceiverKeys
// parsers, ReceptionLog::arrivalLine and CommandSocket::defaultKeepAlive directly, with no socket
// involved. This macro lets the QTest data columns below hold std::optional<std::int32_t> values.
Q_DECLARE_METATYPE(std::optional<std::int32_t>)

namespace {

// Milliseconds that each QTRY wait and each blocking wait may take before the check fails; the
// flood test uses a longer limit of its own.
constexpr int Timeout = 15000;

// The production reception around one real socket object, judging for receiver 1 at 10:15 with
// remote 3 enabled; the counters only watch what it does.
class WiredReceiver : public QObject
{
public:
    // Members are built in declaration order, so store exists before makeServices reads it,
    // controls exists before the receiver takes it, and the socket reference is bound only after
    // the receiver that owns it has been constructed.
    WiredReceiver() : receiver(makeServices(), controls), socket(receiver.socket())
    {
        receiver.setRefusalLimit(0); // the floods here are about the socket; the limit has tests of its own
        controls.setEnabled(4, true);
        // Counts only connections that the socket reports as ended; turn-aways and the receiver's
        // own close() are checked separately and do not add to this count.
        connect(&socket, &CommandSocket::connectionEnded, this, [this] { ++peerCloses; });
        connect(&socket, &CommandSocket::turnedAway, this,
                [this](const QHostAddress &, CommandSocket::TurnAway reason) { turnedAway.append(reason); });
        // Each judged arrival adds one entry to arrivals, totals and accepted, so the three lists
        // always have the same length and index i describes the i-th arrival.
        connect(&receiver, &CommandReceiver::arrivalJudged, this,
                [this](const QString &text, std::int32_t bytesTotal, CommandFrame::Outcome outcome) {
                    // The judged text is turned back into bytes so it can be compared directly
                    // with the QByteArray frames the clients wrote.
                    arrivals.append(text.toLatin1());
                    totals.append(bytesTotal);
                    accepted.append(outcome == CommandFrame::Outcome::Accepted);
                });
    }

    // Shared with the receiver through Services::codes, so the test can read the codes the
    // receiver stores without going through it.
    std::shared_ptr<MemoryCodeStore> store = std::make_shared<MemoryCodeStore>();
    PresetState controls;
    CommandReceiver receiver;
    CommandSocket &socket;
    // A live reference into the store's array, so receiver.codes[i] shows what the receiver has
    // stored at that index.
    std::array<std::int32_t, 128> &codes = store->codes;
    int peerCloses = 0;
    QList<CommandSocket::TurnAway> turnedAway;
    QList<QByteArray> arrivals;
    QList<int> totals;
    QList<bool> accepted;

private:
    // Runs from the member initializer list before receiver exists; it may only touch store, which
    // is declared, and therefore initialized, ahead of receiver.
    CommandReceiver::Services makeServices()
    {
        CommandReceiver::Services services;
        // The clock always reads 10:15, so any time-dependent judgement is the same on every run.
        services.clock = [] { return QTime(10, 15); };
        services.codes = store;
        return services;
    }
};

// Starts an asynchronous connect and returns at once; callers either block on waitForConnected or
// poll a state with QTRY before relying on the connection.
std::unique_ptr<QTcpSocket> connectClient(quint16 port)
{
    auto client = std::make_unique<QTcpSocket>();
    client->connectToHost(QHostAddress::LocalHost, port);
    return client;
}

// Ends the connection with a reset instead of an orderly close.
void resetConnection(QTcpSocket &client)
{
    // A linger of on with zero seconds makes the close send a TCP reset instead of a FIN. It must
    // be set before abort(), because the descriptor is gone after abort().
    const linger immediate{1, 0};
    ::setsockopt(static_cast<int>(client.socketDescriptor()), SOL_SOCKET, SO_LINGER, &immediate, sizeof immediate);
    client.abort();
}

} // namespace

// Test slots run in declaration order. Each socket test builds its own WiredReceiver on a fresh
// free loopback port, so no listener or connection carries over from one test to the next.
class TestCommandSocket : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void arrivalsAsTheLogShowsThem_data();
    void arrivalsAsTheLogShowsThem();
    void portFromText_data();
    void portFromText();
    void acceptsOneClient();
    void waitingConnectionsAreServedInArrivalOrder();
    void simultaneousPressesBothCount();
    void queueBeyondItsBoundIsClosedAtOnce();
    void silentPeerGivesUpItsTurnOnlyWhenAnotherWaits();
    void eachFrameIsItsOwnArrival();
    void frameSentJustBeforeClosingIsJudged();
    void floodIsReadInBoundedSlices();
    void listensAgainAfterPeerLeaves_data();
    void listensAgainAfterPeerLeaves();
    void portInUseFailsSilently();
    void portTextThatIsNoNumberKeepsThePort_data();
    void portTextThatIsNoNumberKeepsThePort();
    void portOutsideTheRangeIsNotListenedOn_data();
    void portOutsideTheRangeIsNotListenedOn();
    void listenWhileListeningOrConnectedChangesNothing();
    void closeWhileConnectedEndsThePeersConnection();
    void idleTimeoutFromText_data();
    void idleTimeoutFromText();
    void refusalLimitFromText_data();
    void refusalLimitFromText();
    void idleTimeoutCountsFromTheLastArrival();
    void keepAliveFromTheEnvironment_data();
    void keepAliveFromTheEnvironment();

private:
    quint16 m_port = 0;
};

void TestCommandSocket::initTestCase()
{
    // Registers the error enum so the QSignalSpy on errorOccurred in
    // closeWhileConnectedEndsThePeersConnection can record the signal's argument.
    qRegisterMetaType<QAbstractSocket::SocketError>();
}

void TestCommandSocket::arrivalsAsTheLogShowsThem_data()
{
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<QString>("shown");
    // The shown text is always wrapped in double quotes, and bytes that could break the log line
    // are written as \xNN escapes.
    QTest::newRow("frame") << KnownFrames::Remote3Channel2At1015 << QStringLiteral("\"FFFFE7C1D598FFFFFE7\"");
    // The embedded newline must come out as \x0a so a peer cannot make its bytes look like a
    // separate log line.
    QTest::newRow("forged log line") << QByteArray("x\nquorvantel.reception: ok")
                                     << QStringLiteral("\"x\\x0aquorvantel.reception: ok\"");
    // The explicit length 4 keeps the NUL byte. Quote, backslash, NUL and 0xff are each written as
    // two hex digits.
    QTest::newRow("quote, backslash, NUL, high byte")
        << QByteArray("\"\\\0\xff", 4) << QStringLiteral("\"\\x22\\x5c\\x00\\xff\"");
    // This frame is 51 characters long and is still shown in full; the next row's 52 characters is
    // the first length replaced by "(not shown)".
    QTest::newRow("a keyed frame, whole") << QByteArray("FFFFE7C1D598FFFFFE7063eeaa060043d313545562e34233734")
                                          << QStringLiteral("\"FFFFE7C1D598FFFFFE7063eeaa060043d313545562e34233734\"");
    QTest::newRow("too long to show") << QByteArray(52, 'F') << QStringLiteral("(not shown)");
}

void TestCommandSocket::arrivalsAsTheLogShowsThem()
{
    QFETCH(QByteArray, received);
    QFETCH(QString, shown);
    // The verdict is default-constructed and the size is passed separately as an int, so only the
    // escaping and the length cut-off are under test.
    const QString line = ReceptionLog::arrivalLine(QStringLiteral("127.0.0.1"), static_cast<int>(received.size()),
                                                   CommandFrame::Verdict{}, QString::fromLatin1(received));
    // Compares only what follows the first " - ", that is, the shown payload, so the address and
    // verdict parts of the line do not affect the result.
    QCOMPARE(line.sliced(line.indexOf(QStringLiteral(" - ")) + 3), shown);
}

void TestCommandSocket::portFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<std::int32_t>>("port");

    // An empty optional means the text is no number. A number outside the port range, such as
    // 70000, is still returned, and portOutsideTheRangeIsNotListenedOn shows that such a port is
    // not listened on.
    QTest::newRow("100") << QStringLiteral("100") << std::optional<std::int32_t>(100);
    QTest::newRow("blanks around") << QStringLiteral(" 200 ") << std::optional<std::int32_t>(200);
    QTest::newRow("leading zeros") << QStringLiteral("00080") << std::optional<std::int32_t>(80);
    // Fractions are rounded half to even: 100.5 becomes 100 and 101.5 becomes 102.
    QTest::newRow("half to even, down") << QStringLiteral("100.5") << std::optional<std::int32_t>(100);
    QTest::newRow("half to even, up") << QStringLiteral("101.5") << std::optional<std::int32_t>(102);
    QTest::newRow("exponent") << QStringLiteral("1e3") << std::optional<std::int32_t>(1000);
    QTest::newRow("out of port range") << QStringLiteral("70000") << std::optional<std::int32_t>(70000);
    QTest::newRow("empty") << QString() << std::optional<std::int32_t>();
    QTest::newRow("letters") << QStringLiteral("abc") << std::optional<std::int32_t>();
    QTest::newRow("digits then letters") << QStringLiteral("12abc") << std::optional<std::int32_t>();
    // Anything that does not fit 32 bits gives no value at all, whether it is written as digits or
    // as an exponent like 1e400, rather than a clamped one.
    QTest::newRow("beyond 32 bits") << QStringLiteral("99999999999") << std::optional<std::int32_t>();
    QTest::newRow("huge exponent") << QStringLiteral("1e400") << std::optional<std::int32_t>();
}

void TestCommandSocket::portFromText()
{
    QFETCH(QString, text);
    QFETCH(std::optional<std::int32_t>, port);
    QCOMPARE(ReceiverKeys::portFromText(text), port);
}

void TestCommandSocket::acceptsOneClient()
{
    WiredReceiver receiver;
    // A fresh socket starts Closed and opens only through startListening.
    QCOMPARE(receiver.socket.state(), CommandSocket::State::Closed);
    const quint16 port = freeLoopbackPort();
    Listener::startListening(receiver.socket, QString::number(port));
    QCOMPARE(receiver.socket.state(), CommandSocket::State::Listening);
    // localPort reports the port parsed from the text passed to startListening.
    QCOMPARE(receiver.socket.localPort(), port);

    const auto client = connectClient(port);
    QTRY_COMPARE_WITH_TIMEOUT(receiver.socket.state(), CommandSocket::State::Connected, Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(client->state(), QAbstractSocket::ConnectedState, Timeout);

    client->write(KnownFrames::Remote3Channel2At1015);
    QTRY_COMPARE_WITH_TIMEOUT(receiver.arrivals.size(), 1, Timeout);
    QCOMPARE(receiver.arrivals.first(), KnownFrames::Remote3Channel2At1015);
    // 19 is the byte length of the known frame, reported as the arrival's total.
    QCOMPARE(receiver.totals.first(), 19);
    QCOMPARE(receiver.accepted.first(), true);
    // Accepting the frame leaves 2 at index 2 of the store.
    QCOMPARE(receiver.codes[2], 2);
    // Nothing is ever sent back.
    QCOMPARE(client->bytesAvailable(), 0);
}

// A connection that arrives while another is served waits, unread, and its frame is judged when its
// turn comes: arrival order, every frame once.
void TestCommandSocket::waitingConnectionsAreServedInArrivalOrder()
{
    WiredReceiver receiver;
    const quint16 port = freeLoopbackPort();
    Listener::startListening(receiver.socket, QString::number(port));

    const auto first = connectClient(port);
    QTRY_COMPARE_WITH_TIMEOUT(receiver.socket.state(), CommandSocket::State::Connected, Timeout);
    std::vector<std::unique_ptr<QTcpSocket>> waiting;
    const QList<QByteArray> waitingFrames{"second", "third", "fourth"};
    for (const QByteArray &bytes : waitingFrames) {
        waiting.push_back(connectClient(port));
        // Each waiting client's handshake completes while the first one is still being served.
        QVERIFY(waiting.back()->waitForConnected(Timeout)); // the port listens throughout
        waiting.back()->write(bytes);
        QVERIFY(waiting.back()->waitForBytesWritten(Timeout));
        // Waiting only after each write keeps the waiting order the same as the connect order,
        // which the final arrival list depends on.
        QTRY_COMPARE_WITH_TIMEOUT(receiver.socket.waitingCount(), int(waiting.size()), Timeout);
    }
    // Waiting connections are not read: their bytes are already sent, yet nothing has been judged.
    QVERIFY(receiver.arrivals.isEmpty());

    // The first keeps its turn as long as it likes: frames, then it goes.
    first->write(KnownFrames::Remote3Channel2At1015);
    QTRY_COMPARE_WITH_TIMEOUT(receiver.arrivals.size(), 1, Timeout);
    QCOMPARE(receiver.socket.waitingCount(), 3);
    first->disconnectFromHost();
    // Once the first connection ends, the oldest waiting connection gets its turn and its buffered
    // "second" is judged.
    QTRY_COMPARE_WITH_TIMEOUT(receiver.arrivals.size(), 2, Timeout);
    QCOMPARE(receiver.arrivals.last(), waitingFrames.at(0));
    for (qsizetype i = 0; i < std::ssize(waiting); ++i) {
        waiting.at(static_cast<std::size_t>(i))->disconnectFromHost();
        // The first connection's end is count 1, so after the waiting client at index i leaves the
        // count is i + 2.
        QTRY_COMPARE_WITH_TIMEOUT(receiver.peerCloses, i + 2, Timeout);
    }
    QTRY_COMPARE_WITH_TIMEOUT(receiver.socket.state(), CommandSocket::State::Listening, Timeout);
    // Four arrivals in connect order: the known frame, then second, third and fourth, each judged
    // exactly once.
    QCOMPARE(receiver.arrivals, (QList<QByteArray>{KnownFrames::Remote3Channel2At1015} << waitingFrames));
    QVERIFY(receiver.turnedAway.isEmpty());
}

// Two remotes pressed together: both handshakes complete before the receiver looks, and both frames
// count.
void TestCommandSocket::simultaneousPressesBothCount()
{
    WiredReceiver receiver;
    const quint16 port = freeLoopbackPort();
    Listener::startListening(receiver.socket, QString::number(port));

    const QByteArray remote4 = CommandFrame::encode({1, 4, 2, 615, 0, 1}).toLatin1();
    // Twenty rounds: both clients finish connecting before either writes, so the socket always has
    // one connection waiting while it serves the other.
    for (int round = 0; round < 20; ++round) {
        const auto a = connectClient(port);
        const auto b = connectClient(port);
        QVERIFY(a->waitForConnected(Timeout));
        QVERIFY(b->waitForConnected(Timeout));
        // The sixth field rises with each round. After round 19 sends 20, each index holds 21, one
        // above the last accepted value, as the checks at the end show.
        a->write(CommandFrame::encode({1, 3, 2, 615, 0, 1 + round}).toLatin1());
        b->write(CommandFrame::encode({1, 4, 2, 615, 0, 1 + round}).toLatin1());
        a->disconnectFromHost();
        b->disconnectFromHost();
        // Both frames of a round must be judged before the next round starts: 2 arrivals after
        // round 0, 40 after round 19.
        QTRY_COMPARE_WITH_TIMEOUT(receiver.arrivals.size(), 2 * (round + 1), Timeout);
    }
    QVERIFY(!receiver.accepted.contains(false));
    QCOMPARE(receiver.codes[2], 21);
    QCOMPARE(receiver.codes[3], 21);
    QVERIFY(receiver.turnedAway.isEmpty());
}

// Beyond MaxWaiting a connection is closed at once, unread, and reported for counting; those that
// wait are all served.
void TestCommandSocket::queueBeyondItsBoundIsClosedAtOnce()
{
    WiredReceiver receiver;
    const quint16 port = freeLoopbackPort();
    Listener::startListening(receiver.socket, QString::number(port));
    const auto first = connectClient(port);
    QTRY_COMPARE_WITH_TIMEOUT(receiver.socket.state(), CommandSocket::State::Connected, Timeout);
    // Without this byte the first peer would be silent, and it could lose its turn to the waiting
    // peers once TurnSilence passes, see silentPeerGivesUpItsTurnOnlyWhenAnotherWaits.
    first->write("x"); // not silent: it keeps its turn while others wait

    std::vector<std::unique_ptr<QTcpSocket>> waiting;
    for (int i = 0; i < CommandSocket::MaxWaiting; ++i) {
        waiting.push_back(connectClient(port));
        QVERIFY(waiting.back()->waitForConnected(Timeout));
        waiting.back()->write("w");
    }
    QTRY_COMPARE_WITH_TIMEOUT(receiver.socket.waitingCount(), CommandSocket::MaxWaiting, Timeout);
    const auto extra = connectClient(port);
    // The connection after the queue is full is closed from the receiver side, so the client ends
    // up unconnected and is reported exactly once as QueueFull.
    QTRY_COMPARE_WITH_TIMEOUT(extra->state(), QAbstractSocket::UnconnectedState, Timeout);
    QCOMPARE(receiver.turnedAway, QList<CommandSocket::TurnAway>{CommandSocket::TurnAway::QueueFull});

    first->disconnectFromHost();
    for (auto &client : waiting)
        client->disconnectFromHost();
    // The first peer's "x" plus one "w" from each waiting client, so 1 + MaxWaiting arrivals in
    // all.
    QTRY_COMPARE_WITH_TIMEOUT(receiver.arrivals.size(), 1 + CommandSocket::MaxWaiting, Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(receiver.socket.state(), CommandSocket::State::Listening, Timeout);
    QCOMPARE(receiver.turnedAway.size(), 1);
}

// A silent peer keeps its turn while nobody waits, and gives it up after TurnSilence once another
// connection waits, whatever the idle time-out; the one waiting is then served.
void TestCommandSocket::silentPeerGivesUpItsTurnOnlyWhenAnotherWaits()
{
    WiredReceiver receiver;
    const quint16 port = freeLoopbackPort();
    Listener::startListening(receiver.socket, QString::number(port));
    const auto silent = connectClient(port);
    QTRY_COMPARE_WITH_TIMEOUT(receiver.socket.state(), CommandSocket::State::Connected, Timeout);
    // Twice TurnSilence with nobody waiting: the silent peer must still be connected.
    QTest::qWait(2 * int(CommandSocket::TurnSilence.count()));
    QCOMPARE(silent->state(), QAbstractSocket::ConnectedState);
    QVERIFY(receiver.turnedAway.isEmpty());

    const auto remote = connectClient(port);
    QVERIFY(remote->waitForConnected(Timeout));
    remote->write(KnownFrames::Remote3Channel2At1015);
    // The silent one has been quiet for long already: it goes at once.
    QTRY_COMPARE_WITH_TIMEOUT(receiver.arrivals.size(), 1, Timeout);
    QCOMPARE(receiver.accepted, QList<bool>{true});
    // The drop is reported as a turn-away, not as a connection end, which is why peerCloses stays
    // 0 below.
    QCOMPARE(receiver.turnedAway, QList<CommandSocket::TurnAway>{CommandSocket::TurnAway::SilentWhileOthersWait});
    QTRY_COMPARE_WITH_TIMEOUT(silent->state(), QAbstractSocket::UnconnectedState, Timeout);
    QCOMPARE(remote->state(), QAbstractSocket::ConnectedState);
    QCOMPARE(receiver.peerCloses, 0);

    // A peer that just got its turn has its full two seconds.
    const auto third = connectClient(port);
    QVERIFY(third->waitForConnected(Timeout));
    QElapsedTimer held;
    held.start();
    QTRY_COMPARE_WITH_TIMEOUT(remote->state(), QAbstractSocket::UnconnectedState, Timeout);
    // The 100 ms margin allows for timer granularity. remote must have kept its turn for about
    // TurnSilence after getting it, not lost it at once.
    QVERIFY(held.elapsed() >= CommandSocket::TurnSilence.count() - 100);
    // Two turn-aways now: the first silent peer, then remote.
    QCOMPARE(receiver.turnedAway.size(), 2);
}

// A peer pouring bytes in is taken in bounded slices, every byte once, and the connection stays
// usable for a real frame afterwards.
void TestCommandSocket::floodIsReadInBoundedSlices()
{
    WiredReceiver receiver;
    const quint16 port = freeLoopbackPort();
    Listener::startListening(receiver.socket, QString::number(port));
    const auto client = connectClient(port);
    QTRY_COMPARE_WITH_TIMEOUT(receiver.socket.state(), CommandSocket::State::Connected, Timeout);

    // 4 MiB of filler. With no arrival above 64 KiB, at least 64 arrivals are needed, which is why
    // this wait is allowed 20 s.
    const QByteArray flood(4 * 1024 * 1024, 'F');
    client->write(flood);
    const auto received = [&receiver] {
        qsizetype total = 0;
        for (const QByteArray &arrival : receiver.arrivals)
            total += arrival.size();
        return total;
    };
    // Summing the sizes checks that every byte arrives exactly once, with none lost and none
    // duplicated across slices.
    QTRY_COMPARE_WITH_TIMEOUT(received(), flood.size(), 20000);
    for (const QByteArray &arrival : receiver.arrivals)
        QVERIFY(arrival.size() <= 64 * 1024);
    // No slice of filler is taken as a frame.
    QVERIFY(!receiver.accepted.contains(true));

    const qsizetype before = receiver.arrivals.size();
    client->write(KnownFrames::Remote3Channel2At1015);
    // After the flood, the same connection still has a real frame accepted.
    QTRY_COMPARE_WITH_TIMEOUT(receiver.arrivals.size(), before + 1, Timeout);
    QCOMPARE(receiver.accepted.last(), true);
}

void TestCommandSocket::eachFrameIsItsOwnArrival()
{
    WiredReceiver receiver;
    const quint16 port = freeLoopbackPort();
    Listener::startListening(receiver.socket, QString::number(port));
    const auto client = connectClient(port);
    QTRY_COMPARE_WITH_TIMEOUT(receiver.socket.state(), CommandSocket::State::Connected, Timeout);

    // Rejected frames leave the connection open; a replay is refused; the next code passes.
    const QList<QByteArray> frames{
        "hello",
        KnownFrames::Remote3Channel2At1015,
        KnownFrames::Remote3Channel2At1015,
        QByteArray("\xFF\x00\x80 garbage bytes!!", 19),
        CommandFrame::encode({1, 3, 2, 615, 0, 2}).toLatin1(),
        // A frame split over two arrivals: each part is judged, and refused, on its own.
        CommandFrame::encode({1, 3, 2, 615, 0, 3}).toLatin1().left(10),
        CommandFrame::encode({1, 3, 2, 615, 0, 3}).toLatin1().mid(10),
    };
    for (qsizetype i = 0; i < frames.size(); ++i) {
        client->write(frames.at(i));
        // Waiting for each arrival before the next write keeps the writes from merging into one
        // arrival.
        QTRY_COMPARE_WITH_TIMEOUT(receiver.arrivals.size(), i + 1, Timeout);
    }
    QCOMPARE(receiver.arrivals, frames);
    // The totals are the byte counts in order: "hello" is 5, the whole frames are 19, and the
    // split frame gives 10 then 9.
    QCOMPARE(receiver.totals, (QList<int>{5, 19, 19, 19, 19, 10, 9}));
    QCOMPARE(receiver.accepted, (QList<bool>{false, true, false, false, true, false, false}));
    // Only the known frame and the frame with 2 are accepted, so index 2 ends at 3. The replay,
    // the garbage and both halves of the split frame leave it unchanged.
    QCOMPARE(receiver.codes[2], 3);
    QCOMPARE(receiver.socket.state(), CommandSocket::State::Connected);
    QCOMPARE(client->state(), QAbstractSocket::ConnectedState);
    QCOMPARE(receiver.peerCloses, 0);
}

void TestCommandSocket::frameSentJustBeforeClosingIsJudged()
{
    WiredReceiver receiver;
    const quint16 port = freeLoopbackPort();
    Listener::startListening(receiver.socket, QString::number(port));

    // Connect, send and close at once: the frame may arrive before or with the connection request.
    const auto client = connectClient(port);
    QVERIFY(client->waitForConnected(Timeout));
    client->write(KnownFrames::Remote3Channel2At1015);
    client->disconnectFromHost();

    // The close is counted only after the frame written before it has been judged, and the
    // receiver then listens again.
    QTRY_COMPARE_WITH_TIMEOUT(receiver.peerCloses, 1, Timeout);
    QCOMPARE(receiver.arrivals, QList<QByteArray>{KnownFrames::Remote3Channel2At1015});
    QCOMPARE(receiver.accepted, QList<bool>{true});
    QCOMPARE(receiver.socket.state(), CommandSocket::State::Listening);
}

void TestCommandSocket::listensAgainAfterPeerLeaves_data()
{
    QTest::addColumn<bool>("reset");
    QTest::newRow("orderly close") << false;
    QTest::newRow("reset") << true;
}

void TestCommandSocket::listensAgainAfterPeerLeaves()
{
    QFETCH(bool, reset);

    WiredReceiver receiver;
    const quint16 port = freeLoopbackPort();
    Listener::startListening(receiver.socket, QString::number(port));

    for (int round = 1; round <= 3; ++round) {
        const auto client = connectClient(port);
        QTRY_COMPARE_WITH_TIMEOUT(receiver.socket.state(), CommandSocket::State::Connected, Timeout);
        QTRY_COMPARE_WITH_TIMEOUT(client->state(), QAbstractSocket::ConnectedState, Timeout);
        client->write("x");
        QTRY_COMPARE_WITH_TIMEOUT(receiver.arrivals.size(), round, Timeout);
        if (reset)
            resetConnection(*client);
        else
            client->disconnectFromHost();
        // After either a FIN or a reset, the socket returns to Listening on the same port and
        // counts one more peer close.
        QTRY_COMPARE_WITH_TIMEOUT(receiver.socket.state(), CommandSocket::State::Listening, Timeout);
        QCOMPARE(receiver.socket.localPort(), port);
        QCOMPARE(receiver.peerCloses, round);
    }
}

void TestCommandSocket::portInUseFailsSilently()
{
    QTcpServer occupant;
    // Port 0 asks the system for a free port, which the occupant then holds on every address.
    QVERIFY(occupant.listen(QHostAddress::Any, 0));
    const quint16 port = occupant.serverPort();

    WiredReceiver receiver;
    Listener::startListening(receiver.socket, QString::number(port));
    // The bind fails without any error being raised. The socket stays Closed but keeps the port it
    // was given, so a later call can reuse it.
    QCOMPARE(receiver.socket.state(), CommandSocket::State::Closed);
    QCOMPARE(receiver.socket.localPort(), port);
    // listen() with no argument retries on the stored port, and it fails while the occupant still
    // holds it.
    QVERIFY(!receiver.socket.listen());

    // Once the cause is gone, the same command listens.
    occupant.close();
    Listener::startListening(receiver.socket, QString::number(port));
    QCOMPARE(receiver.socket.state(), CommandSocket::State::Listening);
    const auto client = connectClient(port);
    QTRY_COMPARE_WITH_TIMEOUT(receiver.socket.state(), CommandSocket::State::Connected, Timeout);
}

void TestCommandSocket::portTextThatIsNoNumberKeepsThePort_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("letters") << QStringLiteral("abc");
    QTest::newRow("digits then letters") << QStringLiteral("12abc");
    QTest::newRow("blank") << QStringLiteral(" ");
}

void TestCommandSocket::portTextThatIsNoNumberKeepsThePort()
{
    QFETCH(QString, text);

    WiredReceiver receiver;
    const quint16 port = freeLoopbackPort();
    Listener::startListening(receiver.socket, QString::number(port));
    QCOMPARE(receiver.socket.state(), CommandSocket::State::Listening);
    // Closes so that the next startListening call is not ignored as a listen while listening.
    receiver.socket.close();
    QCOMPARE(receiver.socket.state(), CommandSocket::State::Closed);

    // Text that is no number leaves the stored port unchanged, so the socket listens again on the
    // earlier port.
    Listener::startListening(receiver.socket, text);
    QCOMPARE(receiver.socket.localPort(), port);
    QCOMPARE(receiver.socket.state(), CommandSocket::State::Listening);
    const auto client = connectClient(port);
    QTRY_COMPARE_WITH_TIMEOUT(receiver.socket.state(), CommandSocket::State::Connected, Timeout);
}

void TestCommandSocket::portOutsideTheRangeIsNotListenedOn_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << QStringLiteral("0");
    QTest::newRow("-5") << QStringLiteral("-5");
    QTest::newRow("65536") << QStringLiteral("65536");
    QTest::newRow("70000") << QStringLiteral("70000");
}

// Port 0 would have the system pick one at random, of no use to a transmitter.
void TestCommandSocket::portOutsideTheRangeIsNotListenedOn()
{
    QFETCH(QString, text);

    WiredReceiver receiver;
    Listener::startListening(receiver.socket, text);
    // Out of range ports are refused before any bind: 0, a negative port and anything above 65535
    // all leave the socket Closed.
    QCOMPARE(receiver.socket.state(), CommandSocket::State::Closed);
}

void TestCommandSocket::listenWhileListeningOrConnectedChangesNothing()
{
    WiredReceiver receiver;
    const quint16 port = freeLoopbackPort();
    // A different port that stays within 1..65535, even when the free port is 65535.
    const quint16 otherPort = port < 65535 ? port + 1 : port - 1;
    Listener::startListening(receiver.socket, QString::number(port));
    QCOMPARE(receiver.socket.state(), CommandSocket::State::Listening);

    // Asking to listen while already listening changes neither the state nor the port.
    Listener::startListening(receiver.socket, QString::number(otherPort));
    QCOMPARE(receiver.socket.state(), CommandSocket::State::Listening);
    QCOMPARE(receiver.socket.localPort(), port);

    const auto client = connectClient(port);
    QTRY_COMPARE_WITH_TIMEOUT(receiver.socket.state(), CommandSocket::State::Connected, Timeout);
    // The same holds while connected: the call is ignored, and a plain listen() returns false.
    Listener::startListening(receiver.socket, QString::number(otherPort));
    QCOMPARE(receiver.socket.state(), CommandSocket::State::Connected);
    QCOMPARE(receiver.socket.localPort(), port);
    QVERIFY(!receiver.socket.listen());

    // Still the same connection, and after it the same port.
    client->write(KnownFrames::Remote3Channel2At1015);
    QTRY_COMPARE_WITH_TIMEOUT(receiver.arrivals.size(), 1, Timeout);
    client->disconnectFromHost();
    QTRY_COMPARE_WITH_TIMEOUT(receiver.socket.state(), CommandSocket::State::Listening, Timeout);
    QCOMPARE(receiver.socket.localPort(), port);
    const auto again = connectClient(port);
    QTRY_COMPARE_WITH_TIMEOUT(receiver.socket.state(), CommandSocket::State::Connected, Timeout);
}

void TestCommandSocket::closeWhileConnectedEndsThePeersConnection()
{
    WiredReceiver receiver;
    const quint16 port = freeLoopbackPort();
    Listener::startListening(receiver.socket, QString::number(port));
    const auto client = connectClient(port);
    QTRY_COMPARE_WITH_TIMEOUT(receiver.socket.state(), CommandSocket::State::Connected, Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(client->state(), QAbstractSocket::ConnectedState, Timeout);

    // close() drops the current peer and stops listening in one step, and the state reads Closed
    // at once.
    receiver.socket.close();
    QCOMPARE(receiver.socket.state(), CommandSocket::State::Closed);
    QTRY_COMPARE_WITH_TIMEOUT(client->state(), QAbstractSocket::UnconnectedState, Timeout);
    // Our own close is no peer close: the handler does not listen again by itself.
    QCOMPARE(receiver.peerCloses, 0);
    QCOMPARE(receiver.socket.state(), CommandSocket::State::Closed);
    // The port is kept for a later startListening call.
    QCOMPARE(receiver.socket.localPort(), port);

    // Closed means closed: nobody gets in until listening starts again.
    const auto refused = connectClient(port);
    QSignalSpy refusedError(refused.get(), &QAbstractSocket::errorOccurred);
    // With nothing listening, the connection attempt is refused and the client reports an error.
    QTRY_VERIFY_WITH_TIMEOUT(refusedError.size() > 0, Timeout);

    Listener::startListening(receiver.socket, QString::number(port));
    const auto later = connectClient(port);
    QTRY_COMPARE_WITH_TIMEOUT(receiver.socket.state(), CommandSocket::State::Connected, Timeout);
}

void TestCommandSocket::idleTimeoutFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("seconds");
    // Zero means no idle time-out. A missing, zero, negative or non-numeric text all give 0, and
    // values above the cap are clamped to it.
    QTest::newRow("missing") << QString() << 0;
    QTest::newRow("30") << QStringLiteral("30") << 30;
    QTest::newRow("blanks") << QStringLiteral(" 5 ") << 5;
    QTest::newRow("zero") << QStringLiteral("0") << 0;
    QTest::newRow("negative") << QStringLiteral("-5") << 0;
    QTest::newRow("letters") << QStringLiteral("presto") << 0;
    QTest::newRow("more than a day") << QStringLiteral("999999999999") << ReceiverKeys::MaxIdleTimeoutSeconds;
}

void TestCommandSocket::idleTimeoutFromText()
{
    QFETCH(QString, text);
    QFETCH(int, seconds);
    QCOMPARE(ReceiverKeys::idleTimeoutFromText(text), seconds);
}

void TestCommandSocket::refusalLimitFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::newRow("10") << QStringLiteral("10") << 10;
    QTest::newRow("off") << QStringLiteral("0") << 0;
    QTest::newRow("negative is off") << QStringLiteral("-3") << 0;
    QTest::newRow("letters are off") << QStringLiteral("dieci") << 0;
    // Thirty nines are far beyond the cap, and the result is clamped to MaxRefusalsPerMinute
    // rather than read as no number.
    QTest::newRow("capped") << QString(30, u'9') << ReceiverKeys::MaxRefusalsPerMinute;
}

void TestCommandSocket::refusalLimitFromText()
{
    QFETCH(QString, text);
    QFETCH(int, limit);
    QCOMPARE(ReceiverKeys::refusalLimitFromText(text), limit);
}

void TestCommandSocket::idleTimeoutCountsFromTheLastArrival()
{
    WiredReceiver receiver;
    // The time-out is in seconds, so one second here.
    receiver.socket.setIdleTimeout(1);
    const quint16 port = freeLoopbackPort();
    Listener::startListening(receiver.socket, QString::number(port));
    const auto client = connectClient(port);
    QTRY_COMPARE_WITH_TIMEOUT(receiver.socket.state(), CommandSocket::State::Connected, Timeout);

    // A byte every 400 ms keeps a connection with a one-second time-out alive past that second.
    for (int i = 0; i < 5; ++i) {
        client->write("x");
        QTest::qWait(400);
    }
    QCOMPARE(receiver.peerCloses, 0);
    QCOMPARE(receiver.socket.state(), CommandSocket::State::Connected);
    QTRY_COMPARE_WITH_TIMEOUT(receiver.arrivals.size(), 5, Timeout);

    // Silence: it is let go as if it had closed, once, and the next peer gets in.
    QTRY_COMPARE_WITH_TIMEOUT(receiver.peerCloses, 1, Timeout);
    QCOMPARE(receiver.socket.state(), CommandSocket::State::Listening);
    QTRY_COMPARE_WITH_TIMEOUT(client->state(), QAbstractSocket::UnconnectedState, Timeout);
    const auto next = connectClient(port);
    QTRY_COMPARE_WITH_TIMEOUT(receiver.socket.state(), CommandSocket::State::Connected, Timeout);
    QCOMPARE(receiver.peerCloses, 1);

    // Turned off, a silent peer stays.
    receiver.socket.setIdleTimeout(0);
    QTest::qWait(1500);
    QCOMPARE(receiver.socket.state(), CommandSocket::State::Connected);
    QCOMPARE(receiver.peerCloses, 1);
}

void TestCommandSocket::keepAliveFromTheEnvironment_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("idle");
    QTest::addColumn<int>("interval");
    QTest::newRow("unset") << QByteArray() << 60 << 10;
    // Only a small positive value is used, for both idle and interval. Zero, 3600 and letters fall
    // back to 60 and 10, the same as when unset.
    QTest::newRow("2") << QByteArray("2") << 2 << 2;
    QTest::newRow("0") << QByteArray("0") << 60 << 10;
    QTest::newRow("too long") << QByteArray("3600") << 60 << 10;
    QTest::newRow("letters") << QByteArray("soon") << 60 << 10;
}

void TestCommandSocket::keepAliveFromTheEnvironment()
{
    QFETCH(QByteArray, value);
    QFETCH(int, idle);
    QFETCH(int, interval);
    // defaultKeepAlive reads this variable each time it is called, and the test removes it right
    // after the call so later tests see it unset.
    const QByteArray name = "QUORVANTEL_KEEPALIVE_SECONDS";
    if (value.isNull())
        qunsetenv(name.constData());
    else
        qputenv(name.constData(), value);
    const CommandSocket::KeepAlive keepAlive = CommandSocket::defaultKeepAlive();
    qunsetenv(name.constData());
    QCOMPARE(keepAlive.idleSeconds, idle);
    QCOMPARE(keepAlive.intervalSeconds, interval);
    // The probe count is 5 in every row, whatever the variable holds.
    QCOMPARE(keepAlive.probes, 5);
    // Whatever the tuning, a vanished peer is given up within two minutes by default.
    QVERIFY(CommandSocket::KeepAlive{}.totalSeconds() <= 120);
}

// Runs the tests with a QCoreApplication event loop, no GUI. The .moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCommandSocket)
#include "tst_commandsocket.moc"
