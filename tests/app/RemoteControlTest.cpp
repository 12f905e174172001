/*
 * Drives the main window against a simulated instrument on a linked serial port and talks to its
 * remote-control server over TCP, as a client program would. Most checks compare three views of
 * one request: the reply, what the window and its session show, and the commands the instrument
 * received. The fixture builds window and instrument once for its suite and gives each test a new
 * client, so positions and stored refusals carry over from test to test. Tests therefore note the
 * command count first and look only at what came after it. The two tests outside the fixture build
 * their own window, because they need an instrument that is absent or has no table.
 */
#include "app/RemoteTakeBack.h"
#include "app/Unit_FormMain.h"
#include "common/StatusColors.h"
#include "sim/launcher/SimulatedInstrument.h"
#include "skin/ClickablePicture.h"
#include "tests/app/AppTestSupport.h"
#include "tests/remote/TestClient.h"
#include "tests/support/CellCommands.h"

#include "tests/support/WaitUntil.h"
#include "wavelength/SetFlow.h"

#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

#include <sys/socket.h>

using namespace apptest;
using testsupport::goLine;
using testsupport::positionsOf;

namespace {

// A connection takes some nine seconds (the instrument settles for five after it was
// identified, then homes), so waits are generous.
constexpr int kConnectMs = 90000;
// Bounds one reply, including replies that come only after a move or the three-second homing.
constexpr int kAnswerMs = 60000;
// The absence of a command can only be shown by waiting, so this is the time a stray one gets to
// turn up before the list is compared.
constexpr int kQuietMs = 300;

const QString kDeviceReady = QStringLiteral("Device ready.");

// The section is appended without a line break of its own, so the text before it has to end with
// one for [Remote] to start a line.
QByteArray settingsWithRemotePort(quint16 port)
{
    return settingsWith("COM1", "Razir FM Ver1.0") + "[Remote]\r\nPortNum=" + QByteArray::number(port) + "\r\n";
}

// Looks through all descendants by object name and gives null when there is none. Both panels hold
// a "Label_Remote", so callers start from the panel they mean and not from the window.
template <typename T>
T *partOf(const QObject &parent, const char *name)
{
    return parent.findChild<T *>(QString::fromLatin1(name));
}

// One program connected to the simulated instrument for the whole suite, its remote-control
// server on a port of its own.
struct Connected {
    // Members are destroyed in reverse order: the window goes first, while the instrument, the
    // serial folder and the directories it was given still exist. Keep the window declared after
    // them.
    QTemporaryDir data;
    QTemporaryDir delivered;
    SerialFolder serial;
    quint16 port = freePort();
    std::unique_ptr<SimulatedInstrument> instrument;
    std::unique_ptr<TForm_Main> window;
    // Stays false when the setup returns early or the wait runs out; SetUp turns that into a
    // failure of each test.
    bool ready = false;
};

class RemoteControlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Keeps the decimal sign a point on a machine with any regional setting, wherever the
        // default locale is used to read or write numbers.
        QLocale::setDefault(QLocale::c());
        shared = std::make_unique<Connected>();
        Connected &c = *shared;
        AppOptions options;
        options.dataDir = c.data.path();
        options.serialDir = c.serial.path();
        options.calibrationFile = SimulatedInstrument::writeDeliveredCalibration(c.delivered.path());
        writeSettings(c.data.path(), settingsWithRemotePort(c.port));
        c.instrument = std::make_unique<SimulatedInstrument>(QStringList{}, "COM1");
        // The conditions run from left to right: the instrument has to be started before its link
        // path is used, and the link is in place before the window is created. An early return
        // leaves the window null, which is why tests must not touch it unless ready is set.
        if (c.port == 0 || options.calibrationFile.isEmpty() || !c.instrument->start() ||
            !c.serial.link("COM1", c.instrument->linkPath()))
            return;
        c.window = std::make_unique<TForm_Main>(options);
        c.window->show();
        c.ready = testsupport::waitUntil([&] { return messageText(*c.window) == kDeviceReady; }, kConnectMs);
    }
    // Ends the window and the instrument while the test program still runs; otherwise the static
    // pointer would release them only after main has returned.
    static void TearDownTestSuite() { shared.reset(); }

    // Every check starts with a client of its own.
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test reaches the
        // null window.
        ASSERT_TRUE(shared && shared->ready) << "the program never reported the instrument ready";
        connectNewClient();
    }

    // A client served once the server has seen the last one leave.
    void connectNewClient()
    {
        // A client that connects while another is served is turned away, so the remote flag must
        // fall first. A test that calls this itself has to make its old client leave beforehand,
        // or the wait runs out.
        ASSERT_TRUE(testsupport::waitUntil([this] { return !window().IsRemoteControlActive(); }, kAnswerMs));
        client = std::make_unique<TestClient>();
        ASSERT_TRUE(client->connectTo(shared->port));
        // The connection can be established before the server has taken the client on. Waiting for
        // the flag lets tests rely on remote mode from their first line.
        ASSERT_TRUE(testsupport::waitUntil([this] { return window().IsRemoteControlActive(); }, 10000));
    }

    TForm_Main &window() const { return *shared->window; }
    SimulatedInstrument &instrument() const { return *shared->instrument; }
    const CalibrationTable &table() const { return window().Session().Calibration(); }
    QWidget &setPanel() const { return *partOf<QWidget>(window(), "TForm_ControlSet"); }
    QWidget &scanPanel() const { return *partOf<QWidget>(window(), "TForm_ControlScan"); }
    // With a count taken just before a request this is exactly what the request caused; a count
    // equal to the current size gives an empty list.
    QStringList commandsSince(qsizetype count) const { return instrument().receivedCommands().mid(count); }
    qsizetype commandCount() const { return instrument().receivedCommands().size(); }

    // Adds the carriage return that ends a request. A timeout gives "<no answer>", which differs
    // from an empty reply, since an empty reply is a valid answer to ECODE or to an empty request.
    QByteArray ask(const QByteArray &request) const
    {
        client->send(request + '\r');
        return client->nextReply(kAnswerMs).value_or("<no answer>");
    }

    // Polls with empty requests, which leave the stored reply of a scan's end to be answered.
    QByteArray storedReplyOnceThere() const
    {
        // An empty reply means the scan has not ended yet, so polling goes on. "<no answer>" is
        // not empty and ends the polling too, so the caller's comparison shows it.
        QByteArray reply;
        testsupport::waitUntil([&] {
            reply = ask("");
            return !reply.isEmpty();
        }, kAnswerMs);
        return reply;
    }

    // Sends a band request and checks that the instrument went to the band's exact cell.
    void expectMovedToTheExactCell(const QByteArray &request, double cwl, double fwhm)
    {
        const CalibrationCell *cell = table().cellAt(cwl, fwhm);
        ASSERT_NE(cell, nullptr);
        const qsizetype before = commandCount();
        EXPECT_EQ(ask(request), "SETC OK");
        // Looks for the move among the commands instead of comparing the whole list, because a POS
        // query may go out with it.
        EXPECT_TRUE(commandsSince(before).contains(goLine(*cell)));
        EXPECT_EQ(window().Session().Positions(), positionsOf(*cell));
    }

    // Sends the request; the client then goes after the given time, or half-closes at once
    // when none is given.
    void sendAndLeave(const QByteArray &request, std::optional<int> leaveAfterMs)
    {
        // With a half-close the server sees the end of the client's input while its own replies
        // can still be sent. With a delay the client drops the connection altogether.
        client->send(request + '\r');
        if (!leaveAfterMs) {
            ::shutdown(int(client->descriptor()), SHUT_WR);
            return;
        }
        // Returns at once; the timer fires when the caller's wait runs the event loop. The lambda
        // holds a bare pointer, so the client must not be replaced before the delay is over.
        QTimer::singleShot(*leaveAfterMs, [gone = client.get()] { gone->disconnect(); });
    }

    static inline std::unique_ptr<Connected> shared;
    std::unique_ptr<TestClient> client;
};


}

