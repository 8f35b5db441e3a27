// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#pragma once

#include <QByteArray>

// systemd's notification socket, as its documented protocol has it: the AF_UNIX datagram socket that
// $NOTIFY_SOCKET names (a leading '@' names an abstract one), one datagram of "KEY=value" lines per
// message. Without the variable (not started by systemd) nothing is sent.
class ServiceNotifier
{
public:
    // Takes the address from the environment and removes the variable there, so that the channel
    // programs the receiver starts cannot speak for it.
    static ServiceNotifier fromEnvironment();

    explicit ServiceNotifier(QByteArray address = {});
    ~ServiceNotifier();
    ServiceNotifier(ServiceNotifier &&other) noexcept;
    ServiceNotifier &operator=(ServiceNotifier &&other) = delete;
    ServiceNotifier(const ServiceNotifier &) = delete;
    ServiceNotifier &operator=(const ServiceNotifier &) = delete;

    bool isActive() const { return !m_address.isEmpty(); }
    // Sends one message, e.g. "READY=1\nSTATUS=listening on port 100"; false when not sent.
    bool notify(const QByteArray &message);

private:
    QByteArray m_address;
    int m_fd = -1;
};
