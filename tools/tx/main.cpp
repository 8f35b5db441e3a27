// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "frame/commandframe.h"
#include "frame/enrolmenturi.h"
#include "settings/uilanguage.h"
#include "tx/codestore.h"
#include "tx/keystore.h"
#include "tx/txcore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTextStream>
#include <QThread>

#include <cstdio>
#include <utility>

namespace {

// Exit status 1 is used only by decode, for a frame that is refused. Every other failure uses 2.
constexpr int ExitRefused = 1;
constexpr int ExitError = 2;
// The same limit applies to connecting, to each press's write and to the final disconnect.
constexpr int NetworkTimeoutMs = 5000;

QString configFolder()
{
    // This can be empty. storeFile and keyFile then return empty paths, which callers treat as
    // having no configuration folder.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString storeFile()
{
    const QString folder = configFolder();
    return folder.isEmpty() ? QString() : CodeStore::filePath(folder);
}

QString keyFile()
{
    const QString folder = configFolder();
    return folder.isEmpty() ? QString() : KeyStore::filePath(folder);
}

// Where a press goes: the options, else the enrolled receiver, else this computer and the default port.
struct Target {
    QString host;
    int port = 0;
    QByteArray key; // empty: plain frames

    QString endpoint() const
    {
        // A host containing ':' is taken as IPv6 and bracketed, so host "::1" with port 4000 shows
        // as "[::1]:4000".
        const QString shown = host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(host) : host;
        return QStringLiteral("%1:%2").arg(shown).arg(port);
    }
};

// Maps each parsed command to one member function through the Commands table, writing results to
// m_out and errors to m_err.
class Tool
{
public:
    int run(const TxCore::Arguments &a)
    {
        // Version and help are handled before dispatch, because top-level help and version leave
        // a.command unset. Every other parse result sets it.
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
        // Reached only for a command missing from Commands. It gives no message.
        return ExitError;
    }

private:
    int fail(const QString &message)
    {
        // Flushing first makes results already printed to stdout appear before the error when both
        // streams go to one terminal. The return value lets callers write "return fail(...)".
        m_out.flush();
        m_err << "quorvantel-tx: " << message << Qt::endl;
        return ExitError;
    }

    // The code of the first press, or nullopt after reporting why none can be sent.
    std::optional<std::int32_t> firstCode(const TxCore::Arguments &a, const QString &store)
    {
        // An explicit --code skips the store entirely. The parser has already checked that it,
        // plus the count, stays within MaxCode.
        if (a.code)
            return *a.code;
        if (store.isEmpty()) {
            fail(QCoreApplication::translate("TxTool", "no configuration folder for the stored codes"));
            return std::nullopt;
        }
        const std::int32_t code = CodeStore::nextCode(store, *a.receiver, *a.remote);
        // The arithmetic is done in int64 so the sum cannot overflow. For example, a stored code
        // of 5 with --count 3 means the last press uses code 7, and that code must not exceed
        // MaxCode.
        if (code < 0 || std::int64_t{code} + a.count - 1 > CommandFrame::MaxCode) {
            // Past the last code a frame can carry the receiver cannot accept this remote either.
            fail(QCoreApplication::translate(
                     "TxTool",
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

    // The receiver's address and the remote's key, or nullopt after reporting why the keys cannot be read.
    std::optional<Target> target(const TxCore::Arguments &a)
    {
        // The starting defaults: --host or else TxCore::DefaultHost, --port or else the receiver's
        // default port, and no key.
        Target target{a.host.value_or(TxCore::DefaultHost), a.port.value_or(TxCore::defaultPort()), {}};
        const QString file = keyFile();
        // With no configuration folder there is no key store, so frames go plain to the given or
        // default address.
        if (file.isEmpty())
            return target;
        // A store that cannot be read might hold this remote's key: nothing is sent plain by mistake.
        const KeyStore::LoadResult keys = KeyStore::load(file);
        if (!keys.ok()) {
            fail(keys.error);
            return std::nullopt;
        }
        if (const auto entry = keys.find(*a.receiver, *a.remote)) {
            // An explicit --host or --port still wins over the enrolled address, but the key
            // always comes from the entry.
            target.host = a.host.value_or(entry->host);
            target.port = a.port.value_or(entry->port);
            target.key = entry->key;
        }
        return target;
    }

    int frame(const TxCore::Arguments &a)
    {
        // storeFile() matters here only when --code is absent. frame never writes to the store.
        const auto first = firstCode(a, storeFile());
        if (!first)
            return ExitError;
        const auto to = target(a);
        if (!to)
            return ExitError;
        // The clock is taken once, so every printed press uses the same moment. --now, which only
        // frame accepts, replaces it.
        const QDateTime now = TxCore::clockOf(a, QDateTime::currentDateTime());
        for (int press = 0; press < a.count; ++press)
            m_out << TxCore::pressText(a, *first, press, now, to->key) << '\n';
        return 0;
    }

    int send(const TxCore::Arguments &a)
    {
        const QString store = storeFile();
        const auto first = firstCode(a, store);
        if (!first)
            return ExitError;
        // This check applies even with --code, because send stores the next code after each press
        // and so needs somewhere to write it.
        if (store.isEmpty())
            return fail(QCoreApplication::translate("TxTool", "no configuration folder for the stored codes"));
        const auto to = target(a);
        if (!to)
            return ExitError;

        // The socket is used without an event loop: each step blocks in a waitFor call for up to
        // NetworkTimeoutMs.
        QTcpSocket socket;
        socket.connectToHost(to->host, static_cast<quint16>(to->port));
        if (!socket.waitForConnected(NetworkTimeoutMs))
            return fail(QCoreApplication::translate("TxTool", "cannot connect to %1: %2")
                            .arg(to->endpoint(), socket.errorString()));
        // Each press is its own segment, and with the pause between presses its own arrival: the
        // receiver judges only a frame that arrives alone.
        socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);

        for (int press = 0; press < a.count; ++press) {
            // The pause comes before every press except the first. It is never shorter than
            // MinimumIntervalMs, so --interval 0 still waits that long.
            if (press > 0)
                QThread::msleep(static_cast<unsigned long>(TxCore::pauseBeforePressMs(a)));
            const std::int32_t code = *first + press;
            const QByteArray bytes =
                TxCore::pressText(a, *first, press, QDateTime::currentDateTime(), to->key).toLatin1();
            // A short write, or bytes not flushed within the timeout, stops the run. Presses are
            // numbered from 1 in the message.
            if (socket.write(bytes) != bytes.size() || !socket.waitForBytesWritten(NetworkTimeoutMs))
                return fail(QCoreApplication::translate("TxTool", "connection to %1 lost before press %2 was sent: %3")
                                .arg(to->endpoint())
                                .arg(press + 1)
                                .arg(socket.errorString()));
            // The stored code advances only after a press has been written. So after a failure
            // midway, the next run starts just after the last code actually sent.
            m_out << QCoreApplication::translate("TxTool", "sent %1 to %2 (code %3)")
                         .arg(QString::fromLatin1(bytes), to->endpoint())
                         .arg(code)
                  << '\n';
            // Like a remote control, move on at each press whatever the receiver made of it.
            if (!CodeStore::setNextCode(store, *a.receiver, *a.remote, std::int64_t{code} + 1))
                return fail(
                    QCoreApplication::translate("TxTool", "sent code %1 but could not store the next code in %2")
                        .arg(code)
                        .arg(store));
        }
        // The socket is closed gracefully, and the wait happens only if the connection has not
        // already closed.
        socket.disconnectFromHost();
        if (socket.state() != QAbstractSocket::UnconnectedState)
            socket.waitForDisconnected(NetworkTimeoutMs);
        return 0;
    }

    int decode(const TxCore::Arguments &a)
    {
        const TxCore::Explanation explanation = TxCore::explain(a, QDateTime::currentDateTime());
        m_out << explanation.text;
        // Only the Accepted outcome exits 0; every other outcome, malformed included, exits 1.
        return explanation.outcome == CommandFrame::Outcome::Accepted ? 0 : ExitRefused;
    }

    int reset(const TxCore::Arguments &a)
    {
        const QString store = storeFile();
        // An empty path fails here, and the message then shows an empty store name.
        if (store.isEmpty() || !CodeStore::setNextCode(store, *a.receiver, *a.remote, 1))
            return fail(QCoreApplication::translate("TxTool", "could not store code 1 for receiver %1, remote %2 in %3")
                            .arg(*a.receiver)
                            .arg(*a.remote)
                            .arg(store));
        m_out << QCoreApplication::translate("TxTool", "receiver %1, remote %2: next code 1")
                     .arg(*a.receiver)
                     .arg(*a.remote)
              << '\n';
        return 0;
    }

    int enrol(const TxCore::Arguments &a)
    {
        // The URI is parsed again here because Arguments keeps only its text. The parser has
        // already rejected URIs that fail to parse.
        const auto enrolment = EnrolmentUri::parse(a.uri).enrolment; // checked when the arguments were read
        const QString keys = keyFile();
        const QString store = storeFile();
        if (!enrolment || keys.isEmpty() || store.isEmpty())
            return fail(QCoreApplication::translate("TxTool", "no configuration folder for the keys and codes"));
        const KeyStore::Entry entry{enrolment->receiverNumber, enrolment->remote, enrolment->host, enrolment->port,
                                    enrolment->key};
        // The key is stored before the code. If storing the code fails, the key stays stored, and
        // the message says so.
        if (const QString error = KeyStore::store(keys, entry); !error.isEmpty())
            return fail(error);
        if (!CodeStore::setNextCode(store, enrolment->receiverNumber, enrolment->remote, enrolment->nextCode))
            return fail(QCoreApplication::translate("TxTool", "stored the key but could not store the next code in %1")
                            .arg(store));
        // A Target is built only to format the enrolled address through endpoint(), including IPv6
        // brackets.
        const Target to{enrolment->host, enrolment->port, {}};
        m_out << QCoreApplication::translate("TxTool", "receiver %1, remote %2 at %3: key stored in %4, next code %5")
                     .arg(enrolment->receiverNumber)
                     .arg(enrolment->remote)
                     .arg(to.endpoint(), keys)
                     .arg(enrolment->nextCode)
              << '\n';
        return 0;
    }

    QTextStream m_out{stdout};
    QTextStream m_err{stderr};

    // run looks up the parsed command here. A command missing from this table ends with ExitError
    // and no message.
    static constexpr std::pair<TxCore::Command, int (Tool::*)(const TxCore::Arguments &)> Commands[]{
        {TxCore::Command::Send, &Tool::send},     {TxCore::Command::Frame, &Tool::frame},
        {TxCore::Command::Decode, &Tool::decode}, {TxCore::Command::Reset, &Tool::reset},
        {TxCore::Command::Enrol, &Tool::enrol},
    };
};

} // namespace

int main(int argc, char *argv[])
{
    // The application object must exist before the application name, the translator and the
    // arguments are used.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvantel-tx"));
    // Messages and help follow the desktop's language where a translation exists, English otherwise.
    UiLanguage::install(QStringLiteral("quorvantel-tx"), QStringLiteral("en"));
    // The version is assembled from three compile-time macros, for example major 1, minor 4, patch
    // 0 gives "1.4.0".
    QCoreApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                                .arg(QUORVANTEL_VERSION_MAJOR)
                                                .arg(QUORVANTEL_VERSION_MINOR)
                                                .arg(QUORVANTEL_VERSION_PATCH));
    QStringList arguments = QCoreApplication::arguments();
    // This drops the program's own name, so the first remaining argument is the command, --help,
    // -h or --version.
    arguments.removeFirst();
    if (arguments.isEmpty()) {
        // Running with no arguments at all prints the general help to stderr and exits with status
        // 2, not 0.
        QTextStream(stderr) << TxCore::helpText(std::nullopt);
        return ExitError;
    }

    const TxCore::ParseResult parsed = TxCore::parseArguments(arguments);
    if (!parsed.ok()) {
        QTextStream(stderr) << "quorvantel-tx: " << parsed.error << Qt::endl;
        return ExitError;
    }
    // Only a successful parse reaches Tool, so run can rely on the per-command checks the parser
    // made.
    return Tool().run(parsed.arguments);
}
