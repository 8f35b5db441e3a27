#include "reception/channelactions.h"

#include <QProcess>

namespace ChannelActions {

void DetachedProcessStarter::start(const QString &commandLine)
{
    QStringList arguments = QProcess::splitCommand(commandLine);
    if (arguments.isEmpty())
        return;
    const QString program = arguments.takeFirst();
    QProcess::startDetached(program, arguments);
}

QString acceptanceSoundPath(const QString &applicationDir, const QString &soundText)
{
    if (soundText.isEmpty())
        return {};
    return applicationDir + QLatin1Char('/') + soundText;
}

} // namespace ChannelActions
