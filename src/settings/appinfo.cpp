// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "settings/appinfo.h"

QString AppInfo::versionText(int major, int minor, int revision)
{
    // Each number is written in decimal with no padding, so minor 2 and revision 5 simply join as
    // "25", giving "1.25" for 1.2.5.
    return QString::number(major) + QLatin1Char('.') + QString::number(minor) + QString::number(revision);
}

QString AppInfo::versionText()
{
    return versionText(QUORVANTEL_VERSION_MAJOR, QUORVANTEL_VERSION_MINOR, QUORVANTEL_VERSION_PATCH);
}
