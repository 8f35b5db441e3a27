/*
 * Holds the program-wide rolling-code table and the helpers that read and write the settings file:
 * ReadSetting and WriteSetting build a fresh SettingsFile for the named file on every call, while
 * the other functions turn remote numbers into keys and stored text into enabled flags and rolling
 * codes.
 */
#include "settings/generale.h"

#include "settings/numbers.h"
#include "settings/settingsfile.h"
#include "settings/settingslocation.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cmath>
#include <limits>

namespace Generale {

// Value-initialised, so every entry starts at zero.
std::array<std::int32_t, RemoteCount> RollingCode{};

QString settingsFilePath()
{
    if (const QString chosen = SettingsLocation::currentFile(); !chosen.isEmpty())
        return chosen;
    return SettingsLocation::portablePath(QCoreApplication::applicationDirPath(),
                                          QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
}

QString ReadSetting(const QString &section, const QString &key, const QString &defaultValue, const QString &file)
{
    return SettingsFile(file).value(section, key, defaultValue);
}

std::int32_t WriteSetting(const QString &section, const QString &key, const QString &value, const QString &file)
{
    SettingsFile settings(file);
    // commit runs only when setValue succeeded, since && stops early; a failure in either step
    // gives 0.
    return settings.setValue(section, key, value) && settings.commit() ? 1 : 0;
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
    // Written as a negated range test so that NaN, which fails both comparisons, also keeps
    // previous; for example 3e9 floors to 3e9, above the maximum, so previous is returned.
    if (!(floored >= std::numeric_limits<std::int32_t>::min() && floored <= std::numeric_limits<std::int32_t>::max()))
        return previous;
    return static_cast<std::int32_t>(floored);
}

} // namespace Generale
