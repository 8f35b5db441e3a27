// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#include "reception/remotekeyring.h"

#include "reception/receptionlog.h"
#include "settings/logtext.h"
#include "settings/settingslocation.h"

#include <QFileInfo>
#include <QStringList>

namespace {

QString remoteList(const QList<int> &remotes)
{
    QStringList names;
    for (const int remote : remotes)
        names << QString::number(remote);
    return names.isEmpty() ? QStringLiteral("none") : names.join(QLatin1Char(' '));
}

} // namespace

RemoteKeyRing::RemoteKeyRing(std::function<QString()> settingsPath, QObject *parent)
    : QObject(parent), m_settingsPath(std::move(settingsPath)), m_lockedKey(RemoteKeys::makeKey())
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(50);
    connect(&m_settle, &QTimer::timeout, this, &RemoteKeyRing::reload);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { m_settle.start(); });
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { m_settle.start(); });
}

void RemoteKeyRing::reload()
{
    const QString settings = m_settingsPath();
    const RemoteKeys::LoadResult loaded = RemoteKeys::loadBeside(settings);
    watch();
    if (!loaded.ok()) {
        const bool first = m_error.isEmpty();
        m_error = loaded.error;
        // Keyed before, keyed still; with nothing known, every remote.
        QList<int> locked = m_keys.remotes();
        if (locked.isEmpty() && m_locked.isEmpty())
            for (int remote = 1; remote <= RemoteKeys::RemoteCount; ++remote)
                locked.append(remote);
        if (!locked.isEmpty())
            m_locked = locked;
        m_keys = RemoteKeys();
        if (first)
            qCWarning(lcReception).noquote()
                << LogText::escaped(m_error) << "- keyed remotes accept no frame until it is mended; remotes refused:"
                << (m_locked.size() == RemoteKeys::RemoteCount ? QStringLiteral("all") : remoteList(m_locked));
        emit keysChanged();
        return;
    }
    const bool wasUnusable = !m_error.isEmpty();
    m_error.clear();
    m_locked.clear();
    if (wasUnusable || loaded.keys.text() != m_keys.text()) {
        adopt(loaded.keys);
        if (wasUnusable)
            qCInfo(lcReception) << "the keys file can be used again";
    }
}

void RemoteKeyRing::adopt(const RemoteKeys &keys)
{
    m_keys = keys;
    qCInfo(lcReception).noquote() << "keyed remotes:" << remoteList(m_keys.remotes());
    emit keysChanged();
}

void RemoteKeyRing::watch()
{
    // The folder: a replace renames a new file over the old one, which a watch on the file alone
    // loses; and a keys file made where there was none shows only there.
    // Where the held folder is, when the settings file was a link to another folder.
    const QString settings = QFileInfo(m_settingsPath()).absoluteFilePath();
    const SettingsLocation::HeldFolder held = SettingsLocation::heldFolderFor(m_settingsPath());
    const QString keysFile = held.folder ? held.folder->path() + QLatin1Char('/') +
                                               QFileInfo(RemoteKeys::filePathFor(held.name)).fileName()
                                         : RemoteKeys::filePathFor(settings);
    const QString folder = QFileInfo(keysFile).absolutePath();
    if (!m_watcher.directories().contains(folder) && QFileInfo(folder).isDir())
        m_watcher.addPath(folder);
    if (!m_watcher.files().contains(keysFile) && QFileInfo::exists(keysFile))
        m_watcher.addPath(keysFile);
}

QByteArray RemoteKeyRing::key(int remote) const
{
    if (!m_locked.isEmpty() && m_locked.contains(remote))
        return m_lockedKey;
    return m_keys.key(remote);
}
