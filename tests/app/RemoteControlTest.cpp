#include "AppTestSupport.h"
#include "PictureWidget.h"
#include "RemoteTakeBack.h"
#include "SimulatedInstrument.h"
#include "StatusColors.h"
#include "TestClient.h"
#include "Unit_FormMain.h"

#include "WaitUntil.h"

#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <sys/socket.h>

using namespace apptest;

namespace {

// A connection takes some nine seconds (the instrument settles for five after it was
// identified, then homes), so waits are generous.
constexpr int kConnectMs = 90000;
constexpr int kAnswerMs = 60000;
constexpr int kQuietMs = 300;

const QString kDeviceReady = QStringLiteral("Device ready.");

// A port nobody listens on at the moment; the window takes it through its settings file.
quint16 freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::Any, 0) ? probe.serverPort() : 0;
}

QByteArray settingsWithRemotePort(quint16 port)
{
    return settingsWith("COM1", "Razir FM Ver1.0") + "[Remote]\r\nPortNum=" + QByteArray::number(port) + "\r\n";
}

QString goCommand(const CalibrationCell &cell)
{
    return QStringLiteral("GO 3 %1 %2 %3").arg(cell.position1).arg(cell.position2).arg(cell.position3);
}

const CalibrationCell *cellAt(const CalibrationTable &table, double cwl, double fwhm)
{
    for (int row = 0; row < table.rowCount; ++row)
        for (int column = 0; column < table.columnCount; ++column)
            if (table.rowCwl[row] == cwl && table.columnFwhm[column] == fwhm)
                return &table.cells[row][column];
    return nullptr;
}

template <typename T>
T *partOf(const QObject &parent, const char *name)
{
    return parent.findChild<T *>(QString::fromLatin1(name));
}

// One program connected to the simulated instrument for the whole suite, its remote-control
// server on a port of its own.
struct Connected {
    QTemporaryDir data;
    QTemporaryDir delivered;
    SerialFolder serial;
    quint16 port = freePort();
    std::unique_ptr<SimulatedInstrument> instrument;
    std::unique_ptr<TForm_Main> window;
    bool ready = false;
};

class RemoteControlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        QLocale::setDefault(QLocale::c());
        shared = std::make_unique<Connected>();
        Connected &c = *shared;
        AppOptions options;
        options.dataDir = c.data.path();
        options.serialDir = c.serial.path();
        options.calibrationFile = writeSampleCalibration(c.delivered.path());
        writeSettings(c.data.path(), settingsWithRemotePort(c.port));
        c.instrument = std::make_unique<SimulatedInstrument>(QStringList{}, "COM1");
        if (c.port == 0 || options.calibrationFile.isEmpty() || !c.instrument->start() ||
            !c.serial.link("COM1", c.instrument->linkPath()))
            return;
        c.window = std::make_unique<TForm_Main>(options);
        c.window->show();
        c.ready = testsupport::waitUntil([&] { return messageText(*c.window) == kDeviceReady; }, kConnectMs);
    }
    static void TearDownTestSuite() { shared.reset(); }

    // Every check starts with a client of its own.
    void SetUp() override
    {
        ASSERT_TRUE(shared && shared->ready) << "the program never reported the instrument ready";
        connectNewClient();
    }

    // A client served once the server has seen the last one leave.
    void connectNewClient()
    {
        ASSERT_TRUE(testsupport::waitUntil([this] { return !window().IsRemoteControlActive(); }, kAnswerMs));
        client = std::make_unique<TestClient>();
        ASSERT_TRUE(client->connectTo(shared->port));
        ASSERT_TRUE(testsupport::waitUntil([this] { return window().IsRemoteControlActive(); }, 10000));
    }

    TForm_Main &window() const { return *shared->window; }
    SimulatedInstrument &instrument() const { return *shared->instrument; }
    const CalibrationTable &table() const { return window().Calibration(); }
    QWidget &setPanel() const { return *partOf<QWidget>(window(), "TForm_ControlSet"); }
    QWidget &scanPanel() const { return *partOf<QWidget>(window(), "TForm_ControlScan"); }
    QStringList commandsSince(qsizetype count) const { return instrument().receivedCommands().mid(count); }
    qsizetype commandCount() const { return instrument().receivedCommands().size(); }

    QByteArray ask(const QByteArray &request) const
    {
        client->send(request + '\r');
        return client->nextReply(kAnswerMs).value_or("<no answer>");
    }

    // Polls with empty requests, which leave the stored reply of a scan's end to be answered.
    QByteArray storedReplyOnceThere() const
    {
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
        const CalibrationCell *cell = cellAt(table(), cwl, fwhm);
        ASSERT_NE(cell, nullptr);
        const qsizetype before = commandCount();
        EXPECT_EQ(ask(request), "SETC OK");
        EXPECT_TRUE(commandsSince(before).contains(goCommand(*cell)));
        const device::MotorPositions reached{cell->position1, cell->position2, cell->position3};
        EXPECT_EQ(window().DevicePositions(), reached);
    }

    // Sends the request; the client then goes after the given time, or half-closes at once
    // when none is given.
    void sendAndLeave(const QByteArray &request, std::optional<int> leaveAfterMs)
    {
        client->send(request + '\r');
        if (!leaveAfterMs) {
            ::shutdown(int(client->descriptor()), SHUT_WR);
            return;
        }
        QTimer::singleShot(*leaveAfterMs, [gone = client.get()] { gone->disconnect(); });
    }

    static inline std::unique_ptr<Connected> shared;
    std::unique_ptr<TestClient> client;
};


}

