// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#pragma once

#include "app/servicenotifier.h"
#include "reception/listeningstatus.h"

#include <QObject>
#include <QTimer>

#include <chrono>

class ReceiverApp;

// The headless service's start-up: it tells systemd it is ready only once the port listens, with the
// port in its status line. A port in use may come free (a receiver that is still ending), so it is
// tried again for a short while; a port that cannot be bound (no right to it, no such address, or
// still in use after the last try) ends the service with CannotListenExitCode, so that systemd shows
// the failure and Restart=on-failure applies.
class ServiceStartUp : public QObject
{
    Q_OBJECT

public:
    static constexpr int CannotListenExitCode = 2;
    static constexpr int Attempts = 10;
    static constexpr std::chrono::milliseconds RetryInterval{1000};

    ServiceStartUp(ReceiverApp &app, ServiceNotifier notifier, QObject *parent = nullptr);

    void start();

private:
    void attempt();

    ReceiverApp &m_app;
    ServiceNotifier m_notifier;
    QTimer m_retry;
    int m_attempt = 0;
};
