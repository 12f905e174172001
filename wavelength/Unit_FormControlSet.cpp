/*
 * Builds the set panel from stacked pictures and two real edits, and runs Reset and Go for the
 * operator and the remote client through one shared sequence. A click or a remote action fills in
 * a DeviceFlow; runDeviceFlow then gates it, shows the pressed button, does the work and gives
 * back the busy flag. Go reads both fields under the mode captured at its start, has m_rules check
 * them and sends the accepted band to the instrument. For a remote set request, SetRemoteInputs
 * must come before Action_RemoteControl_Go, since Go takes its mode and texts from the panel
 * itself.
 */
#include "Unit_FormControlSet.h"

#include "ArtworkStyle.h"
#include "CalibrationTable.h"
#include "MainServices.h"
#include "PictureWidget.h"
#include "RemoteMarker.h"
#include "SetPanelArtwork.h"
#include "SetTexts.h"
#include "StatusColors.h"
#include "Unit_FormControlView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>

#include <functional>
#include <limits>

using wavelength::InputMode;

namespace {

constexpr QRect kHeadingPlace(56, 24, 180, 28);
constexpr QRect kProductPlace(440, 24, 416, 28);
constexpr QRect kRemotePlace(252, 24, 176, 28);
constexpr QRect kButton1Place(56, 88, 178, 60);
constexpr QRect kButton2Place(56, 163, 178, 60);
constexpr QRect kEditFrame1Place(252, 88, 176, 135);
constexpr QRect kEditFrame2Place(434, 88, 176, 135);
// Each edit is laid over its frame picture and centred across it, with 16 pixels left on either
// side (176 - 144 = 32). A frame and its edit must be moved together.
constexpr QRect kEdit1Place(268, 160, 144, 48);
constexpr QRect kEdit2Place(450, 160, 144, 48);
constexpr QRect kButton3Place(628, 88, 75, 135);
constexpr QRect kButton4Place(710, 88, 147, 135);

// What the operator may type into a field; a remote request's text is not held to it.
constexpr int kFieldLength = 5;
// QLineEdit cuts text beyond its maximum length, so a remote text gets a limit it will not reach
// and arrives whole at the check.
constexpr int kRemoteFieldLength = std::numeric_limits<int>::max();

// Beyond the table's CWL range the view shows this much on each side.
constexpr double kViewMargin = 10.0;

constexpr int kLabelPixelSize = 21;
constexpr int kEditPixelSize = 37;
const QColor kProductColour(164, 164, 164);
const QColor kRemoteColour(255, 0, 0);
const QColor kFieldText(255, 255, 255);

// Turns a place on the panel into one relative to a frame's own top left corner, which is where
// the frame pictures are drawn from. Edit 1 at (268, 160) in the frame at (252, 88) becomes (16,
// 72), with its size unchanged.
QRect within(const QRect &place, const QRect &frame)
{
    return place.translated(-frame.topLeft());
}

void setTextColour(QWidget *widget, QPalette::ColorRole role, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

// Makes a change visible without waiting for control to return to the event loop. Other pending
// events are handled here too, so a slot of this panel can run inside this call, and callers must
// not count on m_inputMode or the fields staying the same across it.
void letPaint()
{
    QCoreApplication::processEvents();
}

}

// Holds what differs between the device flows, while runDeviceFlow supplies the order they share.
// down and up must belong to the same button.
struct TForm_ControlSet::DeviceFlow {
    Origin origin;
    const char *notReadyText;
    // Read only for a remote flow, so the operator's flows leave it null.
    const char *notReadyReply;
    const char *waitText;
    void (TForm_ControlSet::*down)();
    void (TForm_ControlSet::*up)();
    // Runs while the busy flag is held. It returns nothing, so it must report its own success or
    // failure.
    std::function<void()> work;
};

// The services, the view and the table are kept by reference and must outlive the panel.
TForm_ControlSet::TForm_ControlSet(MainServices &services, TForm_ControlView &view,
                                   const CalibrationTable &table, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
    , m_view(view)
    , m_table(table)
    , m_rules(services, table)
{
    setFixedSize(kWidth, kHeight);
    Panel_Main = new QWidget(this);
    Panel_Main->setObjectName(QStringLiteral("Panel_Main"));
    Panel_Main->setGeometry(0, 0, kWidth, kHeight);
    Panel_Main->setAutoFillBackground(true);
    setTextColour(Panel_Main, QPalette::Window, artwork::kBackground);
    // Sibling widgets stack in the order they are created, so the pictures come first and the
    // labels and edits end up on top of them. FormCreate uses all of them and has to come last.
    createPictures();
    createLabels();
    createEdits();
    FormCreate();
}

void TForm_ControlSet::createPictures()
{
    using namespace setpanelartwork;
    const QRect whole(0, 0, kWidth, kHeight);
    Image_Base = picture(base(whole.size(), kHeadingPlace, kProductPlace), whole, "Image_Base");
    Image_Button1_On = picture(modeButton(kButton1Place.size(), QStringLiteral("CWL / FWHM"), true),
                               kButton1Place, "Image_Button1_On");
    Image_Button1_Off = picture(modeButton(kButton1Place.size(), QStringLiteral("CWL / FWHM"), false),
                                kButton1Place, "Image_Button1_Off");
    Image_Button2_On = picture(modeButton(kButton2Place.size(), QStringLiteral("SW / LW"), true),
                               kButton2Place, "Image_Button2_On");
    Image_Button2_Off = picture(modeButton(kButton2Place.size(), QStringLiteral("SW / LW"), false),
                                kButton2Place, "Image_Button2_Off");
    const QRect field1 = within(kEdit1Place, kEditFrame1Place);
    const QRect field2 = within(kEdit2Place, kEditFrame2Place);
    // One size serves both frames, as both are 176 by 135; giving them different sizes would need
    // a second value here.
    const QSize frame = kEditFrame1Place.size();
    Image_Edit1_Mode1 = picture(fieldFrame(frame, QStringLiteral("CWL"), artwork::kYellow, field1),
                                kEditFrame1Place, "Image_Edit1_Mode1");
    Image_Edit1_Mode2 = picture(fieldFrame(frame, QStringLiteral("SW"), artwork::kGreen, field1),
                                kEditFrame1Place, "Image_Edit1_Mode2");
    Image_Edit2_Mode1 = picture(fieldFrame(frame, QStringLiteral("FWHM"), artwork::kYellow, field2),
                                kEditFrame2Place, "Image_Edit2_Mode1");
    Image_Edit2_Mode2 = picture(fieldFrame(frame, QStringLiteral("LW"), artwork::kGreen, field2),
                                kEditFrame2Place, "Image_Edit2_Mode2");
    Image_Button3_On = picture(resetButton(kButton3Place.size(), true), kButton3Place,
                               "Image_Button3_On");
    Image_Button3_Off = picture(resetButton(kButton3Place.size(), false), kButton3Place,
                                "Image_Button3_Off");
    Image_Button4_On = picture(goButton(kButton4Place.size(), true), kButton4Place,
                               "Image_Button4_On");
    Image_Button4_Off = picture(goButton(kButton4Place.size(), false), kButton4Place,
                                "Image_Button4_Off");

    // Both pictures of a pair are connected, because either may be the one shown when the click
    // comes. A click on the mode already chosen therefore counts too, and empties the fields.
    for (PictureWidget *button : {Image_Button1_On, Image_Button1_Off})
        connect(button, &PictureWidget::clicked, this, &TForm_ControlSet::Image_Button1Click);
    for (PictureWidget *button : {Image_Button2_On, Image_Button2_Off})
        connect(button, &PictureWidget::clicked, this, &TForm_ControlSet::Image_Button2Click);
    for (PictureWidget *button : {Image_Button3_On, Image_Button3_Off})
        connect(button, &PictureWidget::clicked, this, &TForm_ControlSet::Image_Button3Click);
    for (PictureWidget *button : {Image_Button4_On, Image_Button4_Off})
        connect(button, &PictureWidget::clicked, this, &TForm_ControlSet::Image_Button4Click);
}

void TForm_ControlSet::createLabels()
{
    Label_Product = label(kProductPlace, "Label_Product");
    setTextColour(Label_Product, QPalette::WindowText, kProductColour);
    Label_Remote = new RemoteMarker(Panel_Main);
    Label_Remote->setObjectName(QStringLiteral("Label_Remote"));
    Label_Remote->setGeometry(kRemotePlace);
    Label_Remote->setFont(artwork::openSans(kLabelPixelSize));
    // Passed straight on as the panel's own signal; the panel itself does nothing on this click.
    connect(Label_Remote, &RemoteMarker::clicked, this, &TForm_ControlSet::remoteMarkerClicked);
}

void TForm_ControlSet::createEdits()
{
    Edit1 = edit(kEdit1Place, "Edit1");
    Edit2 = edit(kEdit2Place, "Edit2");
}

PictureWidget *TForm_ControlSet::picture(const QPixmap &pixmap, const QRect &place, const char *name)
{
    auto *widget = new PictureWidget(pixmap, place, Panel_Main);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLabel *TForm_ControlSet::label(const QRect &place, const char *name)
{
    auto *widget = new QLabel(Panel_Main);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(place);
    widget->setAlignment(Qt::AlignCenter);
    widget->setFont(artwork::openSans(kLabelPixelSize));
    return widget;
}

QLineEdit *TForm_ControlSet::edit(const QRect &place, const char *name)
{
    auto *widget = new QLineEdit(Panel_Main);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(place);
    // The frame picture underneath supplies the border.
    widget->setFrame(false);
    widget->setAlignment(Qt::AlignCenter);
    widget->setMaxLength(kFieldLength);
    widget->setFont(artwork::openSans(kEditPixelSize));
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, artwork::kFieldBackground);
    palette.setColor(QPalette::Text, kFieldText);
    widget->setPalette(palette);
    // QLineEdit has no clicked signal, so the panel watches the edit's events and picks out the
    // presses in eventFilter.
    widget->installEventFilter(this);
    return widget;
}

// Sends each picture pair through showPair, so that one picture of each is left visible. Several
// of these steps call letPaint, so events are already being handled while the constructor runs and
// every widget must exist by now.
void TForm_ControlSet::FormCreate()
{
    emptyFields();
    Action_Button3_Up();
    Action_Button4_Up();
    Action_EditMode_Update();
    Action_RemoteControl_Disable();
    Action_UpdateUI();
}

void TForm_ControlSet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The device may have been opened or closed while the panel was hidden, so the label is read
    // afresh.
    Action_UpdateUI();
}

// A click into a field starts a fresh entry.
bool TForm_ControlSet::eventFilter(QObject *watched, QEvent *event)
{
    // This runs before the edit sees the press, and for whichever mouse button was used. A
    // disabled edit, as under remote control, keeps its text.
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == Edit1 && Edit1->isEnabled())
            Edit1Click();
        else if (watched == Edit2 && Edit2->isEnabled())
            Edit2Click();
    }
    // QWidget's own filter returns false, so the press still reaches the edit, which places its
    // cursor as usual.
    return QWidget::eventFilter(watched, event);
}

