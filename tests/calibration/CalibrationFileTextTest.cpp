#include "calibration/CalibrationFields.h"
#include "calibration/CalibrationFileText.h"
#include "common/CommaText.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

namespace {

std::u16string widened(std::string_view text)
{
    std::u16string wide;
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

template <typename Char>
QStringList asStrings(const std::vector<std::basic_string_view<Char>> &views)
{
    QStringList strings;
    for (std::basic_string_view<Char> view : views)
        strings.append(asQString(view));
    return strings;
}

// Every field the cursor gives, at most max of them, as text.
template <typename Char>
QStringList cursorFields(std::basic_string_view<Char> text, Char separator, std::size_t max)
{
    calibration::FieldCursor<Char> cursor(text, separator);
    std::basic_string<Char> room;
    QStringList fields;
    calibration::RawField<Char> field;
    while (std::size_t(fields.size()) < max && cursor.next(field))
        fields.append(asQString(calibration::fieldText(field, room)));
    return fields;
}

TEST(CalibrationFileTextTest, LinesEndWithCrLfLfOrCr)
{
    struct Case {
        std::string text;
        QStringList lines;
    };
    const Case cases[] = {
        {"a\r\nb\r\nc\r\n", {"a", "b", "c"}},
        {"a\nb\nc", {"a", "b", "c"}},
        {"a\rb\rc\r", {"a", "b", "c"}},
        {"a\r\rb\n\nc", {"a", "", "b", "", "c"}},
        {"a\n\r\nb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"", {}},
        {std::string("a\0b\nc", 5), {QString::fromLatin1("a\0b", 3), "c"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(asStrings(calibration::cutLines(std::string_view(c.text), 100)), c.lines);
        const std::u16string wide = widened(c.text);
        EXPECT_EQ(asStrings(calibration::cutLines(std::u16string_view(wide), 100)), c.lines);
    }
}

TEST(CalibrationFileTextTest, CuttingStopsAtTheLinesWanted)
{
    std::string text;
    for (int i = 0; i < 100000; ++i)
        text += "row\n";
    EXPECT_EQ(calibration::cutLines(std::string_view(text), 1006).size(), 1006u);
    EXPECT_EQ(calibration::cutLines(std::string_view("a\nb"), 1006).size(), 2u);
    EXPECT_EQ(calibration::cutLines(std::u16string_view(widened(text)), 1006).size(), 1006u);
}

TEST(CalibrationFileTextTest, ByteOrderMarkSelectsTheEncoding)
{
    const QString text = QStringLiteral(u"Model,F123\r\nMade in Z\u00fcrich \u2265");
    QStringEncoder le(QStringConverter::Utf16LE);
    QStringEncoder be(QStringConverter::Utf16BE);
    EXPECT_EQ(calibration::decodeMarkedText("\xEF\xBB\xBF" + text.toUtf8()), text);
    EXPECT_EQ(calibration::decodeMarkedText(QByteArray("\xFF\xFE") + QByteArray(le.encode(text))), text);
    EXPECT_EQ(calibration::decodeMarkedText(QByteArray("\xFE\xFF") + QByteArray(be.encode(text))), text);
}

// Such text is read where it lies, one byte to one character.
TEST(CalibrationFileTextTest, TextWithoutAWholeMarkIsNotDecoded)
{
    const QByteArray unmarked[] = {
        QByteArray("Made\xE9\xA1\xC3,1\x00x", 11), "\xEF\xBB" "Model", "\xFF" "Model", "\xFE" "Model", "", "\xBB\xBF",
    };
    for (const QByteArray &bytes : unmarked)
        EXPECT_FALSE(calibration::decodeMarkedText(bytes)) << bytes.toHex().toStdString();
}

// Long texts of fields short and long, with quotes, blanks and separators: the cursor must
// give the fields of the full split, in order, and stop where the split does.
TEST(CalibrationFileTextTest, CursorGivesTheFieldsOfTheWholeSplit)
{
    const std::string specials = ",:\" \t\"\",1\x01";
    std::mt19937 random(20240105);
    std::uniform_int_distribution<int> pickSpecial(0, int(specials.size()) - 1);
    std::uniform_int_distribution<int> length(0, 3000);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    const double densities[] = {0.3, 0.02, 0.002};
    for (int round = 0; round < 60; ++round) {
        const double density = densities[round % 3];
        std::string text;
        const int size = round < 6 ? round : length(random);
        for (int i = 0; i < size; ++i)
            text.push_back(chance(random) < density ? specials[std::size_t(pickSpecial(random))] : 'a');
        const std::u16string wide = widened(text);
        for (char separator : {',', ':'}) {
            const QStringList all = commatext::split(asQString(std::string_view(text)), QChar(separator));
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

TEST(CalibrationFileTextTest, TakingFieldsStopsAtTheRoomGiven)
{
    struct Case {
        std::string_view text;
        std::size_t taken;
    };
    const Case cases[] = {{"1:2:3", 3}, {"1:2:3:4:5", 4}, {"", 0}, {"1:2:", 3}, {"1:2: ", 2}, {"::", 3}};
    for (const Case &c : cases) {
        std::array<calibration::RawField<char>, 4> fields;
        EXPECT_EQ(calibration::FieldCursor<char>(c.text, ':').take(fields), c.taken) << c.text;
    }
}

}
