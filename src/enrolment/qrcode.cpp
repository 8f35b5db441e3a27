// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#include "enrolment/qrcode.h"

#include <qrencode.h>

#include <memory>

std::optional<QrCode::Matrix> QrCode::encode(const QByteArray &data)
{
    // An empty text, or one with a NUL that would cut the C string short, gives no symbol.
    if (data.isEmpty() || data.contains('\0'))
        return std::nullopt; // the library takes a C string
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(data.constData(), 0, QR_ECLEVEL_M), &QRcode_free);
    // A width of 0 or less would make the square empty or its size negative.
    if (!code || code->width <= 0)
        return std::nullopt;
    Matrix matrix;
    matrix.size = code->width;
    const std::size_t count = static_cast<std::size_t>(code->width) * static_cast<std::size_t>(code->width);
    matrix.darkModules.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        matrix.darkModules[i] = (code->data[i] & 1) != 0; // the lowest bit is the module's colour
    return matrix;
}

QString QrCode::terminalText(const Matrix &matrix, bool inverted, int quietZone)
{
    // Index: upper module drawn (1) | lower module drawn (2).
    static constexpr char16_t Blocks[] = {u' ', u'\u2580', u'\u2584', u'\u2588'};
    // With size 21 and the usual quiet zone of 4, x and y run from -4 to 24: 29 columns and 15
    // lines.
    const int first = -quietZone;
    const int end = matrix.size + quietZone;
    // Not inverted, the light modules, quiet zone included, are the ones drawn.
    const auto drawn = [&](int x, int y) { return matrix.isDark(x, y) == inverted; };
    QString text;
    text.reserve((end - first + 1) * ((end - first + 1) / 2 + 1));
    for (int y = first; y < end; y += 2) {
        for (int x = first; x < end; ++x) {
            const bool upper = drawn(x, y);
            // With an odd row count, the last line has no lower row and draws its lower half
            // blank.
            const bool lower = y + 1 < end && drawn(x, y + 1);
            text += QChar(Blocks[(upper ? 1 : 0) | (lower ? 2 : 0)]);
        }
        text += QLatin1Char('\n');
    }
    return text;
}
