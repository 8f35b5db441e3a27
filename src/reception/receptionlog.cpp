// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "reception/receptionlog.h"

Q_LOGGING_CATEGORY(lcReception, "quorvantel.reception", QtInfoMsg)
