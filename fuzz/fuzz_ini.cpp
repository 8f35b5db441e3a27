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

bool same(const QString &a, const QString &b)
{
    return name(a).compare(name(b), Qt::CaseInsensitive) == 0;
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

// Section and key names that the text appears to hold, found without the parser's help.
struct Names {
    QList<QString> sections;
    QList<QString> keys;
};

Names namesIn(const QByteArray &text)
{
    Names names;
    for (const QByteArray &line : text.split('\n')) {
        const QByteArray body = trimBlanks(line);
        if (body.startsWith('[') && body.contains(']')) {
            if (names.sections.size() < 12)
                names.sections.append(fromUtf8(body.mid(1, body.indexOf(']') - 1)));
        } else if (body.contains('=') && names.keys.size() < 12) {
            names.keys.append(fromUtf8(body.left(body.indexOf('='))));
        }
    }
    for (const char *fixed : {"Quorvantel", "Rolling Code", "Nuova"})
        names.sections.append(QString::fromLatin1(fixed));
    for (const char *fixed : {"Porta", "001", "CHN1"})
        names.keys.append(QString::fromLatin1(fixed));
    return names;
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

    const QByteArray after = IniText::withValue(text, section, key, value);
    if (!IniText::isStorable(section, key)) {
        checkInvariant(after == text, "a refused write changes nothing");
        return 0;
    }

    // The write reads back as the rules transform it, and writing it again changes nothing.
    checkInvariant(IniText::value(after, section, key) == std::optional<QString>(expectedReading(value)),
                   "written value reads back");
    checkInvariant(IniText::withValue(after, section, key, value) == after, "writing again changes nothing");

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
    for (const QString &otherSection : names.sections) {
        for (const QString &otherKey : names.keys) {
            if (same(otherSection, section) && same(otherKey, key))
                continue;
            checkInvariant(IniText::value(after, otherSection, otherKey) ==
                               IniText::value(text, otherSection, otherKey),
                           "other values unchanged");
        }
    }

    // One parsed text edited several times (values that grow, shrink, and new keys) gives what editing
    // the text afresh each time gives, and reads as a fresh parse reads.
    IniText::Document document(text);
    QByteArray afresh = text;
    const QStringList values{value, QString(), value + value, QStringLiteral("x")};
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QString &editedKey = i % 2 == 0 ? key : names.keys.at(i % names.keys.size());
        document.setValue(section, editedKey, values.at(i));
        afresh = IniText::withValue(afresh, section, editedKey, values.at(i));
        checkInvariant(document.text() == afresh, "edits of one parse match edits afresh");
    }
    for (const QString &otherSection : names.sections)
        for (const QString &otherKey : names.keys)
            checkInvariant(document.value(otherSection, otherKey) == IniText::value(afresh, otherSection, otherKey),
                           "reads after edits match a fresh parse");
    return 0;
}
