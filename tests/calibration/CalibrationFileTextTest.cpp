/*
 * Checks the two text steps on their own: cutLines, which splits narrow or wide text into views,
 * and decodeMarkedText, which gives a string only for bytes with a byte-order mark. The helpers
 * turn views into QStrings so that both widths compare with one expected list.
 */
#include "calibration/CalibrationFileText.h"

#include <QStringEncoder>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::u16string widened(std::string_view text)
{
    std::u16string wide;
    // Without the cast, byte E9 would become U+FFE9 where char is signed.
    for (char c : text)
        wide.push_back(char16_t(static_cast<unsigned char>(c)));
    return wide;
}

QString asQString(std::string_view text)
{
    // The size is passed so that a NUL inside a line does not cut it short.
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

TEST(CalibrationFileTextTest, LinesEndWithCrLfLfOrCr)
{
    struct Case {
        std::string text;
        QStringList lines;
    };
    // CR LF is one line end, but LF CR LF is two, with an empty line between. A line end at the
    // very end opens no further line.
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
        // Needs a name because the views point into it.
        const std::u16string wide = widened(c.text);
        EXPECT_EQ(asStrings(calibration::cutLines(std::u16string_view(wide), 100)), c.lines);
    }
}

TEST(CalibrationFileTextTest, CuttingStopsAtTheLinesWanted)
{
    std::string text;
    for (int i = 0; i < 100000; ++i)
        text += "row\n";
    // The full 1000 rows and the 6 lines above them.
    EXPECT_EQ(calibration::cutLines(std::string_view(text), 1006).size(), 1006u);
    EXPECT_EQ(calibration::cutLines(std::string_view("a\nb"), 1006).size(), 2u);
    EXPECT_EQ(calibration::cutLines(std::u16string_view(widened(text)), 1006).size(), 1006u);
}

TEST(CalibrationFileTextTest, ByteOrderMarkSelectsTheEncoding)
{
    // U+2265 lies outside Latin-1, so reading byte by byte could not give it.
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
    // Part of a mark does not count: EF BB without BF, or a lone FF or FE.
    const QByteArray unmarked[] = {
        QByteArray("Made\xE9\xA1\xC3,1\x00x", 11), "\xEF\xBB" "Model", "\xFF" "Model", "\xFE" "Model", "", "\xBB\xBF",
    };
    for (const QByteArray &bytes : unmarked)
        EXPECT_FALSE(calibration::decodeMarkedText(bytes)) << bytes.toHex().toStdString();
}

}
