/*
 * Drives the control panel and its flow with simulated clicks, keys and remote commands, and
 * checks what reaches the services. An operator's click runs from the panel through the flow to
 * the fake services, while a remote action calls the flow directly and passes a callback for its
 * reply. The fake answers before the call returns, so results can be checked right after the
 * action; a settle time is the exception, and there events have to be processed first. The fake's
 * lists of calls, messages, replies, moves and records are the evidence, and forgetCalls() empties
 * the first three between two actions.
 */
#include "common/StatusColors.h"
#include "tests/support/FakeMainServices.h"
#include "tests/support/WaitUntil.h"
#include "tests/wavelength/TestCalibrationTable.h"
#include "wavelength/SetFlow.h"
#include "wavelength/ui/Unit_FormControlSet.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace {

// These texts are compared whole with what the flow shows, so a change of wording in the flow has
// to be made here as well.
const narrowtext::Text kGoWait = "Changing wavelength and FWHM. Please wait...";
const narrowtext::Text kGoDone = "Successfully changed wavelength and FWHM.";
const narrowtext::Text kGoNotReady = "Device not ready. Please connect Zevurer-Oviv.";
const narrowtext::Text kResetWait = "Restarting device. Please wait...";
const narrowtext::Text kResetNotReady = "Reset failure. Device not ready.";
const narrowtext::Text kConnectionLost = "ERRDV02 : Communication error. Connection lost.";
const narrowtext::Text kRemoteActive = "Remote control mode is activated.";

// Both pictures of a button are listed, the hidden one too, because locking the panel has to reach
// whichever picture is shown next.
const char *const kButtonPictures[] = {
    "Image_Button1_On", "Image_Button1_Off", "Image_Button2_On", "Image_Button2_Off",
    "Image_Button3_On", "Image_Button3_Off", "Image_Button4_On", "Image_Button4_Off",
};

class ControlSetTest : public ::testing::Test {
protected:
    ControlSetTest()
    {
        // Sets the default locale for the whole process, so that number texts with a decimal point
        // do not depend on the machine's settings.
        QLocale::setDefault(QLocale::c());
        panel.show();
    }

    template <typename T = QWidget>
    T *part(const char *name) const
    {
        auto *widget = panel.findChild<T *>(QString::fromLatin1(name));
        // A fatal ASSERT_ cannot be used in a function that returns a value, so a missing part is
        // reported with EXPECT_ and its name.
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // isHidden() tells whether the part itself was hidden, whatever the state of its parent
    // window, which is what the swapping of pictures changes.
    bool shown(const char *name) const { return !part(name)->isHidden(); }

    // Clicks whichever of a button's two pictures is showing.
    void click(const char *button)
    {
        const QString on = QString::fromLatin1(button) + QStringLiteral("_On");
        const QString off = QString::fromLatin1(button) + QStringLiteral("_Off");
        QWidget *onPicture = panel.findChild<QWidget *>(on);
        QWidget *offPicture = panel.findChild<QWidget *>(off);
        ASSERT_TRUE(onPicture && offPicture) << button;
        QTest::mouseClick(onPicture->isHidden() ? offPicture : onPicture, Qt::LeftButton);
    }
    void type(const char *field, const QString &text)
    {
        // The click comes first because it empties the field; the keys typed after it then make up
        // the whole entry.
        QTest::mouseClick(part(field), Qt::LeftButton);
        QTest::keyClicks(part(field), text);
    }
    void enterBand(const QString &first, const QString &second)
    {
        type("Edit1", first);
        type("Edit2", second);
    }
    QString fieldText(const char *field) const { return part<QLineEdit>(field)->text(); }

    narrowtext::Text lastMessage() const
    {
        return services.messages.isEmpty() ? narrowtext::Text() : services.messages.last().text;
    }
    void expectMessages(const QList<testsupport::FakeMainServices::StatusMessage> &expected) const
    {
        // The sizes must match before the loop indexes both lists. A fatal failure leaves only
        // this helper, and the calling test goes on.
        ASSERT_EQ(services.messages.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(services.messages[i].text, expected[i].text) << i;
            EXPECT_EQ(services.messages[i].colour, expected[i].colour) << i;
        }
    }
    void expectReplies(const QList<RemoteReply> &expected) const
    {
        ASSERT_EQ(services.replies.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(services.replies[i].reply, expected[i].reply) << i;
            EXPECT_EQ(services.replies[i].errorCode, expected[i].errorCode) << i;
            EXPECT_EQ(services.replies[i].errorText, expected[i].errorText) << i;
        }
    }
    // Released means that both Go (Image_Button4) and Reset (Image_Button3) show their _Off
    // picture and that the flow has given the busy flag back.
    void expectReleased() const
    {
        EXPECT_TRUE(shown("Image_Button4_Off"));
        EXPECT_FALSE(shown("Image_Button4_On"));
        EXPECT_TRUE(shown("Image_Button3_Off"));
        EXPECT_FALSE(shown("Image_Button3_On"));
        EXPECT_FALSE(services.busy);
    }
    // Leaves `moves`, `records` and the settings of the fake alone. A test that counts moves or
    // records across several actions has to clear those lists itself, or count on the earlier
    // entries still being there.
    void forgetCalls()
    {
        services.calls.clear();
        services.messages.clear();
        services.replies.clear();
    }

    // The flow's reply to each remote action, as the remote server would store it.
    RemoteTold told() { return services.replyTaker(); }
    // The reply is told once the flow is over and the instrument free.
    void expectToldLast() const
    {
        // Guards the mid() below, which looks at the last two calls only; what came before them is
        // left to other checks.
        ASSERT_GE(services.calls.size(), 2);
        EXPECT_EQ(services.calls.mid(services.calls.size() - 2), QStringList({"EndDeviceOperation", "TellReply"}));
    }

    // The order of these members matters: the flow takes references to the services and the table,
    // and the panel to the flow as well. They are built from top to bottom and destroyed in
    // reverse, so nothing outlives what it refers to.
    TestCalibrationTable calibration;
    testsupport::FakeMainServices services;
    SetFlow flow{services, calibration.table};
    TForm_ControlSet panel{services, flow, calibration.table};
};

}

