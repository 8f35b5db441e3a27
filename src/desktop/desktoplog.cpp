/*
 * Defines the lcDesktop logging category, which logs info messages and above by default.
 */
#include "desktop/desktoplog.h"

Q_LOGGING_CATEGORY(lcDesktop, "quorvantel.desktop", QtInfoMsg)
