// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#pragma once

#include <QString>
#include <Qt>

#include <cstdint>

class QLineEdit;

// The rules of the window's input fields that do not depend on a widget, and the guard that applies
// the numeric fields' rule to a line edit.
class InputFields
{
public:
    InputFields() = delete;

    // Whether a key pressed in a numeric field is dropped: a key that would type characters other than
    // ASCII digits. Shortcuts (Ctrl, or Ctrl+Shift, with a letter) keep their meaning: select all, copy,
    // cut, paste, undo. Keys without printable text (Backspace, Delete, arrows, Tab, Enter) keep theirs.
    static bool dropsNumericKey(const QString &text, Qt::KeyboardModifiers modifiers);

    // The ASCII digits of a text, in order: what a paste into a numeric field keeps ("50a01" gives
    // "5001").
    static QString digitsOnly(const QString &text);

    // Keeps the field to digits whatever the way in: typed characters by the rule above, pastes (keys,
    // context menu, middle button) reduced to their digits, and any other edit that would bring in
    // something else (a drop, an input method) refused. Text set by the program is left as it is. The
    // guard belongs to the field.
    static void keepToDigits(QLineEdit *field);

    // What Enter leaves in a numeric field: the text when its leading whole number is 1..upperBound,
    // upperBound above, "1" below.
    static QString enteredNumber(const QString &text, std::int64_t upperBound);
};
