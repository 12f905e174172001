#include "app/Unit_FormMain.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/ConnectedProgram.h"
#include "tests/support/CellCommands.h"

#include "tests/support/WaitUntil.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <iostream>
#include <memory>
#include <vector>

using namespace apptest;
using testsupport::goLine;
using testsupport::positionsOf;

// A scan is stopped while one of its moves runs, and at once the instrument is asked for
// something else, as a lab script or an operator does. Whatever the moment, the instrument
// must never receive a command while it still owes the answer to the one before, an OK must
// follow the instrument's own answer, and the instrument and the view must end at the band
// that the last OK named.
namespace {

constexpr int kAnswerMs = 60000;
// Slow motors: a 20 nm scan step takes about 220 ms, long enough to stop it at a chosen moment.
const QStringList kSlowInstrument{"--step-us", "1000", "--home-ms", "300"};
// Moves between far bands take seconds at that pace; the reply time-out allows for them.
constexpr int kTimeOutMs = 20000;
// SCAN,500,640,10,20,0.1: eight 20 nm steps at FWHM 10.
const QByteArray kScan = "SCAN,500,640,10,20,0.1";
constexpr int kStopAtMove = 2;

QByteArray settingsFor(quint16 remotePort)
{
    return "[Info]\r\nType=Zevurer-Oviv v1\r\n[ComPort]\r\nPortName=COM1\r\nTimeOut=" + QByteArray::number(kTimeOutMs) +
           "\r\n[Device]\r\nInfo=Razir FM Ver1.0\r\n[Remote]\r\nPortNum=" + QByteArray::number(remotePort) + "\r\n";
}

// A lab script on the program's own thread. It sends its next request the moment an answer
// arrives, from inside whatever wait of the program is running then, and notes what the
// instrument had answered by that moment.
class ScriptedClient {
public:
    struct Answer {
        QByteArray reply;
        QStringList exchangeAtReceipt;
    };

    explicit ScriptedClient(SimulatedInstrument &instrument) : m_instrument(instrument)
    {
        QObject::connect(&m_socket, &QTcpSocket::readyRead, &m_socket, [this] { takeAnswers(); });
    }

    bool connectTo(quint16 port)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        return m_socket.waitForConnected(10000);
    }

    // Sends the first request now, unless one is still unanswered; each next one right after
    // the answer before it.
    void ask(const QList<QByteArray> &requests)
    {
        m_queue.insert(m_queue.end(), requests.begin(), requests.end());
        if (!m_waiting)
            sendNext();
    }

    const std::vector<Answer> &answers() const { return m_answers; }

private:
    void sendNext()
    {
        if (m_queue.empty())
            return;
        m_socket.write(m_queue.front() + '\r');
        m_socket.flush();
        m_queue.pop_front();
        m_waiting = true;
    }

    void takeAnswers()
    {
        m_received += m_socket.readAll();
        qsizetype end = 0;
        while ((end = m_received.indexOf('\r')) >= 0) {
            m_instrument.collectTracedOutput();
            m_answers.push_back({m_received.left(end), m_instrument.exchange()});
            m_received.remove(0, end + 1);
            m_waiting = false;
            sendNext();
        }
    }

    SimulatedInstrument &m_instrument;
    QTcpSocket m_socket;
    QByteArray m_received;
    std::deque<QByteArray> m_queue;
    bool m_waiting = false;
    std::vector<Answer> m_answers;
};

// Runs `act` `offsetMs` after the instrument received the `count`-th GO after `before`
// exchange lines, from inside the program's events like any timer.
class MoveTrigger {
public:
    MoveTrigger(const SimulatedInstrument &instrument, qsizetype before, int count, int offsetMs,
                std::function<void()> act)
    {
        m_poll.setInterval(2);
        QObject::connect(&m_poll, &QTimer::timeout, &m_poll, [=, this, &instrument] {
            if (countStartingWith(instrument.exchange().mid(before), "RX GO 3") < count)
                return;
            m_poll.stop();
            m_fired = true;
            QTimer::singleShot(offsetMs, Qt::PreciseTimer, act);
        });
        m_poll.start();
    }

