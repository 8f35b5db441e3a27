// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QCoreApplication;

// The language a program speaks follows the desktop's, as gettext programs choose it.
class UiLanguage
{
public:
    UiLanguage() = delete;

    // The languages asked for, most wanted first: LANGUAGE's colon list, then the locale of messages
    // (LC_ALL, else LC_MESSAGES, else LANG), each without encoding and modifier ("en_US.UTF-8" gives
    // "en_US"). A C or POSIX locale asks for none, and then LANGUAGE does not count either.
    static QStringList requested(const std::function<QString(const char *)> &environment);
    static QStringList requested(); // from this process's environment

    // Installs on the application the translation ":/i18n/<catalogue>_<language>.qm" for the first
    // requested language that has one, with Qt's own texts in that language (qtbase from Qt's
    // translations folder). A requested language that is the source language, or no match at all,
    // keeps the source texts; then Qt's own texts follow the source language. Returns the language
    // chosen (sourceLanguage when no translation was installed). Called once, at start-up.
    static QString install(const QString &catalogue, const QString &sourceLanguage);
};
