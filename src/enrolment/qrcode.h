// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// A QR code of a text, as a square of modules, drawn by libqrencode; and its drawing in a terminal.
class QrCode
{
public:
    QrCode() = delete;

    struct Matrix {
        int size = 0;                  // modules per side, without the quiet zone
        std::vector<bool> darkModules; // row by row, size * size

        // False outside the symbol: the quiet zone around it is light.
        bool isDark(int x, int y) const
        {
            return x >= 0 && y >= 0 && x < size && y < size &&
                   darkModules[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                               static_cast<std::size_t>(x)];
        }

        friend bool operator==(const Matrix &, const Matrix &) = default;
    };

    // The symbol for these bytes (8-bit mode, error correction level M, the smallest version that holds
    // them); nullopt when they do not fit or the library fails.
    static std::optional<Matrix> encode(const QByteArray &data);

    static constexpr int QuietZone = 4; // modules of light border that readers expect

    // The symbol in UTF-8 half blocks, two rows of modules per line of text, with its quiet zone. The light
    // modules are drawn (in the terminal's text colour) and the dark ones left blank, so on the usual
    // light-on-dark terminal the code reads dark on light, as cameras expect; inverted swaps them for
    // dark-on-light terminals. Every line has the same length and ends in a newline.
    static QString terminalText(const Matrix &matrix, bool inverted = false, int quietZone = QuietZone);
};
