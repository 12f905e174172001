/*
 * Converts message texts between narrow bytes and screen text, character by character. ASCII
 * passes unchanged both ways, and each range sign turns from two bytes into one character or back.
 * Whatever else occurs is replaced, so a round trip does not restore it.
 */
#include "common/NarrowText.h"

namespace narrowtext {

namespace {

constexpr char16_t kGreaterOrEqualSign = u'\u2265';
constexpr char16_t kLessOrEqualSign = u'\u2264';

}

QString toDisplay(QByteArrayView narrow)
{
    QString display;
    display.reserve(narrow.size());
    for (qsizetype i = 0; i < narrow.size(); ++i) {
        const auto byte = static_cast<unsigned char>(narrow[i]);
        if (byte < 0x80) {
            display.append(QChar(byte));
            continue;
        }
        // Shortened to one byte at the end of the text, where it matches neither sign.
        const QByteArrayView pair = narrow.sliced(i, qMin<qsizetype>(2, narrow.size() - i));
        if (pair == QByteArrayView(kGreaterOrEqual)) {
            display.append(QChar(kGreaterOrEqualSign));
            ++i;
        } else if (pair == QByteArrayView(kLessOrEqual)) {
            display.append(QChar(kLessOrEqualSign));
            ++i;
        } else {
            // Only this byte is used up; the next is judged afresh, so A1 41 gives U+FFFD and "A".
            display.append(QChar::ReplacementCharacter);
        }
    }
    return display;
}

Text fromDisplay(QStringView display)
{
    Text narrow;
    narrow.reserve(display.size());
    for (const QChar c : display) {
        if (c.unicode() < 0x80)
            narrow.append(static_cast<char>(c.unicode()));
        else if (c == QChar(kGreaterOrEqualSign))
            narrow.append(kGreaterOrEqual);
        else if (c == QChar(kLessOrEqualSign))
            narrow.append(kLessOrEqual);
        else
            narrow.append('?');
    }
    return narrow;
}

}
