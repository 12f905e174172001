/*
 * Builds the frameless main window, creates the objects behind it and takes them down again in a
 * fixed order. The constructor makes the bare panels first; FormCreate then makes the session, the
 * flows that borrow its calibration table, the docked panels that borrow the flows, and the remote
 * server, and starts the connection timer last. A tab choice is stored in m_tabIndex, from which
 * Action_ChangeMode picks the visible panel and Action_UpdateUI the lit tab. Closing takes two
 * close events, with a wait between them in which the event loop must keep running.
 */
#include "app/Unit_FormMain.h"

#include "app/AppTexts.h"
#include "app/artwork/Artwork.h"
#include "app/CalibrationFileDialog.h"
#include "app/DataFolder.h"
#include "app/ExceptionGuard.h"
#include "app/FormMainLayout.h"
#include "app/MoveRecord.h"
#include "app/RunRecord.h"
#include "app/RemoteTakeBack.h"
#include "app/Unit_FormControlHelp.h"
#include "calibration/viewer/Unit_FormCalData.h"
#include "common/StatusColors.h"
#include "remote/RemoteServer.h"
#include "scan/BandListRun.h"
#include "scan/ScanConstants.h"
#include "scan/ScanFlow.h"
#include "scan/SequenceEngine.h"
#include "scan/ui/Unit_FormBandList.h"
#include "scan/ui/Unit_FormControlScan.h"
#include "settings/SettingsKeys.h"
#include "settings/Unit_setupwaveselector.h"
#include "skin/ClickablePicture.h"
#include "skin/Palette.h"
#include "skin/SkinWidgets.h"
#include "wavelength/SetFlow.h"
#include "wavelength/ui/Unit_FormControlSet.h"
#include "wavelength/ui/Unit_FormControlView.h"

#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace {

// QTimer first fires after a full interval, so the first tick comes one second after FormCreate
// starts the timer.
constexpr int kAutoOpenIntervalMs = 1000;
// Pending work finishes in this time before the window goes.
constexpr int kClosingWaitMs = 2000;

QWidget *makePanel(const QString &name, const QRect &place, QWidget *parent)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(name);
    panel->setGeometry(place);
    return panel;
}

// Gives an absolute path ending in a slash, so callers can append a name directly. With /home/lab
// as the current folder, "data/../runs/" becomes "/home/lab/runs/".
QString folderWithSeparator(const QString &folder)
{
    return QDir::cleanPath(QDir(folder).absolutePath()) + u'/';
}

}

