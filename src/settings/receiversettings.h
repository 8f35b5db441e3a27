// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#pragma once

#include "settings/receiverkeys.h"

#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class SettingsFile;
class SettingsPlace;

// The remote controls as the settings file keeps them: enabled flags and the code expected next.
struct RemoteTable {
    std::array<bool, ReceiverKeys::RemoteCount> enabled{};
    std::array<std::int32_t, ReceiverKeys::RemoteCount> codes{};
};

// The whole receiver configuration, read from the settings file in one go. The fields the user edits
// stay text as stored (blanks around them removed); the values only the file sets are read into numbers.
struct ReceiverConfiguration {
    QString port;
    QString receiverNumber;
    std::array<QString, 4> channelCommands;
    QString sound;
    QString publicAddressPage;
    int idleTimeoutSeconds = 0;
    int refusalLimit = 0;
    RemoteTable remotes;
};

// The one owner of the settings file. Each user action is one reading or one durable replace of the
// file: a crash or a full disk leaves the old file or the new one, never half an action.
class ReceiverSettings
{
public:
    // place: the settings file start-up chose, read and replaced through the folder held for it.
    explicit ReceiverSettings(std::shared_ptr<SettingsPlace> place);

    // The file of a program that chose none (its tests): the program's folder, "/", the executable
    // name without extension, ".ini".
    static QString defaultPath();
    QString path() const;

    // The page that reports the public address when the file names none (the build's default).
    void setDefaultPublicAddressPage(const QString &url) { m_defaultPublicAddressPage = url; }

    // Start-up: everything at once. previousCodes stand where a stored code is out of range.
    ReceiverConfiguration load(const std::array<std::int32_t, ReceiverKeys::RemoteCount> &previousCodes) const;
    // "Rileggi": the flags and codes again.
    RemoteTable loadRemotes(const std::array<std::int32_t, ReceiverKeys::RemoteCount> &previousCodes) const;

    // "Salva la configurazione": port, channel commands, receiver number and sound as they are given.
    bool saveConfiguration(const ReceiverConfiguration &configuration);
    // "Salva": every enabled flag.
    bool saveEnabled(const std::array<bool, ReceiverKeys::RemoteCount> &enabled);
    // "Inizializza Telecomandi": code 1 for each of the remotes (1..128).
    bool resetCodes(const QList<int> &remotes);
    // An accepted frame: the codes of the remotes given (1..128).
    bool storeCodes(const QMap<int, std::int32_t> &codes);

    // Durable replaces done through this object: one per action that changed the file.
    std::uint64_t replaceCount() const { return m_replaces; }

private:
    bool commit(SettingsFile &settings);

    std::shared_ptr<SettingsPlace> m_place;
    std::uint64_t m_replaces = 0;
    QString m_defaultPublicAddressPage;
};
