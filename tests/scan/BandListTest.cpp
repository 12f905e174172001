/*
 * Tests the entry rules of the band list and the reading and writing of its CSV files, with no
 * window involved. Entry texts go through add() or checkEntry(), which test the band before the
 * dwell and give back either a formed entry or a coded failure. The CSV tests leave those rules
 * out: read() and write() deal in texts, so a field that is no number still comes back as a row.
 * The fixture gives each of its tests a freshly loaded table.
 */
#include "scan/BandList.h"
#include "scan/BandListConstants.h"
#include "scan/BandListCsv.h"
#include "tests/scan/ScanTestTable.h"
#include "wavelength/SetBandCheck.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// The sample table: CWL 500.0 to 600.5 nm in 0.5 nm rows; FWHM 5 everywhere, 10 from 505.0 to
// 595.0, 20 from 510.0 to 590.0.
class BandListTest : public ::testing::Test {
protected:
    // The default locale belongs to the process, and one test switches it to German. Resetting it
    // on both sides keeps it from leaking into or out of a test.
    BandListTest() { QLocale::setDefault(QLocale::c()); }
    ~BandListTest() override { QLocale::setDefault(QLocale::c()); }

    // Declared before the reference below, which is bound to the object it holds. Rows truncated
    // through loaded are therefore gone from table too.
    scantest::LoadedTable loaded;
    const CalibrationTable &table = *loaded.table;
};

struct BandCase {
    InputMode mode;
    const char *first;
    const char *second;
};

}

// A list entry is refused with the very code and text a SETC or SETR of the same values gets.
TEST_F(BandListTest, RefusedBandCarriesTheSetRulesCodeAndText)
{
    // No codes are written here, as both paths are run and compared. 505 with 20 fails because
    // FWHM 20 starts at 510.0, and edges 495 and 515 form that same band: (495 + 515) / 2 = 505,
    // 515 - 495 = 20.
    const BandCase cases[] = {
        {InputMode::CwlFwhm, "-1", "10"},     {InputMode::CwlFwhm, "510", "-1"},
        {InputMode::CwlFwhm, "499", "10"},    {InputMode::CwlFwhm, "601", "10"},
        {InputMode::CwlFwhm, "510", "4"},     {InputMode::CwlFwhm, "510", "21"},
        {InputMode::CwlFwhm, "510.2", "10"},  {InputMode::CwlFwhm, "510", "10.5"},
        {InputMode::CwlFwhm, "505", "20"},    {InputMode::CwlFwhm, "595", "20"},
        {InputMode::SwLw, "500.1", "510"},    {InputMode::SwLw, "495", "515"},
        {InputMode::SwLw, "600", "620"},      {InputMode::CwlFwhm, "abc", "10"},
    };
    for (const BandCase &c : cases) {
        SCOPED_TRACE(std::string(c.first) + "," + c.second);
        const wavelength::SetBandCheck set = wavelength::checkSetBand(c.mode, QString::fromLatin1(c.first),
                                                                      QString::fromLatin1(c.second), table);
        // Without this, two passing checks with empty failures would compare equal below and prove
        // nothing.
        ASSERT_FALSE(set.passed);
        BandList list;
        const bandlist::EntryCheck entry = list.add(c.mode, QString::fromLatin1(c.first),
                                                    QString::fromLatin1(c.second), u"1", table);
        EXPECT_FALSE(entry.passed);
        EXPECT_EQ(entry.failure, set.failure);
        EXPECT_TRUE(list.isEmpty());
    }
}

