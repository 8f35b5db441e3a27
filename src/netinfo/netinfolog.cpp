#include "netinfo/netinfolog.h"

Q_LOGGING_CATEGORY(lcNetinfo, "quorvantel.netinfo", QtInfoMsg)
