/*
 * Checks the conversion between narrow code page bytes and the Unicode text shown, for the two
 * comparison signs and for characters that have no counterpart.
 */
#include "common/NarrowText.h"

#include <gtest/gtest.h>

TEST(NarrowTextTest, SignsAreTheCodePageBytes)
{
    EXPECT_EQ(QByteArray(narrowtext::kGreaterOrEqual), QByteArray::fromHex("A1C3"));
    EXPECT_EQ(QByteArray(narrowtext::kLessOrEqual), QByteArray::fromHex("A1C2"));
}

TEST(NarrowTextTest, ConvertsBetweenNarrowAndDisplayText)
{
    const QByteArray narrow = QByteArray("Out of range. Please set [CWL] ") + narrowtext::kGreaterOrEqual + " 500.0";
    const QString display = QString::fromUtf8("Out of range. Please set [CWL] \u2265 500.0");
    EXPECT_EQ(narrowtext::toDisplay(narrow), display);
    // Converting back must restore the same bytes, so the sign has to survive both directions.
    EXPECT_EQ(narrowtext::fromDisplay(display), narrow);

    const QByteArray upper = QByteArray("[LW] ") + narrowtext::kLessOrEqual + " 600.0";
    EXPECT_EQ(narrowtext::toDisplay(upper), QString::fromUtf8("[LW] \u2264 600.0"));
    EXPECT_EQ(narrowtext::fromDisplay(narrowtext::toDisplay(upper)), upper);
}

TEST(NarrowTextTest, UnknownCharactersAreMarkedNotDropped)
{
    // A lead byte at the end of the text gives one replacement mark. An unknown pair gives two,
    // one for each byte, and the z after it is still read.
    EXPECT_EQ(narrowtext::toDisplay("a\xA1"), QStringLiteral(u"a\uFFFD"));
    EXPECT_EQ(narrowtext::toDisplay("\xB0\xA1z"), QStringLiteral(u"\uFFFD\uFFFDz"));
    EXPECT_EQ(narrowtext::fromDisplay(u"\u00e9t\u00e9"), QByteArray("?t?"));
}