TEST_F(BandListTest, DwellIsReadInSecondsToTheMillisecondFromNothingToTenMinutes)
{
    // Rounding to whole milliseconds comes before the range test: 600.0004 s becomes 600000 ms and
    // passes, 600.001 s is 600001 ms and is refused. Ties are expected on the even number, 20.5 ms
    // as 20 and 21.5 ms as 22. Text that is no number counts as 0, whereas a band field refuses
    // it.
    const struct {
        const char *text;
        bool passes;
        qint32 dwellMs;
        const char *code;
    } cases[] = {
        {"", true, 0, ""},          {"0", true, 0, ""},           {"abc", true, 0, ""},
        {"1.5", true, 1500, ""},    {"0.02", true, 20, ""},       {"0.0205", true, 20, ""},
        {"0.0215", true, 22, ""},   {"600", true, 600000, ""},    {"600.0004", true, 600000, ""},
        {"600.001", false, 0, "ERRLS02"}, {"-0.001", false, 0, "ERRLS01"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const bandlist::EntryCheck check =
            bandlist::checkEntry(InputMode::CwlFwhm, u"550", u"10", QString::fromLatin1(c.text), table);
        EXPECT_EQ(check.passed, c.passes);
        EXPECT_EQ(check.failure.code, QByteArray(c.code));
        if (c.passes) {
            EXPECT_EQ(check.value.dwellMs, c.dwellMs);
        }
    }
    EXPECT_EQ(bandlist::checkEntry(InputMode::CwlFwhm, u"550", u"10", u"601", table).failure.text,
              QByteArray("Out of range. Please set [Dwell] \xA1\xC2 600.0"));
    EXPECT_EQ(bandlist::checkEntry(InputMode::CwlFwhm, u"550", u"10", u"-1", table).failure.text,
              QByteArray("[Dwell] value is invalid."));
}

TEST_F(BandListTest, BandIsTestedBeforeTheDwell)
{
    EXPECT_EQ(bandlist::checkEntry(InputMode::CwlFwhm, u"510.2", u"10", u"-1", table).failure.code,
              QByteArray("ERRSE07"));
}

TEST_F(BandListTest, DwellFollowsTheUsersDecimalSeparator)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const bandlist::EntryCheck check = bandlist::checkEntry(InputMode::CwlFwhm, u"550", u"10", u"0,25", table);
    ASSERT_TRUE(check.passed);
    EXPECT_EQ(check.value.dwellMs, 250);
}

TEST_F(BandListTest, AcceptedEntryKeepsTheBandAsTheSetRulesFormedIt)
{
    BandList list;
    ASSERT_TRUE(list.add(InputMode::SwLw, u"540", u"560", u"2", table).passed);
    // 512.46 is rounded to the tenth, not to the nearest row (510.2 is refused elsewhere). The
    // edges follow from the rounded value: 512.5 - 2.5 = 510.0 and 512.5 + 2.5 = 515.0.
    ASSERT_TRUE(list.add(InputMode::CwlFwhm, u"512.46", u"5", u"", table).passed);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.at(0).mode, InputMode::SwLw);
    EXPECT_EQ(list.at(0).band.cwl, 550.0);
    EXPECT_EQ(list.at(0).band.fwhm, 20.0);
    EXPECT_EQ(list.at(0).dwellMs, 2000);
    EXPECT_EQ(list.at(1).band.cwl, 512.5);
    EXPECT_EQ(list.at(1).band.sw, 510.0);
    EXPECT_EQ(list.at(1).band.lw, 515.0);
    EXPECT_EQ(list.at(1).dwellMs, 0);
}

TEST_F(BandListTest, HoldsAThousandEntriesAndRefusesTheNext)
{
    BandList list;
    // i % 200 keeps the centre between 500.0 and 599.5, inside the table, and width 5 is found in
    // every row. After 200 entries the same bands come again, so duplicates have to be accepted.
    for (int i = 0; i < bandlist::kMaxEntries; ++i)
        ASSERT_TRUE(list.add(InputMode::CwlFwhm, QString::number(500.0 + 0.5 * (i % 200), 'f', 1), u"5", u"0", table)
                        .passed)
            << i;
    const bandlist::EntryCheck refused = list.add(InputMode::CwlFwhm, u"550", u"5", u"0", table);
    EXPECT_FALSE(refused.passed);
    EXPECT_EQ(refused.failure, (CodedFailure{"ERRLS03", "The list is full."}));
    EXPECT_EQ(list.size(), bandlist::kMaxEntries);
    list.clear();
    EXPECT_TRUE(list.isEmpty());
}

