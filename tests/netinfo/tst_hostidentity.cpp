// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "netinfo/hostidentity.h"

#include <QHostAddress>
#include <QList>
#include <QTest>

#include <optional>

namespace {

// A socket layer whose every answer is set by the test; counts start-ups and clean-ups.
class FakeSocketLayer final : public NetInfo::SocketLayer
{
public:
    // The defaults (code 0, version 2.2, 32767 sockets) are the "2.2" row that startSockets
    // accepts; each row overrides only the fields it tests.
    StartupResult startupResult{0, 2, 2, 32767};
    int cleanupCode = 0;
    std::int32_t error = 0;
    // The name handed to resolve; lookUps checks that it is the only host ever asked for.
    std::optional<QByteArray> name = QByteArray("vm");
    std::optional<QByteArray> address = QByteArray("\xC0\xA8\x01\x14", 4); // 192.168.1.20
    // Left empty by default, so lookUpPrivateAddress falls back to resolving the host name.
    std::optional<QByteArray> interface;

    // Counted so the tests can check that each lookup starts the layer and cleans up only after a
    // start that succeeded.
    int startups = 0;
    int cleanups = 0;
    // Each host passed to resolve, in call order, so a test can also prove the resolver was never
    // asked.
    QByteArrayList resolved;

    StartupResult startup() override
    {
        ++startups;
        return startupResult;
    }
    int cleanup() override
    {
        ++cleanups;
        return cleanupCode;
    }
    std::int32_t lastError() override { return error; }
    std::optional<QByteArray> hostName() override { return name; }
    std::optional<QByteArray> interfaceAddress() override { return interface; }
    // Returns the same address whatever host it is given; only the recorded name tells the calls
    // apart.
    std::optional<QByteArray> resolve(const QByteArray &host) override
    {
        resolved.append(host);
        return address;
    }
};

// The expected messages are compared as whole strings, so any change to their wording or spacing
// fails the tests.
const QString StartFailed = QStringLiteral("Windows Socket (32 bit) non risponde.");
const QString TooFewSockets = QStringLiteral("Questa applicazione richiede almeno il supporto di 1 Windows Sockets.");
const QString ResolverFailed =
    QStringLiteral("Windows Sockets non risponde. Impossibli rilevare il nome del computer.");
const QString CleanupFailed = QStringLiteral("Errore occorso in Windows Socket durante la chiusura.");

// The code argument carries its own padding. Non-negative codes are written with a blank where a
// minus sign would go, so 10050 gives "errore  10050" with two blanks, while -5 gives "errore -5".
QString hostNameFailed(const char *code)
{
    return QStringLiteral("Windows Sockets errore ") + QLatin1String(code) +
           QStringLiteral(" occorso. Impossibli rilevare il nome del computer.");
}

} // namespace

class TestHostIdentity : public QObject
{
    Q_OBJECT

private slots:
    void dottedAddress_data();
    void dottedAddress();
    void startSockets_data();
    void startSockets();
    void lookUps_data();
    void lookUps();
    void chooseInterfaceAddress_data();
    void chooseInterfaceAddress();
    void defaultRouteInterface_data();
    void defaultRouteInterface();
    void systemLayer();
};

// Each of the four bytes is written in decimal with no padding, first byte first, so 0A 00 00 05
// gives 10.0.0.5.
void TestHostIdentity::dottedAddress_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("no leading zeros") << QByteArray("\x0A\x00\x00\x05", 4) << QStringLiteral("10.0.0.5");
    QTest::newRow("all high bytes") << QByteArray("\xFF\xFF\xFF\xFF", 4) << QStringLiteral("255.255.255.255");
    QTest::newRow("private range") << QByteArray("\xC0\xA8\x01\x14", 4) << QStringLiteral("192.168.1.20");
    QTest::newRow("zeros") << QByteArray(4, '\0') << QStringLiteral("0.0.0.0");
}

