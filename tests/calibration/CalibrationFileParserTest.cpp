#include "calibration/CalibrationFileParser.h"
#include "tests/calibration/CalibrationFileBuilder.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace calibrationtest;

namespace {

class CalibrationFileParserTest : public ::testing::Test {
protected:
    // The two literals repeat kModel and kSerial as UTF-16. If one side changes alone, even a
    // well-formed file is refused.
    calibration::CalibrationLoadResult load(const QByteArray &bytes)
    {
        return calibration::loadCalibrationBytes(bytes, u"F123", u"SN2401000007", *table);
    }

    std::string messageOf(const QByteArray &bytes)
    {
        return calibration::loadFailureMessage(load(bytes)).toStdString();
    }

    // Whatever the input, a load leaves either a new table that keeps every rule or the table
    // it found.
    void expectConsistent(const calibration::CalibrationLoadResult &result,
                          const std::shared_ptr<const CalibrationTableData> &before)
    {
        // The comparison is by pointer, not by content: a failed load that put an equal copy in
        // place would also be caught.
        if (!result.ok) {
            EXPECT_EQ(table->data(), before);
            return;
        }
        // The caller's shared pointer keeps the old data alive, so a new table cannot get the same
        // address by chance.
        EXPECT_NE(table->data(), before);
        // The counts are asserted, not just expected, because the loops below use them as indexes.
        ASSERT_GE(table->rowCount(), 0);
        ASSERT_LE(table->rowCount(), CalibrationTable::kMaxRows);
        ASSERT_GE(table->columnCount(), 0);
        ASSERT_LE(table->columnCount(), CalibrationTable::kMaxColumns);
        for (int r = 0; r < table->rowCount(); ++r) {
            for (int c = 0; c < table->columnCount(); ++c) {
                const CalibrationCell &cell = table->cell(r, c);
                // Each cell repeats the CWL of its row and the FWHM of its column. A NaN would
                // fail here too, since it never equals itself.
                EXPECT_EQ(cell.cwl, table->rowCwl(r));
                EXPECT_EQ(cell.fwhm, table->columnFwhm(c));
                // Validity must follow from the positions alone: 3:2:100 is valid, while
                // 1200:-1:4020 is not.
                EXPECT_EQ(cell.valid, cell.position1 >= 0 && cell.position2 >= 0 && cell.position3 >= 0);
            }
        }
    }

    // Must stay above table, whose initializer uses it; members are initialized in the order of
    // declaration.
    CalibrationFlags flags{true, true};
    std::unique_ptr<CalibrationTable> table = std::make_unique<CalibrationTable>(flags);
};

TEST_F(CalibrationFileParserTest, WellFormedFileFillsTheTable)
{
    const auto result = load(joined(wellFormedLines(3, 2)));
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->columnCount(), 2);
    EXPECT_EQ(table->columnFwhm(0), 10.0);
    EXPECT_EQ(table->columnFwhm(1), 20.0);
    // The exact comparison holds because the file says "500.2", which reads as the same double as
    // the literal.
    EXPECT_EQ(table->rowCwl(2), 500.2);
    // Indexes are 0-based and the builder's numbers 1-based, so cell (2, 1) comes from row 3,
    // column 2 and holds 3:2:100.
    const CalibrationCell &cell = table->cell(2, 1);
    EXPECT_EQ(cell.cwl, 500.2);
    EXPECT_EQ(cell.fwhm, 20.0);
    EXPECT_TRUE(cell.valid);
    EXPECT_EQ(cell.position1, 3);
    EXPECT_EQ(cell.position2, 2);
    EXPECT_EQ(cell.position3, 100);
}

TEST_F(CalibrationFileParserTest, FullSizeFileFillsTheWholeBlock)
{
    // These are the largest counts a file may declare; 1001 rows or 21 columns are refused. The
    // last cell, (999, 19), shows that the block was filled to its end.
    ASSERT_TRUE(load(joined(wellFormedLines(1000, 20))).ok);
    EXPECT_EQ(table->rowCount(), 1000);
    EXPECT_EQ(table->columnCount(), 20);
    EXPECT_EQ(table->cell(999, 19).position1, 1000);
    EXPECT_EQ(table->cell(999, 19).position2, 20);
}

