/*
 * Pulls the text out of a PDF by running regular expressions over its raw bytes. The constructor
 * loads the file and indexes its objects once; after that the data only gets read. Pages() follows
 * references from the trailer to the catalog, down the page tree to each leaf page, and there
 * joins two things: the page's font maps and its content streams. Object numbers are what the
 * methods pass to each other, and -1 stands for a missing reference. ControlCharacters() then
 * checks such a text for characters that should not be shown.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <map>
#include <string>

// Reads a saved PDF's own text map: every glyph the pages show, in the order they are drawn,
// through the ToUnicode map of its font, with no reader in between that folds or guesses white
// space. A viewer that copies or searches the text gets these characters.
class PdfTextMap
{
public:
    explicit PdfTextMap(const QString& file)
    {
        // A file that cannot be opened leaves m_data empty and no offsets. Every lookup then
        // yields an empty value, and Pages() returns one empty string, not an empty list.
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            m_data = f.readAll();
        readObjectOffsets();
    }

    // The text of each page, one string a page; a glyph its map does not name reads as U+FFFD.
    QStringList Pages() const
    {
        QStringList pages;
        const int root = reference(object(trailerRoot()), "Pages");
        for (int page : pageObjects(root))
            pages << pageText(page);
        return pages;
    }

private:
    using Map = QHash<uint, QString>;

    // Object numbers to their byte offsets, from the cross-reference table the file ends with.
    void readObjectOffsets()
    {
        // The last "startxref" counts, since a PDF saved in increments has an earlier one for each
        // older state. The 9 skips the word itself; the number after it is the byte offset of the
        // table.
        const qsizetype at = m_data.lastIndexOf("startxref");
        if (at < 0)
            return;
        qsizetype pos = m_data.indexOf("xref", m_data.mid(at + 9).trimmed().split('\n').value(0).toLongLong());
        static const QRegularExpression section(QStringLiteral(R"(^(\d+) (\d+)$)"));
        static const QRegularExpression entry(QStringLiteral(R"(^(\d{10}) (\d{5}) ([nf]))"));
        const QList<QByteArray> lines = m_data.mid(pos).split('\n');
        int number = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QString line = QString::fromLatin1(lines[i]).trimmed();
            if (line.startsWith(QStringLiteral("trailer")))
                break;
            // A subsection header gives the number of its first object and how many entries
            // follow. Only the first is needed, as the entries below count up from it.
            if (const auto m = section.match(line); m.hasMatch()) {
                number = m.captured(1).toInt();
                continue;
            }
            if (const auto m = entry.match(line); m.hasMatch()) {
                if (m.captured(3) == QStringLiteral("n"))
                    m_offsets[number] = m.captured(1).toLongLong();
                // Free entries count too, though they are not stored. After the header "0 3" with
                // entries f, n, n, the offsets belong to objects 1 and 2; skipping the free one
                // would shift both down by one.
                ++number;
            }
        }
        m_trailer = m_data.mid(m_data.indexOf("trailer", pos));
    }

    int trailerRoot() const { return reference(m_trailer, "Root"); }

    // The object's value up to its stream or its end.
    QByteArray object(int number) const
    {
        const auto found = m_offsets.find(number);
        if (found == m_offsets.end())
            return {};
        // The offset points at the object's header, such as "12 0 obj", so the value begins three
        // characters after "obj" is found.
        const qsizetype start = m_data.indexOf("obj", found->second) + 3;
        qsizetype end = m_data.indexOf("endobj", start);
        const qsizetype stream = m_data.indexOf("stream", start);
        // An object without a stream would otherwise find the keyword of a later object; only one
        // before this object's "endobj" is its own.
        if (stream >= 0 && stream < end)
            end = stream;
        return m_data.mid(start, end - start);
    }

    // The object's stream, inflated when it is compressed.
    QByteArray stream(int number) const
    {
        const QByteArray head = object(number);
        // Unlike object(), which gives an empty value for an unknown number, at() throws, so the
        // number must be in the table.
        const qsizetype found = m_offsets.at(number);
        qsizetype start = m_data.indexOf("stream", m_data.indexOf("obj", found)) + 6;
        // The line end after the keyword, CR LF or LF, is not part of the data; left in, it would
        // spoil the zlib header and shift the length.
        if (m_data.at(start) == '\r')
            ++start;
        if (m_data.at(start) == '\n')
            ++start;
        static const QRegularExpression lengthOf(QStringLiteral(R"(/Length\s+(\d+)(\s+\d+\s+R)?)"));
        const auto m = lengthOf.match(QString::fromLatin1(head));
        qsizetype length = m.captured(1).toLongLong();
        // The length may itself be a reference: for "/Length 12 0 R" the first capture is the
        // object number 12, and the real length is that object's value.
        if (!m.captured(2).isEmpty())
            length = object(int(length)).trimmed().toLongLong();
        QByteArray data = m_data.mid(start, length);
        if (!head.contains("/FlateDecode"))
            return data;
        // qUncompress reads zlib data behind a four-byte size hint, and grows past a short hint.
        const quint32 hint = quint32(data.size()) * 8;
        // The hint goes in front with its highest byte first: 100 bytes of data give 800, written
        // as 00 00 03 20.
        QByteArray framed;
        framed.append(char(hint >> 24)).append(char(hint >> 16)).append(char(hint >> 8)).append(char(hint));
        return qUncompress(framed + data);
    }

    // Finds the first "/Key n g R" and returns n, so "/Root 12 0 R" gives 12. A missing key or a
    // direct value gives -1, which object() turns into an empty value.
    static int reference(const QByteArray& dictionary, const char* key)
    {
        const QRegularExpression ref(QStringLiteral(R"(/%1\s+(\d+)\s+\d+\s+R)").arg(QLatin1String(key)));
        const auto m = ref.match(QString::fromLatin1(dictionary));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }

    static QList<int> references(const QString& text)
    {
        static const QRegularExpression ref(QStringLiteral(R"((\d+)\s+\d+\s+R)"));
        QList<int> out;
        for (auto it = ref.globalMatch(text); it.hasNext();)
            out << it.next().captured(1).toInt();
        return out;
    }

    // Leaf pages under a page tree node, in order.
    QList<int> pageObjects(int node) const
    {
        // A node without /Kids is a leaf. Otherwise the kids are walked depth first: [4 0 R 9 0
        // R], where 9 holds [5 0 R 6 0 R], gives 4, 5, 6.
        const QString text = QString::fromLatin1(object(node));
        if (!text.contains(QStringLiteral("/Kids")))
            return {node};
        static const QRegularExpression kids(QStringLiteral(R"(/Kids\s*\[([^\]]*)\])"));
        QList<int> out;
        for (int kid : references(kids.match(text).captured(1)))
            out << pageObjects(kid);
        return out;
    }

    // The page's font names (/F7) and their text maps.
    QHash<QString, std::pair<Map, int>> pageFonts(const QString& page) const
    {
        // Resources written inside the page are searched in the page's own text; only a reference
        // replaces it with another object.
        QString resources = page;
        static const QRegularExpression resourcesRef(QStringLiteral(R"(/Resources\s+(\d+)\s+\d+\s+R)"));
        if (const auto m = resourcesRef.match(page); m.hasMatch())
            resources = QString::fromLatin1(object(m.captured(1).toInt()));
        static const QRegularExpression fontDict(QStringLiteral(R"(/Font\s*<<([^>]*)>>)"));
        static const QRegularExpression named(QStringLiteral(R"(/([^\s/]+)\s+(\d+)\s+\d+\s+R)"));
        QHash<QString, std::pair<Map, int>> fonts;
        const QString dict = fontDict.match(resources).captured(1);
        for (auto it = named.globalMatch(dict); it.hasNext();) {
            const auto m = it.next();
            const QByteArray font = object(m.captured(2).toInt());
            const int toUnicode = reference(font, "ToUnicode");
            // Identity-H fonts use two bytes a code, the others are read as one. A wrong width
            // would cut the shown strings at the wrong places.
            const int codeBytes = font.contains("/Identity-H") ? 2 : 1;
            fonts.insert(m.captured(1), {toUnicode < 0 ? Map() : parseCMap(stream(toUnicode)), codeBytes});
        }
        return fonts;
    }

    // Four hex digits make one UTF-16 unit, so a target may hold several: "00660069" reads as
    // "fi", and a surrogate pair comes out as its two units.
    static QString utf16(const QString& hex)
    {
        QString out;
        for (qsizetype i = 0; i + 4 <= hex.size(); i += 4)
            out += QChar(char16_t(hex.mid(i, 4).toUInt(nullptr, 16)));
        return out;
    }

    static Map parseCMap(const QByteArray& cmap)
    {
        const QString text = QString::fromLatin1(cmap);
        Map map;
        static const QRegularExpression chars(QStringLiteral(R"(beginbfchar(.*?)endbfchar)"),
                                              QRegularExpression::DotMatchesEverythingOption);
        // The target may be empty: such a code is mapped to no text and adds nothing, whereas a
        // code absent from the map reads as U+FFFD.
        static const QRegularExpression pair(QStringLiteral(R"(<([0-9A-Fa-f]+)>\s*<([0-9A-Fa-f]*)>)"));
        for (auto it = chars.globalMatch(text); it.hasNext();)
            for (auto p = pair.globalMatch(it.next().captured(1)); p.hasNext();) {
                const auto m = p.next();
                map.insert(m.captured(1).toUInt(nullptr, 16), utf16(m.captured(2)));
            }
        static const QRegularExpression ranges(QStringLiteral(R"(beginbfrange(.*?)endbfrange)"),
                                               QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression range(
            QStringLiteral(R"(<([0-9A-Fa-f]+)>\s*<([0-9A-Fa-f]+)>\s*(\[[^\]]*\]|<[0-9A-Fa-f]*>))"));
        static const QRegularExpression hex(QStringLiteral(R"(<([0-9A-Fa-f]*)>)"));
        for (auto it = ranges.globalMatch(text); it.hasNext();)
            for (auto r = range.globalMatch(it.next().captured(1)); r.hasNext();) {
                const auto m = r.next();
                const uint first = m.captured(1).toUInt(nullptr, 16);
                const uint last = m.captured(2).toUInt(nullptr, 16);
                const QString target = m.captured(3);
                // An array names a target for each code in turn, and the shorter of the array and
                // the range ends the loop.
                if (target.startsWith(QLatin1Char('['))) {
                    uint code = first;
                    for (auto v = hex.globalMatch(target); v.hasNext() && code <= last; ++code)
                        map.insert(code, utf16(v.next().captured(1)));
                } else {
                    // A single target serves the first code, and its last unit rises by one for
                    // each next code: <10> <12> <0041> maps 10 to A, 11 to B and 12 to C. An empty
                    // target maps nothing, which also keeps back() off an empty string.
                    QString start = utf16(target.mid(1, target.size() - 2));
                    for (uint code = first; code <= last && !start.isEmpty(); ++code) {
                        map.insert(code, start);
                        start.back() = QChar(char16_t(start.back().unicode() + 1));
                    }
                }
            }
        return map;
    }

    QString pageText(int page) const
    {
        const QString dict = QString::fromLatin1(object(page));
        const auto fonts = pageFonts(dict);
        static const QRegularExpression contents(QStringLiteral(R"(/Contents\s+(\[[^\]]*\]|\d+\s+\d+\s+R))"));
        QString content;
        // A single reference and an array both pass through references(). The line break keeps the
        // last token of one part from running into the first of the next.
        for (int part : references(contents.match(dict).captured(1)))
            content += QString::fromLatin1(stream(part)) + QLatin1Char('\n');
        // Font choices and shown strings, in the order they come.
        static const QRegularExpression op(
            QStringLiteral(R"(/([^\s/\[<(]+)\s+[-\d.]+\s+Tf|<([0-9A-Fa-f]*)>\s*Tj|\[([^\]]*)\]\s*TJ)"));
        static const QRegularExpression hex(QStringLiteral(R"(<([0-9A-Fa-f]*)>)"));
        QString out;
        std::pair<Map, int> current{Map(), 2};
        const auto show = [&](const QString& codes) {
            // Two hex digits a byte: with two-byte codes "00240025" is cut into 0024 and 0025.
            // Digits left over at the end are dropped.
            const int digits = current.second * 2;
            for (qsizetype i = 0; i + digits <= codes.size(); i += digits)
                out += current.first.value(codes.mid(i, digits).toUInt(nullptr, 16), QString(QChar(0xFFFD)));
        };
        for (auto it = op.globalMatch(content); it.hasNext();) {
            const auto m = it.next();
            // An empty "<> Tj" and a TJ array both leave capture 2 empty, so its start position
            // tells them apart. In an array only the strings are shown; the spacing numbers
            // between them add no characters. A font name the page does not list gets an empty
            // map.
            if (!m.captured(1).isEmpty())
                current = fonts.value(m.captured(1), {Map(), 2});
            else if (m.capturedStart(2) >= 0)
                show(m.captured(2));
            else
                for (auto h = hex.globalMatch(m.captured(3)); h.hasNext();)
                    show(h.next().captured(1));
        }
        return out;
    }

    QByteArray m_data;
    QByteArray m_trailer;
    // Holds in-use objects only, as positions in m_data.
    std::map<int, qsizetype> m_offsets;
};

// The characters below U+0020 in a text, as their code points ("U+0009 U+0001"): empty when a text
// map gives none.
inline std::string ControlCharacters(const QString& text)
{
    QStringList found;
    for (QChar c : text)
        if (c.unicode() < 0x20)
            found << QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    // Each character is named once, at its first place: tab, U+0001, tab gives "U+0009 U+0001".
    found.removeDuplicates();
    return found.join(QLatin1Char(' ')).toStdString();
}
