// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

// The acceptance sound as a listener hears it: the built receiver plays into a private sound
// server's null sink, whose monitor is recorded and cut into bursts of tone.

#include "frame/commandframe.h"
#include "support/receiverharness.h"
#include "support/testsupport.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>
#include <QtEndian>

#include <cmath>
#include <csignal>

namespace {

constexpr int RecordRate = 8000; // what the monitor is recorded at, mono 16-bit
constexpr int SlotMs = 10;
constexpr int SlotSamples = RecordRate * SlotMs / 1000;
constexpr int LoudPeak = 3000; // the tone peaks near 16000, silence at 0
constexpr int ToneMs = 600;

struct Burst {
    int startMs;
    int lengthMs;
};

// Runs of loud 10 ms slots; gaps shorter than 100 ms belong to the same burst.
QList<Burst> burstsIn(const QByteArray &recording)
{
    QList<Burst> bursts;
    const qsizetype slotCount = recording.size() / 2 / SlotSamples;
    int lastLoud = -1000;
    for (qsizetype slot = 0; slot < slotCount; ++slot) {
        int peak = 0;
        for (int i = 0; i < SlotSamples; ++i)
            peak = std::max(
                peak, std::abs(int(qFromLittleEndian<qint16>(recording.constData() + 2 * (slot * SlotSamples + i)))));
        if (peak < LoudPeak)
            continue;
        const int ms = int(slot) * SlotMs;
        if (ms - lastLoud > 100)
            bursts.append({ms, 0});
        bursts.last().lengthMs = ms + SlotMs - bursts.last().startMs;
        lastLoud = ms;
    }
    return bursts;
}

QString describe(const QList<Burst> &bursts)
{
    QStringList parts;
    for (const Burst &b : bursts)
        parts << QStringLiteral("%1ms+%2").arg(b.startMs).arg(b.lengthMs);
    return parts.join(QLatin1Char(' '));
}

// A sound server of the test's own: a null sink, a socket in a temporary folder, nothing shared
// with any server of the machine or the user.
class PrivateSoundServer
{
public:
    PrivateSoundServer()
    {
        m_env = QProcessEnvironment::systemEnvironment();
        for (const auto &[name, value] : environment())
            m_env.insert(name, value);
        m_server.setProcessEnvironment(m_env);
        m_recorder.setProcessEnvironment(m_env);
    }

    ~PrivateSoundServer()
    {
        for (QProcess *process : {&m_recorder, &m_server}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(3000)) {
                process->kill();
                process->waitForFinished(3000);
            }
        }
    }

