#include "frame/commandframe.h"
#include "tx/codestore.h"
#include "tx/txcore.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTextStream>
#include <QThread>
#include <QTime>

#include <cstdio>
#include <utility>

namespace {

constexpr int ExitRefused = 1;
constexpr int ExitError = 2;
constexpr int NetworkTimeoutMs = 5000;

int localMinute()
{
    const QTime now = QTime::currentTime();
    return now.hour() * 60 + now.minute();
}

QString storeFile()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return folder.isEmpty() ? QString() : CodeStore::filePath(folder);
}

QString endpoint(const TxCore::Arguments &a)
{
    const QString host = a.host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(a.host) : a.host;
    return QStringLiteral("%1:%2").arg(host).arg(a.port);
}

class Tool
{
public:
    int run(const TxCore::Arguments &a)
    {
        if (a.version) {
            m_out << QCoreApplication::applicationName() << ' ' << QCoreApplication::applicationVersion() << '\n';
            return 0;
        }
        if (a.help) {
            m_out << TxCore::helpText(a.command);
            return 0;
        }
        // Each command's arguments were read by its own parser; here is what it does.
        for (const auto &[command, action] : Commands) {
            if (command == *a.command)
                return (this->*action)(a);
        }
        return ExitError;
    }

private:
    int fail(const QString &message)
    {
        m_out.flush();
        m_err << "quorvantel-tx: " << message << Qt::endl;
        return ExitError;
    }

    // The code of the first press, or nullopt after reporting why none can be sent.
    std::optional<std::int32_t> firstCode(const TxCore::Arguments &a, const QString &store)
    {
        if (a.code)
            return *a.code;
        if (store.isEmpty()) {
            fail(QStringLiteral("no configuration folder for the stored codes"));
            return std::nullopt;
        }
        const std::int32_t code = CodeStore::nextCode(store, *a.receiver, *a.remote);
        if (code < 0 || std::int64_t{code} + a.count - 1 > CommandFrame::MaxCode) {
            // Past the last code a frame can carry the receiver cannot accept this remote either.
            fail(QStringLiteral(
                     "the stored code for receiver %1, remote %2 is %3, which no frame can carry with --count %4: "
                     "run \"quorvantel-tx reset\" after resetting the remote on the receiver")
                     .arg(*a.receiver)
                     .arg(*a.remote)
                     .arg(code)
                     .arg(a.count));
            return std::nullopt;
        }
        return code;
    }

    int frame(const TxCore::Arguments &a)
    {
        const auto first = firstCode(a, storeFile());
        if (!first)
            return ExitError;
        const int now = localMinute();
        for (int press = 0; press < a.count; ++press)
            m_out << CommandFrame::encode(TxCore::pressFields(a, *first, press, now)) << '\n';
        return 0;
    }

    int send(const TxCore::Arguments &a)
    {
        const QString store = storeFile();
        const auto first = firstCode(a, store);
        if (!first)
            return ExitError;
        if (store.isEmpty())
            return fail(QStringLiteral("no configuration folder for the stored codes"));

        QTcpSocket socket;
        socket.connectToHost(a.host, static_cast<quint16>(a.port));
        if (!socket.waitForConnected(NetworkTimeoutMs))
            return fail(QStringLiteral("cannot connect to %1: %2").arg(endpoint(a), socket.errorString()));
        // Each press is its own segment: the receiver judges only a frame that arrives alone.
        socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);

        for (int press = 0; press < a.count; ++press) {
            if (press > 0)
                QThread::msleep(static_cast<unsigned long>(a.intervalMs));
            const CommandFrame::Fields fields = TxCore::pressFields(a, *first, press, localMinute());
            const QByteArray bytes = CommandFrame::encode(fields).toLatin1();
            if (socket.write(bytes) != bytes.size() || !socket.waitForBytesWritten(NetworkTimeoutMs))
                return fail(QStringLiteral("connection to %1 lost before press %2 was sent: %3")
                                .arg(endpoint(a))
                                .arg(press + 1)
                                .arg(socket.errorString()));
            m_out << "sent " << QString::fromLatin1(bytes) << " to " << endpoint(a) << " (code " << fields.receivedCode
                  << ")\n";
            // Like a remote control, move on at each press whatever the receiver made of it.
            if (!CodeStore::setNextCode(store, *a.receiver, *a.remote, std::int64_t{fields.receivedCode} + 1))
                return fail(QStringLiteral("sent code %1 but could not store the next code in %2")
                                .arg(fields.receivedCode)
                                .arg(store));
        }
        socket.disconnectFromHost();
        if (socket.state() != QAbstractSocket::UnconnectedState)
            socket.waitForDisconnected(NetworkTimeoutMs);
        return 0;
    }

    int decode(const TxCore::Arguments &a)
    {
        const TxCore::Explanation explanation = TxCore::explain(a, localMinute());
        m_out << explanation.text;
        return explanation.outcome == CommandFrame::Outcome::Accepted ? 0 : ExitRefused;
    }

    int reset(const TxCore::Arguments &a)
    {
        const QString store = storeFile();
        if (store.isEmpty() || !CodeStore::setNextCode(store, *a.receiver, *a.remote, 1))
            return fail(QStringLiteral("could not store code 1 for receiver %1, remote %2 in %3")
                            .arg(*a.receiver)
                            .arg(*a.remote)
                            .arg(store));
        m_out << "receiver " << *a.receiver << ", remote " << *a.remote << ": next code 1\n";
        return 0;
    }

    QTextStream m_out{stdout};
    QTextStream m_err{stderr};

    static constexpr std::pair<TxCore::Command, int (Tool::*)(const TxCore::Arguments &)> Commands[]{
        {TxCore::Command::Send, &Tool::send},
        {TxCore::Command::Frame, &Tool::frame},
        {TxCore::Command::Decode, &Tool::decode},
        {TxCore::Command::Reset, &Tool::reset},
    };
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvantel-tx"));
    QCoreApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                                .arg(QUORVANTEL_VERSION_MAJOR)
                                                .arg(QUORVANTEL_VERSION_MINOR)
                                                .arg(QUORVANTEL_VERSION_PATCH));
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    if (arguments.isEmpty()) {
        QTextStream(stderr) << TxCore::helpText(std::nullopt);
        return ExitError;
    }

    const TxCore::ParseResult parsed = TxCore::parseArguments(arguments);
    if (!parsed.ok()) {
        QTextStream(stderr) << "quorvantel-tx: " << parsed.error << Qt::endl;
        return ExitError;
    }
    return Tool().run(parsed.arguments);
}
