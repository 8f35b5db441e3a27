// The running receiver measured beside bare programs in the same run: the machines are shared and
// noisy, so each figure is printed with its baseline and their ratio.
//
//   bench_receiver [seconds per rate measurement, default 4] [streamed frames, default 1000000]
//
// - rejected frames/s, one frame per connection (so each arrives alone), against a bare Qt event
//   loop reader that takes connections the same way and only reads;
// - accepted frames/s, the next frame sent once the settings file shows the previous code used,
//   against a bare loop of durable replacements of a file of the same size;
// - start-up to the port accepting, against a bare Qt Widgets program that shows a window and listens;
// - resident memory after start-up and after the frames, against that same bare program.

#include "settings/durablefile.h"
#include "settings/generale.h"
#include "settings/initext.h"
#include "support/rawclient.h"
#include "support/receiverharness.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

using PeerEnd = RawConnection::PeerEnd;

QProcessEnvironment offscreen()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// Starts a program and returns the milliseconds until its port accepts a connection; the program
// keeps running in process.
std::optional<double> startAndTime(QProcess &process, const QString &program, const QStringList &arguments,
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
            const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
            probe.finishAndAwaitPeer();
            return ms;
        }
        QThread::usleep(500);
    }
    return std::nullopt;
}

void stopProcess(QProcess &process)
{
    process.kill();
    process.waitForFinished(5000);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Rate {
    double perSecond = 0;
    int frames = 0;
    int turnedAway = 0;
};

// One frame per connection for the given time; a frame counts once the peer has read it and let the
// connection go. A connection turned away from a closing backlog is made again.
Rate rejectedAlone(quint16 port, double seconds)
{
    const QByteArray frame = frameNow(0, 0x7FFFF); // a code no remote expects
    Rate rate;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < seconds * 1000) {
        RawConnection client = RawConnection::connectTo(port);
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

// Accepted frames on one connection, each sent once the file shows the previous one's code used.
Rate acceptedInTurn(quint16 port, const QString &ini, int &code, double seconds)
{
    Rate rate;
    RawConnection client;
    const QString section = QStringLiteral("Rolling Code");
    const QString key = QStringLiteral("003");
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < seconds * 1000) {
        const QString next = QString::number(code + 1);
        const auto took = deliver(client, port, frameNow(0, code),
                                  [&] { return IniText::value(fileBytes(ini), section, key) == next; });
        if (!took)
            break;
        ++code;
        ++rate.frames;
    }
    rate.perSecond = rate.frames / (static_cast<double>(timer.nsecsElapsed()) / 1e9);
    return rate;
}

// The floor of a crash-safe replacement: write a temporary file, flush it, rename it over the old
// one, flush the folder.
Rate bareDurableLoop(const QByteArray &data, double seconds)
{
    QTemporaryDir dir;
    const QByteArray target = QFile::encodeName(dir.filePath(QStringLiteral("Quorvantel.ini")));
    const QByteArray temporary = target + ".tmp";
    const QByteArray folder = QFile::encodeName(dir.path());
    Rate rate;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < seconds * 1000) {
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, data.constData(), static_cast<size_t>(data.size())) != data.size() || ::fsync(fd) != 0)
            break;
        ::close(fd);
        if (::rename(temporary.constData(), target.constData()) != 0)
            break;
        const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::fsync(folderFd);
        ::close(folderFd);
        ++rate.frames;
    }
    rate.perSecond = rate.frames / (static_cast<double>(timer.nsecsElapsed()) / 1e9);
    return rate;
}

// The receiver's own write paths without the receiver around them, to tell where time goes.
template<typename Write>
Rate writeLoop(Write write, double seconds)
{
    Rate rate;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < seconds * 1000 && write(rate.frames))
        ++rate.frames;
    rate.perSecond = rate.frames / (static_cast<double>(timer.nsecsElapsed()) / 1e9);
    return rate;
}

