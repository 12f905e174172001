/*
 * Drives the scan panel as an operator would, by mouse and keyboard, and the flow and engine as a
 * remote client would, then checks the messages, replies and calls the fake services recorded. The
 * fakes' flags, such as deviceOpen, busy and homeSucceeds, are set first to choose the path a
 * reset or a scan takes. Tests that start a long scan stop it again themselves, through the engine
 * or with a second key press.
 */
#include "common/StatusColors.h"
#include "skin/ClickablePicture.h"
#include "tests/scan/ScanPanelFixture.h"
#include "tests/support/WaitUntil.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using narrowtext::Text;
using namespace scantest;

namespace {

class ScanPanelTest : public ScanPanelFixture {
protected:
    QLabel *panelLabel(const char *name) const
    {
        return panel->findChild<QLabel *>(QString::fromLatin1(name));
    }
};

}

TEST_F(ScanPanelTest, OperatorResetHomesAndReleasesTheDevice)
{
    clickReset();
    EXPECT_EQ(services.homeCount, 1);
    // The progress message must come before the result, so the first and the last message are
    // checked separately.
    ASSERT_GE(services.messages.size(), 2);
    EXPECT_EQ(services.messages[0].text, Text("Restarting device. Please wait..."));
    EXPECT_EQ(services.lastMessage().text, Text("Reset complete."));
    EXPECT_EQ(services.lastMessage().colour, statuscolor::kSuccess);
    EXPECT_FALSE(services.busy);
    EXPECT_TRUE(isShown("Image_Button3_Off"));
    EXPECT_FALSE(isShown("Image_Button3_On"));
    EXPECT_TRUE(services.replies.empty());

    // A failed homing has to release the device just as a good one does, or the next operation
    // would find it busy.
    services.homeSucceeds = false;
    clickReset();
    EXPECT_EQ(services.lastMessage().text, Text("ERRDV03 : Reset failure."));
    EXPECT_EQ(services.lastMessage().colour, statuscolor::kError);
    EXPECT_FALSE(services.busy);
}

TEST_F(ScanPanelTest, RemoteResetTellsItsReplyOnceTheInstrumentIsFree)
{
    flow->Action_RemoteControl_Reset(told());
    EXPECT_EQ(services.lastReply(), (RemoteReply{"RESET OK", "", ""}));
    // The last three calls pin the order: the reply goes out only after the device is released, so
    // a client that sends its next command on receiving the reply does not meet a busy instrument.
    EXPECT_EQ(services.calls.mid(services.calls.size() - 3),
              QStringList({"ShowStatusMessage", "EndDeviceOperation", "TellReply"}));

    services.homeSucceeds = false;
    flow->Action_RemoteControl_Reset(told());
    EXPECT_EQ(services.lastReply(), (RemoteReply{"RESET FAIL", "ERRDV03", "Reset failure."}));
    EXPECT_EQ(services.lastMessage().text, Text("ERRDV03 : Reset failure."));
    EXPECT_FALSE(services.busy);
}

TEST_F(ScanPanelTest, ResetWithoutInstrumentOrWithALostOneDoesNotHome)
{
    // A device that is not open is reported in the progress colour and without an error code; the
    // remote reply therefore carries "NONE" where the code would stand.
    services.deviceOpen = false;
    clickReset();
    EXPECT_EQ(services.lastMessage().text, Text("Reset failure. Device not ready."));
    EXPECT_EQ(services.lastMessage().colour, statuscolor::kProgress);
    flow->Action_RemoteControl_Reset(told());
    EXPECT_EQ(services.lastReply(), (RemoteReply{"RESET FAIL", "NONE", "Reset failure. Device not ready."}));

    // Here the device counts as open but the refresh fails, which shows the lost connection and
    // closes the device.
    services.deviceOpen = true;
    services.refreshSucceeds = false;
    flow->Action_RemoteControl_Reset(told());
    EXPECT_EQ(services.lastMessage().text, Text("ERRDV02 : Communication error. Connection lost."));
    EXPECT_EQ(services.deviceCloseCount, 1);
    // The one reply is the earlier "Device not ready" one; the reset that found the connection
    // lost adds none.
    EXPECT_EQ(services.replies.size(), 1);
    EXPECT_EQ(services.homeCount, 0);
}

