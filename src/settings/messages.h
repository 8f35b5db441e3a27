#pragma once

#include <QString>

#include <functional>

// Message boxes are described by a text, a title and a style number (buttons + icon + 65536 for
// "bring to the foreground"); every box of the program goes through one ShowMessage function so that
// tests can answer it without a modal loop.
namespace Messages {

enum Style : int {
    QuestionYesNo = 65572, // Yes/No buttons, question icon
    InformationOk = 65600, // OK button, information icon
    ErrorOk = 65552,       // OK button, critical icon
};

enum Answer : int {
    Ok = 1,
    Yes = 6,
    No = 7,
};

using ShowMessage = std::function<int(const QString &text, const QString &title, int style)>;

} // namespace Messages
