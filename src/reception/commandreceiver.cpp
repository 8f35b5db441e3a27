// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "reception/commandreceiver.h"

#include "reception/listener.h"
#include "reception/receptionlog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHostAddress>

#include <unistd.h>

namespace {
// QT_TRANSLATE_NOOP only marks the source text for the translation tools in the "CommandReceiver"
// context; it is translated when shown, through tr(RejectionSource).
const char *const RejectionSource = QT_TRANSLATE_NOOP("CommandReceiver", "Richiesta errata");
}
// The source text; the window shows it in the person's language.
const QString CommandReceiver::RejectionText = QString::fromUtf8(RejectionSource);

// ---- Code store ------------------------------------------------------------------------------------

SettingsCodeStore::SettingsCodeStore(ReceiverState &state, ReceiverSettings &settings)
    : m_state(state), m_settings(settings)
{
}

std::int32_t SettingsCodeStore::expected(int remote) const
{
    return m_state.expectedCode(remote);
}

bool SettingsCodeStore::advance(int remote, std::int32_t next)
{
    // Memory moves ahead before the write, so even when the write fails a replay of the used code
    // is refused for as long as the process runs.
    m_state.setExpectedCode(remote, next);
    m_unsaved.insert(remote);
    // Codes that an earlier write failed to store (a full disk) go along with this one, so that a
    // later success leaves no used code behind on disk.
    QMap<int, std::int32_t> codes;
    // Each pending remote goes out with its current code: remotes 3 and 7 left pending by failed
    // writes are both written by the next advance of any remote.
    for (const int pending : std::as_const(m_unsaved))
        codes.insert(pending, m_state.expectedCode(pending));
    const bool stored = m_settings.storeCodes(codes);
    // Only a full success clears the pending set; after a failure every remote in it is retried
    // with the next advance.
    if (stored)
        m_unsaved.clear();
    return stored;
}

// ---- Reception -----------------------------------------------------------------------------------

CommandReceiver::CommandReceiver(Services services, const ReceiverState &state, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_state(state), m_limits([this] { return nowMs(); })
{
    // With no monotonicMs service, nowMs counts milliseconds from this point, the receiver's
    // construction.
    m_steady.start();
    // The socket asks this for each incoming connection and again when a queued one's turn comes,
    // so a source shut out while waiting is dropped unserved.
    m_socket.setAdmission([this](const QHostAddress &peer) { return admits(peer); });
    connect(&m_socket, &CommandSocket::dataArrived, this, &CommandReceiver::onDataArrived);
    connect(&m_socket, &CommandSocket::turnedAway, this, &CommandReceiver::onTurnedAway);
    // Single-shot at the end of each minute of refusals, so the summary comes when the minute ends.
    m_summaryTimer.setSingleShot(true);
    // A precise timer makes the tick fall just after the minute boundary instead of drifting by a
    // coarse timer's slack.
    m_summaryTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_summaryTimer, &QTimer::timeout, this, &CommandReceiver::summarizeRefusals);
    m_backOffTimer.setSingleShot(true);
    connect(&m_backOffTimer, &QTimer::timeout, this,
            [this] { noteBackOff(m_limits.expire(), "an hour without near misses"); });
}

CommandReceiver::~CommandReceiver() = default;

void CommandReceiver::setRefusalLimit(int perMinute)
{
    m_limits.setLimit(perMinute);
}

namespace {

// Qt's listen errors that the status names get their own failure; every other error is Other.
ListeningStatus::Failure failureOf(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::AddressInUseError:
        return ListeningStatus::Failure::InUse;
    case QAbstractSocket::SocketAccessError:
        return ListeningStatus::Failure::NotPermitted;
    case QAbstractSocket::SocketAddressNotAvailableError:
        return ListeningStatus::Failure::AddressNotAvailable;
    default:
        return ListeningStatus::Failure::Other;
    }
}

} // namespace

