// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "settings/settingsfile.h"

#include "settings/durablefile.h"
#include "settings/logtext.h"
#include "settings/settingslog.h"
#include "settings/settingsplace.h"

SettingsFile::SettingsFile(QString path) : SettingsFile(std::move(path), nullptr)
{
}

SettingsFile::SettingsFile(SettingsPlace &place) : SettingsFile(place.file(), &place)
{
}

SettingsFile::SettingsFile(QString path, SettingsPlace *place) : m_path(std::move(path)), m_place(place)
{
    DurableFile::ReadResult read = m_place ? DurableFile::read(*m_place) : DurableFile::read(m_path);
    // The document stays empty and readable, so every read gives its default and the first
    // commit() creates the file.
    if (read.status == DurableFile::ReadResult::Status::Missing)
        return;
    if (read.status == DurableFile::ReadResult::Status::Failed) {
        m_readable = false;
        qCWarning(lcSettings).noquote() << "cannot read the settings file" << LogText::escaped(m_path) << "-"
                                        << LogText::escaped(read.error);
        return;
    }
    m_document = IniText::Document(std::move(read.data));
}

QString SettingsFile::value(const QString &section, const QString &key, const QString &defaultValue) const
{
    // The default is cut here as on the path below, so a caller gets at most 254 characters either
    // way.
    if (!m_readable)
        return IniText::cutToMaxLength(defaultValue);
    return m_document.value(section, key).value_or(IniText::cutToMaxLength(defaultValue));
}

bool SettingsFile::setValue(const QString &section, const QString &key, const QString &value)
{
    if (!m_document.setValue(section, key, value))
        return false;
    // Dirty only on success, so a refused key never leads to a replace.
    m_dirty = true;
    return true;
}

bool SettingsFile::commit()
{
    // No replace and no count, so replaceCount() counts only actions that changed something.
    if (!m_dirty)
        return true;
    if (!m_readable) {
        qCWarning(lcSettings).noquote() << "settings not saved: the file" << LogText::escaped(m_path)
                                        << "could not be read whole";
        return false;
    }
    if (m_place)
        m_place->prepareFolder(); // the user's configuration folder, on the first write
    const QByteArray &text = m_document.text();
    const DurableFile::Result result =
        m_place ? DurableFile::replace(*m_place, text) : DurableFile::replace(m_path, text);
    // m_dirty stays set, so the same changes are written again by the next commit().
    if (!result.written) {
        qCWarning(lcSettings).noquote() << "cannot write the settings file" << LogText::escaped(m_path) << "-"
                                        << LogText::escaped(result.error);
        return false;
    }
    ++m_replaces;
    m_dirty = false;
    // The file was replaced yet the result still carries a reason; the change counts as made and
    // the reason is only logged.
    if (!result.error.isEmpty())
        qCWarning(lcSettings).noquote() << "settings file" << LogText::escaped(m_path) << "written, but"
                                        << LogText::escaped(result.error);
    return true;
}
