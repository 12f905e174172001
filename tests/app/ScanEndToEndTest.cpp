/*
 * Runs scans through the panel's own fields and buttons, and judges them by the GO commands in the
 * instrument's trace and by what the window shows. A test notes the command count, starts a scan
 * and then looks only at the commands since that count. The tests of the fixture share one
 * connected program, so each has to bring its scan to an end before the next begins. Closing the
 * window is tested on a program of its own, as nothing could use the shared one afterwards.
 */
#include "app/Unit_FormMain.h"
#include "common/StatusColors.h"
#include "scan/ScanFlow.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/ConnectedProgram.h"
#include "tests/support/CellCommands.h"

#include "tests/support/WaitUntil.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace apptest;

namespace {

// The longest a wait may last, not the time a scan should take; a wait ends as soon as its
// condition holds.
constexpr int kScanMs = 60000;
constexpr char kPanel[] = "TForm_ControlScan";
constexpr double kFwhm = 20.0;

// The texts as the operator types them, in the order of the fields Edit1 to Edit5 on the panel.
struct ScanInput {
    QString start;
    QString end;
    QString fwhm;
    QString step;
    QString timeDelay;
};

// Gives an empty string where the table has no valid cell, so a caller must check for that before
// comparing with the trace.
QString goLineAt(const CalibrationTable &table, double cwl, double fwhm)
{
    const CalibrationCell *cell = table.cellAt(cwl, fwhm);
    if (!cell || !cell->valid)
        return {};
    return testsupport::goLine(*cell);
}

// Keeps the GO lines in their order and drops whatever else the program sent, so the size of the
// result is the number of moves.
QStringList moves(const QStringList &commands)
{
    QStringList goes;
    for (const QString &command : commands)
        if (command.startsWith("GO 3 "))
            goes << command;
    return goes;
}

// The operator's start: fields typed, then Go.
void startScan(const ConnectedProgram &program, const ScanInput &input)
{
    program.window().SelectTab(1);
    const QString texts[] = {input.start, input.end, input.fwhm, input.step, input.timeDelay};
    // The loop index picks both the text and the field: texts[0] goes into Edit1, texts[4] into
    // Edit5.
    for (int i = 0; i < 5; ++i)
        typeInto(program.part(kPanel, QStringLiteral("Edit%1").arg(i + 1).toLatin1().constData()), texts[i]);
    click(program.part(kPanel, "Image_Button4_Off"));
}

ScanFlow &scanFlow(const ConnectedProgram &program)
{
    return program.window().ScanningFlow();
}

// Scans run from the scan panel of one program connected for the whole suite.
class ScanEndToEndTest : public ::testing::Test {
protected:
    // Connecting is done once for the suite. Its result is kept in ready, so that SetUp can fail
    // each test with a clear reason.
    static void SetUpTestSuite()
    {
        program = std::make_unique<ConnectedProgram>();
        ready = program->connect();
    }
    static void TearDownTestSuite() { program.reset(); }

    // A session still busy here means an earlier test left its scan running, and its moves would
    // be counted in this one.
    void SetUp() override
    {
        ASSERT_TRUE(ready) << "the program never reported the instrument ready";
        ASSERT_FALSE(window().Session().IsBusy());
    }

    TForm_Main &window() const { return program->window(); }

    // Waits for the message and for the scan to be over, so a caller may check the idle state
    // straight afterwards.
    bool scanEndsWith(const QString &message) const
    {
        return testsupport::waitUntil(
            [&] { return messageText(window()) == message && !scanFlow(*program).ScanRunning(); }, kScanMs);
    }

    static inline std::unique_ptr<ConnectedProgram> program;
    static inline bool ready = false;
};

}

TEST_F(ScanEndToEndTest, VisitsEachCellInOrderHoldingTheDwellThenReportsSuccess)
{
    const CalibrationTable &table = window().Session().Calibration();
    const QStringList expected{goLineAt(table, 500.0, kFwhm), goLineAt(table, 501.0, kFwhm),
                               goLineAt(table, 502.0, kFwhm)};
    // Without this check a missing cell would show up later only as a puzzling difference between
    // the lists.
    ASSERT_FALSE(expected.contains(QString())) << "the sample table holds 500.0 to 502.0 nm at 20 nm";
    const qsizetype before = program->commandCount();

    // Each move is timed when the instrument's trace shows it. A timer samples the trace, as
    // timers also fire while a step waits for the instrument's reply further down the stack.
    QElapsedTimer clock;
    std::vector<qint64> arrivals;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        // One sample may find several new moves; the loop then gives each the same time, so
        // arrivals keeps one entry per move.
        const qsizetype seen = moves(program->commandsSince(before)).size();
        while (qsizetype(arrivals.size()) < seen)
            arrivals.push_back(clock.elapsed());
    });
    clock.start();
    sampler.start(5);
    startScan(*program, {"500.0", "502.0", "20", "1.0", "0.5"});
    ASSERT_TRUE(testsupport::waitUntil([&] { return messageText(window()) == "Scan successful."; }, kScanMs))
        << messageText(window()).toStdString();
    sampler.stop();

    EXPECT_EQ(messageColour(window()), statuscolor::kSuccess);
    EXPECT_EQ(moves(program->commandsSince(before)), expected);
    ASSERT_EQ(arrivals.size(), 3u);
    // Three moves have two gaps between them. The typed delay is 0.5, and a gap passes from 350 to
    // 5000 ms, which allows for trace and sampling jitter.
    for (std::size_t i = 1; i < arrivals.size(); ++i) {
        const qint64 gap = arrivals[i] - arrivals[i - 1];
        ::testing::Test::RecordProperty("gap_ms_" + std::to_string(i), int(gap));
        // A step is never early; lateness has a wide margin for a loaded machine.
        EXPECT_GE(gap, 350) << "step " << i;
        EXPECT_LE(gap, 5000) << "step " << i;
    }
    // The success message does not by itself prove that the busy flag was given back, so this is
    // waited for too.
    EXPECT_TRUE(testsupport::waitUntil([&] { return !window().Session().IsBusy(); }, kScanMs));
    EXPECT_FALSE(scanFlow(*program).ScanRunning());
    EXPECT_TRUE(program->part(kPanel, "Image_Button4_Off")->isVisible());

    // The view shows the last step on the range of the scan's FWHM, widened by 10 nm.
    const auto viewText = [&](const char *label) {
        return program->part("TForm_ControlView", label)->property("text").toString();
    };
    EXPECT_EQ(viewText("Label_Edit3"), "502.00");
    EXPECT_EQ(viewText("Label_RangeMin"), QString::number(table.CalMinCwlForFwhm(kFwhm) - 10.0, 'f', 1));
    EXPECT_EQ(viewText("Label_RangeMax"), QString::number(table.CalMaxCwlForFwhm(kFwhm) + 10.0, 'f', 1));
}

