/*
 * Builds the panel on which a scan is entered and started, and switches its looks between idle,
 * pressed and remote-controlled. The constructor makes the controls first and then calls
 * FormCreate, which sets the resting state, creates the scan thread and starts the supervision
 * timer; FormClose ends that again on close or destruction. Scan values enter by typing or through
 * SetScanInputs and leave unchecked through inputTexts. Action_UpdateUI, SetScanInputs and the
 * button actions handle pending events before they return, so other handlers can run inside them
 * and change the panel's state.
 */
#include "Unit_FormControlScan.h"

#include "ArtworkStyle.h"
#include "MainServices.h"
#include "PictureWidget.h"
#include "RemoteMarker.h"
#include "ScanConstants.h"
#include "ScanPanelArtwork.h"
#include "Unit_ThreadAutoScan.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace {

// The limit counts characters, the decimal point included: 501.5 fits, while typing 1000.5 stops
// at "1000.".
constexpr int kTypedLength = 5;
// Text put in from outside is not cut to the typing limit.
constexpr int kUnlimitedLength = 32767;
constexpr int kLabelPixelSize = 21;
constexpr int kEditPixelSize = 32;

const QColor kProductGrey(164, 164, 164);
const QColor kRed(255, 0, 0);

const QRect kProductPlace(440, 24, 416, 28);
const QRect kRemotePlace(252, 24, 176, 28);
constexpr int kFieldTop = 88;
constexpr QSize kFieldSize(119, 135);
constexpr int kEditTop = 164;
constexpr QSize kEditSize(96, 48);
// Each edit stands 12 pixels inside its frame from the left (68 - 56) and 76 from the top (164 -
// 88). Frames are 119 wide at a pitch of 120, which leaves one pixel between neighbours, so a
// change to one of these numbers needs the others checked.
constexpr int kFieldLeft[TForm_ControlScan::kFieldCount] = {56, 176, 296, 416, 536};
constexpr int kEditLeft[TForm_ControlScan::kFieldCount] = {68, 188, 308, 428, 548};
// The index order START, END, FWHM, STEP, delay is shared by the places above, by Edit, by
// SetScanInputs and by inputTexts.
const char *const kFieldTitle[TForm_ControlScan::kFieldCount] = {
    "START (nm)", "END (nm)", "FWHM (nm)", "STEP (nm)", "Time delay (sec)"};
const QRect kButton3Place(674, 88, 75, 135);
const QRect kButton4Place(756, 88, 101, 135);

// The disabled colour shows the operator that setControlsEnabled has locked the fields.
const char *const kEditStyle =
    "QLineEdit { background: rgb(34, 34, 34); color: white; border: none; }"
    "QLineEdit:disabled { color: rgb(110, 110, 110); }";

// Lets a changed label or picture be painted before the caller goes on. Clicks and timer ticks
// that are waiting run here too, so a caller must not count on state it read before the call.
void letEventsRun()
{
    QCoreApplication::processEvents();
}

}

TForm_ControlScan::TForm_ControlScan(MainServices &services, const CalibrationTable &table,
                                     TForm_ControlView &view, QWidget *parent)
    : QWidget(parent), m_services(services), m_table(table), m_view(view)
{
    // The size is fixed before buildControls because the base picture is drawn from size() and
    // rect(). The services, table and view are kept by reference and have to outlive the panel.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setFixedSize(kWidth, kHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
    buildControls();
    FormCreate();
}

TForm_ControlScan::~TForm_ControlScan()
{
    // A panel that was closed before it is destroyed comes through FormClose twice, so FormClose
    // has to bear a second call.
    FormClose();
}

void TForm_ControlScan::buildControls()
{
    Panel_Main = new QWidget(this);
    Panel_Main->setObjectName(QStringLiteral("Panel_Main"));
    Panel_Main->setGeometry(0, 0, kWidth, kHeight);
    // Made before the other children of Panel_Main, so it lies beneath them; a sibling created
    // earlier would be covered by it.
    Image_Base = new PictureWidget(scanpanelartwork::base(size(), kProductPlace), rect(), Panel_Main);
    Image_Base->setObjectName(QStringLiteral("Image_Base"));

    Label_Product = makeCaption(kProductPlace);
    Label_Product->setObjectName(QStringLiteral("Label_Product"));
    Label_Remote = new RemoteMarker(Panel_Main);
    Label_Remote->setObjectName(QStringLiteral("Label_Remote"));
    Label_Remote->setGeometry(kRemotePlace);
    Label_Remote->setFont(artwork::openSans(kLabelPixelSize));
    connect(Label_Remote, &RemoteMarker::clicked, this, &TForm_ControlScan::remoteMarkerClicked);

    buildFields();
    buildButtons();

    // Only set up here. FormCreate starts it once the thread it supervises exists.
    Timer_CheckScan = new QTimer(this);
    Timer_CheckScan->setObjectName(QStringLiteral("Timer_CheckScan"));
    Timer_CheckScan->setInterval(scan::kSupervisionMs);
    connect(Timer_CheckScan, &QTimer::timeout, this, &TForm_ControlScan::Timer_CheckScanTimer);
}

