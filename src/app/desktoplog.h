// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#pragma once

#include <QLoggingCategory>

// "quorvantel.desktop": info and above on by default, debug off; QT_LOGGING_RULES switches it.
Q_DECLARE_LOGGING_CATEGORY(lcDesktop)

class DesktopLog
{
public:
    DesktopLog() = delete;

    // Writes every log line of the process as Qt does by default, "category: message" (the message
    // alone for the default category) on standard error, but with one write of its own: a flood of
    // refused frames logs a line each, and Qt's formatting of each was most of its cost. A format set in
    // QT_MESSAGE_PATTERN, and fatal messages, are left to Qt.
    static void installLineWriter();
};