TEST_F(ScanPanelTest, ResetDuringAScanDoesNothing)
{
    // 500 to 600 nm in steps of 0.5 is 201 points, at 0.2 s each about 40 s, so the scan is surely
    // still running when Reset is clicked.
    startScan("500.0", "600.0", "5", "0.5", "0.2");
    ASSERT_TRUE(flow->ScanRunning());
    // Counted after the start, so that whatever the start itself showed is not taken for a message
    // of the reset.
    const qsizetype messages = services.messages.size();
    clickReset();
    EXPECT_EQ(services.homeCount, 0);
    EXPECT_EQ(services.messages.size(), messages);
    EXPECT_TRUE(flow->ScanRunning());
    // Ends the long scan here instead of leaving it running into TearDown.
    engine->Action_RemoteControl_Stop(told());
}

TEST_F(ScanPanelTest, RemoteControlDisablesTheOperatorControlsAndShowsRemote)
{
    QLabel *remote = panelLabel("Label_Remote");
    ASSERT_NE(remote, nullptr);
    EXPECT_TRUE(remote->isHidden());

    flow->Action_RemoteControl_Enable();
    EXPECT_FALSE(remote->isHidden());
    EXPECT_EQ(remote->text(), QStringLiteral("Remote"));
    // Both pictures of each button are checked, the hidden one too, since either may be the one
    // shown later.
    for (const char *name : {"Image_Button3_On", "Image_Button3_Off", "Image_Button4_On", "Image_Button4_Off"})
        EXPECT_FALSE(picture(name)->isEnabled()) << name;
    for (int i = 1; i <= TForm_ControlScan::kFieldCount; ++i)
        EXPECT_FALSE(edit(i)->isEnabled()) << i;
    // The fields are empty, so a Go that got through would show an ERRSC06 message; an empty list
    // proves that the click was swallowed.
    clickGo();
    EXPECT_TRUE(services.messages.empty());

    flow->Action_RemoteControl_Disable();
    EXPECT_TRUE(remote->isHidden());
    EXPECT_TRUE(picture("Image_Button4_Off")->isEnabled());
    EXPECT_TRUE(edit(3)->isEnabled());
}

// Once the operator took the instrument back, the marker says so and stays the way to hand it
// out again; the controls are the operator's.
TEST_F(ScanPanelTest, RefusedRemoteControlShowsRemoteOffAndLeavesTheControlsToTheOperator)
{
    QLabel *remote = panelLabel("Label_Remote");
    // The spy has to be connected before the click, as it records only signals sent after it was
    // made.
    QSignalSpy markerClicks(panel.get(), &TForm_ControlScan::remoteMarkerClicked);

    flow->Action_RemoteControl_Refuse();
    EXPECT_FALSE(remote->isHidden());
    EXPECT_EQ(remote->text(), QStringLiteral("Remote off"));
    EXPECT_TRUE(picture("Image_Button4_Off")->isEnabled());
    EXPECT_TRUE(edit(1)->isEnabled());
    QTest::mouseClick(remote, Qt::LeftButton);
    EXPECT_EQ(markerClicks.count(), 1);

    flow->Action_RemoteControl_Disable();
    EXPECT_TRUE(remote->isHidden());
}

TEST_F(ScanPanelTest, OperatorButtonsAreRefusedWhileARemoteClientIsServed)
{
    // Only the services know of the client here; the panel's controls were not disabled, so the
    // clicks do arrive and it is the flow that must turn them down.
    services.remoteActive = true;
    flow->SetScanInputs("500.0", "502.0", "5", "1.0", "0.1");
    clickGo();
    EXPECT_EQ(services.lastMessage().text, Text("Remote control mode is activated."));
    EXPECT_EQ(services.lastMessage().colour, statuscolor::kProgress);
    clickReset();
    // One message for each of the two clicks, and the zero refresh count below shows that both
    // were refused before the device was queried.
    EXPECT_EQ(services.messages.size(), 2);
    EXPECT_EQ(services.refreshCount, 0);
    EXPECT_FALSE(flow->ScanRunning());
    EXPECT_EQ(services.homeCount, 0);
}

TEST_F(ScanPanelTest, GoWithoutInstrumentSaysSo)
{
    services.deviceOpen = false;
    startScan("500.0", "502.0", "5", "1.0", "0.1");
    EXPECT_EQ(services.lastMessage().text, Text("Device not ready. Please connect Zevurer-Oviv."));
    EXPECT_EQ(services.lastMessage().colour, statuscolor::kProgress);
    EXPECT_FALSE(flow->ScanRunning());
}

