/*
 * Checks the rounding, parsing and formatting of numbers that the rest of the program compares and
 * shows. Parsing comes in two kinds: one follows the user's locale and also takes a decimal point,
 * the other reads machine text with a point only. Most tests walk a table of cases, and those
 * about locales change the process-wide default inside the test, which the fixture resets
 * afterwards.
 */
#include "common/NumberText.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <limits>

using namespace numbertext;

namespace {

// Every case runs in a known locale and puts the user's one back afterwards.
class NumberTextTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

}

TEST_F(NumberTextTest, RoundsToTenthWithHalvesToEven)
{
    struct Case { double in; double out; };
    // Halves go to the even digit: 550.25 is 5502.5 tenths and becomes 5502, while 550.35 is
    // 5503.5 tenths and becomes 5504. In the same way 0.05 is half a tenth and drops to 0.
    const Case cases[] = {
        {550.25, 550.2}, {550.35, 550.4}, {512.46, 512.5}, {512.44, 512.4},
        {0.05, 0.0}, {-512.46, -512.5}, {600.0, 600.0}, {0.0, 0.0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(roundToTenth(c.in), c.out) << c.in;
}

TEST_F(NumberTextTest, TypedValueBecomesTheSameDoubleAsTheTableValue)
{
    // Typed values have to hit table values exactly, since the calibration table compares doubles
    // bit by bit. Rounding brings the parsed value and the sum 512.0 + 0.7 to the same double as
    // the literal.
    const double typed = roundToTenth(parseDecimal(u"512.7", 0));
    const double fromTable = 512.7;
    EXPECT_EQ(typed, fromTable);
    EXPECT_EQ(roundToTenth(512.0 + 0.7), fromTable);
}

TEST_F(NumberTextTest, RoundsToHundredthWithHalvesToEven)
{
    // Both inputs are exact in binary, so they are true halves: 51012.5 goes down to 51012 and
    // 51037.5 goes up to 51038.
    EXPECT_EQ(roundToHundredth(510.125), 510.12);
    EXPECT_EQ(roundToHundredth(510.375), 510.38);
    EXPECT_EQ(roundToHundredth(502.5 + 10.0), 512.5);
}

TEST_F(NumberTextTest, HugeAndNonFiniteValuesPassRoundingUnchanged)
{
    // Scaling 1e308 by ten would overflow to infinity, so such a value has to come back as it is.
    // Doubles of this size have no decimal places to round anyway.
    EXPECT_EQ(roundToTenth(1e308), 1e308);
    EXPECT_EQ(roundToHundredth(-1e300), -1e300);
    // NaN is unequal even to itself, so EXPECT_EQ could not be used here.
    EXPECT_TRUE(std::isnan(roundToTenth(std::numeric_limits<double>::quiet_NaN())));
}

TEST_F(NumberTextTest, ParsesDecimalsOrGivesTheFallback)
{
    struct Case { const char16_t *text; double out; };
    // In the C locale a comma is refused both as a decimal sign and as a grouping sign, so "1,500"
    // is neither 1.5 nor 1500. The words for NaN and infinity and the overflowing 1e999 give the
    // fallback too.
    const Case cases[] = {
        {u"512.5", 512.5}, {u" 512.5 ", 512.5}, {u"-1", -1.0}, {u"1e308", 1e308},
        {u"", 0.0}, {u"abc", 0.0}, {u"512,5", 0.0}, {u"1,500", 0.0}, {u"nan", 0.0},
        {u"inf", 0.0}, {u"-inf", 0.0}, {u"1e999", 0.0}, {u"5 12", 0.0}, {u"\u00e9", 0.0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseDecimal(QStringView(c.text), 0.0), c.out) << QString::fromUtf16(c.text).toStdString();
    // A fallback other than zero shows that the caller's value is returned and not a fixed 0.
    EXPECT_EQ(parseDecimal(u"x", -7.5), -7.5);
}

TEST_F(NumberTextTest, ParsesInTheUsersLocaleAndStillTakesAPointDecimal)
{
    struct Case { const char *locale; const char16_t *text; double out; };
    // In German the point groups thousands, yet "1.500" must be read as 1.5 and not 1500. Text
    // that mixes both signs, such as "1.500,5", is refused. Persian digits with their own
    // separator are read, and so are ASCII digits with a point.
    const Case cases[] = {
        {"de_DE", u"512,5", 512.5}, {"de_DE", u"512.5", 512.5}, {"de_DE", u"1.500", 1.5},
        {"de_DE", u"1.500,5", 0.0}, {"de_DE", u"abc", 0.0},
        {"fr_FR", u"512,5", 512.5}, {"fr_FR", u"512.5", 512.5},
        {"fa_IR", u"۵۱۲٫۵", 512.5}, {"fa_IR", u"512.5", 512.5}, {"fa_IR", u"-1", -1.0},
    };
    for (const Case &c : cases) {
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        EXPECT_EQ(parseDecimal(QStringView(c.text), 0.0), c.out)
            << c.locale << ' ' << QString::fromUtf16(c.text).toStdString();
    }
}

TEST_F(NumberTextTest, MachineTextIsReadWithAPointInEveryLocale)
{
    for (const char *name : {"C", "de_DE", "fr_FR", "fa_IR"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        EXPECT_EQ(parseMachineDecimal(u"400.0", -1), 400.0) << name;
        EXPECT_EQ(parseMachineDecimal(u" 512.7 ", -1), 512.7) << name;
        // The comma is refused even under de_DE, where it is the decimal sign, so the same file
        // reads alike for any of these users.
        EXPECT_EQ(parseMachineDecimal(u"400,0", -1), -1.0) << name;
        EXPECT_EQ(parseMachineDecimal(u"1.500,0", -1), -1.0) << name;
        EXPECT_EQ(parseMachineDecimal(u"nan", -1), -1.0) << name;
    }
}

TEST_F(NumberTextTest, FormatsWithTheUsersSeparatorAndAsciiDigits)
{
    struct Case { const char *locale; double value; const char *one; const char *two; };
    // Thousands are not grouped, so 1500.75 becomes 1500,8 in German. Negative zero loses its
    // sign, and the Persian rows expect ASCII digits and an ASCII minus.
    const Case cases[] = {
        {"de_DE", 512.5, "512,5", "512,50"}, {"de_DE", 1500.75, "1500,8", "1500,75"},
        {"fr_FR", 12345.0, "12345,0", "12345,00"}, {"fr_FR", -0.0, "0,0", "0,00"},
        // The Persian decimal separator has no place in a narrow reply: the point stands in.
        {"fa_IR", 512.5, "512.5", "512.50"}, {"fa_IR", -3.5, "-3.5", "-3.50"},
    };
    for (const Case &c : cases) {
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        EXPECT_EQ(formatOneDecimal(c.value), QString::fromLatin1(c.one)) << c.locale;
        EXPECT_EQ(formatTwoDecimals(c.value), QString::fromLatin1(c.two)) << c.locale;
    }
}

TEST_F(NumberTextTest, ParsesWholeNumbersOrGivesTheFallback)
{
    struct Case { const char16_t *text; int fallback; int out; };
    // The whole text must be an integer: "1.5" is not cut to 1, nor "12a" to 12. 99999999999 does
    // not fit a 32-bit int and gives the fallback instead of a wrapped number.
    const Case cases[] = {
        {u"1000", 0, 1000}, {u" 42 ", 0, 42}, {u"-5", 0, -5}, {u"+7", 0, 7},
        {u"abc", -1, -1}, {u"", 0, 0}, {u"1.5", -1, -1}, {u"99999999999", -1, -1}, {u"12a", 0, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseInteger(QStringView(c.text), c.fallback), c.out) << QString::fromUtf16(c.text).toStdString();
}

TEST_F(NumberTextTest, FormatsWithFixedDecimalsAndNoGrouping)
{
    EXPECT_EQ(formatOneDecimal(500.0), QStringLiteral("500.0"));
    EXPECT_EQ(formatOneDecimal(563.5), QStringLiteral("563.5"));
    EXPECT_EQ(formatOneDecimal(0.0), QStringLiteral("0.0"));
    // Compared as text because -0.0 == 0.0 holds for doubles and would hide a stray minus sign.
    EXPECT_EQ(formatOneDecimal(-0.0), QStringLiteral("0.0"));
    EXPECT_EQ(formatOneDecimal(12345.0), QStringLiteral("12345.0"));
    EXPECT_EQ(formatTwoDecimals(512.5), QStringLiteral("512.50"));
}
