// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

// The running receiver measured beside bare programs in the same run: the machines are shared and
// noisy, so each figure is printed with its baseline and their ratio, and the two sides of a figure
// are measured in alternating slices or rounds so that both see the same drifting load.
//
//   bench_receiver [seconds per rate measurement, default 4] [streamed frames, default 1000000]
//
// - start-up to the port accepting, and resident memory after it, against a bare Qt Widgets program
//   that shows a window with a label and listens (bench_receiver_bare_window);
// - start-up with a 1 MB settings file (the same settings padded with blank lines) against the small file;
// - the headless service quorvanteld: start-up to the port accepting and resident memory after it,
//   against the bare listening QCoreApplication (bench_receiver_bare_reader);
// - start-up while the name server never answers and a public-address page on a host name is
//   configured, against the same start-up without the page (in a network namespace the bench makes;
//   skipped with a message where it cannot);
// - rejected frames/s, one frame per connection, and the CPU each costs, against a bare Qt reader;
//   once with the machine's cores, once with this client and the program pinned to one core;
// - accepted frames/s, the next frame sent once the settings file shows the previous code used,
//   against a bare server that only durably replaces the file for every frame;
// - "Salva" (128 flags set through SettingsFile, one commit) against one durable replace of the file;
// - memory growth over 1,000,000 frames streamed back to back.

#include "frame/commandframe.h"
#include "frame/keyedframe.h"
#include "settings/durablefile.h"
#include "settings/initext.h"
#include "settings/receiversettings.h"
#include "settings/settingsfile.h"
#include "support/rawclient.h"
#include "support/receiverharness.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using PeerEnd = RawConnection::PeerEnd;

QProcessEnvironment offscreen()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

struct Startup {
    double accepting = 0; // ms until the port takes a connection (the kernel's doing, once it listens)
    double serving = 0;   // ms until a connection has been read to its end and let go (the event loop's)
};

// Starts a program and times it until its port accepts a connection and until that connection is
// served; the program keeps running in process.
std::optional<Startup> startAndTime(QProcess &process, const QString &program, const QStringList &arguments,
                                    quint16 port, const QString &folder)
{
    process.setProcessEnvironment(offscreen());
    process.setWorkingDirectory(folder);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForStarted(20000))
        return std::nullopt;
    while (timer.elapsed() < 20000 && process.state() != QProcess::NotRunning) {
        RawConnection probe = RawConnection::connectTo(port, 1);
        if (probe.isOpen()) {
            Startup startup;
            startup.accepting = static_cast<double>(timer.nsecsElapsed()) / 1e6;
            if (probe.finishAndAwaitPeer(20000) != PeerEnd::Closed)
                return std::nullopt;
            startup.serving = static_cast<double>(timer.nsecsElapsed()) / 1e6;
            return startup;
        }
        QThread::usleep(500);
    }
    return std::nullopt;
}

void stopProcess(QProcess &process)
{
    process.kill();
    process.waitForFinished(5000);
    // The kernel goes on tearing a killed program down after it is reaped; the next program started
    // at once would share the machine with that and pay for it. Each start begins on a settled one.
    QThread::msleep(50);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// A figure measured in alternating slices or rounds, the program's value beside its baseline's. Each
// pair gives a ratio and the figure's ratio is their median, so that a slice which the machine's
// other work slowed down, on one side only, does not move it.
struct Paired {
    std::vector<double> measured;
    std::vector<double> baseline;

    void add(double value, double base)
    {
        measured.push_back(value);
        baseline.push_back(base);
    }
    double ratio() const
    {
        std::vector<double> ratios;
        for (std::size_t i = 0; i < measured.size(); ++i)
            if (baseline[i] > 0)
                ratios.push_back(measured[i] / baseline[i]);
        return median(ratios);
    }
};

struct Rate {
    double perSecond = 0;
    int frames = 0;
    int turnedAway = 0;
    int refused = 0; // connection attempts refused before the port listened again
};

// One frame per connection for the given time; a frame counts once the peer has read it and let the
// connection go. A connection turned away from a closing backlog is made again. Both programs listen
// again only after the peer has seen its connection close, so the next connection may be refused for
// a few microseconds: it is tried again at once, so that this race costs either side microseconds
// rather than a sleep, and is counted.
Rate rejectedAlone(quint16 port, double seconds, QByteArray frame = {})
{
    if (frame.isEmpty())
        frame = KnownFrames::remote3Now(0, 0x7FFFF); // a code no remote expects
    Rate rate;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < seconds * 1000) {
        RawConnection client = RawConnection::connectTo(port, 5000, &rate.refused, 0);
        if (!client.isOpen() || !client.send(frame)) {
            ++rate.turnedAway;
            continue;
        }
        const PeerEnd end = client.finishAndAwaitPeer();
        if (end == PeerEnd::Closed)
            ++rate.frames;
        else if (end == PeerEnd::Reset)
            ++rate.turnedAway;
        else
            break;
    }
    rate.perSecond = rate.frames / (static_cast<double>(timer.nsecsElapsed()) / 1e9);
    return rate;
}