// SETC names centre and width, SETR the two edges of the band. Both must end at the same table
// cells, whether the values are parted by commas or spaces, padded or quoted.
TEST_F(RemoteControlTest, SetcAndSetrMoveTheInstrumentToTheExactCell)
{
    struct Case {
        QByteArray request;
        double cwl;
        double fwhm;
        QByteArray reply;
    };
    // For SETR the expected cell follows from the edges: 590.0 and 610.0 give the centre (590 +
    // 610) / 2 = 600 and the width 610 - 590 = 20; 440.0 and 460.0 give 450 and 20.
    const Case cases[] = {
        {"SETC,500.0,10", 500.0, 10.0, "SETC OK"},
        {"SETC 650 \"20\"", 650.0, 20.0, "SETC OK"},
        {"SETR,590.0,610.0", 600.0, 20.0, "SETR OK"},
        {"SETR, 440.0 , 460.0", 450.0, 20.0, "SETR OK"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.request.toStdString());
        const CalibrationCell *cell = table().cellAt(c.cwl, c.fwhm);
        const qsizetype before = commandCount();
        EXPECT_EQ(ask(c.request), c.reply);
        ASSERT_NE(cell, nullptr);
        ASSERT_TRUE(cell->valid);
        EXPECT_TRUE(testsupport::waitUntil([&] { return commandsSince(before).size() >= 2; }, 10000));
        // The whole list is compared, so a second move or an additional query would fail here as
        // well.
        EXPECT_EQ(commandsSince(before), (QStringList{"POS 3", goLine(*cell)}));
        EXPECT_EQ(window().Session().Positions(), positionsOf(*cell)) << "the instrument reports the cell's positions";
        // After a successful band the code is an empty text, whereas after a completed scan the
        // expected answer is "NONE".
        EXPECT_EQ(ask("ECODE"), "");
        EXPECT_EQ(messageText(window()), "Successfully changed wavelength and FWHM.");
    }

    const qsizetype before = commandCount();
    EXPECT_EQ(ask("SETC,abc,10"), "SETC FAIL");
    EXPECT_EQ(ask("ECODE"), "ERRSE03");
    EXPECT_EQ(ask("ETEXT"), "Out of range. Please set [CWL] \xA1\xC3 400.0") << "the sign travels as its two bytes";
    // Gives a wrongly sent move time to show up. The position query goes out even for a refused
    // band, so the missing GO is what proves the refusal.
    testsupport::processEventsFor(kQuietMs);
    EXPECT_EQ(commandsSince(before), QStringList{"POS 3"}) << "a refused band moves nothing";
}

