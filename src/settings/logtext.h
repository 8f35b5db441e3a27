// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#pragma once

#include <QString>
#include <QStringView>

// Text from outside on its way into the log: a peer's bytes, a web page's texts, a path or a value
// of the settings file. Whoever wrote it must never break a log line, start a new one, move the
// cursor or forge what follows.
class LogText
{
public:
    LogText() = delete;

    // text with printable ASCII as it is and everything else escaped: the double quote, the backslash,
    // control characters and every character above ASCII, \xNN up to U+00FF and \u{N...} beyond (a
    // pair of surrogates as its one character, a lone one as itself). Bytes carried one per character
    // (Latin-1, as the socket hands them over) thus read back to exactly the bytes that came.
    static QString escaped(QStringView text);
};
