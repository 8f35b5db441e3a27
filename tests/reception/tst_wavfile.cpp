// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "reception/wavfile.h"

#include <QtEndian>
#include <QtTest>

using SampleFormat = WavFile::SampleFormat;

namespace {

QByteArray le16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray chunk(const char *id, const QByteArray &body, quint32 claimed = 0)
{
    QByteArray out = QByteArray(id, 4) + le32(claimed ? claimed : static_cast<quint32>(body.size())) + body;
    if (body.size() % 2)
        out += '\0';
    return out;
}

QByteArray fmtBody(quint16 tag, quint16 channels, quint32 rate, quint16 bits, int blockAlign = -1)
{
    const quint16 block = blockAlign < 0 ? static_cast<quint16>(channels * bits / 8) : static_cast<quint16>(blockAlign);
    return le16(tag) + le16(channels) + le32(rate) + le32(rate * block) + le16(block) + le16(bits);
}

QByteArray extensible(quint16 subTag, quint16 channels, quint32 rate, quint16 bits,
                      const char *guidTail = "\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71")
{
    return fmtBody(0xFFFE, channels, rate, bits) + le16(22) + le16(bits) + le32(0) + le16(subTag) +
           QByteArray(guidTail, 14);
}

QByteArray riff(const QByteArray &chunks)
{
    return "RIFF" + le32(static_cast<quint32>(4 + chunks.size())) + "WAVE" + chunks;
}

} // namespace

class TestWavFile : public QObject
{
    Q_OBJECT

private slots:
    void decodes_data();
    void decodes();
    void refuses_data();
    void refuses();
    void converts_data();
    void converts();
};

void TestWavFile::decodes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<SampleFormat>("format");
    QTest::addColumn<QByteArray>("samples");
    QTest::addColumn<bool>("truncated");

    const QByteArray four = QByteArray::fromHex("0102030405060708");
    QTest::newRow("16-bit mono") << riff(chunk("fmt ", fmtBody(1, 1, 8000, 16)) + chunk("data", four)) << 8000 << 1
                                 << SampleFormat::Int16 << four << false;
    QTest::newRow("8-bit stereo") << riff(chunk("fmt ", fmtBody(1, 2, 11025, 8)) + chunk("data", four)) << 11025 << 2
                                  << SampleFormat::UInt8 << four << false;
    QTest::newRow("24-bit, a partial frame dropped")
        << riff(chunk("fmt ", fmtBody(1, 1, 48000, 24)) + chunk("data", four)) << 48000 << 1 << SampleFormat::Int24
        << four.left(6) << false;
    QTest::newRow("32-bit, 8 channels") << riff(chunk("fmt ", fmtBody(1, 8, 96000, 32)) +
                                                chunk("data", four.repeated(4)))
                                        << 96000 << 8 << SampleFormat::Int32 << four.repeated(4) << false;
    QTest::newRow("float") << riff(chunk("fmt ", fmtBody(3, 1, 44100, 32)) + chunk("data", four)) << 44100 << 1
                           << SampleFormat::Float32 << four << false;
    QTest::newRow("extensible PCM") << riff(chunk("fmt ", extensible(1, 2, 44100, 16)) + chunk("data", four)) << 44100
                                    << 2 << SampleFormat::Int16 << four << false;
    QTest::newRow("extensible float") << riff(chunk("fmt ", extensible(3, 2, 44100, 32)) + chunk("data", four)) << 44100
                                      << 2 << SampleFormat::Float32 << four << false;
    QTest::newRow("odd chunk padded, before fmt")
        << riff(chunk("LIST", "abc") + chunk("fmt ", fmtBody(1, 1, 8000, 8)) + chunk("data", "xyz")) << 8000 << 1
        << SampleFormat::UInt8 << QByteArray("xyz") << false;
    QTest::newRow("fmt after data") << riff(chunk("data", four) + chunk("fmt ", fmtBody(1, 1, 8000, 16))) << 8000 << 1
                                    << SampleFormat::Int16 << four << false;
    QTest::newRow("longer fmt chunk") << riff(chunk("fmt ", fmtBody(1, 1, 8000, 16) + le16(0)) + chunk("data", four))
                                      << 8000 << 1 << SampleFormat::Int16 << four << false;
    QTest::newRow("wrong RIFF size") << ("RIFF" + le32(4) + "WAVE" + chunk("fmt ", fmtBody(1, 1, 8000, 16)) +
                                         chunk("data", four))
                                     << 8000 << 1 << SampleFormat::Int16 << four << false;
    QTest::newRow("truncated data plays what is there")
        << riff(chunk("fmt ", fmtBody(1, 1, 8000, 16))).append("data" + le32(1000) + four + "x") << 8000 << 1
        << SampleFormat::Int16 << four << true;
    QTest::newRow("absurd data size")
        << riff(chunk("fmt ", fmtBody(1, 1, 8000, 16))).append("data" + le32(0xFFFFFFFF) + four) << 8000 << 1
        << SampleFormat::Int16 << four << true;
}

