// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "settings/initext.h"

#include <QTest>

#include <optional>

// Each slot with a _data partner runs once for every row that partner adds, reading the columns by
// name through QFETCH, so a column's name and type must match between the two.
// severalChangesAmongBlankLines has no partner and runs once.
class TestIniText : public QObject
{
    Q_OBJECT

private slots:
    void value_data();
    void value();
    void longValuesAreCut_data();
    void longValuesAreCut();
    void withValue_data();
    void withValue();
    // Unlike the other slots, this one edits one IniText::Document several times rather than
    // calling the one-shot helpers.
    void severalChangesAmongBlankLines();
    void writtenValueReadsBack_data();
    void writtenValueReadsBack();
    void isStorable_data();
    void isStorable();
};

using namespace Qt::StringLiterals;

namespace {

// Typed as std::optional<QString> so that rows can stream it into the optional column. It keeps
// "no such key" apart from QString(), which the "empty value" row expects for a key that is
// present with nothing after '='.
const std::optional<QString> Missing = std::nullopt;

} // namespace

// The rows fix how a lookup reads. Section and key names match without regard to case or
// surrounding blanks. A value is trimmed and then loses one enclosing pair of double quotes. Only
// lines after a well-formed header of the first matching section count.
void TestIniText::value_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<std::optional<QString>>("expected");

    // The same key 001 sits under two sections with different values. The lookup of "ROLLING code"
    // expecting 38 rather than 1 therefore shows the key is searched only inside the named
    // section.
    const QByteArray sample = "[Quorvantel]\nPorta=5001\nCHN4=\n[Telecomandi]\n001=1\n[Rolling Code]\n001=38\n";
    QTest::newRow("plain") << sample << "Quorvantel"
                           << "Porta" << std::optional<QString>(u"5001"_s);
    QTest::newRow("names without regard to case") << sample << "ROLLING code"
                                                  << "001" << std::optional<QString>(u"38"_s);
    QTest::newRow("key case") << sample << "quorvantel"
                              << "PORTA" << std::optional<QString>(u"5001"_s);
    QTest::newRow("empty value") << sample << "Quorvantel"
                                 << "CHN4" << std::optional<QString>(QString());
    QTest::newRow("missing key") << sample << "Quorvantel"
                                 << "CHN1" << Missing;
    QTest::newRow("missing section") << sample << "Altro"
                                     << "Porta" << Missing;
    QTest::newRow("key of another section") << sample << "Telecomandi"
                                            << "Porta" << Missing;
    QTest::newRow("empty file") << QByteArray() << "Quorvantel"
                                << "Porta" << Missing;
    QTest::newRow("blanks around names and value")
        << QByteArray("  [ Quorvantel ]  \n \t Porta \t=  5001 \t\n") << "Quorvantel"
        << "Porta" << std::optional<QString>(u"5001"_s);
    QTest::newRow("blanks in the caller's names") << sample << " Quorvantel "
                                                  << " Porta" << std::optional<QString>(u"5001"_s);
    // Trimming comes before unquoting. The blanks outside the quotes go, but the two leading
    // blanks and one trailing blank inside them are kept.
    QTest::newRow("quoted value") << QByteArray("[A]\nk= \"  C:\\a b.exe \" \n") << "A"
                                  << "k" << std::optional<QString>(u"  C:\\a b.exe "_s);
    QTest::newRow("empty quotes") << QByteArray("[A]\nk=\"\"\n") << "A"
                                  << "k" << std::optional<QString>(QString());
    // A quote is taken off only as a pair that opens and closes the trimmed value. A lone opening
    // quote, or quotes that start later in the value, stay as written.
    QTest::newRow("one quote stays") << QByteArray("[A]\nk=\"abc\n") << "A"
                                     << "k" << std::optional<QString>(u"\"abc"_s);
    QTest::newRow("quotes inside stay") << QByteArray("[A]\nk=a \"b\"\n") << "A"
                                        << "k" << std::optional<QString>(u"a \"b\""_s);
    // The line splits at its first '=', so later '=' signs belong to the value.
    QTest::newRow("value holding =") << QByteArray("[A]\nk=a=b\n") << "A"
                                     << "k" << std::optional<QString>(u"a=b"_s);
    // Keys compare as text, not as numbers, so 7 and 007 are different keys in both directions.
    QTest::newRow("key 7 is not 007") << QByteArray("[Rolling Code]\n7=5\n") << "Rolling Code"
                                      << "007" << Missing;
    QTest::newRow("key 007 is not 7") << QByteArray("[Rolling Code]\n007=5\n") << "Rolling Code"
                                      << "7" << Missing;
    QTest::newRow("CRLF") << QByteArray("[A]\r\nk=v\r\nj=w\r\n") << "A"
                          << "k" << std::optional<QString>(u"v"_s);
    QTest::newRow("no final line break") << QByteArray("[A]\nk=v") << "A"
                                         << "k" << std::optional<QString>(u"v"_s);
    QTest::newRow("UTF-8") << QByteArray("[A]\nk=perch\xc3\xa9\n") << "A"
                           << "k" << std::optional<QString>(u"perché"_s);
    // A byte-order mark is skipped only at the very start of the text. The next two rows show that
    // elsewhere its bytes are ordinary characters: one in a section header becomes part of the
    // name, so the caller must pass U+FEFF. Marks at the start of a value are kept, two in this
    // row.
    QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbf[A]\nk=v\n") << "A"
                                     << "k" << std::optional<QString>(u"v"_s);
    QTest::newRow("mark inside the file is part of a name") << QByteArray("[B]\n[\xef\xbb\xbf"
                                                                          "A]\nk=v\n")
                                                            << u"\uFEFFA"_s << "k" << std::optional<QString>(u"v"_s);
    QTest::newRow("value beginning with marks") << QByteArray("[A]\nk=\xef\xbb\xbf\xef\xbb\xbf"
                                                              "v\n")
                                                << "A"
                                                << "k" << std::optional<QString>(u"\uFEFF\uFEFFv"_s);
    QTest::newRow("comment is no key") << QByteArray("[A]\n;k=v\n") << "A"
                                       << "k" << Missing;
    QTest::newRow("key before any section") << QByteArray("k=v\n[A]\n") << "A"
                                            << "k" << Missing;
    // Lookup stops at the first match. Case-folded duplicates K=2 and a second header [a] are
    // never read, so j=4 under the repeated section is reported missing.
    QTest::newRow("duplicate key: first wins") << QByteArray("[A]\nk=1\nK=2\n") << "A"
                                               << "k" << std::optional<QString>(u"1"_s);
    QTest::newRow("duplicate section: first wins") << QByteArray("[A]\nk=1\n[B]\n[a]\nk=3\nj=4\n") << "A"
                                                   << "j" << Missing;
    // "[A" has no closing bracket and is not a header, so k=1 falls before any section and is not
    // found. "nonsense" (no '=') and "=x" (empty key) are passed over, leaving k=2.
    QTest::newRow("odd lines ignored") << QByteArray("[A\nk=1\n[A]\nnonsense\n=x\nk=2\n") << "A"
                                       << "k" << std::optional<QString>(u"2"_s);
    // Undecodable bytes in an earlier key do not stop the scan. The lone lead byte before 'v'
    // decodes to U+FFFD rather than dropping the value.
    QTest::newRow("invalid UTF-8 does not hide the key") << QByteArray("[A]\n\xff\xfe=1\nk=\xc3v\n") << "A"
                                                         << "k" << std::optional<QString>(u"\ufffdv"_s);
}

