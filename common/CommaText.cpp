/*
 * Splits one line of text into fields in a single pass from left to right. One template serves
 * both narrow bytes and UTF-16 text, so the two overloads cannot drift apart. Each round of its
 * main loop reads one field, then the blanks and at most one separator behind it.
 */
#include "common/CommaText.h"

namespace commatext {

namespace {

unsigned codeOf(char c) { return static_cast<unsigned char>(c); }
unsigned codeOf(QChar c) { return c.unicode(); }

template <typename Char>
bool isBlank(Char c)
{
    const unsigned code = codeOf(c);
    // Zero is left out, so a NUL byte stays part of its field.
    return code >= 0x01 && code <= 0x20;
}

template <typename Char, typename Field, typename Fields>
Fields splitFields(const Char *p, const Char *end, Char separator)
{
    const Char quote('"');
    Fields fields;
    auto skipBlanks = [&] {
        while (p < end && isBlank(*p))
            ++p;
    };

    skipBlanks();
    while (p < end) {
        Field field;
        if (*p == quote) {
            ++p;
            while (p < end) {
                if (*p != quote) {
                    field.append(*p++);
                } else if (p + 1 < end && p[1] == quote) {
                    field.append(quote);
                    p += 2;
                } else {
                    ++p;
                    break;
                }
            }
        } else {
            const Char *start = p;
            // A blank ends a plain field just as a separator does: "a, b c," gives a, b, c and an
            // empty field.
            while (p < end && !isBlank(*p) && *p != separator)
                ++p;
            field = Field(start, p - start);
        }
        fields.append(field);

        skipBlanks();
        if (p < end && *p == separator) {
            // Looks at the very next position, before blanks are skipped, so "a," gives two fields
            // but "a, " only one.
            if (p + 1 == end)
                fields.append(Field());
            ++p;
            skipBlanks();
        }
    }
    return fields;
}

}

QList<QByteArray> split(QByteArrayView text, char separator)
{
    return splitFields<char, QByteArray, QList<QByteArray>>(text.data(), text.data() + text.size(), separator);
}

QStringList split(QStringView text, QChar separator)
{
    return splitFields<QChar, QString, QStringList>(text.data(), text.data() + text.size(), separator);
}

}
