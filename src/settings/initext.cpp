#include "settings/initext.h"

#include <QByteArrayView>
#include <QStringDecoder>

#include <vector>

namespace IniText {

namespace {

enum class LineKind { Other, Section, Key };

// One line of the file as byte offsets into the text, so that edits can splice around it.
struct Line {
    qsizetype begin = 0;      // first byte of the line (after a byte-order mark on the first line)
    qsizetype end = 0;        // end of the content, before the line break
    qsizetype next = 0;       // first byte of the next line; equals end when the line has no break
    LineKind kind = LineKind::Other;
    QString name;             // section or key name, blanks removed
    qsizetype valueBegin = 0; // key lines: the byte after the '='
};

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

QString trimmed(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isBlank(text.at(from)))
        ++from;
    while (to > from && isBlank(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

// UTF-8 to text, keeping leading U+FEFF characters: QString::fromUtf8 drops one as a byte-order mark,
// and a name or value that begins with it would then never read back as written.
QString decoded(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

Line classify(const QByteArray &text, qsizetype begin, qsizetype end, qsizetype next)
{
    Line line{begin, end, next, LineKind::Other, {}, 0};
    const QByteArrayView content(text.constData() + begin, end - begin);
    const QByteArrayView body = trimmed(content);
    if (body.isEmpty() || body.front() == ';')
        return line;
    if (body.front() == '[') {
        const qsizetype close = body.indexOf(']');
        if (close >= 0) {
            line.kind = LineKind::Section;
            line.name = decoded(trimmed(body.sliced(1, close - 1)));
        }
        return line;
    }
    const qsizetype equals = content.indexOf('=');
    if (equals >= 0) {
        line.kind = LineKind::Key;
        line.name = decoded(trimmed(content.first(equals)));
        line.valueBegin = begin + equals + 1;
    }
    return line;
}

std::vector<Line> parse(const QByteArray &text)
{
    std::vector<Line> lines;
    qsizetype begin = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (begin < text.size()) {
        const qsizetype lf = text.indexOf('\n', begin);
        const qsizetype next = lf < 0 ? text.size() : lf + 1;
        qsizetype end = lf < 0 ? text.size() : lf;
        if (lf >= 0 && end > begin && text.at(end - 1) == '\r')
            --end;
        lines.push_back(classify(text, begin, end, next));
        begin = next;
    }
    return lines;
}

// Lines [first, last) of the first section named section; first is its header line.
struct Range {
    std::size_t first = 0;
    std::size_t last = 0;
};

std::optional<Range> findSection(const std::vector<Line> &lines, const QString &section)
{
    const QString name = trimmed(section);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind != LineKind::Section || !sameName(lines[i].name, name))
            continue;
        std::size_t last = i + 1;
        while (last < lines.size() && lines[last].kind != LineKind::Section)
            ++last;
        return Range{i, last};
    }
    return std::nullopt;
}

std::optional<std::size_t> findKey(const std::vector<Line> &lines, Range range, const QString &key)
{
    const QString name = trimmed(key);
    for (std::size_t i = range.first + 1; i < range.last; ++i) {
        if (lines[i].kind == LineKind::Key && sameName(lines[i].name, name))
            return i;
    }
    return std::nullopt;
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

QString cutToMaxLength(const QString &text)
{
    qsizetype units = 0;
    for (int characters = 0; units < text.size() && characters < MaxValueLength; ++characters) {
        const bool pair = text.at(units).isHighSurrogate() && units + 1 < text.size()
                          && text.at(units + 1).isLowSurrogate();
        units += pair ? 2 : 1;
    }
    return text.first(units);
}

bool isStorable(const QString &section, const QString &key)
{
    const QString sectionName = trimmed(section);
    const QString keyName = trimmed(key);
    const auto hasLineBreak = [](const QString &text) {
        return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    };
    if (sectionName.isEmpty() || hasLineBreak(sectionName) || sectionName.contains(QLatin1Char(']')))
        return false;
    if (keyName.isEmpty() || hasLineBreak(keyName) || keyName.contains(QLatin1Char('=')))
        return false;
    return !keyName.startsWith(QLatin1Char('[')) && !keyName.startsWith(QLatin1Char(';'));
}

std::optional<QString> value(const QByteArray &fileText, const QString &section, const QString &key)
{
    const std::vector<Line> lines = parse(fileText);
    const auto range = findSection(lines, section);
    if (!range)
        return std::nullopt;
    const auto index = findKey(lines, *range, key);
    if (!index)
        return std::nullopt;
    const Line &line = lines[*index];
    QByteArrayView raw = trimmed(QByteArrayView(fileText.constData() + line.valueBegin, line.end - line.valueBegin));
    if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"')
        raw = raw.sliced(1, raw.size() - 2);
    return cutToMaxLength(decoded(raw));
}

QByteArray withValue(const QByteArray &fileText, const QString &section, const QString &key, const QString &value)
{
    if (!isStorable(section, key))
        return fileText;
    const std::vector<Line> lines = parse(fileText);
    const QByteArray lineBreak = lineBreakOf(fileText);
    const QByteArray newValue = storedValue(value);
    const QByteArray keyLine = trimmed(key).toUtf8() + '=' + newValue + lineBreak;

    const auto range = findSection(lines, section);
    if (!range) {
        QByteArray text = fileText;
        if (!text.isEmpty() && !text.endsWith('\n'))
            text += lineBreak;
        return text + '[' + trimmed(section).toUtf8() + ']' + lineBreak + keyLine;
    }

    if (const auto index = findKey(lines, *range, key)) {
        // The line keeps everything up to its '=' (indentation and the key as spelt in the file).
        const Line &line = lines[*index];
        return fileText.first(line.valueBegin) + newValue + fileText.sliced(line.end);
    }

    // After the section's last key line (its header when it has none), so that blank lines and
    // comments that lead into the next section stay in front of it.
    std::size_t after = range->first;
    for (std::size_t i = range->first + 1; i < range->last; ++i) {
        if (lines[i].kind == LineKind::Key)
            after = i;
    }
    const Line &line = lines[after];
    if (line.next == line.end) // the last line of a file without a final line break
        return fileText + lineBreak + keyLine;
    return fileText.first(line.next) + keyLine + fileText.sliced(line.next);
}

} // namespace IniText