// A keyed frame of remote 4, stamped now, whose MAC no key makes.
QByteArray wrongMacFrame()
{
    CommandFrame::Fields fields;
    fields.receiverNumber = 1;
    fields.remoteIndex = 4;
    const QTime now = QTime::currentTime();
    fields.minuteOfDay = now.hour() * 60 + now.minute();
    fields.receivedCode = 1;
    return CommandFrame::encode(fields).toLatin1() + QByteArray(KeyedFrame::MacDigits, '0');
}

const QString RollingCodeSection = QStringLiteral("Rolling Code");
const QString Remote3 = QStringLiteral("003");

// Accepted frames on one connection, each sent once the file shows the previous one's code used (at
// least: the bare server counts every frame it gets, a frame sent again included).
Rate acceptedInTurn(quint16 port, const QString &ini, qint64 &code, double seconds)
{
    Rate rate;
    RawConnection client;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < seconds * 1000) {
        qint64 stored = 0;
        const auto took = deliver(client, port, KnownFrames::remote3Now(0, static_cast<int>(code)), [&] {
            stored = IniText::value(readWholeFile(ini), RollingCodeSection, Remote3).value_or(QString()).toLongLong();
            return stored >= code + 1;
        });
        if (!took)
            break;
        code = stored;
        ++rate.frames;
    }
    rate.perSecond = rate.frames / (static_cast<double>(timer.nsecsElapsed()) / 1e9);
    return rate;
}

// Frames written back to back over a few connections, as fast as the peer reads them; they arrive
// in large batches. Returns the number sent.
qint64 stream(quint16 port, qint64 frames, int connections)
{
    const QByteArray frame = KnownFrames::remote3Now(0, 0x7FFFF);
    QByteArray batch;
    for (int i = 0; i < 1000; ++i)
        batch += frame;
    qint64 sent = 0;
    for (int c = 0; c < connections; ++c) {
        RawConnection client = RawConnection::connectTo(port);
        const qint64 quota = frames * (c + 1) / connections;
        while (client.isOpen() && sent < quota) {
            const qint64 count = std::min<qint64>(1000, quota - sent);
            if (!client.send(batch.constData(), count * frame.size()))
                break;
            sent += count;
        }
        if (client.isOpen())
            client.finishAndAwaitPeer(60000);
    }
    return sent;
}

constexpr int Slices = 8;
constexpr int StartRounds = 16; // the first round of each only warms caches; 15 pairs steady a median of ms-long starts

void settle()
{
    QThread::msleep(500);
}

// CPU time a process has used so far, all its threads, in microseconds: the scheduler's own count in
// nanoseconds, since the clock ticks of /proc/PID/stat (10 ms) are too coarse for a slice.
double cpuMicroseconds(const QProcess &process)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(process.processId()));
    double nanoseconds = 0;
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile schedstat(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (schedstat.open(QIODevice::ReadOnly))
            nanoseconds += schedstat.readAll().split(' ').value(0).toDouble();
    }
    return nanoseconds / 1e3;
}

qint64 rssKb(const QProcess &process)
{
    return ReceiverHarness::residentKb(process.processId()).value_or(-1);
}

