/*
 * Prepares the file's bytes for parsing: text behind a byte-order mark is decoded into a string of
 * its own, and text of either character width is cut into lines. The lines are views and copy
 * nothing, so the text must outlive them.
 */
#include "calibration/CalibrationFileText.h"

#include <QStringDecoder>

#include <algorithm>

namespace calibration {

namespace {

struct ByteOrderMark {
    QByteArrayView bytes;
    QStringConverter::Encoding encoding;
};

const ByteOrderMark kByteOrderMarks[] = {
    {"\xEF\xBB\xBF", QStringConverter::Utf8},
    {"\xFF\xFE", QStringConverter::Utf16LE},
    {"\xFE\xFF", QStringConverter::Utf16BE},
};

template <typename Char>
bool isLineBreak(Char c)
{
    return c == Char('\r') || c == Char('\n');
}

}

std::optional<QString> decodeMarkedText(QByteArrayView bytes)
{
    for (const ByteOrderMark &mark : kByteOrderMarks) {
        if (bytes.startsWith(mark.bytes)) {
            QStringDecoder decoder(mark.encoding, QStringConverter::Flag::Stateless);
            // decode returns a proxy that still refers to the decoder, so it is turned into a
            // QString while the decoder exists.
            return QString(decoder.decode(bytes.sliced(mark.bytes.size())));
        }
    }
    return std::nullopt;
}

template <typename Char>
std::vector<std::basic_string_view<Char>> cutLines(std::basic_string_view<Char> text, std::size_t maxLines)
{
    std::vector<std::basic_string_view<Char>> lines;
    const Char *p = text.data();
    const Char *end = p + text.size();
    while (p < end && lines.size() < maxLines) {
        const Char *lineEnd = std::find_if(p, end, isLineBreak<Char>);
        lines.emplace_back(p, std::size_t(lineEnd - p));
        if (lineEnd == end)
            break;
        // The bound is tested before the next character is read. CR LF counts as one break, so
        // "a", CR LF, LF, "b" gives three lines, the middle one empty.
        const bool crLf = *lineEnd == Char('\r') && lineEnd + 1 < end && lineEnd[1] == Char('\n');
        p = lineEnd + (crLf ? 2 : 1);
    }
    return lines;
}

template std::vector<std::string_view> cutLines(std::string_view text, std::size_t maxLines);
template std::vector<std::u16string_view> cutLines(std::u16string_view text, std::size_t maxLines);

}
