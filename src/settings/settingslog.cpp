#include "settings/settingslog.h"

Q_LOGGING_CATEGORY(lcSettings, "quorvantel.settings", QtInfoMsg)
