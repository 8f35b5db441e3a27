#pragma once

#include <QLoggingCategory>

// "quorvantel.reception": info and above on by default, debug off; QT_LOGGING_RULES switches it.
Q_DECLARE_LOGGING_CATEGORY(lcReception)

namespace ReceptionLog {

// What the log shows of an arrival: one of up to two frames' length as quoted text, so that
// `quorvantel-tx decode` can explain it, every byte outside printable ASCII (and the quote and
// backslash) escaped as \xNN, so a peer can never break or forge a log line; a longer one not at all.
QString shownArrival(const QString &received);

} // namespace ReceptionLog