TEST_F(ControlSetTest, ANewPanelWaitsInCwlModeWithEmptyFieldsAndReleasedButtons)
{
    // Size and positions are pinned to the pixel, so a change of layout has to be made here too.
    EXPECT_EQ(panel.size(), QSize(910, 242));
    EXPECT_EQ(flow.inputMode(), InputMode::CwlFwhm);
    EXPECT_TRUE(fieldText("Edit1").isEmpty());
    EXPECT_TRUE(fieldText("Edit2").isEmpty());
    EXPECT_EQ(part<QLineEdit>("Edit1")->maxLength(), 5);
    EXPECT_EQ(part("Edit1")->geometry(), QRect(268, 160, 144, 48));
    EXPECT_EQ(part("Edit2")->geometry(), QRect(450, 160, 144, 48));
    EXPECT_TRUE(shown("Image_Button1_On"));
    EXPECT_TRUE(shown("Image_Button2_Off"));
    EXPECT_TRUE(shown("Image_Edit1_Mode1"));
    EXPECT_TRUE(shown("Image_Edit2_Mode1"));
    EXPECT_FALSE(shown("Image_Edit1_Mode2"));
    EXPECT_FALSE(shown("Label_Remote"));
    expectReleased();
    EXPECT_EQ(part<QLabel>("Label_Product")->text(), services.productLabel);
    EXPECT_EQ(part("Label_Product")->palette().color(QPalette::WindowText), QColor(164, 164, 164));
}

TEST_F(ControlSetTest, TheProductLabelTurnsRedWhileNoInstrumentIsOpen)
{
    services.deviceOpen = false;
    services.productLabel = QStringLiteral("No device");
    // The two fields changed after the panel was built, so the panel has to be told to read them
    // again.
    panel.Action_UpdateUI();
    EXPECT_EQ(part<QLabel>("Label_Product")->text(), "No device");
    EXPECT_EQ(part("Label_Product")->palette().color(QPalette::WindowText), QColor(255, 0, 0));
}

TEST_F(ControlSetTest, AModeButtonChoosesTheModeAndEmptiesBothFieldsEvenWhenUnchanged)
{
    enterBand("500", "520");
    click("Image_Button2");
    EXPECT_EQ(flow.inputMode(), InputMode::SwLw);
    EXPECT_TRUE(shown("Image_Button1_Off"));
    EXPECT_TRUE(shown("Image_Button2_On"));
    EXPECT_TRUE(shown("Image_Edit1_Mode2"));
    EXPECT_TRUE(shown("Image_Edit2_Mode2"));
    EXPECT_FALSE(shown("Image_Edit2_Mode1"));
    enterBand("500", "520");
    // The mode is already SwLw here, so click() lands on the _On picture. Choosing the same mode
    // again must still empty both fields.
    click("Image_Button2");
    EXPECT_TRUE(fieldText("Edit1").isEmpty());
    EXPECT_TRUE(fieldText("Edit2").isEmpty());
    click("Image_Button1");
    EXPECT_EQ(flow.inputMode(), InputMode::CwlFwhm);
    EXPECT_TRUE(shown("Image_Edit1_Mode1"));
}

TEST_F(ControlSetTest, AClickIntoAFieldStartsAFreshEntryOfAtMostFiveCharacters)
{
    type("Edit1", "512.55");
    // Six characters were typed and the field holds five, so the last 5 of 512.55 is dropped.
    EXPECT_EQ(fieldText("Edit1"), "512.5");
    QTest::mouseClick(part("Edit1"), Qt::LeftButton);
    EXPECT_TRUE(fieldText("Edit1").isEmpty());
    type("Edit2", "20");
    QTest::mouseClick(part("Edit2"), Qt::LeftButton);
    EXPECT_TRUE(fieldText("Edit2").isEmpty());
}

