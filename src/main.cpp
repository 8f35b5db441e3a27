#include "desktop/frm_ricevi.h"
#include "desktop/signalwatch.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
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

    // The interface is Italian whatever the system language, Qt's own texts (context menus) included.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    Frm_Ricevi window(realServices());
    const SignalWatch termination({SIGTERM, SIGINT, SIGHUP}, [&window] { window.EndProgram(); });
    window.Form_Load();
    return QApplication::exec();
}
