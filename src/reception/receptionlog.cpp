#include "reception/receptionlog.h"

Q_LOGGING_CATEGORY(lcReception, "quorvantel.reception", QtInfoMsg)
