// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#include "settings/remotekeys.h"

#include "settings/privatefile.h"
#include "settings/settingsplace.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <utility>

namespace {

// Every text() output starts with these lines; each begins with "#", so parse() skips them when
// the file is read back.
const QByteArray Header = QByteArrayLiteral(
    "# Quorvantel: keys of the keyed remotes, one line each: remote, then its key in hexadecimal.\n"
    "# Private: whoever reads a key can send that remote's commands. Made and taken away by the receiver.\n");

// Remote numbers run from 1 to RemoteCount; 0 is never one, which lets remoteNumber() return 0 for
// anything it rejects.
bool validRemote(int remote)
{
    return remote >= 1 && remote <= RemoteKeys::RemoteCount;
}

bool isHexadecimal(const QByteArray &text)
{
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

// "1" to "128" in one to three digits, leading zeros allowed.
int remoteNumber(const QByteArray &text)
{
    // Three characters at most, so the value stays below 1000 and cannot overflow; "007" gives 7,
    // while "0", "129", a sign or a blank give 0.
    if (text.isEmpty() || text.size() > 3)
        return 0;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + (c - '0');
    }
    return validRemote(value) ? value : 0;
}

} // namespace

QString RemoteKeys::filePathFor(const QString &settingsPath)
{
    const QFileInfo info(settingsPath);
    const QString name = info.fileName();
    // lastIndexOf keeps every earlier dot in the base: "a.b.ini" gives "a.b.keys".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A name that only starts with a dot (".quorvantel") has no suffix to replace.
    const QString base = dot > 0 ? name.left(dot) : name;
    // The folder is cut from the path as given, not rebuilt, so a relative path stays relative:
    // "conf/Quorvantel.ini" gives "conf/Quorvantel.keys".
    const QString folder = settingsPath.left(settingsPath.size() - name.size());
    return folder + base + QStringLiteral(".keys");
}

