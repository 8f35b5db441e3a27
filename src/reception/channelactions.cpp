#include "reception/channelactions.h"

#include <QFileInfo>
#include <QProcess>
#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

namespace ChannelActions {

void DetachedProcessStarter::start(const QString &commandLine)
{
    QStringList arguments = QProcess::splitCommand(commandLine);
    if (arguments.isEmpty())
        return;
    const QString program = arguments.takeFirst();
    QProcess::startDetached(program, arguments);
}

SystemSoundPlayer::SystemSoundPlayer() = default;
SystemSoundPlayer::~SystemSoundPlayer() = default;

void SystemSoundPlayer::play(const QString &filePath)
{
    if (!QFileInfo(filePath).isFile())
        return;
    // One player for the life of the receiver, made on first use. A media player rather than a
    // sound effect: destroying an effect whose sample is still loading waits on the loader forever,
    // which would hang the receiver at exit.
    if (!m_player) {
        m_output = std::make_unique<QAudioOutput>();
        m_player = std::make_unique<QMediaPlayer>();
        m_player->setAudioOutput(m_output.get());
    }
    m_player->stop(); // a new acceptance cuts off the sound still playing
    m_player->setSource(QUrl::fromLocalFile(filePath));
    m_player->play();
}

QString acceptanceSoundPath(const QString &applicationDir, const QString &soundText)
{
    if (soundText.isEmpty())
        return {};
    return applicationDir + QLatin1Char('/') + soundText;
}

} // namespace ChannelActions
