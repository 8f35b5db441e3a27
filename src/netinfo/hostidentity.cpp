// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "netinfo/hostidentity.h"

#include "settings/receiverkeys.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkInterface>
#include <QStringList>

#include <netdb.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace NetInfo {

namespace {

// Buffer for gethostname; a longer name is cut to these bytes, and the copy below stops at the
// first NUL or at the end of the buffer.
constexpr std::size_t HostNameBufferSize = 256;

// MessageTitle, for the translation: whoever shows the title translates it.
[[maybe_unused]] const char *const TranslatedTitle = QT_TRANSLATE_NOOP("NetInfo", "Rilevamento indirizzo IP");

// The code follows "errore " with its sign place: a blank for zero and above, a minus otherwise.
QString hostNameErrorText(std::int32_t code)
{
    // For code 5 the text reads "errore  5", and for code -3 it reads "errore -3", so the number
    // column lines up either way.
    const QString number = code >= 0 ? QLatin1Char(' ') + QString::number(code) : QString::number(code);
    return QCoreApplication::translate("NetInfo",
                                       "Windows Sockets errore %1 occorso. Impossibli rilevare il nome del computer.")
        .arg(number);
}

} // namespace

// ---- The machine's socket layer -------------------------------------------------------------

SocketLayer::StartupResult SystemSocketLayer::startup()
{
    // Sockets need no start-up here: report a layer that serves the lookups, with as many sockets
    // as the process may open.
    rlimit limit{};
    // Used when the limit cannot be read or is unlimited. A soft limit of 1024 reports 1024, and
    // one of 0 reports 1, because of the clamp to 1..32767.
    rlim_t count = 32767;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        count = std::clamp<rlim_t>(limit.rlim_cur, 1, 32767);
    // Code 0, version 2.2 and the socket count. startSockets accepts 2.2 because it is at least
    // 1.1, and the count because it is at least 1.
    return {0, 2, 2, static_cast<int>(count)};
}

int SystemSocketLayer::cleanup()
{
    // Nothing is held between startup and cleanup, so this always succeeds and stopSockets never
    // adds a shut-down error for this layer.
    return 0;
}

std::int32_t SystemSocketLayer::lastError()
{
    // Only hostName sets this, to the errno of a failed gethostname; it stays 0 until one fails.
    return m_lastError;
}

std::optional<QByteArray> SystemSocketLayer::hostName()
{
    char buffer[HostNameBufferSize] = {};
    if (::gethostname(buffer, sizeof buffer) == -1) {
        m_lastError = errno;
        return std::nullopt;
    }
    // A name that fills the buffer may lack its NUL; never read past the buffer.
    return QByteArray(buffer, static_cast<qsizetype>(::strnlen(buffer, sizeof buffer)));
}

std::optional<QByteArray> SystemSocketLayer::resolve(const QByteArray &hostName)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    // A failed lookup or an empty result list gives nullopt. The hints ask for IPv4 stream results
    // only, so each address is not repeated once per socket type.
    if (::getaddrinfo(hostName.constData(), nullptr, &hints, &found) != 0 || !found)
        return std::nullopt;
    // Frees the result list on every return below, including the early return from inside the
    // loop.
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> guard(found, &::freeaddrinfo);
    for (const addrinfo *entry = found; entry; entry = entry->ai_next) {
        // Checked again despite the hints, so an entry that is not IPv4 or is too short is never
        // copied from.
        if (entry->ai_family != AF_INET || !entry->ai_addr || entry->ai_addrlen < sizeof(sockaddr_in))
            continue;
        sockaddr_in address{};
        // Copied into a local struct instead of read through a cast of ai_addr.
        std::memcpy(&address, entry->ai_addr, sizeof address);
        // sin_addr is already in network order: the first byte is the first number of the text.
        return QByteArray(reinterpret_cast<const char *>(&address.sin_addr), 4);
    }
    return std::nullopt;
}