TEST_F(CalibrationFileParserTest, EveryLineEndingAndEncodingGivesTheSameTable)
{
    const QList<QByteArray> lines = wellFormedLines(4, 3);
    const QString text = QString::fromLatin1(joined(lines, "\n"));
    // The encoders write no byte-order mark by default, so the marks are put in front by hand
    // below.
    QStringEncoder le(QStringConverter::Utf16LE);
    QStringEncoder be(QStringConverter::Utf16BE);
    // The fourth text loses its final CR LF, so its last row ends with the file instead of a line
    // end.
    const QByteArray files[] = {
        joined(lines, "\r\n"),
        joined(lines, "\n"),
        joined(lines, "\r"),
        joined(lines, "\r\n").chopped(2),
        "\xEF\xBB\xBF" + joined(lines, "\r\n"),
        QByteArray("\xFF\xFE") + QByteArray(le.encode(text)),
        QByteArray("\xFE\xFF") + QByteArray(be.encode(text)),
    };
    for (const QByteArray &file : files) {
        // A fresh table for each file, or the values left by the previous one could satisfy the
        // checks.
        table = std::make_unique<CalibrationTable>(flags);
        ASSERT_TRUE(load(file).ok) << file.left(40).toHex().toStdString();
        EXPECT_EQ(table->rowCount(), 4);
        EXPECT_EQ(table->rowCwl(3), 500.3);
        EXPECT_EQ(table->cell(3, 2).position1, 4);
        EXPECT_EQ(table->cell(3, 2).position2, 3);
    }
}

TEST_F(CalibrationFileParserTest, AcceptedOddities)
{
    struct Case {
        const char *what;
        QList<QByteArray> lines;
    };
    QList<QByteArray> noColumns = wellFormedLines(3, 0);
    QList<QByteArray> firstFieldAbove = wellFormedLines(6, 2);
    setField(firstFieldAbove, 11, 1, "7");
    QList<QByteArray> blanksAndQuotes = wellFormedLines(2, 2);
    blanksAndQuotes[0] = "  \"Model\"   F123  ,ignored";
    // Blanks and a tab stand in for commas here. The quotes keep the last cell in one piece when
    // the line is split; splitting the cell then gives 1, 2 and 100, with a blank doing the work
    // of a colon.
    blanksAndQuotes[6] = "1 \"500.0\" 1:1:100\t \"1 : 2 100\", extra, fields";
    QList<QByteArray> trailingLines = wellFormedLines(2, 2);
    trailingLines.append({"garbage", "\xFF\xFE more", "COLUMN,99"});
    QList<QByteArray> nonAsciiInUnreadLine = wellFormedLines(2, 2);
    // The length is given because a NUL would end the literal early.
    nonAsciiInUnreadLine[2] = QByteArray("Made \xE9\xA1\xC3 \x00 here", 15);
    const Case cases[] = {
        {"COLUMN 0", noColumns},
        {"first field above the row number", firstFieldAbove},
        {"blanks, quotes and extra fields", blanksAndQuotes},
        {"lines after the last row", trailingLines},
        {"non-ASCII and NUL in an unread line", nonAsciiInUnreadLine},
    };
    for (const Case &c : cases) {
        const std::shared_ptr<const CalibrationTableData> before = table->data();
        const auto result = load(joined(c.lines));
        EXPECT_TRUE(result.ok) << c.what << ": " << calibration::loadFailureMessage(result).toStdString();
        expectConsistent(result, before);
    }
    // Loaded again because the cases after it have replaced the table. Rows without columns still
    // count.
    EXPECT_TRUE(load(joined(noColumns)).ok);
    EXPECT_EQ(table->columnCount(), 0);
    EXPECT_EQ(table->rowCount(), 3);
}

