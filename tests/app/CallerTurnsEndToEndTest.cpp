#include "app/RemoteTakeBack.h"
#include "app/Unit_FormMain.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/ConnectedProgram.h"
#include "tests/remote/TestClient.h"

#include "tests/support/WaitUntil.h"

#include <QDate>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace apptest;

// The operator's clicks, a scan and a remote client's knocks reach the instrument one after
// another: none of them disturbs another's steps, and none is refused for the moment it came.
namespace {

constexpr int kScanMs = 60000;
const QString kScanSuccessful = QStringLiteral("Scan successful.");
const QString kScanAborted = QStringLiteral("Scan aborted.");

// The shown picture of an _On/_Off pair on a panel.
QWidget *shownOf(const ConnectedProgram &program, const char *panel, const char *pair)
{
    QWidget *on = program.part(panel, (QByteArray(pair) + "_On").constData());
    return on && on->isVisible() ? on : program.part(panel, (QByteArray(pair) + "_Off").constData());
}

void startOperatorScan(ConnectedProgram &program, const QStringList &inputs)
{
    click(program.window().findChild<QWidget *>(QStringLiteral("Image_Tab2_Off")));
    for (int i = 0; i < inputs.size(); ++i)
        typeInto(program.part("TForm_ControlScan", QByteArray("Edit" + QByteArray::number(i + 1)).constData()),
                 inputs[i]);
    click(shownOf(program, "TForm_ControlScan", "Image_Button4"));
}

// The record's rows of one action, as fields.
QList<QStringList> recordRows(const TForm_Main &window, const QString &action)
{
    QFile file(window.ProgramFolder() + "Records/" + QDate::currentDate().toString(Qt::ISODate) + ".csv");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QStringList> rows;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QStringList fields = QString::fromUtf8(line).trimmed().split(u',');
        if (fields.size() > 2 && fields[2] == action)
            rows << fields;
    }
    return rows;
}

struct InstrumentPace {
    const char *name;
    QStringList options;
};

class OperatorDuringAScan : public ::testing::TestWithParam<InstrumentPace> {};

}

// Reset, the mode buttons and the tabs, clicked every 130 ms through a scan's moves and dwells:
// the scan runs to its end, every step's GO is received and answered, and nothing homes.
TEST_P(OperatorDuringAScan, ClicksLeaveTheScanStepsAlone)
{
    ConnectedProgram program(GetParam().options);
    ASSERT_TRUE(program.connect());
    const qsizetype before = program.commandCount();
    startOperatorScan(program, {"500", "506", "10", "1", "0.5"});
    ASSERT_TRUE(testsupport::waitUntil([&] { return messageText(program.window()) == "Scanning..."; }, kScanMs));

    const std::function<QWidget *()> targets[] = {
        [&] { return shownOf(program, "TForm_ControlScan", "Image_Button3"); },
        [&] { return program.window().findChild<QWidget *>(QStringLiteral("Image_Tab1_Off")); },
        [&] { return shownOf(program, "TForm_ControlSet", "Image_Button1"); },
        [&] { return shownOf(program, "TForm_ControlSet", "Image_Button2"); },
        [&] { return program.window().findChild<QWidget *>(QStringLiteral("Image_Tab3_Off")); },
    };
    int clicks = 0;
    QTimer clicker;
    QObject::connect(&clicker, &QTimer::timeout, [&] { click(targets[clicks++ % std::size(targets)]()); });
    clicker.start(130);
    ASSERT_TRUE(testsupport::waitUntil([&] { return messageText(program.window()) != "Scanning..."; }, kScanMs));
    clicker.stop();

    EXPECT_EQ(messageText(program.window()), kScanSuccessful);
    EXPECT_GT(clicks, 20);
    const QStringList received = program.commandsSince(before);
    EXPECT_EQ(countStartingWith(received, "GO 3 "), 7);
    EXPECT_FALSE(received.contains("HOME 3"));
    program.instrument().collectTracedOutput();
    EXPECT_TRUE(answeredOneByOne(program.instrument().exchange()));
    EXPECT_EQ(program.instrument().overlapCount(), 0);
    const QList<QStringList> steps = recordRows(program.window(), "scan step");
    ASSERT_EQ(steps.size(), 7);
    for (const QStringList &step : steps)
        EXPECT_EQ(step.value(13), "OK") << step.join(',').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Paces, OperatorDuringAScan,
                         ::testing::Values(InstrumentPace{"Fast", {}},
                                           InstrumentPace{"SlowedReplies",
                                                          {"--split-at", "2", "--split-pause-ms", "150"}}),
                         [](const ::testing::TestParamInfo<InstrumentPace> &info) { return std::string(info.param.name); });