    // Empty when the server runs; otherwise why not.
    QString start()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (program.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty())
            return QStringLiteral("pulseaudio and parec are not installed (scripts/deps.sh installs them)");
        if (!m_dir.isValid())
            return QStringLiteral("no temporary folder");
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.setStandardOutputFile(m_dir.filePath(QStringLiteral("server.log")));
        m_server.start(program,
                       {QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"), QStringLiteral("-n"),
                        QStringLiteral("--use-pid-file=no"), QStringLiteral("--disable-shm=yes"),
                        QStringLiteral("--realtime=no"), QStringLiteral("--high-priority=no"),
                        QStringLiteral("--log-target=stderr"),
                        QStringLiteral("--load=module-null-sink sink_name=quorvantel"),
                        QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + socketPath()});
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired() && m_server.state() != QProcess::NotRunning) {
            if (QFileInfo::exists(socketPath()))
                return {};
            QTest::qWait(50);
        }
        return QStringLiteral("the sound server did not start: ") +
               QString::fromUtf8(readWholeFile(m_dir.filePath(QStringLiteral("server.log"))));
    }

    // What a client of this server needs in its environment.
    std::map<QString, QString> environment() const
    {
        return {{QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + socketPath()},
                {QStringLiteral("HOME"), m_dir.path()},
                {QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path()},
                {QStringLiteral("PULSE_RUNTIME_PATH"), m_dir.path()},
                {QStringLiteral("PULSE_STATE_PATH"), m_dir.path()},
                {QStringLiteral("PULSE_COOKIE"), m_dir.filePath(QStringLiteral("cookie"))},
                {QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:")}};
    }

    // Records the sink's monitor from now on; true once samples arrive.
    bool startRecording()
    {
        // Straight into a file: the recorder never waits on this test's event loop.
        m_recorder.setStandardOutputFile(recordingPath());
        m_recorder.setStandardErrorFile(m_dir.filePath(QStringLiteral("recorder.log")));
        m_recorder.start(QStringLiteral("parec"),
                         {QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                          QStringLiteral("--rate=%1").arg(RecordRate), QStringLiteral("--channels=1"),
                          QStringLiteral("--latency-msec=20"), QStringLiteral("--device=quorvantel.monitor")});
        return m_recorder.waitForStarted(5000) &&
               QTest::qWaitFor([this] { return QFileInfo(recordingPath()).size() > 0; }, 5000);
    }

    QByteArray recording() const { return readWholeFile(recordingPath()); }

private:
    QString recordingPath() const { return m_dir.filePath(QStringLiteral("monitor.raw")); }
    QString socketPath() const { return m_dir.filePath(QStringLiteral("native")); }

    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
    QProcess m_server;
    QProcess m_recorder;
};

// A receiver with the tone as its acceptance sound, remote 3 enabled, channel 2 touching marker.
// The tone lies beside the receiver unless a full path is given for it.
bool prepare(ReceiverHarness &receiver, const QString &marker, const QString &fullSoundPath = {})
{
    QByteArray ini = ReceiverHarness::iniText(0, {3}, {{2, QStringLiteral("touch ") + marker}});
    const QString soundText = fullSoundPath.isEmpty() ? QStringLiteral("tone.wav") : fullSoundPath;
    ini.replace("Suono=\n", "Suono=" + soundText.toUtf8() + "\n");
    const quint16 port = ReceiverHarness::freePort();
    ini.replace("Porta=0\n", "Porta=" + QByteArray::number(port) + "\n");
    const QString soundFile = fullSoundPath.isEmpty() ? receiver.filePath(soundText) : fullSoundPath;
    return receiver.isValid() && writeWholeFile(soundFile, toneWave(ToneMs)) && receiver.writeIni(ini) &&
           receiver.start(port);
}

bool codeReaches(ReceiverHarness &receiver, int code)
{
    return QTest::qWaitFor(
        [&] {
            return receiver.setting(QStringLiteral("Rolling Code"), QStringLiteral("003")) == QString::number(code);
        },
        10000);
}

// Presses of remote 3 from code `first` on, one connection each and well apart, so each tone is
// heard whole; false when one was not accepted.
bool pressWellApart(ReceiverHarness &receiver, int first, int count)
{
    for (int code = first; code < first + count; ++code) {
        if (!receiver.send(KnownFrames::remote3Now(2, code)) || !codeReaches(receiver, code + 1))
            return false;
        QTest::qWait(1100);
    }
    return true;
}

// SIGTERM; the time the receiver took to end, -1 when it did not end cleanly within 5 s.
qint64 terminate(ReceiverHarness &receiver)
{
    QElapsedTimer timer;
    timer.start();
    ::kill(static_cast<pid_t>(receiver.pid()), SIGTERM);
    if (!receiver.process().waitForFinished(5000) || receiver.process().exitStatus() != QProcess::NormalExit)
        return -1;
    return timer.elapsed();
}

} // namespace

class TestAcceptanceSound : public QObject
{
    Q_OBJECT

private slots:
    void everyAcceptedFrameIsHeardAndANewOneCutsTheOld();
    void aFullSoundPathIsHeard();
    void withoutASoundServerFramesStillCount();
};

