/*
 * Checks the helpers that decode the bytes of a calibration file, cut the text into lines and
 * split a line into fields. The input is built in memory, so no file is read. Cutting and
 * splitting both take a count and must stop there. The random test holds the early-stopping
 * splitter against commatext::split, which sets the field rules for both.
 */
#include "calibration/CalibrationFileText.h"
#include "common/CommaText.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

#include <random>

namespace {

QStringList asStrings(const QList<QStringView> &views)
{
    QStringList strings;
    for (QStringView view : views)
        strings.append(view.toString());
    return strings;
}

TEST(CalibrationFileTextTest, LinesEndWithCrLfLfOrCr)
{
    struct Case {
        QString text;
        QStringList lines;
    };
    // CR directly followed by LF is one line end, while LF followed by CR is two: in "a\n\r\nb"
    // the LF ends "a" and the CRLF then closes an empty line. A final line end adds no empty line
    // after it, and a NUL stays inside its line.
    const Case cases[] = {
        {"a\r\nb\r\nc\r\n", {"a", "b", "c"}},
        {"a\nb\nc", {"a", "b", "c"}},
        {"a\rb\rc\r", {"a", "b", "c"}},
        {"a\r\rb\n\nc", {"a", "", "b", "", "c"}},
        {"a\n\r\nb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"", {}},
        {QString::fromLatin1("a\0b\nc", 5), {QString::fromLatin1("a\0b", 3), "c"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(asStrings(calibration::cutLines(c.text, 100)), c.lines) << c.text.toStdString();
}

TEST(CalibrationFileTextTest, CuttingStopsAtTheLinesWanted)
{
    const QString text = QString("row\n").repeated(100000);
    EXPECT_EQ(calibration::cutLines(text, 1006).size(), 1006);
    EXPECT_EQ(calibration::cutLines(QStringLiteral("a\nb"), 1006).size(), 2);
}

TEST(CalibrationFileTextTest, ByteOrderMarkSelectsTheEncoding)
{
    const QString text = QStringLiteral(u"Model,F123\r\nMade in Z\u00fcrich \u2265");
    QStringEncoder le(QStringConverter::Utf16LE);
    QStringEncoder be(QStringConverter::Utf16BE);
    EXPECT_EQ(calibration::decodeCalibrationText("\xEF\xBB\xBF" + text.toUtf8()), text);
    // The encoders write no mark by default, so the two bytes are put in front by hand. The result
    // must equal the text without a leading U+FEFF.
    EXPECT_EQ(calibration::decodeCalibrationText(QByteArray("\xFF\xFE") + QByteArray(le.encode(text))), text);
    EXPECT_EQ(calibration::decodeCalibrationText(QByteArray("\xFE\xFF") + QByteArray(be.encode(text))), text);
}

TEST(CalibrationFileTextTest, TextWithoutMarkKeepsEveryByteAsOneCharacter)
{
    // The length is given because the bytes hold a NUL, where the constructor would otherwise stop
    // reading.
    const QByteArray bytes("Made\xE9\xA1\xC3,1\x00x", 11);
    const QString text = calibration::decodeCalibrationText(bytes);
    ASSERT_EQ(text.size(), bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        EXPECT_EQ(text[i].unicode(), static_cast<unsigned char>(bytes[i]));
}

// Long texts of fields short and long, with quotes, blanks and separators, put every kind
// of character on the prefix boundaries and inside the fields that cross them; the leading
// fields must match those of the full split.
TEST(CalibrationFileTextTest, LeadingFieldsAreThoseOfTheWholeSplit)
{
    const QString specials = QStringLiteral(",:\" \t\"\",1");
    // The fixed seed brings a failing round back with the same text under the same standard
    // library.
    std::mt19937 random(20240105);
    std::uniform_int_distribution<int> pickSpecial(0, int(specials.size()) - 1);
    std::uniform_int_distribution<int> length(3000, 20000);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    const double densities[] = {0.3, 0.02, 0.002};
    for (int round = 0; round < 45; ++round) {
        const double density = densities[round % 3];
        QString text;
        const int size = length(random);
        for (int i = 0; i < size; ++i)
            text.append(chance(random) < density ? specials[pickSpecial(random)] : QChar(u'a'));
        for (QChar separator : {QChar(u','), QChar(u':')}) {
            const QStringList all = commatext::split(text, separator);
            // 50000 exceeds the number of fields that a text of at most 20000 characters can hold,
            // so it covers asking for too many: mid then returns the whole list.
            for (qsizetype wanted : {1, 2, 3, 4, 22, 60, 1500, 6000, 50000})
                ASSERT_EQ(calibration::leadingFields(text, wanted, separator), all.mid(0, wanted))
                    << "round " << round << " wanted " << wanted;
        }
    }
}

TEST(CalibrationFileTextTest, LeadingFieldsStopAtTheCountWanted)
{
    EXPECT_EQ(calibration::leadingFields(u"1:2:3", 4, u':'), QStringList({"1", "2", "3"}));
    EXPECT_EQ(calibration::leadingFields(u"1:2:3:4:5", 4, u':'), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(calibration::leadingFields(u"", 4, u':'), QStringList());
}

}
