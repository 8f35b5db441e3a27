// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "app/commandline.h"

#include "app/desktoplog.h"
#include "enrolment/enrolment.h"
#include "netinfo/hostidentity.h"
#include "settings/logtext.h"
#include "settings/receiverkeys.h"
#include "settings/settingsfile.h"
#include "settings/settingslocation.h"
#include "settings/settingsplace.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

namespace CommandLine {

namespace {

// The remote of --enrol N or --revoke N: 1..128, or nullopt.
std::optional<int> remoteOf(const QString &text)
{
    bool ok = false;
    const int remote = text.toInt(&ok);
    if (!ok || remote < 1 || remote > ReceiverKeys::RemoteCount)
        return std::nullopt;
    return remote;
}

// Makes or takes away the key of a remote, as the window does, and says so; the exit status.
int changeKey(SettingsPlace &settings, int remote, bool enrol)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!enrol) {
        const Enrolment::Result revoked = Enrolment::revoke(settings, remote);
        if (!revoked.ok) {
            err << QCoreApplication::translate("CommandLine", "Quorvantel: chiave non cambiata: %1")
                       .arg(LogText::escaped(revoked.error))
                << '\n';
            return 1;
        }
        out << (revoked.hadKey ? QCoreApplication::translate(
                                     "CommandLine", "Telecomando %1: chiave tolta, torna ai frame senza chiave.")
                               : QCoreApplication::translate("CommandLine", "Il telecomando %1 non aveva una chiave."))
                   .arg(remote)
            << '\n';
        return 0;
    }
    // Where a transmitter on the local network reaches this receiver: its private address and the
    // port of its settings file.
    NetInfo::SystemSocketLayer sockets;
    const QString host = NetInfo::lookUpPrivateAddress(sockets).value;
    const SettingsFile file(settings);
    const auto port = ReceiverKeys::portFromText(ReceiverKeys::read(file, ReceiverKeys::Key::Port));
    const Enrolment::Result made = Enrolment::enrol(settings, remote, host, port.value_or(0));
    if (!made.ok) {
        err << QCoreApplication::translate("CommandLine", "Quorvantel: chiave non creata: %1")
                   .arg(LogText::escaped(made.error))
            << '\n';
        return 1;
    }
    if (made.hadKey)
        out << QCoreApplication::translate("CommandLine", "Telecomando %1: nuova chiave, la vecchia non funziona più.")
                   .arg(remote)
            << '\n';
    out << QCoreApplication::translate("CommandLine",
                                       "Telecomando %1: registrare il trasmettitore con questo URI (quorvantel-tx "
                                       "enrol URI) o con il codice QR. Mostrati solo ora: chi li vede può "
                                       "inviare i comandi del telecomando.")
               .arg(remote)
        << "\n\n"
        << made.uri << "\n\n"
        << made.qrText;
    return 0;
}

} // namespace

Decision apply(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QCoreApplication::translate("CommandLine", "Ricevitore di comandi a codice variabile (rolling code) via TCP."));
    // Our own help option: Qt's carries an English description the Italian translation lacks.
    const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                        QCoreApplication::translate("CommandLine", "Mostra questo aiuto."));
    parser.addOption(helpOption);
    parser.addVersionOption();
    const QCommandLineOption settingsOption(
        QStringList{QStringLiteral("settings")},
        QCoreApplication::translate("CommandLine",
                                    "Usa FILE come file delle impostazioni invece di Quorvantel.ini accanto al "
                                    "programma o in $XDG_CONFIG_HOME/Quorvantel/."),
        QCoreApplication::translate("CommandLine", "FILE"));
    parser.addOption(settingsOption);
    const QCommandLineOption enrolOption(
        QStringList{QStringLiteral("enrol")},
        QCoreApplication::translate("CommandLine", "Crea una nuova chiave per il telecomando N (1-128), ne mostra "
                                                   "l'URI e il codice QR ed esce."),
        QStringLiteral("N"));
    const QCommandLineOption revokeOption(
        QStringList{QStringLiteral("revoke")},
        QCoreApplication::translate("CommandLine", "Toglie la chiave al telecomando N (1-128) ed esce."),
        QStringLiteral("N"));
    parser.addOption(enrolOption);
    parser.addOption(revokeOption);
    parser.process(arguments);
    if (parser.isSet(helpOption))
        parser.showHelp(0);
    if (!parser.positionalArguments().isEmpty()) {
        QTextStream(stderr) << QCoreApplication::translate("CommandLine",
                                                           "Quorvantel: argomento inatteso: %1 (vedi --help)")
                                   .arg(parser.positionalArguments().first())
                            << '\n';
        return {1, {}};
    }
    if (parser.isSet(settingsOption) && parser.value(settingsOption).isEmpty()) {
        QTextStream(stderr) << QCoreApplication::translate("CommandLine",
                                                           "Quorvantel: --settings vuole il nome di un file")
                            << '\n';
        return {1, {}};
    }

    const bool enrol = parser.isSet(enrolOption);
    const bool revoke = parser.isSet(revokeOption);
    if (enrol && revoke) {
        QTextStream(stderr) << QCoreApplication::translate("CommandLine",
                                                           "Quorvantel: --enrol e --revoke non vanno insieme")
                            << '\n';
        return {1, {}};
    }
    std::optional<int> keyedRemote;
    if (enrol || revoke) {
        const QString text = parser.value(enrol ? enrolOption : revokeOption);
        keyedRemote = remoteOf(text);
        if (!keyedRemote) {
            QTextStream(stderr) << QCoreApplication::translate(
                                       "CommandLine", "Quorvantel: %1 vuole un telecomando da 1 a 128, non \"%2\"")
                                       .arg(enrol ? QStringLiteral("--enrol") : QStringLiteral("--revoke"),
                                            LogText::escaped(text))
                                << '\n';
            return {1, {}};
        }
    }

    // Only the user's configuration folder is made on the first write; a folder named with
    // --settings must exist, as one beside the executable does. Without --settings, a file anywhere
    // but beside the executable is in the user's folder. (Finding the executable's folder and the
    // installed one takes a walk through the file system: a named file does not need it.)
    const QString named = parser.value(settingsOption);
    QString settings;
    bool userFolder = false;
    if (!named.isEmpty()) {
        settings = SettingsLocation::resolve({}, named);
    } else {
        const SettingsLocation::Inputs inputs = SettingsLocation::currentInputs();
        settings = SettingsLocation::resolve(inputs);
        userFolder = !parser.isSet(settingsOption) &&
                     settings != SettingsLocation::portablePath(inputs.applicationDir, SettingsLocation::FileBaseName);
    }
    auto place = std::make_shared<SettingsPlace>(settings, userFolder);
    // Another user who may write the settings folder could make a receiver run as root write anywhere.
    // The log is standard error: the one line reaches the terminal and the journal.
    if (const QString refusal = place->startupRefusal(); !refusal.isEmpty()) {
        qCCritical(lcDesktop).noquote() << "Quorvantel not started:" << LogText::escaped(refusal);
        return {1, {}};
    }
    if (keyedRemote)
        return {changeKey(*place, *keyedRemote, enrol), {}};
    qCInfo(lcDesktop).noquote() << "Quorvantel" << QCoreApplication::applicationVersion() << "starting, pid"
                                << QCoreApplication::applicationPid()
                                << "- settings file:" << LogText::escaped(settings);

    return {std::nullopt, std::move(place)};
}

} // namespace CommandLine