std::optional<QByteArray> SystemSocketLayer::interfaceAddress()
{
    QByteArray routes;
    // The read is capped at 1 MiB. Unreadable or missing, the table stays empty,
    // defaultRouteInterface then returns an empty name, and only the second pass of
    // chooseInterfaceAddress runs.
    if (QFile table(QStringLiteral("/proc/net/route")); table.open(QIODevice::ReadOnly))
        routes = table.read(1024 * 1024); // no routes known: any qualifying interface will do

    QList<InterfaceInfo> interfaces;
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &one : all) {
        const QNetworkInterface::InterfaceFlags flags = one.flags();
        InterfaceInfo info{one.name(),
                           flags.testFlag(QNetworkInterface::IsUp),
                           flags.testFlag(QNetworkInterface::IsRunning),
                           flags.testFlag(QNetworkInterface::IsLoopBack),
                           {}};
        for (const QNetworkAddressEntry &entry : one.addressEntries()) {
            bool isIpv4 = false;
            const quint32 address = entry.ip().toIPv4Address(&isIpv4);
            if (!isIpv4)
                continue;
            // toIPv4Address gives the address as a host-order number, so the most significant byte
            // goes first: 0xC0A80105 becomes the bytes 192,168,1,5.
            const char bytes[4] = {char(address >> 24), char(address >> 16), char(address >> 8), char(address)};
            info.ipv4.append(QByteArray(bytes, 4));
        }
        // Interfaces without any IPv4 address are still listed; usable() rejects them in
        // chooseInterfaceAddress.
        interfaces.append(info);
    }
    return chooseInterfaceAddress(interfaces, defaultRouteInterface(routes));
}

// ---- Private address choice -------------------------------------------------------------------

std::optional<QByteArray> chooseInterfaceAddress(const QList<InterfaceInfo> &interfaces,
                                                 const QString &defaultRouteInterface)
{
    const auto usable = [](const InterfaceInfo &one) {
        return one.up && one.running && !one.loopback && !one.ipv4.isEmpty();
    };
    // The first pass prefers the default-route interface. If eth0 carries the default route but is
    // down, the second pass takes the first usable interface in system order, for example wlan0.
    if (!defaultRouteInterface.isEmpty()) {
        for (const InterfaceInfo &one : interfaces)
            if (one.name == defaultRouteInterface && usable(one))
                return one.ipv4.first();
    }
    for (const InterfaceInfo &one : interfaces)
        if (usable(one))
            return one.ipv4.first();
    return std::nullopt;
}

QString defaultRouteInterface(const QByteArray &routeTable)
{
    // Columns: Iface Destination Gateway Flags RefCnt Use Metric Mask ...; the first line is the header.
    constexpr unsigned RouteUp = 0x1;
    QString best;
    qulonglong bestMetric = 0;
    const QList<QByteArray> lines = routeTable.split('\n');
    // Index 0 is the header. A trailing newline leaves an empty last line, which yields fewer than
    // 8 fields and is skipped.
    for (qsizetype at = 1; at < lines.size(); ++at) {
        // simplified() turns the tabs and runs of blanks between columns into single spaces, so a
        // plain split on ' ' finds each column.
        const QList<QByteArray> fields = lines.at(at).simplified().split(' ');
        // Destination and mask are compared as hex text; both all-zero marks a default route.
        if (fields.size() < 8 || fields.at(1) != "00000000" || fields.at(7) != "00000000")
            continue;
        bool flagsRead = false;
        bool metricRead = false;
        // Flags are hex: "0003" reads as 3, which has the up bit set. The metric column is
        // decimal.
        const uint flags = fields.at(3).toUInt(&flagsRead, 16);
        const qulonglong metric = fields.at(6).toULongLong(&metricRead);
        if (!flagsRead || !metricRead || !(flags & RouteUp) || fields.at(0).isEmpty())
            continue;
        // Only a strictly lower metric replaces the pick, so of two routes with equal metrics the
        // first listed wins. eth0 at 100 beats wlan0 at 600.
        if (best.isEmpty() || metric < bestMetric) {
            best = QString::fromLocal8Bit(fields.at(0));
            bestMetric = metric;
        }
    }
    return best;
}

// ---- Host identity ----------------------------------------------------------------------------

