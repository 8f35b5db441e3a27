// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

// The refusal limits and the refusal log as plain bookkeeping on a clock the test moves.

#include "reception/refusallog.h"
#include "reception/sourcelimits.h"

#include <QtTest>

namespace {

using Outcome = CommandFrame::Outcome;
using Change = SourceLimits::BackOffChange;

// One step of a back-off script: after advancing the clock, what happens, and what must hold after.
enum class Event { NearMiss, HeldBack, Accepted, Expire, Nothing };

struct Step {
    qint64 advanceMs;
    Event event;
    Change change; // what the event reports
    bool holdsBack;
    qint64 backOffMs;
};

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

class TestSourceLimits : public QObject
{
    Q_OBJECT

private slots:
    void sourceKey_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("key");
        QTest::newRow("IPv4") << "127.0.0.5"
                              << "127.0.0.5";
        QTest::newRow("IPv4-mapped") << "::ffff:10.1.2.3"
                                     << "10.1.2.3";
        QTest::newRow("IPv6 host bits dropped") << "2001:db8:1:2:aaaa:bbbb:cccc:dddd"
                                                << "2001:db8:1:2::/64";
        QTest::newRow("same /64") << "2001:db8:1:2::1"
                                  << "2001:db8:1:2::/64";
        QTest::newRow("next /64") << "2001:db8:1:3::1"
                                  << "2001:db8:1:3::/64";
        QTest::newRow("IPv6 loopback") << "::1"
                                       << "::/64";
    }

    void sourceKey()
    {
        QFETCH(QString, address);
        QFETCH(QString, key);
        QCOMPARE(SourceLimits::sourceKey(QHostAddress(address)), key);
    }

    void judgementOf_data()
    {
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<bool>("macVerified");
        QTest::addColumn<SourceLimits::Judgement>("judgement");
        using J = SourceLimits::Judgement;
        QTest::newRow("wrong code") << Outcome::WrongCode << false << J::NearMiss;
        QTest::newRow("accepted") << Outcome::Accepted << false << J::ByCode;
        QTest::newRow("channel, checked after the code") << Outcome::ChannelOutOfRange << false << J::ByCode;
        // Only the key's holder makes a right MAC: never a guess, never held back.
        QTest::newRow("keyed, accepted") << Outcome::Accepted << true << J::Decided;
        QTest::newRow("keyed, used code") << Outcome::WrongCode << true << J::Decided;
        QTest::newRow("wrong MAC") << Outcome::WrongMac << false << J::Decided;
        QTest::newRow("plain frame for a keyed remote") << Outcome::PlainFrameForKeyedRemote << false << J::Decided;
        // A careless sender with a wrong receiver number, a disabled remote or a wrong clock locks
        // nobody out.
        QTest::newRow("wrong receiver") << Outcome::WrongReceiver << false << J::Decided;
        QTest::newRow("disabled remote") << Outcome::RemoteDisabled << false << J::Decided;
        QTest::newRow("outside the time window") << Outcome::OutsideTimeWindow << false << J::Decided;
        QTest::newRow("wrong check digit") << Outcome::WrongCheckDigit << false << J::Decided;
        QTest::newRow("wrong length") << Outcome::WrongLength << false << J::Decided;
    }

    void judgementOf()
    {
        QFETCH(Outcome, outcome);
        QFETCH(bool, macVerified);
        QFETCH(SourceLimits::Judgement, judgement);
        CommandFrame::Verdict verdict;
        verdict.outcome = outcome;
        verdict.keyed = macVerified;
        verdict.macVerified = macVerified;
        QCOMPARE(SourceLimits::judgementOf(verdict), judgement);
    }

    // A source is shut out by its own refusals within a rolling minute; an IPv6 source by its /64.
    void perSourceLimit_data()
    {
        QTest::addColumn<QStringList>("senders"); // one refusal each, 1 s apart
        QTest::addColumn<QString>("probe");
        QTest::addColumn<bool>("shutOut");
        const QStringList ten4(10, QStringLiteral("127.0.0.1"));
        QTest::newRow("ten from one address") << ten4 << "127.0.0.1" << true;
        QTest::newRow("nine are not enough") << ten4.mid(1) << "127.0.0.1" << false;
        QTest::newRow("another address is not shut out") << ten4 << "127.0.0.2" << false;
        QStringList spread;
        for (int i = 0; i < 10; ++i)
            spread << QStringLiteral("2001:db8:0:7::%1").arg(i + 1);
        QTest::newRow("ten addresses of one /64") << spread << "2001:db8:0:7::ffff" << true;
        QTest::newRow("the next /64 is another source") << spread << "2001:db8:0:8::1" << false;
        QStringList v4spread;
        for (int i = 0; i < 10; ++i)
            v4spread << QStringLiteral("127.0.0.%1").arg(i + 1);
        QTest::newRow("IPv4 addresses count alone") << v4spread << "127.0.0.1" << false;
    }

