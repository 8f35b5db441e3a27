// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#pragma once

#include "settings/initext.h"

#include <QString>

#include <cstdint>

class SettingsPlace;

// The settings file as one object: its text is read and parsed once, values are read and set in
// memory, and commit() replaces the file once, atomically and durably. A user action that changes
// many values is one transaction: a crash or a full disk leaves the old file or the new one, never
// half a save.
class SettingsFile
{
public:
    // Reads the file at path; a missing file reads as empty.
    explicit SettingsFile(QString path);
    // The same for the settings file start-up chose, through the folder held for it; commit() makes
    // that folder first where it may be made. place outlives this object.
    explicit SettingsFile(SettingsPlace &place);

    const QString &path() const { return m_path; }

    // False when the file exists but could not be read whole: every read then gives its default,
    // and commit() refuses, since the lines that could not be read would be lost.
    bool isReadable() const { return m_readable; }

    // The stored value (at most 254 characters) or defaultValue, cut likewise, when missing.
    QString value(const QString &section, const QString &key, const QString &defaultValue = {}) const;

    // Sets the value in memory. False, and nothing changed, when section and key could not read back
    // as themselves (IniText::isStorable).
    bool setValue(const QString &section, const QString &key, const QString &value);

    bool isDirty() const { return m_dirty; }

    // Writes the changes with one durable replace; true when there was nothing to write or the file
    // now holds them. A failure is logged with its reason and leaves the file and the changes as they were.
    bool commit();

    // Durable replaces done through this object: the tests and the bench count them.
    std::uint64_t replaceCount() const { return m_replaces; }

private:
    SettingsFile(QString path, SettingsPlace *place);

    QString m_path;
    SettingsPlace *m_place = nullptr; // the chosen settings file's, when this is that file
    std::uint64_t m_replaces = 0;
    IniText::Document m_document;
    bool m_readable = true;
    bool m_dirty = false;
};
