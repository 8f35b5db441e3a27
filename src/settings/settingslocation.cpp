// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "settings/settingslocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString configHome(const SettingsLocation::Inputs &inputs)
{
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the base directory rules ask.
    if (!inputs.xdgConfigHome.isEmpty() && QDir::isAbsolutePath(inputs.xdgConfigHome))
        return QDir::cleanPath(inputs.xdgConfigHome);
    if (!inputs.home.isEmpty() && QDir::isAbsolutePath(inputs.home))
        return QDir::cleanPath(inputs.home + QStringLiteral("/.config"));
    return QString();
}

} // namespace

QString SettingsLocation::portablePath(const QString &applicationDir, const QString &baseName)
{
    return applicationDir + QLatin1Char('/') + baseName + QStringLiteral(".ini");
}

bool SettingsLocation::runsInstalled(const Inputs &inputs)
{
    return !inputs.installedBinDir.isEmpty() && !inputs.applicationDir.isEmpty() &&
           QDir::cleanPath(inputs.applicationDir) == QDir::cleanPath(inputs.installedBinDir);
}

QString SettingsLocation::resolve(const Inputs &inputs, const QString &explicitPath)
{
    if (!explicitPath.isEmpty())
        return QFileInfo(explicitPath).absoluteFilePath();
    const QString beside = portablePath(inputs.applicationDir, FileBaseName);
    if (inputs.fileBesideExecutable || !runsInstalled(inputs))
        return beside;
    const QString config = configHome(inputs);
    // Without any home there is no user folder to use: beside the executable is all that is left.
    if (config.isEmpty())
        return beside;
    return config + QLatin1Char('/') + ConfigFolderName + QLatin1Char('/') + FileBaseName + QStringLiteral(".ini");
}

SettingsLocation::Inputs SettingsLocation::currentInputs()
{
    Inputs inputs;
    inputs.applicationDir = QCoreApplication::applicationDirPath();
#ifdef QUORVANTEL_INSTALLED_BINDIR
    // The executable's folder comes with symbolic links resolved; so must the one it is compared with.
    const QString bin = QStringLiteral(QUORVANTEL_INSTALLED_BINDIR);
    const QString canonical = QFileInfo(bin).canonicalFilePath();
    inputs.installedBinDir = canonical.isEmpty() ? bin : canonical;
#endif
    inputs.xdgConfigHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    inputs.home = qEnvironmentVariable("HOME");
    inputs.fileBesideExecutable = QFileInfo::exists(portablePath(inputs.applicationDir, FileBaseName));
    return inputs;
}