QByteArray RemoteKeys::makeKey()
{
    // Leaving the bytes uninitialized is enough because generate() fills every byte from begin to
    // end.
    QByteArray key(KeyBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(key.begin(), key.end());
    return key;
}

namespace {

// Where the keys file beside a settings file is: the folder (held by SettingsPlace, or opened here),
// the keys file's name and the settings file's name in it.
struct Place {
    // Holds the folder opened by the path form of placeBeside(); folder then points into it, so a
    // Place must not be copied or moved once folder is set.
    SettingsFolder own;
    const SettingsFolder *folder = nullptr;
    QString name;
    QString settingsName;
    QString path; // for messages
    // Non-empty when the folder could not be found, opened or accepted; loadFrom and saveTo then
    // report it without touching the disk.
    QString error;
};

QString keysNameFor(const QString &settingsName)
{
    return QFileInfo(RemoteKeys::filePathFor(settingsName)).fileName();
}

void nameKeysFile(Place &place)
{
    // Named from the settings file's name inside the folder rather than from the path given, and
    // path is rebuilt the same way, so messages show the file actually used.
    place.name = keysNameFor(place.settingsName);
    place.path = place.folder->path() + QLatin1Char('/') + place.name;
}

void placeBeside(Place &place, const QString &settingsPath)
{
    // Set first so that an error from opening the folder can still name the keys file.
    place.path = RemoteKeys::filePathFor(settingsPath);
    SettingsFolder::ForFile opened = SettingsFolder::openFor(settingsPath);
    if (!opened.error.isEmpty()) {
        place.error = opened.error;
        return;
    }
    place.own = std::move(opened.folder);
    place.folder = &place.own;
    place.settingsName = opened.name;
    if (place.own.isOpen()) {
        if (const QString others = place.own.whoElseCanWrite(); !others.isEmpty()) {
            place.error = QStringLiteral("its folder %1 can be written by %2").arg(place.own.path(), others);
            return;
        }
    }
    nameKeysFile(place);
}

void placeBeside(Place &place, SettingsPlace &settings)
{
    // Set before the held folder is asked for, so its error can still name the keys file.
    place.path = RemoteKeys::filePathFor(settings.file());
    const SettingsPlace::HeldFolder held = settings.settingsFile();
    if (!held.folder) {
        place.error = held.error;
        return;
    }
    place.folder = held.folder;
    place.settingsName = held.name;
    nameKeysFile(place);
}

QString unusable(const QString &path, const QString &error)
{
    return QStringLiteral("the keys file %1 cannot be used: %2").arg(path, error);
}

RemoteKeys::LoadResult loadFrom(const Place &place)
{
    if (!place.error.isEmpty())
        return {{}, unusable(place.path, place.error)};
    return RemoteKeys::load(*place.folder, place.name);
}

RemoteKeys::SaveResult saveTo(const RemoteKeys &keys, const Place &place)
{
    if (!place.error.isEmpty())
        return {false, QStringLiteral("cannot write the keys file %1: %2").arg(place.path, place.error)};
    return keys.save(*place.folder, place.name, place.settingsName);
}

} // namespace

RemoteKeys::LoadResult RemoteKeys::parsedFile(const QString &path, const PrivateFile::ReadResult &read)
{
    // Read errors and parse errors both get the file's path here, since parse() only knows line
    // numbers.
    if (!read.error.isEmpty())
        return {{}, unusable(path, read.error)};
    LoadResult parsed = parse(read.data);
    if (!parsed.ok())
        parsed.error = unusable(path, parsed.error);
    return parsed;
}

RemoteKeys::LoadResult RemoteKeys::load(const SettingsFolder &folder, const QString &name)
{
    return parsedFile(folder.path() + QLatin1Char('/') + name, PrivateFile::read(folder, name));
}

RemoteKeys::SaveResult RemoteKeys::save(const SettingsFolder &folder, const QString &name,
                                        const QString &ownerLike) const
{
    const PrivateFile::Result written = PrivateFile::replace(folder, name, text(), ownerLike);
    if (!written)
        return {false, QStringLiteral("cannot write the keys file %1: %2")
                           .arg(folder.path() + QLatin1Char('/') + name, written.error)};
    return {true, {}};
}

RemoteKeys::LoadResult RemoteKeys::loadBeside(const QString &settingsPath)
{
    Place place;
    placeBeside(place, settingsPath);
    return loadFrom(place);
}

RemoteKeys::SaveResult RemoteKeys::saveBeside(const QString &settingsPath) const
{
    Place place;
    placeBeside(place, settingsPath);
    return saveTo(*this, place);
}

RemoteKeys::LoadResult RemoteKeys::loadBeside(SettingsPlace &settings)
{
    Place place;
    placeBeside(place, settings);
    return loadFrom(place);
}

RemoteKeys::SaveResult RemoteKeys::saveBeside(SettingsPlace &settings) const
{
    Place place;
    placeBeside(place, settings);
    return saveTo(*this, place);
}

RemoteKeys::LoadResult RemoteKeys::load(const QString &path)
{
    return parsedFile(path, PrivateFile::read(path));
}

RemoteKeys::LoadResult RemoteKeys::parse(const QByteArray &text)
{
    LoadResult result;
    // Split on "\n" only; trimmed() below drops a "\r" from Windows line ends, and i counts blank
    // and comment lines too, so the error's line number matches an editor's.
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // The line itself is never repeated in the error: it holds a key.
        const QList<QByteArray> words = line.simplified().split(' ');
        // simplified() collapsed runs of blanks and tabs into one space, so "3<tab> <key>" gives
        // two words; with any other count remote stays 0 and the line fails below before hex is
        // used.
        const int remote = words.size() == 2 ? remoteNumber(words.at(0)) : 0;
        const QByteArray &hex = words.constLast();
        // "3 abc" or a 63-digit key fails here, and returning at once drops every key read so far.
        if (remote == 0 || hex.size() != 2 * KeyBytes || !isHexadecimal(hex))
            return {{},
                    QStringLiteral("line %1 is not a remote 1..128 and a key of %2 hexadecimal digits")
                        .arg(i + 1)
                        .arg(2 * KeyBytes)};
        // Checked before setKey(), which would otherwise let the second line replace the first.
        if (result.keys.hasKey(remote))
            return {{}, QStringLiteral("line %1 names remote %2 a second time").arg(i + 1).arg(remote)};
        // 64 valid hexadecimal digits give exactly 32 bytes, so setKey() cannot refuse here.
        result.keys.setKey(remote, QByteArray::fromHex(hex));
    }
    return result;
}

QByteArray RemoteKeys::text() const
{
    QByteArray text = Header;
    for (const int remote : remotes())
        text += QByteArray::number(remote).rightJustified(3, '0') + ' ' + key(remote).toHex() + '\n';
    return text;
}

RemoteKeys::SaveResult RemoteKeys::save(const QString &path) const
{
    const PrivateFile::Result written = PrivateFile::replace(path, text());
    if (!written)
        return {false, QStringLiteral("cannot write the keys file %1: %2").arg(path, written.error)};
    return {true, {}};
}

QByteArray RemoteKeys::key(int remote) const
{
    // Index remote - 1 maps 1..128 onto the array; other numbers give an empty array, the same as
    // a remote without a key.
    return validRemote(remote) ? m_keys.at(static_cast<std::size_t>(remote - 1)) : QByteArray();
}

bool RemoteKeys::setKey(int remote, const QByteArray &key)
{
    if (!validRemote(remote) || key.size() != KeyBytes)
        return false;
    m_keys.at(static_cast<std::size_t>(remote - 1)) = key;
    return true;
}

void RemoteKeys::removeKey(int remote)
{
    // An empty array is what hasKey() and remotes() read as no key; numbers outside 1..128 are
    // ignored.
    if (validRemote(remote))
        m_keys.at(static_cast<std::size_t>(remote - 1)).clear();
}

QList<int> RemoteKeys::remotes() const
{
    QList<int> list;
    // Counting upward from 1 gives ascending order, the order text() writes the lines in.
    for (int remote = 1; remote <= RemoteCount; ++remote) {
        if (hasKey(remote))
            list.append(remote);
    }
    return list;
}