void TForm_ControlSet::SetRemoteInputs(InputMode mode, const narrowtext::Text &text1,
                                       const narrowtext::Text &text2)
{
    m_inputMode = mode;
    // Emptied before the pictures change, so that old texts are not painted under the new mode's
    // captions.
    emptyFields();
    Action_EditMode_Update();
    // The limits must be raised after emptyFields, which puts them back to five, and before
    // setText, which would cut a longer text: "1550.25" would be left as "1550.".
    Edit1->setMaxLength(kRemoteFieldLength);
    Edit2->setMaxLength(kRemoteFieldLength);
    Edit1->setText(narrowtext::toDisplay(text1));
    Edit2->setText(narrowtext::toDisplay(text2));
    letPaint();
}

void TForm_ControlSet::Edit1Click()
{
    emptyField(Edit1);
}

void TForm_ControlSet::Edit2Click()
{
    emptyField(Edit2);
}

void TForm_ControlSet::Image_Button1Click()
{
    chooseMode(InputMode::CwlFwhm);
}

void TForm_ControlSet::Image_Button2Click()
{
    chooseMode(InputMode::SwLw);
}

void TForm_ControlSet::chooseMode(InputMode mode)
{
    // Must be set before Action_EditMode_Update, which picks the pictures from it. The fields are
    // emptied because a number typed as CWL means something else when read as SW.
    m_inputMode = mode;
    emptyFields();
    Action_EditMode_Update();
}

