// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#include "settings/logtext.h"

// Each UTF-16 unit is looked at once, and a valid surrogate pair is taken as two. The reserve
// leaves room for a few escapes.
QString LogText::escaped(QStringView text)
{
    static constexpr char16_t Hex[] = u"0123456789abcdef";
    QString shown;
    shown.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u >= 0x20 && u < 0x7F && u != u'"' && u != u'\\') {
            shown += QChar(u);
            continue;
        }
        // Any other unit up to 0xFF becomes \x and two lowercase hex digits: LF (0x0A) gives
        // "\x0a", a double quote "\x22".
        if (u <= 0xFF) {
            const char16_t escape[] = {u'\\', u'x', Hex[u >> 4], Hex[u & 0xF]};
            shown.append(reinterpret_cast<const QChar *>(escape), 4);
            continue;
        }
        char32_t code = u;
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            code = QChar::surrogateToUcs4(u, text[++i].unicode());
        shown += QStringLiteral("\\u{%1}").arg(static_cast<uint>(code), 0, 16);
    }
    return shown;
}
