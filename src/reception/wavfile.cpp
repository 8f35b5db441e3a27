// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "reception/wavfile.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Format tags as found in the first two bytes of the fmt chunk.
constexpr quint16 TagPcm = 1;
constexpr quint16 TagFloat = 3;
constexpr quint16 TagExtensible = 0xFFFE;
constexpr int MaxChannels = 8;
constexpr int MaxSampleRate = 1000000;

// The 14 bytes after the format tag in a WAVE_FORMAT_EXTENSIBLE sub-format GUID.
constexpr char KsGuidTail[] = "\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71";

quint16 le16(const char *p)
{
    return qFromLittleEndian<quint16>(p);
}

quint32 le32(const char *p)
{
    return qFromLittleEndian<quint32>(p);
}

WavFile::Decoded failure(const QString &reason)
{
    return {std::nullopt, reason};
}

struct FmtResult {
    std::optional<WavFile::Format> format;
    QString error;
};

// Reads the fields at their fixed offsets in the fmt chunk: tag at 0, channels at 2, sample rate
// at 4, block alignment at 12, bits per sample at 14; the byte rate at 8 is not checked.
FmtResult parseFmt(QByteArrayView chunk)
{
    if (chunk.size() < 16)
        return {std::nullopt, QStringLiteral("fmt chunk too short (%1 bytes)").arg(chunk.size())};
    const char *p = chunk.data();
    quint16 tag = le16(p);
    const int channels = le16(p + 2);
    const quint32 rate = le32(p + 4);
    const int blockAlign = le16(p + 12);
    const int bits = le16(p + 14);

    if (tag == TagExtensible) {
        // An extensible chunk needs a declared extension of at least 22 bytes and 40 bytes in all,
        // since the sub-format GUID lies at 24..39.
        if (chunk.size() < 40 || le16(p + 16) < 22)
            return {std::nullopt, QStringLiteral("extensible fmt chunk too short")};
        if (std::memcmp(p + 26, KsGuidTail, 14) != 0)
            return {std::nullopt, QStringLiteral("unsupported encoding (extensible sub-format is not PCM or float)")};
        // The first two bytes of the GUID carry the real tag, which then passes through the same
        // PCM and float checks as a plain chunk.
        tag = le16(p + 24);
    }

    // Each branch below either sets this or returns, so the starting value is never used as it
    // stands.
    WavFile::SampleFormat format = WavFile::SampleFormat::Int16;
    if (tag == TagPcm) {
        switch (bits) {
        case 8:
            format = WavFile::SampleFormat::UInt8;
            break;
        case 16:
            format = WavFile::SampleFormat::Int16;
            break;
        case 24:
            format = WavFile::SampleFormat::Int24;
            break;
        case 32:
            format = WavFile::SampleFormat::Int32;
            break;
        default:
            return {std::nullopt, QStringLiteral("unsupported PCM sample size (%1 bits)").arg(bits)};
        }
    } else if (tag == TagFloat) {
        if (bits != 32)
            return {std::nullopt, QStringLiteral("unsupported float sample size (%1 bits)").arg(bits)};
        format = WavFile::SampleFormat::Float32;
    } else {
        return {std::nullopt, QStringLiteral("unsupported encoding (format tag %1)").arg(tag)};
    }

    // Checked after the encoding, so a file in an unsupported encoding reports its encoding, not
    // its channels.
    if (channels < 1 || channels > MaxChannels)
        return {std::nullopt, QStringLiteral("unsupported channel count %1").arg(channels)};
    if (rate < 1 || rate > MaxSampleRate)
        return {std::nullopt, QStringLiteral("unsupported sample rate %1").arg(rate)};
    const WavFile::Format result{static_cast<int>(rate), channels, format};
    // A block alignment that disagrees with the channels and sample size is refused, since decode
    // and convertSamples step through the data by frame and sample sizes derived from the format.
    if (blockAlign != result.bytesPerFrame())
        return {std::nullopt, QStringLiteral("block alignment %1 does not match %2 channels of %3 bits")
                                  .arg(blockAlign)
                                  .arg(channels)
                                  .arg(bits)};
    return {result, QString()};
}

double readSample(const char *p, WavFile::SampleFormat format)
{
    switch (format) {
    case WavFile::SampleFormat::UInt8:
        // Unsigned 8-bit is offset by 128: 0 gives -1.0, 128 gives 0.0, 255 gives 0.9921875.
        return (static_cast<quint8>(*p) - 128) / 128.0;
    case WavFile::SampleFormat::Int16:
        return qFromLittleEndian<qint16>(p) / 32768.0;
    case WavFile::SampleFormat::Int24: {
        // The three bytes go into the top of a 32-bit word so that the arithmetic shift by 8
        // extends the sign: bytes 00 00 80 give -8388608, that is -1.0.
        const qint32 value = static_cast<qint32>(static_cast<quint32>(static_cast<quint8>(p[0])) << 8 |
                                                 static_cast<quint32>(static_cast<quint8>(p[1])) << 16 |
                                                 static_cast<quint32>(static_cast<quint8>(p[2])) << 24);
        return (value >> 8) / 8388608.0;
    }
    case WavFile::SampleFormat::Int32:
        return qFromLittleEndian<qint32>(p) / 2147483648.0;
    case WavFile::SampleFormat::Float32: {
        const float value = qFromLittleEndian<float>(p);
        // NaN becomes silence and out-of-range floats are clamped, so every converted sample lies
        // within -1..1.
        return std::isnan(value) ? 0.0 : std::clamp(static_cast<double>(value), -1.0, 1.0);
    }
    }
    return 0.0;
}