// A list checked against one table may meet another: the first entry the new table refuses is
// named with its code, in the terms the entry was given in.
TEST_F(BandListTest, RecheckNamesTheFirstEntryTheTableNowRefusesInItsOwnTerms)
{
    BandList list;
    ASSERT_TRUE(list.add(InputMode::CwlFwhm, u"510", u"5", u"1", table).passed);
    // The centre is 580.0, beyond the shortened table. As the entry was given by its edges, the
    // refusal must speak of ([LW]+[SW])/2, not of [CWL].
    ASSERT_TRUE(list.add(InputMode::SwLw, u"575", u"585", u"1", table).passed);
    // 590 lies beyond the shortened table as well, so the result also shows that the search stops
    // at the first refusal.
    ASSERT_TRUE(list.add(InputMode::CwlFwhm, u"590", u"5", u"1", table).passed);
    EXPECT_FALSE(list.firstRefused(table).has_value());

    loaded.truncateRows(141); // up to 570.0 nm
    const std::optional<BandList::Refusal> refusal = list.firstRefused(table);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->index, 1);
    EXPECT_EQ(refusal->failure.code, QByteArray("ERRSE14"));
    EXPECT_EQ(refusal->failure.text, QByteArray("Out of range. Please set ([LW]+[SW])/2 \xA1\xC2 570.0"));
}

