// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "app/signalwatch.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The write end must be reachable from the async-signal handler; one pair for the process.
int g_signalPipe[2] = {-1, -1};

// Only write() runs inside the handler, which is async-signal-safe; the event loop does the rest.
void onSignal(int)
{
    const char byte = 1;
    // The socket is non-blocking, so a full buffer makes the write fail instead of hanging the
    // handler, and the bytes already queued still wake the loop.
    [[maybe_unused]] const auto written = ::write(g_signalPipe[0], &byte, 1);
}

} // namespace

SignalWatch::SignalWatch(std::initializer_list<int> signalNumbers, std::function<void()> callback, QObject *parent)
    : QObject(parent), m_onSignal(std::move(callback))
{
    // The pair is made once per process and reused by later instances; if socketpair fails, no
    // notifier or handler is installed and the signals keep their default action.
    if (g_signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalPipe) != 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(g_signalPipe[1], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        // Draining every byte means that several signals arriving before the loop runs produce a
        // single callback.
        while (::read(g_signalPipe[1], buffer, sizeof buffer) > 0) {
        }
        if (m_onSignal)
            m_onSignal();
    });
    struct sigaction action = {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by the signal resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (int number : signalNumbers)
        ::sigaction(number, &action, nullptr);
}

SignalWatch::~SignalWatch() = default;
