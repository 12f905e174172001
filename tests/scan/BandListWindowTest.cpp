#include "common/StatusColors.h"
#include "scan/BandListRun.h"
#include "scan/SequenceEngine.h"
#include "scan/ui/Unit_FormBandList.h"
#include "tests/scan/ScanTestTable.h"
#include "tests/support/FakeMainServices.h"
#include "tests/support/WaitUntil.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::FakeMainServices;

namespace {

// The operator's list window over the list and its runs, against the main window's services as
// the panels see them.
class BandListWindowTest : public ::testing::Test {
protected:
    BandListWindowTest()
    {
        QLocale::setDefault(QLocale::c());
        window.show();
    }

    QString writeFile(const QByteArray &content)
    {
        const QString path = folder.filePath(QStringLiteral("bands.csv"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    QTableWidget &table() const { return *window.findChild<QTableWidget *>(QStringLiteral("Table_Bands")); }
    QString cell(int row, int column) const
    {
        const QTableWidgetItem *item = table().item(row, column);
        return item ? item->text() : QString();
    }
    void click(const char *button) const { window.findChild<QPushButton *>(QString::fromLatin1(button))->click(); }
    // The rows whose header shows the instrument's mark.
    QList<int> markedRows() const
    {
        QList<int> rows;
        for (int row = 0; row < table().rowCount(); ++row)
            if (const QTableWidgetItem *header = table().verticalHeaderItem(row);
                header && header->text().startsWith(QStringLiteral("\u25B6")))
                rows << row;
        return rows;
    }

    QTemporaryDir folder;
    scantest::LoadedTable loaded;
    FakeMainServices services;
    SequenceEngine engine{services};
    BandListRun run{services, *loaded.table, engine};
    TForm_BandList window{run};
};

}

TEST_F(BandListWindowTest, ImportedRowTheRulesRefuseIsMarkedWithItsCodeAndNothingStarts)
{
    ASSERT_TRUE(window.importCsv(writeFile("cwl_nm,fwhm_nm,dwell_s\r\n510,5,0.05\r\n510.2,5,0.05\r\n530,20,0.05\r\n")));
    ASSERT_EQ(table().rowCount(), 3);
    EXPECT_EQ(cell(0, TForm_BandList::ColumnCheck), "OK");
    EXPECT_EQ(cell(1, TForm_BandList::ColumnCheck), "ERRSE07 : The decimal place of [CWL] must be an even integer.");
    EXPECT_EQ(cell(2, TForm_BandList::ColumnCheck), "OK");
    EXPECT_EQ(window.statusText(), "Row 2 refused: ERRSE07 : The decimal place of [CWL] must be an even integer.");

    click("Button_Run");
    click("Button_Step");
    EXPECT_TRUE(services.moves.isEmpty());
    EXPECT_FALSE(run.isRunning());
    EXPECT_TRUE(run.list().isEmpty());
}

TEST_F(BandListWindowTest, CorrectedRowsRunToTheirEndAndTheListHoldsThem)
{
    window.importCsv(writeFile("510,5,0.02\n510.2,5,0.02\n530,20,0.02\n"));
    table().item(1, TForm_BandList::ColumnCwl)->setText(QStringLiteral("520"));
    EXPECT_EQ(cell(1, TForm_BandList::ColumnCheck), "") << "an edited row is checked anew";
    click("Button_Run");
    EXPECT_TRUE(run.isRunning());
    EXPECT_FALSE(window.findChild<QPushButton *>(QStringLiteral("Button_Import"))->isEnabled());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !run.isRunning(); }));
    ASSERT_EQ(services.moves.size(), 3);
    EXPECT_EQ(services.moves[1].cwl, 520.0);
    EXPECT_EQ(run.list().size(), 3);
    EXPECT_EQ(services.lastMessage().text, "Run successful.");
    EXPECT_TRUE(window.findChild<QPushButton *>(QStringLiteral("Button_Import"))->isEnabled());
}

TEST_F(BandListWindowTest, StopEndsTheRunAndTheReachedRowIsMarked)
{
    window.importCsv(writeFile("510,5,30\n520,5,30\n"));
    click("Button_Run");
    ASSERT_TRUE(testsupport::waitUntil([&] { return window.markedRow() == 0 && run.CurrentListEntry(); }));
    EXPECT_TRUE(table().verticalHeaderItem(0)->text().endsWith("1"));
    EXPECT_TRUE(window.progressText().startsWith(QStringLiteral("Entry 1 of 2 \u00B7 510.0 nm / 5.0 nm \u00B7 ")))
        << window.progressText().toStdString();
    click("Button_Stop");
    EXPECT_FALSE(run.isRunning());
    EXPECT_EQ(services.moves.size(), 1);
    EXPECT_EQ(services.lastMessage().text, "Run aborted.");
    EXPECT_TRUE(window.progressText().isEmpty());
}

TEST_F(BandListWindowTest, StepMovesOneRowAtATimeAndSaysWhenTheListEnds)
{
    window.importCsv(writeFile("510,5\n520,10\n"));
    click("Button_Step");
    EXPECT_EQ(window.markedRow(), 0);
    EXPECT_EQ(window.progressText(), QStringLiteral("Entry 1 of 2 \u00B7 510.0 nm / 5.0 nm"));
    click("Button_Step");
    EXPECT_EQ(window.markedRow(), 1);
    click("Button_Step");
    EXPECT_EQ(window.markedRow(), -1);
    EXPECT_EQ(window.statusText(), "End of list.");
    EXPECT_EQ(services.moves.size(), 2);
}