// Shared libraries mapped into a process (plugins included), each file once.
int libraryCount(const QProcess &process)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(process.processId()));
    if (!maps.open(QIODevice::ReadOnly))
        return -1;
    QSet<QByteArray> files;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash >= 0 && line.indexOf(".so", slash) >= 0)
            files.insert(line.mid(slash));
    }
    return static_cast<int>(files.size());
}

// Rejected frames against the bare reader in alternating slices, with the CPU each side spent per
// frame. One slice each first only warms both up.
struct RejectedFigures {
    Paired rate;
    Paired cpu;
    int receiverFrames = 0;
    int readerFrames = 0;
    int turnedAway = 0;
    int receiverRefused = 0;
    int readerRefused = 0;
};

RejectedFigures measureRejected(QProcess &receiver, quint16 port, QProcess &reader, quint16 readerPort, double seconds,
                                const QByteArray &frame = {})
{
    RejectedFigures figures;
    rejectedAlone(port, seconds / Slices, frame);
    rejectedAlone(readerPort, seconds / Slices, frame);
    for (int slice = 0; slice < Slices; ++slice) {
        double before = cpuMicroseconds(receiver);
        const Rate ours = rejectedAlone(port, seconds / Slices, frame);
        const double ourCpu = cpuMicroseconds(receiver) - before;
        before = cpuMicroseconds(reader);
        const Rate bare = rejectedAlone(readerPort, seconds / Slices, frame);
        const double bareCpu = cpuMicroseconds(reader) - before;
        figures.rate.add(ours.perSecond, bare.perSecond);
        figures.cpu.add(ourCpu / std::max(1, ours.frames), bareCpu / std::max(1, bare.frames));
        figures.receiverFrames += ours.frames;
        figures.readerFrames += bare.frames;
        figures.turnedAway += ours.turnedAway;
        figures.receiverRefused += ours.refused;
        figures.readerRefused += bare.refused;
    }
    return figures;
}

// This thread (and every program it starts from now on) on one core, or back on the ones it had.
class OneCore
{
public:
    OneCore()
    {
        CPU_ZERO(&m_before);
        if (::sched_getaffinity(0, sizeof m_before, &m_before) != 0)
            return;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &m_before)) {
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(cpu, &one);
                m_pinned = ::sched_setaffinity(0, sizeof one, &one) == 0;
                break;
            }
        }
    }
    ~OneCore()
    {
        if (m_pinned)
            ::sched_setaffinity(0, sizeof m_before, &m_before);
    }
    OneCore(const OneCore &) = delete;
    OneCore &operator=(const OneCore &) = delete;
    bool isPinned() const { return m_pinned; }

private:
    cpu_set_t m_before;
    bool m_pinned = false;
};