void TestIniText::value()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(std::optional<QString>, expected);
    // Comparing whole optionals means an empty value and a missing key fail each other's rows.
    QCOMPARE(IniText::value(text, section, key), expected);
}

// The cut keeps 254 characters counted as code points. Two-byte é and emoji, which take four UTF-8
// bytes and two UTF-16 units each, are cut at the same count, 254, never mid-character.
void TestIniText::longValuesAreCut_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    const QString ascii = QString(254, u'x') + QString(46, u'y');
    QTest::newRow("300 characters") << ascii << QString(254, u'x');
    QTest::newRow("254 characters") << QString(254, u'x') << QString(254, u'x');
    QTest::newRow("two-byte characters") << QString(300, u'é') << QString(254, u'é');
    const QString face = QStringLiteral("\U0001F600");
    QTest::newRow("characters outside the basic plane") << face.repeated(300) << face.repeated(254);
}

void TestIniText::longValuesAreCut()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    // The j=2 line after the long value checks that the cut drops only the rest of that value, not
    // the line break or the lines after it.
    const QByteArray text = "[A]\nk=" + stored.toUtf8() + "\nj=2\n";
    QCOMPARE(IniText::value(text, u"A"_s, u"k"_s), std::optional<QString>(expected));
    QCOMPARE(IniText::value(text, u"A"_s, u"j"_s), std::optional<QString>(u"2"_s));
}