TEST_F(ScanEndToEndTest, GoDuringAScanStopsIt)
{
    const qsizetype before = program->commandCount();
    startScan(*program, {"500.0", "520.0", "20", "1.0", "0.5"});
    // Two moves show that the scan is under way; 500 to 520 nm in steps of 1 nm would take 21, so
    // plenty are left to stop.
    ASSERT_TRUE(testsupport::waitUntil([&] { return moves(program->commandsSince(before)).size() >= 2; }, kScanMs));
    ASSERT_TRUE(window().Session().IsBusy());
    EXPECT_TRUE(window().Session().IsSequenceHolding());

    // While a scan runs, the On image stands in the place of the Off image that started it, and
    // clicking it asks for the stop.
    click(program->part(kPanel, "Image_Button4_On"));

    ASSERT_TRUE(scanEndsWith("Scan aborted.")) << messageText(window()).toStdString();
    EXPECT_EQ(messageColour(window()), statuscolor::kProgress);
    EXPECT_FALSE(window().Session().IsBusy());
    EXPECT_FALSE(window().Session().IsSequenceHolding());
    EXPECT_TRUE(program->part(kPanel, "Image_Button4_Off")->isVisible());
    const qsizetype movesAtEnd = moves(program->commandsSince(before)).size();
    EXPECT_LT(movesAtEnd, 21) << "the scan ran to its end";
    // Three times the typed delay: a scan that was still alive would have sent another move by
    // then.
    testsupport::processEventsFor(1500);
    EXPECT_EQ(moves(program->commandsSince(before)).size(), movesAtEnd) << "a move after the stop was reported";
}

TEST_F(ScanEndToEndTest, TheCloseButtonDuringAScanSaysWhyTheWindowStays)
{
    const qsizetype before = program->commandCount();
    startScan(*program, {"500.0", "520.0", "20", "1.0", "0.5"});
    ASSERT_TRUE(testsupport::waitUntil([&] { return !moves(program->commandsSince(before)).isEmpty(); }, kScanMs));

    click(window().findChild<QWidget *>(QStringLiteral("Image_Title_Button2")));

    EXPECT_EQ(messageText(window()), "Stop the scan first.");
    EXPECT_EQ(messageColour(window()), statuscolor::kProgress);
    EXPECT_FALSE(window().IsClosing());
    EXPECT_TRUE(scanFlow(*program).ScanRunning());
    // The refused close left the scan running, so it is stopped here to hand an idle program to
    // the next test.
    click(program->part(kPanel, "Image_Button4_On"));
    ASSERT_TRUE(scanEndsWith("Scan aborted.")) << messageText(window()).toStdString();
}

TEST(ScanClosingTest, ClosingTheWindowMidScanEndsCleanly)
{
    ConnectedProgram program;
    ASSERT_TRUE(program.connect()) << "the program never reported the instrument ready";
    const qsizetype before = program.commandCount();
    startScan(program, {"500.0", "520.0", "20", "1.0", "0.5"});
    ASSERT_TRUE(testsupport::waitUntil([&] { return moves(program.commandsSince(before)).size() >= 2; }, kScanMs));

    QElapsedTimer closing;
    closing.start();
    program.closeWindow();
    ::testing::Test::RecordProperty("close_ms", int(closing.elapsed()));

    // What was sent before the close reaches the trace first.
    testsupport::processEventsFor(500);
    // Counted only after the wait above, so commands already on their way at the close are not
    // taken for new ones. From here on no command at all may follow, not just no GO.
    const qsizetype commandsAtClose = program.commandCount();
    testsupport::processEventsFor(1500);
    EXPECT_EQ(program.commandCount(), commandsAtClose) << "the scan went on after the window closed";
}
