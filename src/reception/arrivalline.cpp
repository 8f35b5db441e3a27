#include "reception/receptionlog.h"

#include <array>

namespace ReceptionLog {

namespace {

void appendShown(QString &line, const QString &received)
{
    constexpr qsizetype MaxShown = 2 * CommandFrame::Length;
    if (received.size() > MaxShown) {
        line += u"(not shown)";
        return;
    }
    static constexpr char16_t Hex[] = u"0123456789abcdef";
    // Worst case every character escaped as \xNN, plus the quotes; written here and appended once.
    std::array<char16_t, 4 * MaxShown + 2> shown;
    qsizetype length = 0;
    shown[length++] = u'"';
    for (const QChar c : received) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x7F && u != u'"' && u != u'\\') {
            shown[length++] = u;
        } else {
            // The socket's bytes arrive one character each, so nothing is above 0xFF; anything that
            // ever were would show as \xff rather than break the line.
            const char16_t byte = u > 0xFF ? 0xFF : u;
            shown[length++] = u'\\';
            shown[length++] = u'x';
            shown[length++] = Hex[byte >> 4];
            shown[length++] = Hex[byte & 0xF];
        }
    }
    shown[length++] = u'"';
    line.append(reinterpret_cast<const QChar *>(shown.data()), length);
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

QString arrivalLine(const QString &source, int bytesTotal, const CommandFrame::Verdict &verdict,
                    const QString &received)
{
    QString line = lineStart(source, bytesTotal);
    if (verdict.accepted()) {
        line += u" bytes: accepted, remote ";
        line += QString::number(verdict.fields.remoteIndex);
        line += u" channel ";
        line += QString::number(verdict.fields.channel + 1);
        line += u" next code ";
        line += QString::number(verdict.nextCode);
    } else {
        line += u" bytes: refused, ";
        line += QLatin1String(CommandFrame::outcomeName(verdict.outcome));
    }
    line += u" - ";
    appendShown(line, received);
    return line;
}

QString heldBackLine(const QString &source, int bytesTotal, const QString &received)
{
    QString line = lineStart(source, bytesTotal);
    line += u" bytes: refused unjudged, backing off - ";
    appendShown(line, received);
    return line;
}

} // namespace ReceptionLog
