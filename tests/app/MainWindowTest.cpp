/*
 * Opens the main window on a temporary data folder and serial folder, and checks its layout,
 * opacity knob, tabs, message bar, port search, notices and closing. Settings and options have to
 * be in place before open() builds the window, so a test with several cases changes them only
 * after window.reset(). The serial folder is either empty or links port names to SilentPort
 * objects, so the search never ends with an open device. What a direct call or a click does is
 * checked at once, while the work of the window's own timers is waited for with waitUntil().
 */
#include "app/artwork/Artwork.h"
#include "app/artwork/HelpText.h"
#include "app/Unit_FormMain.h"
#include "calibration/viewer/Unit_FormCalData.h"
#include "common/StatusColors.h"
#include "remote/RemoteProtocol.h"
#include "tests/app/AppTestSupport.h"

#include "tests/support/WaitUntil.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPointer>
#include <QTcpServer>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <optional>
#include <vector>

using namespace apptest;

namespace {

// A part's object name and its expected rectangle as x, y, width and height, measured from the
// window's corner even for a part that lies inside a panel.
struct Place {
    const char *name;
    QRect place;
};

// Window coordinates of every part with a fixed place.
const Place kPlaces[] = {
    {"Panel_Title", {0, 0, 910, 60}},          {"Image_Title_Base", {0, 0, 910, 60}},
    {"Image_Title_Button1", {776, 2, 40, 40}}, {"Image_Title_Button2", {836, 2, 40, 40}},
    {"Image_Slide_Base", {560, 10, 120, 27}},  {"Image_Slide_Button", {638, 9, 29, 29}},
    {"Panel_TabControl", {0, 64, 910, 48}},    {"Image_Tab1_On", {32, 72, 140, 40}},
    {"Image_Tab1_Off", {32, 72, 140, 40}},     {"Image_Tab2_On", {172, 72, 140, 40}},
    {"Image_Tab2_Off", {172, 72, 140, 40}},    {"Image_Tab3_On", {312, 72, 140, 40}},
    {"Image_Tab3_Off", {312, 72, 140, 40}},    {"Panel_Main", {0, 112, 910, 242}},
    {"Panel_View", {0, 368, 910, 170}},        {"Panel_Message", {0, 554, 910, 70}},
    {"Image_Message_Base", {0, 554, 910, 70}}, {"Label_Message", {64, 574, 704, 28}},
    {"TForm_ControlSet", {0, 112, 910, 242}},  {"TForm_ControlScan", {0, 112, 910, 242}},
    {"TForm_ControlHelp", {0, 112, 910, 426}}, {"TForm_ControlView", {0, 368, 910, 170}},
};

class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest()
    {
        // The C locale keeps texts that depend on the default locale the same on every machine.
        // The setting holds for the whole process, not only for this test.
        QLocale::setDefault(QLocale::c());
        options.dataDir = data.path();
        options.serialDir = serial.path();
    }
    // The event loop is not run here, so a test can look at the opening state before the window's
    // timers change it.
    void open()
    {
        window = std::make_unique<TForm_Main>(options);
        window->show();
    }
    // A missing part is reported by its name before null is returned; the callers use the pointer
    // without a check, so that message tells which name was wrong.
    QWidget *part(const char *name) const
    {
        QWidget *widget = window->findChild<QWidget *>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QRect placeOf(const char *name) const
    {
        QWidget *widget = part(name);
        // A widget's own position is relative to its parent, so the corner is mapped to the window
        // to match the rectangles in kPlaces.
        return QRect(widget->mapTo(window.get(), QPoint(0, 0)), widget->size());
    }
    // isVisibleTo() counts a part inside a hidden panel as hidden, and does not depend on the
    // window itself being on the screen.
    bool shown(const char *name) const { return part(name)->isVisibleTo(window.get()); }
    // The point (10, 10) lies inside both a tab of 140 by 40 pixels and a title button of 40 by
    // 40.
    void click(const char *name) const { QTest::mouseClick(part(name), Qt::LeftButton, {}, QPoint(10, 10)); }

    // Drags the knob by dx pixels in one move, as the mouse reports it relative to the knob.
    void dragKnob(int dx) const
    {
        QWidget *knob = part("Image_Slide_Button");
        // The middle of the knob, which is 29 by 29 pixels.
        const QPoint start(14, 14);
        const QPoint end = start + QPoint(dx, 0);
        // All three events are built before the first is sent, so their global positions come from
        // the knob's place before the drag and are not shifted by its own movement.
        QMouseEvent press(QEvent::MouseButtonPress, start, knob->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton, {});
        // A move has no button of its own, hence NoButton; the left button in the list of held
        // ones is what makes it a drag.
        QMouseEvent move(QEvent::MouseMove, end, knob->mapToGlobal(end), Qt::NoButton, Qt::LeftButton, {});
        QMouseEvent release(QEvent::MouseButtonRelease, end, knob->mapToGlobal(end), Qt::LeftButton, Qt::NoButton, {});
        // sendEvent() returns once the event was handled, so the knob is at its new place when
        // this method returns.
        QCoreApplication::sendEvent(knob, &press);
        QCoreApplication::sendEvent(knob, &move);
        QCoreApplication::sendEvent(knob, &release);
    }

    QTemporaryDir data;
    SerialFolder serial;
    AppOptions options;
    // Declared last, so it is destroyed before the options and the folders it works with.
    std::unique_ptr<TForm_Main> window;
};

}

