#include "reception/channelactions.h"
#include "reception/receptionlog.h"
#include "reception/soundfile.h"
#include "reception/soundmodule.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

namespace ChannelActions {

namespace {

// Beside the executable (a copied or unpacked folder), then where it is installed, then where the
// build left it (not in packages).
QStringList moduleCandidates()
{
    const QString name = QStringLiteral(QUORVANTEL_SOUND_MODULE_NAME);
    QStringList candidates;
    if (QCoreApplication::instance())
        candidates << QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
    candidates << QStringLiteral(QUORVANTEL_SOUND_MODULE_INSTALL_DIR) + QLatin1Char('/') + name;
#ifdef QUORVANTEL_SOUND_MODULE_BUILD_PATH
    candidates << QStringLiteral(QUORVANTEL_SOUND_MODULE_BUILD_PATH);
#endif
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
            qCDebug(lcReception).noquote() << "Sound module loaded from" << path;
            return std::unique_ptr<SoundPlayer>(player);
        }
        failures << path + QStringLiteral(": no player");
    }
    if (failures.isEmpty())
        failures << QStringLiteral("not found in ") + moduleCandidates().join(QStringLiteral(", "));
    qCWarning(lcReception).noquote() << "No sound will play: the sound module cannot be loaded:"
                                     << failures.join(QStringLiteral("; "));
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