void TForm_ControlSet::emptyFields()
{
    emptyField(Edit1);
    emptyField(Edit2);
}

void TForm_ControlSet::emptyField(QLineEdit *field)
{
    field->clear();
    // Ends the wider limit that SetRemoteInputs may have left, so that the next typed entry is
    // held to five characters again.
    field->setMaxLength(kFieldLength);
}

// Hides before it shows, so the two pictures, which share one place, are not visible together in
// between.
void TForm_ControlSet::showPair(QWidget *shown, QWidget *hidden)
{
    hidden->hide();
    shown->show();
}

void TForm_ControlSet::Action_EditMode_Update()
{
    if (m_inputMode == InputMode::SwLw) {
        showPair(Image_Button1_Off, Image_Button1_On);
        showPair(Image_Button2_On, Image_Button2_Off);
        showPair(Image_Edit1_Mode2, Image_Edit1_Mode1);
        showPair(Image_Edit2_Mode2, Image_Edit2_Mode1);
    } else {
        showPair(Image_Button1_On, Image_Button1_Off);
        showPair(Image_Button2_Off, Image_Button2_On);
        showPair(Image_Edit1_Mode1, Image_Edit1_Mode2);
        showPair(Image_Edit2_Mode1, Image_Edit2_Mode2);
    }
    letPaint();
}