TEST_F(ControlSetTest, GoMovesToTheCheckedBand)
{
    enterBand("510", "20");
    bool pressedWhileWaiting = false;
    // The state of the button is caught inside the first message, the wait text. By the time
    // click() returns, the fake has answered the move and the button is released again, so a later
    // look would miss it.
    services.onStatusMessage = [&](const narrowtext::Text &) {
        if (services.messages.size() == 1)
            pressedWhileWaiting = shown("Image_Button4_On") && !shown("Image_Button4_Off");
    };
    click("Image_Button4");
    ASSERT_EQ(services.moves.size(), 1);
    EXPECT_EQ(services.moves[0].cwl, 510.0);
    EXPECT_EQ(services.moves[0].fwhm, 20.0);
    EXPECT_TRUE(pressedWhileWaiting);
    expectMessages({{kGoWait, statuscolor::kProgress}, {kGoDone, statuscolor::kSuccess}});
    // An operator's click carries no reply callback, so nothing may arrive in the list of replies.
    EXPECT_TRUE(services.replies.isEmpty());
    // The whole order is checked: the position is refreshed before the instrument is taken, the
    // move is recorded before its final message, and the instrument is given back last.
    EXPECT_EQ(services.calls,
              QStringList({"RefreshDevicePosition", "TryBeginDeviceOperation", "ShowStatusMessage",
                           "MoveToSetting", "RecordMove", "ShowStatusMessage", "EndDeviceOperation"}));
    expectReleased();
    EXPECT_EQ(flow.targetBand().cwl, 510.0);
    // The lower edge follows from the band typed: 510 - 20 / 2 = 500.
    EXPECT_EQ(flow.targetBand().sw, 500.0);
}

TEST_F(ControlSetTest, GoInEdgeModeMovesToTheBandBetweenTheEdges)
{
    click("Image_Button2");
    enterBand("500.0", "520.0");
    click("Image_Button4");
    ASSERT_EQ(services.moves.size(), 1);
    // The edges are turned into centre and width: (500 + 520) / 2 = 510 and 520 - 500 = 20.
    EXPECT_EQ(services.moves[0].cwl, 510.0);
    EXPECT_EQ(services.moves[0].fwhm, 20.0);
    EXPECT_EQ(flow.targetBand().sw, 500.0);
    EXPECT_EQ(flow.targetBand().lw, 520.0);
    EXPECT_EQ(lastMessage(), kGoDone);
    EXPECT_EQ(services.messages.last().colour, statuscolor::kSuccess);
}

TEST_F(ControlSetTest, ASecondGoWhileTheFirstWaitsIsDroppedSilently)
{
    enterBand("510", "20");
    services.onStatusMessage = [&](const narrowtext::Text &) {
        // The second click is made from inside the first wait message, when the first Go already
        // holds the instrument. The size check keeps the closing message from clicking once more.
        if (services.messages.size() == 1)
            click("Image_Button4");
    };
    click("Image_Button4");
    EXPECT_EQ(services.moves.size(), 1);
    expectMessages({{kGoWait, statuscolor::kProgress}, {kGoDone, statuscolor::kSuccess}});
    // Both clicks try to take the instrument. The second try finds it busy and ends there, without
    // a message or a move.
    EXPECT_EQ(services.calls.count("TryBeginDeviceOperation"), 2);
    expectReleased();
}

TEST_F(ControlSetTest, GoWhileAnotherOperationOwnsTheInstrumentTouchesNothing)
{
    enterBand("510", "20");
    // Stands for an owner other than this flow. Go then skips the position refresh, which would
    // put a query in between that owner's commands, and the refused attempt must not clear a flag
    // it did not set.
    services.busy = true;
    click("Image_Button4");
    EXPECT_TRUE(services.messages.isEmpty());
    EXPECT_TRUE(services.moves.isEmpty());
    EXPECT_EQ(services.calls, QStringList({"TryBeginDeviceOperation"})) << "no query between the owner's commands";
    EXPECT_TRUE(services.busy) << "the owner's busy flag was released";
}

TEST_F(ControlSetTest, AFailingCheckReleasesTheButtonAndTheBusyFlag)
{
    enterBand("510", "20");
    click("Image_Button4");
    // The first Go succeeded with 20 and gave the flow a target band; this second band is over the
    // limit of 30.0 and fails the check after the instrument was taken.
    enterBand("510", "31");
    forgetCalls();
    click("Image_Button4");
    expectMessages({{kGoWait, statuscolor::kProgress},
                    {"ERRSE06 : Out of range. Please set [FWHM] \xA1\xC2 30.0", statuscolor::kError}});
    // forgetCalls() keeps `moves`, so the one entry is the move of the first Go.
    EXPECT_EQ(services.moves.size(), 1);
    EXPECT_EQ(services.calls.last(), "EndDeviceOperation");
    expectReleased();
    // A refused band must not replace the target of the last band that passed.
    EXPECT_EQ(flow.targetBand().fwhm, 20.0);
}

