#pragma once

#include <QLoggingCategory>

// "quorvantel.netinfo": info and above on by default, debug off; QT_LOGGING_RULES switches it.
Q_DECLARE_LOGGING_CATEGORY(lcNetinfo)