    void perSourceLimit()
    {
        QFETCH(QStringList, senders);
        QFETCH(QString, probe);
        QFETCH(bool, shutOut);
        qint64 now = 1000000;
        SourceLimits limits([&now] { return now; });
        for (const QString &sender : senders) {
            limits.countRefusal(QHostAddress(sender));
            now += 1000;
        }
        QCOMPARE(limits.isShutOut(QHostAddress(probe)), shutOut);
        // The first refusal leaves the minute: nine remain.
        now += SourceLimits::WindowMs - 10 * 1000;
        QVERIFY(!limits.isShutOut(QHostAddress(probe)));
    }

    void countRefusalReportsTheShutOutOnce()
    {
        qint64 now = 0;
        SourceLimits limits([&now] { return now; });
        limits.setLimit(3);
        const QHostAddress source(QStringLiteral("127.0.0.9"));
        QList<bool> reports;
        for (int i = 0; i < 5; ++i)
            reports << limits.countRefusal(source);
        QCOMPARE(reports, (QList<bool>{false, false, true, false, false}));
    }

    // Once the table is full, new sources share one entry: the limit stays in force for them.
    void fullTableSharesOneBucket()
    {
        qint64 now = 0;
        SourceLimits limits([&now] { return now; });
        limits.setLimit(2);
        for (quint32 i = 0; i < SourceLimits::MaxTrackedSources; ++i)
            limits.countRefusal(QHostAddress(0x0A000000u + i)); // 10.x.y.z, one refusal each
        QCOMPARE(limits.trackedSources(), SourceLimits::MaxTrackedSources);
        const QHostAddress a(QStringLiteral("127.1.0.1")), b(QStringLiteral("127.1.0.2"));
        QVERIFY(!limits.countRefusal(a));
        QVERIFY(limits.countRefusal(b)); // the second refusal of the shared bucket
        QVERIFY(limits.isShutOut(a));
        QVERIFY(limits.isShutOut(QHostAddress(QStringLiteral("127.1.0.3"))));
        QVERIFY(!limits.isShutOut(QHostAddress(0x0A000001u))); // a tracked source keeps its own count
        // A minute later the stale entries make room again.
        now += SourceLimits::WindowMs + 1000;
        QVERIFY(!limits.countRefusal(a));
        QVERIFY(!limits.isShutOut(b));
        QVERIFY(limits.trackedSources() < 10);
    }

    void limitOff()
    {
        qint64 now = 0;
        SourceLimits limits([&now] { return now; });
        limits.setLimit(0);
        const QHostAddress source(QStringLiteral("127.0.0.1"));
        for (int i = 0; i < 100; ++i) {
            QVERIFY(!limits.countRefusal(source));
            QCOMPARE(limits.countNearMiss(), Change::None);
        }
        QVERIFY(!limits.isShutOut(source));
        QVERIFY(!limits.holdsBack());
    }

    void backOff_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QList<Step>>("steps");
        const Step missNone{0, Event::NearMiss, Change::None, false, 0};
        QList<Step> start(2, missNone);
        start << Step{0, Event::NearMiss, Change::Started, true, 1000};