TEST_F(CalibrationFileParserTest, UnreachableAndUnparsedCellsAreInvalid)
{
    QList<QByteArray> lines = wellFormedLines(2, 4);
    setField(lines, 7, 3, "x");
    setField(lines, 7, 4, "1200:abc:4020");
    // A negative number is kept as read, unlike text that is no number, which becomes -1; both
    // make the cell invalid.
    setField(lines, 7, 5, "1200:-5:4020");
    // Too large for 32 bits: the position must come out as -1, not wrapped round to some plausible
    // value.
    setField(lines, 8, 3, "99999999999:1:1");
    ASSERT_TRUE(load(joined(lines)).ok);

    const CalibrationCell &x = table->cell(0, 0);
    EXPECT_FALSE(x.valid);
    EXPECT_EQ(x.position1, -1);
    EXPECT_EQ(x.position2, -1);
    EXPECT_EQ(x.position3, -1);
    // An unreachable cell still knows its wavelengths; only the positions are missing.
    EXPECT_EQ(x.cwl, 500.0);
    EXPECT_EQ(x.fwhm, 10.0);

    const CalibrationCell &abc = table->cell(0, 1);
    EXPECT_FALSE(abc.valid);
    // One unreadable position does not discard its neighbours, and the file still loads.
    EXPECT_EQ(abc.position1, 1200);
    EXPECT_EQ(abc.position2, -1);
    EXPECT_EQ(abc.position3, 4020);

    EXPECT_FALSE(table->cell(0, 2).valid);
    EXPECT_EQ(table->cell(0, 2).position2, -5);
    EXPECT_FALSE(table->cell(1, 0).valid);
    EXPECT_EQ(table->cell(1, 0).position1, -1);
    EXPECT_TRUE(table->cell(0, 3).valid);
}

