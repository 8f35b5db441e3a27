// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#pragma once

#include <QString>

// Identity of the program as the user sees it: title, version text, copyright.
class AppInfo
{
public:
    AppInfo() = delete;

    static inline const QString Title = QStringLiteral("Quorvantel Rolling Code");
    static inline const QString WindowCaption = QStringLiteral("Quorvantel");
    static inline const QString Copyright = QStringLiteral("Copyright (C) 2026 Quorvantel");
    static inline const QString ContactEMail = QStringLiteral("info@quorvantel.example");

    // Major, ".", minor and the revision written straight after the minor number: 1.0.0 gives "1.00",
    // 1.2.15 gives "1.215". Stored files and peers never see it; only the window, the tip and About do.
    static QString versionText(int major, int minor, int revision);

    // The version of this build.
    static QString versionText();
};
