#include "app/commandline.h"
#include "app/desktopapp.h"
#include "app/desktoplog.h"
#include "app/signalwatch.h"
#include "desktop/appicons.h"
#include "desktop/receiverwindow.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <csignal>

int main(int argc, char *argv[])
{
    // A write to a reader that has gone (a closed terminal or log pipe) must fail, not end the receiver.
    std::signal(SIGPIPE, SIG_IGN);
    DesktopLog::installLineWriter();

    // Without any display the receiver still runs and serves frames, on the offscreen platform.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QApplication::setStyle(AppIcons::styleWithDeferredPictures());
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                            .arg(QUORVANTEL_VERSION_MAJOR)
                                            .arg(QUORVANTEL_VERSION_MINOR)
                                            .arg(QUORVANTEL_VERSION_PATCH));
    // Ties the windows to the installed desktop entry (icon and name in the task bar, Wayland app id).
    QGuiApplication::setDesktopFileName(QStringLiteral(QUORVANTEL_APP_ID));
    // Every window, message boxes and the About window included, carries the traffic light.
    QApplication::setWindowIcon(AppIcons::window());

    // The interface is Italian whatever the system language, Qt's own texts (context menus) included.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    if (const auto exitCode = CommandLine::apply(QCoreApplication::arguments()))
        return *exitCode;

    DesktopApp receiver(realServices());
    const SignalWatch termination({SIGTERM, SIGINT, SIGHUP}, [&receiver] {
        qCInfo(lcDesktop) << "termination signal received: ending";
        receiver.endProgram();
    });
    receiver.startUp();
    const int exitCode = QApplication::exec();
    qCInfo(lcDesktop) << "Quorvantel exiting with code" << exitCode;
    return exitCode;
}