// The fields show a request's texts as the client sent them; once the client is gone the
// operator may shorten such a text but never type past five characters.
TEST_F(RemoteControlTest, ARequestsTextsShowInTheFieldsAndTypingAfterThemKeepsToFiveCharacters)
{
    // Six characters, one more than typing allows. The reply is left unchecked, as only the texts
    // shown in the fields matter here.
    ask("SETC,512.46,20");
    EXPECT_EQ(window().TabIndex(), 0);
    auto *edit = partOf<QLineEdit>(setPanel(), "Edit1");
    EXPECT_EQ(edit->text(), "512.46");
    EXPECT_EQ(partOf<QLineEdit>(setPanel(), "Edit2")->text(), "20");

    client->disconnect();
    // The field can be typed in only after remote mode has ended, so the keys must wait for that.
    ASSERT_TRUE(testsupport::waitUntil([this] { return !window().IsRemoteControlActive(); }, 10000));
    ASSERT_TRUE(edit->isEnabled());
    edit->setFocus(Qt::TabFocusReason);
    QTest::keyClick(edit, Qt::Key_End);
    // The text already holds six characters, so none of these keys may change it, nor may they cut
    // it down to five.
    QTest::keyClicks(edit, "789");
    EXPECT_EQ(edit->text(), "512.46");
    QTest::keyClick(edit, Qt::Key_Backspace);
    // Backspace left "512.4", which is exactly five characters, so the 7 is refused and the text
    // stays.
    QTest::keyClicks(edit, "7");
    EXPECT_EQ(edit->text(), "512.4");
    // The flow behind the panel must hold the same text as the field, or a later start would use a
    // stale value.
    EXPECT_EQ(window().SetBandFlow().inputText(0), "512.4");
}

TEST_F(RemoteControlTest, RemoteScanVisitsEachCellAndEndsWithScanSuccessful)
{
    const qsizetype before = commandCount();
    // SCAN OK only confirms the start. From 500 to 502 in steps of 1 at width 10 gives the cells
    // 500, 501 and 502, both ends included. The result is stored and fetched later by an empty
    // request.
    ASSERT_EQ(ask("SCAN,500,502,10,1,0.1"), "SCAN OK");
    EXPECT_EQ(window().TabIndex(), 1);
    EXPECT_EQ(storedReplyOnceThere(), "SCAN SUCCESS");
    EXPECT_EQ(ask("ETEXT"), "Scan successful.");
    EXPECT_EQ(ask("STATE"), "IDLE");

    QStringList expectedMoves;
    for (double cwl : {500.0, 501.0, 502.0}) {
        const CalibrationCell *cell = table().cellAt(cwl, 10.0);
        ASSERT_NE(cell, nullptr);
        expectedMoves << goLine(*cell);
    }
    EXPECT_TRUE(testsupport::waitUntil([&] { return commandsSince(before).filter("GO 3").size() >= 3; }, 10000));
    // Compares order as well as content: each cell is visited once, from the lowest centre
    // upwards.
    EXPECT_EQ(commandsSince(before).filter("GO 3"), expectedMoves);
}