void CommandReceiver::startListening(const QString &portText)
{
    // A socket already listening or serving is left as it is, and no status is emitted.
    if (m_socket.state() != CommandSocket::State::Closed)
        return;
    if (Listener::startListening(m_socket, portText)) {
        qCInfo(lcReception) << "listening on port" << m_socket.localPort();
        m_listening = {true, m_socket.localPort(), ListeningStatus::Failure::None, {}};
        emit listeningChanged(m_listening);
        return;
    }
    const int port = m_socket.localPort();
    m_listening = {false, port, failureOf(m_socket.listenErrorKind()), m_socket.listenError()};
    qCWarning(lcReception).noquote() << "cannot listen on port" << port << "-" << m_listening.reason;
    // The hint is only for a privileged port tried by a non-root process: port 80 as a normal user
    // gets it, 8080 or root does not.
    if (port >= 1 && port < 1024 && ::geteuid() != 0)
        qCWarning(lcReception).noquote()
            << "ports below 1024 need root or the cap_net_bind_service capability: choose a port of 1024 or"
               " above, or run: sudo setcap cap_net_bind_service=+ep"
            << QCoreApplication::applicationFilePath();
    // Failures are emitted too, so the window learns the outcome of every attempt.
    emit listeningChanged(m_listening);
}

void CommandReceiver::close()
{
    m_socket.close();
    m_listening = {false, m_socket.localPort(), ListeningStatus::Failure::Closed, {}};
    emit listeningChanged(m_listening);
}

template <typename MakeLine> void CommandReceiver::logRefusal(const QHostAddress &source, MakeLine makeLine)
{
    const qint64 now = nowMs();
    // Any summary that the roll returns is written before this refusal's own line.
    if (const auto summary = m_refusalLog.roll(now))
        qCWarning(lcReception).noquote() << *summary;
    if (m_refusalLog.admit(SourceLimits::sourceKey(source), now))
        qCInfo(lcReception).noquote() << makeLine();
    // Armed after every refusal, whether or not its line was written, so counted-only refusals
    // still reach a summary.
    armSummary();
}

bool CommandReceiver::admits(const QHostAddress &peer)
{
    if (!m_limits.isShutOut(peer))
        return true;
    // Turned away unread; the port stays free for others. Counted for the minute's summary only.
    countUnlogged(peer);
    return false;
}

void CommandReceiver::onTurnedAway(const QHostAddress &peer, CommandSocket::TurnAway reason)
{
    if (reason == CommandSocket::TurnAway::SilentWhileOthersWait) {
        // At most one every two seconds: always worth its line.
        qCInfo(lcReception).noquote() << "connection from" << peer.toString()
                                      << "silent for 2 s while another waits: closed, the next is served";
    } else {
        // Queue-full turn-aways go through the per-minute line limit, since a flood of connections
        // can make many of them.
        logRefusal(peer, [&peer] {
            return QStringLiteral("connection from %1 refused: %2 connections already wait")
                .arg(peer.toString())
                .arg(CommandSocket::MaxWaiting);
        });
    }
    // Both kinds of turn-away count against the peer's refusal limit.
    countRefusal(peer);
}

