#include "scan/BandListRows.h"
#include "scan/BandListRun.h"
#include "scan/SequenceEngine.h"
#include "tests/scan/ScanTestTable.h"
#include "tests/support/FakeMainServices.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <functional>

using testsupport::FakeMainServices;

namespace {

// The list window's rows without the window, over the list and its runs, against the main
// window's services as the flows see them.
class BandListRowsTest : public ::testing::Test {
protected:
    BandListRowsTest() { QLocale::setDefault(QLocale::c()); }
    ~BandListRowsTest() override { QLocale::setDefault(QLocale::c()); }

    void setRows(const QList<BandListRows::Texts> &texts) { rows.replaceRows(texts); }
    QString shown(int row, int column) const { return rows.index(row, column).data().toString(); }
    bool edit(int row, int column, const QString &text)
    {
        return rows.setData(rows.index(row, column), text);
    }
    void step()
    {
        run.step(MoveSource::Operator, [](const ListStepOutcome &) {});
    }

    scantest::LoadedTable loaded;
    FakeMainServices services;
    SequenceEngine engine{services};
    BandListRun run{services, *loaded.table, engine};
    BandListRows rows{run};
};

}

TEST_F(BandListRowsTest, EachRowIsCheckedOnceAndShowsWhatTheRulesSaid)
{
    setRows({{"510", "5", "1"}, {"510.2", "5", "0"}, {"530", "20", "700"}, {"540", "10", ""}});
    EXPECT_EQ(shown(0, BandListRows::ColumnCheck), "") << "rows read from a file are not checked yet";

    const std::optional<BandListRows::Refusal> refused = rows.checkAll();

    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->row, 1);
    EXPECT_EQ(refused->failure.code, QByteArray("ERRSE07"));
    const struct {
        BandListRows::Verdict verdict;
        const char *check;
    } expected[] = {
        {BandListRows::Verdict::Passed, "OK"},
        {BandListRows::Verdict::Refused, "ERRSE07 : The decimal place of [CWL] must be an even integer."},
        {BandListRows::Verdict::Refused, "ERRLS02 : Out of range. Please set [Dwell] \u2264 600.0"},
        {BandListRows::Verdict::Passed, "OK"},
    };
    for (int row = 0; row < rows.rowCount(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(rows.verdict(row), expected[row].verdict);
        EXPECT_EQ(shown(row, BandListRows::ColumnCheck), QString::fromUtf8(expected[row].check));
    }
    EXPECT_FALSE(rows.loadIntoList().accepted) << "refused rows never reach the list";
    EXPECT_TRUE(run.list().isEmpty());
}

// The value the rules made of a row goes into the list: the text is not read again, so a row
// typed with the regional settings of the moment means what it meant when it was checked.
TEST_F(BandListRowsTest, CheckedEntryGoesIntoTheListAsItsValue)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    setRows({{"520,0", "10", "0,5"}});
    ASSERT_FALSE(rows.checkAll());
    QLocale::setDefault(QLocale::c());

    const ListEditOutcome loaded = rows.loadIntoList();

    ASSERT_TRUE(loaded.accepted);
    ASSERT_EQ(run.list().size(), 1);
    EXPECT_EQ(run.list().at(0).band.cwl, 520.0);
    EXPECT_EQ(run.list().at(0).dwellMs, 500);
    EXPECT_TRUE(rows.inList());
    EXPECT_EQ(shown(0, BandListRows::ColumnCwl), "520,0") << "the rows keep their texts";
}

TEST_F(BandListRowsTest, RowMustBeCheckedSinceItsLastEditToBeLoaded)
{
    setRows({{"510", "5", "0"}, {"520", "5", "0"}});
    ASSERT_FALSE(rows.checkAll());
    ASSERT_TRUE(edit(1, BandListRows::ColumnCwl, QStringLiteral("521")));
    EXPECT_EQ(rows.verdict(1), BandListRows::Verdict::Unchecked);
    EXPECT_FALSE(rows.loadIntoList().accepted);
    EXPECT_FALSE(edit(1, BandListRows::ColumnCheck, QStringLiteral("OK"))) << "the check is the rules' to write";
    EXPECT_TRUE(run.list().isEmpty());
}

