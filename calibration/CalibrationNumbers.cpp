#include "calibration/CalibrationNumbers.h"

#include <QChar>

#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace calibration {

namespace {

constexpr char16_t kMinusSign = u'\u2212';
// Numbers in a calibration file are short; a longer field is narrowed on the heap.
constexpr std::size_t kShortField = 64;

// What QString::trimmed drops.
bool isSpace(char c)
{
    return QChar::isSpace(char32_t(static_cast<unsigned char>(c)));
}

bool isSpace(char16_t c)
{
    return QChar::isSpace(char32_t(c));
}

template <typename Char>
std::basic_string_view<Char> trimmed(std::basic_string_view<Char> text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

bool isAsciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// std::from_chars takes no plus sign; one may stand where a minus could, but not before one.
const char *afterPlus(const char *p, const char *end)
{
    if (p < end && *p == '+') {
        ++p;
        if (p < end && *p == '-')
            return nullptr;
    }
    return p;
}

// The text after trimming, in QString::toInt's terms: a sign and digits that fit an int,
// then ASCII blanks, then the end or a NUL; whatever follows a NUL is not looked at.
int wholeNumberOfNarrow(std::string_view text, int fallback)
{
    const char *end = text.data() + text.size();
    const char *p = text.empty() || text.front() == '\0' ? nullptr : afterPlus(text.data(), end);
    if (!p)
        return fallback;
    int value = 0;
    auto [stop, error] = std::from_chars(p, end, value);
    if (error != std::errc())
        return fallback;
    while (stop < end && isAsciiSpace(*stop))
        ++stop;
    return stop == end || *stop == '\0' ? value : fallback;
}

// The text after trimming, in the C locale's terms: a sign, digits with at most one point,
// an exponent, nothing else; a value that is not finite, or rounds to zero from digits
// that are not all zero, is no number.
double decimalOfNarrow(std::string_view text, double fallback)
{
    const char *end = text.data() + text.size();
    const char *p = afterPlus(text.data(), end);
    if (!p)
        return fallback;
    double value = 0.0;
    auto [stop, error] = std::from_chars(p, end, value, std::chars_format::general);
    return error == std::errc() && stop == end && std::isfinite(value) ? value : fallback;
}

// Decoded text narrowed for std::from_chars: a character outside ASCII can be no digit,
// sign, point or blank, so it becomes one that is none either.
template <typename Read, typename Value>
Value readNarrowed(std::u16string_view text, Value fallback, bool minusSignIsMinus, Read read)
{
    std::array<char, kShortField> shortRoom;
    std::string longRoom;
    char *narrow = shortRoom.data();
    if (text.size() > shortRoom.size()) {
        longRoom.resize(text.size());
        narrow = longRoom.data();
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        narrow[i] = c < 0x80 ? char(c) : minusSignIsMinus && c == kMinusSign ? '-' : '?';
    }
    return read(std::string_view(narrow, text.size()), fallback);
}

}

int wholeNumber(std::string_view field, int fallback)
{
    return wholeNumberOfNarrow(trimmed(field), fallback);
}

// QString::toInt reads the Latin-1 of its text, where the minus sign U+2212 is no minus.
int wholeNumber(std::u16string_view field, int fallback)
{
    return readNarrowed(trimmed(field), fallback, false, wholeNumberOfNarrow);
}

double decimal(std::string_view field, double fallback)
{
    return decimalOfNarrow(trimmed(field), fallback);
}

// The C locale takes the minus sign U+2212 wherever it takes "-".
double decimal(std::u16string_view field, double fallback)
{
    return readNarrowed(trimmed(field), fallback, true, decimalOfNarrow);
}

}