TEST_F(ControlSetTest, ALostInstrumentIsClosedAndNothingMoves)
{
    // Go asks for the position first, so the failed refresh ends it before the instrument is taken
    // or a wait message is shown.
    services.refreshSucceeds = false;
    enterBand("510", "20");
    click("Image_Button4");
    expectMessages({{kConnectionLost, statuscolor::kError}});
    EXPECT_TRUE(services.calls.contains("Action_DeviceClose"));
    EXPECT_TRUE(services.moves.isEmpty());
    expectReleased();

    // The flow closed the device in the first half, and the fake then reports it as closed.
    // Without this line the remote Go would end with the not-ready text instead of the lost
    // connection.
    services.deviceOpen = true;
    forgetCalls();
    flow.SetRemoteInputs(InputMode::CwlFwhm, "510", "20");
    flow.Action_RemoteControl_Go(told());
    expectMessages({{kConnectionLost, statuscolor::kError}});
    // A remote Go that loses the connection shows the message but tells no reply.
    EXPECT_TRUE(services.replies.isEmpty());
    EXPECT_TRUE(services.calls.contains("Action_DeviceClose"));
}

TEST_F(ControlSetTest, WhileRemoteControlIsActiveOperatorClicksAreRefused)
{
    enterBand("510", "20");
    // Only the service reports remote control here; the panel was not locked through the flow. The
    // clicks therefore still reach the flow, which refuses each with a message.
    services.remoteActive = true;
    click("Image_Button4");
    click("Image_Button3");
    expectMessages({{kRemoteActive, statuscolor::kProgress}, {kRemoteActive, statuscolor::kProgress}});
    EXPECT_TRUE(services.moves.isEmpty());
    EXPECT_FALSE(services.calls.contains("RefreshDevicePosition"));
    EXPECT_FALSE(services.calls.contains("HomeDevice"));
}

TEST_F(ControlSetTest, RemoteStateShowsTheMarkerAndLocksPicturesAndFields)
{
    // Here the flow itself enters the remote state and the panel locks its parts, so clicks stop
    // at the widgets.
    flow.Action_RemoteControl_Enable();
    EXPECT_TRUE(shown("Label_Remote"));
    EXPECT_EQ(part<QLabel>("Label_Remote")->text(), "Remote");
    for (const char *name : kButtonPictures)
        EXPECT_FALSE(part(name)->isEnabled()) << name;
    EXPECT_FALSE(part("Edit1")->isEnabled());
    EXPECT_FALSE(part("Edit2")->isEnabled());
    // Locked fields still show what the client sent; only the operator is kept out.
    flow.SetRemoteInputs(InputMode::CwlFwhm, "510", "20");
    QTest::mouseClick(part("Edit1"), Qt::LeftButton);
    // A click empties an enabled field, so the text still being there shows that the click had no
    // effect.
    EXPECT_EQ(fieldText("Edit1"), "510");
    click("Image_Button4");
    click("Image_Button2");
    // Not even the refusal message appears, because the clicks never got as far as the flow.
    EXPECT_TRUE(services.calls.isEmpty());
    EXPECT_EQ(flow.inputMode(), InputMode::CwlFwhm);

    flow.Action_RemoteControl_Disable();
    EXPECT_FALSE(shown("Label_Remote"));
    for (const char *name : kButtonPictures)
        EXPECT_TRUE(part(name)->isEnabled()) << name;
    EXPECT_TRUE(part("Edit2")->isEnabled());
}

TEST_F(ControlSetTest, MarkerShowsTheRemoteStateAndReportsClicks)
{
    QSignalSpy markerClicks(&panel, &TForm_ControlSet::remoteMarkerClicked);
    struct Look {
        std::function<void()> action;
        bool shown;
        const char *text;
    };
    // The rows run in this order on one flow, so each starts from the state the row before it left
    // behind.
    const Look looks[] = {
        {[&] { flow.Action_RemoteControl_Enable(); }, true, "Remote"},
        {[&] { flow.Action_RemoteControl_Refuse(); }, true, "Remote off"},
        {[&] { flow.Action_RemoteControl_Disable(); }, false, ""},
    };
    for (const Look &look : looks) {
        // Clicks are counted for each row on its own, so the expected count stays at one.
        markerClicks.clear();
        look.action();
        SCOPED_TRACE(look.text);
        EXPECT_EQ(shown("Label_Remote"), look.shown);
        if (!look.shown)
            continue;
        EXPECT_EQ(part<QLabel>("Label_Remote")->text(), look.text);
        QTest::mouseClick(part("Label_Remote"), Qt::LeftButton);
        EXPECT_EQ(markerClicks.count(), 1);
    }
    // Refusing remote control shows a marker as enabling it does, but leaves the fields to the
    // operator.
    flow.Action_RemoteControl_Refuse();
    EXPECT_TRUE(part("Edit1")->isEnabled()) << "the operator has the instrument";
}

