/*
 * Checks the two ways commatext takes a line apart: split, which gives all fields at once, and
 * FieldCursor, which hands out raw fields that fieldText turns into text. Listed cases set the
 * rules for split, and random texts then hold the cursor to the same fields, in bytes and in
 * UTF-16.
 */
#include "common/CommaFields.h"
#include "common/CommaText.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

namespace {

struct SplitCase {
    QByteArray text;
    char separator;
    QList<QByteArray> fields;
};

std::u16string widened(std::string_view text)
{
    std::u16string wide;
    // Without the step through unsigned char, a byte above 0x7F would be sign-extended where char
    // is signed: 0xE9 would become U+FFE9 and not U+00E9.
    for (char c : text)
        wide.push_back(char16_t(static_cast<unsigned char>(c)));
    return wide;
}

QString asQString(std::string_view text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

QString asQString(std::u16string_view text)
{
    return QStringView(text.data(), qsizetype(text.size())).toString();
}

// Every field the cursor gives, at most max of them, as text.
template <typename Char>
QStringList cursorFields(std::basic_string_view<Char> text, Char separator, std::size_t max)
{
    commatext::FieldCursor<Char> cursor(text, separator);
    // One buffer serves all fields; each text is copied into a QString before the next field can
    // reuse the room.
    std::basic_string<Char> room;
    QStringList fields;
    commatext::RawField<Char> field;
    // The count is tested first, so the cursor is not moved past the last field wanted.
    while (std::size_t(fields.size()) < max && cursor.next(field))
        fields.append(asQString(commatext::fieldText(field, room)));
    return fields;
}

}

TEST(CommaTextTest, SplitsByTheSharedFieldRules)
{
    // Blanks and control characters part fields as the separator does. "VER," ends in an empty
    // field, but "VER, " does not. Inside quotes a doubled quote stands for one, an unclosed quote
    // runs to the end, and a closing quote ends its field even with no separator after it.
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
    EXPECT_EQ(commatext::split(u"Model,\"Ser ial\",,\u00e9", u','),
              QStringList({"Model", "Ser ial", "", QStringLiteral(u"\u00e9")}));
    EXPECT_EQ(commatext::split(u"7:8:9", u':'), QStringList({"7", "8", "9"}));
}

// Long texts of fields short and long, with quotes, blanks and separators: the cursor must
// give the fields of the full split, in order, and stop where the split does.
TEST(CommaTextTest, CursorGivesTheFieldsOfTheWholeSplitOfBytesAndOfText)
{
    // Quotes and commas are repeated to be drawn more often: three and two of the ten characters.
    const std::string specials = ",:\" \t\"\",1\x01";
    // With a constant seed the texts repeat from run to run of the same build, so a failing round
    // can be run again.
    std::mt19937 random(20240105);
    std::uniform_int_distribution<int> pickSpecial(0, int(specials.size()) - 1);
    std::uniform_int_distribution<int> length(0, 3000);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    // From crowded texts to ones with a special character about every 500, which gives fields of
    // several hundred characters.
    const double densities[] = {0.3, 0.02, 0.002};
    for (int round = 0; round < 60; ++round) {
        const double density = densities[round % 3];
        std::string text;
        // The first six rounds have lengths 0 to 5, so the empty text and the shortest ones are
        // sure to be tried.
        const int size = round < 6 ? round : length(random);
        for (int i = 0; i < size; ++i)
            text.push_back(chance(random) < density ? specials[std::size_t(pickSpecial(random))] : 'a');
        const std::u16string wide = widened(text);
        for (char separator : {',', ':'}) {
            const QStringList all = commatext::split(asQString(std::string_view(text)), QChar(separator));
            // The small counts stop the cursor early; 100000 is more fields than 3000 characters
            // can hold, so it compares the whole split.
            for (std::size_t wanted : {std::size_t(1), std::size_t(3), std::size_t(22), std::size_t(100000)}) {
                const QStringList expected = all.mid(0, qsizetype(wanted));
                ASSERT_EQ(cursorFields(std::string_view(text), separator, wanted), expected)
                    << "round " << round << " wanted " << wanted;
                ASSERT_EQ(cursorFields(std::u16string_view(wide), char16_t(separator), wanted), expected)
                    << "round " << round << " wanted " << wanted;
            }
        }
    }
}

TEST(CommaTextTest, TakingFieldsStopsAtTheRoomGiven)
{
    struct Case {
        std::string_view text;
        std::size_t taken;
    };
    // The array has room for four, so the fifth field of "1:2:3:4:5" is not taken. An empty field
    // after a last separator counts, as in "1:2:", but not when a blank follows it.
    const Case cases[] = {{"1:2:3", 3}, {"1:2:3:4:5", 4}, {"", 0}, {"1:2:", 3}, {"1:2: ", 2}, {"::", 3}};
    for (const Case &c : cases) {
        std::array<commatext::RawField<char>, 4> fields;
        EXPECT_EQ(commatext::FieldCursor<char>(c.text, ':').take(fields), c.taken) << c.text;
    }
}