// value lies in -1..1; the largest positive integer stands for 1.
void writeSample(char *p, WavFile::SampleFormat format, double value)
{
    // Rounds, then clamps to -full..full-1, so 1.0 in 16 bits becomes 32767, not an overflowing
    // 32768, and -1.0 becomes -32768.
    const auto scaled = [value](double full) { return std::clamp(std::round(value * full), -full, full - 1); };
    switch (format) {
    case WavFile::SampleFormat::UInt8:
        *p = static_cast<char>(static_cast<int>(scaled(128)) + 128);
        return;
    case WavFile::SampleFormat::Int16:
        qToLittleEndian(static_cast<qint16>(scaled(32768)), p);
        return;
    case WavFile::SampleFormat::Int24: {
        // The two's-complement bit pattern's low three bytes, written little-endian.
        const auto v = static_cast<quint32>(static_cast<qint32>(scaled(8388608)));
        p[0] = static_cast<char>(v & 0xFF);
        p[1] = static_cast<char>((v >> 8) & 0xFF);
        p[2] = static_cast<char>((v >> 16) & 0xFF);
        return;
    }
    case WavFile::SampleFormat::Int32:
        qToLittleEndian(static_cast<qint32>(scaled(2147483648.0)), p);
        return;
    case WavFile::SampleFormat::Float32:
        qToLittleEndian(static_cast<float>(value), p);
        return;
    }
}

} // namespace

int WavFile::bytesPerSample(SampleFormat format)
{
    switch (format) {
    case SampleFormat::UInt8:
        return 1;
    case SampleFormat::Int16:
        return 2;
    case SampleFormat::Int24:
        return 3;
    case SampleFormat::Int32:
        return 4;
    case SampleFormat::Float32:
        return 4;
    }
    return 1;
}

WavFile::Decoded WavFile::decode(QByteArrayView file)
{
    if (file.size() < 4 || std::memcmp(file.data(), "RIFF", 4) != 0)
        return failure(QStringLiteral("not a RIFF file"));
    if (file.size() < 12 || std::memcmp(file.data() + 8, "WAVE", 4) != 0)
        return failure(QStringLiteral("not a WAVE file"));

    // The RIFF size is often wrong in the wild; the chunks are walked up to the end of the bytes.
    std::optional<Format> format;
    QString fmtError;
    qint64 dataOffset = -1;
    qint64 dataSize = 0;
    bool dataTruncated = false;
    const qint64 end = file.size();
    qint64 offset = 12;
    // A chunk header needs 8 bytes; a shorter tail is ignored.
    while (end - offset >= 8) {
        const char *header = file.data() + offset;
        const qint64 size = le32(header + 4);
        const qint64 body = offset + 8;
        // A chunk claiming more than the file holds is clipped to what is there.
        const qint64 available = std::min(size, end - body);
        // Only the first fmt chunk is parsed; a later one is skipped, and a fmt chunk cut off by
        // the end of the file fails the whole decode.
        if (std::memcmp(header, "fmt ", 4) == 0 && !format && fmtError.isEmpty()) {
            if (available < size)
                return failure(QStringLiteral("truncated fmt chunk"));
            FmtResult parsed = parseFmt(file.sliced(body, size));
            format = parsed.format;
            fmtError = parsed.error;
        } else if (std::memcmp(header, "data", 4) == 0 && dataOffset < 0) {
            dataOffset = body;
            dataSize = available;
            dataTruncated = available < size;
        }
        // An odd size is followed by one pad byte: a 5-byte chunk at body 20 puts the next header
        // at 26; an offset past the end just ends the loop.
        offset = body + size + (size & 1); // chunks are padded to even sizes
    }

    // A bad fmt chunk is reported before a missing data chunk.
    if (!fmtError.isEmpty())
        return failure(fmtError);
    if (!format)
        return failure(QStringLiteral("no fmt chunk"));
    if (dataOffset < 0)
        return failure(QStringLiteral("no data chunk"));

    const qint64 frameBytes = format->bytesPerFrame();
    // A partial last frame is dropped: with 4-byte frames, 10 bytes of data keep 8.
    const qint64 wholeBytes = dataSize - dataSize % frameBytes;
    if (wholeBytes == 0)
        return failure(dataTruncated ? QStringLiteral("truncated data chunk holds no samples")
                                     : QStringLiteral("data chunk holds no samples"));
    Sound sound{*format, file.sliced(dataOffset, wholeBytes).toByteArray(), dataTruncated};
    return {std::move(sound), QString()};
}

QByteArray WavFile::convertSamples(QByteArrayView samples, SampleFormat from, SampleFormat to)
{
    const qsizetype inSize = bytesPerSample(from);
    const qsizetype outSize = bytesPerSample(to);
    // A trailing partial sample is dropped, also when the formats match and the bytes are only
    // copied.
    const qsizetype count = samples.size() / inSize;
    if (from == to)
        return samples.first(count * inSize).toByteArray();
    QByteArray out(count * outSize, Qt::Uninitialized);
    for (qsizetype i = 0; i < count; ++i)
        writeSample(out.data() + i * outSize, to, readSample(samples.data() + i * inSize, from));
    return out;
}
