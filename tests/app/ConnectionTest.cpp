/*
 * Runs the main window against simulated instruments and checks how a connection is made, held,
 * lost and found again, judging by the window's texts and state and by the command lines an
 * instrument received. The fixture's tests share one connected program, since a connection takes
 * seconds, so each of them has to leave the busy flag free, the first tab shown and an instrument
 * connected for the next. The plain tests each build their own program with one instrument that
 * answers oddly, falls silent or is left in mid-connection. A check that nothing was sent notes
 * the number of commands received, acts, lets events run for a while and then compares what came
 * after that number.
 */
#include "app/Unit_FormMain.h"
#include "common/StatusColors.h"
#include "settings/Unit_setupwaveselector.h"
#include "sim/launcher/SimulatedInstrument.h"
#include "tests/app/AppTestSupport.h"

#include "tests/support/WaitUntil.h"

#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QTimer>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

using namespace apptest;

namespace {

// Turns the callback of MoveToSetting into a return value. A move refused before anything was sent
// and a move the instrument did not confirm both give false, so the tests look at the received
// commands to tell them apart.
bool moved(TForm_Main &window, double cwl, double fwhm)
{
    return testsupport::outcomeOf<MoveResult>([&](auto done) { window.MoveToSetting(cwl, fwhm, done); }).confirmed;
}

// Waits for the callback in the same way. With a running instrument this costs exactly one "POS 3"
// line, which matters to tests that compare command lists.
bool refreshed(TForm_Main &window)
{
    return testsupport::outcomeOf<bool>([&](auto done) { window.RefreshDevicePosition(done); });
}


// A connection takes over eight seconds (the five seconds the instrument is given to settle
// after it was identified, then the home move), so waits are generous.
constexpr int kConnectMs = 90000;

// A whole connection in its exact order, with the home move seventh and last. Tests compare it
// with the first seven lines received, so later commands do not disturb them; the test with
// "--silent-from 7" relies on HOME 3 staying in seventh place.
const QStringList kConnectionCommands{"?", "INFO 0", "INFO 1", "INFO 2", "POS 3", "BKEN 0", "HOME 3"};
const QString kDeviceReady = QStringLiteral("Device ready.");

// The label must exist in the window, because the found pointer is used directly.
QString viewText(const TForm_Main &window, const char *label)
{
    return window.findChild<QLabel *>(QString::fromLatin1(label))->text();
}

// Presses at a fixed point near the top left corner; without a position QTest would press the
// widget's centre. The part must exist and be larger than 10 pixels each way.
void clickPart(const TForm_Main &window, const char *name)
{
    QTest::mouseClick(window.findChild<QWidget *>(QString::fromLatin1(name)), Qt::LeftButton, {}, QPoint(10, 10));
}

// What one program on private folders needs around it.
struct Bench {
    Bench()
    {
        // The tests compare texts such as "390.0", so the decimal point must not depend on the
        // machine's locale. The setting holds for the whole process.
        QLocale::setDefault(QLocale::c());
        options.dataDir = data.path();
        options.serialDir = serial.path();
        // The path is empty when the calibration could not be written. A constructor cannot use
        // ASSERT macros, so tests that need the table check the path themselves.
        options.calibrationFile = SimulatedInstrument::writeDeliveredCalibration(delivered.path());
    }

    // Links the port name after the instrument has started; a failed start leaves the serial
    // folder as it was.
    bool plug(const QString &portName, SimulatedInstrument &instrument) const
    {
        return instrument.start() && serial.link(portName, instrument.linkPath());
    }

