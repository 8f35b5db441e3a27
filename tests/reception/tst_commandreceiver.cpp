// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "reception/localclock.h"
#include "support/receptionfakes.h"
#include "support/testsupport.h"

#include <QtTest>

#include <QTcpSocket>

#include <memory>

namespace {

constexpr int Timeout = 15000;

// The reception listening on a loopback port with a clock the test moves, judging for receiver 1 at
// 10:15 with remote 3 enabled; every effect of an acceptance goes into one list of events.
class Fixture : public QObject
{
public:
    Fixture() : receiver(makeServices(), controls)
    {
        store->events = &events;
        starter->events = &events;
        player->events = &events;
        const QStringList programs{QStringLiteral("prog zero"), QStringLiteral("prog one"), QStringLiteral("prog two"),
                                   QStringLiteral("prog three")};
        for (int n = 0; n < 4; ++n)
            controls.setChannelCommand(n, programs.at(n));
        controls.setSound(QStringLiteral("bell.wav"));
        connect(&receiver, &CommandReceiver::arrivalJudged, this,
                [this](const QString &, std::int32_t, CommandFrame::Outcome outcome) { outcomes.append(outcome); });
        connect(&receiver, &CommandReceiver::arrivalShown, this, [this](const QString &text) { shown.append(text); });
        port = freeLoopbackPort();
        receiver.startListening(QString::number(port));
    }

    // A new connection from loopback (from source when given); nullptr when it was not taken (closed
    // at once).
    std::unique_ptr<QTcpSocket> connectClient(const QHostAddress &source = {})
    {
        auto client = std::make_unique<QTcpSocket>();
        if (!source.isNull() && !client->bind(source))
            return nullptr;
        client->connectToHost(QHostAddress::LocalHost, port);
        if (!client->waitForConnected(Timeout))
            return nullptr;
        if (!QTest::qWaitFor(
                [&] {
                    return receiver.socket().state() == CommandSocket::State::Connected ||
                           client->state() == QAbstractSocket::UnconnectedState;
                },
                Timeout))
            return nullptr;
        QTest::qWait(20);
        if (client->state() != QAbstractSocket::ConnectedState)
            return nullptr;
        return client;
    }

    // Writes one frame and waits for its verdict.
    bool judge(QTcpSocket &client, const QByteArray &frame)
    {
        const qsizetype before = outcomes.size();
        client.write(frame);
        return QTest::qWaitFor([&] { return outcomes.size() == before + 1; }, Timeout);
    }

    QStringList events;
    std::shared_ptr<MemoryCodeStore> store = std::make_shared<MemoryCodeStore>();
    std::shared_ptr<RecordingProcessStarter> starter = std::make_shared<RecordingProcessStarter>();
    std::shared_ptr<RecordingSoundPlayer> player = std::make_shared<RecordingSoundPlayer>();
    qint64 nowMs = 1000000;
    PresetState controls;
    CommandReceiver receiver;
    quint16 port = 0;
    QList<CommandFrame::Outcome> outcomes;
    QStringList shown;

private:
    CommandReceiver::Services makeServices()
    {
        CommandReceiver::Services services;
        services.clock = [] { return QTime(10, 15); };
        services.monotonicMs = [this] { return nowMs; };
        services.processStarter = starter;
        services.soundPlayer = player;
        services.codes = store;
        services.applicationDir = QStringLiteral("/app");
        return services;
    }
};

QByteArray frame(int code)
{
    return CommandFrame::encode({1, 3, 2, 615, 0, code}).toLatin1();
}

} // namespace

class TestCommandReceiver : public QObject
{
    Q_OBJECT

private slots:
    void acceptanceStoresThenStartsThenPlays_data()
    {
        QTest::addColumn<bool>("storeFails");
        QTest::newRow("stored") << false;
        QTest::newRow("store fails") << true;
    }