void TForm_ControlSet::Action_UpdateUI()
{
    // The label changes only when this runs, so a change of the device's state needs a call to it.
    // Grey stands for an open device, red for one that is not open.
    setTextColour(Label_Product, QPalette::WindowText,
                  m_services.IsDeviceOpen() ? kProductColour : kRemoteColour);
    Label_Product->setText(m_services.ProductLabelText());
}

// Painted at once, because runDeviceFlow goes on to the work without returning to the event loop,
// and the pressed picture might otherwise not be seen until the work was over.
void TForm_ControlSet::Action_Button3_Down()
{
    showPair(Image_Button3_On, Image_Button3_Off);
    letPaint();
}

void TForm_ControlSet::Action_Button3_Up()
{
    showPair(Image_Button3_Off, Image_Button3_On);
    letPaint();
}

void TForm_ControlSet::Action_Button4_Down()
{
    showPair(Image_Button4_On, Image_Button4_Off);
    letPaint();
}

void TForm_ControlSet::Action_Button4_Up()
{
    showPair(Image_Button4_Off, Image_Button4_On);
    letPaint();
}

// Disabling stops only the operator's input. Calls from code still work on disabled widgets, so
// SetRemoteInputs can fill the fields and a remote flow can press the buttons.
void TForm_ControlSet::Action_RemoteControl_Enable()
{
    Label_Remote->showServing();
    setPicturesAndFieldsEnabled(false);
}

void TForm_ControlSet::Action_RemoteControl_Disable()
{
    Label_Remote->hide();
    setPicturesAndFieldsEnabled(true);
}

// Unlike Action_RemoteControl_Enable, this leaves the pictures and fields usable while the marker
// is switched to its refusing state.
void TForm_ControlSet::Action_RemoteControl_Refuse()
{
    Label_Remote->showRefusing();
    setPicturesAndFieldsEnabled(true);
}

void TForm_ControlSet::setPicturesAndFieldsEnabled(bool enabled)
{
    // The hidden picture of each pair is included because a flow may show it next: a remote Go
    // brings up Image_Button4_On, which must ignore clicks just as its partner does.
    for (QWidget *widget : std::initializer_list<QWidget *>{
             Image_Button1_On, Image_Button1_Off, Image_Button2_On, Image_Button2_Off,
             Image_Button3_On, Image_Button3_Off, Image_Button4_On, Image_Button4_Off, Edit1, Edit2})
        widget->setEnabled(enabled);
}