// The rows expect an edit to touch only the line it changes and to copy every other byte,
// including odd lines, comments and foreign bytes. A replaced line keeps its text up to and
// including '=', and everything after it, any trailing "; note" included, is overwritten.
void TestIniText::withValue_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("new file") << QByteArray() << "Rolling Code"
                              << "003"
                              << "2" << QByteArray("[Rolling Code]\n003=2\n");
    QTest::newRow("names stored without blanks") << QByteArray() << " A "
                                                 << "\tk "
                                                 << "v" << QByteArray("[A]\nk=v\n");
    QTest::newRow("replaced in place, every other line kept")
        << QByteArray("; made by hand\ntop=1\n[A]\n  k = old ; note\nodd line\n\n[B]\nk=1\n") << "a"
        << "K"
        << "new" << QByteArray("; made by hand\ntop=1\n[A]\n  k =new\nodd line\n\n[B]\nk=1\n");
    QTest::newRow("foreign bytes and mixed line ends kept")
        << QByteArray("junk \xff\xfe\r\n[A]\n\tk=1\r\n\x01\x02\n") << "A"
        << "k"
        << "2" << QByteArray("junk \xff\xfe\r\n[A]\n\tk=2\r\n\x01\x02\n");
    // A new key goes right after the last key line of its section, here after k=1. The "nonsense",
    // blank and comment lines that follow stay below it, with the comment still next to [B].
    QTest::newRow("key added after the section's last key")
        << QByteArray("[A]\nk=1\nnonsense\n\n; about B\n[B]\nj=2\n") << "A"
        << "n"
        << "3" << QByteArray("[A]\nk=1\nn=3\nnonsense\n\n; about B\n[B]\nj=2\n");
    QTest::newRow("key added to an empty section") << QByteArray("[A]\n\n[B]\n") << "A"
                                                   << "k"
                                                   << "v" << QByteArray("[A]\nk=v\n\n[B]\n");
    // A new section is appended after any trailing blank lines without adding one of its own.
    QTest::newRow("section added at the end") << QByteArray("[A]\nk=1\n\n") << "B"
                                              << "j"
                                              << "2" << QByteArray("[A]\nk=1\n\n[B]\nj=2\n");
    // New or rewritten lines take the CRLF endings the text already uses, so a CRLF file stays all
    // CRLF.
    QTest::newRow("CRLF replaced") << QByteArray("[A]\r\nk=1\r\n") << "A"
                                   << "k"
                                   << "2" << QByteArray("[A]\r\nk=2\r\n");
    QTest::newRow("CRLF key added") << QByteArray("[A]\r\nk=1\r\n[B]\r\n") << "A"
                                    << "j"
                                    << "2" << QByteArray("[A]\r\nk=1\r\nj=2\r\n[B]\r\n");
    QTest::newRow("CRLF section added") << QByteArray("[A]\r\nk=1\r\n") << "B"
                                        << "j"
                                        << "2" << QByteArray("[A]\r\nk=1\r\n[B]\r\nj=2\r\n");
    // Without a final break, a replaced last line stays without one. An added line first ends the
    // old last line with the file's line ending and then ends itself with one, as the two
    // following rows show.
    QTest::newRow("no final break, replaced") << QByteArray("[A]\nk=1") << "A"
                                              << "k"
                                              << "2" << QByteArray("[A]\nk=2");
    QTest::newRow("no final break, key added") << QByteArray("[A]\nk=1") << "A"
                                               << "j"
                                               << "2" << QByteArray("[A]\nk=1\nj=2\n");
    QTest::newRow("no final break, section added") << QByteArray("[A]\r\nk=1") << "B"
                                                   << "j"
                                                   << "2" << QByteArray("[A]\r\nk=1\r\n[B]\r\nj=2\r\n");
    QTest::newRow("duplicate key: first written") << QByteArray("[A]\nk=1\nk=2\n") << "A"
                                                  << "k"
                                                  << "9" << QByteArray("[A]\nk=9\nk=2\n");
    // Only the first [A] is written to. j=3 is added there although the repeated [A] already holds
    // j=2, matching the first-wins lookup in value_data.
    QTest::newRow("duplicate section: first written") << QByteArray("[A]\nk=1\n[B]\n[A]\nj=2\n") << "A"
                                                      << "j"
                                                      << "3" << QByteArray("[A]\nk=1\nj=3\n[B]\n[A]\nj=2\n");
    // ";k=1" is a comment, not a key, so the section has no key line. k=2 goes directly under the
    // header, above the comment.
    QTest::newRow("comment of the same name left alone") << QByteArray("[A]\n;k=1\n") << "A"
                                                         << "k"
                                                         << "2" << QByteArray("[A]\nk=2\n;k=1\n");
    QTest::newRow("empty value") << QByteArray("[A]\nk=1\n") << "A"
                                 << "k"
                                 << "" << QByteArray("[A]\nk=\n");
    // CR and LF in a value each become one blank, so CRLF gives two. The text "[B]" and "j=1"
    // therefore stays inside the value and cannot start a section or key of its own.
    QTest::newRow("line breaks in a value become blanks") << QByteArray("[A]\nk=1\n") << "A"
                                                          << "k"
                                                          << "x\r\n[B]\nj=1" << QByteArray("[A]\nk=x  [B] j=1\n");
    QTest::newRow("UTF-8 value") << QByteArray("[A]\n") << "A"
                                 << "k"
                                 << "perché" << QByteArray("[A]\nk=perch\xc3\xa9\n");
    // A name that isStorable refuses leaves the text byte for byte as it was; nothing is written.
    QTest::newRow("key holding = refused") << QByteArray("[A]\n") << "A"
                                           << "k=x"
                                           << "1" << QByteArray("[A]\n");
    QTest::newRow("section holding ] refused") << QByteArray("[A]\n") << "A]x"
                                               << "k"
                                               << "1" << QByteArray("[A]\n");
}

