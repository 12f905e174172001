/*
 * Drives the list window through its buttons, cells and file calls, and checks what it shows
 * against the run object behind it and the moves the fake services record. Rows typed or imported
 * stay in the window until Run or Step loads them into the run's list; a remote client's change
 * goes the opposite way and replaces the rows. A run goes on after the click that starts it, so
 * tests wait for isRunning() to turn false before they judge its end, while a step is judged
 * straight after its click.
 */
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
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using testsupport::FakeMainServices;

namespace {

// The operator's list window over the list and its runs, against the main window's services as
// the panels see them.
class BandListWindowTest : public ::testing::Test {
protected:
    // The fixture is built anew for each test, so each one starts in the C locale whatever the
    // test before left as default. The window has to be shown because the Tab test passes over
    // widgets that are not visible.
    BandListWindowTest()
    {
        QLocale::setDefault(QLocale::c());
        window.show();
    }

    QString writeFile(const QByteArray &content)
    {
        // The name is the same in each call, so a second call overwrites the first file. The local
        // QFile is closed when the function returns, which puts the buffered content on disk
        // before the import reads it.
        const QString path = folder.filePath(QStringLiteral("bands.csv"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    QTableView &table() const { return *window.findChild<QTableView *>(QStringLiteral("Table_Bands")); }
    int rowCount() const { return table().model()->rowCount(); }
    QVariant shown(int row, int column, int role = Qt::DisplayRole) const
    {
        return table().model()->index(row, column).data(role);
    }
    QString cell(int row, int column) const { return shown(row, column).toString(); }
    // As the operator types into a cell.
    void edit(int row, int column, const QString &text) const
    {
        // A failed ASSERT leaves only this helper; the test that called it goes on.
        ASSERT_TRUE(table().model()->setData(table().model()->index(row, column), text));
    }
    QString header(int row) const { return table().model()->headerData(row, Qt::Vertical).toString(); }
    // QPushButton::click() does nothing on a disabled button, so a click the window does not allow
    // shows up as a missing move or run, not as an error.
    void click(const char *button) const { window.findChild<QPushButton *>(QString::fromLatin1(button))->click(); }
    // The rows whose header shows the instrument's mark.
    QList<int> markedRows() const
    {
        // Read from the headers and not from window.markedRow(), so that tests can hold what is
        // shown against what the window reports.
        QList<int> rows;
        for (int row = 0; row < rowCount(); ++row)
            if (header(row).startsWith(QStringLiteral("\u25B6")))
                rows << row;
        return rows;
    }

    QTemporaryDir folder;
    // The order of these members matters: the table and the services exist before the engine and
    // the run that are built on them, and the window comes last. Destruction goes the other way,
    // window first.
    scantest::LoadedTable loaded;
    FakeMainServices services;
    SequenceEngine engine{services};
    BandListRun run{services, *loaded.table, engine};
    TForm_BandList window{run};
};

}

TEST_F(BandListWindowTest, ImportedRowTheRulesRefuseIsMarkedWithItsCodeAndNothingStarts)
{
    // The import succeeds although one row breaks the rules: importCsv() answers for the reading
    // of the file, while the verdict on each row stands in its check column. The status text
    // counts rows from 1, so its Row 2 is index 1 here.
    ASSERT_TRUE(window.importCsv(writeFile("cwl_nm,fwhm_nm,dwell_s\r\n510,5,0.05\r\n510.2,5,0.05\r\n530,20,0.05\r\n")));
    ASSERT_EQ(rowCount(), 3);
    EXPECT_EQ(cell(0, BandListRows::ColumnCheck), "OK");
    EXPECT_EQ(cell(1, BandListRows::ColumnCheck), "ERRSE07 : The decimal place of [CWL] must be an even integer.");
    EXPECT_EQ(cell(2, BandListRows::ColumnCheck), "OK");
    EXPECT_EQ(window.statusText(), "Row 2 refused: ERRSE07 : The decimal place of [CWL] must be an even integer.");

    click("Button_Run");
    click("Button_Step");
    EXPECT_TRUE(services.moves.isEmpty());
    EXPECT_FALSE(run.isRunning());
    // One refused row holds back the whole list: the two good rows are not loaded either.
    EXPECT_TRUE(run.list().isEmpty());
}

TEST_F(BandListWindowTest, CorrectedRowsRunToTheirEndAndTheListHoldsThem)
{
    window.importCsv(writeFile("510,5,0.02\n510.2,5,0.02\n530,20,0.02\n"));
    edit(1, BandListRows::ColumnCwl, QStringLiteral("520"));
    EXPECT_EQ(cell(1, BandListRows::ColumnCheck), "") << "an edited row is checked anew";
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
    // A dwell of 30 s keeps the run in its first entry until Stop is clicked; a short one could
    // let it reach the second entry first.
    window.importCsv(writeFile("510,5,30\n520,5,30\n"));
    click("Button_Run");
    ASSERT_TRUE(testsupport::waitUntil([&] { return window.markedRow() == 0 && run.CurrentListEntry(); }));
    EXPECT_TRUE(header(0).endsWith("1"));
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
    // The third click finds no entry left: it takes the mark away, -1 standing for no row, and
    // leaves the count at two moves.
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
    // The same file gives the same rows, yet the mark must go, and the next step starts over at
    // row 0 instead of going on to row 2.
    window.importCsv(path);
    EXPECT_EQ(markedRows(), QList<int>{});
    EXPECT_EQ(window.markedRow(), -1);

    click("Button_Step");
    EXPECT_EQ(markedRows(), QList<int>{0});
    EXPECT_EQ(window.markedRow(), 0);
    edit(0, BandListRows::ColumnFwhm, QStringLiteral("10"));
    EXPECT_EQ(markedRows(), QList<int>{});
    EXPECT_EQ(window.markedRow(), -1);
    EXPECT_FALSE(shown(0, BandListRows::ColumnCwl, Qt::BackgroundRole).isValid());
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
    ASSERT_EQ(rowCount(), 2);
    EXPECT_EQ(cell(1, BandListRows::ColumnCwl), "550.0");
    EXPECT_EQ(cell(1, BandListRows::ColumnFwhm), "20.0");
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
    // 590 passed when the first step loaded the rows. It is checked again here against the table
    // as it is now, which ends at 570.0, so this step moves nothing and puts the refusal on row 1.
    click("Button_Step");
    EXPECT_EQ(services.moves.size(), 1);
    const QString check = cell(1, BandListRows::ColumnCheck);
    EXPECT_TRUE(check.startsWith("ERRSE04 : ")) << check.toStdString();
    EXPECT_EQ(cell(0, BandListRows::ColumnCheck), "OK");
}

// The refusal names the add that was left out, not the row now holding that number.
TEST_F(BandListWindowTest, ListMissingAClientsRefusedEntryIsNotSteppedAndNoGoodRowIsMarked)
{
    ASSERT_TRUE(run.add(MoveSource::Remote, InputMode::CwlFwhm, u"510", u"5", u"").accepted);
    // This would have been the second entry, a place now held by the good 520. The failure is
    // remembered although the entry is not stored, so Step refuses to move and shows the code
    // without a row number.
    ASSERT_FALSE(run.add(MoveSource::Remote, InputMode::CwlFwhm, u"510.2", u"5", u"").accepted);
    ASSERT_TRUE(run.add(MoveSource::Remote, InputMode::CwlFwhm, u"520", u"5", u"").accepted);
    ASSERT_EQ(rowCount(), 2);
    click("Button_Step");
    EXPECT_TRUE(services.moves.isEmpty());
    EXPECT_EQ(window.statusText(), "ERRSE07 : The decimal place of [CWL] must be an even integer.");
    EXPECT_EQ(cell(1, BandListRows::ColumnCheck), "");
    EXPECT_FALSE(shown(1, BandListRows::ColumnCwl, Qt::BackgroundRole).isValid());
}

TEST_F(BandListWindowTest, SettleFieldSetsTheRunsSettleTimeOrSaysWhyNot)
{
    auto *settle = window.findChild<QLineEdit *>(QStringLiteral("Edit_Settle"));
    settle->setText(QStringLiteral("2000"));
    // setText() does not emit editingFinished, which Qt sends on Return or loss of focus, so the
    // test emits it. The refused 2000 leaves the settle time at 0.
    emit settle->editingFinished();
    EXPECT_EQ(run.SettleMs(), 0);
    EXPECT_EQ(window.statusText(), QStringLiteral("ERRLS06 : Out of range. Please set [Settle] \u2264 1000"));
    settle->setText(QStringLiteral("25"));
    emit settle->editingFinished();
    EXPECT_EQ(run.SettleMs(), 25);
}

// A client's settle time is shown in the field, and the operator's next run keeps it.
TEST_F(BandListWindowTest, SettleTimeAClientSetIsShownAndKeptByTheOperatorsRun)
{
    ASSERT_TRUE(run.setSettle(u"40").passed);
    EXPECT_EQ(window.findChild<QLineEdit *>(QStringLiteral("Edit_Settle"))->text(), "40");
    window.importCsv(writeFile("510,5,0.02\n"));
    click("Button_Run");
    EXPECT_EQ(run.SettleMs(), 40);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !run.isRunning(); }));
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
        // The focus chain is a ring that also holds widgets Tab does not stop at. The walk passes
        // over hidden ones and those without Tab focus, and it ends at the window itself, so it
        // cannot go round for ever when no further control is found.
        do
            widget = widget->nextInFocusChain();
        while (widget && widget != &window && !(widget->focusPolicy() & Qt::TabFocus && widget->isVisible()));
    }
}

