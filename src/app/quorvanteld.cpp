// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

// The headless receiver: the desktop program's settings file, reception, log and exit path under a
// QCoreApplication, with no window, tray or display library.

#include "app/commandline.h"
#include "app/desktoplog.h"
#include "app/receiverapp.h"
#include "app/signalwatch.h"

#include <QCoreApplication>

#include <csignal>

int main(int argc, char *argv[])
{
    // A write to a reader that has gone (a closed log pipe) must fail, not end the receiver.
    std::signal(SIGPIPE, SIG_IGN);
    DesktopLog::installLineWriter();

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                                .arg(QUORVANTEL_VERSION_MAJOR)
                                                .arg(QUORVANTEL_VERSION_MINOR)
                                                .arg(QUORVANTEL_VERSION_PATCH));
    // The desktop program's settings file, whichever of the two programs runs.
    if (const auto exitCode =
            CommandLine::apply(QCoreApplication::arguments(), QStringLiteral(QUORVANTEL_SETTINGS_BASE_NAME)))
        return *exitCode;

    ReceiverApp receiver(ReceiverApp::systemServices());
    const SignalWatch termination({SIGTERM, SIGINT, SIGHUP}, [&receiver] {
        qCInfo(lcDesktop) << "termination signal received: ending";
        receiver.endProgram();
    });
    receiver.startUp();
    const int exitCode = QCoreApplication::exec();
    qCInfo(lcDesktop) << "Quorvantel exiting with code" << exitCode;
    return exitCode;
}
