// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#pragma once

#include <QString>

#include <functional>

// Message boxes are described by a text, a title and a style; every box of the program goes through
// one ShowMessage function so that tests can answer it without a modal loop. Every box is kept on top.
class Messages
{
public:
    Messages() = delete;

    enum class Style {
        QuestionYesNo, // Yes/No buttons, question icon
        InformationOk, // OK button, information icon
        ErrorOk,       // OK button, critical icon
    };

    enum class Answer {
        Ok,
        Yes,
        No,
    };

    using ShowMessage = std::function<Answer(const QString &text, const QString &title, Style style)>;
};