TEST_F(ControlSetTest, WithoutAnInstrumentEachFlowShowsItsNotReadyText)
{
    services.deviceOpen = false;
    click("Image_Button4");
    click("Image_Button3");
    // A device that is not ready is shown in the progress colour, not in the error colour.
    expectMessages({{kGoNotReady, statuscolor::kProgress}, {kResetNotReady, statuscolor::kProgress}});
    EXPECT_TRUE(services.replies.isEmpty());

    forgetCalls();
    flow.SetRemoteInputs(InputMode::SwLw, "500", "520");
    flow.Action_RemoteControl_Go(told());
    flow.Action_RemoteControl_Reset(told());
    // The reply begins with SETR because the inputs were set in edge mode; in CWL mode it begins
    // with SETC, as the next test shows. There is no error code for this case, so the code field
    // reads NONE.
    expectReplies({{"SETR FAIL", "NONE", kGoNotReady}, {"RESET FAIL", "NONE", kResetNotReady}});
    expectMessages({{kGoNotReady, statuscolor::kProgress}, {kResetNotReady, statuscolor::kProgress}});
    // The flow stops before it refreshes the position or takes the instrument, so there is no
    // EndDeviceOperation before the reply.
    EXPECT_EQ(services.calls, QStringList({"ShowStatusMessage", "TellReply", "ShowStatusMessage", "TellReply"}));
}

TEST_F(ControlSetTest, ARemoteGoTellsItsReplyOnceTheInstrumentIsFree)
{
    flow.SetRemoteInputs(InputMode::CwlFwhm, "512.46", "20");
    flow.Action_RemoteControl_Go(told());
    ASSERT_EQ(services.moves.size(), 1);
    // The flow moves to one decimal place: 512.46 becomes 512.5.
    EXPECT_EQ(services.moves[0].cwl, 512.5);
    expectReplies({{"SETC OK", "", ""}});
    // The same order as for an operator's Go, with the reply added after EndDeviceOperation. A
    // client that sends its next command as soon as it is answered then finds the instrument free.
    EXPECT_EQ(services.calls,
              QStringList({"RefreshDevicePosition", "TryBeginDeviceOperation", "ShowStatusMessage",
                           "MoveToSetting", "RecordMove", "ShowStatusMessage", "EndDeviceOperation",
                           "TellReply"}));
    EXPECT_EQ(lastMessage(), kGoDone);

    forgetCalls();
    flow.SetRemoteInputs(InputMode::SwLw, "500", "520");
    flow.Action_RemoteControl_Go(told());
    expectReplies({{"SETR OK", "", ""}});
    expectReleased();
}

TEST_F(ControlSetTest, ARemoteGoWhoseCheckFailsTellsOnlyTheChecksReply)
{
    // The centre would be (500.1 + 510.0) / 2 = 505.05, which needs a second decimal place, so the
    // check refuses the band.
    flow.SetRemoteInputs(InputMode::SwLw, "500.1", "510.0");
    flow.Action_RemoteControl_Go(told());
    expectReplies({{"SETR FAIL", "ERRSE17",
                    "The decimal place of ([LW]+[SW])/2 must be an even integer."}});
    // The message bar joins code and text with a colon, while the reply carries them as two
    // separate fields.
    EXPECT_EQ(lastMessage(), "ERRSE17 : The decimal place of ([LW]+[SW])/2 must be an even integer.");
    EXPECT_TRUE(services.moves.isEmpty());
    expectReleased();
}

TEST_F(ControlSetTest, AFailedMoveIsReportedAsErrdv04)
{
    // The positions still go out, since movePositions is unchanged; only the confirmation fails.
    // The device stays open, so the second half needs no new setup.
    services.moveAnswer = [](double, double) { return false; };
    enterBand("510", "20");
    click("Image_Button4");
    EXPECT_EQ(lastMessage(), "ERRDV04 : Failed to change wavelength and FWHM.");
    EXPECT_EQ(services.messages.last().colour, statuscolor::kError);
    expectReleased();

    forgetCalls();
    flow.SetRemoteInputs(InputMode::CwlFwhm, "510", "20");
    flow.Action_RemoteControl_Go(told());
    expectReplies({{"SETC FAIL", "ERRDV04", "Failed to change wavelength and FWHM."}});
    expectToldLast();
}

TEST_F(ControlSetTest, ResetHomesTheInstrument)
{
    bool pressedWhileWaiting = false;
    // As for Go, the pressed picture can be seen only during the first message, because homing is
    // answered before click() returns.
    services.onStatusMessage = [&](const narrowtext::Text &) {
        if (services.messages.size() == 1)
            pressedWhileWaiting = shown("Image_Button3_On");
    };
    click("Image_Button3");
    EXPECT_TRUE(pressedWhileWaiting);
    expectMessages({{kResetWait, statuscolor::kProgress}, {"Reset complete.", statuscolor::kSuccess}});
    EXPECT_TRUE(services.calls.contains("HomeDevice"));
    expectReleased();

    forgetCalls();
    flow.Action_RemoteControl_Reset(told());
    expectReplies({{"RESET OK", "", ""}});
    expectToldLast();
}

