#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

// The calibration file as text: its encoding and its lines.
namespace calibration {

// A byte-order mark selects UTF-8, UTF-16 LE or UTF-16 BE: the text after the mark, decoded.
// Without one there is nothing to decode: the bytes are the narrow code page and are read
// where they lie, one byte to one character (Latin-1), which keeps every ASCII field as it is
// and can never make a non-ASCII byte equal a word, a model, a serial or a digit.
std::optional<QString> decodeMarkedText(QByteArrayView bytes);

// The first lines of the text, at most maxLines of them. A line ends with CR LF, LF or CR;
// a break at the very end does not start another line. Char is char or char16_t.
template <typename Char>
std::vector<std::basic_string_view<Char>> cutLines(std::basic_string_view<Char> text, std::size_t maxLines);

}