TEST_F(RemoteControlTest, StopDuringAScanAnswersStopOk)
{
    // 500 to 600 in steps of 1 makes 101 cells, so the scan is still running while the requests
    // below are answered.
    ASSERT_EQ(ask("SCAN,500,600,10,1,1"), "SCAN OK");
    EXPECT_EQ(ask("STATE"), "SCAN");
    EXPECT_EQ(ask("SETC,500.0,10"), "SETC FAIL");
    EXPECT_EQ(ask("ETEXT"), "Now Scanning.");
    EXPECT_EQ(ask("STOP"), "STOP OK");
    EXPECT_EQ(ask("STATE"), "IDLE");
    // The first STOP ended the scan, so a second one has nothing left to stop and fails.
    EXPECT_EQ(ask("STOP"), "STOP FAIL");
}

TEST_F(RemoteControlTest, OperatorGoIsRefusedWhileAClientIsServedAndAcceptedAfterItLeft)
{
    window().SelectTab(0);
    auto *go = partOf<ClickablePicture>(setPanel(), "Image_Button4_Off");
    ASSERT_NE(go, nullptr);
    EXPECT_FALSE(partOf<QLabel>(setPanel(), "Label_Remote")->isHidden());
    EXPECT_FALSE(go->isEnabled());

    const qsizetype before = commandCount();
    // Qt does not deliver mouse clicks to a disabled widget, so this click alone would not reach
    // the handler; the signal emitted next does.
    QTest::mouseClick(go, Qt::LeftButton, {}, QPoint(10, 10));
    // The click handler, were it reached past the disabled picture, still refuses.
    emit go->clicked();
    EXPECT_EQ(messageText(window()), "Remote control mode is activated.");
    EXPECT_EQ(messageColour(window()), statuscolor::kProgress);
    testsupport::processEventsFor(kQuietMs);
    // Not even a position query goes out: the operator's click is refused before the instrument is
    // involved, unlike a refused remote band, which still sends POS.
    EXPECT_EQ(commandsSince(before), QStringList{});

    client->disconnect();
    ASSERT_TRUE(testsupport::waitUntil([this] { return !window().IsRemoteControlActive(); }, 10000));
    EXPECT_TRUE(partOf<QLabel>(setPanel(), "Label_Remote")->isHidden());
    ASSERT_TRUE(go->isEnabled());
    partOf<QLineEdit>(setPanel(), "Edit1")->setText(QStringLiteral("500.0"));
    partOf<QLineEdit>(setPanel(), "Edit2")->setText(QStringLiteral("10.0"));
    QTest::mouseClick(go, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return messageText(window()) == "Successfully changed wavelength and FWHM."; }, kAnswerMs));
    EXPECT_TRUE(testsupport::waitUntil([&] { return !commandsSince(before).filter("GO 3").isEmpty(); }, 10000));
}

TEST_F(RemoteControlTest, SecondClientIsTurnedAwayAndTheFirstKeepsRemoteMode)
{
    EXPECT_EQ(ask("VER"), "Zevurer-Oviv v1.0");
    TestClient second;
    ASSERT_TRUE(second.connectTo(shared->port));
    // The connection itself succeeds and is then closed without a single byte, so a second client
    // learns of the refusal only from the close.
    EXPECT_TRUE(second.waitClosed());
    EXPECT_TRUE(second.unread().isEmpty());
    EXPECT_TRUE(window().IsRemoteControlActive());
    EXPECT_EQ(ask("VER"), "Zevurer-Oviv v1.0");
}

// Builds the tail shared by the GETB and GETL replies, for example "100,200,300", without spaces.
QByteArray positionsText(const CalibrationCell &cell)
{
    return QByteArray::number(cell.position1) + ',' + QByteArray::number(cell.position2) + ',' +
           QByteArray::number(cell.position3);
}

TEST_F(RemoteControlTest, ReadBackAfterASetARefusalAndAHome)
{
    const CalibrationCell *cell = table().cellAt(550.0, 10.0);
    ASSERT_NE(cell, nullptr);
    // Centre, width, both edges, then the positions. The edges are the centre less and plus half
    // the width: 550 - 5 = 545 and 550 + 5 = 555.
    const QByteArray atCell = "GETB OK,550.0,10.0,545.00,555.00," + positionsText(*cell);
    ASSERT_EQ(ask("SETC,550,10"), "SETC OK");
    qsizetype before = commandCount();
    EXPECT_EQ(ask("GETB"), atCell);
    EXPECT_TRUE(testsupport::waitUntil([&] { return commandsSince(before).size() >= 1; }, 10000));
    EXPECT_EQ(commandsSince(before), QStringList{"POS 3"}) << "an idle instrument is asked where it is";

    // A successful query keeps the stored refusal; a refused band moves nothing.
    EXPECT_EQ(ask("SETC,550.3,10"), "SETC FAIL");
    EXPECT_EQ(ask("GETB"), atCell);
    // Each group reads as width, lowest centre and highest centre. The range shrinks by half the
    // added width on each side, so the outer edges stay the same: 400 - 5 and 420 - 25 both give
    // 395, 700 + 5 and 680 + 25 both give 705.
    EXPECT_EQ(ask("GETG"), "GETG OK,1.0,10.0:400.0:700.0,20.0:405.0:695.0,30.0:410.0:690.0,40.0:415.0:685.0,"
                           "50.0:420.0:680.0");
    EXPECT_EQ(ask("*IDN?"), "Zevurer-Oviv,F410,VD2401150007,1.0");
    EXPECT_EQ(ask("GETP"), "GETP IDLE");
    // Four successful queries lie between the refusal and this line, and its code must outlast
    // them all.
    EXPECT_EQ(ask("ECODE"), "ERRSE07");
    EXPECT_EQ(ask("ETEXT"), "The decimal place of [CWL] must be an even integer.");

    ASSERT_EQ(ask("RESET"), "RESET OK");
    EXPECT_EQ(ask("GETB"), "GETB NONE,0,0,0") << "home is no cell of the table";
    // Requests are matched with their case, so a lower-case name is unknown.
    EXPECT_EQ(ask("getb"), "UNKNOWN COMMAND");
}

