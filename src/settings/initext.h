#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The text of a profile (INI) file, read and edited as plain values. Section and key names match
// without regard to case, blanks around names and values are not part of them, a value wholly in
// double quotes is read without them. Editing keeps every line it does not concern byte for byte,
// and keeps the file's own line endings.
//
// The rules in detail (the text is UTF-8):
// - Lines end with LF or CRLF; the last line may have no line break.
// - Blanks are space, tab, CR, vertical tab and form feed.
// - A line whose first non-blank character is '[' and that holds a ']' opens a section; its name is
//   what lies between the '[' and the first ']', without blanks around it. What follows the ']' is
//   ignored. A UTF-8 byte-order mark in front of the first line is ignored.
// - A line whose first non-blank character is ';' is a comment.
// - Any other line holding '=' is a key line: the key is what precedes the first '=', the value what
//   follows it, each without blanks around it. Key lines before the first section belong to none.
// - Lines of any other form are left alone and mean nothing.
// - Duplicates: the first section of a name is that section; a later section of the same name is
//   ignored by reads and left alone by writes. Within the section, the first key line of a name
//   likewise wins for reading and writing.
namespace IniText {

inline constexpr int MaxValueLength = 254;

// The value of key in section, cut to MaxValueLength characters; nullopt when section or key is missing.
std::optional<QString> value(const QByteArray &fileText, const QString &section, const QString &key);

// The file text with key in section set to value: replaced in place when the key exists, otherwise
// added at the end of its section, the section being added at the end of the file when missing.
// Line breaks (CR, LF) inside value are stored as blanks, so that a value can never add lines or
// sections to the file. When section and key cannot be stored (see isStorable), the text comes back
// unchanged.
QByteArray withValue(const QByteArray &fileText, const QString &section, const QString &key, const QString &value);

// Whether a write can name this section and key so that they read back as themselves: neither may be
// empty (blanks aside) or hold a line break; a section name may not hold ']'; a key may not hold '='
// nor begin with '[' or ';'.
bool isStorable(const QString &section, const QString &key);

// text cut after its MaxValueLength-th character (a character outside the basic plane counts once).
QString cutToMaxLength(const QString &text);

} // namespace IniText