TEST_F(MainWindowTest, OpensBorderlessAtItsSizeWithEveryPartInPlace)
{
    open();
    EXPECT_EQ(window->size(), QSize(910, 624));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window->windowTitle(), "Zevurer-Oviv v1.0");
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(22, 22, 22));
    for (const Place &place : kPlaces)
        EXPECT_EQ(placeOf(place.name), place.place) << place.name;

    auto *label = static_cast<QLabel *>(part("Label_Message"));
    // The opening text, read before the search for the instrument has replaced it.
    EXPECT_EQ(label->text(), "Please wait...");
    EXPECT_EQ(messageColour(*window), qRgb(164, 164, 164));
    EXPECT_EQ(label->font().family(), "Open Sans");
    EXPECT_EQ(label->font().pixelSize(), 21);
    EXPECT_TRUE(label->alignment().testFlag(Qt::AlignHCenter));

    // The first tab is the selected one, so its _On picture shows and its _Off picture, at the
    // same place, is hidden.
    EXPECT_EQ(window->TabIndex(), 0);
    EXPECT_TRUE(shown("TForm_ControlSet"));
    EXPECT_TRUE(shown("TForm_ControlView"));
    EXPECT_TRUE(shown("Image_Tab1_On"));
    EXPECT_FALSE(shown("Image_Tab1_Off"));
    EXPECT_EQ(window->AlphaBlendValue(), 255);
    EXPECT_FALSE(window->IsDeviceOpen());
    EXPECT_EQ(window->ProductLabelText(), "No Device");
}

TEST_F(MainWindowTest, SlideKnobStopsAtBothEndsAndSetsTheAlpha)
{
    open();
    struct Move {
        int dx;
        int knobLeft;
        int alpha;
    };
    // Each drag starts where the one before ended. The knob's left edge runs from 574 to 638 and
    // each pixel is worth 2 of alpha, from 127 upward: the first drag gives 638 - 32 = 606 and 127
    // + 2 * 32 = 191. A drag beyond an end stops there, so the next one counts from the end and
    // not from where the mouse went: after -1000 and -1, a drag of 5 gives 579 and 137.
    const Move moves[] = {{-32, 606, 191}, {-1000, 574, 127}, {-1, 574, 127},  {5, 579, 137},
                          {59, 638, 255},  {1, 638, 255},     {-64, 574, 127}, {1000, 638, 255}};
    for (const Move &move : moves) {
        dragKnob(move.dx);
        EXPECT_EQ(placeOf("Image_Slide_Button").left(), move.knobLeft) << move.dx;
        EXPECT_EQ(window->AlphaBlendValue(), move.alpha) << move.dx;
        // The tolerance is about half of one alpha step, 1/255.
        EXPECT_NEAR(window->windowOpacity(), move.alpha / 255.0, 0.002) << move.dx;
    }
}