TEST_F(ControlSetTest, AFailedHomeIsReportedAsErrdv03)
{
    // The setting holds for both halves: the operator's Reset and the remote one fail in the same
    // way.
    services.homeSucceeds = false;
    click("Image_Button3");
    EXPECT_EQ(lastMessage(), "ERRDV03 : Reset failure.");
    EXPECT_EQ(services.messages.last().colour, statuscolor::kError);
    expectReleased();
    forgetCalls();
    flow.Action_RemoteControl_Reset(told());
    expectReplies({{"RESET FAIL", "ERRDV03", "Reset failure."}});
}

// Each outcome of Go and Reset goes to the record once, with who asked, the band as read and
// whether positions were sent; refusals before the flow starts (no instrument, busy) move
// nothing and are not recorded.
TEST_F(ControlSetTest, EveryMoveOfGoAndResetIsRecordedOnce)
{
    // Runs one action and hands back its record. The list is emptied first, so the count covers
    // this action alone; value(0) gives a default entry when nothing was recorded, so the checks
    // that follow still have something to read.
    const auto recorded = [this](auto act) {
        services.records.clear();
        act();
        EXPECT_EQ(services.records.size(), 1);
        return services.records.value(0);
    };

    MoveRecordEntry entry = recorded([this] {
        enterBand("510", "20");
        click("Image_Button4");
    });
    EXPECT_EQ(entry.source, MoveSource::Operator);
    EXPECT_EQ(entry.action, MoveAction::Set);
    ASSERT_TRUE(entry.band);
    // The four numbers are compared as one array: 510 and 20 as typed, and the edges 510 - 10 =
    // 500 and 510 + 10 = 520.
    EXPECT_EQ((std::array{entry.band->cwl, entry.band->fwhm, entry.band->sw, entry.band->lw}),
              (std::array{510.0, 20.0, 500.0, 520.0}));
    EXPECT_TRUE(entry.sentPositions.has_value());
    EXPECT_EQ(entry.errorCode, "");
    EXPECT_EQ(entry.message, kGoDone);

    entry = recorded([this] {
        flow.SetRemoteInputs(InputMode::SwLw, "500.1", "510.0");
        flow.Action_RemoteControl_Go(told());
    });
    EXPECT_EQ(entry.source, MoveSource::Remote);
    ASSERT_TRUE(entry.band) << "a refused band is recorded as it was read";
    EXPECT_EQ(entry.band->cwl, 505.05);
    // The check refused the band before any move was asked for, so no positions are recorded.
    EXPECT_FALSE(entry.sentPositions.has_value());
    EXPECT_EQ(entry.errorCode, "ERRSE17");
    EXPECT_EQ(entry.message, "The decimal place of ([LW]+[SW])/2 must be an even integer.");

    services.moveAnswer = [](double, double) { return false; };
    entry = recorded([this] {
        flow.SetRemoteInputs(InputMode::CwlFwhm, "510", "20");
        flow.Action_RemoteControl_Go(told());
    });
    // The positions went out and only the confirmation failed, so the record keeps them together
    // with the error code.
    EXPECT_TRUE(entry.sentPositions.has_value());
    EXPECT_EQ(entry.errorCode, "ERRDV04");

    services.homeSucceeds = false;
    entry = recorded([this] { click("Image_Button3"); });
    EXPECT_EQ(entry.action, MoveAction::Reset);
    // Reset goes to no band and sends no positions of its own, so both stay empty in the record.
    EXPECT_FALSE(entry.band);
    EXPECT_FALSE(entry.sentPositions.has_value());
    EXPECT_EQ(entry.errorCode, "ERRDV03");

    services.records.clear();
    // Two refusals follow: a Go while the instrument is busy, then a Reset while it is closed. The
    // busy flag is cleared in between so that the second is refused for the closed device alone.
    services.busy = true;
    click("Image_Button4");
    services.busy = false;
    services.deviceOpen = false;
    flow.Action_RemoteControl_Reset(told());
    EXPECT_TRUE(services.records.isEmpty());
}

TEST_F(ControlSetTest, RemoteInputsSetTheModeAndAreNotHeldToFiveCharacters)
{
    // Cut to five characters, the first text would read as 0.
    const narrowtext::Text longText = narrowtext::Text(9997, '0') + "510";
    flow.SetRemoteInputs(InputMode::SwLw, longText, "530");
    EXPECT_EQ(flow.inputMode(), InputMode::SwLw);
    EXPECT_TRUE(shown("Image_Button2_On"));
    EXPECT_EQ(fieldText("Edit1").size(), 10000);
    flow.Action_RemoteControl_Go(told());
    ASSERT_EQ(services.moves.size(), 1);
    // Centre and width come from the full text: (510 + 530) / 2 = 520 and 530 - 510 = 20.
    EXPECT_EQ(services.moves[0].cwl, 520.0);
    EXPECT_EQ(services.moves[0].fwhm, 20.0);

    // The operator's click empties the long text, and from then on the limit of five characters
    // holds again: of the seven digits typed, five remain.
    QTest::mouseClick(part("Edit1"), Qt::LeftButton);
    QTest::keyClicks(part("Edit1"), "5000000");
    EXPECT_EQ(fieldText("Edit1"), "50000");
}

