// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#pragma once

#include <QStringList>

#include <optional>

// The receiver's command line: --help, --version and --settings FILE.
namespace CommandLine {

// Reads the arguments (the program's name first) and chooses the settings file for the whole
// program. A value means the program ends at once with that status: help or version shown (0), or a
// wrong argument explained on standard error (1). Needs the application object. Both programs, the
// desktop one and the headless service, share the one settings file.
std::optional<int> apply(const QStringList &arguments);

} // namespace CommandLine
