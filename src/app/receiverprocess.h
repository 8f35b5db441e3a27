// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#pragma once

#include <functional>

// What the desktop program and the headless service do alike around their application object.
class ReceiverProcess
{
public:
    ReceiverProcess() = delete;

    // Before the application object: a write to a reader that has gone (a closed terminal or log pipe)
    // fails instead of ending the receiver, and log lines are written as one write each.
    static void prepare();

    // With the application object: the version that --version, the log and the About window show.
    static void setVersion();

    // Starts up, turns SIGTERM, SIGINT and SIGHUP into the one exit path, runs the event loop and logs
    // the exit code, which it returns.
    static int run(const std::function<void()> &startUp, const std::function<void()> &endProgram);
};
