/*
 * Runs one list of texts through the number readers of numbertext and through those of
 * calibration, and demands the same whole number and the same decimal from both. Each case states
 * the two expected values, or none where the reader must refuse the text. The calibration readers
 * are called with UTF-16 and, where the text can be narrowed, with Latin-1 bytes as well.
 */
#include "calibration/CalibrationNumbers.h"
#include "common/NumberText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>

namespace {

// No case has -777 as its value, so getting it back can only mean that the text was refused.
constexpr int kWholeFallback = -777;
constexpr double kDecimalFallback = -777.0;

struct Case {
    const char *what;
    std::u16string text;
    // Empty where the text is refused and the fallback comes back. The two are independent: "1e3"
    // is no whole number, yet it is the decimal 1000.0.
    std::optional<int> whole;
    std::optional<double> decimal;
};

// Adds the NUL as a character of its own, because a string made from a plain literal would end at
// the first NUL.
std::u16string withNul(std::u16string_view before, std::u16string_view after)
{
    return std::u16string(before) + u'\0' + std::u16string(after);
}

bool isLatin1(std::u16string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c <= 0xFF; });
}

// Narrows each code unit to one char, which keeps its value only up to 0xFF, so isLatin1 has to
// hold first. U+00A0, '5', U+0085 becomes the three bytes A0 35 85.
std::string asLatin1(std::u16string_view text)
{
    return std::string(text.begin(), text.end());
}

// The length goes along with the pointer, so a NUL inside the text does not cut it short.
QString asQString(std::u16string_view text)
{
    return QStringView(text.data(), qsizetype(text.size())).toString();
}

// Comparing with == would take -0.0 for 0.0; the "negative zero" case needs them told apart.
std::uint64_t bitsOf(double value)
{
    return std::bit_cast<std::uint64_t>(value);
}

// What the whole numbers and decimals of a file were read with before, and what they read
// now, must agree field by field: the same value to the bit, or both the fallback. Fields
// come from blanks-free plain fields and from quoted ones, which keep blanks and NULs.
TEST(CalibrationNumbersTest, FieldReadersAgreeWithTheNumberRules)
{
    // This is 10 to the power of 400, past the largest double of about 1.8e308, so both readers
    // must refuse it.
    const std::u16string manyDigits = u"1" + std::u16string(400, u'0');
    // The zeros add nothing to the value: length alone must not get a decimal refused, and this
    // one reads as 1.0.
    const std::u16string longFraction = u"1." + std::u16string(3000, u'0');
    // The two kinds of reader part ways on some texts: "5" followed by a NUL is the whole number 5
    // but no decimal, while U+2212 counts as a minus for decimals and not for whole numbers.
    const Case cases[] = {
        {"plain", u"5", 5, 5.0},
        {"plus", u"+5", 5, 5.0},
        {"minus", u"-5", -5, -5.0},
        {"plus before minus", u"+-5", {}, {}},
        {"two minus", u"--5", {}, {}},
        {"sign alone", u"-", {}, {}},
        {"ASCII blanks around", u" \t5\r ", 5, 5.0},
        {"no-break space and NEL around", u"\u00A05\u0085", 5, 5.0},
        {"wide spaces around", u"\u30005\u2000", 5, 5.0},
        {"blank inside", u"1 5", {}, {}},
        {"empty", u"", {}, {}},
        {"blanks only", u"   ", {}, {}},
        {"exponent", u"1e3", {}, 1000.0},
        {"capital exponent with sign", u"1E+3", {}, 1000.0},
        {"exponent without digits", u"1e", {}, {}},
        {"exponent sign without digits", u"1e-", {}, {}},
        {"trailing point", u"1.", {}, 1.0},
        {"leading point", u".5", {}, 0.5},
        {"point alone", u".", {}, {}},
        {"signed leading point", u"-.5", {}, -0.5},
        {"plus, point and exponent", u"+.5e-1", {}, 0.05},
        {"two points", u"1.5.", {}, {}},
        {"negative zero", u"-0", 0, -0.0},
        {"leading zeros", u"007", 7, 7.0},
        {"largest int", u"2147483647", INT_MAX, 2147483647.0},
        {"past the largest int", u"2147483648", {}, 2147483648.0},
        {"smallest int", u"-2147483648", INT_MIN, -2147483648.0},
        {"past the smallest int", u"-2147483649", {}, -2147483649.0},
        {"401 digits", manyDigits, {}, {}},
        {"3000 zeros after the point", longFraction, {}, 1.0},
        {"overflow", u"1e400", {}, {}},
        {"largest double", u"1.7976931348623157e308", {}, 1.7976931348623157e308},
        {"rounds up to infinity", u"1.7976931348623159e308", {}, {}},
        {"underflow", u"1e-400", {}, {}},
        {"subnormal", u"4e-320", {}, 4e-320},
        {"zero with a huge exponent", u"0e99999", {}, 0.0},
        {"infinity", u"inf", {}, {}},
        {"negative infinity", u"-Infinity", {}, {}},
        {"not a number", u"nan", {}, {}},
        {"hexadecimal", u"0x10", {}, {}},
        {"hexadecimal float", u"0x1p3", {}, {}},
        {"comma", u"1,5", {}, {}},
        {"unreachable mark", u"x", {}, {}},
        {"positions", u"1:2", {}, {}},
        {"nearest double", u"500.1", {}, 500.1},
        {"more digits than a double holds", u"0.1000000000000000055511151231257827", {}, 0.1},
        {"NUL after digits", withNul(u"5", u""), 5, {}},
        {"blank, NUL, then anything", withNul(u"5 ", u"junk"), 5, {}},
        {"NUL first", withNul(u"", u"5"), {}, {}},
        {"superscript two", u"\u00B2", {}, {}},
        {"Latin-1 letter", u"5\u00E9", {}, {}},
        {"minus sign", u"\u22125", {}, -5.0},
        {"minus sign in the exponent", u"1e\u22123", {}, 0.001},
        {"two minus signs", u"\u2212\u22125", {}, {}},
        {"fullwidth digit", u"\uFF15", {}, {}},
        {"Arabic-Indic digit", u"\u0665", {}, {}},
        {"a character whose low byte is a digit", u"\u0135", {}, {}},
        {"a character whose low byte is a blank", u"5\u0120", {}, {}},
        {"zero-width space", u"\u200B5", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString before = asQString(c.text);
        const int whole = c.whole.value_or(kWholeFallback);
        const double decimal = c.decimal.value_or(kDecimalFallback);
        // The stated values are held against numbertext first, and a mismatch ends the test there,
        // so the calibration readers are only compared with values that numbertext gives too.
        ASSERT_EQ(numbertext::parseInteger(before, kWholeFallback), whole);
        ASSERT_EQ(bitsOf(numbertext::parseMachineDecimal(before, kDecimalFallback)), bitsOf(decimal));

        EXPECT_EQ(calibration::wholeNumber(std::u16string_view(c.text), kWholeFallback), whole);
        EXPECT_EQ(bitsOf(calibration::decimal(std::u16string_view(c.text), kDecimalFallback)), bitsOf(decimal));
        // A text with a character above 0xFF, such as U+2212, has no Latin-1 form and is read as
        // UTF-16 only.
        if (isLatin1(c.text)) {
            const std::string latin1 = asLatin1(c.text);
            EXPECT_EQ(calibration::wholeNumber(std::string_view(latin1), kWholeFallback), whole);
            EXPECT_EQ(bitsOf(calibration::decimal(std::string_view(latin1), kDecimalFallback)), bitsOf(decimal));
        }
    }
}

}