    // The folders are deleted with the Bench while the options keep only their paths, so a Bench
    // has to outlive the window built from it.
    QTemporaryDir data;
    QTemporaryDir delivered;
    SerialFolder serial;
    AppOptions options;
};

// One program connected to the simulated instrument for the whole suite. Next to the instrument,
// on the port tried first, sits an instrument of another firmware that must be passed over.
struct Connected {
    // Members are destroyed from last to first: the window goes before the instruments it talks
    // to, and the folders go last. Keep this order when adding members.
    Bench bench;
    std::unique_ptr<SimulatedInstrument> stranger;
    std::unique_ptr<SimulatedInstrument> instrument;
    std::unique_ptr<TForm_Main> window;
    // Stays false when any step of the suite's setup fails, including a connection that does not
    // finish in time.
    bool ready = false;
};

class ConnectedWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        shared = std::make_unique<Connected>();
        Connected &c = *shared;
        // Both instruments are plugged in before the window is built, so the search already finds
        // the stranger on COM1 when it starts.
        c.stranger = std::make_unique<SimulatedInstrument>(QStringList{"--identity", "Razir FM Ver2.0"}, "COM1");
        c.instrument = std::make_unique<SimulatedInstrument>(QStringList{}, "COM2");
        if (c.bench.options.calibrationFile.isEmpty() || !c.bench.plug("COM1", *c.stranger) ||
            !c.bench.plug("COM2", *c.instrument))
            return;
        c.window = std::make_unique<TForm_Main>(c.bench.options);
        c.window->show();
        c.ready = testsupport::waitUntil([&] { return messageText(*c.window) == kDeviceReady; }, kConnectMs);
    }
    static void TearDownTestSuite() { shared.reset(); }

    // The suite's setup may return before a window exists. A fatal failure here keeps the test
    // body from running and using a null window.
    void SetUp() override { ASSERT_TRUE(shared && shared->ready) << "the program never reported the instrument ready"; }

    TForm_Main &window() const { return *shared->window; }
    SimulatedInstrument &instrument() const { return *shared->instrument; }
    // The count belongs to the current instrument: a replacement starts its list from zero, so a
    // number noted before the exchange is of no use after it.
    QStringList commandsSince(qsizetype count) const { return instrument().receivedCommands().mid(count); }

    // GoogleTest makes a new fixture object for every test, so what they share has to be static.
    static inline std::unique_ptr<Connected> shared;
};

}

TEST_F(ConnectedWindowTest, PassesOverAnotherFirmwareAndConnectsStepByStep)
{
    const QStringList strangerHeard = shared->stranger->receivedCommands();
    ASSERT_FALSE(strangerHeard.isEmpty());
    // Every line the stranger heard must be "?", however often it was asked. The check above is
    // needed because an empty list would pass here too.
    EXPECT_EQ(strangerHeard.count("?"), strangerHeard.size()) << strangerHeard.join(',').toStdString();

    EXPECT_EQ(instrument().receivedCommands().mid(0, kConnectionCommands.size()), kConnectionCommands);
    EXPECT_EQ(messageColour(window()), statuscolor::kSuccess);
    // The range shown reaches 10 nm past the product's own at both ends: 400.0 - 10 = 390.0 and
    // 700.0 + 10 = 710.0.
    EXPECT_EQ(viewText(window(), "Label_RangeMin"), "390.0");
    EXPECT_EQ(viewText(window(), "Label_RangeMax"), "710.0");
    EXPECT_EQ(window().ProductLabelText(), "ZEVURER-OVIV-410 ( 400.0 nm - 700.0 nm )");
    EXPECT_EQ(window().Session().ConnectedPortName(), "COM2");
    // The port found is taken into the settings as well as the session.
    EXPECT_EQ(window().Settings().PortName, "COM2");
    EXPECT_TRUE(window().IsDeviceOpen());
    EXPECT_TRUE(window().Session().InformationValid());
    EXPECT_TRUE(window().Session().CalibrationValid());
    EXPECT_FALSE(window().Session().IsBusy());
    EXPECT_TRUE(QFileInfo::exists(window().ProgramFolder() + "Cal/F410_VD2401150007.csv"));
}