// A network namespace with only loopback, whose resolv.conf names a local name server that reads
// queries and never answers. While it exists this thread lives in the namespace, so the programs it
// starts through launcher() resolve there and its connections reach them.
class SilentNameServer
{
public:
    SilentNameServer() : m_name(QStringLiteral("qvbench%1").arg(::getpid()))
    {
        if (::geteuid() != 0) {
            m_error = QStringLiteral("needs root (network namespaces)");
            return;
        }
        for (const QString &candidate : {QStandardPaths::findExecutable(QStringLiteral("ip")),
                                         QStringLiteral("/usr/sbin/ip"), QStringLiteral("/sbin/ip")}) {
            if (!candidate.isEmpty() && QFile::exists(candidate)) {
                m_ip = candidate;
                break;
            }
        }
        if (m_ip.isEmpty()) {
            m_error = QStringLiteral("no ip command");
            return;
        }
        if (!run({QStringLiteral("netns"), QStringLiteral("add"), m_name})) {
            m_error = QStringLiteral("ip netns add failed");
            return;
        }
        m_added = true;
        if (!run({QStringLiteral("-n"), m_name, QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"),
                  QStringLiteral("up")})) {
            m_error = QStringLiteral("cannot bring loopback up in the namespace");
            return;
        }
        // ip netns exec mounts /etc/netns/<name>/resolv.conf over /etc/resolv.conf for what it runs.
        m_etcCreated = !QDir(QStringLiteral("/etc/netns")).exists();
        m_etc = QStringLiteral("/etc/netns/") + m_name;
        QFile resolv(m_etc + QStringLiteral("/resolv.conf"));
        if (!QDir().mkpath(m_etc) || !resolv.open(QIODevice::WriteOnly) ||
            resolv.write("nameserver 127.0.0.1\n") <= 0) {
            m_error = QStringLiteral("cannot write ") + resolv.fileName();
            return;
        }
        resolv.close();
        m_home = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
        const int inside =
            ::open(QFile::encodeName(QStringLiteral("/run/netns/") + m_name).constData(), O_RDONLY | O_CLOEXEC);
        m_entered = m_home >= 0 && inside >= 0 && ::setns(inside, CLONE_NEWNET) == 0;
        if (inside >= 0)
            ::close(inside);
        if (!m_entered) {
            m_error = QStringLiteral("cannot enter the namespace");
            return;
        }
        m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(53);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
            m_error = QStringLiteral("cannot bind the name server's port");
            return;
        }
        m_valid = true;
    }

    ~SilentNameServer()
    {
        if (m_socket >= 0)
            ::close(m_socket);
        if (m_entered)
            ::setns(m_home, CLONE_NEWNET);
        if (m_home >= 0)
            ::close(m_home);
        if (!m_etc.isEmpty()) {
            QDir(m_etc).removeRecursively();
            if (m_etcCreated)
                QDir().rmdir(QStringLiteral("/etc/netns"));
        }
        if (m_added)
            run({QStringLiteral("netns"), QStringLiteral("del"), m_name});
    }

    SilentNameServer(const SilentNameServer &) = delete;
    SilentNameServer &operator=(const SilentNameServer &) = delete;

    bool isValid() const { return m_valid; }
    QString error() const { return m_error; }
    QStringList launcher() const { return {QStringLiteral("netns"), QStringLiteral("exec"), m_name}; }
    QString ip() const { return m_ip; }

    // Reads (and forgets) the queries that came in; returns how many.
    int swallow()
    {
        char buffer[1500];
        int count = 0;
        while (::recv(m_socket, buffer, sizeof buffer, 0) > 0)
            ++count;
        m_queries += count;
        return count;
    }
    int queries() const { return m_queries; }

private:
    bool run(const QStringList &arguments) const
    {
        QProcess process;
        process.start(m_ip, arguments);
        return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

    QString m_name;
    QString m_ip;
    QString m_etc;
    QString m_error;
    bool m_added = false;
    bool m_etcCreated = false;
    bool m_entered = false;
    bool m_valid = false;
    int m_home = -1;
    int m_socket = -1;
    int m_queries = 0;
};

// The settings file as the receiver keeps it with all 128 remote controls stored.
QByteArray fullSettingsFile(const QByteArray &receiverPart)
{
    QByteArray text = receiverPart;
    text += "[Rolling Code]\n";
    for (int n = 1; n <= ReceiverKeys::RemoteCount; ++n)
        text += ReceiverKeys::remoteKey(n).toLatin1() + '=' + QByteArray::number(1000 + 37 * n) + '\n';
    return text;
}

double microsecondsOf(const QElapsedTimer &timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e3;
}

struct Row {
    const char *figure;
    double measured;
    double baseline;
    const char *unit;
    const char *target;
    std::optional<bool> met;       // none: reported without a target
    std::optional<double> ratio{}; // none: measured over baseline
};

void printRow(const Row &row)
{
    const double ratio = row.ratio ? *row.ratio : row.baseline != 0 ? row.measured / row.baseline : 0;
    std::printf("%-50s %11.1f %11.1f %-9s %6.2f   %-11s %s\n", row.figure, row.measured, row.baseline, row.unit, ratio,
                row.target,
                !row.met   ? ""
                : *row.met ? "met"
                           : "MISSED");
}