TEST_F(RemoteControlTest, SetcAndSetrMoveTheInstrumentToTheExactCell)
{
    struct Case {
        QByteArray request;
        double cwl;
        double fwhm;
        QByteArray reply;
    };
    const Case cases[] = {
        {"SETC,500.0,10", 500.0, 10.0, "SETC OK"},
        {"SETC 650 \"20\"", 650.0, 20.0, "SETC OK"},
        {"SETR,590.0,610.0", 600.0, 20.0, "SETR OK"},
        {"SETR, 440.0 , 460.0", 450.0, 20.0, "SETR OK"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.request.toStdString());
        const CalibrationCell *cell = cellAt(table(), c.cwl, c.fwhm);
        const qsizetype before = commandCount();
        EXPECT_EQ(ask(c.request), c.reply);
        ASSERT_NE(cell, nullptr);
        ASSERT_TRUE(cell->valid);
        EXPECT_TRUE(testsupport::waitUntil([&] { return commandsSince(before).size() >= 2; }, 10000));
        EXPECT_EQ(commandsSince(before), (QStringList{"POS 3", goCommand(*cell)}));
        const device::MotorPositions reached{cell->position1, cell->position2, cell->position3};
        EXPECT_EQ(window().DevicePositions(), reached) << "the instrument reports the cell's positions";
        EXPECT_EQ(ask("ECODE"), "");
        EXPECT_EQ(messageText(window()), "Successfully changed wavelength and FWHM.");
    }

    const qsizetype before = commandCount();
    EXPECT_EQ(ask("SETC,abc,10"), "SETC FAIL");
    EXPECT_EQ(ask("ECODE"), "ERRSE03");
    EXPECT_EQ(ask("ETEXT"), "Out of range. Please set [CWL] \xA1\xC3 400.0") << "the sign travels as its two bytes";
    testsupport::processEventsFor(kQuietMs);
    EXPECT_EQ(commandsSince(before), QStringList{"POS 3"}) << "a refused band moves nothing";
}

TEST_F(RemoteControlTest, RemoteScanVisitsEachCellAndEndsWithScanSuccessful)
{
    const qsizetype before = commandCount();
    ASSERT_EQ(ask("SCAN,500,502,10,1,0.1"), "SCAN OK");
    EXPECT_EQ(window().TabIndex(), 1);
    EXPECT_EQ(storedReplyOnceThere(), "SCAN SUCCESS");
    EXPECT_EQ(ask("ETEXT"), "Scan successful.");
    EXPECT_EQ(ask("STATE"), "IDLE");

    QStringList expectedMoves;
    for (double cwl : {500.0, 501.0, 502.0}) {
        const CalibrationCell *cell = cellAt(table(), cwl, 10.0);
        ASSERT_NE(cell, nullptr);
        expectedMoves << goCommand(*cell);
    }
    EXPECT_TRUE(testsupport::waitUntil([&] { return commandsSince(before).filter("GO 3").size() >= 3; }, 10000));
    EXPECT_EQ(commandsSince(before).filter("GO 3"), expectedMoves);
}

TEST_F(RemoteControlTest, StopDuringAScanAnswersStopOk)
{
    ASSERT_EQ(ask("SCAN,500,600,10,1,1"), "SCAN OK");
    EXPECT_EQ(ask("STATE"), "SCAN");
    EXPECT_EQ(ask("SETC,500.0,10"), "SETC FAIL");
    EXPECT_EQ(ask("ETEXT"), "Now Scanning.");
    EXPECT_EQ(ask("STOP"), "STOP OK");
    EXPECT_EQ(ask("STATE"), "IDLE");
    EXPECT_EQ(ask("STOP"), "STOP FAIL");
}