// The condition and the confirmed band come from what the program holds: asking them sends
// nothing to the instrument, idle, during a scan or after it, and keeps an earlier refusal.
TEST_F(RemoteControlTest, ConditionAndConfirmedBandAreAnsweredWithoutAWordToTheInstrument)
{
    const CalibrationCell *cell = table().cellAt(550.0, 10.0);
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(ask("SETC,550,10"), "SETC OK");
    ASSERT_EQ(ask("SETC,550.3,10"), "SETC FAIL");
    // Takes in what the instrument has traced so far, so that commands of the SETC requests are
    // not counted as coming from the queries below.
    instrument().collectTracedOutput();
    const qsizetype before = commandCount();
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(ask("GETS"), "GETS READY");
        EXPECT_EQ(ask("GETL"), "GETL OK,550.0,10.0,545.00,555.00," + positionsText(*cell));
    }
    EXPECT_EQ(ask("ECODE"), "ERRSE07");
    testsupport::processEventsFor(kQuietMs);
    instrument().collectTracedOutput();
    EXPECT_EQ(commandsSince(before), QStringList{});

    const qsizetype beforeScan = commandCount();
    ASSERT_EQ(ask("SCAN,500,502,10,1,0.2"), "SCAN OK");
    EXPECT_EQ(ask("GETS"), "GETS SCAN");
    QByteArray condition;
    // The check inside the poll runs on each answer: while the scan goes on and ends, no condition
    // other than these two may appear.
    EXPECT_TRUE(testsupport::waitUntil([&] {
        condition = ask("GETS");
        EXPECT_TRUE(condition == "GETS SCAN" || condition == "GETS READY") << condition.toStdString();
        return condition == "GETS READY";
    }, kAnswerMs));
    const CalibrationCell *last = table().cellAt(502.0, 10.0);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(ask("GETL"), "GETL OK,502.0,10.0,497.00,507.00," + positionsText(*last));
    EXPECT_EQ(ask("ETEXT"), "Scan successful.");
    // From the scan's first move on, its moves were all the instrument heard.
    testsupport::processEventsFor(kQuietMs);
    instrument().collectTracedOutput();
    const QStringList sent = commandsSince(beforeScan);
    // Searching a string list with a regular expression matches whole entries, hence the trailing
    // ".*". The filter below matches anywhere in an entry, so its pattern is anchored and keeps
    // whatever does not start with a move.
    const qsizetype firstMove = sent.indexOf(QRegularExpression(QStringLiteral("GO 3 .*")));
    ASSERT_GE(firstMove, 0) << sent.join(", ").toStdString();
    EXPECT_EQ(sent.mid(firstMove).size(), 3) << sent.join(", ").toStdString();
    EXPECT_EQ(sent.mid(firstMove).filter(QRegularExpression(QStringLiteral("^(?!GO 3 )"))), QStringList{});

    ASSERT_EQ(ask("RESET"), "RESET OK");
    EXPECT_EQ(ask("GETL"), "GETL NONE,0,0,0") << "home is no cell of the table";
    EXPECT_EQ(ask("gets"), "UNKNOWN COMMAND");
}

