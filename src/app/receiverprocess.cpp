// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#include "app/receiverprocess.h"

#include "app/desktoplog.h"
#include "app/signalwatch.h"

#include <QCoreApplication>

#include <csignal>

void ReceiverProcess::prepare()
{
    // Ignored for the whole process: a write to a closed terminal or pipe then fails with an error
    // that the log writer only counts as a lost line.
    std::signal(SIGPIPE, SIG_IGN);
    DesktopLog::installLineWriter();
}

void ReceiverProcess::setVersion()
{
    // The program's name whatever its file is called: --version, the window class, screen readers.
    QCoreApplication::setApplicationName(QStringLiteral("Quorvantel"));
    QCoreApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                                .arg(QUORVANTEL_VERSION_MAJOR)
                                                .arg(QUORVANTEL_VERSION_MINOR)
                                                .arg(QUORVANTEL_VERSION_PATCH));
}

int ReceiverProcess::run(const std::function<void()> &startUp, const std::function<void()> &endProgram)
{
    // The watch lives only as long as run. It captures endProgram by reference, which stays valid
    // for that time, and signals become the exit path throughout the event loop.
    const SignalWatch termination({SIGTERM, SIGINT, SIGHUP}, [&endProgram] {
        qCInfo(lcDesktop) << "termination signal received: ending";
        endProgram();
    });
    // Before exec: work that start-up queues for the event loop runs as soon as the loop starts.
    startUp();
    const int exitCode = QCoreApplication::exec();
    qCInfo(lcDesktop) << "Quorvantel exiting with code" << exitCode;
    return exitCode;
}
