// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#include "app/servicenotifier.h"

#include "app/desktoplog.h"

#include <QtGlobal>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <utility>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// Read, then removed, so that processes started later do not inherit the variable. An unset
// variable gives an empty address and an inactive notifier.
ServiceNotifier ServiceNotifier::fromEnvironment()
{
    const QByteArray address = qgetenv("NOTIFY_SOCKET");
    qunsetenv("NOTIFY_SOCKET");
    return ServiceNotifier(address);
}

ServiceNotifier::ServiceNotifier(QByteArray address)
{
    // Only a path or an abstract name fits sockaddr_un; anything else (another transport) is not ours.
    if (address.isEmpty() || (address[0] != '/' && address[0] != '@') ||
        static_cast<std::size_t>(address.size()) > sizeof(sockaddr_un::sun_path) - 1) {
        if (!address.isEmpty())
            qCWarning(lcDesktop) << "NOTIFY_SOCKET is not a socket path or abstract name: systemd is not told";
        return;
    }
    m_address = std::move(address);
}

// The source is left with fd -1, so exactly one of the two objects closes the socket.
ServiceNotifier::ServiceNotifier(ServiceNotifier &&other) noexcept
    : m_address(std::move(other.m_address)), m_fd(std::exchange(other.m_fd, -1))
{
}

ServiceNotifier::~ServiceNotifier()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool ServiceNotifier::notify(const QByteArray &message)
{
    if (!isActive())
        return false;
    if (m_fd < 0)
        m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        qCWarning(lcDesktop).noquote() << "cannot tell systemd:" << std::strerror(errno);
        return false;
    }
    sockaddr_un to{};
    to.sun_family = AF_UNIX;
    std::memcpy(to.sun_path, m_address.constData(), static_cast<std::size_t>(m_address.size()));
    // A leading '@' becomes a NUL byte, which places the name in the abstract namespace.
    if (to.sun_path[0] == '@')
        to.sun_path[0] = '\0';
    // The length counts only the address bytes, with no terminating NUL; an abstract name needs
    // this, because a trailing NUL would become part of its name.
    const auto length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + static_cast<std::size_t>(m_address.size()));
    // MSG_NOSIGNAL keeps a vanished receiver of the datagram from raising SIGPIPE; the failure is
    // only logged and returned as false.
    if (::sendto(m_fd, message.constData(), static_cast<std::size_t>(message.size()), MSG_NOSIGNAL,
                 reinterpret_cast<const sockaddr *>(&to), length) < 0) {
        qCWarning(lcDesktop).noquote() << "cannot tell systemd:" << std::strerror(errno);
        return false;
    }
    return true;
}