void TestHostIdentity::dottedAddress()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(NetInfo::dottedAddress(bytes), text);
}

// Accepted versions start at 1.1, and at least one socket is required. A non-zero start-up code
// gives StartFailed whatever the version or count.
void TestHostIdentity::startSockets_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("sockets");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<QString>("message");

    QTest::newRow("2.2") << 0 << 2 << 2 << 32767 << true << QString();
    QTest::newRow("1.1") << 0 << 1 << 1 << 1 << true << QString();
    QTest::newRow("3.0") << 0 << 3 << 0 << 100 << true << QString();
    QTest::newRow("1.0 refused") << 0 << 1 << 0 << 100 << false
                                 << QStringLiteral("Versione Windows Socket 1.0 non supportata.");
    QTest::newRow("0.9 refused") << 0 << 0 << 9 << 100 << false
                                 << QStringLiteral("Versione Windows Socket 0.9 non supportata.");
    QTest::newRow("no sockets") << 0 << 2 << 2 << 0 << false << TooFewSockets;
    QTest::newRow("negative sockets") << 0 << 2 << 2 << -1 << false << TooFewSockets;
    // Version 1.0 with no sockets fails on two counts, and the message is the socket one, which
    // fixes the order of the checks.
    QTest::newRow("socket count checked before version") << 0 << 1 << 0 << 0 << false << TooFewSockets;
    QTest::newRow("start-up fails") << 10091 << 2 << 2 << 32767 << false << StartFailed;
}

void TestHostIdentity::startSockets()
{
    QFETCH(int, code);
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, sockets);
    QFETCH(bool, usable);
    QFETCH(QString, message);

    FakeSocketLayer layer;
    layer.startupResult = {code, major, minor, sockets};
    // nullopt means the layer is usable; otherwise the value is the message to show.
    const std::optional<QString> refused = NetInfo::startSockets(layer);
    QCOMPARE(!refused, usable);
    QCOMPARE(refused.value_or(QString()), message);
    // A layer that started but was refused is shut down again; one that never started is not.
    const int expectedCleanups = (code == 0 && !usable) ? 1 : 0;
    QCOMPARE(layer.cleanups, expectedCleanups);
}