void TestIniText::withValue()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, expected);
    // The comparison is on bytes, so any change to line endings or untouched lines fails the row.
    QCOMPARE(IniText::withValue(text, section, key, value), expected);
}

// One document changed several times, as a save of many values does: every change finds its line
// past blank lines and comments that earlier changes moved.
void TestIniText::severalChangesAmongBlankLines()
{
    // A thousand blank lines and a comment around each key push the later lines far from where
    // earlier edits left them, so every setValue must find its line after the text before it has
    // grown or shrunk.
    const QByteArray padding = QByteArray(1000, '\n') + "; note\n\n";
    IniText::Document document("[A]\nk=1\n" + padding + "j=2\n" + padding + "[B]\n" + padding + "m=3\n");
    QVERIFY(document.setValue(u"A"_s, u"k"_s, u"longer"_s));
    QVERIFY(document.setValue(u"A"_s, u"j"_s, u"22"_s));
    QVERIFY(document.setValue(u"B"_s, u"m"_s, QString()));
    QVERIFY(document.setValue(u"A"_s, u"n"_s, u"4"_s));
    QVERIFY(document.setValue(u"B"_s, u"m"_s, u"33"_s));
    // n=4 lands after j=22, the last key of A, not after k. Setting m to an empty value and then
    // to 33 keeps one m line in place.
    QCOMPARE(document.text(), "[A]\nk=longer\n" + padding + "j=22\nn=4\n" + padding + "[B]\n" + padding + "m=33\n");
    QCOMPARE(document.value(u"A"_s, u"j"_s), std::optional<QString>(u"22"_s));
    QCOMPARE(document.value(u"B"_s, u"m"_s), std::optional<QString>(u"33"_s));
    // The document built by these edits must compare equal to one parsed afresh from its own text.
    // One with an extra section must not.
    QVERIFY(document == IniText::Document(document.text()));
    QVERIFY(!(document == IniText::Document(document.text() + "[C]\n")));
    // Lines added to a section and a new section leave the index as a fresh parse builds it.
    QVERIFY(document.setValue(u"C"_s, u"p"_s, u"5"_s));
    // Lower-case "a" finds the existing [A], so q is added there rather than opening a new
    // section.
    QVERIFY(document.setValue(u"a"_s, u"q"_s, u"6"_s));
    QVERIFY(document == IniText::Document(document.text()));
}

