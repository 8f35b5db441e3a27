#include "reception/commandreceiver.h"

#include "reception/listener.h"
#include "reception/receptionlog.h"

#include <QCoreApplication>
#include <QHostAddress>

#include <unistd.h>

namespace {

constexpr qint64 RefusalWindowMs = 60 * 1000;
// Beyond this many addresses with recent refusals, new ones are judged without being counted: the
// table must not grow without bound under a flood of sources.
constexpr qsizetype MaxTrackedSources = 65536;

} // namespace

const QString CommandReceiver::RejectionText = QStringLiteral("Richiesta errata");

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
    m_state.setExpectedCode(remote, next);
    m_unsaved.insert(remote);
    // Codes that an earlier write failed to store (a full disk) go along with this one, so that a
    // later success leaves no used code behind on disk.
    QMap<int, std::int32_t> codes;
    for (const int pending : std::as_const(m_unsaved))
        codes.insert(pending, m_state.expectedCode(pending));
    const bool stored = m_settings.storeCodes(codes);
    if (stored)
        m_unsaved.clear();
    return stored;
}

// ---- Reception -----------------------------------------------------------------------------------

CommandReceiver::CommandReceiver(Services services, const ReceiverState &state, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_state(state)
{
    m_steady.start();
    connect(&m_socket, &Winsock::ConnectionRequest, this, &CommandReceiver::connectionRequest);
    connect(&m_socket, &Winsock::DataArrival, this, &CommandReceiver::dataArrival);
    connect(&m_socket, &Winsock::Closed, this, &CommandReceiver::peerClosed);
    m_summaryTimer.setInterval(RefusalWindowMs);
    connect(&m_summaryTimer, &QTimer::timeout, this, &CommandReceiver::summarizeRefusals);
}

CommandReceiver::~CommandReceiver() = default;

void CommandReceiver::setRefusalLimit(int perMinute)
{
    m_refusalLimit = qMax(0, perMinute);
    m_refusals.clear();
}

void CommandReceiver::startListening(const QString &portText)
{
    if (m_socket.State() != Winsock::StateClosed)
        return;
    if (Listener::startListening(m_socket, portText)) {
        qCInfo(lcReception) << "listening on port" << m_socket.LocalPort();
        return;
    }
    const int port = m_socket.LocalPort();
    qCWarning(lcReception).noquote() << "cannot listen on port" << port << "-" << m_socket.listenError();
    if (port >= 1 && port < 1024 && ::geteuid() != 0)
        qCWarning(lcReception).noquote()
            << "ports below 1024 need root or the cap_net_bind_service capability: choose a port of 1024 or"
               " above, or run: sudo setcap cap_net_bind_service=+ep"
            << QCoreApplication::applicationFilePath();
}

void CommandReceiver::close()
{
    m_connectedSource.clear();
    m_socket.Close();
}

void CommandReceiver::connectionRequest(std::int32_t requestID)
{
    const QString source = m_socket.peerAddress().toString();
    if (isShutOut(source)) {
        // Not accepted: the socket turns it away and keeps listening, so the port stays free for others.
        ++m_refusals[source].unjudged;
        return;
    }
    if (m_socket.State() != Winsock::StateClosed)
        m_socket.Close();
    if (m_socket.Accept(requestID))
        m_connectedSource = source; // named once per connection, not at every arrival
    qCDebug(lcReception).noquote() << "connection from" << source;
}

void CommandReceiver::peerClosed()
{
    m_connectedSource.clear();
    qCDebug(lcReception) << "peer closed; listening again";
    m_socket.Close();
    m_socket.Listen();
}

void CommandReceiver::dataArrival(std::int32_t bytesTotal)
{
    const QString received = m_socket.GetData();
    if (m_connectedSource.isEmpty())
        m_connectedSource = m_socket.peerAddress().toString();
    const QString source = m_connectedSource;

    if (isShutOut(source)) {
        countRefusal(source);
        ++m_refusals[source].unjudged;
        emit arrivalJudged(received, bytesTotal, CommandFrame::Outcome::SourceShutOut);
        emit arrivalShown(RejectionText);
        dropShutOutPeer();
        return;
    }

    const QTime now = m_services.clock ? m_services.clock() : m_localClock.now();
    CommandFrame::Receiver receiver;
    receiver.receiverNumber = m_state.receiverNumber();
    receiver.isEnabled = [this](int remote) { return m_state.isEnabled(remote); };
    receiver.expectedCode = [this](int remote) { return m_services.codes->expected(remote); };
    receiver.nowMinute = now.hour() * 60 + now.minute();

    const CommandFrame::Verdict verdict = CommandFrame::judge(received, bytesTotal, receiver);
    if (!verdict.accepted()) {
        qCInfo(lcReception).noquote() << ReceptionLog::arrivalLine(source, bytesTotal, verdict, received);
        countRefusal(source);
        emit arrivalJudged(received, bytesTotal, verdict.outcome);
        emit arrivalShown(RejectionText);
        if (isShutOut(source))
            dropShutOutPeer();
        return;
    }

    // The used code is stored before anything acts, so that a crash or a kill right after the program
    // started can never let the same frame act again.
    const int remote = verdict.fields.remoteIndex;
    const bool stored = m_services.codes->advance(remote, verdict.nextCode);
    qCInfo(lcReception).noquote() << ReceptionLog::arrivalLine(source, bytesTotal, verdict, received);
    if (!stored)
        qCWarning(lcReception) << "the next code of remote" << remote
                               << "is kept in memory only: the settings file could not be written";
    runChannel(verdict.fields.channel);
    const QString sound = ChannelActions::acceptanceSoundPath(m_services.applicationDir, m_state.sound());
    if (!sound.isEmpty() && m_services.soundPlayer)
        m_services.soundPlayer->play(sound);
    emit arrivalJudged(received, bytesTotal, verdict.outcome);
    emit arrivalShown(QString());
}

void CommandReceiver::dropShutOutPeer()
{
    // A shut-out peer must not hold the only connection: the port is given back to the others.
    m_connectedSource.clear();
    m_socket.Close();
    m_socket.Listen();
}

void CommandReceiver::runChannel(int channel)
{
    if (channel < 0 || channel > CommandFrame::MaxChannel || !m_services.processStarter)
        return;
    m_services.processStarter->start(m_state.channelCommand(channel));
}

// ---- Refusal limit -------------------------------------------------------------------------------

qint64 CommandReceiver::nowMs() const
{
    return m_services.monotonicMs ? m_services.monotonicMs() : m_steady.elapsed();
}

bool CommandReceiver::isShutOut(const QString &source) const
{
    if (m_refusalLimit <= 0)
        return false;
    const auto it = m_refusals.constFind(source);
    if (it == m_refusals.cend())
        return false;
    const std::deque<qint64> &times = it->times;
    return std::ssize(times) >= m_refusalLimit && times.front() > nowMs() - RefusalWindowMs;
}

void CommandReceiver::countRefusal(const QString &source)
{
    if (m_refusalLimit <= 0)
        return;
    auto it = m_refusals.find(source);
    if (it == m_refusals.end()) {
        if (m_refusals.size() >= MaxTrackedSources)
            return;
        it = m_refusals.insert(source, {});
    }
    const bool wasShutOut = isShutOut(source);
    it->times.push_back(nowMs());
    while (std::ssize(it->times) > m_refusalLimit)
        it->times.pop_front();
    if (!wasShutOut && isShutOut(source))
        qCWarning(lcReception).noquote() << source << "shut out:" << m_refusalLimit
                                         << "refused frames within 60 s; its frames are refused unjudged";
    if (!m_summaryTimer.isActive())
        m_summaryTimer.start();
}

void CommandReceiver::summarizeRefusals()
{
    const qint64 oldest = nowMs() - RefusalWindowMs;
    for (auto it = m_refusals.begin(); it != m_refusals.end();) {
        if (it->unjudged > 0) {
            qCWarning(lcReception).noquote()
                << it.key() << it->unjudged << "frames or connections refused unjudged in the last minute";
            it->unjudged = 0;
        }
        if (it->times.empty() || it->times.back() <= oldest)
            it = m_refusals.erase(it);
        else
            ++it;
    }
    if (m_refusals.isEmpty())
        m_summaryTimer.stop();
}
