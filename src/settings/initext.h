// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#pragma once

#include <QByteArray>
#include <QString>

#include <QHash>

#include <optional>
#include <unordered_map>
#include <vector>

// The text of a profile (INI) file, read and edited as plain values. Section and key names match
// without regard to case, blanks around names and values are not part of them, a value wholly in
// double quotes is read without them. Editing keeps every line it does not concern byte for byte,
// and keeps the file's own line endings.
//
// The rules in detail (the text is UTF-8):
// - Lines end with LF or CRLF; the last line may have no line break.
// - Blanks are space, tab, CR, vertical tab and form feed.
// - A line whose first non-blank character is '[' and that holds a ']' opens a section; its name is
//   what lies between the '[' and the first ']', without blanks around it. What follows the ']' is
//   ignored. A UTF-8 byte-order mark in front of the first line is ignored.
// - A line whose first non-blank character is ';' is a comment.
// - Any other line holding '=' is a key line: the key is what precedes the first '=', the value what
//   follows it, each without blanks around it. Key lines before the first section belong to none.
// - Lines of any other form are left alone and mean nothing.
// - Duplicates: the first section of a name is that section; a later section of the same name is
//   ignored by reads and left alone by writes. Within the section, the first key line of a name
//   likewise wins for reading and writing.
class IniText
{
public:
    IniText() = delete;

    static constexpr int MaxValueLength = 254;

    // The value of key in section, cut to MaxValueLength characters; nullopt when section or key is missing.
    static std::optional<QString> value(const QByteArray &fileText, const QString &section, const QString &key);

    // The file text with key in section set to value: replaced in place when the key exists, otherwise
    // added at the end of its section, the section being added at the end of the file when missing.
    // Line breaks (CR, LF) inside value are stored as blanks, so that a value can never add lines or
    // sections to the file. When section and key cannot be stored (see isStorable), the text comes back
    // unchanged.
    static QByteArray withValue(const QByteArray &fileText, const QString &section, const QString &key,
                                const QString &value);

    // Whether a write can name this section and key so that they read back as themselves: neither may be
    // empty (blanks aside) or hold a line break; a section name may not hold ']'; a key may not hold '='
    // nor begin with '[' or ';'.
    static bool isStorable(const QString &section, const QString &key);

    // text cut after its MaxValueLength-th character (a character outside the basic plane counts once).
    static QString cutToMaxLength(const QString &text);

    // The text of a whole file parsed once, for many reads and edits: value() and withValue() above on
    // one text, without parsing it again for every name. Reads look names up in an index; an edit that
    // replaces a value in place shifts the lines after it, one that adds a line also moves them one place
    // on in the index; only a line added after a last line without a break makes it parse the text again.
    class Document
    {
    public:
        explicit Document(QByteArray fileText = {});

        const QByteArray &text() const { return m_text; }
        std::optional<QString> value(const QString &section, const QString &key) const;
        // False, and the text unchanged, when section and key cannot be stored (isStorable).
        bool setValue(const QString &section, const QString &key, const QString &value);

        // Equal when both hold the same text read the same way: an edited parse equals a fresh parse of
        // its text, which is how its index is checked against the text without comparing reads name by name.
        bool operator==(const Document &) const = default;

        enum class LineKind { Other, Section, Key };
        // One line as byte offsets into the text, so that edits can splice around it.
        struct Line {
            qsizetype begin = 0; // first byte of the line (after a byte-order mark on the first line)
            qsizetype end = 0;   // end of the content, before the line break
            qsizetype next = 0;  // first byte of the next line; equals end when the line has no break
            LineKind kind = LineKind::Other;
            qsizetype valueBegin = 0; // key lines: the byte after the '='
            bool operator==(const Line &) const = default;
        };

    private:
        struct Section {
            std::size_t header = 0;  // line of the first section of the name
            std::size_t lastKey = 0; // its last key line, the header when it has none
            // Folded key name -> first key line of that name, counted from the header, so that a line
            // added before the section moves it whole by moving its header.
            QHash<QString, std::size_t> keys;
            bool operator==(const Section &) const = default;
        };

        void parse();
        void parseFrom(qsizetype begin);                   // the lines from begin on, added to the index
        void moveLines(std::size_t from, qsizetype delta); // the lines from index from on, by delta bytes
        const Section *findSection(const QString &section) const;

        QByteArray m_text;
        std::vector<Line> m_lines; // section and key lines only, in file order
        // Folded section name -> first section of that name; nodes stay put while the map grows.
        std::unordered_map<QString, Section> m_sections;
    };
};