QLabel *TForm_ControlScan::makeCaption(const QRect &place)
{
    auto *label = new QLabel(Panel_Main);
    label->setGeometry(place);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(artwork::openSans(kLabelPixelSize));
    return label;
}

void TForm_ControlScan::buildFields()
{
    for (int i = 0; i < kFieldCount; ++i) {
        const QString number = QString::number(i + 1);
        const QRect editPlace(QPoint(kEditLeft[i], kEditTop), kEditSize);
        const QRect fieldPlace(QPoint(kFieldLeft[i], kFieldTop), kFieldSize);
        // The picture is drawn in its own coordinates, so the edit's place is shifted by the
        // frame's corner: the first edit at (68, 164) in a frame at (56, 88) becomes (12, 76).
        const QPixmap picture = scanpanelartwork::field(
            kFieldSize, QString::fromLatin1(kFieldTitle[i]), editPlace.translated(-fieldPlace.topLeft()));
        Image_Edit[i] = new PictureWidget(picture, fieldPlace, Panel_Main);
        Image_Edit[i]->setObjectName(QStringLiteral("Image_Edit") + number);

        // Created after its frame picture so that it stacks above it and receives the clicks.
        QLineEdit *edit = new QLineEdit(Panel_Main);
        edit->setObjectName(QStringLiteral("Edit") + number);
        edit->setGeometry(editPlace);
        edit->setFrame(false);
        edit->setAlignment(Qt::AlignCenter);
        edit->setFont(artwork::openSans(kEditPixelSize));
        edit->setStyleSheet(QString::fromLatin1(kEditStyle));
        edit->setMaxLength(kTypedLength);
        edit->installEventFilter(this);
        // Once the operator's own entry is short again, typing is limited as usual.
        connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
            if (text.size() <= kTypedLength)
                edit->setMaxLength(kTypedLength);
        });
        Edit[i] = edit;
    }
}

void TForm_ControlScan::buildButtons()
{
    using scanpanelartwork::ButtonGlyph;
    const QString reset = QStringLiteral("Reset");
    const QString go = QStringLiteral("Go");
    Image_Button3_On = new PictureWidget(
        scanpanelartwork::button(kButton3Place.size(), ButtonGlyph::Reset, reset, true), kButton3Place, Panel_Main);
    Image_Button3_Off = new PictureWidget(
        scanpanelartwork::button(kButton3Place.size(), ButtonGlyph::Reset, reset, false), kButton3Place, Panel_Main);
    Image_Button4_On = new PictureWidget(
        scanpanelartwork::button(kButton4Place.size(), ButtonGlyph::Go, go, true), kButton4Place, Panel_Main);
    Image_Button4_Off = new PictureWidget(
        scanpanelartwork::button(kButton4Place.size(), ButtonGlyph::Go, go, false), kButton4Place, Panel_Main);
    Image_Button3_On->setObjectName(QStringLiteral("Image_Button3_On"));
    Image_Button3_Off->setObjectName(QStringLiteral("Image_Button3_Off"));
    Image_Button4_On->setObjectName(QStringLiteral("Image_Button4_On"));
    Image_Button4_Off->setObjectName(QStringLiteral("Image_Button4_Off"));
    // Both pictures of a pair share one place and one slot, so a click counts whichever of them is
    // showing.
    for (PictureWidget *picture : {Image_Button3_On, Image_Button3_Off})
        connect(picture, &PictureWidget::clicked, this, &TForm_ControlScan::Image_Button3Click);
    for (PictureWidget *picture : {Image_Button4_On, Image_Button4_Off})
        connect(picture, &PictureWidget::clicked, this, &TForm_ControlScan::Image_Button4Click);
}

