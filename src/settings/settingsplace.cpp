// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "settings/settingsplace.h"

#include "settings/logtext.h"
#include "settings/settingslog.h"

#include <QDir>
#include <QFileInfo>

// Each place locates its file once, here. An empty file leaves the location and folder empty, so
// every later call returns early. A folder that does not exist yet stays closed here, and
// besideSettings tries to open it again.
SettingsPlace::SettingsPlace(QString file, bool createFolder) : m_file(std::move(file)), m_createFolder(createFolder)
{
    if (m_file.isEmpty())
        return;
    m_location = SettingsFolder::locate(m_file);
    if (m_location.error.isEmpty() && QFileInfo::exists(m_location.folder))
        m_folder = SettingsFolder::open(m_location.folder);
}

QString SettingsPlace::resolvedFile() const
{
    // When locate() failed, the location fields are not used, so this falls back to the path as
    // given, made absolute.
    return m_location.error.isEmpty() ? QDir(m_location.folder).filePath(m_location.name)
                                      : QFileInfo(m_file).absoluteFilePath();
}

QString SettingsPlace::startupRefusal() const
{
    if (m_file.isEmpty())
        return {};
    if (!m_location.error.isEmpty())
        return QStringLiteral(
                   "the settings file %1 cannot be used: %2. Name the file itself, or a link its owner made.")
            .arg(m_file, m_location.error);
    // A folder that is not open is left for now: besideSettings examines it when the first write
    // needs it.
    if (!m_folder.isOpen())
        return {}; // made by the first write, and examined then
    const QString others = m_folder.whoElseCanWrite();
    if (others.isEmpty())
        return {};
    return QStringLiteral("the settings folder %1 can be written by %2, who could swap the settings file for a "
                          "link between the receiver's steps: not starting. Run the receiver as the user it "
                          "serves (with the capability cap_net_bind_service for a port below 1024), or move the "
                          "settings file to a folder that only root can write.")
        .arg(m_location.folder, others);
}

SettingsPlace::HeldFolder SettingsPlace::settingsFile()
{
    return besideSettings(m_location.name);
}

SettingsPlace::HeldFolder SettingsPlace::besideSettings(const QString &name)
{
    if (m_file.isEmpty())
        return {nullptr, {}, QStringLiteral("no settings file chosen")};
    if (!m_location.error.isEmpty())
        return {nullptr, {}, m_location.error};
    // While the folder is closed, each call tries to open it again. The reset makes the next block
    // examine any folder that opens here.
    if (!m_folder.isOpen()) {
        m_folder = SettingsFolder::open(m_location.folder);
        m_checked = false;
    }
    if (m_folder.isOpen() && !m_checked) {
        // A folder made or found after start-up is examined when it is first used.
        const QString others = m_folder.whoElseCanWrite();
        if (!others.isEmpty()) {
            // Dropping the folder on refusal means the next call reopens it and examines it again,
            // rather than reusing a folder once refused.
            m_folder = SettingsFolder();
            return {nullptr,
                    {},
                    QStringLiteral("the settings folder %1 can be written by %2").arg(m_location.folder, others)};
        }
        m_checked = true;
    }
    // The pointer is to this object's own member, so it is only good while this SettingsPlace
    // lives.
    return {&m_folder, name, {}};
}

void SettingsPlace::prepareFolder() const
{
    if (!m_createFolder)
        return;
    const QString &folder = m_location.folder;
    // An empty folder, which is what a failed locate() leaves, skips the whole step. A failed
    // mkpath only warns, and the write that follows then fails on its own.
    if (!folder.isEmpty() && !QFileInfo::exists(folder) && !QDir().mkpath(folder))
        qCWarning(lcSettings).noquote() << "cannot create the settings folder" << LogText::escaped(folder);
}