TForm_Main::TForm_Main(const AppOptions &options, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_options(options)
{
    setObjectName(QStringLiteral("TForm_Main"));
    setWindowTitle(QString::fromLatin1(apptext::kCaption));
    setFixedSize(formmain::kClientSize);
    skin::fillBackground(this, skin::kBackground);

    // FormCreate docks its panels into Panel_Main and Panel_View and starts Timer_AutoOpen, all of
    // which buildWindow makes, so these calls cannot change places.
    buildWindow();
    FormCreate();
    buildKeyboard();
    placeInCentreOfScreen();
}

TForm_Main::~TForm_Main()
{
    // The window can be destroyed without a close event, so the flag is set and the timer stopped
    // here too, whether or not FormClose has run.
    m_closing = true;
    Timer_AutoOpen->stop();
    // The server drives the flows, so it goes before them.
    m_remoteTakeBack.reset();
    // RemoteTakeBack was given references to the server and to the set and scan panels, so it has
    // to be gone before them.
    m_remoteServer.reset();
    // The session tells the view and the panels until it goes, so it stops telling first; the
    // scan's and the run's moves wait on the session, so they go before it.
    m_session->disconnect(this);
    // No late confirmation can arrive any more, so the rows are released without one, while the
    // record objects still exist.
    releaseHeldRecordRows(std::nullopt);
    m_scanFlow->FormClose();
    // The list window is a child of this window and would otherwise live until the QWidget base is
    // destroyed, after the run it was given by reference. The pointer is cleared before the
    // deletion, so ListWindow() gives null while the window is being taken down.
    delete std::exchange(Form_BandList, nullptr);
    m_bandList.reset();
    // These panels too would outlast the members if left to their Qt parents. The set and scan
    // panels hold on to the flows and the session's table, so they are deleted first; a deleted
    // child leaves its parent's list, so it is not deleted twice.
    delete m_controlView;
    delete m_controlHelp;
    delete m_controlScan;
    delete m_controlSet;
    m_scanFlow.reset();
    m_setFlow.reset();
    // The scan flow and the list run were both built on this engine, so it goes after them, and
    // the session, whose table the flows were given, goes after that.
    m_sequence.reset();
    m_session.reset();
    m_setup.reset();
    m_portList.clear();
}

void TForm_Main::buildWindow()
{
    buildTitle();
    buildTabs();
    Panel_Main = makePanel(QStringLiteral("Panel_Main"), formmain::kPanelMain, this);
    Panel_View = makePanel(QStringLiteral("Panel_View"), formmain::kPanelView, this);
    buildMessageBar();

    Timer_AutoOpen = new QTimer(this);
    Timer_AutoOpen->setObjectName(QStringLiteral("Timer_AutoOpen"));
    Timer_AutoOpen->setInterval(kAutoOpenIntervalMs);
    connect(Timer_AutoOpen, &QTimer::timeout, this, &TForm_Main::Timer_AutoOpenTimer);
}

void TForm_Main::buildTitle()
{
    Panel_Title = makePanel(QStringLiteral("Panel_Title"), formmain::kPanelTitle, this);
    Image_Title_Base = new ClickablePicture(QStringLiteral("Image_Title_Base"), artwork::titleBase(), QPoint(), Panel_Title);
    connect(Image_Title_Base, &ClickablePicture::pressed, this,
            [this](Qt::MouseButton button, QPoint) { Image_Title_BaseMouseDown(button); });

    Image_Title_Button1 = new ClickablePicture(QStringLiteral("Image_Title_Button1"), artwork::titleMinimiseButton(), QPoint(), Panel_Title);
    Image_Title_Button1->move(formmain::kTitleButtonMinimise.topLeft());
    connect(Image_Title_Button1, &ClickablePicture::clicked, this, &TForm_Main::Image_Title_Button1Click);

    Image_Title_Button2 = new ClickablePicture(QStringLiteral("Image_Title_Button2"), artwork::titleCloseButton(), QPoint(), Panel_Title);
    Image_Title_Button2->move(formmain::kTitleButtonClose.topLeft());
    connect(Image_Title_Button2, &ClickablePicture::clicked, this, &TForm_Main::Image_Title_Button2Click);

    Image_Slide_Base = new ClickablePicture(QStringLiteral("Image_Slide_Base"), artwork::slideBase(), QPoint(), Panel_Title);
    Image_Slide_Base->move(formmain::kSlideBase.topLeft());
    Image_Slide_Button = new ClickablePicture(QStringLiteral("Image_Slide_Button"), artwork::slideKnob(), QPoint(), Panel_Title);
    Image_Slide_Button->move(formmain::kSlideKnob.topLeft());
    connect(Image_Slide_Button, &ClickablePicture::pressed, this,
            [this](Qt::MouseButton, QPoint position) { Image_Slide_ButtonMouseDown(position); });
    connect(Image_Slide_Button, &ClickablePicture::moved, this, &TForm_Main::Image_Slide_ButtonMouseMove);
    connect(Image_Slide_Button, &ClickablePicture::released, this, [this](QPoint) { Image_Slide_ButtonMouseUp(); });
}

void TForm_Main::buildTabs()
{
    Panel_TabControl = makePanel(QStringLiteral("Panel_TabControl"), formmain::kPanelTabControl, this);
    const QRect places[] = {formmain::kTab1, formmain::kTab2, formmain::kTab3};
    // Both pictures of a tab lie on the same spot and Action_UpdateUI shows one of them. Both are
    // connected, so a click on the tab already selected also reaches Image_TabClick. The index is
    // captured by value, because the loop variable is gone when the click comes.
    for (int i = 0; i < 3; ++i) {
        const QString number = QString::number(i + 1);
        Image_Tab_Off[i] = new ClickablePicture(QStringLiteral("Image_Tab%1_Off").arg(number), artwork::tab(i, false), QPoint(), Panel_TabControl);
        Image_Tab_On[i] = new ClickablePicture(QStringLiteral("Image_Tab%1_On").arg(number), artwork::tab(i, true), QPoint(), Panel_TabControl);
        for (ClickablePicture *picture : {Image_Tab_Off[i], Image_Tab_On[i]}) {
            picture->move(places[i].topLeft());
            connect(picture, &ClickablePicture::clicked, this, [this, i] { Image_TabClick(i); });
        }
    }
    Label_RemoteNotice = skin::makeLabel(this, "Label_RemoteNotice", formmain::kLabelRemoteNotice,
                                         formmain::kLabelRemoteNoticePixelSize,
                                         QColor(formmain::kLabelPortNoticeColour), Qt::AlignRight | Qt::AlignVCenter);
    Label_RemoteNotice->setWordWrap(true);
}

void TForm_Main::buildMessageBar()
{
    Panel_Message = makePanel(QStringLiteral("Panel_Message"), formmain::kPanelMessage, this);
    Image_Message_Base = new ClickablePicture(QStringLiteral("Image_Message_Base"), artwork::messageBase(), QPoint(), Panel_Message);
    connect(Image_Message_Base, &ClickablePicture::doubleClicked, this, &TForm_Main::Image_Message_BaseDblClick);

    Label_Message = skin::makeLabel(Panel_Message, "Label_Message", formmain::kLabelMessage,
                                    formmain::kLabelMessagePixelSize, QColor(formmain::kLabelMessageColour));
    Label_Message->setText(QString::fromLatin1(apptext::kPleaseWait));
    // A double click anywhere on the bar, the text included, belongs to the bar's picture.
    Label_Message->setAttribute(Qt::WA_TransparentForMouseEvents);

    Label_PortNotice = skin::makeLabel(this, "Label_PortNotice", formmain::kLabelPortNotice,
                                       formmain::kLabelPortNoticePixelSize,
                                       QColor(formmain::kLabelPortNoticeColour));
    Label_PortNotice->setWordWrap(true);
    // Clicks on the notice go through to whatever lies beneath it.
    Label_PortNotice->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TForm_Main::FormCreate()
{
    m_programFolder = folderWithSeparator(m_options.dataDir.isEmpty() ? defaultDataFolder() : m_options.dataDir);
    // Makes missing parent folders as well and leaves an existing folder as it is.
    QDir().mkpath(m_programFolder);
    m_portList.clear();
    m_setup = std::make_unique<TSetup_VudaDoruzada>(m_programFolder, QString::fromLatin1(settingskeys::kFileName));
    showTabRowNotices();
    m_session = std::make_unique<InstrumentSession>(PortLocator(m_options.serialDir));
    // Needs the session, since the flows are built on its calibration table.
    createFlows();
    m_calibrationFileDialog = std::make_unique<CalibrationFileDialog>(m_options.calibrationFile, this);
    if (m_setup->DebugMode)
        m_session->StartLog(m_programFolder + QString::fromLatin1(apptext::kLogFolder));
    // The port named in the settings is added before any other, and the index starts at the front
    // of the list.
    m_portList.add(m_setup->PortName);
    m_portIndex = 0;
    // With recording switched off both record pointers stay null and moveWritten is not connected,
    // so code that uses the records must test them first.
    if (m_options.recordMoves) {
        const QString records = m_programFolder + QString::fromLatin1(apptext::kRecordsFolder);
        m_moveRecord = std::make_unique<MoveRecordFile>(records);
        m_runRecord = std::make_unique<RunRecordFile>(QDir(records).filePath(QString::fromLatin1(apptext::kRunRecordsFolder)));
        connect(m_session.get(), &InstrumentSession::moveWritten, this,
                [this](std::int64_t atUs) { showRecordNotice(m_runRecord->bandLeft(atUs)); });
    }

    // The panels come before the server, because createRemoteServer hands the set and scan panels
    // to RemoteTakeBack.
    dockPanels();
    createRemoteServer();

    Action_ChangeMode();
    m_remoteServer->Action_RemoteServerStart();
    Action_ChangeMode();
    Action_UpdateUI();
    Timer_AutoOpen->start();
}

void TForm_Main::createFlows()
{
    // This is a reference into the session, not a copy, so the session must outlive all that is
    // built with it here.
    const CalibrationTable &table = m_session->Calibration();
    m_session->SetSettleMs(m_options.settleMs);
    // Made before the scan flow and the list run, which both receive this same engine.
    m_sequence = std::make_unique<SequenceEngine>(*this);
    m_sequence->setObjectName(QStringLiteral("SequenceEngine"));
    m_setFlow = std::make_unique<SetFlow>(*this, table);
    m_scanFlow = std::make_unique<ScanFlow>(*this, table, *m_sequence);
    m_bandList = std::make_unique<BandListRun>(*this, table, *m_sequence);
    m_bandList->setObjectName(QStringLiteral("BandListRun"));
}

void TForm_Main::dockPanels()
{
    m_controlView = new TForm_ControlView(Panel_View);
    m_controlView->setObjectName(QStringLiteral("TForm_ControlView"));
    connect(m_session.get(), &InstrumentSession::stateChanged, this, &TForm_Main::showInstrumentOnView);
    watchInstrumentLine();
    m_controlSet = new TForm_ControlSet(*this, *m_setFlow, m_session->Calibration(), Panel_Main);
    m_controlSet->setObjectName(QStringLiteral("TForm_ControlSet"));
    m_controlScan = new TForm_ControlScan(*this, *m_scanFlow, m_session->Calibration(), Panel_Main);
    m_controlScan->setObjectName(QStringLiteral("TForm_ControlScan"));
    connect(m_controlScan, &TForm_ControlScan::listWindowAsked, this, &TForm_Main::Action_ShowListWindow);
    m_controlHelp = new TForm_ControlHelp(Panel_Main);
    // The set, scan and help panels are stacked in the same corner of Panel_Main;
    // Action_ChangeMode decides which one is seen.
    for (QWidget *panel : std::initializer_list<QWidget *>{m_controlSet, m_controlScan, m_controlHelp, m_controlView})
        panel->move(0, 0);
}

void TForm_Main::createRemoteServer()
{
    m_remoteServer = std::make_unique<RemoteServer>(*this, *m_setFlow, *m_scanFlow, *m_sequence, m_bandList.get());
    // Connected before FormCreate starts the server, so a failure of that first start is reported.
    // The port and the listening address are likewise set before the start.
    connect(m_remoteServer.get(), &RemoteServer::listenFailed, this, &TForm_Main::reportRemotePortFailure);
    m_remoteServer->setPort(remotePort());
    m_remoteServer->setListenAddress(m_options.listenAddress);
    m_remoteTakeBack = std::make_unique<RemoteTakeBack>(*m_remoteServer, *m_controlSet, *m_controlScan, *this, *this);
}

void TForm_Main::placeInCentreOfScreen()
{
    // The window has no frame, so its own rectangle is all that counts. On a free area of 1920 by
    // 1040 at the origin, an 800 by 600 window goes to 959 - 399 = 560 and 519 - 299 = 220.
    // Without a primary screen the position is left alone.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// The first close starts the closing and keeps the window; it goes once the closing wait has
// passed.
void TForm_Main::closeEvent(QCloseEvent *event)
{
    if (m_closeWaitOver) {
        event->accept();
        return;
    }
    // Ignored up front, so each way out below keeps the window open.
    event->ignore();
    // The desktop's close (Alt+F4, the task bar) follows the close button's rule; the program's
    // own close (the close button, a signal to end) has been decided already.
    if (event->spontaneous() && !m_closing && !closeButtonAllows())
        return;
    // A further close during the wait is ignored as well and does not start a second wait.
    if (!m_closing)
        FormClose();
}

void TForm_Main::FormClose()
{
    // From here on closeButtonAllows refuses, and closeEvent no longer calls FormClose.
    m_closing = true;
    m_remoteServer->Action_RemoteServerStop();
    Action_DeviceClose();
    Timer_AutoOpen->stop();
    QTimer::singleShot(kClosingWaitMs, this, &TForm_Main::finishClosing);
}

void TForm_Main::finishClosing()
{
    // Must be set before close(), which calls closeEvent at once and would otherwise be ignored
    // again.
    m_closeWaitOver = true;
    close();
}

void TForm_Main::Action_ChangeMode()
{
    runGuarded([this] {
        const bool setShown = m_tabIndex == 0;
        const bool scanShown = m_tabIndex == 1;
        const bool helpShown = !setShown && !scanShown;
        m_controlSet->setVisible(setShown);
        m_controlScan->setVisible(scanShown);
        m_controlHelp->setVisible(helpShown);
        m_controlView->setVisible(!helpShown);
        // Help also takes the place of the position view, so Panel_Main changes its height along
        // with hiding Panel_View; the width stays.
        Panel_Main->resize(Panel_Main->width(),
                           helpShown ? formmain::kPanelMainHeightWithHelp : formmain::kPanelMain.height());
        Panel_View->setVisible(!helpShown);
    });
}

void TForm_Main::Action_UpdateUI()
{
    runGuarded([this] {
        for (int i = 0; i < 3; ++i) {
            // The picture to show is passed first and the one to hide second. With m_tabIndex at
            // 1, tabs 0 and 2 show their off picture and tab 1 its on picture.
            if (i == m_tabIndex)
                skin::showPair(Image_Tab_On[i], Image_Tab_Off[i]);
            else
                skin::showPair(Image_Tab_Off[i], Image_Tab_On[i]);
        }
        m_controlSet->Action_UpdateUI();
        m_controlScan->Action_UpdateUI();
    });
}

void TForm_Main::SelectTab(int index)
{
    // Stored first, because both actions below read it. Whether the instrument is busy is not
    // asked here; Image_TabClick asks before it calls.
    m_tabIndex = index;
    Action_ChangeMode();
    Action_UpdateUI();
}

void TForm_Main::Image_Title_BaseMouseDown(Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    // The window system takes over the drag, so the picture gives up the mouse before the move
    // starts.
    Image_Title_Base->releaseMouse();
    // A widget has no window handle until its native window exists.
    if (QWindow *window = windowHandle())
        window->startSystemMove();
}

void TForm_Main::Image_Title_Button1Click()
{
    showMinimized();
}

void TForm_Main::Image_Title_Button2Click()
{
    // close() sends an event that is not spontaneous, so closeEvent does not apply this rule a
    // second time.
    if (closeButtonAllows())
        close();
}

bool TForm_Main::closeButtonAllows()
{
    // A scan or a run holds the instrument until it ends; the operator is told why the window stays.
    if (m_session->Holder() == InstrumentHolder::Scan) {
        ShowStatusMessage(apptext::kStopScanFirst, statuscolor::kProgress);
        return false;
    }
    if (m_session->Holder() == InstrumentHolder::ListRun) {
        ShowStatusMessage(apptext::kStopRunFirst, statuscolor::kProgress);
        return false;
    }
    // Any other operation in progress refuses the close without a message.
    return !m_session->IsBusy() && !m_closing;
}

// However the operator chose the tab, the focus goes to it, as a tab bar keeps it: hidden with
// the panel it was in, it would fall to the opacity knob, whose arrow keys dim the window.
void TForm_Main::Image_TabClick(int index)
{
    if (m_session->IsBusy())
        return;
    SelectTab(index);
    // Comes after SelectTab, which is what makes this picture the visible one of its pair.
    Image_Tab_On[index]->setFocus(Qt::TabFocusReason);
}

TForm_CalData *TForm_Main::CalibrationViewer() const
{
    // Null before the first opening and again after the viewer has been closed and has freed
    // itself.
    return Form_CalData.data();
}

TForm_BandList *TForm_Main::ListWindow() const
{
    return Form_BandList;
}

void TForm_Main::Action_ShowListWindow()
{
    // Made once and reused; later calls bring the same window to the front.
    if (!Form_BandList)
        Form_BandList = new TForm_BandList(*m_bandList, this);
    Form_BandList->show();
    Form_BandList->raise();
    Form_BandList->activateWindow();
}

void TForm_Main::Image_Message_BaseDblClick()
{
    if (!m_setup->DebugMode)
        return;
    // An open viewer is reused. A new one is given the model and serial the session holds at that
    // moment.
    if (!Form_CalData)
        Form_CalData = new TForm_CalData(this, m_session->Calibration(), m_session->Information().model,
                                         m_session->Information().serial);
    Form_CalData->show();
    Form_CalData->raise();
}

void TForm_Main::Image_Slide_ButtonMouseDown(QPoint position)
{
    m_slideDragging = true;
    // Where inside the knob it was grabbed, counted from the knob's left edge.
    m_slideDragStart = position.x();
}

void TForm_Main::Image_Slide_ButtonMouseMove(QPoint position)
{
    if (!m_slideDragging)
        return;
    // The position is relative to the knob, which moves along, so the start needs no update. A
    // knob at 100 grabbed at 5 with the pointer now at 12 goes to 107, where the pointer is at 5
    // again. Past a stop the knob waits until the pointer is back at the grabbed spot.
    placeKnob(Image_Slide_Button->x() + position.x() - m_slideDragStart);
}

void TForm_Main::placeKnob(int wantedLeft)
{
    const int left = std::clamp(wantedLeft, formmain::kSlideKnobLeftMin, formmain::kSlideKnobLeftMax);
    Image_Slide_Button->move(left, Image_Slide_Button->y());
    // Worked out from the clamped edge, so the alpha stays between its values at the two stops; at
    // the left stop the second term is zero. Qt wants opacity from 0 to 1, so an alpha of 51 gives
    // 0.2 and 255 gives 1.
    m_alphaBlendValue = formmain::kAlphaAtLeftStop + formmain::kAlphaPerPixel * (left - formmain::kSlideKnobLeftMin);
    setWindowOpacity(m_alphaBlendValue / 255.0);
}

void TForm_Main::Image_Slide_ButtonMouseUp()
{
    m_slideDragging = false;
}