TEST_F(ConnectedWindowTest, BusyFlagIsTakenOnceAndHoldsTabsAndCloseButton)
{
    // Nobody holds the flag yet, so giving it back reports false; a second attempt to take it
    // below fails in the same way.
    EXPECT_FALSE(window().EndDeviceOperation());
    ASSERT_TRUE(window().TryBeginDeviceOperation());
    EXPECT_FALSE(window().TryBeginDeviceOperation());

    clickPart(window(), "Image_Tab3_Off");
    clickPart(window(), "Image_Tab2_Off");
    EXPECT_EQ(window().TabIndex(), 0);
    clickPart(window(), "Image_Title_Button2");
    EXPECT_FALSE(window().IsClosing());
    EXPECT_TRUE(window().isVisible());
    // The keyboard and the desktop's close keep the same rules.
    window().activateWindow();
    // Key presses reach the tabs through the active window, so without this wait an unchanged tab
    // would prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    QWidget *tab = window().findChild<QWidget *>(QStringLiteral("Image_Tab1_On"));
    for (const QKeyCombination keys : {Qt::CTRL | Qt::Key_2, Qt::CTRL | Qt::Key_Tab, QKeyCombination(Qt::Key_Right)})
        QTest::keyClick(tab, keys.key(), keys.keyboardModifiers());
    EXPECT_EQ(window().TabIndex(), 0);
    // What the desktop sends for Alt+F4: a close event that comes from outside the program.
    QCloseEvent desktopClose;
    QSpontaneKeyEvent::setSpontaneous(&desktopClose);
    // Sent as the desktop sends it: sendEvent would mark it as the program's own.
    QCoreApplication::instance()->notify(&window(), &desktopClose);
    EXPECT_FALSE(desktopClose.isAccepted());
    EXPECT_FALSE(window().IsClosing());
    EXPECT_TRUE(window().isVisible());

    EXPECT_TRUE(window().EndDeviceOperation());
    EXPECT_FALSE(window().EndDeviceOperation());
    EXPECT_TRUE(window().TryBeginDeviceOperation());
    EXPECT_TRUE(window().EndDeviceOperation());

    // The same kinds of click and key that were refused above now work, which shows that the flag
    // stopped them and not a missed widget. The last key returns to the first tab for the next
    // test.
    clickPart(window(), "Image_Tab2_Off");
    EXPECT_EQ(window().TabIndex(), 1);
    clickPart(window(), "Image_Tab1_Off");
    EXPECT_EQ(window().TabIndex(), 0);
    QTest::keyClick(tab, Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(window().TabIndex(), 1);
    QTest::keyClick(tab, Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(window().TabIndex(), 0);
}

TEST_F(ConnectedWindowTest, MoveToSettingTakesOnlyTheExactCellOfTheTable)
{
    const CalibrationTable &table = window().Session().Calibration();
    ASSERT_GT(table.rowCount(), 100);
    ASSERT_GT(table.columnCount(), 1);
    const int row = 100;
    const CalibrationCell &cell = table.cell(row, 0);
    ASSERT_TRUE(cell.valid);
    const double cwl = table.rowCwl(row);
    const double fwhm = table.columnFwhm(0);

    const qsizetype before = instrument().receivedCommands().size();
    // The nearest double above the table's value is already refused: the match is exact, with no
    // tolerance. The next line does the same just below the width.
    EXPECT_FALSE(moved(window(), std::nextafter(cwl, 1e9), fwhm));
    EXPECT_FALSE(moved(window(), cwl, std::nextafter(fwhm, 0.0)));
    EXPECT_FALSE(moved(window(), cwl, 15.0));

    // Finds the first row whose cell in the last column is invalid. Its wavelength and width are
    // both exact table values, so the refusal can come only from the cell itself.
    int xRow = 0;
    while (xRow < table.rowCount() && table.cell(xRow, table.columnCount() - 1).valid)
        ++xRow;
    ASSERT_LT(xRow, table.rowCount()) << "the sample table has cells written x";
    EXPECT_FALSE(moved(window(), table.rowCwl(xRow), table.columnFwhm(table.columnCount() - 1)));
    // Gives a wrongly sent command time to arrive before the list is compared, covering all four
    // refused moves at once.
    testsupport::processEventsFor(300);
    EXPECT_EQ(commandsSince(before), QStringList{});

    ASSERT_TRUE(moved(window(), cwl, fwhm));
    // Positions 10, 20 and 30 would give "GO 3 10 20 30". Comparing the whole list below also
    // fails on any additional command.
    const QString go = QStringLiteral("GO 3 %1 %2 %3").arg(cell.position1).arg(cell.position2).arg(cell.position3);
    EXPECT_TRUE(testsupport::waitUntil([&] { return commandsSince(before) == QStringList{go}; }, 10000))
        << commandsSince(before).join(',').toStdString();
}

// A Reset holds the busy flag and homes the instrument. The operator clicks Go on the set panel
// meanwhile: the busy flag stops the flow silently, and nothing is put between the home and its
// answer.
TEST_F(ConnectedWindowTest, ClickWhileAnotherOperationHomesSaysNothingAndSendsNothing)
{
    qsizetype before = instrument().receivedCommands().size();
    ASSERT_TRUE(refreshed(window()));
    EXPECT_TRUE(testsupport::waitUntil([&] { return commandsSince(before) == QStringList{"POS 3"}; }, 10000));

    auto *setPanel = window().findChild<QWidget *>(QStringLiteral("TForm_ControlSet"));
    ASSERT_NE(setPanel, nullptr);
    // Both fields are filled in, so that the click is not stopped merely by an empty field.
    setPanel->findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(QStringLiteral("500.0"));
    setPanel->findChild<QLineEdit *>(QStringLiteral("Edit2"))->setText(QStringLiteral("10.0"));
    ASSERT_TRUE(window().TryBeginDeviceOperation());
    const QString messageBefore = messageText(window());
    // Empty until the callback comes, which keeps "no answer yet" apart from "answered, not
    // confirmed".
    std::optional<bool> homed;
    // Counted anew, so that the POS 3 of the refresh above is not among the lines compared later.
    before = instrument().receivedCommands().size();
    window().HomeDevice([&](bool confirmed) { homed = confirmed; });
    QTest::mouseClick(setPanel->findChild<QWidget *>(QStringLiteral("Image_Button4_Off")), Qt::LeftButton, {},
                      QPoint(10, 10));
    ASSERT_TRUE(testsupport::waitUntil([&] { return homed.has_value(); }, 20000));
    testsupport::processEventsFor(300);
    EXPECT_TRUE(window().EndDeviceOperation());

    EXPECT_EQ(homed, std::optional<bool>(true));
    EXPECT_EQ(commandsSince(before), (QStringList{"HOME 3"}));
    EXPECT_EQ(instrument().overlapCount(), 0);
    EXPECT_EQ(messageText(window()), messageBefore) << "a click stopped by the busy flag says nothing";
    EXPECT_TRUE(window().IsDeviceOpen());
}

TEST_F(ConnectedWindowTest, InstrumentThatWentAwayIsFoundAgain)
{
    Connected &c = *shared;
    ASSERT_GE(c.instrument->stop(), 0);
    // The probe fails but does not close the session by itself here; the explicit close below
    // clears the table, the range and the product text.
    EXPECT_FALSE(refreshed(window()));
    // What a panel does when its probe finds no instrument.
    window().Action_DeviceClose();
    EXPECT_FALSE(window().IsDeviceOpen());
    EXPECT_FALSE(window().Session().CalibrationValid());
    EXPECT_EQ(window().Session().Calibration().CalMinCwl(), 0.0);
    EXPECT_EQ(viewText(window(), "Label_RangeMin"), "");
    EXPECT_EQ(window().ProductLabelText(), "No Device");
    ASSERT_TRUE(testsupport::waitUntil([&] { return messageText(window()) == "Searching device..."; }, 20000));

    // A new object has an empty command list, so its first seven lines can again be compared with
    // a whole connection. It takes the place of the shared instrument, which later tests then use.
    c.instrument = std::make_unique<SimulatedInstrument>(QStringList{}, "COM2");
    ASSERT_TRUE(c.bench.plug("COM2", *c.instrument));
    ASSERT_TRUE(testsupport::waitUntil([&] { return messageText(window()) == kDeviceReady; }, kConnectMs));
    EXPECT_EQ(instrument().receivedCommands().mid(0, kConnectionCommands.size()), kConnectionCommands);
    EXPECT_EQ(viewText(window(), "Label_RangeMax"), "710.0");
    EXPECT_EQ(window().Session().ConnectedPortName(), "COM2");
}

TEST(ConnectionTest, UnreadableRangeLeavesTheInstrumentOpenWithoutTable)
{
    Bench bench;
    ASSERT_FALSE(bench.options.calibrationFile.isEmpty());
    // The bounds have one and two decimals. The program treats this as no range at all instead of
    // reading it as 400 to 700.
    SimulatedInstrument instrument({"--range", "400.0-700.00"}, "COM1");
    ASSERT_TRUE(bench.plug("COM1", instrument));
    TForm_Main window(bench.options);
    window.show();

    const QString problem = "ERRDV06 : Device might be problem.";
    // The message alone is not enough: the attempt must also have let go of the busy flag before
    // the state is checked.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return messageText(window) == problem && !window.Session().IsBusy(); }, kConnectMs));
    EXPECT_EQ(messageColour(window), statuscolor::kError);
    EXPECT_TRUE(window.IsDeviceOpen());
    EXPECT_FALSE(window.Session().InformationValid());
    EXPECT_FALSE(window.Session().CalibrationValid());
    EXPECT_EQ(window.ProductLabelText(), "ZEVURER-OVIV (Unknown Model)");
    EXPECT_FALSE(QFileInfo::exists(window.ProgramFolder() + "Cal/F410_VD2401150007.csv"));
    EXPECT_EQ(viewText(window, "Label_RangeMin"), "");

    const qsizetype before = instrument.receivedCommands().size();
    EXPECT_FALSE(moved(window, 500.0, 10.0));
    testsupport::processEventsFor(1500);
    EXPECT_EQ(instrument.receivedCommands().mid(before), QStringList{});
    // The connection's list without its last entry: the unreadable range does not stop POS 3 and
    // BKEN 0, but the home move is never sent.
    EXPECT_EQ(instrument.receivedCommands(), (QStringList{"?", "INFO 0", "INFO 1", "INFO 2", "POS 3", "BKEN 0"}));
    EXPECT_EQ(messageText(window), problem) << "no further attempt while the instrument stays open";
}

TEST(ConnectionTest, HomeThatIsNeverConfirmedIsNoReadyInstrument)
{
    Bench bench;
    ASSERT_FALSE(bench.options.calibrationFile.isEmpty());
    // The seventh command is the home move; the instrument falls silent instead of answering it.
    SimulatedInstrument instrument({"--silent-from", "7"}, "COM1");
    ASSERT_TRUE(bench.plug("COM1", instrument));
    TForm_Main window(bench.options);
    window.show();

    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return instrument.receivedCommands().contains("HOME 3") && !window.Session().IsBusy(); }, kConnectMs));
    EXPECT_EQ(messageText(window), "ERRDV03 : Reset failure.");
    EXPECT_EQ(messageColour(window), statuscolor::kError);
    // The wait for the home's late answer is told beside the failure.
    EXPECT_EQ(noticeText(window), "Waiting up to 15 s for the instrument's late answer; commands wait meanwhile.");
    // The range stays blank although the table was loaded and is valid, because the instrument did
    // not become ready.
    EXPECT_EQ(viewText(window, "Label_RangeMin"), "");
    EXPECT_TRUE(window.IsDeviceOpen()) << "the operator's Reset may try the home move again";
    EXPECT_TRUE(window.Session().CalibrationValid());
}

