// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "reception/receptionlog.h"

#include "frame/keyedframe.h"
#include "settings/logtext.h"

namespace {

void appendShown(QString &line, const QString &received)
{
    // A keyed frame whole, so that `quorvantel-tx decode --key` can check it; its MAC gives nothing
    // away (only the key makes one).
    constexpr qsizetype MaxShown = KeyedFrame::Length;
    if (received.size() > MaxShown) {
        line += u"(not shown)";
        return;
    }
    // The socket's bytes arrive one character each, so the line reads back to exactly the bytes.
    line += u'"';
    line += LogText::escaped(received);
    line += u'"';
}

QString lineStart(const QString &source, int bytesTotal)
{
    QString line;
    line.reserve(160);
    line += u"arrival from ";
    line += source;
    line += u' ';
    line += QString::number(bytesTotal);
    return line;
}

} // namespace

QString ReceptionLog::arrivalLine(const QString &source, int bytesTotal, const CommandFrame::Verdict &verdict,
                                  const QString &received)
{
    QString line = lineStart(source, bytesTotal);
    if (verdict.accepted()) {
        line += verdict.keyed ? QLatin1String(" bytes: accepted keyed, remote ")
                              : QLatin1String(" bytes: accepted, remote ");
        line += QString::number(verdict.fields.remoteIndex);
        line += u" channel ";
        line += QString::number(verdict.fields.channel + 1);
        line += u" next code ";
        line += QString::number(verdict.nextCode);
    } else {
        line += u" bytes: refused, ";
        if (verdict.outcome == CommandFrame::Outcome::PlainFrameForKeyedRemote) {
            line += u"downgrade attempt, plain frame for keyed remote ";
            line += QString::number(verdict.fields.remoteIndex);
        } else
            line += QLatin1String(CommandFrame::outcomeName(verdict.outcome));
        if (verdict.macVerified)
            line += u" (right MAC)";
    }
    line += u" - ";
    appendShown(line, received);
    return line;
}

QString ReceptionLog::heldBackLine(const QString &source, int bytesTotal, const QString &received)
{
    QString line = lineStart(source, bytesTotal);
    line += u" bytes: refused unjudged, backing off - ";
    appendShown(line, received);
    return line;
}
