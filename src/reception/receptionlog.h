// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#pragma once

#include "frame/commandframe.h"

#include <QLoggingCategory>

// "quorvantel.reception": info and above on by default, debug off; QT_LOGGING_RULES switches it.
Q_DECLARE_LOGGING_CATEGORY(lcReception)

class ReceptionLog
{
public:
    ReceptionLog() = delete;

    // The log line of a judged arrival, built whole: a flood of refused frames writes one line each, so
    // the line costs one string instead of a stream of pieces. FRAME is what arrived, up to a keyed
    // frame's length (51), as quoted text, so that `quorvantel-tx decode` can explain it, every byte outside printable
    // ASCII (and the quote and backslash) escaped as \xNN, so a peer can never break or forge a log line;
    // a longer arrival shows as (not shown).
    //   arrival from ADDRESS N bytes: refused, CHECK - "FRAME"
    //   arrival from ADDRESS N bytes: accepted, remote R channel C next code K - "FRAME"
    //   arrival from ADDRESS N bytes: accepted keyed, remote R channel C next code K - "FRAME"
    // A refusal after a right MAC adds "(right MAC)" to CHECK; a plain frame for a keyed remote reads
    // "downgrade attempt, plain frame for keyed remote R".
    static QString arrivalLine(const QString &source, int bytesTotal, const CommandFrame::Verdict &verdict,
                               const QString &received);

    // The line of an arrival that the back-off refused without looking at its code:
    //   arrival from ADDRESS N bytes: refused unjudged, backing off - "FRAME"
    static QString heldBackLine(const QString &source, int bytesTotal, const QString &received);
};
