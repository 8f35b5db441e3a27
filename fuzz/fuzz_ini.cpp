// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

// Any bytes as the text of the settings file: reading never fails, and a write changes exactly the
// one value it names. The section, key and value written come from the input too: after the first
// NUL byte as "section NUL key NUL value", otherwise picked from the names and bytes of the text.
#include "invariant.h"
#include "settings/initext.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// A name as written, blanks around it dropped (no copy: names are compared for every pair).
QStringView name(const QString &text)
{
    QStringView view(text);
    while (!view.isEmpty() && view.front().unicode() < 0x80 && blank(char(view.front().unicode())))
        view = view.sliced(1);
    while (!view.isEmpty() && view.back().unicode() < 0x80 && blank(char(view.back().unicode())))
        view.chop(1);
    return view;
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
    for (qsizetype begin = 0; begin <= text.size();) {
        qsizetype end = text.indexOf('\n', begin);
        if (end < 0)
            end = text.size();
        QByteArrayView body(text.constData() + begin, end - begin);
        begin = end + 1;
        while (!body.isEmpty() && blank(body.front()))
            body = body.sliced(1);
        if (names.sections.size() >= 12 && names.keys.size() >= 12 && names.pairs.size() >= 24)
            break; // every name it keeps is found: the rest of a long text costs nothing more
        if (body.startsWith('[') && body.contains(']')) {
            current = fromUtf8(body.sliced(1, body.indexOf(']') - 1).toByteArray());
            if (names.sections.size() < 12)
                names.sections.append(current);
        } else if (body.contains('=') && (names.keys.size() < 12 || names.pairs.size() < 24)) {
            const QString key = fromUtf8(body.first(body.indexOf('=')).toByteArray());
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

// Only one stretch changed between two texts, and it removed no line break: every other line is kept
// byte for byte, and at most three line breaks (a break ending the last line, a section and a key) came.
void checkOneStretchChanged(const QByteArray &from, const QByteArray &to)
{
    // Common ends found a block at a time with memcmp, which the instrumentation leaves alone, so that
    // a long text costs little more than a short one.
    constexpr qsizetype Block = 64;
    const qsizetype shorter = std::min(from.size(), to.size());
    qsizetype prefix = 0;
    while (prefix + Block <= shorter && std::memcmp(from.constData() + prefix, to.constData() + prefix, Block) == 0)
        prefix += Block;
    while (prefix < shorter && from[prefix] == to[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix + Block <= shorter - prefix && std::memcmp(from.constData() + from.size() - suffix - Block,
                                                             to.constData() + to.size() - suffix - Block, Block) == 0)
        suffix += Block;
    while (suffix < shorter - prefix && from[from.size() - 1 - suffix] == to[to.size() - 1 - suffix])
        ++suffix;
    checkInvariant(!from.mid(prefix, from.size() - prefix - suffix).contains('\n'), "no line break removed");
    const qsizetype addedBreaks = to.count('\n') - from.count('\n');
    checkInvariant(addedBreaks >= 0 && addedBreaks <= 3, "at most three line breaks added");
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

    // The text is parsed once and that parse is edited from here on; its reads are checked as the
    // edits go, and one fresh parse of the final text at the end checks that the edited parse kept
    // its index in step with its text. So the check costs one parse however many names the text holds.
    const IniText::Document before(text);
    IniText::Document document = before;
    if (!IniText::isStorable(section, key)) {
        checkInvariant(!document.setValue(section, key, value) && document.text() == text,
                       "a refused write changes nothing");
        return 0;
    }
    checkInvariant(document.setValue(section, key, value), "a storable write is made");
    const QByteArray after = document.text();
    checkOneStretchChanged(text, after);
    checkInvariant(document.value(section, key) == std::optional<QString>(expectedReading(value)),
                   "written value reads back");
    checkInvariant(document.setValue(section, key, value) && document.text() == after, "writing again changes nothing");

    // Every other value reads as before.
    const QList<std::pair<QString, QString>> pairs = comparedPairs(names, key);
    const QStringView writtenSection = name(section);
    const QStringView writtenKey = name(key);
    for (const auto &[otherSection, otherKey] : pairs) {
        if (name(otherSection).compare(writtenSection, Qt::CaseInsensitive) == 0 &&
            name(otherKey).compare(writtenKey, Qt::CaseInsensitive) == 0)
            continue;
        checkInvariant(document.value(otherSection, otherKey) == before.value(otherSection, otherKey),
                       "other values unchanged");
    }

    // More edits of the same parse: values that grow and shrink in place, and new keys that add lines.
    const QStringList values{QString(), value + value, QStringLiteral("x")};
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QString &editedKey = i % 2 == 1 ? key : names.keys.at((i + 1) % names.keys.size());
        if (!IniText::isStorable(section, editedKey))
            continue;
        const QByteArray previous = document.text();
        document.setValue(section, editedKey, values.at(i));
        checkOneStretchChanged(previous, document.text());
        checkInvariant(document.value(section, editedKey) == std::optional<QString>(expectedReading(values.at(i))),
                       "each edit reads back");
    }

    // The one fresh parse: the edited parse holds the index it gives, so reads the same everywhere.
    checkInvariant(document == IniText::Document(document.text()), "edited parse matches a fresh one");
    return 0;
}
