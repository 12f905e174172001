/*
 * Sends key presses to whichever control holds the focus and checks where the focus, the selected
 * tab and the opacity end up. Each test calls open(), which writes the settings, builds the window
 * and makes it active, since key presses need a focused control in an active window. walk() and
 * walkBack() turn the Tab order into lists of control names, compared with lists put together from
 * the title row, the selected tab and the shown panel. A test that lets a dialog or a minimised
 * state take the keyboard away has to activate the window again before it goes on.
 */
#include "app/RemoteTakeBack.h"
#include "app/Unit_FormMain.h"
#include "calibration/viewer/Unit_FormCalData.h"
#include "tests/app/AppTestSupport.h"
#include "tests/remote/TestClient.h"

#include "tests/support/WaitUntil.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace apptest;

namespace {

// The first name is the opacity knob, where walk() starts, so the expected walks begin with this
// row.
const QStringList kTitleRow{"Image_Slide_Button", "Image_Title_Button1", "Image_Title_Button2"};

// The window without an instrument, its remote control on a port of its own.
class KeyboardWalkTest : public ::testing::Test {
protected:
    // The members are initialised before this body runs, so the folders and the port are ready to
    // be copied into the options.
    KeyboardWalkTest()
    {
        options.dataDir = data.path();
        options.serialDir = serial.path();
        options.remotePort = port;
    }

    // The settings are written before the window is built, so that it finds them at its start. The
    // DebugMode line goes at the very end and so belongs to the last section that settingsWith()
    // wrote.
    void open(bool debugMode = false)
    {
        writeSettings(data.path(), settingsWith("COM1", "Razir FM Ver1.0") + (debugMode ? "DebugMode=1\r\n" : ""));
        window = std::make_unique<TForm_Main>(options);
        window->show();
        activate();
    }

    // The desktop gives the window back the keyboard, as it does once a dialog over it closed.
    void activate() const
    {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Both panels have an Edit1 and an Image_Button3_Off, so such a name needs its panel; a null
    // panel searches the whole window. The result is null when the panel or the part is not found.
    QWidget *part(const char *panel, const char *name) const
    {
        const QWidget *owner = panel ? window->findChild<QWidget *>(QString::fromLatin1(panel)) : window.get();
        return owner ? owner->findChild<QWidget *>(QString::fromLatin1(name)) : nullptr;
    }

    // The focused control, named after its panel where two panels have one of that name.
    static QString focused()
    {
        const QWidget *widget = QApplication::focusWidget();
        if (!widget)
            return QStringLiteral("(nothing)");
        // The climb starts at the parent and stops at the first panel met: Edit1 inside
        // TForm_ControlScan becomes "scan:Edit1", while a tab, with neither panel above it, keeps
        // its bare name.
        for (const QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
            if (up->objectName() == QLatin1String("TForm_ControlSet"))
                return QStringLiteral("set:") + widget->objectName();
            if (up->objectName() == QLatin1String("TForm_ControlScan"))
                return QStringLiteral("scan:") + widget->objectName();
        }
        return widget->objectName();
    }

    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The focused control is looked up again for each press, because the press before may have
        // moved the focus. A failed ASSERT leaves only this function; the calling test is marked
        // as failed but runs on.
        QWidget *target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr) << "nothing has the focus";
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }

    // Tab from the opacity knob until the focus is back on it: every control passed on the way.
    QStringList walk() const
    {
        part(nullptr, "Image_Slide_Button")->setFocus(Qt::TabFocusReason);
        QStringList visited{focused()};
        // The knob is listed once, at the front, and the return to it ends the walk. Fifty steps
        // bound the loop: if the focus is caught elsewhere, the extra last entry makes the
        // comparison fail instead of the test hanging.
        for (int step = 0; step < 50; ++step) {
            press(Qt::Key_Tab);
            if (focused() == visited.first())
                return visited;
            visited << focused();
        }
        return visited << QStringLiteral("(never back to the knob)");
    }

    // Shift+Tab from the knob round to it again, in the order the walk forward would pass them.
    QStringList walkBack() const
    {
        part(nullptr, "Image_Slide_Button")->setFocus(Qt::TabFocusReason);
        const QString start = focused();
        QStringList passed;
        for (int step = 0; step < 50; ++step) {
            // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, so both are sent.
            press(Qt::Key_Backtab, Qt::ShiftModifier);
            if (focused() == start)
                break;
            // Prepending undoes the backward order: from a knob followed by A and B, Shift+Tab
            // meets B, then A, and the list becomes A, B. With the knob put in front it equals the
            // forward walk.
            passed.prepend(focused());
        }
        return QStringList{start} + passed;
    }

    QTemporaryDir data;
    SerialFolder serial;
    const quint16 port = freePort();
    AppOptions options;
    // Declared last and so destroyed first, while the folders it was given still exist.
    std::unique_ptr<TForm_Main> window;
};

