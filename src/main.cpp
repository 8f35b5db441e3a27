// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "app/commandline.h"
#include "app/desktopapp.h"
#include "app/instancelock.h"
#include "app/receiverprocess.h"
#include "desktop/appicons.h"
#include "desktop/receiverwindow.h"
#include "settings/uilanguage.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    ReceiverProcess::prepare();

    // Without any display the receiver still runs and serves frames, on the offscreen platform.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QApplication::setStyle(AppIcons::styleWithDeferredPictures());
    QApplication::setQuitOnLastWindowClosed(false);
    ReceiverProcess::setVersion();
    // Ties the windows to the installed desktop entry (icon and name in the task bar, Wayland app id).
    QGuiApplication::setDesktopFileName(QStringLiteral(QUORVANTEL_APP_ID));
    // Every window, message boxes and the About window included, carries the traffic light.
    QApplication::setWindowIcon(AppIcons::window());

    // The interface follows the desktop's language where a translation exists, Qt's own texts
    // (context menus, dialog buttons) included, and is Italian otherwise. The log stays English.
    UiLanguage::install(QStringLiteral("quorvantel"), QStringLiteral("it"));

    const CommandLine::Decision start = CommandLine::apply(QCoreApplication::arguments());
    if (start.exitCode)
        return *start.exitCode;

    // One receiver per settings file: a second start brings the first one's window up instead.
    const auto lock = InstanceLock::forChosenSettings(InstanceLock::Kind::Desktop, *start.settings);
    if (const auto exitCode = lock->claim())
        return *exitCode;

    DesktopApp receiver(realServices(), start.settings);
    QObject::connect(lock.get(), &InstanceLock::showRequested, &receiver.window(),
                     [&receiver] { receiver.window().activate(TrayIcon::IconEvent::LeftPress); });
    return ReceiverProcess::run([&receiver] { receiver.startUp(); }, [&receiver] { receiver.endProgram(); });
}
