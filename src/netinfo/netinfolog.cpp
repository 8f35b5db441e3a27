// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "netinfo/netinfolog.h"

Q_LOGGING_CATEGORY(lcNetinfo, "quorvantel.netinfo", QtInfoMsg)