// The tab row is one stop, the selected tab, as in a tab bar.
QStringList tabs(int selected)
{
    // Tab indexes count from 0 and the names from 1: tabs(0) is "Image_Tab1_On".
    return {QStringLiteral("Image_Tab%1_On").arg(selected + 1)};
}

}

// The walk the operator takes: the title row, the tabs, then the shown panel in reading order,
// its "Remote" marker first while it shows; Space on the marker takes the instrument back.
TEST_F(KeyboardWalkTest, TabWalksTheWholeWindowInReadingOrderOnEveryTab)
{
    ASSERT_NE(port, 0);
    open();
    const QStringList setPanel{"set:Image_Button1_On", "set:Image_Button2_Off", "set:Edit1", "set:Edit2",
                               "set:Image_Button3_Off", "set:Image_Button4_Off"};
    const QStringList scanPanel{"scan:Edit1", "scan:Edit2", "scan:Edit3", "scan:Edit4", "scan:Edit5",
                                "scan:Image_Button3_Off", "scan:Image_Button4_Off", "scan:Image_ListButton"};
    EXPECT_EQ(walk(), kTitleRow + tabs(0) + setPanel);
    EXPECT_EQ(walkBack(), walk()) << "Shift+Tab takes the same way back";

    TestClient client;
    ASSERT_TRUE(client.connectTo(port));
    // The client's connection can stand before the window has taken notice of it, so the window's
    // own state is waited for.
    ASSERT_TRUE(testsupport::waitUntil([&] { return window->IsRemoteControlActive(); }, 10000));
    EXPECT_EQ(walk(), kTitleRow + tabs(0) + QStringList{"set:Label_Remote"}) << "the panel's controls are locked";

    part("TForm_ControlSet", "Label_Remote")->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    // The key press returns while the question is still open, which is why its Yes button can be
    // clicked from here.
    QMessageBox *question = window->RemoteControlTakeBack().question();
    ASSERT_NE(question, nullptr);
    question->button(QMessageBox::Yes)->click();
    EXPECT_TRUE(client.waitClosed());
    // The question has to be gone before activate(), or it could still hold the keyboard that the
    // next walk needs.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !window->RemoteControlTakeBack().question(); }));
    activate();
    ASSERT_EQ(static_cast<QLabel *>(part("TForm_ControlSet", "Label_Remote"))->text(), "Remote off");
    EXPECT_EQ(messageText(*window), "Remote control taken back. Clients are turned away until you allow them again.");
    // The marker stays after the take-back, now reading "Remote off", and the panel's controls are
    // unlocked again, so the walk has both.
    EXPECT_EQ(walk(), kTitleRow + tabs(0) + QStringList{"set:Label_Remote"} + setPanel);

    part(nullptr, "Image_Tab1_On")->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Right);
    EXPECT_EQ(window->TabIndex(), 1);
    EXPECT_EQ(focused(), "Image_Tab2_On") << "the focus goes with the arrow";
    EXPECT_EQ(walk(), kTitleRow + tabs(1) + QStringList{"scan:Label_Remote"} + scanPanel);

    press(Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(window->TabIndex(), 2);
    EXPECT_EQ(walk(), kTitleRow + tabs(2)) << "the help screen has no control";

    // A tab has two pictures, _Off while unselected and _On while selected. The click lands on the
    // first, and the focus must end on the second, which replaces it.
    QTest::mouseClick(part(nullptr, "Image_Tab1_Off"), Qt::LeftButton);
    EXPECT_EQ(window->TabIndex(), 0);
    EXPECT_EQ(focused(), "Image_Tab1_On") << "the focus goes to the tab, now selected";
}

// However the tab is chosen, and wherever the focus was, it goes to the chosen tab, and the shown
// panel's first control is one Tab away: never the opacity knob, whose arrow keys dim the window.
TEST_F(KeyboardWalkTest, AfterATabIsChosenTheFocusIsOnItAndThePanelOneTabAway)
{
    open();
    // Each case holds a way to choose a tab, the tab it leads to from tab 0, and the stop one Tab
    // further. Ctrl+Shift+Tab goes backward from tab 0 round to tab 2, the help screen, which has
    // no control, so the next stop is the knob again.
    const struct {
        const char *how;
        std::function<void()> choose;
        int tab;
        QString next;
    } cases[] = {
        {"a click", [this] { QTest::mouseClick(part(nullptr, "Image_Tab2_Off"), Qt::LeftButton); }, 1, "scan:Edit1"},
        {"Ctrl+Tab", [] { press(Qt::Key_Tab, Qt::ControlModifier); }, 1, "scan:Edit1"},
        {"Ctrl+Shift+Tab", [] { press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier); }, 2,
         "Image_Slide_Button"},
        {"Ctrl+1", [] { press(Qt::Key_1, Qt::ControlModifier); }, 0, "set:Image_Button1_On"},
        {"Ctrl+2", [] { press(Qt::Key_2, Qt::ControlModifier); }, 1, "scan:Edit1"},
    };
    for (const auto &step : cases) {
        SCOPED_TRACE(step.how);
        // Every case starts from the same state, tab 0 with the focus in an edit field. Ctrl+1
        // therefore chooses the tab already selected, and must still take the focus out of the
        // field.
        window->SelectTab(0);
        part("TForm_ControlSet", "Edit1")->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(focused(), "set:Edit1");
        step.choose();
        ASSERT_EQ(window->TabIndex(), step.tab);
        EXPECT_EQ(focused(), QStringLiteral("Image_Tab%1_On").arg(step.tab + 1));
        press(Qt::Key_Tab);
        EXPECT_EQ(focused(), step.next);
    }
}

