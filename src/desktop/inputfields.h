#pragma once

#include <QString>

#include <cstdint>

// The rules of the window's input fields that do not depend on a widget.
namespace InputFields {

// Whether a key pressed in a numeric field is dropped: any key that types a character (text, or a
// Ctrl+letter control character) other than an ASCII digit or Backspace. Keys without a character
// (arrows, Delete, Tab) and Enter keep their job.
bool dropsNumericKey(int key, const QString &text, bool control);

// What Enter leaves in a numeric field: the text when its leading whole number is 1..upperBound,
// upperBound above, "1" below.
QString enteredNumber(const QString &text, std::int64_t upperBound);

} // namespace InputFields
