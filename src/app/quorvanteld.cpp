// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

// The headless receiver: the desktop program's settings file, reception, log and exit path under a
// QCoreApplication, with no window, tray or display library.

#include "app/commandline.h"
#include "app/instancelock.h"
#include "app/receiverapp.h"
#include "app/receiverprocess.h"
#include "app/servicestartup.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    ReceiverProcess::prepare();
    QCoreApplication app(argc, argv);
    ReceiverProcess::setVersion();
    // The desktop program's settings file, whichever of the two programs runs.
    const CommandLine::Decision start = CommandLine::apply(QCoreApplication::arguments());
    if (start.exitCode)
        return *start.exitCode;

    // The desktop program and this service never run on one settings file together.
    const auto lock = InstanceLock::forChosenSettings(InstanceLock::Kind::Headless, *start.settings);
    if (const auto exitCode = lock->claim())
        return *exitCode;

    ReceiverApp::Services services = ReceiverApp::systemServices();
    services.settingsPlace = start.settings;
    ReceiverApp receiver(std::move(services));
    // Ready for systemd only once the port listens; a port that can never be bound ends the service.
    ServiceStartUp startUp(receiver, ServiceNotifier::fromEnvironment());
    return ReceiverProcess::run([&startUp] { startUp.start(); }, [&receiver] { receiver.endProgram(); });
}