TEST_F(KeyboardWalkTest, TabKeysSwitchTabsRoundTheRowFromAnywhere)
{
    open();
    part("TForm_ControlSet", "Edit1")->setFocus(Qt::TabFocusReason);
    // The steps build on each other, and the last column is the tab after each: Ctrl+Tab goes 0,
    // 1, 2 and round to 0, and Ctrl+Shift+Tab from there goes back to 2. The second Ctrl+2 checks
    // that choosing the selected tab again leaves it selected.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        int tab;
    } steps[] = {
        {Qt::Key_Tab, Qt::ControlModifier, 1},
        {Qt::Key_Tab, Qt::ControlModifier, 2},
        {Qt::Key_Tab, Qt::ControlModifier, 0},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 2},
        {Qt::Key_PageUp, Qt::ControlModifier, 1},
        {Qt::Key_PageDown, Qt::ControlModifier, 2},
        {Qt::Key_1, Qt::ControlModifier, 0},
        {Qt::Key_2, Qt::ControlModifier, 1},
        {Qt::Key_2, Qt::ControlModifier, 1},
        {Qt::Key_3, Qt::ControlModifier, 2},
    };
    for (const auto &step : steps) {
        press(step.key, step.modifiers);
        EXPECT_EQ(window->TabIndex(), step.tab)
            << QKeySequence(QKeyCombination(step.modifiers, Qt::Key(step.key))).toString().toStdString();
    }
    part(nullptr, "Image_Tab3_On")->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Right);
    EXPECT_EQ(window->TabIndex(), 0) << "round the row";
    // This press needs the focus to have followed the first arrow to the first tab; from there
    // Left goes round to the last.
    press(Qt::Key_Left);
    EXPECT_EQ(window->TabIndex(), 2);
    EXPECT_EQ(focused(), "Image_Tab3_On");
}

TEST_F(KeyboardWalkTest, ArrowsHomeAndEndMoveTheOpacityKnob)
{
    open();
    part(nullptr, "Image_Slide_Button")->setFocus(Qt::TabFocusReason);
    // The knob starts at 255 and an arrow changes the alpha by 16: 255 - 16 = 239, then 223. Home
    // and End go to the limits 127 and 255, where a further arrow outward changes nothing.
    const struct {
        int key;
        int alpha;
    } steps[] = {{Qt::Key_Left, 239}, {Qt::Key_Down, 223}, {Qt::Key_Home, 127}, {Qt::Key_Left, 127},
                 {Qt::Key_Up, 143},   {Qt::Key_Right, 159}, {Qt::Key_End, 255},  {Qt::Key_Right, 255}};
    for (const auto &step : steps) {
        press(step.key);
        EXPECT_EQ(window->AlphaBlendValue(), step.alpha) << QKeySequence(Qt::Key(step.key)).toString().toStdString();
        // One alpha step is 1/255, about 0.0039, so a tolerance of 0.002 still tells neighbouring
        // values apart.
        EXPECT_NEAR(window->windowOpacity(), step.alpha / 255.0, 0.002);
    }
    EXPECT_EQ(focused(), "Image_Slide_Button");
}

TEST_F(KeyboardWalkTest, InDebugModeTheMessageBarEndsTheWalkAndEnterOpensTheViewer)
{
    open(true);
    const QStringList walked = walk();
    // last() must not be called on an empty list.
    ASSERT_FALSE(walked.isEmpty());
    EXPECT_EQ(walked.last(), "Image_Message_Base");
    part(nullptr, "Image_Message_Base")->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    ASSERT_NE(window->CalibrationViewer(), nullptr);
    EXPECT_TRUE(window->CalibrationViewer()->isVisible());
}

TEST_F(KeyboardWalkTest, SpaceOnMinimiseAndCloseDoesWhatTheirClickDoes)
{
    open();
    part(nullptr, "Image_Title_Button1")->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    EXPECT_TRUE(window->isMinimized());

    // A minimised window does not have the keyboard, so it is restored and made active before the
    // next key.
    window->showNormal();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    part(nullptr, "Image_Title_Button2")->setFocus(Qt::TabFocusReason);
    // Key_Enter is the keypad's key; the test of the message bar uses Key_Return, the main one.
    press(Qt::Key_Enter);
    EXPECT_TRUE(window->IsClosing());
    EXPECT_TRUE(testsupport::waitUntil([&] { return !window->isVisible(); }, 10000));
}
