/*
 * Sends remote requests through RemoteCommands to the real flows and checks the stored reply, the
 * commands the simulated instrument received and the state the session is left in. ask() starts a
 * request, waits for its end and then reads the reply from the store. The sequence engine writes a
 * scan's end to that same store, so a test must look at it before its next ask() puts another
 * reply there. Tests about moves count the received commands first and compare only those that
 * came later.
 */
#include "common/DeviceMessages.h"
#include "remote/RemoteCommands.h"
#include "remote/RemoteReplyStore.h"
#include "scan/ScanFlow.h"
#include "scan/SequenceEngine.h"
#include "tests/support/CellCommands.h"
#include "tests/support/ConnectedSession.h"
#include "tests/support/SessionServices.h"
#include "tests/support/WaitUntil.h"
#include "wavelength/SetFlow.h"

#include <QApplication>
#include <QLocale>

#include <gtest/gtest.h>

#include <memory>

using testsupport::goLine;

namespace {

// The main window as the remote commands see it, over the session alone.
class SessionWindow : public RemoteMainWindow {
public:
    explicit SessionWindow(InstrumentSession &session) : m_session(session) {}

    QList<int> selectedTabs;

    // Gives the last tab selected, or 0 before the first selection; the whole list is kept so a
    // test can see each switch.
    int TabIndex() const override { return selectedTabs.isEmpty() ? 0 : selectedTabs.last(); }
    void SelectTab(int index) override { selectedTabs << index; }
    bool IsDeviceOpen() const override { return m_session.IsDeviceOpen(); }
    void ReadBand(std::function<void(const BandReading &band)> told) override { m_session.ReadBand(std::move(told)); }
    BandReading ConfirmedBand() const override { return m_session.ConfirmedBand(); }
    ProgramCondition Condition() const override { return m_session.Condition(); }
    std::optional<CalibrationGrid> TableGrid() const override { return m_session.Grid(); }
    InstrumentIdentity Identity() const override { return m_session.ModelAndSerial(); }
    QString RunRecordPath() const override { return {}; }

private:
    InstrumentSession &m_session;
};

// The remote words through the real set and scan flows, the session and the simulated
// instrument, and not one widget: what a client is answered comes from the flows alone.
class RemoteFlowsTest : public testsupport::ConnectedSession {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        connectTo({QStringLiteral("--home-ms"), QStringLiteral("50")});
        // Each object takes ones made before it, the commands last of all, so this order cannot be
        // changed freely.
        services = std::make_unique<testsupport::SessionServices>(*m_session);
        window = std::make_unique<SessionWindow>(*m_session);
        setFlow = std::make_unique<SetFlow>(*services, m_session->Calibration());
        sequence = std::make_unique<SequenceEngine>(*services);
        scanFlow = std::make_unique<ScanFlow>(*services, m_session->Calibration(), *sequence);
        sequence->TellEndsTo([this](const RemoteReply &reply) { replies.SetRemoteReply(reply); });
        commands = std::make_unique<remote::RemoteCommands>(*window, replies, *setFlow, *scanFlow, *sequence);
    }

    // The reply once the request is over.
    RemoteReply ask(const QList<QByteArray> &fields)
    {
        bool over = false;
        commands->execute(fields, [&] { over = true; });
        EXPECT_TRUE(testsupport::waitUntil([&] { return over; }, 30000)) << fields.join(',').constData();
        return replies.StoredRemoteReply();
    }
    bool waitForScanEnd() { return testsupport::waitUntil([this] { return !scanFlow->ScanRunning(); }, 30000); }

    std::unique_ptr<testsupport::SessionServices> services;
    std::unique_ptr<SequenceEngine> sequence;
    std::unique_ptr<SessionWindow> window;
    std::unique_ptr<SetFlow> setFlow;
    std::unique_ptr<ScanFlow> scanFlow;
    RemoteReplyStore replies;
    std::unique_ptr<remote::RemoteCommands> commands;
};

}

TEST_F(RemoteFlowsTest, SetcAndSetrMoveTheInstrumentAndAnswerOk)
{
    qsizetype before = m_instrument->receivedCommands().size();
    EXPECT_EQ(ask({"SETC", "510.0", "20"}), (RemoteReply{"SETC OK", "", ""}));
    EXPECT_EQ(commandsSince(before), (QStringList{QStringLiteral("POS 3"), goLine(cell(510.0, 20.0))}));
    EXPECT_EQ(setFlow->inputText(0), "510.0") << "the request's text is the flow's input";
    EXPECT_EQ(window->selectedTabs, QList<int>{0});

    before = m_instrument->receivedCommands().size();
    EXPECT_EQ(ask({"SETR", "520", "540"}), (RemoteReply{"SETR OK", "", ""}));
    // SETR gives the two edges, so the centre is (520 + 540) / 2 = 530 and the width 540 - 520 =
    // 20.
    EXPECT_EQ(commandsSince(before), (QStringList{QStringLiteral("POS 3"), goLine(cell(530.0, 20.0))}));
    EXPECT_EQ(m_session->ConfirmedBand().cwl, 530.0);
    EXPECT_TRUE(QApplication::allWidgets().isEmpty());
}