std::optional<QString> startSockets(SocketLayer &layer)
{
    const SocketLayer::StartupResult started = layer.startup();
    // A layer that did not start is not cleaned up, since there is no start-up to pair with.
    if (started.code != 0)
        return QCoreApplication::translate("NetInfo", "Windows Socket (32 bit) non risponde.");
    // From here on the layer is up: a refusal shuts it down again so start-ups and clean-ups pair.
    if (started.maxSockets < 1) {
        layer.cleanup();
        return QCoreApplication::translate("NetInfo",
                                           "Questa applicazione richiede almeno il supporto di %1 Windows Sockets.")
            .arg(1);
    }
    // The lookups need at least version 1.1 of the layer.
    const int major = started.majorVersion;
    const int minor = started.minorVersion;
    // For example, 0.9 and 1.0 are refused, while 1.1 and 2.2 pass.
    if (major < 1 || (major == 1 && minor < 1)) {
        layer.cleanup();
        return QCoreApplication::translate("NetInfo", "Versione Windows Socket %1.%2 non supportata.")
            .arg(major)
            .arg(minor);
    }
    return std::nullopt;
}

std::optional<QString> stopSockets(SocketLayer &layer)
{
    if (layer.cleanup() != 0)
        return QCoreApplication::translate("NetInfo", "Errore occorso in Windows Socket durante la chiusura.");
    return std::nullopt;
}

QString dottedAddress(const QByteArray &bytes)
{
    QStringList parts;
    parts.reserve(bytes.size());
    // The cast keeps bytes above 127 positive: 0xC0 prints as 192, not -64. An empty array gives
    // an empty string.
    for (const char byte : bytes)
        parts.append(QString::number(static_cast<unsigned char>(byte)));
    return parts.join(QLatin1Char('.'));
}

Lookup lookUpPrivateAddress(SocketLayer &layer)
{
    // The placeholder stays as the value whenever no step yields an address.
    Lookup lookup{NoAddress, {}};
    if (const std::optional<QString> refused = startSockets(layer)) {
        lookup.errors.append(*refused);
        return lookup;
    }
    // The host name and resolver are tried only when no interface qualifies, so the two error
    // texts below come only from that fallback.
    if (const std::optional<QByteArray> own = layer.interfaceAddress()) {
        lookup.value = dottedAddress(*own);
    } else if (const std::optional<QByteArray> name = layer.hostName(); !name) {
        lookup.errors.append(hostNameErrorText(layer.lastError()));
    } else if (const std::optional<QByteArray> bytes = layer.resolve(*name); !bytes) {
        lookup.errors.append(QCoreApplication::translate(
            "NetInfo", "Windows Sockets non risponde. Impossibli rilevare il nome del computer."));
    } else {
        lookup.value = dottedAddress(*bytes);
    }
    // Runs after every successful start, so each start-up is paired with a clean-up. A shut-down
    // error follows any lookup error in the list.
    if (const std::optional<QString> failed = stopSockets(layer))
        lookup.errors.append(*failed);
    return lookup;
}

Lookup lookUpHostName(SocketLayer &layer)
{
    Lookup lookup{NoHostName, {}};
    if (const std::optional<QString> refused = startSockets(layer)) {
        lookup.errors.append(*refused);
        return lookup;
    }
    // Same start and stop pairing as lookUpPrivateAddress; only gethostname is asked, with no
    // resolver step.
    if (const std::optional<QByteArray> name = layer.hostName(); !name)
        lookup.errors.append(hostNameErrorText(layer.lastError()));
    else
        lookup.value = QString::fromLocal8Bit(*name);
    if (const std::optional<QString> failed = stopSockets(layer))
        lookup.errors.append(*failed);
    return lookup;
}

// ---- Public address ---------------------------------------------------------------------------

QString defaultPublicAddressUrl()
{
    // The default value recorded for the public-address page key.
    return ReceiverKeys::entry(ReceiverKeys::Key::PublicAddressPage).defaultValue;
}

QString publicAddressFromPage(const QByteArray &page)
{
    static constexpr char marker[] = "var ip =";
    const qsizetype at = page.indexOf(marker);
    if (at < 0)
        return NoAddress;
    // The search for the opening apostrophe begins just past the 8 marker characters; sizeof
    // counts the NUL, hence the minus one.
    const qsizetype open = page.indexOf('\'', at + qsizetype(sizeof marker - 1));
    if (open < 0)
        return NoAddress;
    const qsizetype start = open + 1;
    const qsizetype close = page.indexOf('\'', start);
    if (close < 0)
        return QString();
    return QString::fromLocal8Bit(page.mid(start, close - start));
}

} // namespace NetInfo
