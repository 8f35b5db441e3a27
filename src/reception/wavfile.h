// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// Reading the PCM samples out of a RIFF WAVE file held in memory. Qt Core only, no I/O: the bytes
// may come from anyone, so nothing here trusts a size field beyond the bytes actually given.
class WavFile
{
public:
    WavFile() = delete;

    enum class SampleFormat { UInt8, Int16, Int24, Int32, Float32 };

    static int bytesPerSample(SampleFormat format);

    struct Format {
        int sampleRate = 0;
        int channelCount = 0;
        SampleFormat sampleFormat = SampleFormat::Int16;

        int bytesPerFrame() const { return channelCount * bytesPerSample(sampleFormat); }
        friend bool operator==(const Format &, const Format &) = default;
    };

    struct Sound {
        Format format;
        QByteArray samples;     // whole frames only, little-endian, interleaved
        bool truncated = false; // the data chunk claimed more than the file holds; this is what was there
    };

    // Either a sound or the reason why the bytes hold none.
    struct Decoded {
        std::optional<Sound> sound;
        QString error;
    };

    static Decoded decode(QByteArrayView file);

    // The same samples in another sample format (same rate and channels). Floats outside -1..1 are
    // clipped and NaN becomes silence when going to integers.
    static QByteArray convertSamples(QByteArrayView samples, SampleFormat from, SampleFormat to);
};
