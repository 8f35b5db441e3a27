// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Whether the desktop session starts the program: its XDG autostart entry, only ever read.
namespace TrayIcon {

// The autostart entry for the executable: <config>/autostart/<name>.desktop, where <config> is
// xdgConfigHome when it is an absolute path and <home>/.config otherwise. Empty for a name that is
// not a plain file name.
QString autostartEntryPath(const QString &executableBaseName, const QString &xdgConfigHome, const QString &home);

// The Exec value of the [Desktop Entry] group of a desktop entry's text, trimmed; nothing when the
// group or the key is missing.
std::optional<QString> desktopEntryExec(QStringView text);

// Whether the session starts the program: the autostart entry named after the executable exists
// and its Exec value is not empty. Any error means no. Only ever read.
bool startsWithSession(const QString &executableBaseName);

} // namespace TrayIcon