// During a scan the line belongs to the scan's moves: the band comes from the positions the
// instrument confirmed last, and no POS goes out while a GO waits for its reply.
TEST_F(RemoteControlTest, ReadBackDuringAScanFollowsItWithoutAskingTheInstrument)
{
    // Starts where the scan starts, so even a read before its first step names a visited cell.
    ASSERT_EQ(ask("SETC,500,10"), "SETC OK");
    const qsizetype before = commandCount();
    ASSERT_EQ(ask("SCAN,500,510,10,1,0.2"), "SCAN OK");
    QList<int> stepsSeen;
    QList<QByteArray> bandsSeen;
    while (true) {
        const QByteArray progress = ask("GETP");
        if (progress == "GETP IDLE")
            break;
        const QList<QByteArray> fields = progress.split(',');
        // Also ends the loop when no answer comes: "<no answer>" has a single field, so the test
        // stops here instead of asking forever.
        ASSERT_EQ(fields.size(), 5) << progress.toStdString();
        EXPECT_EQ(fields.at(0), "GETP SCAN");
        // The total number of steps: 500 to 510 in steps of 1 is 11 cells.
        EXPECT_EQ(fields.at(2), "11");
        stepsSeen << fields.at(1).toInt();
        const QByteArray band = ask("GETB");
        EXPECT_TRUE(band.startsWith("GETB OK,")) << band.toStdString();
        bandsSeen << band;
    }
    EXPECT_EQ(ask("ECODE"), "NONE");
    EXPECT_EQ(ask("ETEXT"), "Scan successful.");
    ASSERT_FALSE(stepsSeen.isEmpty());
    // The same step may be read several times, since reads are not tied to moves; it must only not
    // go backwards.
    EXPECT_TRUE(std::is_sorted(stepsSeen.begin(), stepsSeen.end()));
    EXPECT_GT(stepsSeen.last(), stepsSeen.first()) << "the progress moved on";

    // Every band read back is a cell the scan visited, with the positions the instrument
    // confirmed for it.
    QList<QByteArray> visited;
    for (int cwl = 500; cwl <= 510; ++cwl) {
        const CalibrationCell *cell = table().cellAt(cwl, 10.0);
        ASSERT_NE(cell, nullptr);
        // For 500 this builds "GETB OK,500.0,10.0,495.00,505.00," followed by the positions. Whole
        // centres and a half width of 5 let integers stand in for the decimals.
        visited << "GETB OK," + QByteArray::number(cwl) + ".0,10.0," + QByteArray::number(cwl - 5) + ".00," +
                       QByteArray::number(cwl + 5) + ".00," + positionsText(*cell);
    }
    for (const QByteArray &band : bandsSeen)
        EXPECT_TRUE(visited.contains(band)) << band.toStdString();
    // Between the scan's first and last move nothing but moves went out; a read just after the
    // scan's end may ask the instrument again.
    const QStringList sent = commandsSince(before);
    const QRegularExpression move(QStringLiteral("GO 3 .*"));
    const qsizetype firstMove = sent.indexOf(move);
    const qsizetype lastMove = sent.lastIndexOf(move);
    // The slice includes both end moves, hence the + 1. If no move was sent, both indexes are -1
    // and the slice is empty, which the count below reports.
    const QStringList duringScan = sent.mid(firstMove, lastMove - firstMove + 1);
    EXPECT_EQ(duringScan.size(), 11) << sent.join(", ").toStdString();
    EXPECT_EQ(duringScan.filter("POS 3"), QStringList{}) << sent.join(", ").toStdString();
}

// The server listens from the window's creation, before any instrument is found, and closing
// the window ends remote mode and the listening.
TEST(RemoteServerLifetimeTest, ListensOnTheSettingsPortUntilTheWindowCloses)
{
    QTemporaryDir data;
    SerialFolder serial;
    const quint16 port = freePort();
    ASSERT_NE(port, 0);
    writeSettings(data.path(), settingsWithRemotePort(port));
    AppOptions options;
    options.dataDir = data.path();
    options.serialDir = serial.path();
    TForm_Main window(options);
    window.show();

    TestClient client;
    ASSERT_TRUE(client.connectTo(port));
    ASSERT_TRUE(testsupport::waitUntil([&] { return window.IsRemoteControlActive(); }, 10000));
    client.send("VER\r");
    EXPECT_EQ(client.nextReply(), "Zevurer-Oviv v1.0");
    client.send("SETC,500.0,10\r");
    EXPECT_EQ(client.nextReply(), "SETC FAIL") << "no instrument yet";
    // The order matters: ETEXT tells of the request before it, so the same question appears twice,
    // once after GETB and once after GETG.
    const struct {
        QByteArray request;
        QByteArray reply;
    } queries[] = {
        {"GETB", "GETB FAIL"},
        {"ECODE", "NONE"},
        {"ETEXT", "Device not ready. Please connect Zevurer-Oviv."},
        {"GETG", "GETG FAIL"},
        {"ETEXT", "Device not ready. Please connect Zevurer-Oviv."},
        {"GETP", "GETP IDLE"},
        {"*IDN?", "Zevurer-Oviv,,,1.0"},
    };
    for (const auto &query : queries) {
        client.send(query.request + '\r');
        EXPECT_EQ(client.nextReply(), query.reply) << query.request.toStdString();
    }

    // Closing has to drop the client and hide the marker although the window object itself lives
    // on until the end of the test.
    window.close();
    EXPECT_TRUE(client.waitClosed());
    EXPECT_FALSE(window.IsRemoteControlActive());
    EXPECT_TRUE(partOf<QLabel>(*partOf<QWidget>(window, "TForm_ControlSet"), "Label_Remote")->isHidden());
    QTcpSocket late;
    late.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_TRUE(testsupport::waitUntil([&] { return late.state() == QAbstractSocket::UnconnectedState; }, 10000));
    // A socket that never tried to connect is also unconnected, but its error is still the unknown
    // one. A different error shows that the attempt was made and failed.
    EXPECT_NE(late.error(), QAbstractSocket::UnknownSocketError) << "nobody listens any more";
}