    bool fired() const { return m_fired; }

private:
    QTimer m_poll;
    bool m_fired = false;
};

enum class FollowUp { Setc, Setr, Reset };

struct RemoteCase {
    int offsetMs;
    FollowUp followUp;
};

std::string caseName(const ::testing::TestParamInfo<RemoteCase> &info)
{
    static const char *const names[] = {"Setc", "Setr", "Reset"};
    return "Stop" + std::to_string(info.param.offsetMs) + "msIntoAMoveThen" +
           names[static_cast<int>(info.param.followUp)];
}

// One program on slow motors for the whole suite; its remote port is its own.
class OneCommandEndToEndTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        remotePort = freePort();
        program = std::make_unique<ConnectedProgram>(kSlowInstrument, settingsFor(remotePort));
        ready = remotePort != 0 && program->connect();
    }
    static void TearDownTestSuite() { program.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(ready) << "the program never reported the instrument ready";
        ASSERT_TRUE(window().IsDeviceOpen()) << "an earlier check lost the instrument";
        ASSERT_TRUE(testsupport::waitUntil([this] { return !window().IsRemoteControlActive(); }, 10000));
    }

    void TearDown() override
    {
        EXPECT_EQ(instrument().overlapCount(), 0) << "a command reached the instrument while it owed an answer";
    }

    TForm_Main &window() const { return program->window(); }
    SimulatedInstrument &instrument() const { return program->instrument(); }
    const CalibrationCell &cell(double cwl, double fwhm) const
    {
        const CalibrationCell *found = window().Session().Calibration().cellAt(cwl, fwhm);
        EXPECT_TRUE(found && found->valid) << cwl << " / " << fwhm;
        static const CalibrationCell none;
        return found ? *found : none;
    }
    QString viewText(const char *label) const
    {
        return program->part("TForm_ControlView", label)->property("text").toString();
    }

    // What reached the instrument and what it answered since `before`, for the record.
    void report(const char *title, qsizetype before) const
    {
        instrument().collectTracedOutput();
        std::cout << "[exchange] " << title << ":";
        for (const QString &line : instrument().exchange().mid(before))
            std::cout << " | " << line.toStdString();
        std::cout << std::endl;
    }

    // The CWL, SW and LW the position view shows.
    QStringList viewBand() const
    {
        return {viewText("Label_Edit3"), viewText("Label_Edit4"), viewText("Label_Edit5")};
    }

    static inline quint16 remotePort = 0;
    static inline std::unique_ptr<ConnectedProgram> program;
    static inline bool ready = false;
};

class RemoteStopThenRequest : public OneCommandEndToEndTest, public ::testing::WithParamInterface<RemoteCase> {};

}

