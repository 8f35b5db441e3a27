// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

// Any bytes as the text of the settings file: reading never fails, and a write changes exactly the
// one value it names. The section, key and value written come from the input too: after the first
// NUL byte as "section NUL key NUL value", otherwise picked from the names and bytes of the text.
#include "invariant.h"
#include "settings/initext.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

namespace {

bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

QByteArray trimBlanks(QByteArray bytes)
{
    while (!bytes.isEmpty() && blank(bytes.front()))
        bytes.remove(0, 1);
    while (!bytes.isEmpty() && blank(bytes.back()))
        bytes.chop(1);
    return bytes;
}

// UTF-8 to text, a leading U+FEFF included (QString::fromUtf8 would drop it).
QString fromUtf8(const QByteArray &bytes)
{
    QByteArray prefixed(1, ' ');
    prefixed += bytes;
    return QString::fromUtf8(prefixed).mid(1);
}

QString name(const QString &text)
{
    return fromUtf8(trimBlanks(text.toUtf8()));
}

// What reading gives for a value that was written: line breaks as blanks, blanks around it dropped,
// enclosing double quotes dropped, at most 254 characters.
QString expectedReading(const QString &written)
{
    QByteArray bytes = written.toUtf8();
    bytes.replace('\r', ' ').replace('\n', ' ');
    bytes = trimBlanks(bytes);
    if (bytes.size() >= 2 && bytes.front() == '"' && bytes.back() == '"')
        bytes = bytes.mid(1, bytes.size() - 2);
    const QString text = fromUtf8(bytes);
    qsizetype units = 0;
    for (int characters = 0; characters < IniText::MaxValueLength && units < text.size(); ++characters)
        units +=
            text.at(units).isHighSurrogate() && units + 1 < text.size() && text.at(units + 1).isLowSurrogate() ? 2 : 1;
    return text.left(units);
}

// Section and key names that the text appears to hold, found without the parser's help, and the
// pairs of a section and a key under it.
struct Names {
    QList<QString> sections;
    QList<QString> keys;
    QList<std::pair<QString, QString>> pairs;
};

Names namesIn(const QByteArray &text)
{
    Names names;
    QString current;
    for (const QByteArray &line : text.split('\n')) {
        const QByteArray body = trimBlanks(line);
        if (body.startsWith('[') && body.contains(']')) {
            current = fromUtf8(body.mid(1, body.indexOf(']') - 1));
            if (names.sections.size() < 12)
                names.sections.append(current);
        } else if (body.contains('=')) {
            const QString key = fromUtf8(body.left(body.indexOf('=')));
            if (names.keys.size() < 12)
                names.keys.append(key);
            if (names.pairs.size() < 24)
                names.pairs.append({current, key});
        }
    }
    for (const char *fixed : {"Quorvantel", "Rolling Code", "Nuova"})
        names.sections.append(QString::fromLatin1(fixed));
    for (const char *fixed : {"Porta", "001", "CHN1"})
        names.keys.append(QString::fromLatin1(fixed));
    return names;
}

// The names whose values are compared between two texts: every key line of the text under the
// section it stands in, the fixed names with one another, and the written key in every section.
// Looking these up costs a fixed number of lookups per line, where every section with every key
// cost one per pair of names.
QList<std::pair<QString, QString>> comparedPairs(const Names &names, const QString &key)
{
    static const QList<std::pair<QString, QString>> fixedPairs = [] {
        QList<std::pair<QString, QString>> fixed;
        for (const char *section : {"Quorvantel", "Rolling Code", "Nuova"})
            for (const char *name : {"Porta", "001", "CHN1"})
                fixed.append({QString::fromLatin1(section), QString::fromLatin1(name)});
        return fixed;
    }();
    QList<std::pair<QString, QString>> pairs = names.pairs;
    pairs += fixedPairs;
    for (const QString &section : names.sections)
        pairs.append({section, key});
    return pairs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const qsizetype nul = input.indexOf('\0');
    const QByteArray text = nul < 0 ? input : input.left(nul);
    const Names names = namesIn(text);

    QString section;
    QString key;
    QString value;
    if (nul >= 0) {
        const QList<QByteArray> parts = input.mid(nul + 1).split('\0');
        section = fromUtf8(parts.value(0));
        key = fromUtf8(parts.value(1));
        value = fromUtf8(parts.value(2));
    } else {
        std::uint32_t hash = 2166136261u;
        for (const char c : text)
            hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
        section = names.sections.at(hash % names.sections.size());
        key = names.keys.at((hash >> 8) % names.keys.size());
        const qsizetype from = text.isEmpty() ? 0 : (hash >> 16) % text.size();
        value = fromUtf8(text.mid(from, (hash >> 24) % 300));
    }

    // Each text is parsed once, and every name is looked up in that parse: an input costs a handful
    // of parses, not two for every pair of names. The parse of the text is edited from here on.
    const IniText::Document before(text);
    IniText::Document document = before;
    const bool stored = document.setValue(section, key, value);
    const QByteArray after = document.text();
    if (!IniText::isStorable(section, key)) {
        checkInvariant(!stored && after == text, "a refused write changes nothing");
        return 0;
    }
    checkInvariant(stored, "a storable write is made");
    const IniText::Document written(after);

    // The write reads back as the rules transform it, and writing it again changes nothing.
    checkInvariant(written.value(section, key) == std::optional<QString>(expectedReading(value)),
                   "written value reads back");
    IniText::Document again = written;
    again.setValue(section, key, value);
    checkInvariant(again.text() == after, "writing again changes nothing");

    // Only one stretch changed, and it removed no line break: every other line is kept byte for byte.
    qsizetype prefix = 0;
    while (prefix < text.size() && prefix < after.size() && text[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < text.size() - prefix && suffix < after.size() - prefix &&
           text[text.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    checkInvariant(!text.mid(prefix, text.size() - prefix - suffix).contains('\n'), "no line break removed");
    const qsizetype addedBreaks = after.count('\n') - text.count('\n');
    checkInvariant(addedBreaks >= 0 && addedBreaks <= 3, "at most three line breaks added");

    // Every other value reads as before.
    const QList<std::pair<QString, QString>> pairs = comparedPairs(names, key);
    const QString writtenSection = name(section);
    const QString writtenKey = name(key);
    for (const auto &[otherSection, otherKey] : pairs) {
        if (name(otherSection).compare(writtenSection, Qt::CaseInsensitive) == 0 &&
            name(otherKey).compare(writtenKey, Qt::CaseInsensitive) == 0)
            continue;
        checkInvariant(written.value(otherSection, otherKey) == before.value(otherSection, otherKey),
                       "other values unchanged");
    }

    // One parsed text edited several times (values that grow, shrink, and new keys) gives what editing
    // the text afresh each time gives, and reads as a fresh parse reads.
    QByteArray afresh = after;
    const QStringList values{value, QString(), value + value, QStringLiteral("x")};
    for (qsizetype i = 1; i < values.size(); ++i) {
        const QString &editedKey = i % 2 == 0 ? key : names.keys.at(i % names.keys.size());
        document.setValue(section, editedKey, values.at(i));
        afresh = IniText::withValue(afresh, section, editedKey, values.at(i));
        checkInvariant(document.text() == afresh, "edits of one parse match edits afresh");
    }
    const IniText::Document reparsed(afresh);
    for (const qsizetype i : {1, 3}) {
        const QString &editedKey = names.keys.at(i % names.keys.size());
        checkInvariant(document.value(section, editedKey) == reparsed.value(section, editedKey),
                       "reads after edits match a fresh parse");
    }
    for (const auto &[otherSection, otherKey] : pairs)
        checkInvariant(document.value(otherSection, otherKey) == reparsed.value(otherSection, otherKey),
                       "reads after edits match a fresh parse");
    return 0;
}