// A cell is split at its colons by the same rules as the line at its commas, quotes and
// blanks included, and each position is read as a whole number is.
TEST_F(CalibrationFileParserTest, CellsAreSplitAndReadByTheFieldRules)
{
    struct Case {
        const char *what;
        QByteArray cell;
        bool loads;
        CalibrationCell read;
    };
    // The expected cells start with FWHM, then CWL. Quotes are undone twice, once for the line and
    // once for the cell: """1"":2:3" becomes "1":2:3 and then 1, 2, 3. A closing colon opens a
    // fourth, empty part and the file is refused, whereas a colon followed by a blank adds none.
    const Case cases[] = {
        {"quoted, with quoted positions inside", R"("""1"":2:3")", true, {10.0, 500.0, true, 1, 2, 3}},
        {"quoted unreachable mark", R"("x")", true, {10.0, 500.0, false, -1, -1, -1}},
        {"unreachable mark before a tab", "x\t", true, {10.0, 500.0, false, -1, -1, -1}},
        {"blanks around the colons", R"("1 : 2 : 3")", true, {10.0, 500.0, true, 1, 2, 3}},
        {"a colon at the very end", R"("1:2:3:")", false, {}},
        {"a colon and a blank at the end", R"("1:2:3: ")", true, {10.0, 500.0, true, 1, 2, 3}},
        {"signs and leading zeros", "+1:-0:0007", true, {10.0, 500.0, true, 1, 0, 7}},
        {"a NUL after a position", QByteArray("1:2\0junk:3", 10), true, {10.0, 500.0, true, 1, 2, 3}},
        {"a no-break space after a position", "\"1:2:3\xA0\"", true, {10.0, 500.0, true, 1, 2, 3}},
        {"an empty position", "1::3", true, {10.0, 500.0, false, 1, -1, 3}},
        {"an empty first position", ":2:3", true, {10.0, 500.0, false, -1, 2, 3}},
        {"a letter after a position", "1:2:3x", true, {10.0, 500.0, false, 1, 2, -1}},
        {"a quote inside a position", R"("1:2"":3")", true, {10.0, 500.0, false, 1, -1, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QList<QByteArray> lines = wellFormedLines(1, 1);
        setField(lines, 7, 3, c.cell);
        table = std::make_unique<CalibrationTable>(flags);
        const auto result = load(joined(lines));
        if (!c.loads) {
            // With one row and one column, the failing cell is named (1/1).
            EXPECT_EQ(calibration::loadFailureMessage(result).toStdString(),
                      "ERRDV19 : Calibration data file might be problem. (1/1)");
            continue;
        }
        ASSERT_TRUE(result.ok) << calibration::loadFailureMessage(result).toStdString();
        const CalibrationCell &cell = table->cell(0, 0);
        EXPECT_EQ(cell.fwhm, c.read.fwhm);
        EXPECT_EQ(cell.cwl, c.read.cwl);
        EXPECT_EQ(cell.valid, c.read.valid);
        EXPECT_EQ(cell.position1, c.read.position1);
        EXPECT_EQ(cell.position2, c.read.position2);
        EXPECT_EQ(cell.position3, c.read.position3);
    }
}

// A file without byte-order mark is one byte to one character, a marked one is decoded:
// the same bytes can name the instrument in one and not in the other.
TEST_F(CalibrationFileParserTest, BytesMeanWhatTheFileEncodingSays)
{
    struct Case {
        const char *what;
        QByteArray mark;
        QByteArray model;
        QByteArray lastCell;
        std::string message;
        bool lastCellValid;
    };
    const std::string modelRefused = "ERRDV11 : Calibration data file might be problem. (Model)";
    // The model wanted is F12 and U+00E9. Byte E9 is that character without a mark, and bytes C3
    // A9 are after a UTF-8 mark; unmarked, C3 A9 makes two characters and the model no longer
    // matches. Likewise C2 A0 is one no-break space when decoded, but a letter and a space when
    // not, which spoils the position. Where a message is expected, the last value is not used.
    const Case cases[] = {
        {"Latin-1 model without a mark", "", "F12\xE9", "1:2:3", "", true},
        {"UTF-8 model after a mark", "\xEF\xBB\xBF", "F12\xC3\xA9", "1:2:3", "", true},
        {"UTF-8 model without a mark", "", "F12\xC3\xA9", "1:2:3", modelRefused, false},
        {"Latin-1 model after a UTF-8 mark", "\xEF\xBB\xBF", "F12\xE9", "1:2:3", modelRefused, false},
        {"UTF-8 no-break space after a mark", "\xEF\xBB\xBF", "F12\xC3\xA9", "\"1:2:3\xC2\xA0\"", "", true},
        {"UTF-8 no-break space without a mark", "", "F12\xE9", "\"1:2:3\xC2\xA0\"", "", false},
        {"UTF-8 minus sign in a position after a mark", "\xEF\xBB\xBF", "F12\xC3\xA9", "1:2:\xE2\x88\x92" "3", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QList<QByteArray> lines = wellFormedLines(2, 2);
        setField(lines, 1, 2, c.model);
        setField(lines, 8, 4, c.lastCell);
        // Calls the loader directly because load() always asks for F123.
        const auto result = calibration::loadCalibrationBytes(c.mark + joined(lines), u"F12\u00E9", u"SN2401000007", *table);
        if (!c.message.empty()) {
            EXPECT_EQ(calibration::loadFailureMessage(result).toStdString(), c.message);
            continue;
        }
        ASSERT_TRUE(result.ok) << calibration::loadFailureMessage(result).toStdString();
        EXPECT_EQ(table->cell(1, 1).valid, c.lastCellValid);
    }
}

TEST_F(CalibrationFileParserTest, WavelengthsThatAreNotNumbersCountAsZero)
{
    QList<QByteArray> lines = wellFormedLines(2, 2);
    setField(lines, 6, 3, "wide");
    // A 1 with 3000 zeros is beyond the range of a double. Like "wide" and "nan" it must end up as
    // 0.0, so that no infinity or NaN enters the table.
    setField(lines, 7, 2, "1" + QByteArray(3000, '0'));
    setField(lines, 8, 2, "nan");
    ASSERT_TRUE(load(joined(lines)).ok);
    EXPECT_EQ(table->columnFwhm(0), 0.0);
    EXPECT_EQ(table->cell(1, 0).fwhm, 0.0);
    EXPECT_EQ(table->rowCwl(0), 0.0);
    EXPECT_EQ(table->rowCwl(1), 0.0);
    EXPECT_EQ(table->columnFwhm(1), 20.0);
}

TEST_F(CalibrationFileParserTest, BadInputEndsInAMessage)
{
    struct Case {
        const char *what;
        QByteArray file;
        std::string message;
    };
    QList<QByteArray> longNumbers = wellFormedLines(2, 2);
    setField(longNumbers, 5, 2, "1" + QByteArray(5000, '0'));
    QList<QByteArray> longRowNumber = wellFormedLines(2, 2);
    setField(longRowNumber, 8, 1, QByteArray(5000, '9'));
    QList<QByteArray> nulInModel = wellFormedLines(2, 2);
    nulInModel[0] = QByteArray("Model,F1\x00" "23", 12);
    QList<QByteArray> manyParts = wellFormedLines(2, 2);
    // A million repeats and the final 1 give 1,000,001 parts where three are allowed.
    setField(manyParts, 8, 4, QByteArray("1:").repeated(1'000'000) + "1");
    // The number of lines is checked before the model, so the single long line ends in ERRDV20.
    // The UTF-16 text gets ten line feeds to pass that check and fail at the model, where its NUL
    // bytes keep the word from matching.
    const Case cases[] = {
        {"ROW of 5000 digits", joined(longNumbers), "ERRDV14 : Calibration data file might be problem. (tRow)"},
        {"row number of 5000 digits", joined(longRowNumber), "ERRDV18 : Calibration data file might be problem. (2)"},
        {"NUL in the model", joined(nulInModel), "ERRDV11 : Calibration data file might be problem. (Model)"},
        {"a cell of a million parts", joined(manyParts), "ERRDV19 : Calibration data file might be problem. (2/2)"},
        {"100 000 lines of noise", QByteArray("noise,1:2:3\n").repeated(100000),
         "ERRDV11 : Calibration data file might be problem. (Model)"},
        {"a 50 MB single line", QByteArray("Model,").repeated(8'500'000), "ERRDV20 : Calibration data file might be problem."},
        {"UTF-16 without a mark", QByteArray("M\0o\0d\0e\0l\0", 10).repeated(10) + QByteArray("\n").repeated(10),
         "ERRDV11 : Calibration data file might be problem. (Model)"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(messageOf(c.file), c.message) << c.what;
        // The table is shared by the cases, so zero rows also means that no earlier case got
        // anything in.
        EXPECT_EQ(table->rowCount(), 0) << c.what;
    }
}

TEST_F(CalibrationFileParserTest, HugeUnreadFieldsDoNotStopALoad)
{
    QList<QByteArray> lines = wellFormedLines(2, 2);
    // About 50 MB of extra fields after the model, then 10 MB in the line that is not read: size
    // alone is no reason to refuse a file.
    lines[0] += "," + QByteArray("a,").repeated(25'000'000);
    lines[2] = QByteArray(10'000'000, 'z');
    EXPECT_TRUE(load(joined(lines)).ok);
    EXPECT_EQ(table->rowCount(), 2);
}

TEST_F(CalibrationFileParserTest, RandomBytesNeverBreakTheTable)
{
    // The fixed seed repeats the same sequence on every run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    const QByteArray start = joined(wellFormedLines(5, 4));
    for (int round = 0; round < 300; ++round) {
        // Rounds overwrite 1 to 20 bytes: round 0 one, round 19 twenty, round 20 one again. A
        // place may be hit twice or get its old value back, so some files stay loadable.
        QByteArray file = start;
        for (int flips = round % 20 + 1; flips > 0; --flips)
            file[int(random() % file.size())] = char(byte(random));
        // Taken anew each round, since the table carries over and a failed load must leave the one
        // from the last success.
        const std::shared_ptr<const CalibrationTableData> before = table->data();
        expectConsistent(load(file), before);
    }
}

}