// A client's text is shown whole; the operator may then shorten it, but never type it longer
// than five characters.
TEST_F(ControlSetTest, TypingAfterARemoteTextKeepsToFiveCharacters)
{
    flow.SetRemoteInputs(InputMode::CwlFwhm, "512.55", "20");
    EXPECT_EQ(fieldText("Edit1"), "512.55");
    QLineEdit *edit = part<QLineEdit>("Edit1");
    // The focus is set without a click, since a click would empty the field and the remote text
    // would be gone.
    edit->setFocus(Qt::TabFocusReason);
    QTest::keyClick(edit, Qt::Key_End);
    // The field already holds six characters, more than the operator may type, so the added digits
    // are refused and the remote text is not cut either.
    QTest::keyClicks(edit, "789");
    EXPECT_EQ(fieldText("Edit1"), "512.55");
    // The flow keeps its own copy of the text, which must agree with the field both when typing is
    // refused and when the text is shortened.
    EXPECT_EQ(flow.inputText(0), "512.55");
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClicks(edit, "9");
    EXPECT_EQ(fieldText("Edit1"), "512.55") << "nor in front";

    // Shortening is allowed: one Backspace turns 512.55 into 512.5. That is five characters, so
    // the 7 typed next is refused because the field is full.
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(fieldText("Edit1"), "512.5");
    EXPECT_EQ(flow.inputText(0), "512.5");
    QTest::keyClicks(edit, "7");
    EXPECT_EQ(fieldText("Edit1"), "512.5");
    EXPECT_EQ(edit->maxLength(), 5);

    flow.Action_RemoteControl_Go(told());
    ASSERT_EQ(services.moves.size(), 1);
    EXPECT_EQ(services.moves[0].cwl, 512.5) << "the text the flow holds is the one checked";
}

// Whatever a client sends, the instrument moves only to a cell of the table.
TEST_F(ControlSetTest, HostileRemoteTextsGiveACodedMessageOrAMoveInsideTheTable)
{
    // The last four texts are ordinary numbers, so that some pairs make a valid band, such as 510
    // with 20 in CWL mode or 500 with 520 in edge mode. With 13 texts, both modes together give 2
    // * 13 * 13 = 338 runs.
    const narrowtext::Text hostile[] = {
        "", "-1", "1e308", "nan", "inf", "510,0", "\xA1\xC3", "\xFF\xFE", narrowtext::Text(10000, 'x'),
        "510", "20", "500", "520",
    };
    for (const InputMode mode : {InputMode::CwlFwhm, InputMode::SwLw}) {
        for (const auto &first : hostile) {
            for (const auto &second : hostile) {
                forgetCalls();
                // forgetCalls() does not empty `moves`, and the branch below tells a refused pair
                // from an accepted one by this list.
                services.moves.clear();
                flow.SetRemoteInputs(mode, first, second);
                flow.Action_RemoteControl_Go(told());
                ASSERT_EQ(services.replies.size(), 1);
                if (services.moves.isEmpty()) {
                    // A refused pair must come back with a code from the input check, not with a
                    // device error or with none.
                    EXPECT_TRUE(services.replies[0].errorCode.startsWith("ERRSE"));
                    continue;
                }
                const auto &move = services.moves[0];
                // A pair that moved must name a centre the table holds, and that centre must lie
                // between the lowest and highest one the table allows for the width.
                EXPECT_TRUE(calibration.table.CalHasCwl(move.cwl));
                EXPECT_GE(calibration.table.CalMaxCwlForFwhm(move.fwhm), move.cwl);
                EXPECT_LE(calibration.table.CalMinCwlForFwhm(move.fwhm), move.cwl);
            }
        }
    }
    EXPECT_FALSE(services.busy);
}

namespace {

// A keyboard path through the panel: the mode, the band typed, the widget that has the focus
// and the key pressed there; then the move and the last message expected.
struct KeyboardPath {
    const char *name;
    InputMode mode;
    const char *first;
    const char *second;
    // Object name of the widget that gets the key. For a button this is the _Off picture, the one
    // shown while the button is released.
    const char *focused;
    Qt::Key key;
    bool moves;
    narrowtext::Text message;
};

}

