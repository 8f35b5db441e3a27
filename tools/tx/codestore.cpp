// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "tx/codestore.h"

#include "settings/receiverkeys.h"
#include "settings/settingsfile.h"

#include <QDir>
#include <QFileInfo>

QString CodeStore::filePath(const QString &configFolder)
{
    // The file name is simply joined to the folder; nothing is created.
    return QDir(configFolder).filePath(FileName);
}

QString CodeStore::section(std::int32_t receiverNumber)
{
    return QStringLiteral("Receiver %1").arg(receiverNumber);
}

std::int32_t CodeStore::nextCode(const QString &file, std::int32_t receiverNumber, int remote)
{
    // A missing value comes back as ReceiverKeys::RollingCodeDefault, and rollingCodeReading turns
    // the text into a number, with 1 as its fallback.
    const QString value = SettingsFile(file).value(section(receiverNumber), ReceiverKeys::remoteKey(remote),
                                                   ReceiverKeys::RollingCodeDefault);
    return ReceiverKeys::rollingCodeReading(value, 1);
}

bool CodeStore::setNextCode(const QString &file, std::int32_t receiverNumber, int remote, std::int64_t code)
{
    // The folder comes first; if a file sits at its path, mkpath fails and nothing is written.
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    SettingsFile settings(file);
    // commit runs only after setValue succeeds, and both must succeed for true.
    return settings.setValue(section(receiverNumber), ReceiverKeys::remoteKey(remote), QString::number(code)) &&
           settings.commit();
}