// Frames written back to back over a few connections, as fast as the peer reads them; they arrive
// in large batches. Returns the number sent.
qint64 stream(quint16 port, qint64 frames, int connections)
{
    const QByteArray frame = frameNow(0, 0x7FFFF);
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

// Adds one slice's rate into a running mean of slices.
void addSlice(Rate &total, const Rate &slice, int slices)
{
    total.frames += slice.frames;
    total.turnedAway += slice.turnedAway;
    total.perSecond += slice.perSecond / slices;
}

// Slices alternate between the measured program and its baseline, so that both see the same
// drifting load of a shared machine (disk flushes especially vary a lot from one second to the next).
constexpr int Slices = 8;

void settle()
{
    QThread::msleep(500);
}

// User and system CPU time a process has used so far, in microseconds.
double cpuMicroseconds(const QProcess &process)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(process.processId()));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble(); // utime, stime
    return ticks * 1e6 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

qint64 rssKb(const QProcess &process)
{
    return ReceiverHarness::residentKb(process.processId()).value_or(-1);
}

struct Row {
    const char *figure;
    double measured;
    double baseline;
    const char *unit;
    const char *target;
    bool met;
};

void printRow(const Row &row)
{
    const double ratio = row.baseline != 0 ? row.measured / row.baseline : 0;
    const bool hasTarget = std::string_view(row.target) != "-";
    std::printf("%-44s %12.1f %12.1f %-8s %6.2f   %-14s %s\n", row.figure, row.measured, row.baseline, row.unit, ratio,
                row.target, !hasTarget ? "" : row.met ? "met" : "MISSED");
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
    receiver.writeIni(ReceiverHarness::withoutRefusalLimit(ReceiverHarness::iniText(port, {3})));
    const QString receiverExe = receiver.filePath(QStringLiteral("Quorvantel"));
    QTemporaryDir bareFolder;

    // Start-up, alternating the two programs; the first round of each only warms caches.
    std::vector<double> receiverStart;
    std::vector<double> bareStart;
    for (int round = 0; round < 8; ++round) {
        QProcess a;
        const auto r = startAndTime(a, receiverExe, {}, port, receiver.folder());
        stopProcess(a);
        QProcess b;
        const auto w = startAndTime(b, QStringLiteral(BARE_WINDOW_EXE), {QString::number(port)}, port, bareFolder.path());
        stopProcess(b);
        if (!r || !w) {
            std::fprintf(stderr, "a program did not start listening\n");
            return 1;
        }
        if (round > 0) {
            receiverStart.push_back(*r);
            bareStart.push_back(*w);
        }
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
    const quint16 readerPort = ReceiverHarness::freePort();
    QProcess reader;
    startAndTime(reader, QStringLiteral(BARE_READER_EXE), {QString::number(readerPort)}, readerPort, bareFolder.path());
    settle();
    const qint64 receiverRssStart = rssKb(running);
    const qint64 windowRssStart = rssKb(window);

    // Rejected frames, each alone; the two halves interleaved against drifting load.
    Rate rejected;
    Rate bareRead;
    const double receiverCpuBefore = cpuMicroseconds(running);
    const double readerCpuBefore = cpuMicroseconds(reader);
    for (int slice = 0; slice < Slices; ++slice) {
        addSlice(rejected, rejectedAlone(port, seconds / Slices), Slices);
        addSlice(bareRead, rejectedAlone(readerPort, seconds / Slices), Slices);
    }
    const double receiverCpuPerFrame = (cpuMicroseconds(running) - receiverCpuBefore) / std::max(1, rejected.frames);
    const double readerCpuPerFrame = (cpuMicroseconds(reader) - readerCpuBefore) / std::max(1, bareRead.frames);
    // The bare window program reads the same number of frames, for the memory comparison.
    rejectedAlone(windowPort, seconds);

    // Accepted frames against bare durable replacements of a file of the same size, and the
    // receiver's own write paths without the receiver around them, to tell where time goes: the
    // settings write (read the file, replace it durably) and the durable replacement alone.
    int code = 1;
    Rate accepted;
    Rate durable;
    Rate settingsWrite;
    Rate durableReplace;
    QTemporaryDir writeFolder;
    const QString writeIni = writeFolder.filePath(QStringLiteral("Quorvantel.ini"));
    const QByteArray iniText = fileBytes(receiver.iniPath());
    const qint64 iniSize = iniText.size();
    for (int slice = 0; slice < Slices; ++slice) {
        addSlice(accepted, acceptedInTurn(port, receiver.iniPath(), code, seconds / Slices), Slices);
        addSlice(durable, bareDurableLoop(fileBytes(receiver.iniPath()), seconds / Slices), Slices);
        DurableFile::replace(writeIni, iniText);
        addSlice(settingsWrite, writeLoop([&](int n) {
            return Generale::WriteSetting(QStringLiteral("Rolling Code"), QStringLiteral("003"),
                                          QString::number(code + n), writeIni) == 1;
        }, seconds / Slices / 2), Slices);
        addSlice(durableReplace, writeLoop([&](int) { return DurableFile::replace(writeIni, iniText); },
                                           seconds / Slices / 2), Slices);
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

    std::printf("receiver bench: %.1f s per rate, %lld frames streamed (%lld to the bare window program)\n\n", seconds,
                static_cast<long long>(sentToReceiver), static_cast<long long>(sentToWindow));
    std::printf("%-44s %12s %12s %-8s %6s   %-14s %s\n", "figure", "receiver", "baseline", "unit", "ratio", "target", "");
    const double rejectedRatio = rejected.perSecond / bareRead.perSecond;
    printRow({"rejected frames, each alone (vs bare reader)", rejected.perSecond, bareRead.perSecond, "frames/s",
              ">= 0.5", rejectedRatio >= 0.5});
    printRow({"  CPU per rejected frame (no target)", receiverCpuPerFrame, readerCpuPerFrame, "us", "-", true});
    const double acceptedRatio = accepted.perSecond / durable.perSecond;
    printRow({"accepted frames (vs bare durable replace)", accepted.perSecond, durable.perSecond, "frames/s",
              ">= 0.8", acceptedRatio >= 0.8});
    printRow({"  settings write alone (vs bare, no target)", settingsWrite.perSecond, durable.perSecond, "writes/s", "-",
              true});
    printRow({"  durable replace alone (vs bare, no target)", durableReplace.perSecond, durable.perSecond, "writes/s",
              "-", true});
    const double startReceiver = median(receiverStart);
    const double startBare = median(bareStart);
    printRow({"start-up to port accepting (median of 7)", startReceiver, startBare, "ms", "<= 1.5",
              startReceiver <= 1.5 * startBare});
    printRow({"resident memory after start-up", double(receiverRssStart), double(windowRssStart), "kB", "<= 1.3",
              receiverRssStart <= 1.3 * windowRssStart});
    printRow({"resident memory after the frames alone", double(receiverRssAlone), double(windowRssAlone), "kB",
              "<= 1.3", receiverRssAlone <= 1.3 * windowRssAlone});
    printRow({"resident memory after the streamed frames", double(receiverRssEnd), double(windowRssEnd), "kB",
              "<= 1.3", receiverRssEnd <= 1.3 * windowRssEnd});
    printRow({"growth over the frames alone", double(receiverRssAlone - receiverRssStart),
              double(windowRssAlone - windowRssStart), "kB", "<= 1024 kB", receiverRssAlone - receiverRssStart <= 1024});
    printRow({"growth over all frames", double(receiverRssEnd - receiverRssStart), double(windowRssEnd - windowRssStart),
              "kB", "<= 1024 kB", receiverRssEnd - receiverRssStart <= 1024});
    std::printf("\nframes: %d rejected alone (%d turned away and sent again), %d read by the bare reader; "
                "%d accepted, %d bare durable replacements of %lld bytes; receiver %s\n",
                rejected.frames, rejected.turnedAway, bareRead.frames, accepted.frames, durable.frames,
                static_cast<long long>(iniSize), receiverAlive ? "still running" : "GONE");

    if (!receiverAlive)
        std::fprintf(stderr, "the receiver ended: %s, code %d\n",
                     running.exitStatus() == QProcess::CrashExit ? "crashed" : "exited", running.exitCode());
    stopProcess(window);
    stopProcess(reader);
    return receiverAlive ? 0 : 1;
}