        QTest::newRow("starts at the limit, holds 1 s")
            << 3
            << (QList<Step>(start) << Step{999, Event::Nothing, Change::None, true, 1000}
                                   << Step{1, Event::Nothing, Change::None, false, 1000});
        QTest::newRow("near misses spread over more than a minute start nothing")
            << 3
            << (QList<Step>{missNone, Step{30000, Event::NearMiss, Change::None, false, 0},
                            Step{30001, Event::NearMiss, Change::None, false, 0}});
        QTest::newRow("each hold doubles it from now")
            << 3
            << (QList<Step>(start) << Step{500, Event::HeldBack, Change::None, true, 2000}
                                   << Step{1999, Event::HeldBack, Change::None, true, 4000}
                                   << Step{3999, Event::Nothing, Change::None, true, 4000}
                                   << Step{1, Event::Nothing, Change::None, false, 4000});
        QTest::newRow("a near miss after the hold doubles it too")
            << 3
            << (QList<Step>(start) << Step{1000, Event::Nothing, Change::None, false, 1000}
                                   << Step{0, Event::NearMiss, Change::None, true, 2000});
        QList<Step> capped(start);
        for (qint64 ms = 2000; ms < SourceLimits::MaxBackOffMs; ms *= 2)
            capped << Step{0, Event::HeldBack, Change::None, true, ms};
        capped << Step{0, Event::HeldBack, Change::None, true, SourceLimits::MaxBackOffMs}
               << Step{0, Event::HeldBack, Change::None, true, SourceLimits::MaxBackOffMs};
        QTest::newRow("up to an hour") << 3 << capped;
        QTest::newRow("an accepted frame ends it")
            << 3
            << (QList<Step>(start) << Step{1000, Event::Accepted, Change::Ended, false, 0} << missNone << missNone);
        QTest::newRow("an hour without near misses ends it")
            << 3
            << (QList<Step>(start) << Step{SourceLimits::BackOffQuietMs - 1, Event::Expire, Change::None, false, 1000}
                                   << Step{1, Event::Expire, Change::Ended, false, 0}
                                   << Step{0, Event::Expire, Change::None, false, 0} << missNone);
        QTest::newRow("an accepted frame clears the count")
            << 3
            << (QList<Step>{missNone, missNone, Step{0, Event::Accepted, Change::None, false, 0}, missNone, missNone,
                            Step{0, Event::NearMiss, Change::Started, true, 1000}});
    }

    void backOff()
    {
        QFETCH(int, limit);
        QFETCH(QList<Step>, steps);
        qint64 now = 5000000;
        SourceLimits limits([&now] { return now; });
        limits.setLimit(limit);
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const Step &step = steps.at(i);
            now += step.advanceMs;
            Change change = Change::None;
            switch (step.event) {
            case Event::NearMiss:
                change = limits.countNearMiss();
                break;
            case Event::HeldBack:
                limits.countHeldBack();
                break;
            case Event::Accepted:
                change = limits.countAccepted();
                break;
            case Event::Expire:
                change = limits.expire();
                break;
            case Event::Nothing:
                break;
            }
            const QByteArray where = "step " + QByteArray::number(i);
            QVERIFY2(change == step.change, where.constData());
            QVERIFY2(limits.holdsBack() == step.holdsBack, where.constData());
            QVERIFY2(limits.backOffMs() == step.backOffMs, where.constData());
        }
    }

    // One line each for the first 60 refusals of a minute; the rest are counted and summed up in one
    // line when the minute is over.
    void refusalLog()
    {
        RefusalLog log;
        qint64 now = 0;
        int lines = 0;
        for (int i = 0; i < 200; ++i)
            lines += log.admit(QStringLiteral("10.0.0.%1").arg(i % 4), now + i) ? 1 : 0;
        log.count(QStringLiteral("10.0.0.9"), now + 300); // never a line of its own
        QCOMPARE(lines, RefusalLog::MaxLinesPerMinute);
        QCOMPARE(log.roll(now + RefusalLog::MinuteMs - 1), std::nullopt);
        const auto summary = log.roll(now + RefusalLog::MinuteMs);
        QVERIFY(summary);
        QCOMPARE(*summary, QStringLiteral("141 more refusals in the last minute, from 5 sources; most from "
                                          "10.0.0.0 (35), 10.0.0.1 (35), 10.0.0.2 (35)"));
        // A new minute: lines again, and nothing to sum up for a quiet minute.
        QVERIFY(log.admit(QStringLiteral("10.0.0.1"), now + RefusalLog::MinuteMs + 1));
        QCOMPARE(log.roll(now + 2 * RefusalLog::MinuteMs + 1), std::nullopt);
    }

    void refusalLogBoundsItsSources()
    {
        RefusalLog log;
        for (int i = 0; i < RefusalLog::MaxLinesPerMinute; ++i)
            log.admit(QStringLiteral("x"), 0);
        for (quint32 i = 0; i < RefusalLog::MaxCountedSources + 10; ++i)
            log.admit(QHostAddress(0x0A000000u + i).toString(), 1);
        const auto summary = log.roll(RefusalLog::MinuteMs);
        QVERIFY(summary);
        QVERIFY2(summary->startsWith(QStringLiteral("4106 more refusals in the last minute, from more than 4096 "
                                                    "sources; most from 10.0.0.0 (1)")),
                 qPrintable(*summary));
    }
};

QTEST_GUILESS_MAIN(TestSourceLimits)
#include "tst_sourcelimits.moc"
