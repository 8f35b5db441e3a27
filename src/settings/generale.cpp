#include "generale.h"

#include "durablefile.h"
#include "initext.h"
#include "numbers.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <limits>

namespace Generale {

std::array<std::int32_t, RemoteCount> RollingCode{};

QString settingsFilePath()
{
    const QFileInfo executable(QCoreApplication::applicationFilePath());
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + executable.completeBaseName() + QStringLiteral(".ini");
}

QString ReadSetting(const QString &section, const QString &key, const QString &defaultValue, const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return defaultValue.left(IniText::MaxValueLength);
    return IniText::value(f.readAll(), section, key).value_or(defaultValue.left(IniText::MaxValueLength));
}

std::int32_t WriteSetting(const QString &section, const QString &key, const QString &value, const QString &file)
{
    QByteArray text;
    QFile f(file);
    if (f.exists()) {
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        text = f.readAll();
        f.close();
    }
    return DurableFile::replace(file, IniText::withValue(text, section, key, value)) ? 1 : 0;
}

QString remoteKey(int remoteNumber)
{
    return QStringLiteral("%1").arg(remoteNumber, 3, 10, QLatin1Char('0'));
}

bool readsAsEnabled(const QString &value)
{
    return value != QLatin1String("0");
}

std::int32_t rollingCodeReading(const QString &value, std::int32_t previous)
{
    const auto number = Numbers::numericValue(value);
    if (!number)
        return 1;
    const double floored = std::floor(*number);
    if (!(floored >= std::numeric_limits<std::int32_t>::min() && floored <= std::numeric_limits<std::int32_t>::max()))
        return previous;
    return static_cast<std::int32_t>(floored);
}

} // namespace Generale
