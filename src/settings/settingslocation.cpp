// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "settings/settingslocation.h"

#include "settings/logtext.h"
#include "settings/settingslog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace SettingsLocation {

namespace {

struct Chosen {
    QString file;
    bool createFolder = false;
    SettingsFolder::Location location; // where file led at start-up
    SettingsFolder folder;             // its folder, opened once it exists
    bool checked = false;              // folder examined since it was opened
};

Chosen &chosen()
{
    static Chosen current;
    return current;
}

QString configHome(const Inputs &inputs)
{
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the base directory rules ask.
    if (!inputs.xdgConfigHome.isEmpty() && QDir::isAbsolutePath(inputs.xdgConfigHome))
        return QDir::cleanPath(inputs.xdgConfigHome);
    if (!inputs.home.isEmpty() && QDir::isAbsolutePath(inputs.home))
        return QDir::cleanPath(inputs.home + QStringLiteral("/.config"));
    return QString();
}

} // namespace

QString portablePath(const QString &applicationDir, const QString &baseName)
{
    return applicationDir + QLatin1Char('/') + baseName + QStringLiteral(".ini");
}

bool runsInstalled(const Inputs &inputs)
{
    return !inputs.installedBinDir.isEmpty() && !inputs.applicationDir.isEmpty() &&
           QDir::cleanPath(inputs.applicationDir) == QDir::cleanPath(inputs.installedBinDir);
}

QString resolve(const Inputs &inputs, const QString &explicitPath)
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

Inputs currentInputs()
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

void setCurrentFile(const QString &path, bool createFolder)
{
    Chosen &current = chosen();
    current = Chosen{path, createFolder, {}, {}, false};
    if (path.isEmpty())
        return;
    current.location = SettingsFolder::locate(path);
    if (current.location.error.isEmpty() && QFileInfo::exists(current.location.folder))
        current.folder = SettingsFolder::open(current.location.folder);
}

QString currentFile()
{
    return chosen().file;
}

QString startupRefusal()
{
    const Chosen &current = chosen();
    if (current.file.isEmpty())
        return {};
    if (!current.location.error.isEmpty())
        return QStringLiteral(
                   "the settings file %1 cannot be used: %2. Name the file itself, or a link its owner made.")
            .arg(current.file, current.location.error);
    if (!current.folder.isOpen())
        return {}; // made by the first write, and examined then
    const QString others = current.folder.whoElseCanWrite();
    if (others.isEmpty())
        return {};
    return QStringLiteral("the settings folder %1 can be written by %2, who could swap the settings file for a "
                          "link between the receiver's steps: not starting. Run the receiver as the user it "
                          "serves (with the capability cap_net_bind_service for a port below 1024), or move the "
                          "settings file to a folder that only root can write.")
        .arg(current.location.folder, others);
}

HeldFolder heldFolderFor(const QString &file)
{
    if (file.isEmpty() || file != chosen().file)
        return {};
    return besideSettings(chosen().location.name);
}

HeldFolder besideSettings(const QString &name)
{
    Chosen &current = chosen();
    if (current.file.isEmpty())
        return {nullptr, {}, QStringLiteral("no settings file chosen")};
    if (!current.location.error.isEmpty())
        return {nullptr, {}, current.location.error};
    if (!current.folder.isOpen()) {
        current.folder = SettingsFolder::open(current.location.folder);
        current.checked = false;
    }
    if (current.folder.isOpen() && !current.checked) {
        // A folder made or found after start-up is examined when it is first used.
        const QString others = current.folder.whoElseCanWrite();
        if (!others.isEmpty()) {
            current.folder = SettingsFolder();
            return {nullptr,
                    {},
                    QStringLiteral("the settings folder %1 can be written by %2").arg(current.location.folder, others)};
        }
        current.checked = true;
    }
    return {&current.folder, name, {}};
}

void prepareFolderFor(const QString &file)
{
    if (!chosen().createFolder || file != chosen().file)
        return;
    const QString folder = chosen().location.folder;
    if (!folder.isEmpty() && !QFileInfo::exists(folder) && !QDir().mkpath(folder))
        qCWarning(lcSettings).noquote() << "cannot create the settings folder" << LogText::escaped(folder);
}

} // namespace SettingsLocation