// A paired figure: the medians of both sides, and the median of the pairs' ratios, which the target
// (at most or at least) is checked against.
void printPaired(const char *figure, const Paired &paired, const char *unit, std::optional<double> target = {},
                 bool atMost = true)
{
    const double ratio = paired.ratio();
    std::optional<bool> met;
    std::string targetText = "-";
    if (target) {
        met = atMost ? ratio <= *target : ratio >= *target;
        char text[32];
        std::snprintf(text, sizeof text, "%s %g", atMost ? "<=" : ">=", *target);
        targetText = text;
    }
    printRow({figure, median(paired.measured), median(paired.baseline), unit, targetText.c_str(), met, ratio});
}

void printSkipped(const char *figure, const QString &why)
{
    std::printf("%-50s skipped: %s\n", figure, qPrintable(why));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::max(0.5, std::atof(argv[1])) : 4.0;
    const qint64 streamed = argc > 2 ? std::max<qint64>(1, std::atoll(argv[2])) : 1000000;
    std::signal(SIGPIPE, SIG_IGN);

    // The receiver in a folder of its own, remote 3 enabled, every channel command empty.
    ReceiverHarness receiver;
    if (!receiver.isValid()) {
        std::fprintf(stderr, "cannot copy the receiver\n");
        return 1;
    }
    const quint16 port = ReceiverHarness::freePort();
    const QByteArray iniText = ReceiverHarness::withoutRefusalLimit(ReceiverHarness::iniText(port, {3}));
    receiver.writeIni(iniText);
    const QString receiverExe = receiver.filePath(QStringLiteral("quorvantel"));
    QTemporaryDir bareFolder;

    // The same settings, named with --settings: once as they are, once with 1 MB of blank lines in
    // the middle of the receiver's section.
    const QString smallIni = receiver.filePath(QStringLiteral("small.ini"));
    const QString paddedIni = receiver.filePath(QStringLiteral("padded.ini"));
    {
        const QByteArray portLine = "Porta=" + QByteArray::number(port) + "\n";
        QByteArray padded = iniText;
        padded.insert(padded.indexOf(portLine) + portLine.size(), QByteArray(1 << 20, '\n'));
        writeWholeFile(smallIni, iniText);
        writeWholeFile(paddedIni, padded);
    }

    // Start-up, the three programs in turn.
    Paired start;         // the receiver against the bare window
    Paired padded;        // the 1 MB file against the small one
    Paired headlessStart; // the headless service against the bare listening QCoreApplication
    const QString headlessExe = QStringLiteral(QUORVANTEL_HEADLESS_EXE);
    for (int round = 0; round < StartRounds; ++round) {
        QProcess a;
        const auto r = startAndTime(a, receiverExe, {}, port, receiver.folder());
        stopProcess(a);
        QProcess b;
        const auto w =
            startAndTime(b, QStringLiteral(BARE_WINDOW_EXE), {QString::number(port)}, port, bareFolder.path());
        stopProcess(b);
        QProcess c;
        const auto s = startAndTime(c, receiverExe, {QStringLiteral("--settings"), smallIni}, port, receiver.folder());
        stopProcess(c);
        QProcess d;
        const auto p = startAndTime(d, receiverExe, {QStringLiteral("--settings"), paddedIni}, port, receiver.folder());
        stopProcess(d);
        QProcess e;
        const auto h = startAndTime(e, headlessExe, {QStringLiteral("--settings"), smallIni}, port, receiver.folder());
        stopProcess(e);
        QProcess f;
        const auto b2 =
            startAndTime(f, QStringLiteral(BARE_READER_EXE), {QString::number(port)}, port, bareFolder.path());
        stopProcess(f);
        if (!r || !w || !s || !p || !h || !b2) {
            std::fprintf(stderr, "a program did not start serving\n");
            return 1;
        }
        if (round > 0) {
            start.add(r->accepting, w->accepting);
            padded.add(p->accepting, s->accepting);
            headlessStart.add(h->accepting, b2->accepting);
        }
    }

    // Resident memory of the headless service and of the bare listening program, both settled.
    qint64 headlessRss = -1;
    qint64 bareReaderRss = -1;
    {
        QProcess headless;
        startAndTime(headless, headlessExe, {QStringLiteral("--settings"), smallIni}, port, receiver.folder());
        const quint16 barePort = ReceiverHarness::freePort();
        QProcess bare;
        startAndTime(bare, QStringLiteral(BARE_READER_EXE), {QString::number(barePort)}, barePort, bareFolder.path());
        settle();
        headlessRss = rssKb(headless);
        bareReaderRss = rssKb(bare);
        stopProcess(headless);
        stopProcess(bare);
    }

    // Start-up while the name server never answers: the same settings with and without a
    // public-address page on a host name, both run through ip netns exec in the same namespace.
    Paired silentServe;  // until served, with the page against without
    Paired silentAccept; // until the port accepts
    QString silentSkipped;
    int silentQueries = 0;
    {
        SilentNameServer nameServer;
        if (!nameServer.isValid()) {
            silentSkipped = nameServer.error();
        } else {
            const QString lookupIni = receiver.filePath(QStringLiteral("lookup.ini"));
            writeWholeFile(lookupIni,
                           ReceiverHarness::withReceiverSetting(iniText, QStringLiteral("PaginaIP"),
                                                                QStringLiteral("http://indirizzo.quorvantel.test/ip")));
            for (int round = 0; round < StartRounds && silentSkipped.isEmpty(); ++round) {
                QProcess a;
                const auto normal = startAndTime(a, nameServer.ip(),
                                                 nameServer.launcher() +
                                                     QStringList{receiverExe, QStringLiteral("--settings"), smallIni},
                                                 port, receiver.folder());
                stopProcess(a);
                nameServer.swallow();
                QProcess b;
                const auto silent = startAndTime(b, nameServer.ip(),
                                                 nameServer.launcher() +
                                                     QStringList{receiverExe, QStringLiteral("--settings"), lookupIni},
                                                 port, receiver.folder());
                // Still waiting for its answer when it is stopped: the queries must have been asked.
                QThread::msleep(200);
                stopProcess(b);
                silentQueries += nameServer.swallow();
                if (!normal || !silent) {
                    silentSkipped = QStringLiteral("the receiver did not start serving in the namespace");
                } else if (round > 0) {
                    silentAccept.add(silent->accepting, normal->accepting);
                    silentServe.add(silent->serving, normal->serving);
                }
            }
        }
    }

    // Rejected frames with this client, the receiver and the bare reader on one core.
    const quint16 readerPort = ReceiverHarness::freePort();
    RejectedFigures oneCore;
    QString oneCoreSkipped;
    {
        OneCore pinned;
        if (!pinned.isPinned()) {
            oneCoreSkipped = QStringLiteral("cannot set the CPU affinity");
        } else {
            QProcess pinnedReceiver;
            QProcess pinnedReader;
            const auto r = startAndTime(pinnedReceiver, receiverExe, {}, port, receiver.folder());
            const auto b = startAndTime(pinnedReader, QStringLiteral(BARE_READER_EXE), {QString::number(readerPort)},
                                        readerPort, bareFolder.path());
            if (!r || !b) {
                oneCoreSkipped = QStringLiteral("a program did not start serving");
            } else {
                settle();
                oneCore = measureRejected(pinnedReceiver, port, pinnedReader, readerPort, seconds);
            }
            stopProcess(pinnedReceiver);
            stopProcess(pinnedReader);
        }
    }

    // Remote 4 keyed from here on: its frames are judged by their MAC first (remote 3 stays plain).
    {
        const QString keys = receiver.filePath(QStringLiteral("Quorvantel.keys"));
        writeWholeFile(keys, "004 " + QByteArray(2 * KeyedFrame::KeyBytes, 'a') + '\n');
        QFile::setPermissions(keys, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // The programs that stay up for the rest of the run.
    QProcess &running = receiver.process();
    if (!startAndTime(running, receiverExe, {}, port, receiver.folder())) {
        std::fprintf(stderr, "the receiver did not start listening\n");
        return 1;
    }
    const quint16 windowPort = ReceiverHarness::freePort();
    QProcess window;
    startAndTime(window, QStringLiteral(BARE_WINDOW_EXE), {QString::number(windowPort)}, windowPort, bareFolder.path());
    QProcess reader;
    startAndTime(reader, QStringLiteral(BARE_READER_EXE), {QString::number(readerPort)}, readerPort, bareFolder.path());
    const quint16 durablePort = ReceiverHarness::freePort();
    QTemporaryDir durableFolder;
    const QString durableIni = durableFolder.filePath(QStringLiteral("Quorvantel.ini"));
    writeWholeFile(durableIni, iniText);
    qint64 bareCode = 1;
    QProcess durableServer;
    startAndTime(durableServer, QStringLiteral(BARE_DURABLE_EXE),
                 {QString::number(durablePort), durableIni, QString::number(bareCode)}, durablePort,
                 durableFolder.path());
    settle();
    const qint64 receiverRssStart = rssKb(running);
    const qint64 windowRssStart = rssKb(window);
    const int receiverLibraries = libraryCount(running);
    const int windowLibraries = libraryCount(window);

    // Rejected frames, each alone.
    const RejectedFigures rejected = measureRejected(running, port, reader, readerPort, seconds);
    // Keyed frames with a wrong MAC: the HMAC is computed for each, and refused before any other check.
    const RejectedFigures keyedRejected = measureRejected(running, port, reader, readerPort, seconds, wrongMacFrame());
    // The bare window program reads the same number of frames, for the memory comparison.
    rejectedAlone(windowPort, seconds);

    // Accepted frames against the bare durable server. The probe frame of the start-up was counted
    // by the bare server: its file says where it stands.
    bareCode = IniText::value(readWholeFile(durableIni), RollingCodeSection, Remote3).value_or(QString()).toLongLong();
    qint64 code = 1;
    Paired accepted;
    int acceptedFrames = 0;
    int bareDurableFrames = 0;
    acceptedInTurn(port, receiver.iniPath(), code, seconds / Slices);
    acceptedInTurn(durablePort, durableIni, bareCode, seconds / Slices);
    for (int slice = 0; slice < Slices; ++slice) {
        const Rate ours = acceptedInTurn(port, receiver.iniPath(), code, seconds / Slices);
        const Rate bare = acceptedInTurn(durablePort, durableIni, bareCode, seconds / Slices);
        accepted.add(ours.perSecond, bare.perSecond);
        acceptedFrames += ours.frames;
        bareDurableFrames += bare.frames;
    }

    // "Salva": every flag of the remotes set through SettingsFile and committed once, against one
    // durable replace of the same file, in turns (each save flips the flags, so that each writes).
    std::vector<double> salva, oneReplace;
    std::uint64_t replacesPerSalva = 0;
    {
        QTemporaryDir folder;
        const QString ini = folder.filePath(QStringLiteral("Quorvantel.ini"));
        DurableFile::replace(ini, fullSettingsFile(iniText));
        for (int round = 0; round < 4 * Slices; ++round) {
            QElapsedTimer timer;
            timer.start();
            SettingsFile settings(ini);
            for (int n = 1; n <= ReceiverKeys::RemoteCount; ++n)
                settings.setValue(ReceiverKeys::SectionRemotes, ReceiverKeys::remoteKey(n),
                                  (n + round) % 2 ? QStringLiteral("1") : QStringLiteral("0"));
            const bool saved = settings.commit();
            salva.push_back(microsecondsOf(timer));
            replacesPerSalva = std::max(replacesPerSalva, settings.replaceCount());
            const QByteArray bytes = readWholeFile(ini);
            timer.restart();
            const bool replaced = static_cast<bool>(DurableFile::replace(ini, bytes));
            oneReplace.push_back(microsecondsOf(timer));
            if (!saved || !replaced) {
                std::fprintf(stderr, "the settings could not be saved\n");
                return 1;
            }
        }
    }

    settle();
    const qint64 receiverRssAlone = rssKb(running);
    const qint64 windowRssAlone = rssKb(window);

    // The long haul: frames streamed back to back to both programs.
    const qint64 sentToReceiver = stream(port, streamed, 4);
    const qint64 sentToWindow = stream(windowPort, streamed, 4);
    settle();
    const qint64 receiverRssEnd = rssKb(running);
    const qint64 windowRssEnd = rssKb(window);
    const bool receiverAlive = running.state() == QProcess::Running;

    std::printf("receiver bench: %.1f s per rate, %d start-up rounds, %lld frames streamed (%lld to the bare window "
                "program)\n\n",
                seconds, StartRounds - 1, static_cast<long long>(sentToReceiver), static_cast<long long>(sentToWindow));
    std::printf("%-50s %11s %11s %-9s %6s   %-11s %s\n", "figure", "receiver", "baseline", "unit", "ratio", "target",
                "");

    printPaired("start-up to the port accepting (vs window+label)", start, "ms", 1.3, true);
    printRow({"resident memory after start-up (vs window+label)", double(receiverRssStart), double(windowRssStart),
              "kB", "<= 1.2", receiverRssStart <= 1.2 * windowRssStart});
    printRow({"  shared libraries mapped (vs window+label)", double(receiverLibraries), double(windowLibraries),
              "files", "-", std::nullopt});
    printPaired("start-up with a 1 MB settings file (vs small)", padded, "ms", 3, true);
    printPaired("headless start-up to the port accepting (vs bare)", headlessStart, "ms", 1.2, true);
    printRow({"headless resident memory after start-up (vs bare)", double(headlessRss), double(bareReaderRss), "kB",
              "<= 1.2", headlessRss > 0 && headlessRss <= 1.2 * bareReaderRss});
    if (silentSkipped.isEmpty()) {
        printPaired("start-up, silent name server, until served", silentServe, "ms", 1.2, true);
        printPaired("  the same until the port accepts", silentAccept, "ms");
    } else {
        printSkipped("start-up with a silent name server", silentSkipped);
    }
    printPaired("rejected frames, each alone (vs bare reader)", rejected.rate, "frames/s", 0.9, false);
    printPaired("  CPU per rejected frame (vs bare reader)", rejected.cpu, "us", 1.3, true);
    printPaired("rejected keyed frames, wrong MAC (vs bare reader)", keyedRejected.rate, "frames/s", 0.9, false);
    printPaired("  CPU per wrong-MAC frame (vs bare reader)", keyedRejected.cpu, "us");
    if (oneCoreSkipped.isEmpty()) {
        printPaired("rejected frames, client on the same core", oneCore.rate, "frames/s");
        printPaired("  CPU per rejected frame, one core", oneCore.cpu, "us");
    } else {
        printSkipped("rejected frames on one core", oneCoreSkipped);
    }
    printPaired("accepted frames (vs bare durable server)", accepted, "frames/s", 0.85, false);
    printRow({"\"Salva\" of 128 flags (vs one durable replace)", median(salva) / 1000, median(oneReplace) / 1000, "ms",
              "-", std::nullopt});
    printRow({"memory growth over the frames alone", double(receiverRssAlone - receiverRssStart),
              double(windowRssAlone - windowRssStart), "kB", "<= 1024 kB",
              receiverRssAlone - receiverRssStart <= 1024});
    printRow({"memory growth after all frames (streamed too)", double(receiverRssEnd - receiverRssStart),
              double(windowRssEnd - windowRssStart), "kB", "<= 1024 kB", receiverRssEnd - receiverRssStart <= 1024});
    std::printf("\nframes: %d rejected alone (%d turned away and sent again, %d connections refused before the port "
                "listened again), %d read by the bare reader (%d refused); "
                "%d accepted, %d taken by the bare durable server; on one core %d and %d; "
                "%d name queries swallowed; %llu file replace(s) per \"Salva\"; receiver %s\n",
                rejected.receiverFrames, rejected.turnedAway, rejected.receiverRefused, rejected.readerFrames,
                rejected.readerRefused, acceptedFrames, bareDurableFrames, oneCore.receiverFrames, oneCore.readerFrames,
                silentQueries, static_cast<unsigned long long>(replacesPerSalva),
                receiverAlive ? "still running" : "GONE");

    if (!receiverAlive)
        std::fprintf(stderr, "the receiver ended: %s, code %d\n",
                     running.exitStatus() == QProcess::CrashExit ? "crashed" : "exited", running.exitCode());
    stopProcess(window);
    stopProcess(reader);
    stopProcess(durableServer);
    return receiverAlive ? 0 : 1;
}
