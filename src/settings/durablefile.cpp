// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "settings/durablefile.h"

#include "settings/settingslocation.h"

namespace DurableFile {

namespace {

// The folder that holds path and the file's name there: the one held since start-up for the chosen
// settings file, else one opened now for this call.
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
    Place place;
    const SettingsLocation::HeldFolder held = SettingsLocation::heldFolderFor(path);
    if (held.folder || !held.error.isEmpty()) {
        place.held = held.folder;
        place.name = held.name;
        place.error = held.error;
        return place;
    }
    const SettingsFolder::Location location = SettingsFolder::locate(path);
    place.error = location.error;
    if (location.error.isEmpty()) {
        place.opened = SettingsFolder::open(location.folder);
        place.name = location.name;
    }
    return place;
}

} // namespace

ReadResult read(const QString &path)
{
    const Place place = find(path);
    const SettingsFolder *folder = place.folder();
    if (!folder)
        return {ReadResult::Status::Failed, {}, place.error};
    return folder->read(place.name);
}

Result replace(const QString &path, const QByteArray &data)
{
    const Place place = find(path);
    const SettingsFolder *folder = place.folder();
    if (!folder)
        return {false, false, place.error};
    return folder->replace(place.name, data);
}

} // namespace DurableFile
