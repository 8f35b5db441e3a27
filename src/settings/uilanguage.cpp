// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#include "settings/uilanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// "en_US.UTF-8@euro" -> "en_US"; anything that is not a plain language tag gives nothing.
QString languageOf(QString name)
{
    // The modifier is cut first and then the encoding: "en_US.UTF-8@euro" becomes "en_US.UTF-8",
    // then "en_US".
    name = name.section(QLatin1Char('@'), 0, 0).section(QLatin1Char('.'), 0, 0);
    if (name.isEmpty() || name.size() > 16)
        return {};
    // Only ASCII letters, '_' and '-' pass, so a name with a digit or any other character gives
    // nothing.
    for (const QChar c : name) {
        if (!(c.isLetter() && c.unicode() < 128) && c != QLatin1Char('_') && c != QLatin1Char('-'))
            return {};
    }
    return name;
}

// The translators live as long as the program: the application owns them.
bool loadQtTexts(const QString &language)
{
    auto *qtTexts = new QTranslator(QCoreApplication::instance());
    if (!qtTexts->load(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qtTexts;
        return false;
    }
    QCoreApplication::installTranslator(qtTexts);
    return true;
}

} // namespace

QStringList UiLanguage::requested(const std::function<QString(const char *)> &environment)
{
    QString locale;
    // The first non-empty variable wins even if it is not usable. LC_ALL=C stops the search before
    // LANG is read, and then nothing is requested.
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = environment(name);
        if (!locale.isEmpty())
            break;
    }
    const QString localeLanguage = languageOf(locale);
    if (localeLanguage.isEmpty() || localeLanguage == QLatin1String("C") || localeLanguage == QLatin1String("POSIX"))
        return {};
    QStringList languages;
    // Entries are kept in order and duplicates are dropped. For example, LANGUAGE="de:fr:de" with
    // LANG="en_US.UTF-8" gives de, fr, en_US.
    for (const QString &entry : environment("LANGUAGE").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString language = languageOf(entry);
        if (!language.isEmpty() && language != QLatin1String("C") && language != QLatin1String("POSIX") &&
            !languages.contains(language))
            languages.append(language);
    }
    if (!languages.contains(localeLanguage))
        languages.append(localeLanguage);
    return languages;
}

QStringList UiLanguage::requested()
{
    return requested([](const char *name) { return qEnvironmentVariable(name); });
}

QString UiLanguage::install(const QString &catalogue, const QString &sourceLanguage)
{
    for (const QString &language : requested()) {
        // Only the part before '_' is compared. With source "en", a list of en_GB then de stops at
        // en_GB, so de is never tried.
        if (language.section(QLatin1Char('_'), 0, 0) == sourceLanguage)
            break;
        // Parented to the application so it lives as long as the program does. It is deleted at
        // once when nothing loads.
        auto *translator = new QTranslator(QCoreApplication::instance());
        // load() also tries the language alone: "en_US" finds quorvantel_en.qm.
        if (!translator->load(catalogue + QLatin1Char('_') + language, QStringLiteral(":/i18n"))) {
            delete translator;
            continue;
        }
        QCoreApplication::installTranslator(translator);
        // The result is ignored: without a qtbase file for this language, Qt's own texts simply
        // stay as they were.
        loadQtTexts(language);
        return language.section(QLatin1Char('_'), 0, 0);
    }
    loadQtTexts(sourceLanguage);
    return sourceLanguage;
}
