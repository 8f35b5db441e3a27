#pragma once

#include <QLoggingCategory>

// "quorvantel.settings": info and above on by default, debug off; QT_LOGGING_RULES switches it.
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