// What counts as rows typed by hand: those an import would lose and a remote change replaces.
TEST_F(BandListRowsTest, RowsAreTypedFromAHandEditUntilTheyAreLoadedReadOrWritten)
{
    struct Case {
        const char *name;
        bool typedBefore;
        std::function<void()> change;
        bool typedAfter;
    };
    const Case cases[] = {
        {"row added", false, [this] { rows.appendRow(); }, true},
        {"cell edited", false, [this] { edit(0, BandListRows::ColumnFwhm, QStringLiteral("10")); }, true},
        {"row removed", false, [this] { rows.removeRowAt(0); }, true},
        {"same text typed again", false, [this] { edit(0, BandListRows::ColumnCwl, QStringLiteral("510")); }, false},
        {"rows read from a file", true, [this] { setRows({{"530", "5", "0"}}); }, false},
        {"rows written to a file", true, [this] { rows.noteWritten(); }, false},
        {"rows loaded", true, [this] {
             ASSERT_FALSE(rows.checkAll());
             ASSERT_TRUE(rows.loadIntoList().accepted);
         }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setRows({{"510", "5", "0"}, {"520", "5", "0"}});
        if (c.typedBefore)
            edit(1, BandListRows::ColumnCwl, QStringLiteral("530"));
        ASSERT_EQ(rows.hasTypedRows(), c.typedBefore);
        c.change();
        EXPECT_EQ(rows.hasTypedRows(), c.typedAfter);
    }
}

// The mark says where the instrument is among the rows: on the row that stands for the entry
// moved to, following it when a row above goes, leaving with an edit or a removal.
TEST_F(BandListRowsTest, MarkStaysWithTheRowOfTheEntryReached)
{
    setRows({{"510", "5", "0"}, {"520", "5", "0"}, {"530", "5", "0"}});
    ASSERT_FALSE(rows.checkAll());
    ASSERT_TRUE(rows.loadIntoList().accepted);
    step();
    step();
    EXPECT_EQ(rows.markedRow(), 1);
    EXPECT_EQ(rows.mark(), BandListRows::Mark::Reached);

    rows.removeRowAt(0);
    EXPECT_EQ(rows.markedRow(), 0) << "the row moved up";
    rows.removeRowAt(0);
    EXPECT_EQ(rows.markedRow(), -1);
    EXPECT_EQ(rows.mark(), BandListRows::Mark::None);

    setRows({{"510", "5", "0"}, {"520", "5", "0"}});
    ASSERT_FALSE(rows.checkAll());
    ASSERT_TRUE(rows.loadIntoList().accepted);
    step();
    ASSERT_EQ(rows.markedRow(), 0);
    edit(0, BandListRows::ColumnCwl, QStringLiteral("515"));
    EXPECT_EQ(rows.markedRow(), -1);
    step();
    EXPECT_EQ(rows.markedRow(), 1);
}

// The list's own rows are shown as the entries they stand for, a band given by its edges by
// its CWL and FWHM; a row checked again that makes the same band of its text still stands for it.
TEST_F(BandListRowsTest, ClientsListIsShownAndItsRowsStandForItsEntries)
{
    ASSERT_TRUE(run.add(MoveSource::Remote, InputMode::SwLw, u"540", u"560", u"1").accepted);
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(shown(0, BandListRows::ColumnCwl), "550.0");
    EXPECT_EQ(shown(0, BandListRows::ColumnFwhm), "20.0");
    EXPECT_EQ(shown(0, BandListRows::ColumnDwell), "1.000");
    EXPECT_TRUE(rows.inList());
    EXPECT_FALSE(rows.checkAll());
    step();
    EXPECT_EQ(rows.markedRow(), 0);
    EXPECT_FALSE(rows.typedRowsLostToClient());
}
