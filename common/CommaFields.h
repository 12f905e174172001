#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

// The fields of a line as commatext::split splits it (CommaText.h tells the rules), read in
// place one by one, without a string for each: what split builds its list from, and what the
// calibration file is read with, whose lines are too many to give each field a string. Char
// is char for bytes (one byte, one character) and char16_t for decoded text.
namespace commatext {

// A field as it stands in the text. A quoted field is what lies between its quotes, its
// doubled quotes not yet undone.
template <typename Char>
struct RawField {
    std::basic_string_view<Char> text;
    bool doubledQuotes = false;
};

template <typename Char>
class FieldCursor {
public:
    FieldCursor(std::basic_string_view<Char> text, Char separator)
        : m_p(text.data()), m_end(text.data() + text.size()), m_separator(separator)
    {
        skipBlanks();
    }

    // The next field, or false after the last one.
    bool next(RawField<Char> &field)
    {
        if (m_p == m_end) {
            if (!m_emptyFieldPending)
                return false;
            m_emptyFieldPending = false;
            field = {};
            return true;
        }
        field = *m_p == kQuote ? readQuoted() : readPlain();
        skipBlanks();
        if (m_p < m_end && *m_p == m_separator) {
            // A separator that ends the text still opens one last, empty field.
            m_emptyFieldPending = m_p + 1 == m_end;
            ++m_p;
            skipBlanks();
        }
        return true;
    }

    // Fills fields from the front with the next fields; how many there were, at most all.
    std::size_t take(std::span<RawField<Char>> fields)
    {
        std::size_t count = 0;
        while (count < fields.size() && next(fields[count]))
            ++count;
        return count;
    }

private:
    static constexpr Char kQuote = Char('"');

    static bool isBlank(Char c)
    {
        const auto code = static_cast<std::make_unsigned_t<Char>>(c);
        return code >= 0x01 && code <= 0x20;
    }

    void skipBlanks()
    {
        while (m_p < m_end && isBlank(*m_p))
            ++m_p;
    }

    RawField<Char> readPlain()
    {
        const Char *start = m_p;
        while (m_p < m_end && !isBlank(*m_p) && *m_p != m_separator)
            ++m_p;
        return {{start, std::size_t(m_p - start)}, false};
    }

    // An unclosed quote runs to the end of the text.
    RawField<Char> readQuoted()
    {
        const Char *start = ++m_p;
        bool doubled = false;
        while (m_p < m_end) {
            if (*m_p != kQuote) {
                ++m_p;
            } else if (m_p + 1 < m_end && m_p[1] == kQuote) {
                doubled = true;
                m_p += 2;
            } else {
                const RawField<Char> field{{start, std::size_t(m_p - start)}, doubled};
                ++m_p;
                return field;
            }
        }
        return {{start, std::size_t(m_end - start)}, doubled};
    }

    const Char *m_p;
    const Char *m_end;
    Char m_separator;
    bool m_emptyFieldPending = false;
};

// The field's text: in place when nothing is to be undone, else built in scratch, which the
// caller keeps for the next field so that no field needs room of its own.
template <typename Char>
std::basic_string_view<Char> fieldText(const RawField<Char> &field, std::basic_string<Char> &scratch)
{
    if (!field.doubledQuotes)
        return field.text;
    scratch.clear();
    for (std::size_t i = 0; i < field.text.size(); ++i) {
        scratch.push_back(field.text[i]);
        if (field.text[i] == Char('"'))
            ++i;
    }
    return scratch;
}

}