void CommandReceiver::onDataArrived(const QByteArray &data)
{
    const QHostAddress source = m_socket.peerAddress();
    // Latin-1 maps each byte to one character, so received holds exactly the bytes that came and
    // its size equals bytesTotal.
    const QString received = QString::fromLatin1(data);
    const auto bytesTotal = static_cast<std::int32_t>(data.size());

    // A source can be shut out while its connection is already served; its data is then refused
    // without being judged or given a line of its own.
    if (m_limits.isShutOut(source)) {
        countUnlogged(source);
        countRefusal(source);
        emit arrivalJudged(received, bytesTotal, CommandFrame::Outcome::SourceShutOut);
        emit arrivalShown(tr(RejectionSource));
        // A shut-out peer must not hold the port: the next one waiting is served.
        m_socket.endTurn();
        return;
    }

    // The local time of day and the UTC minute from one reading: a keyed frame's MAC covers the
    // absolute minute found from both.
    LocalClock::Reading reading;
    // An injected clock gives only a time, so the UTC minute is built from today's date plus that
    // time; LocalClock gives both from one reading.
    if (m_services.clock) {
        reading.time = m_services.clock();
        reading.utcMinute = KeyedFrame::absoluteMinuteOf(QDateTime(QDate::currentDate(), reading.time));
    } else {
        reading = m_localClock.read();
    }
    const QTime now = reading.time;
    CommandFrame::Receiver receiver;
    receiver.receiverNumber = m_state.receiverNumber();
    receiver.isEnabled = [this](int remote) { return m_state.isEnabled(remote); };
    receiver.expectedCode = [this](int remote) { return m_services.codes->expected(remote); };
    // Minutes since local midnight: 14:05 gives 14*60+5 = 845.
    receiver.nowMinute = now.hour() * 60 + now.minute();

    const CommandFrame::Verdict verdict =
        KeyedFrame::judge(received, bytesTotal, receiver, m_services.keyOf, reading.utcMinute);
    // An expired back-off ends before the hold-back check, so holdsBack below sees the current
    // state.
    noteBackOff(m_limits.expire(), "an hour without near misses");
    const SourceLimits::Judgement judgement = SourceLimits::judgementOf(verdict);

    // Decided verdicts skip the hold-back and go on below; the others are held back only while the
    // receiver backs off.
    if (judgement != SourceLimits::Judgement::Decided && m_limits.holdsBack()) {
        // Whatever its code, it is not looked at: a guess made now tells nothing.
        m_limits.countHeldBack();
        // Re-armed to the time left, so the end of the back-off fires on time.
        m_backOffTimer.start(std::chrono::milliseconds(m_limits.msUntilExpiry()));
        logRefusal(source, [&] { return ReceptionLog::heldBackLine(source.toString(), bytesTotal, received); });
        countRefusal(source);
        refuse(received, CommandFrame::Outcome::SourceShutOut);
        return;
    }

    if (!verdict.accepted()) {
        logRefusal(source, [&] { return ReceptionLog::arrivalLine(source.toString(), bytesTotal, verdict, received); });
        // Only near misses count toward a back-off; one that starts here is logged, and its timer
        // is armed, in noteBackOff.
        if (judgement == SourceLimits::Judgement::NearMiss)
            noteBackOff(m_limits.countNearMiss(), nullptr);
        countRefusal(source);
        refuse(received, verdict.outcome);
        return;
    }

    // The used code is stored before anything acts, so that a crash or a kill right after the program
    // started can never let the same frame act again.
    const int remote = verdict.fields.remoteIndex;
    // The code advances in memory even when the disk write fails, so the warning below is the only
    // trace of that failure.
    const bool stored = m_services.codes->advance(remote, verdict.nextCode);
    qCInfo(lcReception).noquote() << ReceptionLog::arrivalLine(source.toString(), bytesTotal, verdict, received);
    if (!stored)
        qCWarning(lcReception) << "the next code of remote" << remote
                               << "is kept in memory only: the settings file could not be written";
    // An acceptance may end a back-off, logged with this reason.
    noteBackOff(m_limits.countAccepted(), "a frame was accepted");
    runChannel(verdict.fields.channel);
    const QString sound = ChannelActions::acceptanceSoundPath(m_services.applicationDir, m_state.sound());
    // With no sound set, or no player, an acceptance stays silent.
    if (!sound.isEmpty() && m_services.soundPlayer)
        m_services.soundPlayer->play(sound);
    emit arrivalJudged(received, bytesTotal, verdict.outcome);
    emit arrivalShown(QString());
}