TEST_F(BandListTest, SettleIsWholeMillisecondsUpToOneSecond)
{
    // As with the dwell, rounding precedes the limit: 1000.4 becomes 1000 and passes, 1000.6
    // becomes 1001 and is refused.
    const struct {
        const char *text;
        bool passes;
        int ms;
        const char *code;
    } cases[] = {
        {"0", true, 0, ""},        {"", true, 0, ""},          {"25", true, 25, ""},
        {"1000", true, 1000, ""},  {"1000.4", true, 1000, ""}, {"1000.6", false, 0, "ERRLS06"},
        {"-1", false, 0, "ERRLS05"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const CheckResult<int> check = bandlist::checkSettle(QString::fromLatin1(c.text));
        EXPECT_EQ(check.passed, c.passes);
        EXPECT_EQ(check.failure.code, QByteArray(c.code));
        if (c.passes) {
            EXPECT_EQ(check.value, c.ms);
        }
    }
    EXPECT_EQ(bandlist::checkSettle(u"2000").failure.text, QByteArray("Out of range. Please set [Settle] \xA1\xC2 1000"));
}

TEST(BandListCsvTest, ReadsRowsWithOrWithoutHeaderDwellOrByteOrderMark)
{
    // The literal is split after the byte order mark because a hex escape takes in every hex digit
    // that follows, and the c of cwl_nm is one.
    const bandlistcsv::ReadResult read = bandlistcsv::read("\xEF\xBB\xBF"
                                                           "cwl_nm,fwhm_nm,dwell_s\r\n"
                                                           "512.0,20,1.5\r\n"
                                                           "\r\n"
                                                           "\"512,5\",10\n"
                                                           "600,10,0.02,extra\n"
                                                           "590, 5 ,0\n");
    ASSERT_EQ(read.rows.size(), 3);
    EXPECT_EQ(read.rows[0].cwl, "512.0");
    EXPECT_EQ(read.rows[0].fwhm, "20");
    EXPECT_EQ(read.rows[0].dwell, "1.5");
    EXPECT_EQ(read.rows[0].line, 2);
    EXPECT_EQ(read.rows[1].cwl, "512.5") << "a decimal comma is read as the point it stands for";
    EXPECT_EQ(read.rows[1].dwell, "");
    EXPECT_EQ(read.rows[2].fwhm, "5");
    EXPECT_EQ(read.rows[2].line, 6);
    EXPECT_EQ(read.problems, QStringList{"Line 5: expected cwl_nm,fwhm_nm,dwell_s."});

    const bandlistcsv::ReadResult headless = bandlistcsv::read("500,5,1\n");
    ASSERT_EQ(headless.rows.size(), 1);
    EXPECT_EQ(headless.rows[0].cwl, "500");
}

// A text typed with a decimal comma comes back with the point it stands for.
// What spreadsheets write: a comma or, where the comma is the decimal point, a semicolon
// between the fields; "." or "," as the decimal point.
TEST(BandListCsvTest, ReadsCommaOrSemicolonFilesWithPointOrCommaDecimals)
{
    struct Case {
        const char *name;
        QByteArray file;
        QStringList first;
        int rows;
        QStringList problems;
    };
    // With a semicolon between the fields, 512,5 needs no quotes. 512,5,1 is no number, yet the
    // reader reports no problem and hands it on as written.
    const Case cases[] = {
        {"comma, points", "cwl_nm,fwhm_nm,dwell_s\r\n512.5,20,0.25\r\n530,10,1\r\n", {"512.5", "20", "0.25"}, 2, {}},
        {"comma, quoted commas", "\"512,5\",\"20,0\",\"0,25\"\n", {"512.5", "20.0", "0.25"}, 1, {}},
        {"semicolon, commas", "cwl_nm;fwhm_nm;dwell_s\r\n512,5;20;0,25\r\n530;10;1\r\n", {"512.5", "20", "0.25"}, 2,
         {}},
        {"semicolon, points", "512.5;20;0.25\n", {"512.5", "20", "0.25"}, 1, {}},
        {"semicolon, byte order mark, no dwell", "\xEF\xBB\xBF"
                                                 "cwl_nm;fwhm_nm;dwell_s\n512,5; 10\n",
         {"512.5", "10", ""}, 1, {}},
        {"semicolon, a line too long", "512,5;20;1\n600;10;0,02;extra\n", {"512.5", "20", "1"}, 1,
         {"Line 2: expected cwl_nm,fwhm_nm,dwell_s."}},
        {"semicolon, not a number", "512,5,1;20;1\n", {"512,5,1", "20", "1"}, 1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const bandlistcsv::ReadResult read = bandlistcsv::read(c.file);
        ASSERT_EQ(read.rows.size(), c.rows);
        EXPECT_EQ((QStringList{read.rows[0].cwl, read.rows[0].fwhm, read.rows[0].dwell}), c.first);
        EXPECT_EQ(read.problems, c.problems);
    }
}

TEST(BandListCsvTest, WrittenRowsReadBackAsWritten)
{
    const QList<bandlistcsv::Row> rows{{0, "512.0", "20.0", "1.500"}, {0, "512,5", "10", ""}, {0, "a\"b", "5", "0"}};
    const QByteArray bytes = bandlistcsv::write(rows);
    EXPECT_TRUE(bytes.startsWith("cwl_nm,fwhm_nm,dwell_s\r\n512.0,20.0,1.500\r\n\"512,5\",10,\r\n"));
    const bandlistcsv::ReadResult read = bandlistcsv::read(bytes);
    ASSERT_EQ(read.rows.size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // The reader turns a decimal comma into a point, so 512,5 returns as 512.5. The copy is
        // needed because replace() changes the string it is called on.
        EXPECT_EQ(read.rows[i].cwl, QString(rows[i].cwl).replace(u',', u'.'));
        EXPECT_EQ(read.rows[i].fwhm, rows[i].fwhm);
        EXPECT_EQ(read.rows[i].dwell, rows[i].dwell);
    }
    EXPECT_TRUE(read.problems.isEmpty());
}

TEST(BandListCsvTest, EntryGivenByItsEdgesIsWrittenByCwlAndFwhm)
{
    // The file has no column for the mode, so this entry can be written only by centre and width.
    // Three decimals keep the dwell exact to the millisecond, 250 ms as 0.250.
    const BandListEntry entry{InputMode::SwLw, {550.0, 20.0, 540.0, 560.0}, 250};
    const bandlistcsv::Row row = bandlistcsv::rowOf(entry);
    EXPECT_EQ(row.cwl, "550.0");
    EXPECT_EQ(row.fwhm, "20.0");
    EXPECT_EQ(row.dwell, "0.250");
}
