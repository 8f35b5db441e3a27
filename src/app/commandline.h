#pragma once

#include <QStringList>

#include <optional>

// The receiver's command line: --help, --version and --settings FILE.
namespace CommandLine {

// Reads the arguments (the program's name first) and chooses the settings file for the whole
// program. A value means the program ends at once with that status: help or version shown (0), or a
// wrong argument explained on standard error (1). Needs the application object. A settingsBaseName
// names the settings file in place of the executable's name, so that the headless service and the
// desktop program share one file.
std::optional<int> apply(const QStringList &arguments, const QString &settingsBaseName = {});

} // namespace CommandLine