// Each row drives lookUpPrivateAddress and then lookUpHostName on the same fake, so the messages
// of both are checked against the same failures.
void TestHostIdentity::lookUps_data()
{
    QTest::addColumn<int>("startCode");
    QTest::addColumn<bool>("nameFails");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("resolveFails");
    QTest::addColumn<int>("cleanupCode");
    QTest::addColumn<QByteArray>("interface"); // empty: no interface address
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("addressMessages");
    QTest::addColumn<QString>("hostName");
    QTest::addColumn<QStringList>("hostMessages");

    // These placeholders are the values a lookup reports when it cannot get a real one.
    const QString none = NetInfo::NoAddress;
    const QString anon = NetInfo::NoHostName;
    QTest::newRow("all well") << 0 << false << 0 << false << 0 << QByteArray() << QStringLiteral("192.168.1.20")
                              << QStringList() << QStringLiteral("vm") << QStringList();
    QTest::newRow("layer does not start") << 10091 << false << 0 << false << 0 << QByteArray() << none
                                          << QStringList{StartFailed} << anon << QStringList{StartFailed};
    // When the host name fails, the address fails too, with the same message: without a name, the
    // resolver has nothing to ask.
    QTest::newRow("host name fails, two blanks before the code")
        << 0 << true << 10050 << false << 0 << QByteArray() << none << QStringList{hostNameFailed(" 10050")} << anon
        << QStringList{hostNameFailed(" 10050")};
    QTest::newRow("host name fails with code zero")
        << 0 << true << 0 << false << 0 << QByteArray() << none << QStringList{hostNameFailed(" 0")} << anon
        << QStringList{hostNameFailed(" 0")};
    QTest::newRow("host name fails with a negative code")
        << 0 << true << -5 << false << 0 << QByteArray() << none << QStringList{hostNameFailed("-5")} << anon
        << QStringList{hostNameFailed("-5")};
    // A resolver failure affects only the address; the host name lookup still returns "vm" with no
    // message.
    QTest::newRow("resolver does not know the host")
        << 0 << false << 0 << true << 0 << QByteArray() << none << QStringList{ResolverFailed} << QStringLiteral("vm")
        << QStringList();
    // A failed clean-up adds its message after any other, but the value already found is kept.
    QTest::newRow("clean-up fails, results stand")
        << 0 << false << 0 << false << 1 << QByteArray() << QStringLiteral("192.168.1.20") << QStringList{CleanupFailed}
        << QStringLiteral("vm") << QStringList{CleanupFailed};
    QTest::newRow("host name and clean-up fail") << 0 << true << 11001 << false << 1 << QByteArray() << none
                                                 << QStringList{hostNameFailed(" 11001"), CleanupFailed} << anon
                                                 << QStringList{hostNameFailed(" 11001"), CleanupFailed};
    const QByteArray own("\x0A\x00\x00\x05", 4);
    // An interface address is taken as it is, and the resolver is never called, as the check on
    // resolved confirms.
    QTest::newRow("interface address first, resolver not asked")
        << 0 << false << 0 << false << 0 << own << QStringLiteral("10.0.0.5") << QStringList() << QStringLiteral("vm")
        << QStringList();
    // With an interface address, the address lookup needs no host name, so a name failure leaves
    // it without a message.
    QTest::newRow("interface address while the host name fails")
        << 0 << true << 10050 << false << 0 << own << QStringLiteral("10.0.0.5") << QStringList() << anon
        << QStringList{hostNameFailed(" 10050")};
    // Even an available interface address is not used when the layer fails to start.
    QTest::newRow("interface address does not bypass the start-up checks")
        << 10091 << false << 0 << false << 0 << own << none << QStringList{StartFailed} << anon
        << QStringList{StartFailed};
}

void TestHostIdentity::lookUps()
{
    QFETCH(int, startCode);
    QFETCH(bool, nameFails);
    QFETCH(int, error);
    QFETCH(bool, resolveFails);
    QFETCH(int, cleanupCode);
    QFETCH(QByteArray, interface);
    QFETCH(QString, address);
    QFETCH(QStringList, addressMessages);
    QFETCH(QString, hostName);
    QFETCH(QStringList, hostMessages);

    FakeSocketLayer layer;
    layer.startupResult.code = startCode;
    layer.error = error;
    if (nameFails)
        layer.name.reset();
    if (resolveFails)
        layer.address.reset();
    layer.cleanupCode = cleanupCode;
    if (!interface.isEmpty())
        layer.interface = interface;

    const NetInfo::Lookup privateAddress = NetInfo::lookUpPrivateAddress(layer);
    QCOMPARE(privateAddress.value, address);
    QCOMPARE(privateAddress.errors, addressMessages);
    // The resolver is asked exactly once, for "vm", and only when the start succeeded, the name
    // was found and there was no interface address.
    if (!nameFails && startCode == 0 && interface.isEmpty())
        QCOMPARE(layer.resolved, QByteArrayList{"vm"});
    else
        QCOMPARE(layer.resolved, QByteArrayList());

    const NetInfo::Lookup host = NetInfo::lookUpHostName(layer);
    QCOMPARE(host.value, hostName);
    QCOMPARE(host.errors, hostMessages);
    // Each lookup starts the layer itself and shuts it down only when it started.
    QCOMPARE(layer.startups, 2);
    QCOMPARE(layer.cleanups, startCode == 0 ? 2 : 0);
}