void TForm_ControlSet::Image_Button3Click()
{
    runDeviceFlow({Origin::Operator, devicetext::kResetNotReady, nullptr, devicetext::kResetWait,
                   &TForm_ControlSet::Action_Button3_Down, &TForm_ControlSet::Action_Button3_Up,
                   [this] { resetWork(Origin::Operator); }});
}

void TForm_ControlSet::Image_Button4Click()
{
    // Captured now, because the flow handles events while it paints, and a click on a mode button
    // could change m_inputMode before goWork runs.
    const InputMode mode = m_inputMode;
    runDeviceFlow({Origin::Operator, devicetext::kDeviceNotReady, nullptr, wavelength::kGoWait,
                   &TForm_ControlSet::Action_Button4_Down, &TForm_ControlSet::Action_Button4_Up,
                   [this, mode] { goWork(Origin::Operator, mode); }});
}

void TForm_ControlSet::Action_RemoteControl_Reset()
{
    // Uses the same button actions as the operator's Reset, so a remote reset can be seen on the
    // panel.
    runDeviceFlow({Origin::Remote, devicetext::kResetNotReady, devicetext::kResetFailReply,
                   devicetext::kResetWait, &TForm_ControlSet::Action_Button3_Down,
                   &TForm_ControlSet::Action_Button3_Up, [this] { resetWork(Origin::Remote); }});
}

void TForm_ControlSet::Action_RemoteControl_Go()
{
    // This one value picks the reply for a device that is not ready, the rules of the check and
    // the final reply. A request that began as SW / LW is thus answered with SETR words
    // throughout, even if the panel's mode changes meanwhile.
    const InputMode mode = m_inputMode;
    runDeviceFlow({Origin::Remote, devicetext::kDeviceNotReady, wavelength::setFailReply(mode),
                   wavelength::kGoWait, &TForm_ControlSet::Action_Button4_Down,
                   &TForm_ControlSet::Action_Button4_Up,
                   [this, mode] { goWork(Origin::Remote, mode); }});
}

// A flow that mayRun turns away must not reach EndDeviceOperation, since it does not hold the busy
// flag. The work has to signal failure by returning normally, because raising the button and
// giving back the flag both come after it. The button is raised first, so the events handled
// during that repaint still find the flag taken.
void TForm_ControlSet::runDeviceFlow(const DeviceFlow &flow)
{
    if (!mayRun(flow))
        return;
    (this->*flow.down)();
    showMessage(flow.waitText, statuscolor::kProgress);
    flow.work();
    (this->*flow.up)();
    m_services.EndDeviceOperation();
}

// On true the flow holds the busy flag and the instrument has just answered.
bool TForm_ControlSet::mayRun(const DeviceFlow &flow)
{
    // Comes first, so that an operator's flow is turned away before it causes any traffic to the
    // instrument.
    if (flow.origin == Origin::Operator && m_services.IsRemoteControlActive()) {
        showMessage(devicetext::kRemoteControlActive, statuscolor::kProgress);
        return false;
    }
    if (!m_services.IsDeviceOpen()) {
        // Only a remote caller waits for a reply; the message bar gets the same text for both
        // origins.
        if (flow.origin == Origin::Remote)
            m_services.SetRemoteReply(flow.notReadyReply, devicetext::kNoErrorCode,
                                      flow.notReadyText);
        showMessage(flow.notReadyText, statuscolor::kProgress);
        return false;
    }
    // An open device may have stopped answering, so its position is read as a test before any
    // move. If that fails, the device is closed and the flow ends.
    if (!m_services.RefreshDevicePosition()) {
        showMessage(wavelength::codedMessage(devicetext::kConnectionLostCode,
                                             devicetext::kConnectionLostText),
                    statuscolor::kError);
        m_services.Action_DeviceClose();
        return false;
    }
    // Taken last, so that none of the refusals above has to give the flag back.
    return m_services.TryBeginDeviceOperation();
}

