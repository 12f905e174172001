/*
 * Checks the field splitter shared by narrow and wide text against a table of inputs, with the
 * separator given by the caller.
 */
#include "common/CommaText.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    QByteArray text;
    char separator;
    QList<QByteArray> fields;
};

}

TEST(CommaTextTest, SplitsByTheSharedFieldRules)
{
    // Blanks and control characters also separate fields, but a NUL inside a field is kept. A
    // trailing separator opens an empty last field, as in "VER,", while a blank after it gives
    // none. A closing quote ends its field, so "ab" in quotes followed by cd makes two.
    const SplitCase cases[] = {
        {"POS 3 10 20 30", ',', {"POS", "3", "10", "20", "30"}},
        {"POS,3,10,20,30", ',', {"POS", "3", "10", "20", "30"}},
        {"  SETC , 512.5 ,20", ',', {"SETC", "512.5", "20"}},
        {"VER,", ',', {"VER", ""}},
        {"VER, ", ',', {"VER"}},
        {"a,,b", ',', {"a", "", "b"}},
        {",", ',', {"", ""}},
        {"\nSTATE", ',', {"STATE"}},
        {"\t\x01\x1f", ',', {}},
        {"", ',', {}},
        {"\"a b,c\",d", ',', {"a b,c", "d"}},
        {"\"say \"\"hi\"\"\"", ',', {"say \"hi\""}},
        {"\"open", ',', {"open"}},
        {"\"ab\"cd", ',', {"ab", "cd"}},
        {"1200:350:4020", ':', {"1200", "350", "4020"}},
        {"1200 : 350 4020", ':', {"1200", "350", "4020"}},
        {"1200:350", ':', {"1200", "350"}},
        {"x", ':', {"x"}},
        {QByteArray("a\0b,c", 5), ',', {QByteArray("a\0b", 3), "c"}},
        {"\xA1\xC3 500", ',', {"\xA1\xC3", "500"}},
    };
    for (const SplitCase &c : cases)
        EXPECT_EQ(commatext::split(c.text, c.separator), c.fields) << c.text.toStdString();
}

TEST(CommaTextTest, WideTextSplitsLikeNarrowText)
{
    // The quoted field keeps its inner blank, and the two separators in a row give an empty field.
    EXPECT_EQ(commatext::split(u"Model,\"Ser ial\",,\u00e9", u','),
              QStringList({"Model", "Ser ial", "", QStringLiteral(u"\u00e9")}));
    EXPECT_EQ(commatext::split(u"7:8:9", u':'), QStringList({"7", "8", "9"}));
}
