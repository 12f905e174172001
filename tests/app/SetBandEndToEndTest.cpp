/*
 * Works the set panel as an operator would and compares the commands the instrument received, the
 * session's positions, the message and the view. The tests share one connected program and count
 * commands from a mark of their own, so earlier traffic does not matter. A Go or Reset first
 * probes the instrument with POS 3; only then does a GO or HOME follow, and none does when the
 * table has no such band. The last test stops the instrument, so it has to stay at the end.
 */
#include "app/Unit_FormMain.h"
#include "common/StatusColors.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/ConnectedProgram.h"
#include "tests/support/CellCommands.h"

#include "tests/support/WaitUntil.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

using namespace apptest;
using testsupport::goLine;
using testsupport::positionsOf;

namespace {

// The longest wait for one move or message; a wait returns as soon as its condition holds.
constexpr int kMoveMs = 30000;
constexpr char kPanel[] = "TForm_ControlSet";
const QString kMoved = QStringLiteral("Successfully changed wavelength and FWHM.");

// The operator drives the instrument through the set panel of one program connected for the
// whole suite; the instrument's trace tells what reached it.
class SetBandEndToEndTest : public ::testing::Test {
protected:
    // One connection serves the suite; its result is kept for SetUp to check, which runs before
    // each test.
    static void SetUpTestSuite()
    {
        program = std::make_unique<ConnectedProgram>();
        ready = program->connect();
    }
    static void TearDownTestSuite() { program.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(ready) << "the program never reported the instrument ready";
        // Fails early when the instrument is gone, as it is after the test that stops it.
        ASSERT_TRUE(window().IsDeviceOpen()) << "an earlier check lost the instrument";
        window().SelectTab(0);
    }

    TForm_Main &window() const { return program->window(); }
    QWidget *part(const char *name) const { return program->part(kPanel, name); }
    QString viewText(const char *label) const
    {
        return program->part("TForm_ControlView", label)->property("text").toString();
    }

    // Chooses the mode by its button, types both fields and clicks Go.
    void enterAndGo(const char *modeButton, const QString &first, const QString &second)
    {
        // The mode comes first because it decides what the two fields mean: centre and width, or
        // the two edges.
        click(part(modeButton));
        typeInto(part("Edit1"), first);
        typeInto(part("Edit2"), second);
        click(part("Image_Button4_Off"));
    }

    // The flow goes on from the instrument's answers after the click; it is over once the busy
    // flag is given back.
    void expectMovedTo(const CalibrationCell &cell, qsizetype before)
    {
        // An idle session alone does not tell that anything was sent, so the wait also asks for
        // two commands, the probe and the move. A failed ASSERT leaves only this method; the
        // calling test goes on.
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return program->commandsSince(before).size() >= 2 && !window().Session().IsBusy(); }, kMoveMs));
        EXPECT_EQ(messageText(window()), kMoved);
        EXPECT_EQ(messageColour(window()), statuscolor::kSuccess);
        // The whole list is compared, so an extra or repeated command fails the test as well.
        EXPECT_EQ(program->commandsSince(before), (QStringList{"POS 3", goLine(cell)}));
        EXPECT_EQ(window().Session().Positions(), positionsOf(cell)) << "the instrument's reply to GO";
        EXPECT_FALSE(window().Session().IsBusy());
        EXPECT_TRUE(part("Image_Button4_Off")->isVisible());
        EXPECT_FALSE(part("Image_Button4_On")->isVisible());
    }

    static inline std::unique_ptr<ConnectedProgram> program;
    static inline bool ready = false;
};

}

TEST_F(SetBandEndToEndTest, CwlAndFwhmTypedByTheOperatorMoveToTheirTableCell)
{
    // The cell is looked up in the table the program itself loaded, so the expected GO line
    // follows the calibration data.
    const CalibrationCell *cell = window().Session().Calibration().cellAt(500.0, 20.0);
    ASSERT_TRUE(cell && cell->valid) << "the sample table holds 500.0 nm at 20 nm";
    const qsizetype before = program->commandCount();

    enterAndGo("Image_Button1_Off", "500", "20");

    expectMovedTo(*cell, before);
    // A centre of 500 and a width of 20 put the edges at 490 and 510.
    EXPECT_EQ(viewText("Label_Edit3"), "500.00");
    EXPECT_EQ(viewText("Label_Edit4"), "490.00");
    EXPECT_EQ(viewText("Label_Edit5"), "510.00");
}

TEST_F(SetBandEndToEndTest, EdgesTypedByTheOperatorMoveToTheCellOfTheirCentreAndWidth)
{
    const CalibrationCell *cell = window().Session().Calibration().cellAt(510.0, 20.0);
    ASSERT_TRUE(cell && cell->valid) << "the sample table holds 510.0 nm at 20 nm";
    const qsizetype before = program->commandCount();

    // Edges of 500 and 520 have their centre at 510 and a width of 20, which is the cell looked up
    // above.
    enterAndGo("Image_Button2_Off", "500.0", "520.0");

    expectMovedTo(*cell, before);
    EXPECT_EQ(viewText("Label_Edit3"), "510.00");
    EXPECT_EQ(viewText("Label_Edit4"), "500.00");
    EXPECT_EQ(viewText("Label_Edit5"), "520.00");
}