void TForm_ControlSet::resetWork(Origin origin)
{
    using namespace devicetext;
    if (!m_services.HomeDevice()) {
        // A reset has no band and no sent positions to record, so both outcomes pass nullopt and
        // false.
        recordMove(origin, MoveAction::Reset, std::nullopt, false, kResetFailedCode, kResetFailedText);
        if (origin == Origin::Remote)
            m_services.SetRemoteReply(kResetFailReply, kResetFailedCode, kResetFailedText);
        showMessage(wavelength::codedMessage(kResetFailedCode, kResetFailedText), statuscolor::kError);
        return;
    }
    recordMove(origin, MoveAction::Reset, std::nullopt, false, {}, kResetDone);
    // Only the range is passed on, as there is no set band to draw after homing.
    m_view.ShowRange(viewRangeMinimum(), viewRangeMaximum());
    // The reply is stored before the message is shown, the same order as in the failure branch
    // above and in goWork.
    if (origin == Origin::Remote)
        m_services.SetRemoteReply(kResetOkReply, {}, {});
    showMessage(kResetDone, statuscolor::kSuccess);
}

void TForm_ControlSet::goWork(Origin origin, InputMode mode)
{
    using namespace wavelength;
    if (!checkInputs(origin, mode)) {
        const SetBandCheck &refused = m_rules.lastCheck();
        recordMove(origin, MoveAction::Set, refused.band, false, refused.errorCode, refused.errorText);
        return;
    }
    // Read only after a passing check, since targetBand() may otherwise hold an earlier band. The
    // local copy gives the move, the record and the view the same values.
    const TargetBand band = m_rules.targetBand();
    if (!m_services.MoveToSetting(band.cwl, band.fwhm)) {
        // Recorded with positionsSent true although the move failed, because MoveToSetting has
        // already been called by this point.
        recordMove(origin, MoveAction::Set, band, true, kGoFailedCode, kGoFailedText);
        if (origin == Origin::Remote)
            m_services.SetRemoteReply(setFailReply(mode), kGoFailedCode, kGoFailedText);
        showMessage(codedMessage(kGoFailedCode, kGoFailedText), statuscolor::kError);
        return;
    }
    recordMove(origin, MoveAction::Set, band, true, {}, kGoDone);
    // Reached only after a successful move, so a failed Go does not redraw the view.
    m_view.ShowSetting(viewRangeMinimum(), viewRangeMaximum(), band.cwl, band.fwhm, band.sw,
                       band.lw);
    if (origin == Origin::Remote)
        m_services.SetRemoteReply(setOkReply(mode), {}, {});
    showMessage(kGoDone, statuscolor::kSuccess);
}

bool TForm_ControlSet::checkInputs(Origin origin, InputMode mode)
{
    // Kept in locals because the rules take QStringView, which does not own its characters. The
    // texts are passed on untouched, and judging them is left to the rules.
    const QString first = Edit1->text();
    const QString second = Edit2->text();
    if (origin == Origin::Remote)
        return m_rules.CheckRemoteSetParameters(mode, first, second);
    return m_rules.CheckSetParameters(mode, first, second);
}

// An empty error code marks a success; a failure carries its code along with its text. A missing
// band is passed as nullopt, as a reset does.
void TForm_ControlSet::recordMove(Origin origin, MoveAction action, const std::optional<wavelength::TargetBand> &band,
                                  bool positionsSent, const narrowtext::Text &errorCode,
                                  const narrowtext::Text &message)
{
    MoveRecordEntry entry;
    entry.source = origin == Origin::Remote ? MoveSource::Remote : MoveSource::Operator;
    entry.action = action;
    entry.band = band;
    entry.positionsSent = positionsSent;
    entry.errorCode = errorCode;
    entry.message = message;
    m_services.RecordMove(entry);
}

void TForm_ControlSet::showMessage(const narrowtext::Text &text, QRgb colour)
{
    m_services.ShowStatusMessage(text, colour);
}

// With a table running from 400 to 700 the view spans 390 to 710, so a band at either end of the
// table is not drawn right at the view's edge.
double TForm_ControlSet::viewRangeMinimum() const
{
    return m_table.CalMinCwl() - kViewMargin;
}

double TForm_ControlSet::viewRangeMaximum() const
{
    return m_table.CalMaxCwl() + kViewMargin;
}