    // The code is stored before anything acts; a store that fails does not stop the frame, and the
    // code still moves on in memory, so the same frame is refused afterwards.
    void acceptanceStoresThenStartsThenPlays()
    {
        QFETCH(bool, storeFails);
        Fixture f;
        f.store->failWrites = storeFails;
        auto client = f.connectClient();
        QVERIFY(client);
        if (storeFails)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("remote 3 is kept in memory only")));
        QVERIFY(f.judge(*client, KnownFrames::Remote3Channel2At1015));
        QCOMPARE(f.events, (QStringList{QStringLiteral("store 2"), QStringLiteral("start prog two"),
                                        QStringLiteral("play /app/bell.wav")}));
        QCOMPARE(f.shown, QStringList{QString()});

        QVERIFY(f.judge(*client, KnownFrames::Remote3Channel2At1015));
        QCOMPARE(f.outcomes.last(), CommandFrame::Outcome::WrongCode);
        QCOMPARE(f.events.size(), 3);
        QCOMPARE(f.shown.last(), CommandReceiver::RejectionText);
        QCOMPARE(f.store->codes[2], 2);
    }

    // Refusals count for 60 s: a sender shut out is judged again once its oldest counted refusal is
    // a minute old.
    void shutOutEndsAfterTheMinute()
    {
        Fixture f;
        QCOMPARE(f.receiver.refusalLimit(), 10);
        auto guesser = f.connectClient();
        QVERIFY(guesser);
        QVERIFY(f.judge(*guesser, frame(50))); // the first refusal, at the start of the minute
        f.nowMs += 30000;
        for (int attempt = 1; attempt < 10; ++attempt)
            QVERIFY(f.judge(*guesser, frame(50 + attempt)));
        QCOMPARE(f.outcomes, QList<CommandFrame::Outcome>(10, CommandFrame::Outcome::WrongCode));
        // The tenth refusal shuts the sender out and ends its connection.
        QTRY_COMPARE_WITH_TIMEOUT(guesser->state(), QAbstractSocket::UnconnectedState, Timeout);

        // Still within the minute of the first refusal: a new connection is turned away.
        f.nowMs += 29999;
        QVERIFY(!f.connectClient());
        QVERIFY(f.events.isEmpty());

        // A minute after the first refusal only nine remain within the window: judged again.
        f.nowMs += 1;
        auto again = f.connectClient();
        QVERIFY(again);
        QVERIFY(f.judge(*again, KnownFrames::Remote3Channel2At1015));
        QCOMPARE(f.outcomes.last(), CommandFrame::Outcome::Accepted);
        QCOMPARE(f.store->codes[2], 2);

        // One more refusal makes ten within the minute again.
        QVERIFY(f.judge(*again, frame(99)));
        QTRY_COMPARE_WITH_TIMEOUT(again->state(), QAbstractSocket::UnconnectedState, Timeout);
        QVERIFY(!f.connectClient());
        f.nowMs += 60000;
        QVERIFY(f.connectClient());
    }

    // Near misses from many sources put the whole receiver in back-off: even the right code is refused
    // unjudged until the hold is over, and each such try doubles it; an accepted frame ends it. Frames
    // refused before their code is looked at never count.
    void nearMissesFromManySourcesBackOff()
    {
        Fixture f;
        const auto from = [&f](int host) {
            return f.connectClient(QHostAddress(QStringLiteral("127.0.1.%1").arg(host)));
        };
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^backing off: 10 frames")));
        for (int guess = 0; guess < 9; ++guess) {
            auto guesser = from(guess + 1);
            QVERIFY(guesser);
            QVERIFY(f.judge(*guesser, frame(100 + guess)));
            // A wrong receiver number is no near miss.
            QVERIFY(f.judge(*guesser, CommandFrame::encode({2, 3, 2, 615, 0, 1}).toLatin1()));
        }
        auto last = from(10);
        QVERIFY(last);
        QVERIFY(f.judge(*last, frame(200))); // the tenth near miss within the minute
        QCOMPARE(f.outcomes.count(CommandFrame::Outcome::WrongCode), 10);
        QCOMPARE(f.outcomes.count(CommandFrame::Outcome::WrongReceiver), 9);

        auto owner = from(50);
        QVERIFY(owner);
        QVERIFY(f.judge(*owner, KnownFrames::Remote3Channel2At1015)); // the right code, held back
        QCOMPARE(f.outcomes.last(), CommandFrame::Outcome::SourceShutOut);
        QCOMPARE(f.shown.last(), CommandReceiver::RejectionText);
        QVERIFY(f.events.isEmpty());
        // Frames refused before their code is looked at are judged as ever.
        QVERIFY(f.judge(*owner, CommandFrame::encode({1, 5, 2, 615, 0, 1}).toLatin1()));
        QCOMPARE(f.outcomes.last(), CommandFrame::Outcome::RemoteDisabled);

        // The hold began at 1 s and doubled with the try: 2 s from then.
        f.nowMs += 1999;
        QVERIFY(f.judge(*owner, KnownFrames::Remote3Channel2At1015));
        QCOMPARE(f.outcomes.last(), CommandFrame::Outcome::SourceShutOut); // and now 4 s
        f.nowMs += 4000;
        QTest::ignoreMessage(QtWarningMsg, "back-off ended: a frame was accepted");
        QVERIFY(f.judge(*owner, KnownFrames::Remote3Channel2At1015));
        QCOMPARE(f.outcomes.last(), CommandFrame::Outcome::Accepted);
        QCOMPARE(f.store->codes[2], 2);
    }

    void limitTurnedOffNeverShutsOut()
    {
        Fixture f;
        f.receiver.setRefusalLimit(0);
        auto client = f.connectClient();
        QVERIFY(client);
        for (int attempt = 0; attempt < 30; ++attempt)
            QVERIFY(f.judge(*client, frame(50 + attempt)));
        QVERIFY(f.judge(*client, KnownFrames::Remote3Channel2At1015));
        QCOMPARE(f.outcomes.last(), CommandFrame::Outcome::Accepted);
        QCOMPARE(client->state(), QAbstractSocket::ConnectedState);
    }

    // Frames are judged by the local time of day; the zone is read again with each new minute, so a
    // change of zone (here the TZ variable, given as rules so no zone file is needed) shows at once
    // in the next minute, and daylight saving follows the zone's rules.
    void localClockFollowsTheZone()
    {
        const QByteArray savedZone = qgetenv("TZ");
        const auto restore = qScopeGuard([&savedZone] {
            if (savedZone.isNull())
                qunsetenv("TZ");
            else
                qputenv("TZ", savedZone);
            ::tzset();
        });
        constexpr time_t NoonUtcInDecember = 1797076800; // 2026-12-12 12:00:00 UTC
        constexpr time_t NoonUtcInJuly = 1782907200;     // 2026-07-01 12:00:00 UTC
        const QByteArray rome = "CET-1CEST,M3.5.0,M10.5.0/3";
        LocalClock clock;
        qputenv("TZ", "UTC0");
        QCOMPARE(clock.at({NoonUtcInDecember + 5, 250000000}), QTime(12, 0, 5, 250));
        qputenv("TZ", "NPT-5:45");
        QCOMPARE(clock.at({NoonUtcInDecember + 65, 0}), QTime(17, 46, 5));
        qputenv("TZ", rome);
        QCOMPARE(clock.at({NoonUtcInDecember + 125, 0}), QTime(13, 2, 5));
        QCOMPARE(clock.at({NoonUtcInJuly, 0}), QTime(14, 0));
        // The wall clock itself agrees with Qt's reading of it.
        const int apart = qAbs(clock.now().msecsTo(QTime::currentTime()));
        QVERIFY(apart < 2000 || apart > 86400000 - 2000); // or just across midnight
    }
};

QTEST_GUILESS_MAIN(TestCommandReceiver)
#include "tst_commandreceiver.moc"
