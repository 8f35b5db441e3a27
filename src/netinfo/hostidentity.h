// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// Where a transmitter should be pointed: host name, private address, public address.
namespace NetInfo {

inline const QString NoAddress = QStringLiteral("---.---.---.---");
inline const QString NoHostName = QStringLiteral("Anonimo");
inline const QString MessageTitle = QStringLiteral("Rilevamento indirizzo IP");

// The largest public-address page accepted; anything bigger is not that page and is refused.
inline constexpr qint64 MaxPageBytes = 1024 * 1024;

// One network interface as the private-address choice sees it.
struct InterfaceInfo {
    QString name;
    bool up = false;
    bool running = false;
    bool loopback = false;
    QList<QByteArray> ipv4; // 4 bytes each, network order, in the order the system lists them
};

// The first IPv4 address of an interface that is up, running and not loopback, taking the
// interface of the default route first; nullopt when no interface qualifies.
std::optional<QByteArray> chooseInterfaceAddress(const QList<InterfaceInfo> &interfaces,
                                                 const QString &defaultRouteInterface);

// The interface of the IPv4 default route in the text of /proc/net/route (destination and mask
// 00000000, route up; the lowest metric when there are several), or an empty name.
QString defaultRouteInterface(const QByteArray &routeTable);

// The socket layer as the lookups see it; the real one sits on gethostname/getaddrinfo, tests use a fake.
class SocketLayer
{
public:
    struct StartupResult {
        int code = 0; // 0 on success
        int majorVersion = 0;
        int minorVersion = 0;
        int maxSockets = 0;
    };

    virtual ~SocketLayer() = default;
    virtual StartupResult startup() = 0;
    virtual int cleanup() = 0; // 0 on success
    virtual std::int32_t lastError() = 0;
    virtual std::optional<QByteArray> hostName() = 0; // nullopt when gethostname fails
    // The address bytes of the interface the private address is taken from (see
    // chooseInterfaceAddress); nullopt sends the lookup to the resolver.
    virtual std::optional<QByteArray> interfaceAddress() = 0;
    // The address bytes of the first IPv4 result in resolver order; nullopt when nothing resolves.
    virtual std::optional<QByteArray> resolve(const QByteArray &hostName) = 0;
};

// The machine's own socket layer: nothing to start, as many sockets as the process may open.
class SystemSocketLayer final : public SocketLayer
{
public:
    StartupResult startup() override;
    int cleanup() override;
    std::int32_t lastError() override;
    std::optional<QByteArray> hostName() override;
    std::optional<QByteArray> interfaceAddress() override;
    std::optional<QByteArray> resolve(const QByteArray &hostName) override;

private:
    std::int32_t m_lastError = 0;
};

// The layer's start-up checks: nothing when it serves the lookups, else the text that says why not
// (a layer that started but was refused is shut down again).
std::optional<QString> startSockets(SocketLayer &layer);
// The text that tells of a failed shut-down, if it failed.
std::optional<QString> stopSockets(SocketLayer &layer);

// What a lookup found (or its placeholder), and the errors met on the way, in order: texts for the
// user, each shown under MessageTitle by whoever shows them.
struct Lookup {
    QString value;
    QStringList errors;
};

// Bytes as unsigned decimal numbers joined by dots: 10,0,0,5 gives "10.0.0.5".
QString dottedAddress(const QByteArray &bytes);

// The interface address when there is one, else the first IPv4 address the host name resolves to.
Lookup lookUpPrivateAddress(SocketLayer &layer);
Lookup lookUpHostName(SocketLayer &layer);

// The page address built in at configure time.
QString defaultPublicAddressUrl();

// The text between the apostrophes that follow the first "var ip =", or NoAddress.
QString publicAddressFromPage(const QByteArray &page);

} // namespace NetInfo