// Go pressed while a step moves asks the scan to stop; the move in flight is confirmed and
// recorded with the positions it sent, and no row names a move that was not made.
TEST(CallerTurnsEndToEndTest, GoDuringAMoveStopsTheScanAndRecordsOnlyMovesMade)
{
    // Slow motors, so a move lasts long enough to press Go in it; the reply time-out allows
    // for them.
    ConnectedProgram program({"--step-us", "1000"}, "[Info]\r\nType=Zevurer-Oviv v1\r\n[ComPort]\r\nPortName=COM1\r\n"
                                                   "TimeOut=20000\r\n[Device]\r\nInfo=Razir FM Ver1.0\r\n");
    ASSERT_TRUE(program.connect());
    const qsizetype before = program.commandCount();
    startOperatorScan(program, {"500", "640", "10", "20", "0.5"});
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return countStartingWith(program.commandsSince(before), "GO 3 ") == 2; }, kScanMs));
    QTest::qWait(60);
    click(shownOf(program, "TForm_ControlScan", "Image_Button4"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return messageText(program.window()) == kScanAborted; }, kScanMs));

    const int goLines = countStartingWith(program.commandsSince(before), "GO 3 ");
    const QList<QStringList> steps = recordRows(program.window(), "scan step");
    ASSERT_EQ(steps.size(), goLines);
    for (const QStringList &step : steps) {
        EXPECT_EQ(step.value(13), "OK") << step.join(',').toStdString();
        EXPECT_FALSE(step.value(7).isEmpty()) << step.join(',').toStdString();
    }
    EXPECT_EQ(program.instrument().overlapCount(), 0);
}

// A client turned away after the operator took the instrument back touches nothing: the
// operator's scan goes on to its end.
TEST(CallerTurnsEndToEndTest, KnockAfterATakeBackLeavesTheOperatorsScanRunning)
{
    ConnectedProgram program;
    const quint16 port = freePort();
    program.serveRemoteControlOn(port);
    ASSERT_TRUE(program.connect());
    TestClient client;
    ASSERT_TRUE(client.connectTo(port));
    ASSERT_TRUE(testsupport::waitUntil([&] { return program.window().IsRemoteControlActive(); }, 10000));
    QTest::mouseClick(program.part("TForm_ControlSet", "Label_Remote"), Qt::LeftButton);
    QMessageBox *question = program.window().RemoteControlTakeBack().question();
    ASSERT_NE(question, nullptr);
    question->button(QMessageBox::Yes)->click();
    ASSERT_TRUE(client.waitClosed());

    const qsizetype before = program.commandCount();
    startOperatorScan(program, {"500", "504", "10", "1", "0.5"});
    ASSERT_TRUE(testsupport::waitUntil([&] { return countStartingWith(program.commandsSince(before), "GO 3 ") >= 1; },
                                       kScanMs));
    for (int knock = 0; knock < 5; ++knock) {
        TestClient late;
        EXPECT_TRUE(late.connectTo(port) && late.waitClosed() && late.unread().isEmpty());
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return messageText(program.window()) != "Scanning..."; }, kScanMs));
    EXPECT_EQ(messageText(program.window()), kScanSuccessful);
    EXPECT_EQ(countStartingWith(program.commandsSince(before), "GO 3 "), 5);
}
