// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#include "settings/receiversettings.h"

#include "settings/settingsfile.h"
#include "settings/settingslocation.h"
#include "settings/settingsplace.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

RemoteTable readRemotes(const SettingsFile &settings,
                        const std::array<std::int32_t, ReceiverKeys::RemoteCount> &previousCodes)
{
    // For each of the 128 remotes, the key "001" to "128" is looked up in two sections. A missing
    // flag reads "0", which is disabled. A missing code reads "1". The code from previousCodes at
    // the same index is kept when the stored code does not fit 32 bits.
    RemoteTable table;
    for (int i = 0; i < ReceiverKeys::RemoteCount; ++i) {
        const QString key = ReceiverKeys::remoteKey(i + 1);
        const auto at = static_cast<std::size_t>(i);
        table.enabled[at] = ReceiverKeys::readsAsEnabled(
            settings.value(ReceiverKeys::SectionRemotes, key, ReceiverKeys::RemoteEnabledDefault));
        table.codes[at] = ReceiverKeys::rollingCodeReading(
            settings.value(ReceiverKeys::SectionRollingCode, key, ReceiverKeys::RollingCodeDefault), previousCodes[at]);
    }
    return table;
}

} // namespace

ReceiverSettings::ReceiverSettings(std::shared_ptr<SettingsPlace> place)
    : m_place(std::move(place)),
      m_defaultPublicAddressPage(ReceiverKeys::entry(ReceiverKeys::Key::PublicAddressPage).defaultValue)
{
}

QString ReceiverSettings::defaultPath()
{
    // The settings path is built from the application folder and the executable's complete base
    // name, as SettingsLocation::portablePath arranges it.
    return SettingsLocation::portablePath(QCoreApplication::applicationDirPath(),
                                          QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
}

QString ReceiverSettings::path() const
{
    return m_place->file();
}

bool ReceiverSettings::commit(SettingsFile &settings)
{
    // The file's replace count is added even when the commit fails, and m_replaces adds up over
    // every save made through this object.
    const bool committed = settings.commit();
    m_replaces += settings.replaceCount();
    return committed;
}

ReceiverConfiguration
ReceiverSettings::load(const std::array<std::int32_t, ReceiverKeys::RemoteCount> &previousCodes) const
{
    using Key = ReceiverKeys::Key;
    // Every value of one load is read through this one SettingsFile.
    const SettingsFile settings(*m_place);
    const auto setting = [&settings](Key key) { return ReceiverKeys::read(settings, key); };
    ReceiverConfiguration configuration;
    configuration.port = setting(Key::Port);
    configuration.receiverNumber = setting(Key::ReceiverNumber);
    for (int n = 0; n < 4; ++n)
        configuration.channelCommands[static_cast<std::size_t>(n)] = setting(ReceiverKeys::channelKey(n));
    configuration.sound = setting(Key::Sound);
    const ReceiverKeys::Entry &page = ReceiverKeys::entry(Key::PublicAddressPage);
    // The page is read directly rather than through ReceiverKeys::read, so that the member default
    // applies. It is trimmed the same way.
    configuration.publicAddressPage = settings.value(page.section, page.name, m_defaultPublicAddressPage).trimmed();
    // The time-out and the refusal limit are read into bounded numbers here. Port and receiver
    // number stay text for their callers to read.
    configuration.idleTimeoutSeconds = ReceiverKeys::idleTimeoutFromText(setting(Key::ConnectionTimeout));
    configuration.refusalLimit = ReceiverKeys::refusalLimitFromText(setting(Key::RefusalsPerMinute));
    configuration.remotes = readRemotes(settings, previousCodes);
    return configuration;
}

RemoteTable
ReceiverSettings::loadRemotes(const std::array<std::int32_t, ReceiverKeys::RemoteCount> &previousCodes) const
{
    return readRemotes(SettingsFile(*m_place), previousCodes);
}

bool ReceiverSettings::saveConfiguration(const ReceiverConfiguration &configuration)
{
    using Key = ReceiverKeys::Key;
    // Only port, channels, receiver number and sound are written; page, time-out and refusal limit
    // are left as stored. The results of the single writes are not checked, and only the commit
    // decides the answer.
    SettingsFile settings(*m_place);
    ReceiverKeys::write(settings, Key::Port, configuration.port);
    for (int n = 0; n < 4; ++n)
        ReceiverKeys::write(settings, ReceiverKeys::channelKey(n),
                            configuration.channelCommands[static_cast<std::size_t>(n)]);
    ReceiverKeys::write(settings, Key::ReceiverNumber, configuration.receiverNumber);
    ReceiverKeys::write(settings, Key::Sound, configuration.sound);
    return commit(settings);
}

bool ReceiverSettings::saveEnabled(const std::array<bool, ReceiverKeys::RemoteCount> &enabled)
{
    SettingsFile settings(*m_place);
    // All 128 flags are written on every save, as "1" or "0", so a flag that was missing becomes
    // explicit.
    for (int i = 0; i < ReceiverKeys::RemoteCount; ++i)
        settings.setValue(ReceiverKeys::SectionRemotes, ReceiverKeys::remoteKey(i + 1),
                          enabled[static_cast<std::size_t>(i)] ? QStringLiteral("1") : QStringLiteral("0"));
    return commit(settings);
}

bool ReceiverSettings::resetCodes(const QList<int> &remotes)
{
    SettingsFile settings(*m_place);
    // Each listed remote's code is set back to "1". A remote listed twice is simply set twice.
    for (const int remote : remotes)
        settings.setValue(ReceiverKeys::SectionRollingCode, ReceiverKeys::remoteKey(remote), QStringLiteral("1"));
    return commit(settings);
}

bool ReceiverSettings::storeCodes(const QMap<int, std::int32_t> &codes)
{
    SettingsFile settings(*m_place);
    bool stored = true;
    // setValue comes first in the && so that every code is written even after one has failed. With
    // the operands swapped, the first failure would skip the later writes.
    for (auto it = codes.cbegin(); it != codes.cend(); ++it)
        stored = settings.setValue(ReceiverKeys::SectionRollingCode, ReceiverKeys::remoteKey(it.key()),
                                   QString::number(it.value())) &&
                 stored;
    // The commit runs in any case. The answer is false when it fails or when any single write was
    // refused.
    return commit(settings) && stored;
}
