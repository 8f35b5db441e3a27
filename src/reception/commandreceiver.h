// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#pragma once

#include "frame/commandframe.h"
#include "frame/keyedframe.h"
#include "reception/channelactions.h"
#include "reception/commandsocket.h"
#include "reception/listeningstatus.h"
#include "reception/localclock.h"
#include "reception/receiverstate.h"
#include "reception/refusallog.h"
#include "reception/sourcelimits.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTime>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

// Where each remote's next expected code lives.
class CodeStore
{
public:
    virtual ~CodeStore() = default;
    virtual std::int32_t expected(int remote) const = 0; // remote 1..128
    // Makes next the code expected from remote: on disk first where it can, in memory always. False
    // when it could not be stored on disk (the code still advances in memory).
    virtual bool advance(int remote, std::int32_t next) = 0;
};

// The codes of the receiver's live state, each advance stored in the settings file with one durable
// write before it counts as done.
class SettingsCodeStore final : public CodeStore
{
public:
    SettingsCodeStore(ReceiverState &state, ReceiverSettings &settings);
    std::int32_t expected(int remote) const override;
    bool advance(int remote, std::int32_t next) override;

private:
    ReceiverState &m_state;
    ReceiverSettings &m_settings;
    QSet<int> m_unsaved; // remotes whose code in memory is ahead of the file
};

// The receiver's reception: owns the socket, which serves one connection at a time, judges every
// arrival and applies an acceptance (code stored, program started, sound played). It keeps the
// refusal limits (SourceLimits) and writes the reception's log. It tells the window what to show;
// the window only shows it.
class CommandReceiver : public QObject
{
    Q_OBJECT

public:
    struct Services {
        std::function<QTime()> clock;        // local time of day (today's date); the wall clock when empty
        std::function<qint64()> monotonicMs; // for the refusal limit; a steady clock when empty
        std::shared_ptr<ChannelActions::ProcessStarter> processStarter;
        std::shared_ptr<ChannelActions::SoundPlayer> soundPlayer;
        std::shared_ptr<CodeStore> codes;
        QString applicationDir; // the folder the sound name is relative to
        // The key of each keyed remote (RemoteKeyRing); every remote is plain when empty.
        KeyedFrame::KeyLookup keyOf;
    };

    CommandReceiver(Services services, const ReceiverState &state, QObject *parent = nullptr);
    ~CommandReceiver() override;

    CommandSocket &socket() { return m_socket; }

    // Refused frames per source within 60 s after which that source is shut out (its frames are
    // refused unjudged and its connections closed at once), and near misses within 60 s after which
    // the whole receiver backs off (SourceLimits). 0 turns both off.
    void setRefusalLimit(int perMinute);
    int refusalLimit() const { return m_limits.limit(); }

    // Starts listening on the port the text names (the previous port when it names none); only from a
    // closed socket. Failures are logged, never shown.
    void startListening(const QString &portText);
    // Ends listening, the connection served and those waiting.
    void close();
    // Whether the port listens now, and why not.
    ListeningStatus listeningStatus() const { return m_listening; }

    // Starts the program of channel 0..3 as the state holds it; nothing for any other index.
    void runChannel(int channel);

    static const QString RejectionText;

signals:
    // After every attempt to listen and every close: whether the port listens, and why not.
    void listeningChanged(const ListeningStatus &status);
    // The text the arrival leaves in the data label: empty after an acceptance, the rejection text
    // after a refusal. Once per arrival, when the judgement is done.
    void arrivalShown(const QString &text);
    // Every arrival with its bytes (one character each), its size and the check that decided it
    // (SourceShutOut for one refused unjudged, by either limit).
    void arrivalJudged(const QString &received, std::int32_t bytesTotal, CommandFrame::Outcome outcome);

private:
    qint64 nowMs() const;
    bool admits(const QHostAddress &peer);
    void onDataArrived(const QByteArray &data);
    void onTurnedAway(const QHostAddress &peer, CommandSocket::TurnAway reason);
    // Writes a refusal's line, or only counts it when the minute has had its share. The line is made
    // only when it is written: under a flood most refusals are only counted.
    template <typename MakeLine> void logRefusal(const QHostAddress &source, MakeLine makeLine);
    // Counts a refusal that never gets a line of its own (a source shut out) for the minute's summary.
    void countUnlogged(const QHostAddress &source);
    // Counts a refusal against its source; a source it shuts out is logged, and let go if served.
    void countRefusal(const QHostAddress &source);
    void refuse(const QString &received, CommandFrame::Outcome outcome);
    void noteBackOff(SourceLimits::BackOffChange change, const char *why);
    void armSummary();
    void summarizeRefusals();

    Services m_services;
    const ReceiverState &m_state;
    CommandSocket m_socket;
    QElapsedTimer m_steady;
    SourceLimits m_limits;
    RefusalLog m_refusalLog;
    QTimer m_summaryTimer;
    QTimer m_backOffTimer;   // ends a back-off after its quiet hour
    LocalClock m_localClock; // when no clock is given
    ListeningStatus m_listening;
};