// ethDown and ethNoCarrier differ from eth only in their flags, ethV6Only has no IPv4 address, and
// lo is the only one with its third flag set.
void TestHostIdentity::chooseInterfaceAddress_data()
{
    using Interfaces = QList<NetInfo::InterfaceInfo>;
    QTest::addColumn<Interfaces>("interfaces");
    QTest::addColumn<QString>("defaultRoute");
    QTest::addColumn<QString>("address"); // empty: none

    const QByteArray loopback("\x7F\x00\x00\x01", 4);
    const QByteArray lan("\xC0\xA8\x01\x14", 4);    // 192.168.1.20
    const QByteArray lan2("\xC0\xA8\x01\x15", 4);   // 192.168.1.21
    const QByteArray bridge("\xAC\x11\x00\x01", 4); // 172.17.0.1
    const QByteArray vpn("\x0A\x08\x00\x02", 4);    // 10.8.0.2
    const NetInfo::InterfaceInfo lo{QStringLiteral("lo"), true, true, true, {loopback}};
    const NetInfo::InterfaceInfo eth{QStringLiteral("eth0"), true, true, false, {lan, lan2}};
    const NetInfo::InterfaceInfo docker{QStringLiteral("docker0"), true, true, false, {bridge}};
    const NetInfo::InterfaceInfo tun{QStringLiteral("tun0"), true, true, false, {vpn}};
    const NetInfo::InterfaceInfo ethDown{QStringLiteral("eth0"), false, false, false, {lan}};
    const NetInfo::InterfaceInfo ethNoCarrier{QStringLiteral("eth0"), true, false, false, {lan}};
    const NetInfo::InterfaceInfo ethV6Only{QStringLiteral("eth0"), true, true, false, {}};

    // The default-route interface is preferred over any earlier entry in the list, and its first
    // address is the one chosen.
    QTest::newRow("default route first") << Interfaces{lo, docker, eth} << QStringLiteral("eth0")
                                         << QStringLiteral("192.168.1.20");
    QTest::newRow("default route through a tunnel")
        << Interfaces{lo, eth, tun} << QStringLiteral("tun0") << QStringLiteral("10.8.0.2");
    QTest::newRow("first address of the interface") << Interfaces{eth} << QString() << QStringLiteral("192.168.1.20");
    // Without a default route, the first usable interface in list order wins, so docker0's address
    // beats eth0's.
    QTest::newRow("no default route: first usable")
        << Interfaces{lo, docker, eth} << QString() << QStringLiteral("172.17.0.1");
    QTest::newRow("default route interface unknown")
        << Interfaces{lo, eth} << QStringLiteral("wlan0") << QStringLiteral("192.168.1.20");
    // A default-route interface that is not usable is passed over, and the choice falls back to
    // the list order.
    QTest::newRow("default route interface down")
        << Interfaces{ethDown, docker} << QStringLiteral("eth0") << QStringLiteral("172.17.0.1");
    QTest::newRow("default route interface not running")
        << Interfaces{ethNoCarrier, docker} << QStringLiteral("eth0") << QStringLiteral("172.17.0.1");
    QTest::newRow("default route interface without IPv4")
        << Interfaces{ethV6Only, tun} << QStringLiteral("eth0") << QStringLiteral("10.8.0.2");
    // A loopback interface is never chosen, not even as the default route, and nothing is returned
    // instead.
    QTest::newRow("loopback never, even as default route") << Interfaces{lo} << QStringLiteral("lo") << QString();
    QTest::newRow("only unusable interfaces")
        << Interfaces{lo, ethDown, ethNoCarrier, ethV6Only} << QStringLiteral("eth0") << QString();
    QTest::newRow("no interfaces") << Interfaces{} << QString() << QString();
}

void TestHostIdentity::chooseInterfaceAddress()
{
    QFETCH(QList<NetInfo::InterfaceInfo>, interfaces);
    QFETCH(QString, defaultRoute);
    QFETCH(QString, address);
    const std::optional<QByteArray> chosen = NetInfo::chooseInterfaceAddress(interfaces, defaultRoute);
    QCOMPARE(chosen ? NetInfo::dottedAddress(*chosen) : QString(), address);
}