TEST_F(RemoteControlTest, OperatorGoIsRefusedWhileAClientIsServedAndAcceptedAfterItLeft)
{
    window().SelectTab(0);
    auto *go = partOf<PictureWidget>(setPanel(), "Image_Button4_Off");
    ASSERT_NE(go, nullptr);
    EXPECT_FALSE(partOf<QLabel>(setPanel(), "Label_Remote")->isHidden());
    EXPECT_FALSE(go->isEnabled());

    const qsizetype before = commandCount();
    QTest::mouseClick(go, Qt::LeftButton, {}, QPoint(10, 10));
    // The click handler, were it reached past the disabled picture, still refuses.
    emit go->clicked();
    EXPECT_EQ(messageText(window()), "Remote control mode is activated.");
    EXPECT_EQ(messageColour(window()), statuscolor::kProgress);
    testsupport::processEventsFor(kQuietMs);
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
    EXPECT_TRUE(second.waitClosed());
    EXPECT_TRUE(second.unread().isEmpty());
    EXPECT_TRUE(window().IsRemoteControlActive());
    EXPECT_EQ(ask("VER"), "Zevurer-Oviv v1.0");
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

    window.close();
    EXPECT_TRUE(client.waitClosed());
    EXPECT_FALSE(window.IsRemoteControlActive());
    EXPECT_TRUE(partOf<QLabel>(*partOf<QWidget>(window, "TForm_ControlSet"), "Label_Remote")->isHidden());
    QTcpSocket late;
    late.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_TRUE(testsupport::waitUntil([&] { return late.state() == QAbstractSocket::UnconnectedState; }, 10000));
    EXPECT_NE(late.error(), QAbstractSocket::UnknownSocketError) << "nobody listens any more";
}

TEST_F(RemoteControlTest, OperatorTakesTheInstrumentBackAndHandsItOutAgainThroughTheMarker)
{
    EXPECT_EQ(ask("VER"), "Zevurer-Oviv v1.0");
    auto *setMarker = partOf<QLabel>(setPanel(), "Label_Remote");
    auto *scanMarker = partOf<QLabel>(scanPanel(), "Label_Remote");
    const auto answer = [this](QLabel *marker, QMessageBox::StandardButton button) {
        QTest::mouseClick(marker, Qt::LeftButton);
        QMessageBox *question = window().RemoteControlTakeBack().question();
        ASSERT_NE(question, nullptr);
        EXPECT_TRUE(question->isVisible());
        question->button(button)->click();
        testsupport::processEventsFor(kQuietMs);
    };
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
    EXPECT_FALSE(window().IsRemoteControlActive());
    for (QLabel *marker : {setMarker, scanMarker}) {
        EXPECT_FALSE(marker->isHidden());
        EXPECT_EQ(marker->text(), "Remote off");
    }
    EXPECT_TRUE(partOf<QWidget>(setPanel(), "Image_Button4_Off")->isEnabled());
    EXPECT_TRUE(turnedAway());

    answer(scanMarker, QMessageBox::No);
    EXPECT_TRUE(turnedAway()) << "still refused after the operator said no";

    answer(scanMarker, QMessageBox::Yes);
    EXPECT_TRUE(setMarker->isHidden());
    EXPECT_TRUE(scanMarker->isHidden());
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
        std::optional<int> leaveAfterMs;
        bool scanRunsBefore;
        QString commandSent;
        // The cell a band request goes to; the instrument must end there.
        const CalibrationCell *cell = nullptr;
    };
    const CalibrationCell *far = cellAt(table(), 690.0, 20.0);
    const CalibrationCell *near = cellAt(table(), 410.0, 10.0);
    ASSERT_TRUE(far && near);
    const Case cases[] = {
        {"SETC, gone after 0.1 s", "SETC,690.0,20", 100, false, goCommand(*far), far},
        {"SETC, then a half-close", "SETC,410.0,10", std::nullopt, false, goCommand(*near), near},
        {"RESET, gone after 0.1 s", "RESET", 100, false, "HOME 3"},
        {"SCAN start, then a half-close", "SCAN,400,700,10,1,1", std::nullopt, false, "POS 3"},
        {"STOP, gone during its wait", "STOP", 100, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.scanRunsBefore)
            ASSERT_EQ(ask("SCAN,500,600,10,1,1"), "SCAN OK");
        const qsizetype before = commandCount();

        sendAndLeave(c.request, c.leaveAfterMs);

        ASSERT_TRUE(testsupport::waitUntil([this] { return !window().IsRemoteControlActive(); }, kAnswerMs));
        EXPECT_TRUE(window().IsDeviceOpen());
        EXPECT_FALSE(window().IsBusy());
        if (!c.commandSent.isEmpty())
            EXPECT_TRUE(commandsSince(before).contains(c.commandSent)) << commandsSince(before).join(", ").toStdString();
        if (c.cell)
            EXPECT_EQ(window().DevicePositions(),
                      (device::MotorPositions{c.cell->position1, c.cell->position2, c.cell->position3}));
        EXPECT_TRUE(partOf<QLabel>(setPanel(), "Label_Remote")->isHidden());

        connectNewClient();
        EXPECT_EQ(ask("STATE"), "IDLE");
        expectMovedToTheExactCell("SETC,500.0,10", 500.0, 10.0);
    }
}
