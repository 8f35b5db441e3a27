#include "channelactions.h"

#include <QFileInfo>
#include <QProcess>
#include <QSoundEffect>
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

EffectSoundPlayer::EffectSoundPlayer() = default;
EffectSoundPlayer::~EffectSoundPlayer() = default;

void EffectSoundPlayer::play(const QString &filePath)
{
    if (!QFileInfo(filePath).isFile())
        return;
    // A fresh effect per sound: loading a new source into a playing effect would keep the old one.
    m_effect = std::make_unique<QSoundEffect>();
    m_effect->setSource(QUrl::fromLocalFile(filePath));
    m_effect->play();
}

QString acceptanceSoundPath(const QString &applicationDir, const QString &soundText)
{
    if (soundText.isEmpty())
        return {};
    return applicationDir + QLatin1Char('/') + soundText;
}

} // namespace ChannelActions
