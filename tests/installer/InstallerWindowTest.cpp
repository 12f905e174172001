/*
 * Checks how the installer window looks and how it reacts to the mouse, and then the real message
 * boxes. The window tests compare its geometry, find its click areas by object name, examine the
 * painted pixels and send mouse events, with the medium's event list showing whether anything was
 * started. The message boxes are tested apart from the window: a timer answers each box while the
 * test waits for its callback.
 */
#include "installer/InstallerConstants.h"
#include "installer/MessageBoxMessages.h"
#include "installer/ProcessPackageStarter.h"
#include "installer/Unit_FormMain.h"
#include "tests/installer/ScriptedMedium.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QTimer>

#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

using installer::TForm_Main;

namespace {

// A shown window on an empty medium, so an installation started here ends at once with "error".
// The form uses the members declared before it and must stay the last of them.
struct Window {
    Window() : messages(medium), form(starter, messages, medium.folder()) { form.show(); }

    // Gives null for an unknown name, which the geometry test checks before it uses the widget.
    QWidget *child(const char *name) const { return form.findChild<QWidget *>(name); }

    ScriptedMedium medium;
    installer::ProcessPackageStarter starter;
    RecordingMessages messages;
    TForm_Main form;
};

// Runs from 0 for black to 255 for white, whatever the hue.
int lightness(QRgb pixel)
{
    return QColor(pixel).lightness();
}

}

TEST(InstallerWindowTest, IsABorderlessFixedWindowCentredOnTheScreen)
{
    Window window;
    const TForm_Main &form = window.form;

    EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(form.size(), QSize(557, 346));
    // Equal limits are what keep the window from being resized.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_EQ(form.windowTitle(), "Zevurer-Oviv v1.0 Installer");
    EXPECT_FALSE(form.windowIcon().isNull());
    // QRect::center() rounds to whole pixels, so a window centred as well as possible may still be
    // one pixel off.
    const QPoint offCentre = form.geometry().center() - form.screen()->availableGeometry().center();
    EXPECT_LE(offCentre.manhattanLength(), 1);
}

TEST(InstallerWindowTest, ClickAreasLieWhereTheArtworkShowsThem)
{
    Window window;
    // Written out as numbers instead of taken from the installer's constants, so that a change to
    // those is noticed here.
    const struct {
        const char *name;
        QRect geometry;
    } areas[] = {
        {"Image_Main", QRect(0, 0, 557, 346)},
        {"Image_Button1", QRect(68, 183, 420, 30)},
        {"Image_ButtonExit", QRect(458, 258, 30, 24)},
    };
    for (const auto &area : areas) {
        const QWidget *widget = window.child(area.name);
        ASSERT_NE(widget, nullptr) << area.name;
        EXPECT_EQ(widget->geometry(), area.geometry) << area.name;
    }
    EXPECT_EQ(window.child("Image_Button1")->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(window.child("Image_ButtonExit")->cursor().shape(), Qt::PointingHandCursor);
    // Image_Main covers the whole window, so finding the buttons at these points proves that they
    // lie in front of it and receive the clicks.
    EXPECT_EQ(window.form.childAt(installer::kInstallArea.center()), window.child("Image_Button1"));
    EXPECT_EQ(window.form.childAt(installer::kExitArea.center()), window.child("Image_ButtonExit"));
}

// The painted install bar is dark with light lettering, "Exit" is light on the ground, and the
// two click areas sit on them.
TEST(InstallerWindowTest, BackgroundShowsTheInstallBarAndExitUnderTheirClickAreas)
{
    Window window;
    const QImage picture = window.form.grab().toImage();
    // The loops below use window coordinates as pixel positions, which holds only if the picture
    // has exactly the window's size.
    ASSERT_EQ(picture.size(), QSize(557, 346));

    // QRect's bottom() and right() still belong to the rectangle, hence the comparisons with <=.
    auto countIn = [&](const QRect &area, auto test) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += test(lightness(picture.pixel(x, y))) ? 1 : 0;
        return count;
    };
    // The margin keeps the edges of the bar out of the count. An area of 420 by 30 leaves 404 by
    // 24, or 9696 pixels, of which more than 4848 must be dark.
    const QRect bar = installer::kInstallArea.adjusted(8, 3, -8, -3);
    const int barPixels = bar.width() * bar.height();
    EXPECT_GT(countIn(bar, [](int l) { return l < 30; }), barPixels / 2);
    EXPECT_GT(countIn(bar, [](int l) { return l > 180; }), 50);
    EXPECT_GT(countIn(installer::kExitArea, [](int l) { return l > 180; }), 20);
    // A strip of the same size directly above. Having no light pixel there shows that the
    // lettering does not stick out of the top of its click area.
    const QRect aboveExit = installer::kExitArea.translated(0, -installer::kExitArea.height());
    EXPECT_EQ(countIn(aboveExit, [](int l) { return l > 180; }), 0);

    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            colours.insert(picture.pixel(x, y));
    // A plain fill or a missing picture would give only a few colours.
    EXPECT_GT(colours.size(), 100);
}