TEST_F(RemoteControlTest, OperatorTakesTheInstrumentBackAndHandsItOutAgainThroughTheMarker)
{
    EXPECT_EQ(ask("VER"), "Zevurer-Oviv v1.0");
    auto *setMarker = partOf<QLabel>(setPanel(), "Label_Remote");
    auto *scanMarker = partOf<QLabel>(scanPanel(), "Label_Remote");
    // Clicks a marker and answers the question it opens. This works only because the click returns
    // while the question is still open; a box that blocked until answered would hold the test at
    // the click.
    const auto answer = [this](QLabel *marker, QMessageBox::StandardButton button) {
        QTest::mouseClick(marker, Qt::LeftButton);
        QMessageBox *question = window().RemoteControlTakeBack().question();
        ASSERT_NE(question, nullptr);
        EXPECT_TRUE(question->isVisible());
        EXPECT_EQ(question->palette().color(QPalette::Window), QColor(30, 30, 30)) << "the question in the dark skin";
        question->button(button)->click();
        testsupport::processEventsFor(kQuietMs);
    };
    // The checks run in order: the unread bytes mean something only once the connection has
    // closed. The last one makes sure the refused client did not switch remote mode on.
    const auto turnedAway = [this] {
        TestClient late;
        return late.connectTo(shared->port) && late.waitClosed() && late.unread().isEmpty() &&
               !window().IsRemoteControlActive();
    };

    answer(setMarker, QMessageBox::No);
    EXPECT_TRUE(client->isConnected());
    EXPECT_EQ(ask("VER"), "Zevurer-Oviv v1.0");

    answer(setMarker, QMessageBox::Yes);
    EXPECT_TRUE(client->waitClosed());
    EXPECT_EQ(messageText(window()), "Remote control taken back. Clients are turned away until you allow them again.");
    EXPECT_FALSE(window().IsRemoteControlActive());
    for (QLabel *marker : {setMarker, scanMarker}) {
        EXPECT_FALSE(marker->isHidden());
        EXPECT_EQ(marker->text(), "Remote off");
    }
    EXPECT_TRUE(partOf<QWidget>(setPanel(), "Image_Button4_Off")->isEnabled());
    EXPECT_TRUE(turnedAway());

    // The marker now asks the opposite question, whether to allow clients again, so No keeps them
    // out and Yes lets them in.
    answer(scanMarker, QMessageBox::No);
    EXPECT_TRUE(turnedAway()) << "still refused after the operator said no";

    answer(scanMarker, QMessageBox::Yes);
    EXPECT_EQ(messageText(window()), "Remote control allowed again. The next client that connects is served.");
    EXPECT_TRUE(setMarker->isHidden());
    EXPECT_TRUE(scanMarker->isHidden());
    // Remote mode is already off, so the first wait passes at once and the new client replaces the
    // one that was dropped.
    connectNewClient();
    EXPECT_EQ(ask("VER"), "Zevurer-Oviv v1.0");
}

