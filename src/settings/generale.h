#pragma once

#include <QString>

#include <array>
#include <cstdint>

// The settings file beside the executable, and the readings of the values it stores.
namespace Generale {

inline constexpr int RemoteCount = 128;

// Code expected next from each remote control (index = remote number - 1). One program-wide table:
// the frame judgement reads it, accepted frames and the remote-control commands change it.
extern std::array<std::int32_t, RemoteCount> RollingCode;

inline const QString SectionReceiver = QStringLiteral("Quorvantel");
inline const QString SectionRemotes = QStringLiteral("Telecomandi");
inline const QString SectionRollingCode = QStringLiteral("Rolling Code");

// The file start-up chose (SettingsLocation); until one is chosen, the application folder, "/", the
// executable name without extension, ".ini", built anew at every call.
QString settingsFilePath();

// The stored value (at most 254 characters) or defaultValue when the file, section or key is missing.
QString ReadSetting(const QString &section, const QString &key, const QString &defaultValue, const QString &file);

// Stores value under key, creating file and section as needed; the file is replaced atomically and
// durably. Non-zero when written. A refused write changes nothing and is not reported otherwise; so
// is a write whose section or key could not read back as itself (IniText::isStorable), and a write
// to a file that exists but cannot be read whole, whose other lines would otherwise be lost.
std::int32_t WriteSetting(const QString &section, const QString &key, const QString &value, const QString &file);

// Remote number n (1..128) as its settings key: "001" ... "128".
QString remoteKey(int remoteNumber);

// A "Telecomandi" value: exactly "0" is disabled, anything else (empty included) enabled.
bool readsAsEnabled(const QString &value);

// A "Rolling Code" value: a numeric text rounded down; outside the signed 32-bit range the code stays
// `previous`; anything not numeric gives 1.
std::int32_t rollingCodeReading(const QString &value, std::int32_t previous);

} // namespace Generale