void TestAcceptanceSound::everyAcceptedFrameIsHeardAndANewOneCutsTheOld()
{
    PrivateSoundServer server;
    if (const QString why = server.start(); !why.isEmpty())
        QSKIP(qPrintable(why));
    QVERIFY(server.startRecording());

    ReceiverHarness receiver;
    for (const auto &[name, value] : server.environment())
        receiver.setEnvironment(name, value);
    const QString marker = receiver.filePath(QStringLiteral("canale2.marker"));
    QVERIFY(prepare(receiver, marker));

    // Ten acceptances, one connection each, well apart: ten whole tones.
    constexpr int Frames = 10;
    QVERIFY(pressWellApart(receiver, 1, Frames));
    // A refused frame (a code already used) plays nothing.
    QVERIFY(receiver.send(KnownFrames::remote3Now(2, 3)));
    QTest::qWait(1200);
    QCOMPARE(receiver.setting(QStringLiteral("Rolling Code"), QStringLiteral("003")), QString::number(Frames + 1));

    // Two acceptances 0.2 s apart: the second cuts the first short.
    QElapsedTimer apart;
    apart.start();
    QVERIFY(receiver.send(KnownFrames::remote3Now(2, Frames + 1)));
    QTest::qWait(std::max<int>(0, 200 - int(apart.elapsed())));
    QVERIFY(receiver.send(KnownFrames::remote3Now(2, Frames + 2)));
    QVERIFY(codeReaches(receiver, Frames + 3));
    QTest::qWait(1500);

    const QList<Burst> bursts = burstsIn(server.recording());
    const QString seen = describe(bursts);
    qInfo().noquote() << "tones heard (start+length):" << seen;
    QVERIFY2(bursts.size() == Frames + 1,
             qPrintable(QStringLiteral("expected %1 tones, heard: ").arg(Frames + 1) + seen));
    // Whole tones; a busy machine may shave a slot or two off one of them, never double it.
    for (int i = 0; i < Frames; ++i)
        QVERIFY2(bursts.at(i).lengthMs >= ToneMs / 2 && bursts.at(i).lengthMs <= ToneMs + 200, qPrintable(seen));
    // About 0.2 s of the first and 0.6 s of the second; 1.2 s had the first played on.
    const int cut = bursts.last().lengthMs;
    QVERIFY2(cut >= ToneMs && cut <= ToneMs + 450, qPrintable(seen));

    // Ending the receiver while a tone plays is immediate and clean.
    QVERIFY(receiver.send(KnownFrames::remote3Now(2, Frames + 3)));
    QVERIFY(codeReaches(receiver, Frames + 4));
    const qint64 took = terminate(receiver);
    QVERIFY2(took >= 0 && took < 2000, qPrintable(QString::number(took)));
}

// A sound named by its full path, outside the receiver's folder, is that very file.
void TestAcceptanceSound::aFullSoundPathIsHeard()
{
    PrivateSoundServer server;
    if (const QString why = server.start(); !why.isEmpty())
        QSKIP(qPrintable(why));
    QVERIFY(server.startRecording());

    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    ReceiverHarness receiver;
    receiver.captureErrors();
    for (const auto &[name, value] : server.environment())
        receiver.setEnvironment(name, value);
    const QString marker = receiver.filePath(QStringLiteral("canale2.marker"));
    QVERIFY(prepare(receiver, marker, elsewhere.filePath(QStringLiteral("suono esterno.wav"))));
    QVERIFY(!QFileInfo::exists(receiver.filePath(QStringLiteral("tone.wav"))));

    constexpr int Frames = 2;
    QVERIFY(pressWellApart(receiver, 1, Frames));
    const QString seen = describe(burstsIn(server.recording()));
    QVERIFY2(burstsIn(server.recording()).size() == Frames,
             qPrintable(seen + QLatin1String("\n") + receiver.errorText()));
    QVERIFY2(!receiver.errorText().contains(QLatin1String("not played")), qPrintable(receiver.errorText()));
}

void TestAcceptanceSound::withoutASoundServerFramesStillCount()
{
    QTemporaryDir nowhere;
    QVERIFY(nowhere.isValid());
    ReceiverHarness receiver;
    receiver.captureErrors();
    receiver.setEnvironment(QStringLiteral("PULSE_SERVER"),
                            QStringLiteral("unix:") + nowhere.filePath(QStringLiteral("no-server")));
    receiver.setEnvironment(QStringLiteral("HOME"), nowhere.path());
    receiver.setEnvironment(QStringLiteral("XDG_RUNTIME_DIR"), nowhere.path());
    receiver.setEnvironment(QStringLiteral("PULSE_RUNTIME_PATH"), nowhere.path());
    receiver.setEnvironment(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    const QString marker = receiver.filePath(QStringLiteral("canale2.marker"));
    QVERIFY(prepare(receiver, marker));

    for (int code = 1; code <= 3; ++code) {
        QVERIFY(receiver.send(KnownFrames::remote3Now(2, code)));
        QVERIFY(codeReaches(receiver, code + 1));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marker), 10000);
        QVERIFY(QFile::remove(marker));
    }
    // Why no sound was heard, said once and not for every frame.
    const QStringList notPlayed = receiver.errorText().split(QLatin1Char('\n')).filter(QStringLiteral("not played"));
    QVERIFY2(notPlayed.size() == 1, qPrintable(receiver.errorText()));
    const qint64 took = terminate(receiver);
    QVERIFY2(took >= 0 && took < 2000, qPrintable(QString::number(took)));
}

QTEST_GUILESS_MAIN(TestAcceptanceSound)
#include "tst_acceptance_sound.moc"
