// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

// The audio-sink player of the sound module. The WAV file is decoded here and its samples pushed
// straight into the default audio output, so what is heard depends on no media backend.
#include "reception/soundmodule.h"
#include "reception/channelactions.h"
#include "reception/soundfile.h"
#include "reception/wavfile.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <initializer_list>

namespace {

// Far more than any acceptance sound; a larger file is refused rather than read into memory.
constexpr qint64 MaxFileBytes = 64 * 1024 * 1024;
// After the last sample has been handed over, the server still plays what it buffered.
constexpr int ReleaseMarginMs = 3000;

QAudioFormat::SampleFormat sinkSampleFormat(WavFile::SampleFormat format)
{
    switch (format) {
    case WavFile::SampleFormat::UInt8:
        return QAudioFormat::UInt8;
    case WavFile::SampleFormat::Int16:
        return QAudioFormat::Int16;
    case WavFile::SampleFormat::Int24:
        return QAudioFormat::Int32; // no packed 24-bit in the sink
    case WavFile::SampleFormat::Int32:
        return QAudioFormat::Int32;
    case WavFile::SampleFormat::Float32:
        return QAudioFormat::Float;
    }
    return QAudioFormat::Unknown;
}

WavFile::SampleFormat wavSampleFormat(QAudioFormat::SampleFormat format)
{
    switch (format) {
    case QAudioFormat::UInt8:
        return WavFile::SampleFormat::UInt8;
    case QAudioFormat::Int32:
        return WavFile::SampleFormat::Int32;
    case QAudioFormat::Float:
        return WavFile::SampleFormat::Float32;
    default:
        return WavFile::SampleFormat::Int16;
    }
}

class AudioSinkPlayer final : public QObject, public ChannelActions::SoundPlayer
{
public:
    AudioSinkPlayer()
    {
        m_release.setSingleShot(true);
        connect(&m_release, &QTimer::timeout, this, &AudioSinkPlayer::releaseWhenDone);
    }

    ~AudioSinkPlayer() override
    {
        stop();
        delete m_sink; // before the buffer it reads from
    }

    void play(const QString &filePath) override
    {
        stop(); // a new acceptance cuts off the sound still playing, whether or not this one plays
        const QString reason = start(filePath);
        if (reason.isEmpty())
            m_problems.played();
        else
            m_problems.notPlayed(filePath, reason);
    }

private:
    // Starts the file; the reason it cannot be played otherwise.
    QString start(const QString &filePath)
    {
        const ChannelActions::SoundFileRead file = ChannelActions::readSoundFile(filePath, MaxFileBytes);
        if (!file.problem.isEmpty())
            return file.problem;
        WavFile::Decoded decoded = WavFile::decode(file.bytes);
        if (!decoded.sound)
            return QStringLiteral("not a supported WAV file: ") + decoded.error;
        const WavFile::Sound &sound = *decoded.sound;
        if (sound.truncated)
            m_problems.remark(filePath, QStringLiteral("is truncated; playing what it holds"));

        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return QStringLiteral("no audio output device");

        // The file's own format where the device takes it, else float or 16-bit at its rate and channels.
        QAudioFormat format;
        format.setSampleRate(sound.format.sampleRate);
        format.setChannelCount(sound.format.channelCount);
        format.setChannelConfig(QAudioFormat::defaultChannelConfigForChannelCount(sound.format.channelCount));
        bool supported = false;
        for (const QAudioFormat::SampleFormat candidate :
             {sinkSampleFormat(sound.format.sampleFormat), QAudioFormat::Float, QAudioFormat::Int16}) {
            format.setSampleFormat(candidate);
            if (device.isFormatSupported(format)) {
                supported = true;
                break;
            }
        }
        if (!supported)
            return QStringLiteral("the audio output %1 takes neither %2 Hz nor %3 channels")
                .arg(device.description())
                .arg(sound.format.sampleRate)
                .arg(sound.format.channelCount);

        m_samples =
            WavFile::convertSamples(sound.samples, sound.format.sampleFormat, wavSampleFormat(format.sampleFormat()));
        m_buffer.setData(m_samples);
        m_buffer.open(QIODevice::ReadOnly);

        // A fresh sink each time: a stopped sink started again was heard to fall silent. The old one is
        // destroyed later, since its destructor runs the event loop and this is inside a judgement.
        if (m_sink)
            m_sink->deleteLater();
        m_sink = new QAudioSink(device, format, this);
        m_sink->start(&m_buffer);
        if (m_sink->error() != QAudio::NoError) {
            const QAudio::Error error = m_sink->error();
            stop();
            return QStringLiteral("the audio output %1 refused the stream (error %2)")
                .arg(device.description())
                .arg(error);
        }
        const qint64 durationMs =
            format.durationForBytes(static_cast<qint32>(std::min<qsizetype>(m_samples.size(), INT_MAX))) / 1000;
        m_release.start(static_cast<int>(std::min<qint64>(durationMs + ReleaseMarginMs, INT_MAX)));
        return {};
    }

    void stop()
    {
        m_release.stop();
        if (m_sink)
            m_sink->stop();
        m_buffer.close();
    }

    // Gives the stream back to the sound server once the sound is over.
    void releaseWhenDone()
    {
        if (m_sink && m_sink->state() == QAudio::ActiveState) {
            m_release.start(ReleaseMarginMs);
            return;
        }
        stop();
    }

    QAudioSink *m_sink = nullptr;
    QByteArray m_samples;
    QBuffer m_buffer;
    QTimer m_release;
    ChannelActions::SoundProblemLog m_problems;
};

} // namespace

extern "C" Q_DECL_EXPORT ChannelActions::SoundPlayer *quorvantel_create_sound_player()
{
    return new AudioSinkPlayer;
}