void TestWavFile::decodes()
{
    QFETCH(QByteArray, file);
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(SampleFormat, format);
    QFETCH(QByteArray, samples);
    QFETCH(bool, truncated);

    const WavFile::Decoded decoded = WavFile::decode(file);
    QVERIFY2(decoded.sound, qPrintable(decoded.error));
    QCOMPARE(decoded.sound->format, (WavFile::Format{rate, channels, format}));
    QCOMPARE(decoded.sound->samples, samples);
    QCOMPARE(decoded.sound->truncated, truncated);
}

void TestWavFile::refuses_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("reason");

    const QByteArray four = QByteArray::fromHex("0102030405060708");
    const QByteArray fmt16 = chunk("fmt ", fmtBody(1, 1, 8000, 16));
    QTest::newRow("empty") << QByteArray() << QStringLiteral("not a RIFF file");
    QTest::newRow("text") << QByteArray("this is no sound") << QStringLiteral("not a RIFF file");
    QTest::newRow("other RIFF") << QByteArray("RIFF\0\0\0\0AVI ", 12) << QStringLiteral("not a WAVE file");
    QTest::newRow("RIFF only") << QByteArray("RIFF") << QStringLiteral("not a WAVE file");
    QTest::newRow("no fmt") << riff(chunk("data", four)) << QStringLiteral("no fmt chunk");
    QTest::newRow("no data") << riff(fmt16) << QStringLiteral("no data chunk");
    QTest::newRow("empty data") << riff(fmt16 + chunk("data", {})) << QStringLiteral("data chunk holds no samples");
    QTest::newRow("less than a frame") << riff(fmt16 + chunk("data", "x"))
                                       << QStringLiteral("data chunk holds no samples");
    QTest::newRow("truncated fmt") << riff(QByteArray("fmt ") + le32(16) + "12345678")
                                   << QStringLiteral("truncated fmt chunk");
    QTest::newRow("short fmt") << riff(chunk("fmt ", "12345678") + chunk("data", four))
                               << QStringLiteral("fmt chunk too short (8 bytes)");
    QTest::newRow("ADPCM") << riff(chunk("fmt ", fmtBody(2, 1, 8000, 4, 256)) + chunk("data", four))
                           << QStringLiteral("unsupported encoding (format tag 2)");
    QTest::newRow("mu-law") << riff(chunk("fmt ", fmtBody(7, 1, 8000, 8)) + chunk("data", four))
                            << QStringLiteral("unsupported encoding (format tag 7)");
    QTest::newRow("12-bit") << riff(chunk("fmt ", fmtBody(1, 1, 8000, 12, 2)) + chunk("data", four))
                            << QStringLiteral("unsupported PCM sample size (12 bits)");
    QTest::newRow("64-bit float") << riff(chunk("fmt ", fmtBody(3, 1, 8000, 64)) + chunk("data", four))
                                  << QStringLiteral("unsupported float sample size (64 bits)");
    QTest::newRow("no channels") << riff(chunk("fmt ", fmtBody(1, 0, 8000, 16, 2)) + chunk("data", four))
                                 << QStringLiteral("unsupported channel count 0");
    QTest::newRow("9 channels") << riff(chunk("fmt ", fmtBody(1, 9, 8000, 16)) + chunk("data", four))
                                << QStringLiteral("unsupported channel count 9");
    QTest::newRow("rate 0") << riff(chunk("fmt ", fmtBody(1, 1, 0, 16)) + chunk("data", four))
                            << QStringLiteral("unsupported sample rate 0");
    QTest::newRow("block alignment") << riff(chunk("fmt ", fmtBody(1, 2, 8000, 16, 2)) + chunk("data", four))
                                     << QStringLiteral("block alignment 2 does not match 2 channels of 16 bits");
    QTest::newRow("extensible too short") << riff(chunk("fmt ", fmtBody(0xFFFE, 1, 8000, 16)) + chunk("data", four))
                                          << QStringLiteral("extensible fmt chunk too short");
    QTest::newRow("extensible, other GUID")
        << riff(chunk("fmt ", extensible(1, 1, 8000, 16, "ABCDEFGHIJKLMN")) + chunk("data", four))
        << QStringLiteral("unsupported encoding (extensible sub-format is not PCM or float)");
    QTest::newRow("extensible, other tag") << riff(chunk("fmt ", extensible(2, 1, 8000, 16)) + chunk("data", four))
                                           << QStringLiteral("unsupported encoding (format tag 2)");
}

