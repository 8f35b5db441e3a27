#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The text of a profile (INI) file, read and edited as plain values. Section and key names match
// without regard to case, blanks around names and values are not part of them, a value wholly in
// double quotes is read without them. Editing keeps every line it does not concern byte for byte,
// and keeps the file's own line endings.
namespace IniText {

inline constexpr int MaxValueLength = 254;

// The value of key in section, cut to MaxValueLength characters; nullopt when section or key is missing.
std::optional<QString> value(const QByteArray &fileText, const QString &section, const QString &key);

// The file text with key in section set to value: replaced in place when the key exists, otherwise
// added at the end of its section, the section being added at the end of the file when missing.
QByteArray withValue(const QByteArray &fileText, const QString &section, const QString &key, const QString &value);

} // namespace IniText