// However a run ends, and whoever started it, the window says so and keeps saying it once the
// run is over, also after it was closed and opened again.
TEST_F(BandListWindowTest, WindowSaysHowARunEnded)
{
    struct Case {
        const char *name;
        std::function<void()> start;
        std::function<void()> end;
        QString said;
    };
    const auto operatorRun = [this] { click("Button_Run"); };
    const auto remoteRun = [this] { run.run(MoveSource::Remote, [](const ListStepOutcome &) {}); };
    const auto toTheEnd = [] {};
    const auto stop = [this] { click("Button_Stop"); };
    // The order counts: the operator's first run loads the imported rows into the list, and the
    // remote runs then move through that list, as run.run() is called without going through the
    // window.
    const Case cases[] = {
        {"operator's run to the end", operatorRun, toTheEnd, "Run successful."},
        {"remote run to the end", remoteRun, toTheEnd, "Run successful."},
        {"operator's run stopped", operatorRun, stop, "Run aborted."},
        {"remote run stopped", remoteRun, [this] { run.stop([](bool) {}); }, "Run aborted."},
        {"failed move", [this] {
             services.moveAnswer = [](double cwl, double) { return cwl != 520.0; };
             click("Button_Run");
         }, toTheEnd, "ERRDV05 : Scan failure."},
    };
    window.importCsv(writeFile("510,5,0.02\n520,10,0.02\n"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Has to come before start(), because the failed move case puts its own answer in there:
        // 510 succeeds, 520 fails, and the run ends on its second entry.
        services.moveAnswer = [](double, double) { return true; };
        c.start();
        ASSERT_TRUE(run.isRunning());
        EXPECT_EQ(window.statusText(), "Running list...");
        c.end();
        ASSERT_TRUE(testsupport::waitUntil([&] { return !run.isRunning(); }));
        EXPECT_EQ(window.statusText(), c.said);
        window.hide();
        window.show();
        EXPECT_EQ(window.statusText(), c.said);
    }
}

// Rows edited and not loaded are not the list a remote run moves through: the instrument's mark
// goes only to a row that still stands for the entry moved to.
TEST_F(BandListWindowTest, OnlyTheRowStandingForTheEntryReachedIsMarked)
{
    window.importCsv(writeFile("510,5,0.05\n520,10,0.05\n530,20,0.05\n"));
    click("Button_Step");
    ASSERT_EQ(markedRows(), QList<int>{0});
    edit(1, BandListRows::ColumnCwl, QStringLiteral("540"));
    QList<QList<int>> marks;
    // Connected after the step, so marks holds the entries of the run alone. Qt calls slots in the
    // order they were connected, so this one reads the headers after any slot connected while the
    // window was built.
    QObject::connect(&run, &BandListRun::entryReached, &window, [&] { marks << markedRows(); });

    run.run(MoveSource::Remote, [](const ListStepOutcome &) {});
    ASSERT_TRUE(testsupport::waitUntil([&] { return !run.isRunning(); }));

    EXPECT_EQ(marks, (QList<QList<int>>{{0}, {}, {2}}));
    // One move comes from the step and three from the run, which starts again at the first entry.
    // Index 2 is therefore the run's second entry.
    ASSERT_EQ(services.moves.size(), 4);
    EXPECT_EQ(services.moves[2].cwl, 520.0) << "the run moves through the list, not the edited rows";
    EXPECT_EQ(cell(1, BandListRows::ColumnCwl), "540");
}

// A client's change of the list replaces the rows; the window says so, louder when rows the
// operator typed are lost.
TEST_F(BandListWindowTest, RemoteEditThatReplacesTheRowsIsTold)
{
    struct Case {
        const char *name;
        std::function<void()> before;
        std::function<void()> change;
        QString said;
    };
    const auto typeRow = [this] {
        click("Button_Add");
        edit(rowCount() - 1, BandListRows::ColumnCwl, QStringLiteral("550"));
        edit(rowCount() - 1, BandListRows::ColumnFwhm, QStringLiteral("5"));
    };
    const auto clear = [this] { ASSERT_TRUE(run.clear(MoveSource::Remote).accepted); };
    const auto add = [this] { ASSERT_TRUE(run.add(MoveSource::Remote, InputMode::CwlFwhm, u"512", u"5", u"1").accepted); };
    const QString typedLost = "A remote client changed the list: the rows typed here were replaced by it.";
    const QString changed = "A remote client changed the list.";
    // The list is not reset between cases: it holds 0, 1, 1, 2 and 3 entries after the five
    // changes. In the LCLR then LADC case the second change finds the typed row already gone, but
    // the message about the loss must stay.
    const Case cases[] = {
        {"typed row, LCLR", typeRow, clear, typedLost},
        {"typed row, LADC", typeRow, add, typedLost},
        {"typed row, LCLR then LADC", typeRow, [&] { clear(); add(); }, typedLost},
        {"rows from a file, LADC", [this] { window.importCsv(writeFile("510,5\n")); }, add, changed},
        {"rows of the list, LADC", [] {}, add, changed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        c.change();
        EXPECT_EQ(window.statusText(), c.said);
        ASSERT_EQ(rowCount(), run.list().size());
        for (int row = 0; row < rowCount(); ++row)
            EXPECT_EQ(cell(row, BandListRows::ColumnCwl).toDouble(), run.list().at(row).band.cwl);
    }
}

// The question is opened, not waited for: its answer decides.
TEST_F(BandListWindowTest, ImportOverTypedRowsAsksFirst)
{
    const QString path = writeFile("510,5\n520,10\n");
    window.Action_ImportFile(path);
    EXPECT_EQ(window.importQuestion(), nullptr) << "nothing typed, nothing to lose";
    ASSERT_EQ(rowCount(), 2);

    edit(0, BandListRows::ColumnCwl, QStringLiteral("530"));
    // No has to come first: it leaves the typed 530 in place, so the second import must ask again.
    // After Yes the rows would be those of the file, and a further import would have nothing to
    // ask about.
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        window.Action_ImportFile(path);
        QMessageBox *question = window.importQuestion();
        ASSERT_NE(question, nullptr);
        EXPECT_TRUE(question->isVisible());
        EXPECT_EQ(question->text(), "Replace the rows typed here by those of the file?");
        EXPECT_EQ(cell(0, BandListRows::ColumnCwl), "530") << "the rows stay until the answer";
        question->button(answer)->click();
        ASSERT_TRUE(testsupport::waitUntil([&] { return window.importQuestion() == nullptr; }));
        EXPECT_EQ(cell(0, BandListRows::ColumnCwl), answer == QMessageBox::Yes ? "510" : "530");
    }
}

// A semicolon file with decimal commas, as a spreadsheet writes it where the comma is the
// decimal point, moves the same whatever the PC's regional settings.
TEST_F(BandListWindowTest, SpreadsheetFileWithDecimalCommasRunsInAnyLocale)
{
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
        SCOPED_TRACE(locale.name().toStdString());
        // The reader hands on 510,0 as 510.0, so the check has to take a point as the decimal sign
        // even where the locale uses the comma.
        QLocale::setDefault(locale);
        // The same services record both rounds; without this the second would count four moves
        // instead of two.
        services.moves.clear();
        ASSERT_TRUE(window.importCsv(writeFile("cwl_nm;fwhm_nm;dwell_s\r\n510,0;5,0;0,02\r\n530;20;0,02\r\n")));
        EXPECT_EQ(cell(0, BandListRows::ColumnCheck), "OK");
        EXPECT_EQ(cell(1, BandListRows::ColumnCheck), "OK");
        click("Button_Run");
        ASSERT_TRUE(testsupport::waitUntil([&] { return !run.isRunning(); }));
        ASSERT_EQ(services.moves.size(), 2);
        EXPECT_EQ(services.moves[0].cwl, 510.0);
        EXPECT_EQ(services.moves[1].cwl, 530.0);
        EXPECT_EQ(run.list().at(0).dwellMs, 20);
    }
}