// The mark says where the instrument is among the rows shown: rows read anew carry none, and a
// reached row that is edited no longer names the band the instrument is at.
TEST_F(BandListWindowTest, ReachedRowMarkLeavesWithTheRowsItWasOn)
{
    const QString path = writeFile("510,5\n520,10\n530,20\n");
    window.importCsv(path);
    click("Button_Step");
    click("Button_Step");
    ASSERT_EQ(markedRows(), QList<int>{1});
    window.importCsv(path);
    EXPECT_EQ(markedRows(), QList<int>{});
    EXPECT_EQ(window.markedRow(), -1);

    click("Button_Step");
    EXPECT_EQ(markedRows(), QList<int>{0});
    EXPECT_EQ(window.markedRow(), 0);
    table().item(0, TForm_BandList::ColumnFwhm)->setText(QStringLiteral("10"));
    EXPECT_EQ(markedRows(), QList<int>{});
    EXPECT_EQ(window.markedRow(), -1);
    EXPECT_EQ(table().item(0, TForm_BandList::ColumnCwl)->background(), QBrush());
    EXPECT_EQ(services.moves.size(), 3);
}

TEST_F(BandListWindowTest, OperatorIsRefusedWhileARemoteClientHasTheInstrument)
{
    window.importCsv(writeFile("510,5\n"));
    services.remoteActive = true;
    click("Button_Run");
    EXPECT_FALSE(run.isRunning());
    EXPECT_EQ(window.statusText(), "Remote control mode is activated.");
}

TEST_F(BandListWindowTest, ListAClientBuiltIsShownAndExportedAsRows)
{
    ASSERT_TRUE(run.add(MoveSource::Remote, InputMode::CwlFwhm, u"512", u"5", u"1.5").accepted);
    ASSERT_TRUE(run.add(MoveSource::Remote, InputMode::SwLw, u"540", u"560", u"").accepted);
    ASSERT_EQ(table().rowCount(), 2);
    EXPECT_EQ(cell(1, TForm_BandList::ColumnCwl), "550.0");
    EXPECT_EQ(cell(1, TForm_BandList::ColumnFwhm), "20.0");
    const QString path = folder.filePath(QStringLiteral("out.csv"));
    ASSERT_TRUE(window.exportCsv(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "cwl_nm,fwhm_nm,dwell_s\r\n512.0,5.0,1.500\r\n550.0,20.0,0.000\r\n");
}

TEST_F(BandListWindowTest, RowTheTableNoLongerHoldsIsMarkedWhenSteppedTo)
{
    window.importCsv(writeFile("510,5\n590,5\n"));
    click("Button_Step");
    loaded.truncateRows(141); // up to 570.0 nm
    click("Button_Step");
    EXPECT_EQ(services.moves.size(), 1);
    const QString check = cell(1, TForm_BandList::ColumnCheck);
    EXPECT_TRUE(check.startsWith("ERRSE04 : ")) << check.toStdString();
    EXPECT_EQ(cell(0, TForm_BandList::ColumnCheck), "OK");
}

// The refusal names the add that was left out, not the row now holding that number.
TEST_F(BandListWindowTest, ListMissingAClientsRefusedEntryIsNotSteppedAndNoGoodRowIsMarked)
{
    ASSERT_TRUE(run.add(MoveSource::Remote, InputMode::CwlFwhm, u"510", u"5", u"").accepted);
    ASSERT_FALSE(run.add(MoveSource::Remote, InputMode::CwlFwhm, u"510.2", u"5", u"").accepted);
    ASSERT_TRUE(run.add(MoveSource::Remote, InputMode::CwlFwhm, u"520", u"5", u"").accepted);
    ASSERT_EQ(table().rowCount(), 2);
    click("Button_Step");
    EXPECT_TRUE(services.moves.isEmpty());
    EXPECT_EQ(window.statusText(), "ERRSE07 : The decimal place of [CWL] must be an even integer.");
    EXPECT_EQ(cell(1, TForm_BandList::ColumnCheck), "");
    EXPECT_EQ(table().item(1, TForm_BandList::ColumnCwl)->background(), QBrush());
}

TEST_F(BandListWindowTest, SettleFieldSetsTheRunsSettleTimeOrSaysWhyNot)
{
    auto *settle = window.findChild<QLineEdit *>(QStringLiteral("Edit_Settle"));
    settle->setText(QStringLiteral("2000"));
    emit settle->editingFinished();
    EXPECT_EQ(run.SettleMs(), 0);
    EXPECT_EQ(window.statusText(), QStringLiteral("ERRLS06 : Out of range. Please set [Settle] \u2264 1000"));
    settle->setText(QStringLiteral("25"));
    emit settle->editingFinished();
    EXPECT_EQ(run.SettleMs(), 25);
}

// Tab walks the window as it reads, every control on the way.
TEST_F(BandListWindowTest, EveryControlIsReachedWithTab)
{
    const QStringList expected{"Table_Bands",  "Button_Add", "Button_Remove", "Button_Import", "Button_Export",
                               "Button_Check", "Edit_Settle", "Button_Step",  "Button_Run",    "Button_Stop"};
    QWidget *widget = window.findChild<QWidget *>(QStringLiteral("Table_Bands"));
    for (const QString &name : expected) {
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->objectName(), name);
        EXPECT_TRUE(widget->focusPolicy() & Qt::TabFocus) << name.toStdString();
        do
            widget = widget->nextInFocusChain();
        while (widget && widget != &window && !(widget->focusPolicy() & Qt::TabFocus && widget->isVisible()));
    }
}
