// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "settings/initext.h"

#include <QByteArrayView>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace {

using Line = IniText::Document::Line;
using LineKind = IniText::Document::LineKind;

constexpr bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

constexpr bool isBlank(QChar c)
{
    return c.unicode() < 0x80 && isBlank(static_cast<char>(c.unicode()));
}

QByteArrayView trimmed(QByteArrayView bytes)
{
    while (!bytes.isEmpty() && isBlank(bytes.front()))
        bytes = bytes.sliced(1);
    while (!bytes.isEmpty() && isBlank(bytes.back()))
        bytes.chop(1);
    return bytes;
}

QStringView trimmed(QStringView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

// UTF-8 to text, keeping leading U+FEFF characters: QString::fromUtf8 drops one as a byte-order mark,
// and a name or value that begins with it would then never read back as written.
QString decoded(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

// A name as the index holds it: every code point case-folded on its own, as the case-insensitive
// comparison above folds them, so that names that compare equal share one index entry.
QString foldedName(const QString &name)
{
    // Names are nearly always ASCII, where folding is lower case: no copy for a name already in lower
    // case, one for any other, where the general path below makes two.
    const bool ascii = std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii)
        return name.toLower();
    QString folded;
    folded.reserve(name.size());
    for (const char32_t c : name.toUcs4())
        folded += QStringView(QChar::fromUcs4(QChar::toCaseFolded(c)));
    return folded;
}

// ASCII in lower case, by table rather than by comparisons: names are folded at every lookup.
constexpr std::array<char16_t, 128> AsciiLower = [] {
    std::array<char16_t, 128> table{};
    for (char16_t c = 0; c < 128; ++c)
        table[c] = c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
    return table;
}();

// A folded name for looking up only. An ASCII name folds into a buffer inside this object, so a read
// allocates nothing; the string refers to that buffer and must not outlive the object or be stored.
class LookupName
{
public:
    explicit LookupName(const QString &name)
    {
        const QStringView view = trimmed(name);
        if (view.size() <= Capacity) {
            const char16_t *chars = view.utf16();
            char16_t seen = 0; // every bit of every character: below 0x80 when all are ASCII
            for (qsizetype i = 0; i < view.size(); ++i) {
                seen |= chars[i];
                m_buffer[i] = AsciiLower[chars[i] & 0x7F];
            }
            if (seen < 0x80) {
                m_name = QString::fromRawData(reinterpret_cast<const QChar *>(m_buffer), view.size());
                return;
            }
        }
        m_name = foldedName(view.toString());
    }
    LookupName(const LookupName &) = delete;
    LookupName &operator=(const LookupName &) = delete;

    const QString &name() const { return m_name; }

private:
    static constexpr qsizetype Capacity = 64;
    char16_t m_buffer[Capacity]; // left unset: only the name's own characters are ever read
    QString m_name;
};

// A line and the bytes of its name (section and key lines).
struct Classified {
    Line line;
    QByteArrayView name;
};

Classified classify(const QByteArray &text, qsizetype begin, qsizetype end, qsizetype next)
{
    Classified classified{{begin, end, next, LineKind::Other, 0}, {}};
    Line &line = classified.line;
    const QByteArrayView content(text.constData() + begin, end - begin);
    const QByteArrayView body = trimmed(content);
    if (body.isEmpty() || body.front() == ';')
        return classified;
    if (body.front() == '[') {
        const qsizetype close = body.indexOf(']');
        if (close >= 0) {
            line.kind = LineKind::Section;
            classified.name = trimmed(body.sliced(1, close - 1));
        }
        return classified;
    }
    const qsizetype equals = content.indexOf('=');
    if (equals >= 0) {
        line.kind = LineKind::Key;
        classified.name = trimmed(content.first(equals));
        line.valueBegin = begin + equals + 1;
    }
    return classified;
}

// The folded name of a line, as the index keeps it: ASCII bytes lowered into one copy.
QString foldedName(QByteArrayView bytes)
{
    QString folded(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(folded.data());
    uchar seen = 0;
    for (const char c : bytes) {
        seen |= uchar(c);
        *out++ = AsciiLower[uchar(c) & 0x7F];
    }
    return seen < 0x80 ? folded : foldedName(decoded(bytes));
}

// The line break the file already uses (that of its first line), LF for a file that has none yet.
QByteArray lineBreakOf(const QByteArray &text)
{
    const qsizetype lf = text.indexOf('\n');
    return lf > 0 && text.at(lf - 1) == '\r' ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
}

// A stored value stays on its own line whatever the caller hands over.
QByteArray storedValue(const QString &value)
{
    QByteArray bytes = value.toUtf8();
    bytes.replace('\r', ' ');
    bytes.replace('\n', ' ');
    return bytes;
}

} // namespace

QString IniText::cutToMaxLength(const QString &text)
{
    qsizetype units = 0;
    for (int characters = 0; units < text.size() && characters < MaxValueLength; ++characters) {
        const bool pair =
            text.at(units).isHighSurrogate() && units + 1 < text.size() && text.at(units + 1).isLowSurrogate();
        units += pair ? 2 : 1;
    }
    return units == text.size() ? text : text.first(units);
}

bool IniText::isStorable(const QString &section, const QString &key)
{
    const QStringView sectionName = trimmed(section);
    const QStringView keyName = trimmed(key);
    const auto hasLineBreak = [](QStringView text) {
        return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    };
    if (sectionName.isEmpty() || hasLineBreak(sectionName) || sectionName.contains(QLatin1Char(']')))
        return false;
    if (keyName.isEmpty() || hasLineBreak(keyName) || keyName.contains(QLatin1Char('=')))
        return false;
    return !keyName.startsWith(QLatin1Char('[')) && !keyName.startsWith(QLatin1Char(';'));
}

std::optional<QString> IniText::value(const QByteArray &fileText, const QString &section, const QString &key)
{
    return Document(fileText).value(section, key);
}

QByteArray IniText::withValue(const QByteArray &fileText, const QString &section, const QString &key,
                              const QString &value)
{
    Document document(fileText);
    document.setValue(section, key, value);
    return document.text();
}

IniText::Document::Document(QByteArray fileText) : m_text(std::move(fileText))
{
    parse();
}

void IniText::Document::parse()
{
    m_lines.clear();
    m_sections.clear();
    parseFrom(m_text.startsWith("\xEF\xBB\xBF") ? 3 : 0);
}

void IniText::Document::parseFrom(qsizetype begin)
{
    Section *current = nullptr; // the section whose keys the lines belong to; none for a duplicate
    while (begin < m_text.size()) {
        const qsizetype lf = m_text.indexOf('\n', begin);
        const qsizetype next = lf < 0 ? m_text.size() : lf + 1;
        qsizetype end = lf < 0 ? m_text.size() : lf;
        if (lf >= 0 && end > begin && m_text.at(end - 1) == '\r')
            --end;
        const auto [line, name] = classify(m_text, begin, end, next);
        begin = next;
        // Only section and key lines are ever looked up or moved: blank lines and comments stay in
        // the text alone, so that a file padded with them costs no memory per line.
        if (line.kind == LineKind::Other)
            continue;
        m_lines.push_back(line);
        const std::size_t index = m_lines.size() - 1;
        if (line.kind == LineKind::Section) {
            const auto [entry, added] = m_sections.try_emplace(foldedName(name), Section{index, index, {}});
            current = added ? &entry->second : nullptr;
        } else if (current) {
            const QString folded = foldedName(name);
            if (!current->keys.contains(folded))
                current->keys.insert(folded, index - current->header);
            current->lastKey = index;
        }
    }
}

void IniText::Document::moveLines(std::size_t from, qsizetype delta)
{
    for (std::size_t i = from; i < m_lines.size(); ++i) {
        Line &moved = m_lines[i];
        moved.begin += delta;
        moved.end += delta;
        moved.next += delta;
        if (moved.kind == LineKind::Key)
            moved.valueBegin += delta;
    }
}

const IniText::Document::Section *IniText::Document::findSection(const QString &section) const
{
    const LookupName name(section);
    const auto it = m_sections.find(name.name());
    return it == m_sections.end() ? nullptr : &it->second;
}

std::optional<QString> IniText::Document::value(const QString &section, const QString &key) const
{
    const Section *found = findSection(section);
    if (!found)
        return std::nullopt;
    const LookupName name(key);
    const auto index = found->keys.constFind(name.name());
    if (index == found->keys.cend())
        return std::nullopt;
    const Line &line = m_lines[found->header + *index];
    QByteArrayView raw = trimmed(QByteArrayView(m_text.constData() + line.valueBegin, line.end - line.valueBegin));
    if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"')
        raw = raw.sliced(1, raw.size() - 2);
    return cutToMaxLength(decoded(raw));
}

bool IniText::Document::setValue(const QString &section, const QString &key, const QString &value)
{
    if (!isStorable(section, key))
        return false;
    const QByteArray lineBreak = lineBreakOf(m_text);
    const QByteArray newValue = storedValue(value);
    const QByteArray keyLine = trimmed(key).toUtf8() + '=' + newValue + lineBreak;

    const Section *found = findSection(section);
    if (!found) {
        // A new section at the end: only the lines added need reading, unless the last line had no
        // break and the one added changes how it reads.
        const qsizetype oldSize = m_text.size();
        const bool ended = m_text.isEmpty() || m_text.endsWith('\n');
        if (!ended)
            m_text += lineBreak;
        m_text += '[' + trimmed(section).toUtf8() + ']' + lineBreak + keyLine;
        if (ended)
            parseFrom(oldSize);
        else
            parse();
        return true;
    }

    const LookupName name(key);
    const auto index = found->keys.constFind(name.name());
    if (index != found->keys.cend()) {
        // The line keeps everything up to its '=' (indentation and the key as spelt in the file);
        // the lines after it move by the difference in length.
        const std::size_t at = found->header + *index;
        Line &line = m_lines[at];
        const qsizetype delta = newValue.size() - (line.end - line.valueBegin);
        m_text.replace(line.valueBegin, line.end - line.valueBegin, newValue);
        line.end += delta;
        line.next += delta;
        moveLines(at + 1, delta);
        return true;
    }

    // After the section's last key line (its header when it has none), so that blank lines and
    // comments that lead into the next section stay in front of it.
    const std::size_t after = found->lastKey;
    if (m_lines[after].next == m_lines[after].end) { // the last line of a file without a final line break
        m_text += lineBreak + keyLine;
        parse();
        return true;
    }
    // The index takes the new line as a fresh parse would: the lines after it move by its length and
    // by one place.
    const qsizetype begin = m_lines[after].next;
    const qsizetype size = keyLine.size();
    const QByteArray keyName = trimmed(key).toUtf8();
    m_text.insert(begin, keyLine);
    const std::size_t at = after + 1;
    moveLines(at, size);
    m_lines.insert(m_lines.begin() + std::ptrdiff_t(at), Line{begin, begin + size - lineBreak.size(), begin + size,
                                                              LineKind::Key, begin + keyName.size() + 1});
    // Sections do not interleave: every one is wholly before the new line or, header and all, after it.
    for (auto &[sectionName, entry] : m_sections) {
        if (entry.header >= at) {
            ++entry.header;
            ++entry.lastKey;
        }
    }
    Section &target = m_sections.find(LookupName(section).name())->second;
    target.keys.insert(foldedName(QByteArrayView(keyName)), at - target.header);
    target.lastKey = at;
    return true;
}
