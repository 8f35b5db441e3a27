// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

// Core costs of the receiver: judging one frame, and one durable settings write beside a bare
// durable write of a file of the same size (the floor any crash-safe write has to pay).
#include "frame/commandframe.h"
#include "settings/receiversettings.h"
#include "support/testsupport.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString WorkedExampleFrame = QStringLiteral("FFFFE7C1D598FFFFFE7");

void judgeFrame(benchmark::State &state)
{
    const CommandFrame::Receiver receiver{1, [](int remote) { return remote == 3; },
                                          [](int) { return std::int32_t{1}; }, 615};
    if (!CommandFrame::judge(WorkedExampleFrame, CommandFrame::Length, receiver).accepted()) {
        state.SkipWithError("the remote 3 frame at 10:15 is not accepted");
        return;
    }
    for (auto _ : state) {
        auto verdict = CommandFrame::judge(WorkedExampleFrame, CommandFrame::Length, receiver);
        benchmark::DoNotOptimize(verdict);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(judgeFrame)->Name("judge/accepted_frame");

// A settings file as the receiver keeps it with all 128 remote controls stored.
QByteArray fullSettingsFile()
{
    QByteArray text = "[Quorvantel]\nPorta=5001\nCHN1=/opt/luci/accendi\nCHN2=/opt/luci/spegni\nCHN3=xterm\nCHN4=\n"
                      "ID_Dis=4711\nSuono=campanello.wav\n[Telecomandi]\n";
    for (int n = 1; n <= ReceiverKeys::RemoteCount; ++n)
        text += ReceiverKeys::remoteKey(n).toLatin1() + '=' + (n % 3 ? '1' : '0') + '\n';
    text += "[Rolling Code]\n";
    for (int n = 1; n <= ReceiverKeys::RemoteCount; ++n)
        text += ReceiverKeys::remoteKey(n).toLatin1() + '=' + QByteArray::number(1000 + 37 * n) + '\n';
    return text;
}

void settingsWrite(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Quorvantel.ini"));
    if (!dir.isValid() || !writeWholeFile(path, fullSettingsFile())) {
        state.SkipWithError("cannot prepare the settings file");
        return;
    }
    std::int32_t code = 2;
    for (auto _ : state) {
        if (writeSetting(ReceiverKeys::SectionRollingCode, QStringLiteral("003"), QString::number(code++), path) == 0) {
            state.SkipWithError("write refused");
            break;
        }
    }
    state.counters["file_bytes"] = static_cast<double>(QFile(path).size());
}
BENCHMARK(settingsWrite)
    ->Name("write/settings_rolling_code")
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5);

// Baseline: write the same number of bytes to a temporary file, flush it, rename it over the old
// one and flush the folder, with nothing else around it.
bool bareDurableWrite(const std::string &folder, const std::string &path, const QByteArray &data)
{
    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written =
        ::write(fd, data.constData(), static_cast<std::size_t>(data.size())) == data.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0)
        return false;
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return false;
    const bool synced = ::fsync(dirFd) == 0;
    ::close(dirFd);
    return synced;
}

void bareWrite(benchmark::State &state)
{
    QTemporaryDir dir;
    const QByteArray data = fullSettingsFile();
    const std::string folder = dir.path().toStdString();
    const std::string path = folder + "/Quorvantel.ini";
    if (!dir.isValid()) {
        state.SkipWithError("cannot make a temporary folder");
        return;
    }
    for (auto _ : state) {
        if (!bareDurableWrite(folder, path, data)) {
            state.SkipWithError("bare write failed");
            break;
        }
    }
    state.counters["file_bytes"] = static_cast<double>(data.size());
}
BENCHMARK(bareWrite)->Name("write/bare_baseline")->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(5);

// Prints as usual and keeps each benchmark's time, so that the ratio can follow the table.
class CollectingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                m_times[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The median over the repetitions: disk flushes on a shared machine have long tails.
    std::optional<double> medianTime(const std::string &name) const
    {
        const auto found = m_times.find(name);
        if (found == m_times.end() || found->second.empty())
            return std::nullopt;
        std::vector<double> times = found->second;
        std::sort(times.begin(), times.end());
        const std::size_t middle = times.size() / 2;
        return times.size() % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
    }

private:
    std::map<std::string, std::vector<double>> m_times;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto settings = reporter.medianTime("write/settings_rolling_code");
    const auto bare = reporter.medianTime("write/bare_baseline");
    if (settings && bare && *bare > 0)
        std::printf("ratio settings write / bare durable write: %.2f (medians %.1f us / %.1f us)\n", *settings / *bare,
                    *settings, *bare);
    return 0;
}