TEST_F(ControlSetTest, EnterInAFieldIsGoAndSpaceOrEnterPressTheFocusedButton)
{
    const KeyboardPath paths[] = {
        {"Enter in the second field, CWL mode", InputMode::CwlFwhm, "510", "20", "Edit2", Qt::Key_Return, true, kGoDone},
        {"Enter in the first field, edge mode", InputMode::SwLw, "500", "520", "Edit1", Qt::Key_Enter, true, kGoDone},
        {"Enter on a bad band shows the check", InputMode::CwlFwhm, "510", "4", "Edit2", Qt::Key_Return, false,
         "ERRSE05 : Out of range. Please set [FWHM] \xA1\xC3 5.0"},
        {"Space on Go", InputMode::CwlFwhm, "510", "20", "Image_Button4_Off", Qt::Key_Space, true, kGoDone},
        {"Space on Reset", InputMode::CwlFwhm, "", "", "Image_Button3_Off", Qt::Key_Space, false, "Reset complete."},
        {"Enter on Reset", InputMode::CwlFwhm, "", "", "Image_Button3_Off", Qt::Key_Return, false, "Reset complete."},
    };
    for (const KeyboardPath &path : paths) {
        SCOPED_TRACE(path.name);
        // Choosing a mode empties both fields even when the mode stays the same, so no path starts
        // with the text of the one before it.
        click(path.mode == InputMode::SwLw ? "Image_Button2" : "Image_Button1");
        // A path without a first text leaves the fields alone; Reset needs no band.
        if (*path.first)
            enterBand(QString::fromLatin1(path.first), QString::fromLatin1(path.second));
        forgetCalls();
        // Cleared for each path, because the check below expects one move or none from this key
        // press alone.
        services.moves.clear();
        QTest::keyClick(part(path.focused), path.key);
        EXPECT_EQ(services.moves.size(), path.moves ? 1 : 0);
        EXPECT_EQ(lastMessage(), path.message);
        // The Reset paths are known by their message: homing must happen for those and for no
        // other path.
        EXPECT_EQ(services.calls.contains("HomeDevice"), QByteArray(path.message) == "Reset complete.");
        expectReleased();
    }
}

TEST_F(ControlSetTest, TabWalksModeButtonsFieldsResetAndGoInReadingOrderWithAVisibleFocus)
{
    // Keyboard focus and its drawing depend on the window being active, so the test waits for that
    // before it looks at either.
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    // Taken before the walk reaches Reset, as the picture to compare with once Reset has the
    // focus.
    const QPixmap unfocused = part("Image_Button3_Off")->grab();
    part("Image_Button1_On")->setFocus(Qt::TabFocusReason);
    QStringList visited{panel.focusWidget()->objectName()};
    // Five steps from the first button give the six names below; the starting widget is already in
    // the list.
    for (int step = 0; step < 5; ++step) {
        QTest::keyClick(panel.focusWidget(), Qt::Key_Tab);
        visited << panel.focusWidget()->objectName();
    }
    EXPECT_EQ(visited, (QStringList{"Image_Button1_On", "Image_Button2_Off", "Edit1", "Edit2", "Image_Button3_Off",
                                    "Image_Button4_Off"}));
    // One step back goes from Go to Reset, the button whose unfocused picture was kept.
    QTest::keyClick(panel.focusWidget(), Qt::Key_Backtab);
    ASSERT_EQ(panel.focusWidget()->objectName(), "Image_Button3_Off");
    EXPECT_NE(part("Image_Button3_Off")->grab().toImage(), unfocused.toImage()) << "the focus is drawn";

    // Choosing the other mode from the keyboard keeps the focus on the mode button now shown.
    part("Image_Button2_Off")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(panel.focusWidget(), Qt::Key_Space);
    EXPECT_EQ(flow.inputMode(), InputMode::SwLw);
    EXPECT_EQ(panel.focusWidget()->objectName(), "Image_Button2_On");
}

// The filter is left its settle time after the instrument confirmed the move; only then is the
// move answered, and the record says when. With none, the answer comes as it always did.
TEST_F(ControlSetTest, GoIsAnsweredOnceTheSettleTimeAfterTheConfirmationHasPassed)
{
    // With no settle time the reply must be there when the call returns; with 120 ms it must still
    // be missing then.
    const struct {
        int settleMs;
        bool answeredAtOnce;
    } cases[] = {{0, true}, {120, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.settleMs);
        forgetCalls();
        // The record is counted for each case on its own, and forgetCalls() leaves this list
        // alone.
        services.records.clear();
        services.settleMs = c.settleMs;
        flow.SetRemoteInputs(InputMode::CwlFwhm, "510", "20");
        flow.Action_RemoteControl_Go(told());
        // The fake confirms the move before Action_RemoteControl_Go() returns, so only the settle
        // time can hold the reply back.
        EXPECT_EQ(services.replies.isEmpty(), !c.answeredAtOnce);
        if (!c.answeredAtOnce) {
            EXPECT_TRUE(services.busy) << "the flow holds the instrument while it settles";
            EXPECT_TRUE(shown("Image_Button4_On"));
            // The settle time can pass only while events are processed, so the test runs them
            // until the reply arrives.
            ASSERT_TRUE(testsupport::waitUntil([&] { return !services.replies.isEmpty(); }));
        }
        EXPECT_EQ(services.lastReply(), (RemoteReply{"SETC OK", "", ""}));
        expectToldLast();
        ASSERT_EQ(services.records.size(), 1);
        const MoveRecordEntry &move = services.records.first();
        // Both times are optional and are read through below, so the case stops here when either
        // is missing.
        ASSERT_TRUE(move.confirmedAtUs && move.settledAtUs);
        // The record counts in microseconds and the setting in milliseconds: 120 ms asks for a gap
        // of at least 120000.
        EXPECT_GE(*move.settledAtUs - *move.confirmedAtUs, std::int64_t(c.settleMs) * 1000);
        expectReleased();
    }
}
