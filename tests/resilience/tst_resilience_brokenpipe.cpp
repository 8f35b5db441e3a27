// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

// A receiver whose output goes to a pipe that nobody reads any more (a terminal closed under it, a
// log reader that ended): every later line it writes meets a broken pipe. That must cost the line,
// never the process, and above all not the code of a frame it is in the middle of taking.

#include "support/rawclient.h"
#include "support/receiverharness.h"

#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A tenth of a second of silence: 8 kHz, 16-bit mono PCM.
bool writeSilentWav(const QString &path)
{
    const quint32 samples = 800;
    const quint32 dataBytes = samples * 2;
    QByteArray wav;
    const auto u32 = [&wav](quint32 v) {
        for (int i = 0; i < 4; ++i)
            wav += char((v >> (8 * i)) & 0xFF);
    };
    const auto u16 = [&wav](quint16 v) {
        wav += char(v & 0xFF);
        wav += char(v >> 8);
    };
    wav += "RIFF";
    u32(36 + dataBytes);
    wav += "WAVEfmt ";
    u32(16);
    u16(1);        // PCM
    u16(1);        // mono
    u32(8000);     // sample rate
    u32(8000 * 2); // byte rate
    u16(2);        // block align
    u16(16);       // bits per sample
    wav += "data";
    u32(dataBytes);
    wav += QByteArray(static_cast<int>(dataBytes), '\0');
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(wav) == wav.size();
}

} // namespace

class TestBrokenPipe : public QObject
{
    Q_OBJECT

private slots:
    void frameIsStoredWhenTheOutputReaderHasGone()
    {
        ReceiverHarness receiver;
        QVERIFY(receiver.isValid());
        QTemporaryDir markers;
        QVERIFY(markers.isValid());
        const QString marker = markers.filePath(QStringLiteral("canale1"));
        const quint16 port = ReceiverHarness::freePort();
        QByteArray ini = ReceiverHarness::iniText(port, {3}, {{0, QStringLiteral("touch ") + marker}});
        // A real sound: the audio layer has its say on standard error when it plays, between the
        // start of the channel program and the storing of the code.
        ini.replace("Suono=\n", "Suono=campanello.wav\n");
        QVERIFY(receiver.writeIni(ini));
        QVERIFY(writeSilentWav(receiver.filePath(QStringLiteral("campanello.wav"))));

        int ends[2];
        // Close-on-exec, or the receiver itself would inherit the read end and keep the pipe whole.
        QCOMPARE(::pipe2(ends, O_CLOEXEC), 0);
        const int writeEnd = ends[1];
        // Qt chatters on standard error at every socket and process event with its debug output on,
        // so the receiver is sure to write after the reader has gone.
        qputenv("QT_LOGGING_RULES", "*.debug=true");
        receiver.process().setChildProcessModifier([writeEnd] {
            ::dup2(writeEnd, STDOUT_FILENO);
            ::dup2(writeEnd, STDERR_FILENO);
            // Whatever the test process does with the signal, the receiver starts with the default.
            ::signal(SIGPIPE, SIG_DFL);
        });
        const bool started = receiver.start(port);
        qunsetenv("QT_LOGGING_RULES");
        ::close(ends[0]); // the reader goes
        ::close(writeEnd);
        QVERIFY(started);

        RawConnection client;
        const auto taken = deliver(client, port, KnownFrames::remote3Now(0, 1), [&receiver] {
            return receiver.setting(QStringLiteral("Rolling Code"), QStringLiteral("003")) == QLatin1String("2") ||
                   receiver.process().state() != QProcess::Running;
        });
        QCOMPARE(receiver.process().state(), QProcess::Running);
        QVERIFY(taken);
        QCOMPARE(receiver.setting(QStringLiteral("Rolling Code"), QStringLiteral("003")), QStringLiteral("2"));
        QTRY_VERIFY(QFile::exists(marker));

        // And it goes on serving.
        client.close();
        RawConnection again;
        QVERIFY(deliver(again, port, KnownFrames::remote3Now(0, 2), [&receiver] {
            return receiver.setting(QStringLiteral("Rolling Code"), QStringLiteral("003")) == QLatin1String("3");
        }));
        QCOMPARE(receiver.process().state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestBrokenPipe)
#include "tst_resilience_brokenpipe.moc"
