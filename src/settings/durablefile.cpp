// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "settings/durablefile.h"

#include "settings/settingsplace.h"

#include <utility>

namespace {

// The folder that holds the file and the file's name there: the one held since start-up for the
// chosen settings file, else one opened now for this call.
struct Place {
    const SettingsFolder *held = nullptr;
    SettingsFolder opened;
    QString name;
    QString error; // when neither: why the file has no place

    const SettingsFolder *folder() const
    {
        if (held)
            return held;
        return error.isEmpty() ? &opened : nullptr;
    }
};

Place find(const QString &path)
{
    SettingsFolder::ForFile opened = SettingsFolder::openFor(path);
    Place place;
    place.opened = std::move(opened.folder);
    place.name = opened.name;
    place.error = opened.error;
    return place;
}

Place find(SettingsPlace &settings)
{
    const SettingsPlace::HeldFolder held = settings.settingsFile();
    Place place;
    place.held = held.folder;
    place.name = held.name;
    place.error = held.error;
    return place;
}

DurableFile::ReadResult readAt(const Place &place)
{
    const SettingsFolder *folder = place.folder();
    if (!folder)
        return {DurableFile::ReadResult::Status::Failed, {}, place.error};
    return folder->read(place.name);
}

DurableFile::Result replaceAt(const Place &place, const QByteArray &data)
{
    const SettingsFolder *folder = place.folder();
    if (!folder)
        return {false, false, place.error};
    return folder->replace(place.name, data);
}

} // namespace

DurableFile::ReadResult DurableFile::read(const QString &path)
{
    return readAt(find(path));
}

DurableFile::Result DurableFile::replace(const QString &path, const QByteArray &data)
{
    return replaceAt(find(path), data);
}

DurableFile::ReadResult DurableFile::read(SettingsPlace &place)
{
    return readAt(find(place));
}

DurableFile::Result DurableFile::replace(SettingsPlace &place, const QByteArray &data)
{
    return replaceAt(find(place), data);
}