TEST_F(RemoteFlowsTest, RefusedBandsAnswerTheRulesCodeAndTextAndMoveNothing)
{
    const qsizetype before = m_instrument->receivedCommands().size();
    EXPECT_EQ(ask({"SETC", "399.0", "10"}),
              (RemoteReply{"SETC FAIL", "ERRSE03", "Out of range. Please set [CWL] \xA1\xC3 400.0"}));
    EXPECT_EQ(ask({"ECODE"}).reply, "ERRSE03");
    // The width would be 505.0 - 500.1 = 4.9, below the limit of 10.0 that the text names.
    EXPECT_EQ(ask({"SETR", "500.1", "505.0"}),
              (RemoteReply{"SETR FAIL", "ERRSE15", "Out of range. Please set ([LW]-[SW]) \xA1\xC3 10.0"}));
    // Only GO commands are ruled out, so this does not say that nothing at all was sent.
    EXPECT_TRUE(commandsSince(before).filter(QStringLiteral("GO 3")).isEmpty());
}

TEST_F(RemoteFlowsTest, ResetHomesTheInstrumentAndAnswersOk)
{
    ASSERT_EQ(ask({"SETC", "510.0", "20"}).reply, "SETC OK");
    const qsizetype before = m_instrument->receivedCommands().size();
    EXPECT_EQ(ask({"RESET"}), (RemoteReply{"RESET OK", "", ""}));
    EXPECT_EQ(commandsSince(before), (QStringList{QStringLiteral("POS 3"), QStringLiteral("HOME 3")}));
    // After homing the session holds no band, although SETC had set one just before.
    EXPECT_FALSE(m_session->Place().band);
}

TEST_F(RemoteFlowsTest, ScanRunsToItsEndWhoseOutcomeIsStoredForTheNextRequest)
{
    const qsizetype before = m_instrument->receivedCommands().size();
    EXPECT_EQ(ask({"SCAN", "500", "502", "10", "1", "0.1"}), (RemoteReply{"SCAN OK", "", ""}));
    EXPECT_EQ(ask({"STATE"}).reply, "SCAN");
    EXPECT_EQ(ask({"SETC", "510.0", "20"}), (RemoteReply{"SETC FAIL", "NONE", "Now Scanning."}));
    ASSERT_TRUE(waitForScanEnd());
    // Read straight from the store, because an ask() here would replace the outcome. It has itself
    // replaced the SETC FAIL stored while the scan ran.
    EXPECT_EQ(replies.StoredRemoteReply(), (RemoteReply{"SCAN SUCCESS", "NONE", "Scan successful."}));
    // Start 500, end 502 and step 1 give three moves, 500, 501 and 502, with the end included and
    // the width of 10 kept.
    EXPECT_EQ(commandsSince(before).filter(QStringLiteral("GO 3")),
              (QStringList{goLine(cell(500.0, 10.0)), goLine(cell(501.0, 10.0)), goLine(cell(502.0, 10.0))}));
    EXPECT_EQ(ask({"STATE"}).reply, "IDLE");
    // Only the scan's tab was chosen, so the refused SETC was turned down without a switch to tab
    // 0.
    EXPECT_EQ(window->selectedTabs, (QList<int>{1}));
}

TEST_F(RemoteFlowsTest, StopIsAnsweredOnceTheScanEnded)
{
    EXPECT_EQ(ask({"STOP"}), (RemoteReply{"STOP FAIL", "NONE", "No Scan."}));
    // From 500 to 600 in steps of 1 makes 101 positions, enough for the scan to be still running
    // when STOP is sent.
    ASSERT_EQ(ask({"SCAN", "500", "600", "10", "1", "0.2"}).reply, "SCAN OK");
    ASSERT_TRUE(testsupport::waitUntil([this] { return scanFlow->Progress().step >= 2; }, 20000));
    EXPECT_EQ(ask({"STOP"}), (RemoteReply{"STOP OK", "", ""}));
    // Checked without waiting, because STOP OK may be told only after the scan has ended and the
    // session is free.
    EXPECT_FALSE(scanFlow->ScanRunning());
    EXPECT_FALSE(m_session->IsBusy());
    EXPECT_EQ(ask({"ETEXT"}).reply, "");
    EXPECT_EQ(m_instrument->overlapCount(), 0);
}

TEST_F(RemoteFlowsTest, ScanRefusedByItsRulesAnswersTheirCode)
{
    EXPECT_EQ(ask({"SCAN", "500", "502", "10", "0.7", "0.1"}),
              (RemoteReply{"SCAN FAIL", "ERRSC12", "Out of range. Please set [STEP] \xA1\xC3 1.0"}));
    EXPECT_FALSE(scanFlow->ScanRunning());
    EXPECT_FALSE(m_session->IsBusy());
}

TEST_F(RemoteFlowsTest, AnInstrumentThatNoLongerAnswersIsReportedLost)
{
    m_instrument->stop();
    // The instrument stops while the session still counts as open, so the loss comes to light
    // through this request. The RESET that follows is refused with NONE, not the lost-connection
    // code.
    EXPECT_EQ(ask({"SETC", "510.0", "20"}),
              (RemoteReply{"SETC FAIL", devicetext::kConnectionLostCode, devicetext::kConnectionLostText}));
    EXPECT_FALSE(m_session->IsDeviceOpen());
    EXPECT_EQ(ask({"RESET"}), (RemoteReply{"RESET FAIL", "NONE", "Reset failure. Device not ready."}));
}