// A round trip is lossy by the read rules. Surrounding blanks and one enclosing pair of quotes are
// dropped, values over 254 characters are cut, and a line break reads back as a blank.
void TestIniText::writtenValueReadsBack_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("read");
    QTest::newRow("plain") << "5001"
                           << "5001";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("blanks around are not part of it") << "  C:\\x.exe  "
                                                      << "C:\\x.exe";
    QTest::newRow("quotes are taken off") << "\"q\""
                                          << "q";
    QTest::newRow("300 characters") << QString(300, u'z') << QString(254, u'z');
    QTest::newRow("line break") << "a\nb"
                                << "a b";
}

void TestIniText::writtenValueReadsBack()
{
    QFETCH(QString, written);
    QFETCH(QString, read);
    // The text uses CRLF. The loop writes into two existing sections, a new one, and a new one
    // whose name starts with U+FEFF, which is kept as part of the name since it is not at the
    // file's start. Each write is checked for leaving the other keys intact.
    const QByteArray before = "[Quorvantel]\r\nPorta=100\r\n[Telecomandi]\r\n001=1\r\n";
    for (const QString &section : {u"Quorvantel"_s, u"Telecomandi"_s, u"Nuova"_s, u"\uFEFFMarcata"_s}) {
        const QByteArray after = IniText::withValue(before, section, u"CHN1"_s, written);
        // The lower-case key checks that a value written under CHN1 is found whatever the case of
        // the lookup.
        QCOMPARE(IniText::value(after, section, u"chn1"_s), std::optional<QString>(read));
        QCOMPARE(IniText::value(after, u"Quorvantel"_s, u"Porta"_s), std::optional<QString>(u"100"_s));
        QCOMPARE(IniText::value(after, u"Telecomandi"_s, u"001"_s), std::optional<QString>(u"1"_s));
    }
}

// Names are trimmed before they are checked, so a name made only of blanks is empty and refused. A
// trailing CR counts as a blank and is trimmed, while a CR or LF left inside a name is refused.
void TestIniText::isStorable_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("storable");
    QTest::newRow("ordinary") << "Rolling Code"
                              << "001" << true;
    QTest::newRow("blanks around") << " A "
                                   << " k " << true;
    QTest::newRow("empty section") << " "
                                   << "k" << false;
    QTest::newRow("empty key") << "A"
                               << "\t" << false;
    QTest::newRow("line break in section") << "A\nB"
                                           << "k" << false;
    QTest::newRow("line break in key") << "A"
                                       << "k\r" << true; // a trailing CR is a blank
    QTest::newRow("CR inside key") << "A"
                                   << "k\rj" << false;
    // ']' would end the header early, so it is refused in a section. '[' in a section is accepted.
    QTest::newRow("] in section") << "A]"
                                  << "k" << false;
    QTest::newRow("[ in section") << "[A"
                                  << "k" << true;
    QTest::newRow("= in key") << "A"
                              << "a=b" << false;
    // A key may not start with '[' or ';', since its line would then read as a section header or a
    // comment, nor hold '=', which would split it early.
    QTest::newRow("key opening a section") << "A"
                                           << "[k" << false;
    QTest::newRow("key opening a comment") << "A"
                                           << ";k" << false;
}

void TestIniText::isStorable()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(bool, storable);
    // withValue's refusal rows rely on this check, so the two must agree on every name.
    QCOMPARE(IniText::isStorable(section, key), storable);
}

// The macro supplies a main with a QCoreApplication. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestIniText)
#include "tst_initext.moc"
