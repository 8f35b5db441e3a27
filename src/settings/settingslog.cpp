// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "settings/settingslog.h"

Q_LOGGING_CATEGORY(lcSettings, "quorvantel.settings", QtInfoMsg)
