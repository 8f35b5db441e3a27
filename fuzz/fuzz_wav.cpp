// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

// Any bytes as a sound file: decoding never crashes or reads past the bytes, and what it returns
// is self-consistent and converts to every sample format.
#include "invariant.h"
#include "reception/wavfile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const WavFile::Decoded decoded = WavFile::decode(input);
    checkInvariant(decoded.sound.has_value() != !decoded.error.isEmpty(), "either a sound or a reason");
    if (!decoded.sound)
        return 0;
    const WavFile::Sound &sound = *decoded.sound;
    const WavFile::Format &format = sound.format;
    checkInvariant(format.channelCount >= 1 && format.channelCount <= 8, "channel count 1..8");
    checkInvariant(format.sampleRate > 0, "a sample rate");
    checkInvariant(!sound.samples.isEmpty() && sound.samples.size() % format.bytesPerFrame() == 0, "whole frames");
    checkInvariant(sound.samples.size() <= input.size() - 44, "samples come from the input, after the headers");

    const qsizetype count = sound.samples.size() / WavFile::bytesPerSample(format.sampleFormat);
    for (const auto to : {WavFile::SampleFormat::UInt8, WavFile::SampleFormat::Int16, WavFile::SampleFormat::Int24,
                          WavFile::SampleFormat::Int32, WavFile::SampleFormat::Float32}) {
        const QByteArray converted = WavFile::convertSamples(sound.samples, format.sampleFormat, to);
        checkInvariant(converted.size() == count * WavFile::bytesPerSample(to), "one sample out for each in");
    }
    return 0;
}