// The order matters because the actions handle pending events. The timer starts last, so no
// supervision tick can arrive before the thread has been created.
void TForm_ControlScan::FormCreate()
{
    for (QLineEdit *edit : Edit)
        edit->clear();
    Action_Button3_Up();
    Action_Button4_Up();
    Action_RemoteControl_Disable();
    Action_UpdateUI();
    m_thread = new TThread_AutoScan(false, m_flags, m_services, m_view, this);
    m_thread->setObjectName(QStringLiteral("TThread_AutoScan"));
    Timer_CheckScan->start();
}

void TForm_ControlScan::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The device may have been opened or closed while the panel was hidden, so the caption is
    // refreshed at each showing.
    Action_UpdateUI();
}

void TForm_ControlScan::closeEvent(QCloseEvent *event)
{
    FormClose();
    event->accept();
}

// A click into a field starts a fresh entry.
bool TForm_ControlScan::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        for (QLineEdit *edit : Edit) {
            if (watched == edit && edit->isEnabled()) {
                edit->clear();
                // SetScanInputs may have lifted the limit for a longer text, so the fresh entry
                // gets the typing limit back here.
                edit->setMaxLength(kTypedLength);
            }
        }
    }
    // The press is passed on to the base class and not swallowed, so the edit still takes the
    // focus and places its cursor.
    return QWidget::eventFilter(watched, event);
}

void TForm_ControlScan::Action_UpdateUI()
{
    QPalette palette = Label_Product->palette();
    // The caption turns red while the device is not open, whatever text the services supply.
    palette.setColor(QPalette::WindowText, m_services.IsDeviceOpen() ? kProductGrey : kRed);
    Label_Product->setPalette(palette);
    Label_Product->setText(m_services.ProductLabelText());
    letEventsRun();
}

void TForm_ControlScan::SetScanInputs(const narrowtext::Text &start, const narrowtext::Text &end,
                                      const narrowtext::Text &fwhm, const narrowtext::Text &step,
                                      const narrowtext::Text &timeDelay)
{
    const narrowtext::Text *texts[kFieldCount] = {&start, &end, &fwhm, &step, &timeDelay};
    for (int i = 0; i < kFieldCount; ++i) {
        // setText cuts to the current limit, so the limit is raised first; otherwise "1000.25"
        // would arrive as "1000.". It stays raised until a click empties the field or the
        // operator's own edit is down to five characters.
        Edit[i]->setMaxLength(kUnlimitedLength);
        Edit[i]->setText(narrowtext::toDisplay(*texts[i]));
    }
    letEventsRun();
}

void TForm_ControlScan::Action_Button3_Down()
{
    // Showing the one picture before hiding the other keeps the button's place from being empty
    // between the two calls.
    Image_Button3_On->show();
    Image_Button3_Off->hide();
    letEventsRun();
}

void TForm_ControlScan::Action_Button3_Up()
{
    Image_Button3_Off->show();
    Image_Button3_On->hide();
    letEventsRun();
}

void TForm_ControlScan::Action_Button4_Down()
{
    Image_Button4_On->show();
    Image_Button4_Off->hide();
    letEventsRun();
}

void TForm_ControlScan::Action_Button4_Up()
{
    Image_Button4_Off->show();
    Image_Button4_On->hide();
    letEventsRun();
}

void TForm_ControlScan::Action_RemoteControl_Enable()
{
    // While a remote side is served, the operator's buttons and fields are locked; the marker
    // itself is not among the locked controls and stays clickable.
    Label_Remote->showServing();
    setControlsEnabled(false);
}

void TForm_ControlScan::Action_RemoteControl_Disable()
{
    Label_Remote->hide();
    setControlsEnabled(true);
}

void TForm_ControlScan::Action_RemoteControl_Refuse()
{
    // Unlike Disable, this keeps the marker in sight while the operator has the controls back.
    Label_Remote->showRefusing();
    setControlsEnabled(true);
}

void TForm_ControlScan::setControlsEnabled(bool enabled)
{
    // The hidden picture of each pair is switched as well, so a button that changes its picture
    // during remote control stays locked.
    for (PictureWidget *picture : {Image_Button3_On, Image_Button3_Off, Image_Button4_On, Image_Button4_Off})
        picture->setEnabled(enabled);
    for (QLineEdit *edit : Edit)
        edit->setEnabled(enabled);
}

// The texts are handed over as they stand, empty ones included, in the index order of kFieldTitle.
ScanInputTexts TForm_ControlScan::inputTexts() const
{
    return {Edit[0]->text(), Edit[1]->text(), Edit[2]->text(), Edit[3]->text(), Edit[4]->text()};
}

void TForm_ControlScan::showMessage(const narrowtext::Text &text, QRgb colour)
{
    m_services.ShowStatusMessage(text, colour);
}
