#include "desktop/appicons.h"
#include "desktop/desktoplog.h"
#include "desktop/frm_ricevi.h"
#include "desktop/signalwatch.h"
#include "settings/settingslocation.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLibraryInfo>
#include <QLocale>
#include <QTextStream>
#include <QTranslator>

#include <csignal>

int main(int argc, char *argv[])
{
    // A write to a reader that has gone (a closed terminal or log pipe) must fail, not end the receiver.
    std::signal(SIGPIPE, SIG_IGN);

    // Without any display the receiver still runs and serves frames, on the offscreen platform.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationVersion(
        QStringLiteral("%1.%2.%3").arg(QUORVANTEL_VERSION_MAJOR).arg(QUORVANTEL_VERSION_MINOR).arg(QUORVANTEL_VERSION_PATCH));
    // Ties the windows to the installed desktop entry (icon and name in the task bar, Wayland app id).
    QGuiApplication::setDesktopFileName(QStringLiteral(QUORVANTEL_APP_ID));
    // Every window, message boxes and the About window included, carries the traffic light.
    QApplication::setWindowIcon(AppIcons::window());

    // The interface is Italian whatever the system language, Qt's own texts (context menus) included.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Ricevitore di comandi a codice variabile (rolling code) via TCP."));
    // Our own help option: Qt's carries an English description the Italian translation lacks.
    const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Mostra questo aiuto."));
    parser.addOption(helpOption);
    parser.addVersionOption();
    const QCommandLineOption settingsOption(
        QStringList{QStringLiteral("settings")},
        QStringLiteral("Usa FILE come file delle impostazioni invece di Quorvantel.ini accanto al programma "
                       "o in $XDG_CONFIG_HOME/Quorvantel/."),
        QStringLiteral("FILE"));
    parser.addOption(settingsOption);
    parser.process(app);
    if (parser.isSet(helpOption))
        parser.showHelp(0);
    if (!parser.positionalArguments().isEmpty()) {
        QTextStream(stderr) << "Quorvantel: argomento inatteso: " << parser.positionalArguments().first()
                            << " (vedi --help)\n";
        return 1;
    }
    if (parser.isSet(settingsOption) && parser.value(settingsOption).isEmpty()) {
        QTextStream(stderr) << "Quorvantel: --settings vuole il nome di un file\n";
        return 1;
    }

    const SettingsLocation::Inputs inputs = SettingsLocation::currentInputs();
    const QString settings = SettingsLocation::resolve(inputs, parser.value(settingsOption));
    // Only the user's configuration folder is made on the first write; a folder named with
    // --settings must exist, as one beside the executable does.
    const bool userFolder = !parser.isSet(settingsOption) && !inputs.fileBesideExecutable
        && SettingsLocation::runsInstalled(inputs)
        && settings != SettingsLocation::portablePath(inputs.applicationDir, inputs.executableBaseName);
    SettingsLocation::setCurrentFile(settings, userFolder);
    qCInfo(lcDesktop).noquote() << "settings file:" << settings;

    Frm_Ricevi window(realServices());
    const SignalWatch termination({SIGTERM, SIGINT, SIGHUP}, [&window] { window.EndProgram(); });
    window.Form_Load();
    return QApplication::exec();
}
