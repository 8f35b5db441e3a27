#pragma once

#include "frame/commandframe.h"
#include "reception/channelactions.h"
#include "reception/localclock.h"
#include "reception/receiverstate.h"
#include "reception/winsock.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTime>
#include <QTimer>

#include <cstdint>
#include <deque>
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

// The receiver's reception: owns the socket, accepts one connection at a time, listens again when the
// peer goes, judges every arrival and applies an acceptance (code stored, program started, sound
// played). It tells the window what to show; the window only shows it.
class CommandReceiver : public QObject
{
    Q_OBJECT

public:
    struct Services {
        std::function<QTime()> clock;        // local time of day; the wall clock when empty
        std::function<qint64()> monotonicMs; // for the refusal limit; a steady clock when empty
        std::shared_ptr<ChannelActions::ProcessStarter> processStarter;
        std::shared_ptr<ChannelActions::SoundPlayer> soundPlayer;
        std::shared_ptr<CodeStore> codes;
        QString applicationDir; // the folder the sound name is relative to
    };

    CommandReceiver(Services services, const ReceiverState &state, QObject *parent = nullptr);
    ~CommandReceiver() override;

    Winsock &socket() { return m_socket; }

    // Refused frames per source address within 60 s after which that address is shut out: its frames
    // are refused unjudged and its connections closed at once. 0 turns the limit off.
    void setRefusalLimit(int perMinute);
    int refusalLimit() const { return m_refusalLimit; }

    // Starts listening on the port the text names (the previous port when it names none); only from a
    // closed socket. Failures are logged, never shown.
    void startListening(const QString &portText);
    // Ends listening or the connection.
    void close();

    // The socket's three events, wired to it by this object; callable as plain procedures too.
    void connectionRequest(std::int32_t requestID);
    void peerClosed();
    void dataArrival(std::int32_t bytesTotal);

    // Starts the program of channel 0..3 as the state holds it; nothing for any other index.
    void runChannel(int channel);

    static const QString RejectionText;

signals:
    // The text the arrival leaves in the data label: empty after an acceptance, the rejection text
    // after a refusal. Once per arrival, when the judgement is done.
    void arrivalShown(const QString &text);
    // Every arrival with its bytes (one character each), its size and the check that decided it.
    void arrivalJudged(const QString &received, std::int32_t bytesTotal, CommandFrame::Outcome outcome);

private:
    struct Refusals {
        std::deque<qint64> times; // the latest refusals, at most the limit
        qint64 unjudged = 0;      // frames refused while shut out, since the last summary
    };

    qint64 nowMs() const;
    bool isShutOut(const QString &source) const;
    void countRefusal(const QString &source);
    void summarizeRefusals();
    void dropShutOutPeer();

    Services m_services;
    const ReceiverState &m_state;
    Winsock m_socket;
    int m_refusalLimit = 10;
    QHash<QString, Refusals> m_refusals;
    QString m_connectedSource; // the address of the connection being served
    QTimer m_summaryTimer;
    QElapsedTimer m_steady;
    LocalClock m_localClock; // when no clock is given
};