TEST_F(MainWindowTest, KnobMovesOnlyWhileDragged)
{
    open();
    QWidget *knob = part("Image_Slide_Button");
    // This point is 14 pixels left of the knob's middle, so a knob that followed the mouse without
    // a held button would leave 638.
    const QPoint to(0, 14);
    QMouseEvent hover(QEvent::MouseMove, to, knob->mapToGlobal(to), Qt::NoButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(knob, &hover);
    EXPECT_EQ(placeOf("Image_Slide_Button").left(), 638);
    EXPECT_EQ(window->AlphaBlendValue(), 255);
}

TEST_F(MainWindowTest, TabsChooseThePanelAndHelpTakesTheViewsPlace)
{
    open();
    click("Image_Tab3_Off");
    EXPECT_EQ(window->TabIndex(), 2);
    EXPECT_TRUE(shown("TForm_ControlHelp"));
    EXPECT_FALSE(shown("TForm_ControlSet"));
    EXPECT_FALSE(shown("TForm_ControlScan"));
    // The whole view panel is hidden for the help screen, not only the form inside it.
    EXPECT_FALSE(shown("Panel_View"));
    // The main panel grows from 242 to 426 pixels, so its bottom edge is at 112 + 426 = 538, the
    // same as that of the hidden view panel, 368 + 170.
    EXPECT_EQ(placeOf("Panel_Main"), QRect(0, 112, 910, 426));
    EXPECT_EQ(placeOf("Image_Help_Base"), QRect(0, 112, 910, 426));
    EXPECT_TRUE(shown("Image_Tab3_On"));
    EXPECT_FALSE(shown("Image_Tab3_Off"));
    EXPECT_FALSE(shown("Image_Tab1_On"));

    click("Image_Tab2_Off");
    EXPECT_EQ(window->TabIndex(), 1);
    EXPECT_TRUE(shown("TForm_ControlScan"));
    EXPECT_FALSE(shown("TForm_ControlSet"));
    EXPECT_FALSE(shown("TForm_ControlHelp"));
    EXPECT_TRUE(shown("Panel_View"));
    EXPECT_TRUE(shown("TForm_ControlView"));
    // Leaving the help screen has to undo the growth as well, or the main panel would cover the
    // view.
    EXPECT_EQ(placeOf("Panel_Main"), QRect(0, 112, 910, 242));

    // A click on the picture of the selected tab must leave the tab and its panel as they are.
    click("Image_Tab2_On");
    EXPECT_EQ(window->TabIndex(), 1);
    EXPECT_TRUE(shown("TForm_ControlScan"));

    click("Image_Tab1_Off");
    EXPECT_EQ(window->TabIndex(), 0);
    EXPECT_TRUE(shown("TForm_ControlSet"));
    EXPECT_TRUE(shown("Image_Tab1_On"));
    EXPECT_FALSE(shown("Image_Tab2_On"));
    EXPECT_TRUE(shown("Image_Tab2_Off"));
}

TEST_F(MainWindowTest, HelpScreenIsDrawnInOpenSansAndItsTextFits)
{
    open();
    // A QFont returns the family that was asked for, even when it is not installed. QFontInfo
    // returns the one really used, so only this shows that the font was found.
    const QFontInfo drawn(part("Label_Message")->font());
    EXPECT_EQ(drawn.family(), "Open Sans") << "the font the artwork is drawn in is missing";
    EXPECT_TRUE(artwork::helpTextFits());
}

TEST(HelpTextTest, NamesEveryRemoteWordAndTheKeys)
{
    QString text;
    using Column = std::span<const artwork::help::Section>;
    // A span gives the four arrays one common type, whatever their lengths, so that a single loop
    // can read them all. The newline after each body keeps a word from being formed out of the end
    // of one section and the start of the next.
    for (const Column column : {Column(artwork::help::kColumn1), Column(artwork::help::kColumn2),
                                Column(artwork::help::kColumn3), Column(artwork::help::kColumn4)})
        for (const artwork::help::Section &section : column)
            text += QString::fromUtf8(section.body) + u'\n';
    // The words come from the protocol's own constants, so renaming one there fails this test
    // until the help text follows.
    for (const char *word : {remote::kVer, remote::kState, remote::kReset, remote::kStop, remote::kEcode, remote::kEtext,
                             remote::kEclear, remote::kSetc, remote::kSetr, remote::kScan, remote::kGetBand,
                             remote::kGetProgress, remote::kGetGrid, remote::kIdentify})
        EXPECT_TRUE(text.contains(QString::fromLatin1(word))) << word;
    for (const char *keys : {"Shift+Tab", "Space", "Enter", "Ctrl+Tab", "Ctrl+Shift+Tab", "Ctrl+1, 2, 3", "arrow keys"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(keys))) << keys;
    // The List window a first day needs to find, and where its moves and runs are kept.
    for (const char *where : {"List, beside the scan tab's Go", "Records/<date>.csv", "Records/runs", "data folder"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(where))) << where;
}

TEST_F(MainWindowTest, MessageBarShowsNarrowTextsInTheirColour)
{
    open();
    // The text is given as narrow bytes, and the pair A1 C3 must reach the bar as the one
    // character U+2265, not as two. The space after it also ends the hexadecimal escape, which
    // would otherwise take in the digits of 400.
    window->ShowStatusMessage("ERRSE04 : [CWL] \xA1\xC3 400.0 nm", statuscolor::kError);
    EXPECT_EQ(messageText(*window), QString::fromUtf8("ERRSE04 : [CWL] \u2265 400.0 nm"));
    EXPECT_EQ(messageColour(*window), statuscolor::kError);
    window->ShowStatusMessage("Device ready.", statuscolor::kSuccess);
    EXPECT_EQ(messageText(*window), "Device ready.");
    EXPECT_EQ(messageColour(*window), statuscolor::kSuccess);
}

TEST_F(MainWindowTest, WithoutAnyPortEveryTickSaysDeviceNotFound)
{
    open();
    const QString notFound = "ERRDV01 : Device not found. Please connect Zevurer-Oviv.";
    ASSERT_TRUE(testsupport::waitUntil([&] { return messageText(*window) == notFound; }, 20000));
    EXPECT_EQ(messageColour(*window), statuscolor::kError);
    // Overwriting the message shows that the second one comes from a later search and is not the
    // first still standing.
    window->ShowStatusMessage("cleared", statuscolor::kProgress);
    ASSERT_TRUE(testsupport::waitUntil([&] { return messageText(*window) == notFound; }, 20000));
    EXPECT_TRUE(window->Ports().names().isEmpty());
    EXPECT_FALSE(window->IsDeviceOpen());
}

TEST_F(MainWindowTest, LastPortFirstThenEveryPortInTextOrder)
{
    // COM12 is saved as the last port used, so it should be asked before the others.
    writeSettings(data.path(), settingsWith("COM12", "Razir FM Ver1.0"));
    const char *names[] = {"COM1", "COM2", "COM10", "COM12"};
    std::vector<std::unique_ptr<SilentPort>> ports;
    // The names stand in the order of their numbers. In text order COM10 and COM12 come before
    // COM2, so the two orders cannot be mistaken for each other.
    for (const char *name : names) {
        ports.push_back(std::make_unique<SilentPort>());
        ASSERT_TRUE(ports.back()->isOpen());
        ASSERT_TRUE(serial.link(QString::fromLatin1(name), ports.back()->devicePath()));
    }
    open();

    QStringList asked;
    // Each poll notes the ports that received the question "?" with its carriage return. Ports
    // asked within the same poll would be noted in the order of the names array, so the polls have
    // to come more often than the questions.
    const auto collect = [&] {
        for (std::size_t i = 0; i < ports.size(); ++i)
            if (ports[i]->takeReceived().contains("?\r"))
                asked << QString::fromLatin1(names[i]);
        // Five questions cover the saved port and then one round of all four.
        return asked.size() >= 5;
    };
    ASSERT_TRUE(testsupport::waitUntil(collect, 60000)) << asked.join(' ').toStdString();
    // COM12 appears twice, first as the saved port and then at its place in the round. Only the
    // first five entries are compared, because the last poll may have added more than one.
    EXPECT_EQ(asked.mid(0, 5), (QStringList{"COM12", "COM1", "COM10", "COM12", "COM2"}));
    EXPECT_EQ(window->Ports().names(), (QStringList{"COM1", "COM10", "COM12", "COM2"}));
    EXPECT_FALSE(window->IsDeviceOpen());
    EXPECT_EQ(messageText(*window), "Searching device...");
}

TEST_F(MainWindowTest, DebugModeLogsTheSerialTrafficFromTheFirstCommand)
{
    // The line has to be in the settings before the window opens, because the very first command
    // is expected in the log.
    writeSettings(data.path(), settingsWith("COM1", "Razir FM Ver1.0") + "DebugMode=1\r\n");
    SilentPort port;
    ASSERT_TRUE(serial.link("COM1", port.devicePath()));
    open();
    // Once the port has received the first command, its entry must already be readable in the log
    // file.
    ASSERT_TRUE(testsupport::waitUntil([&] { return port.takeReceived().contains("?\r"); }, 20000));

    const QDir logs(data.filePath("Log"));
    const QStringList files = logs.entryList({"Log *.ini"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QFile log(logs.filePath(files.first()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("Send Command <?>")) << text.constData();
}

TEST_F(MainWindowTest, AskingTheInstrumentForItsTableOnlyReportsThatItHasNone)
{
    open();
    // The action is called directly while no instrument is connected, and its error is in the
    // message bar as soon as the call returns.
    window->Action_DeviceReadCalData();
    EXPECT_EQ(messageText(*window), "ERRDV07 : No calibration data in device.");
    EXPECT_EQ(messageColour(*window), statuscolor::kError);
    EXPECT_FALSE(window->Session().CalibrationValid());
}

TEST_F(MainWindowTest, CloseButtonClosesWhenNoOperationRuns)
{
    open();
    click("Image_Title_Button2");
    EXPECT_TRUE(window->IsClosing());
    // Pending work has the closing wait to finish; then the window goes.
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(testsupport::waitUntil([&] { return !window->isVisible(); }, 10000));
}

TEST_F(MainWindowTest, DesktopCloseClosesWhenNoOperationRuns)
{
    open();
    // A close that comes from the desktop is marked as spontaneous, unlike one the program asks
    // for itself, so the event gets that mark by hand.
    QCloseEvent desktopClose;
    QSpontaneKeyEvent::setSpontaneous(&desktopClose);
    // sendEvent() would clear the spontaneous mark before delivery; notify() hands the event over
    // with the mark kept.
    QCoreApplication::instance()->notify(window.get(), &desktopClose);
    // The close starts the closing; the window goes once the closing wait has passed.
    EXPECT_TRUE(window->IsClosing());
    EXPECT_TRUE(testsupport::waitUntil([&] { return !window->isVisible(); }, 10000));
}

TEST_F(MainWindowTest, MessageBarDoubleClickOpensOneViewerOnlyInDebugMode)
{
    open();
    QTest::mouseDClick(part("Image_Message_Base"), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(window->CalibrationViewer(), nullptr);
    // The first window is gone before the settings are rewritten, so the next one starts from the
    // new file and no two windows share the folder.
    window.reset();

    writeSettings(data.path(), settingsWith("COM1", "Razir FM Ver1.0") + "DebugMode=1\r\n");
    open();
    QTest::mouseDClick(part("Image_Message_Base"), Qt::LeftButton, {}, QPoint(10, 10));
    // A QPointer becomes null when its object is deleted, which a plain pointer could not show
    // further down.
    QPointer<TForm_CalData> first = window->CalibrationViewer();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), "Mapping Data");

    QTest::mouseDClick(part("Image_Message_Base"), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(window->CalibrationViewer(), first.data());
    // The count shows that the second double click used the open viewer again and did not leave
    // another one behind it.
    EXPECT_EQ(window->findChildren<TForm_CalData *>().size(), 1);

    first->close();
    // The closed viewer is deleted through a posted event. Sending the pending deletions here
    // carries it out at once, without running the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(window->CalibrationViewer(), nullptr);
    QTest::mouseDClick(part("Image_Message_Base"), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_NE(window->CalibrationViewer(), nullptr);
}

// A program started from the menu has no error output in sight: the window itself says that the
// hand-written file is not used and that its keys go at exit, beside a port notice when both are due.
TEST_F(MainWindowTest, ASettingsFileThatIsNotTheProgramsIsNamedBesideTheTabs)
{
    // Listening on port 0 lets the system choose a free port. The holder keeps it taken until the
    // test ends, for the case in which the window cannot have it.
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::Any, 0));
    const quint16 free = freePort();
    ASSERT_NE(free, 0);
    // The notice shows the path with the platform's own separators, so the expected text is built
    // the same way.
    const QString file = QDir::toNativeSeparators(QDir(data.path()).filePath("VudaDoruzada.ini"));
    const QString foreign = QStringLiteral("Settings file %1 is not the program's (no Type=Zevurer-Oviv v1 in [Info]): "
                                           "its keys will be written over at exit.")
                                .arg(file);
    // The free port in the first two cases keeps the port notice out. The last case causes both
    // notices, the one on the settings file first and the port's on a line below it.
    const struct {
        const char *name;
        QByteArray settings;
        std::optional<quint16> commandLinePort;
        QString notice;
    } cases[] = {
        {"the program's own", settingsWith("COM1", "Razir FM Ver1.0"), free, QString()},
        {"written by hand", "[ComPort]\r\nPortName=COM3\r\n", free, foreign},
        {"written by hand, and the port taken", "[ComPort]\r\nPortName=COM3\r\n", holder.serverPort(),
         foreign + u'\n' + QStringLiteral("Remote control is off: TCP port %1 ").arg(holder.serverPort())},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeSettings(data.path(), c.settings);
        options.remotePort = c.commandLinePort;
        open();
        // The label's text may hold word joiners, U+2060, which cannot be seen; they are taken out
        // so that the text compares with a plain string.
        const QString shown = static_cast<QLabel *>(part("Label_RemoteNotice"))->text().remove(QChar(0x2060));
        // The port notice goes on after its number, so only the beginning is compared. An empty
        // notice needs the exact comparison, because every text starts with an empty string.
        if (c.notice.isEmpty())
            EXPECT_EQ(shown, QString());
        else
            EXPECT_TRUE(shown.startsWith(c.notice)) << shown.toStdString();
        window.reset();
    }
}

TEST_F(MainWindowTest, RemotePortThatCannotBeOpenedIsNamedBesideTheTabs)
{
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::Any, 0));
    const quint16 free = freePort();
    ASSERT_NE(free, 0);
    // An empty command line port leaves the choice to the settings. In the last case both are
    // given, and the free port must win over the taken one, which leaves no notice.
    const struct {
        const char *name;
        quint16 settingsPort;
        std::optional<quint16> commandLinePort;
        const char *listen;
        QString notice;
    } cases[] = {
        {"taken port", holder.serverPort(), std::nullopt, nullptr,
         QStringLiteral("Remote control is off: TCP port %1 on every network interface cannot be opened (The bound "
                        "address is already in use). Another program holds the port; --port N chooses another.")
             .arg(holder.serverPort())},
        {"address of no interface here", free, std::nullopt, "192.0.2.1",
         QStringLiteral("Remote control is off: TCP port %1 on 192.0.2.1 cannot be opened (The address is not "
                        "available). The address is none of this PC's; --listen chooses another.")
             .arg(free)},
        {"the command line's port over the taken one", holder.serverPort(), free, nullptr, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeSettings(data.path(), settingsWith("COM1", "Razir FM Ver1.0") + "[Remote]\r\nPortNum=" +
                                       QByteArray::number(c.settingsPort) + "\r\n");
        options.remotePort = c.commandLinePort;
        // The address is set in every case, since the options live on from one case to the next
        // and would otherwise keep the one of the case before.
        options.listenAddress = c.listen ? QHostAddress(QString::fromLatin1(c.listen)) : QHostAddress(QHostAddress::Any);
        open();
        EXPECT_EQ(static_cast<QLabel *>(part("Label_RemoteNotice"))->text().remove(QChar(0x2060)), c.notice);
        // The window goes before the next case writes its settings, so that the next open() reads
        // them anew and the free port can be opened again.
        window.reset();
    }
}
