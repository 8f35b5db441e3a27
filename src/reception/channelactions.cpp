// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "reception/channelactions.h"

#include "reception/receptionlog.h"

#include "settings/logtext.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace ChannelActions {

namespace {

// Why a program that did not start could not: QProcess's own message is often just "execve"
// without the file, so the usual causes are named from the file itself.
QString whyNotStarted(const QString &program, const QString &processError)
{
    // A name with a slash is used as a path as it stands, while a bare name is looked up on PATH;
    // an empty result from findExecutable means no directory on PATH holds it.
    const QString found = program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        return QStringLiteral("not found on the search path (PATH)");
    const QFileInfo file(found);
    if (!file.exists())
        return QStringLiteral("no such file");
    // The folder check comes before the executable check, because on Unix a folder usually carries
    // the execute bit and would otherwise pass as executable.
    if (file.isDir())
        return QStringLiteral("it is a folder");
    if (!file.isExecutable())
        return QStringLiteral("not executable");
    // Every check on the file passed, so the cause lies elsewhere and QProcess's own message is
    // the best left to give.
    return processError;
}

} // namespace

void DetachedProcessStarter::start(const QString &commandLine)
{
    // Splits on spaces while honouring quotes, so `play "a b.wav"` gives the program play and the
    // single argument `a b.wav`; blank text gives an empty list.
    QStringList arguments = QProcess::splitCommand(commandLine);
    if (arguments.isEmpty()) {
        // A blank command line is a channel without a program and is skipped quietly; only
        // non-blank text that yields no program is warned about.
        if (!commandLine.trimmed().isEmpty())
            qCWarning(lcReception).noquote()
                << "channel program not started: no program in" << LogText::escaped(commandLine);
        return;
    }
    QProcess process;
    process.setProgram(arguments.takeFirst());
    process.setArguments(arguments);
    qint64 pid = 0;
    // Detached, the program outlives this QProcess object; pid is logged only when the start
    // succeeded.
    if (process.startDetached(&pid))
        qCInfo(lcReception).noquote() << "channel program started:" << LogText::escaped(process.program()) << "pid"
                                      << pid;
    else
        qCWarning(lcReception).noquote() << "cannot start the channel program" << LogText::escaped(process.program())
                                         << "-"
                                         << LogText::escaped(whyNotStarted(process.program(), process.errorString()));
}

QString acceptanceSoundPath(const QString &applicationDir, const QString &soundText)
{
    if (soundText.isEmpty())
        return {};
    if (soundText.startsWith(QLatin1Char('/')))
        return soundText;
    // With applicationDir "/opt/q" and "sounds/ok.wav" this gives "/opt/q/sounds/ok.wav"; whether
    // the file exists is left to the player, which stays silent when it is missing.
    return applicationDir + QLatin1Char('/') + soundText;
}

} // namespace ChannelActions