TEST_P(RemoteStopThenRequest, InstrumentAnswersEachCommandBeforeTheNextAndEndsWhereTheLastOkSaid)
{
    const RemoteCase c = GetParam();
    // What the follow-up request must make of the instrument and the view.
    struct Expected {
        QByteArray request;
        QByteArray ok;
        QStringList tail;
        device::MotorPositions positions;
        QStringList view;
    };
    const auto moveTo = [this](const char *request, const char *ok, double cwl, QStringList view) {
        const CalibrationCell &target = cell(cwl, 20.0);
        return Expected{request, ok, {"RX POS 3", "TX POS", "RX " + goLine(target), "TX " + goLine(target)},
                        positionsOf(target), view};
    };
    const Expected expected = [&] {
        switch (c.followUp) {
        case FollowUp::Setc:
            return moveTo("SETC,560,20", "SETC OK", 560.0, {"560.00", "550.00", "570.00"});
        case FollowUp::Setr:
            return moveTo("SETR,530,550", "SETR OK", 540.0, {"540.00", "530.00", "550.00"});
        case FollowUp::Reset:
            break;
        }
        return Expected{"RESET", "RESET OK", {"RX POS 3", "TX POS", "RX HOME 3", "TX G"}, {0, 0, 0}, {"", "", ""}};
    }();

    instrument().collectTracedOutput();
    const qsizetype before = instrument().exchange().size();
    ScriptedClient client(instrument());
    ASSERT_TRUE(client.connectTo(remotePort));
    client.ask({kScan});
    MoveTrigger trigger(instrument(), before, kStopAtMove, c.offsetMs, [&] { client.ask({"STOP", expected.request}); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return client.answers().size() == 3; }, kAnswerMs))
        << "answers: " << client.answers().size() << ", trigger fired: " << trigger.fired();
    report(caseName({c, 0}).c_str(), before);

    const auto &answers = client.answers();
    EXPECT_EQ(answers[0].reply, "SCAN OK");
    EXPECT_EQ(answers[1].reply, "STOP OK");
    EXPECT_EQ(answers[2].reply, expected.ok);

    // STOP OK came once the instrument had answered the scan's last move.
    const QStringList atStop = answers[1].exchangeAtReceipt.mid(before);
    EXPECT_TRUE(answeredOneByOne(atStop)) << atStop.join(" | ").toStdString();
    EXPECT_TRUE(atStop.last().startsWith("TX GO 3")) << atStop.join(" | ").toStdString();

    // The follow-up's OK came once the instrument had answered that request's own commands.
    const QStringList atOk = answers[2].exchangeAtReceipt.mid(before);
    ASSERT_GE(atOk.size(), atStop.size() + expected.tail.size());
    const QStringList tail = atOk.mid(atOk.size() - expected.tail.size());
    for (qsizetype i = 0; i < tail.size(); ++i)
        EXPECT_TRUE(tail[i].startsWith(expected.tail[i])) << tail.join(" | ").toStdString();
    EXPECT_EQ(atOk.size(), atStop.size() + expected.tail.size()) << "nothing else came between STOP OK and the OK";

    testsupport::processEventsFor(1500);
    instrument().collectTracedOutput();
    EXPECT_EQ(instrument().exchange().mid(before), atOk) << "nothing reached the instrument after the last OK";
    EXPECT_TRUE(answeredOneByOne(instrument().exchange().mid(before)));
    EXPECT_FALSE(window().Session().IsBusy());

    EXPECT_EQ(window().Session().Positions(), expected.positions);
    EXPECT_EQ(viewBand(), expected.view);
}

INSTANTIATE_TEST_SUITE_P(Offsets, RemoteStopThenRequest,
                         ::testing::Values(RemoteCase{0, FollowUp::Setc}, RemoteCase{60, FollowUp::Setc},
                                           RemoteCase{150, FollowUp::Setc}, RemoteCase{260, FollowUp::Setc},
                                           RemoteCase{0, FollowUp::Setr}, RemoteCase{120, FollowUp::Setr},
                                           RemoteCase{0, FollowUp::Reset}, RemoteCase{120, FollowUp::Reset}),
                         caseName);

