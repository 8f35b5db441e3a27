// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#pragma once

#include <QStringList>

#include <memory>
#include <optional>

class SettingsPlace;

// The receiver's command line: --help, --version and --settings FILE.
namespace CommandLine {

// What the command line decided: end at once, or run on the settings file it chose.
struct Decision {
    // The program ends at once with this status: help or version shown (0), a wrong argument
    // explained on standard error (1), a settings file that must not be used (1), a key changed.
    std::optional<int> exitCode;
    // Otherwise the settings file for the whole program, its folder held open: the program owns it
    // and hands it to whatever reads or writes the settings and keys files.
    std::shared_ptr<SettingsPlace> settings;
};

// Reads the arguments (the program's name first) and chooses the settings file. Needs the
// application object. Both programs, the desktop one and the headless service, share the one
// settings file.
Decision apply(const QStringList &arguments);

} // namespace CommandLine
