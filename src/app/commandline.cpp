#include "app/commandline.h"

#include "app/desktoplog.h"
#include "settings/logtext.h"
#include "settings/settingslocation.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

namespace CommandLine {

std::optional<int> apply(const QStringList &arguments)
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
    parser.process(arguments);
    if (parser.isSet(helpOption))
        parser.showHelp(0);
    if (!parser.positionalArguments().isEmpty()) {
        QTextStream(stderr) << QCoreApplication::translate("CommandLine",
                                                           "Quorvantel: argomento inatteso: %1 (vedi --help)")
                                   .arg(parser.positionalArguments().first())
                            << '\n';
        return 1;
    }
    if (parser.isSet(settingsOption) && parser.value(settingsOption).isEmpty()) {
        QTextStream(stderr) << QCoreApplication::translate("CommandLine",
                                                           "Quorvantel: --settings vuole il nome di un file")
                            << '\n';
        return 1;
    }

    const SettingsLocation::Inputs inputs = SettingsLocation::currentInputs();
    const QString settings = SettingsLocation::resolve(inputs, parser.value(settingsOption));
    // Only the user's configuration folder is made on the first write; a folder named with
    // --settings must exist, as one beside the executable does.
    // Without --settings, a file anywhere but beside the executable is in the user's folder.
    const bool userFolder =
        !parser.isSet(settingsOption) &&
        settings != SettingsLocation::portablePath(inputs.applicationDir, SettingsLocation::FileBaseName);
    SettingsLocation::setCurrentFile(settings, userFolder);
    // Another user who may write the settings folder could make a receiver run as root write anywhere.
    // The log is standard error: the one line reaches the terminal and the journal.
    if (const QString refusal = SettingsLocation::startupRefusal(); !refusal.isEmpty()) {
        qCCritical(lcDesktop).noquote() << "Quorvantel not started:" << LogText::escaped(refusal);
        return 1;
    }
    qCInfo(lcDesktop).noquote() << "Quorvantel" << QCoreApplication::applicationVersion() << "starting, pid"
                                << QCoreApplication::applicationPid()
                                << "- settings file:" << LogText::escaped(settings);

    return std::nullopt;
}

} // namespace CommandLine
