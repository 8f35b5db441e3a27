#include "reception/receptionlog.h"

#include "frame/commandframe.h"

Q_LOGGING_CATEGORY(lcReception, "quorvantel.reception", QtInfoMsg)

namespace ReceptionLog {

QString shownArrival(const QString &received)
{
    constexpr qsizetype MaxShown = 2 * CommandFrame::Length;
    if (received.size() > MaxShown)
        return QStringLiteral("(not shown)");
    QString shown = QStringLiteral("\"");
    for (const QChar c : received) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F && c != u'"' && c != u'\\')
            shown += c;
        else
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
    }
    return shown + QLatin1Char('"');
}

} // namespace ReceptionLog