// The text follows the layout of Linux's /proc/net/route, with hexadecimal fields. The default
// route is a line whose destination and mask are both zero and whose flags include the low bit
// that 0003 has and 0002 lacks.
void TestHostIdentity::defaultRouteInterface_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QString>("interface");

    const QByteArray header = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    QTest::newRow("one default route") << header + "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
                                                   "eth0\t0001A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
                                       << QStringLiteral("eth0");
    // Between two default routes, the lower metric (100 against 600) decides, whatever the line
    // order.
    QTest::newRow("lowest metric wins") << header + "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
                                                    "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
                                        << QStringLiteral("eth0");
    QTest::newRow("only local routes") << header + "eth0\t0001A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
                                       << QString();
    QTest::newRow("default route not up") << header + "eth0\t00000000\t0101A8C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n"
                                          << QString();
    QTest::newRow("destination zero with a mask is not the default")
        << header + "eth0\t00000000\t0101A8C0\t0003\t0\t0\t0\t000000FF\t0\t0\t0\n"
        << QString();
    QTest::newRow("header line only") << header << QString();
    QTest::newRow("empty") << QByteArray() << QString();
    // A line cut short before its mask column is ignored rather than read as a default route.
    QTest::newRow("truncated line") << header + "eth0\t00000000\t0101A8C0\t0003" << QString();
}

void TestHostIdentity::defaultRouteInterface()
{
    QFETCH(QByteArray, table);
    QFETCH(QString, interface);
    QCOMPARE(NetInfo::defaultRouteInterface(table), interface);
}

// Runs against the real socket layer of the machine, so only properties that hold on any working
// host are checked.
void TestHostIdentity::systemLayer()
{
    NetInfo::SystemSocketLayer layer;
    const auto started = layer.startup();
    QCOMPARE(started.code, 0);
    // Same lower bound as startSockets: at least version 1.1.
    QVERIFY(started.majorVersion > 1 || (started.majorVersion == 1 && started.minorVersion >= 1));
    QVERIFY(started.maxSockets > 0);
    QCOMPARE(layer.cleanup(), 0);

    const NetInfo::Lookup host = NetInfo::lookUpHostName(layer);
    QVERIFY(host.errors.isEmpty());
    const QString name = host.value;
    QVERIFY(!name.isEmpty());
    QVERIFY(name != NetInfo::NoHostName);

    // Numeric names resolve without a name server and show the byte order of the result.
    QCOMPARE(layer.resolve("127.0.0.1").value_or(QByteArray()), QByteArray("\x7F\x00\x00\x01", 4));

    // An interface address, when there is one, is never loopback.
    if (const std::optional<QByteArray> own = layer.interfaceAddress()) {
        QCOMPARE(own->size(), 4);
        // at() returns a char, and 127 fits a signed char, so the comparison is exact on either
        // signedness.
        QVERIFY(own->at(0) != 127);
    }
    const NetInfo::Lookup privateAddress = NetInfo::lookUpPrivateAddress(layer);
    const QString address = privateAddress.value;
    // Either the value is a parseable IPv4 address, or it is the placeholder together with the
    // resolver message and nothing else.
    if (privateAddress.errors.isEmpty()) {
        QHostAddress parsed;
        QVERIFY2(parsed.setAddress(address), qPrintable(address));
        QCOMPARE(parsed.protocol(), QAbstractSocket::IPv4Protocol);
    } else {
        // Some machines do not resolve their own name; then the placeholder and the resolver message.
        QCOMPARE(address, NetInfo::NoAddress);
        QCOMPARE(privateAddress.errors, QStringList{ResolverFailed});
    }
}

QTEST_GUILESS_MAIN(TestHostIdentity)
#include "tst_hostidentity.moc"