TEST(InstallerWindowTest, ExitClickClosesTheWindow)
{
    Window window;
    QTest::mouseClick(window.child("Image_ButtonExit"), Qt::LeftButton);
    EXPECT_FALSE(window.form.isVisible());
    // Leaving this way starts no package and shows no message.
    EXPECT_TRUE(window.medium.events().isEmpty());
}

TEST(InstallerWindowTest, OnlyALeftClickWithinTheInstallAreaStartsTheInstallation)
{
    Window window;
    QWidget *install = window.child("Image_Button1");
    // Three gestures that must not count as a click: a release without a press, a press that is
    // released outside the area, and a click with the right button.
    QTest::mouseRelease(install, Qt::LeftButton);
    QTest::mousePress(install, Qt::LeftButton);
    QTest::mouseRelease(install, Qt::LeftButton, {}, QPoint(-5, -5));
    QTest::mouseClick(install, Qt::RightButton);
    EXPECT_TRUE(window.medium.events().isEmpty());

    QTest::mouseClick(install, Qt::LeftButton);
    // Read without waiting, since the missing driver setup is reported while the click is handled.
    EXPECT_EQ(window.medium.events(), QStringList({"error"}));
}

namespace {

struct BoxSeen {
    QString title;
    QString text;
    // Differs from the NoIcon that the test expects, so a box that was never seen cannot pass for
    // a correct one.
    QMessageBox::Icon icon = QMessageBox::Warning;
    QMessageBox::StandardButtons buttons;
    QWidget *parent = nullptr;
};

// Shows a box through the given call, answers it with OK once it is on the screen and waits
// until it told it was dismissed.
BoxSeen answerBox(const std::function<void(bool &dismissed)> &show)
{
    BoxSeen seen;
    QTimer answerer;
    // Polling works whether the call returns at once or runs an event loop of its own until the
    // box is closed. Ticks before the box is visible do nothing.
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Copied before the click, because the box may no longer exist once it has been answered.
        seen = {box->windowTitle(), box->text(), box->icon(), box->standardButtons(), box->parentWidget()};
        box->button(QMessageBox::Ok)->click();
    });
    answerer.start(10);
    bool dismissed = false;
    show(dismissed);
    // The answer alone is not enough: the callback must also have been called, and it writes to a
    // local variable that has to live until then.
    testsupport::waitUntil([&] { return dismissed; }, 10000);
    return seen;
}

}

TEST(InstallerWindowTest, MessageBoxesCarryTheirCaptionTextAndOnlyAnOkButton)
{
    installer::MessageBoxMessages messages;
    QWidget owner;
    owner.show();

    const BoxSeen error = answerBox([&](bool &dismissed) { messages.showInstallError(&owner, [&] { dismissed = true; }); });
    EXPECT_EQ(error.title, "Error");
    EXPECT_EQ(error.text, "There is a problem with this installer, Please download again and try installing.");
    EXPECT_EQ(error.icon, QMessageBox::NoIcon);
    EXPECT_EQ(error.buttons, QMessageBox::Ok);
    // Having the window as its parent is what ties the box to it.
    EXPECT_EQ(error.parent, &owner);

    const BoxSeen success =
        answerBox([&](bool &dismissed) { messages.showInstallSuccess(&owner, [&] { dismissed = true; }); });
    EXPECT_EQ(success.title, "Success");
    EXPECT_EQ(success.text, "Zevurer-Oviv S/W is successfully installed.");
    EXPECT_EQ(success.icon, QMessageBox::NoIcon);
    EXPECT_EQ(success.buttons, QMessageBox::Ok);
}