// Each request still drives the instrument when its client goes: the command completes, the
// busy flag is released, a scan the request left running is stopped, and the next client is
// served and moves the instrument to the exact cell. The move from 500 nm to 690 nm takes the
// instrument about a quarter of a second and the home move three, so the client leaves while
// the program waits for them.
TEST_F(RemoteControlTest, ClientLeavingMidRequestLeavesTheProgramServingTheNext)
{
    struct Case {
        const char *name;
        QByteArray request;
        // Without a value the client half-closes right after sending; with one it disconnects
        // after that many milliseconds.
        std::optional<int> leaveAfterMs;
        bool scanRunsBefore;
        // Must appear among the commands sent after the request; an empty text skips the check, as
        // for STOP.
        QString commandSent;
        // The cell a band request goes to; the instrument must end there.
        const CalibrationCell *cell = nullptr;
    };
    const CalibrationCell *far = table().cellAt(690.0, 20.0);
    const CalibrationCell *near = table().cellAt(410.0, 10.0);
    ASSERT_TRUE(far && near);
    const Case cases[] = {
        {"SETC, gone after 0.1 s", "SETC,690.0,20", 100, false, goLine(*far), far},
        {"SETC, then a half-close", "SETC,410.0,10", std::nullopt, false, goLine(*near), near},
        {"RESET, gone after 0.1 s", "RESET", 100, false, "HOME 3"},
        {"SCAN start, then a half-close", "SCAN,400,700,10,1,1", std::nullopt, false, "POS 3"},
        {"STOP, gone during its wait", "STOP", 100, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.scanRunsBefore) {
            ASSERT_EQ(ask("SCAN,500,600,10,1,1"), "SCAN OK");
        }
        const qsizetype before = commandCount();

        sendAndLeave(c.request, c.leaveAfterMs);

        ASSERT_TRUE(testsupport::waitUntil([this] { return !window().IsRemoteControlActive(); }, kAnswerMs));
        EXPECT_TRUE(window().IsDeviceOpen());
        EXPECT_FALSE(window().Session().IsBusy());
        if (!c.commandSent.isEmpty()) {
            EXPECT_TRUE(commandsSince(before).contains(c.commandSent)) << commandsSince(before).join(", ").toStdString();
        }
        if (c.cell) {
            EXPECT_EQ(window().Session().Positions(), positionsOf(*c.cell));
        }
        EXPECT_TRUE(partOf<QLabel>(setPanel(), "Label_Remote")->isHidden());

        connectNewClient();
        // For the SCAN and STOP cases this proves that no scan was left running once its client
        // had gone.
        EXPECT_EQ(ask("STATE"), "IDLE");
        // Also brings the instrument to 500 nm for the next round, so the band request to 410 nm
        // there is a real move.
        expectMovedToTheExactCell("SETC,500.0,10", 500.0, 10.0);
    }
}

// An instrument that is connected but has no table (offscreen, the file dialog cannot be
// answered), and then stops answering altogether.
TEST(ReadBackWithoutTableTest, GridFailsBandHasNoCellAndAGoneInstrumentIsReported)
{
    QLocale::setDefault(QLocale::c());
    QTemporaryDir data;
    SerialFolder serial;
    const quint16 port = freePort();
    ASSERT_NE(port, 0);
    writeSettings(data.path(), settingsWithRemotePort(port));
    // The given positions come back in the GETB reply below, which shows that they were read from
    // the instrument although there is no table to match them with.
    auto instrument = std::make_unique<SimulatedInstrument>(QStringList{"--positions", "100,200,300"}, "COM1");
    ASSERT_TRUE(instrument->start());
    ASSERT_TRUE(serial.link("COM1", instrument->linkPath()));
    AppOptions options;
    options.dataDir = data.path();
    options.serialDir = serial.path();
    TForm_Main window(options);
    window.show();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return messageText(window) == "ERRDV10 : No calibration data file."; }, kConnectMs));

    TestClient client;
    ASSERT_TRUE(client.connectTo(port));
    // Keeps to the fixture's rule that a timeout gives a text of its own, since this test has its
    // own window and client.
    const auto ask = [&client](const QByteArray &request) {
        client.send(request + '\r');
        return client.nextReply(kAnswerMs).value_or("<no answer>");
    };
    EXPECT_EQ(ask("GETG"), "GETG FAIL");
    EXPECT_EQ(ask("ECODE"), "ERRDV10");
    EXPECT_EQ(ask("ETEXT"), "No calibration data file.");
    EXPECT_EQ(ask("GETB"), "GETB NONE,100,200,300");
    EXPECT_EQ(ask("*IDN?"), "Zevurer-Oviv,F410,VD2401150007,1.0");

    // Removes the instrument behind an open connection. The program notices only when the next
    // request needs an answer from it, so GETB comes first and the stored error is read after it.
    instrument.reset();
    EXPECT_EQ(ask("GETB"), "GETB FAIL");
    EXPECT_EQ(ask("ECODE"), "ERRDV02");
    EXPECT_EQ(ask("ETEXT"), "Communication error. Connection lost.");
    EXPECT_EQ(messageText(window), "ERRDV02 : Communication error. Connection lost.");
    EXPECT_FALSE(window.IsDeviceOpen()) << "closed, to be found again by the connection timer";
    // The model and serial number are reported only while the device is open; once it is closed,
    // both fields are empty.
    EXPECT_EQ(ask("*IDN?"), "Zevurer-Oviv,,,1.0");
}