void CommandReceiver::refuse(const QString &received, CommandFrame::Outcome outcome)
{
    // The size is taken from the string again, which equals the byte count because every byte
    // became one character.
    emit arrivalJudged(received, static_cast<std::int32_t>(received.size()), outcome);
    emit arrivalShown(tr(RejectionSource));
}

void CommandReceiver::runChannel(int channel)
{
    // An index outside 0..MaxChannel, or no starter, does nothing at all.
    if (channel < 0 || channel > CommandFrame::MaxChannel || !m_services.processStarter)
        return;
    m_services.processStarter->start(m_state.channelCommand(channel));
}

// ---- Refusal limits and their log ----------------------------------------------------------------

qint64 CommandReceiver::nowMs() const
{
    // An injected monotonic clock wins; otherwise the steady timer started in the constructor is
    // used.
    return m_services.monotonicMs ? m_services.monotonicMs() : m_steady.elapsed();
}

void CommandReceiver::countUnlogged(const QHostAddress &source)
{
    m_refusalLog.count(SourceLimits::sourceKey(source), nowMs());
    armSummary();
}

void CommandReceiver::armSummary()
{
    // Armed only when idle, so a burst of refusals keeps the first deadline; the extra millisecond
    // puts the tick just past the minute's end, for example 200 ms left fires at 201 ms.
    if (!m_summaryTimer.isActive())
        m_summaryTimer.start(std::chrono::milliseconds(m_refusalLog.msUntilMinuteEnds(nowMs()) + 1));
}

void CommandReceiver::countRefusal(const QHostAddress &source)
{
    // A true result is taken as this refusal shutting the source out; otherwise nothing more
    // happens.
    if (!m_limits.countRefusal(source))
        return;
    qCWarning(lcReception).noquote() << SourceLimits::sourceKey(source) << "shut out:" << m_limits.limit()
                                     << "refused frames within 60 s; its frames are refused unjudged";
    const QHostAddress served = m_socket.peerAddress();
    // Only the connection now served is ended when it has the same source key; waiting ones from
    // that source are dropped by the admission check when their turn comes.
    if (!served.isNull() && SourceLimits::sourceKey(served) == SourceLimits::sourceKey(source))
        m_socket.endTurn();
}

void CommandReceiver::noteBackOff(SourceLimits::BackOffChange change, const char *why)
{
    switch (change) {
    case SourceLimits::BackOffChange::Started:
        qCWarning(lcReception).noquote()
            << "backing off:" << m_limits.limit()
            << "frames within 60 s were wrong only in their rolling code; frames are refused unjudged for 1 s,"
               " twice as long at each further try, up to an hour";
        // The timer ends the back-off when its time expires, unless a later arrival ends it first.
        m_backOffTimer.start(std::chrono::milliseconds(m_limits.msUntilExpiry()));
        break;
    case SourceLimits::BackOffChange::Ended:
        qCWarning(lcReception).noquote() << "back-off ended:" << why;
        // A back-off that has ended needs no timer; a pending one is stopped.
        m_backOffTimer.stop();
        break;
    case SourceLimits::BackOffChange::None:
        // While a back-off lasts, the timer is re-armed to the current expiry, since a further try
        // may have moved it.
        if (m_limits.inBackOff())
            m_backOffTimer.start(std::chrono::milliseconds(m_limits.msUntilExpiry()));
        break;
    }
}

void CommandReceiver::summarizeRefusals()
{
    // The summary is written at the tick even with no new refusal, so a finished minute's count
    // appears on time.
    if (const auto summary = m_refusalLog.roll(nowMs()))
        qCWarning(lcReception).noquote() << *summary;
    // Stale sources are forgotten, and the tick repeats each minute while any source is still
    // tracked.
    m_limits.prune();
    // Sources still counted are forgotten at a later tick.
    if (m_limits.trackedSources() > 0)
        m_summaryTimer.start(std::chrono::milliseconds(RefusalLog::MinuteMs));
}