TEST_F(ScanPanelTest, GoWhileAnotherOperationHoldsTheDeviceIsDroppedSilently)
{
    // Unlike a missing device, a busy one gives the operator no message at all.
    services.busy = true;
    startScan("500.0", "502.0", "5", "1.0", "0.1");
    EXPECT_TRUE(services.messages.empty());
    EXPECT_FALSE(flow->ScanRunning());
    EXPECT_TRUE(services.bkenCalls.empty());
    EXPECT_EQ(services.refreshCount, 0) << "no query between the owner's commands";
}

TEST_F(ScanPanelTest, ClickingAFieldEmptiesItAndTypingStopsAtFiveCharacters)
{
    QLineEdit *start = edit(1);
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(start->text().isEmpty());
    // Values set by the flow may be longer than five characters and are kept whole; the limit
    // holds for typing only.
    flow->SetScanInputs("500.05", "502.0", "5", "1.0", "600.04");
    EXPECT_EQ(start->text(), QStringLiteral("500.05"));
    EXPECT_EQ(edit(5)->text(), QStringLiteral("600.04"));

    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_TRUE(start->text().isEmpty());
    // Of these seven keys the first five are kept, giving "512.3".
    QTest::keyClicks(start, "512.345");
    EXPECT_EQ(start->text(), QStringLiteral("512.3"));
}

TEST_F(ScanPanelTest, EmptyFieldsReadAsZero)
{
    // An empty START reads as 0, which is not negative but lies below the table's 500.0, hence
    // ERRSC06. The ten characters compared are the seven of the code and the three of " : ".
    clickGo();
    EXPECT_EQ(services.lastMessage().text.left(10), Text("ERRSC06 : "));
}

TEST_F(ScanPanelTest, ProductLabelFollowsTheInstrumentState)
{
    QLabel *product = panelLabel("Label_Product");
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(product->text(), services.ProductLabelText());
    EXPECT_EQ(product->palette().color(QPalette::WindowText), QColor(164, 164, 164));
    services.deviceOpen = false;
    // Changing the fake's flag tells the panel nothing, so the label turns red only with this
    // update.
    panel->Action_UpdateUI();
    EXPECT_EQ(product->palette().color(QPalette::WindowText), QColor(255, 0, 0));
}

// Enter in any field is Go: it starts a scan, and pressed again while that scan runs, it
// stops it, as Go does. Go shows the stop symbol for as long as its scan runs.
TEST_F(ScanPanelTest, EnterInAFieldStartsAndStopsTheScanLikeGo)
{
    // 61 points at 0.2 s take about 12 s, long enough for the second key press to find each scan
    // running.
    flow->SetScanInputs("500.0", "560.0", "5", "1.0", "0.2");
    for (int field = 1; field <= 5; ++field) {
        SCOPED_TRACE(field);
        QTest::keyClick(edit(field), Qt::Key_Return);
        ASSERT_TRUE(flow->ScanRunning());
        EXPECT_TRUE(isShown("Image_Button4_On"));
        // Return starts and the keypad's Enter stops, so both keys are covered. The stop may take
        // effect a little later, hence the wait; the "Scan aborted." text tells it from a scan
        // that simply ran out.
        QTest::keyClick(edit(field), Qt::Key_Enter);
        ASSERT_TRUE(waitForScanEnd());
        EXPECT_EQ(services.lastMessage().text, Text("Scan aborted."));
        EXPECT_TRUE(isShown("Image_Button4_Off"));
    }
}

TEST_F(ScanPanelTest, TabWalksTheFieldsThenResetAndGoAndSpacePressesTheFocusedButton)
{
    // Keyboard focus needs an active window, so the test cannot go on before the window system has
    // granted it.
    panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    edit(1)->setFocus(Qt::TabFocusReason);
    QStringList visited{panel->focusWidget()->objectName()};
    for (int step = 0; step < 6; ++step) {
        QTest::keyClick(panel->focusWidget(), Qt::Key_Tab);
        visited << panel->focusWidget()->objectName();
    }
    // Six tabs from Edit1 give seven names. Only the Off pictures appear, because Tab passes over
    // hidden widgets.
    EXPECT_EQ(visited, (QStringList{"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Image_Button3_Off",
                                    "Image_Button4_Off"}));

    QTest::keyClick(panel->focusWidget(), Qt::Key_Backtab);
    ASSERT_EQ(panel->focusWidget()->objectName(), "Image_Button3_Off");
    QTest::keyClick(panel->focusWidget(), Qt::Key_Space);
    EXPECT_EQ(services.homeCount, 1);
    EXPECT_EQ(services.lastMessage().text, Text("Reset complete."));
    EXPECT_EQ(panel->focusWidget()->objectName(), "Image_Button3_Off") << "the focus stays on Reset";
}