// The operator stops a scan with Go during a move, then goes to the set tab and presses Go
// there as soon as the window lets them.
TEST_F(OneCommandEndToEndTest, OperatorStopsAScanDuringAMoveThenSetsABandAtOnce)
{
    for (const int offsetMs : {0, 80, 160}) {
        SCOPED_TRACE(offsetMs);
        instrument().collectTracedOutput();
        const qsizetype before = instrument().exchange().size();
        window().SelectTab(1);
        const QString scan[] = {"500", "640", "10", "20", "0.1"};
        for (int i = 0; i < 5; ++i)
            typeInto(program->part("TForm_ControlScan", QStringLiteral("Edit%1").arg(i + 1).toLatin1().constData()),
                     scan[i]);
        click(program->part("TForm_ControlScan", "Image_Button4_Off"));

        // Stop with the scan's Go, then try the set tab every few milliseconds; once it opens,
        // type the band and press Go.
        QTimer retry;
        bool setPressed = false;
        retry.setInterval(5);
        QObject::connect(&retry, &QTimer::timeout, &retry, [&] {
            click(window().findChild<QWidget *>("Image_Tab1_Off"));
            if (window().TabIndex() != 0)
                return;
            retry.stop();
            typeInto(program->part("TForm_ControlSet", "Edit1"), "560");
            typeInto(program->part("TForm_ControlSet", "Edit2"), "20");
            click(program->part("TForm_ControlSet", "Image_Button4_Off"));
            setPressed = true;
        });
        MoveTrigger trigger(instrument(), before, kStopAtMove, offsetMs, [&] {
            click(program->part("TForm_ControlScan", "Image_Button4_On"));
            retry.start();
        });
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return setPressed && messageText(window()) == "Successfully changed wavelength and FWHM."; },
            kAnswerMs))
            << messageText(window()).toStdString();
        testsupport::processEventsFor(1500);
        report(("operator stop " + std::to_string(offsetMs) + " ms into a move, then set Go").c_str(), before);

        const QStringList exchange = instrument().exchange().mid(before);
        EXPECT_TRUE(answeredOneByOne(exchange)) << exchange.join(" | ").toStdString();
        const CalibrationCell &target = cell(560.0, 20.0);
        ASSERT_GE(exchange.size(), 2);
        EXPECT_EQ(exchange.mid(exchange.size() - 2), (QStringList{"RX " + goLine(target), "TX " + goLine(target)}));
        EXPECT_EQ(window().Session().Positions(), positionsOf(target));
        EXPECT_EQ(viewBand(), (QStringList{"560.00", "550.00", "570.00"}));
        EXPECT_FALSE(window().Session().IsBusy());
    }
}

// The window closes while a move awaits the instrument's answer, from a set flow or from a
// scan step. The port closes under the move; nothing more reaches the instrument and the
// program ends cleanly.
TEST(OneCommandClosing, ClosingTheWindowDuringAMoveSendsNothingMore)
{
    for (const bool scanning : {false, true}) {
        SCOPED_TRACE(scanning ? "scan step" : "set flow");
        ConnectedProgram program(kSlowInstrument, settingsFor(freePort()));
        ASSERT_TRUE(program.connect());
        program.instrument().collectTracedOutput();
        const qsizetype before = program.instrument().exchange().size();
        if (scanning) {
            program.window().SelectTab(1);
            const QString scan[] = {"500", "640", "10", "20", "0.1"};
            for (int i = 0; i < 5; ++i)
                typeInto(program.part("TForm_ControlScan", QStringLiteral("Edit%1").arg(i + 1).toLatin1().constData()),
                         scan[i]);
            click(program.part("TForm_ControlScan", "Image_Button4_Off"));
        } else {
            typeInto(program.part("TForm_ControlSet", "Edit1"), "650");
            typeInto(program.part("TForm_ControlSet", "Edit2"), "20");
            click(program.part("TForm_ControlSet", "Image_Button4_Off"));
        }
        MoveTrigger trigger(program.instrument(), before, scanning ? kStopAtMove : 1, 100,
                            [&] { program.window().close(); });
        ASSERT_TRUE(testsupport::waitUntil([&] { return program.window().IsClosing(); }, kAnswerMs));
        testsupport::processEventsFor(3000);
        EXPECT_FALSE(program.window().IsDeviceOpen());
        program.instrument().collectTracedOutput();
        const QStringList exchange = program.instrument().exchange().mid(before);
        ASSERT_FALSE(exchange.isEmpty());
        const QStringList received = exchange.filter(QRegularExpression("^RX "));
        EXPECT_TRUE(received.last().startsWith("RX GO 3 ")) << "nothing was sent after the move: "
                                                            << exchange.join(" | ").toStdString();
        EXPECT_EQ(program.instrument().overlapCount(), 0);
        program.closeWindow();
    }
}