TEST(ConnectionTest, EmptyIdentitySettingTakesAnyInstrumentAndClosingEndsTheWait)
{
    Bench bench;
    // The saved port is COM1, where nothing is plugged in; the instrument sits on COM5, so the
    // search has to go beyond the saved port.
    writeSettings(bench.data.path(), settingsWith("COM1", ""));
    SimulatedInstrument instrument({"--identity", "Razir FM Ver7.3 custom build"}, "COM5");
    ASSERT_TRUE(bench.plug("COM5", instrument));
    auto window = std::make_unique<TForm_Main>(bench.options);
    window->show();

    // The close arrives while the attempt waits further down the stack, as a click would.
    bool found = false;
    // Invalid until started, so it also serves as the sign that the close was requested.
    QElapsedTimer sinceClose;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, window.get(), [&] {
        if (found || messageText(*window) != "Device found. Please wait...")
            return;
        // Noted before the close, which ends the open state that is being recorded.
        found = window->IsDeviceOpen() && window->Session().IsBusy();
        sinceClose.start();
        window->close();
    });
    watch.start(20);
    ASSERT_TRUE(testsupport::waitUntil([&] { return sinceClose.isValid() && window->IsClosing(); }, kConnectMs));
    const qint64 closedAfterMs = sinceClose.elapsed();
    watch.stop();
    ::testing::Test::RecordProperty("closed_after_ms", int(closedAfterMs));

    EXPECT_TRUE(found);
    EXPECT_FALSE(window->IsDeviceOpen());
    EXPECT_TRUE(testsupport::waitUntil([&] { return !window->isVisible(); }, 10000)) << "gone after the closing wait";
    testsupport::processEventsFor(300);
    EXPECT_EQ(instrument.receivedCommands(), QStringList{"?"});
    EXPECT_EQ(window->Settings().PortName, "COM1") << "the port is taken only after the wait";

    // The window is destroyed first, so the file read next holds whatever was saved up to its very
    // end.
    window.reset();
    EXPECT_TRUE(readSettings(bench.data.path()).contains("PortName=COM1"));
}
