// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "reception/channelactions.h"
#include "reception/receptionlog.h"
#include "reception/soundfile.h"
#include "reception/soundmodule.h"
#include "settings/logtext.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include <cstdlib>

namespace ChannelActions {

namespace {

// Beside the executable (a copied or unpacked folder, or the build tree), then where it is
// installed; nowhere else, so that no installed program ever loads code from a build folder. A test
// that runs a copy of the receiver names the built module in QUORVANTEL_SOUND_MODULE (set by CTest),
// which a program running with raised privileges ignores.
QStringList moduleCandidates()
{
    const QString name = QStringLiteral(QUORVANTEL_SOUND_MODULE_NAME);
    QStringList candidates;
    if (const char *chosen = ::secure_getenv("QUORVANTEL_SOUND_MODULE"); chosen && *chosen)
        candidates << QFile::decodeName(chosen);
    if (QCoreApplication::instance())
        candidates << QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
    candidates << QStringLiteral(QUORVANTEL_SOUND_MODULE_INSTALL_DIR) + QLatin1Char('/') + name;
    return candidates;
}

std::unique_ptr<SoundPlayer> loadSoundModule()
{
    QStringList failures;
    for (const QString &path : moduleCandidates()) {
        if (!QFileInfo(path).isFile())
            continue;
        QLibrary library(path); // never unloaded: the player's code lives there
        const auto create = reinterpret_cast<QuorvantelSoundFactory>(library.resolve(QUORVANTEL_SOUND_FACTORY));
        if (!create) {
            failures << library.errorString();
            continue;
        }
        if (SoundPlayer *player = create()) {
            qCDebug(lcReception).noquote() << "Sound module loaded from" << LogText::escaped(path);
            return std::unique_ptr<SoundPlayer>(player);
        }
        failures << path + QStringLiteral(": no player");
    }
    if (failures.isEmpty())
        failures << QStringLiteral("not found in ") + moduleCandidates().join(QStringLiteral(", "));
    qCWarning(lcReception).noquote() << "No sound will play: the sound module cannot be loaded:"
                                     << LogText::escaped(failures.join(QStringLiteral("; ")));
    return nullptr;
}

} // namespace

SystemSoundPlayer::SystemSoundPlayer() = default;
SystemSoundPlayer::~SystemSoundPlayer() = default;

void SystemSoundPlayer::play(const QString &filePath)
{
    // Until a sound can play there is nothing to cut off, and no reason to load the audio system.
    if (!m_player) {
        if (const QString problem = soundFileProblem(filePath); !problem.isEmpty()) {
            m_problems.notPlayed(filePath, problem);
            return;
        }
    }
    if (!m_player && !m_loadTried) {
        m_loadTried = true;
        m_player = loadSoundModule();
    }
    if (m_player)
        m_player->play(filePath);
}

} // namespace ChannelActions