void TestWavFile::refuses()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, reason);
    const WavFile::Decoded decoded = WavFile::decode(file);
    QVERIFY(!decoded.sound);
    QCOMPARE(decoded.error, reason);
}

void TestWavFile::converts_data()
{
    QTest::addColumn<QByteArray>("samples");
    QTest::addColumn<SampleFormat>("from");
    QTest::addColumn<SampleFormat>("to");
    QTest::addColumn<QByteArray>("expected");

    const auto f32 = [](std::initializer_list<float> values) {
        QByteArray out;
        for (float v : values) {
            QByteArray b(4, '\0');
            qToLittleEndian(v, b.data());
            out += b;
        }
        return out;
    };
    QTest::newRow("24 to 32 keeps every bit") << QByteArray::fromHex("563412"
                                                                     "ffffff"
                                                                     "000080")
                                              << SampleFormat::Int24 << SampleFormat::Int32
                                              << QByteArray::fromHex("00563412"
                                                                     "00ffffff"
                                                                     "00000080");
    QTest::newRow("8 to 16") << QByteArray::fromHex("00"
                                                    "80"
                                                    "ff")
                             << SampleFormat::UInt8 << SampleFormat::Int16
                             << QByteArray::fromHex("0080"
                                                    "0000"
                                                    "007f");
    QTest::newRow("16 to float") << QByteArray::fromHex("0080"
                                                        "0000"
                                                        "0040")
                                 << SampleFormat::Int16 << SampleFormat::Float32 << f32({-1.0f, 0.0f, 0.5f});
    QTest::newRow("float to 16, clipped, NaN silent")
        << f32({2.0f, -2.0f, 0.5f, std::numeric_limits<float>::quiet_NaN()}) << SampleFormat::Float32
        << SampleFormat::Int16
        << QByteArray::fromHex("ff7f"
                               "0080"
                               "0040"
                               "0000");
    QTest::newRow("32 to 16") << QByteArray::fromHex("00007f7f"
                                                     "00000080")
                              << SampleFormat::Int32 << SampleFormat::Int16
                              << QByteArray::fromHex("7f7f"
                                                     "0080");
    QTest::newRow("same format, partial sample dropped") << QByteArray::fromHex("01020304ff") << SampleFormat::Int16
                                                         << SampleFormat::Int16 << QByteArray::fromHex("01020304");
}

void TestWavFile::converts()
{
    QFETCH(QByteArray, samples);
    QFETCH(SampleFormat, from);
    QFETCH(SampleFormat, to);
    QFETCH(QByteArray, expected);
    QCOMPARE(WavFile::convertSamples(samples, from, to).toHex(), expected.toHex());
}

QTEST_GUILESS_MAIN(TestWavFile)
#include "tst_wavfile.moc"