TEST_F(SetBandEndToEndTest, WidthMissingFromTheTableSendsNoMove)
{
    const qsizetype before = program->commandCount();
    const device::MotorPositions positionsBefore = window().Session().Positions();

    // The table has no width of 25, so the request must be refused after the probe. The message
    // repeats the width with one decimal, 25.0.
    enterAndGo("Image_Button1_Off", "500.0", "25");

    const QString expected = QStringLiteral("ERRSE10 : Out of range. If [FWHM] = 25.0 Please set [CWL] \u2264 0.0");
    ASSERT_TRUE(testsupport::waitUntil([&] { return messageText(window()) == expected; }, kMoveMs))
        << messageText(window()).toStdString();
    EXPECT_EQ(messageColour(window()), statuscolor::kError);
    // Leaves time for a wrongly sent GO to reach the trace before the commands are compared.
    testsupport::processEventsFor(500);
    EXPECT_EQ(program->commandsSince(before), QStringList{"POS 3"}) << "only the probe reaches the instrument";
    EXPECT_EQ(window().Session().Positions(), positionsBefore);
    EXPECT_FALSE(window().Session().IsBusy());
    EXPECT_TRUE(part("Image_Button4_Off")->isVisible());
}

TEST_F(SetBandEndToEndTest, ResetHomesTheInstrument)
{
    const qsizetype before = program->commandCount();

    click(part("Image_Button3_Off"));

    ASSERT_TRUE(testsupport::waitUntil([&] { return messageText(window()) == "Reset complete."; }, kMoveMs))
        << messageText(window()).toStdString();
    EXPECT_EQ(messageColour(window()), statuscolor::kSuccess);
    EXPECT_EQ(program->commandsSince(before), (QStringList{"POS 3", "HOME 3"}));
    // Homing leaves the three motors at zero. That is no chosen band, so the view goes back to the
    // table's full range and an empty centre.
    EXPECT_EQ(window().Session().Positions(), (device::MotorPositions{0, 0, 0}));
    EXPECT_FALSE(window().Session().IsBusy());
    EXPECT_TRUE(part("Image_Button3_Off")->isVisible());
    EXPECT_EQ(viewText("Label_RangeMin"), "390.0") << "the view shows the table's range";
    EXPECT_EQ(viewText("Label_RangeMax"), "710.0");
    EXPECT_EQ(viewText("Label_Edit3"), "");
}

// The view shows what the instrument says: after a hand turned the filter, the next read-back
// moves the view to the band the instrument now reports.
TEST_F(SetBandEndToEndTest, TheViewFollowsAFilterTurnedByHandOnceItIsReadBack)
{
    const CalibrationCell *turnedTo = window().Session().Calibration().cellAt(520.0, 10.0);
    ASSERT_TRUE(turnedTo && turnedTo->valid);
    const qsizetype before = program->commandCount();
    // Puts a known band in the view first, so that the change to 520 nm can only come from the
    // read-back.
    enterAndGo("Image_Button1_Off", "500", "20");
    expectMovedTo(*window().Session().Calibration().cellAt(500.0, 20.0), before);
    // Moves the motors on the instrument's side, without a command from the program, to a cell of
    // the table.
    ASSERT_TRUE(program->instrument().moveByHand(turnedTo->position1, turnedTo->position2, turnedTo->position3));
    EXPECT_EQ(viewText("Label_Edit3"), "500.00") << "nothing told the program yet";

    // ReadBand gives its result through a callback, which outcomeOf turns into a return value. The
    // positions match a table cell, so the reading is of kind Cell.
    const BandReading band = testsupport::outcomeOf<BandReading>([&](auto told) { window().ReadBand(told); });
    EXPECT_EQ(band.kind, BandReading::Kind::Cell);
    EXPECT_EQ(band.cwl, 520.0);
    EXPECT_EQ(viewText("Label_Edit3"), "520.00");
    // The width of 10 puts the lower edge 5 nm below the centre: 520 - 5 = 515.
    EXPECT_EQ(viewText("Label_Edit4"), "515.00");
    EXPECT_EQ(viewText("Label_Edit6"), "[ 10.00 ]");
}

// Runs last: it takes the instrument away from the suite's program.
TEST_F(SetBandEndToEndTest, InstrumentGoneAtGoIsReportedAndClosed)
{
    // Tests of a suite run in the order they are written unless shuffled; one placed after this
    // would fail in SetUp, because the device is no longer open.
    ASSERT_GE(program->instrument().stop(), 0);

    enterAndGo("Image_Button1_Off", "500.0", "20");

    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return messageText(window()) == "ERRDV02 : Communication error. Connection lost."; }, kMoveMs))
        << messageText(window()).toStdString();
    EXPECT_EQ(messageColour(window()), statuscolor::kError);
    // The lost connection must also close the device and free the session, so the panel shows its
    // Off button again.
    EXPECT_FALSE(window().IsDeviceOpen());
    EXPECT_FALSE(window().Session().IsBusy());
    EXPECT_EQ(window().ProductLabelText(), "No Device");
    EXPECT_TRUE(part("Image_Button4_Off")->isVisible());
    EXPECT_EQ(viewText("Label_RangeMin"), "") << "without an instrument the view is blank";
    EXPECT_EQ(viewText("Label_Edit3"), "");
}
