#include "tx/codestore.h"

#include "settings/generale.h"
#include "settings/receiverkeys.h"

#include <QDir>
#include <QFileInfo>

namespace CodeStore {

QString filePath(const QString &configFolder)
{
    return QDir(configFolder).filePath(FileName);
}

QString section(std::int32_t receiverNumber)
{
    return QStringLiteral("Receiver %1").arg(receiverNumber);
}

std::int32_t nextCode(const QString &file, std::int32_t receiverNumber, int remote)
{
    const QString value = Generale::ReadSetting(section(receiverNumber), Generale::remoteKey(remote),
                                                ReceiverKeys::RollingCodeDefault, file);
    return Generale::rollingCodeReading(value, 1);
}

bool setNextCode(const QString &file, std::int32_t receiverNumber, int remote, std::int64_t code)
{
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    return Generale::WriteSetting(section(receiverNumber), Generale::remoteKey(remote), QString::number(code), file) !=
           0;
}

} // namespace CodeStore
