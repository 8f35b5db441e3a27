// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#include "reception/remotekeyring.h"

#include "reception/receptionlog.h"
#include "settings/logtext.h"
#include "settings/settingsplace.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>

namespace {

QString remoteList(const QList<int> &remotes)
{
    QStringList names;
    for (const int remote : remotes)
        names << QString::number(remote);
    return names.isEmpty() ? QStringLiteral("none") : names.join(QLatin1Char(' '));
}

} // namespace

RemoteKeyRing::RemoteKeyRing(std::shared_ptr<SettingsPlace> settings, QObject *parent)
    : QObject(parent), m_settings(std::move(settings)), m_lockedKey(RemoteKeys::makeKey())
{
    m_poll.setInterval(1000);
    connect(&m_poll, &QTimer::timeout, this, &RemoteKeyRing::poll);
}

QString RemoteKeyRing::keysPath() const
{
    // The held folder, where a settings file that is a link leads.
    const SettingsPlace::HeldFolder held = m_settings->settingsFile();
    if (held.folder)
        return held.folder->path() + QLatin1Char('/') + QFileInfo(RemoteKeys::filePathFor(held.name)).fileName();
    return RemoteKeys::filePathFor(QFileInfo(m_settings->file()).absoluteFilePath());
}

QByteArray RemoteKeyRing::look() const
{
    // Inode, size, modification and change times: a replace (a new file renamed over the old one)
    // changes the inode, a write in place the times.
    struct stat info {
    };
    if (::lstat(QFile::encodeName(keysPath()).constData(), &info) != 0)
        return QByteArrayLiteral("missing");
    return QByteArray::number(static_cast<qulonglong>(info.st_ino)) + ' ' + QByteArray::number(info.st_size) + ' ' +
           QByteArray::number(info.st_mtim.tv_sec) + '.' + QByteArray::number(info.st_mtim.tv_nsec) + ' ' +
           QByteArray::number(info.st_ctim.tv_sec) + '.' + QByteArray::number(info.st_ctim.tv_nsec) + ' ' +
           QByteArray::number(info.st_mode);
}

void RemoteKeyRing::poll()
{
    if (look() != m_lastLook)
        reload();
}

void RemoteKeyRing::reload()
{
    m_lastLook = look(); // before the reading: a change during it is seen by the next look
    const RemoteKeys::LoadResult loaded = RemoteKeys::loadBeside(*m_settings);
    if (!m_poll.isActive())
        m_poll.start();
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

QByteArray RemoteKeyRing::key(int remote) const
{
    if (!m_locked.isEmpty() && m_locked.contains(remote))
        return m_lockedKey;
    return m_keys.key(remote);
}
