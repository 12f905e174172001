/*
 * Draws the scan panel and hands the operator's actions to ScanFlow, which holds the input texts,
 * the pressed buttons, the remote mode and the progress. Keystrokes, clicks and Enter go into the
 * flow; its change signals come back to the show methods, which read its present state afresh, so
 * the panel keeps no copy of the scan. The controls must be built before the first showing,
 * because the show methods use the widget pointers without a test. The product label follows the
 * services and the table instead, and no signal is connected for it here.
 */
#include "scan/ui/Unit_FormControlScan.h"

#include "calibration/CalibrationGrid.h"
#include "calibration/GridHint.h"
#include "common/MainServices.h"
#include "common/TypingLimit.h"
#include "scan/ScanFlow.h"
#include "scan/ScanProgress.h"
#include "skin/ClickablePicture.h"
#include "skin/ControlPainters.h"
#include "skin/Palette.h"
#include "skin/PanelHeader.h"
#include "skin/RemoteMarker.h"
#include "skin/SkinWidgets.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

constexpr int kEditPixelSize = 32;


constexpr int kFieldTop = 88;
constexpr QSize kFieldSize(119, 135);
constexpr int kEditTop = 164;
constexpr QSize kEditSize(96, 48);
// Fields stand 120 apart and are 119 wide, which leaves one pixel between neighbours. Each edit
// starts 12 to the right of its field's left edge and, with 164 against 88, 76 below its top, so
// the two rows of numbers must be moved together.
constexpr int kFieldLeft[TForm_ControlScan::kFieldCount] = {56, 176, 296, 416, 536};
constexpr int kEditLeft[TForm_ControlScan::kFieldCount] = {68, 188, 308, 428, 548};
const char *const kFieldTitle[TForm_ControlScan::kFieldCount] = {"START", "END", "FWHM", "STEP", "Time delay"};
const char *const kFieldUnit[TForm_ControlScan::kFieldCount] = {"nm", "nm", "nm", "nm", "sec"};
const char *const kEditName[TForm_ControlScan::kFieldCount] = {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5"};
const QRect kButton3Place(674, 88, 75, 135);
const QRect kButton4Place(756, 88, 101, 135);
const QRect kListButtonPlace(864, 88, 38, 135);

}

TForm_ControlScan::TForm_ControlScan(MainServices &services, ScanFlow &flow, const CalibrationTable &table,
                                     QWidget *parent)
    : QWidget(parent), m_services(services), m_flow(flow), m_table(table)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setFixedSize(kWidth, kHeight);
    // With this attribute Qt no longer clears the widget before painting, so every pixel must be
    // covered by the panel itself; Panel_Main fills the whole fixed size with the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    buildControls();
    connect(&m_flow, &ScanFlow::inputsChanged, this, &TForm_ControlScan::showInputs);
    connect(&m_flow, &ScanFlow::buttonsChanged, this, &TForm_ControlScan::showButtons);
    connect(&m_flow, &ScanFlow::remoteModeChanged, this, &TForm_ControlScan::showRemoteMode);
    connect(&m_flow, &ScanFlow::progressChanged, this, &TForm_ControlScan::showProgress);
    // The flow may have held texts or a mode before this panel existed, and its signals tell only
    // later changes, so the present state is fetched once here.
    FormCreate();
}

void TForm_ControlScan::buildControls()
{
    Panel_Main = new QWidget(this);
    Panel_Main->setObjectName(QStringLiteral("Panel_Main"));
    Panel_Main->setGeometry(0, 0, kWidth, kHeight);
    skin::fillBackground(Panel_Main, skin::kBackground);
    const skin::PanelHeader header = skin::makePanelHeader(Panel_Main, size());
    Image_Base = header.base;
    Label_Product = header.product;
    Label_Grid = header.grid;
    Label_Remote = header.remote;
    Label_Progress = skin::makeLabel(Panel_Main, "Label_Progress", skin::kUnderHeadingPlace, skin::kHintPixelSize,
                                     skin::kYellow, Qt::AlignLeft | Qt::AlignVCenter);
    connect(Label_Remote, &RemoteMarker::clicked, this, &TForm_ControlScan::remoteMarkerClicked);

    buildFields();
    buildButtons();
    setReadingOrder();
}

void TForm_ControlScan::buildFields()
{
    for (int i = 0; i < kFieldCount; ++i) {
        const QString number = QString::number(i + 1);
        const QRect editPlace(QPoint(kEditLeft[i], kEditTop), kEditSize);
        const QRect fieldPlace(QPoint(kFieldLeft[i], kFieldTop), kFieldSize);
        // The frame is drawn in the picture's own coordinates, so the edit's place is shifted by
        // the field's corner: for the first field (68, 164) less (56, 88) gives (12, 76).
        const QPixmap picture =
            skin::fieldFrame(kFieldSize, QString::fromLatin1(kFieldTitle[i]), skin::kCaption,
                             QString::fromLatin1(kFieldUnit[i]), editPlace.translated(-fieldPlace.topLeft()));
        Image_Edit[i] = new ClickablePicture(QStringLiteral("Image_Edit") + number, picture, fieldPlace, Panel_Main);

        QLineEdit *edit = skin::makeField(Panel_Main, kEditName[i], editPlace, kEditPixelSize, skin::kFieldBackground,
                                          typinglimit::kFieldLength);
        edit->installEventFilter(this);
        // Enter in a field is Go, as the operator expects of a form.
        connect(edit, &QLineEdit::returnPressed, this, &TForm_ControlScan::Image_Button4Click);
        // textChanged also reports text set by code, not only typing, so what the flow itself put
        // into a field can come back to typeInput. showInputs leaves a field alone that already
        // shows its text, which lets the exchange come to rest.
        connect(edit, &QLineEdit::textChanged, this, [this, i](const QString &text) { m_flow.typeInput(i, text); });
        Edit[i] = edit;
    }
}

void TForm_ControlScan::buildButtons()
{
    const auto place = [this](const char *name, const QPixmap &picture, const QRect &where) {
        return new ClickablePicture(QString::fromLatin1(name), picture, where, Panel_Main);
    };
    // Both pictures of a pair lie on the same place and lead to the same handler, so a click means
    // the same whichever is shown, and the flow alone decides what it does.
    Image_Button3_On = place("Image_Button3_On", skin::resetButton(kButton3Place.size(), true), kButton3Place);
    Image_Button3_Off = place("Image_Button3_Off", skin::resetButton(kButton3Place.size(), false), kButton3Place);
    // Go stays pressed while its scan runs, and a press then stops the scan: it shows so.
    Image_Button4_On = place("Image_Button4_On", skin::stopButton(kButton4Place.size()), kButton4Place);
    Image_Button4_Off = place("Image_Button4_Off", skin::goButton(kButton4Place.size(), false), kButton4Place);
    for (ClickablePicture *picture : {Image_Button3_On, Image_Button3_Off, Image_Button4_On, Image_Button4_Off})
        picture->setFocusable(true);
    for (ClickablePicture *picture : {Image_Button3_On, Image_Button3_Off})
        connect(picture, &ClickablePicture::clicked, this, &TForm_ControlScan::Image_Button3Click);
    for (ClickablePicture *picture : {Image_Button4_On, Image_Button4_Off})
        connect(picture, &ClickablePicture::clicked, this, &TForm_ControlScan::Image_Button4Click);
    Image_ListButton = place("Image_ListButton", skin::listButton(kListButtonPlace.size()), kListButtonPlace);
    Image_ListButton->setFocusable(true);
    Image_ListButton->setToolTip(QStringLiteral("List of bands"));
    connect(Image_ListButton, &ClickablePicture::clicked, this, &TForm_ControlScan::listWindowAsked);
}

QList<QWidget *> TForm_ControlScan::ReadingOrder() const
{
    // Both pictures of each pair are in the chain, next to each other, so the Tab order stays
    // right when a button changes its look and the chain need not be rebuilt.
    return {Label_Remote,     Edit[0],          Edit[1],          Edit[2],          Edit[3],         Edit[4],
            Image_Button3_On, Image_Button3_Off, Image_Button4_On, Image_Button4_Off, Image_ListButton};
}

void TForm_ControlScan::setReadingOrder()
{
    skin::setTabChain(ReadingOrder());
}

void TForm_ControlScan::FormCreate()
{
    showInputs();
    showButtons();
    showRemoteMode();
    showProgress();
    Action_UpdateUI();
}

void TForm_ControlScan::showEvent(QShowEvent *event)
{
    // The device or the table may have changed while the panel was hidden, so the product label is
    // brought up to date at each showing.
    QWidget::showEvent(event);
    Action_UpdateUI();
}

// A click into a field starts a fresh entry.
bool TForm_ControlScan::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        for (int i = 0; i < kFieldCount; ++i) {
            // The filter sees a press before the field does, even one that a disabled field would
            // then ignore. Without the enabled test a click could empty an input while a remote
            // request is being served.
            if (watched == Edit[i] && Edit[i]->isEnabled())
                m_flow.emptyInput(i);
        }
    }
    // The press is passed on rather than consumed, so the field still takes the focus and sets its
    // cursor after it was emptied.
    return QWidget::eventFilter(watched, event);
}

void TForm_ControlScan::Action_UpdateUI()
{
    skin::showProduct(Label_Product, Label_Grid, m_services.IsDeviceOpen(), m_services.ProductLabelText(),
                      calibration::gridHint(calibration::gridOf(m_table)));
}

// The fields follow the flow, so a keystroke the flow refused is taken back; a field already
// showing its text keeps its cursor.
void TForm_ControlScan::showInputs()
{
    for (int i = 0; i < kFieldCount; ++i)
        skin::showFieldText(*Edit[i], m_flow.inputText(i), m_flow.fieldLength(i));
}

void TForm_ControlScan::showButtons()
{
    // Go's "down" look is the stop picture, so the pressed state of the flow decides whether the
    // operator reads Go or stop.
    m_flow.resetPressed() ? Action_Button3_Down() : Action_Button3_Up();
    m_flow.goPressed() ? Action_Button4_Down() : Action_Button4_Up();
}

void TForm_ControlScan::showRemoteMode()
{
    Label_Remote->showMode(m_flow.remoteMode() == RemoteMode::Serving, m_flow.remoteMode() == RemoteMode::Refusing);
    // Only Serving locks the controls; while requests are refused the operator keeps the panel,
    // and just the marker differs.
    setControlsEnabled(m_flow.remoteMode() != RemoteMode::Serving);
}

void TForm_ControlScan::showProgress()
{
    Label_Progress->setText(scan::progressLine(m_flow.Progress()));
}

void TForm_ControlScan::Image_Button3Click()
{
    m_flow.pressReset();
}

void TForm_ControlScan::Image_Button4Click()
{
    // The two Go pictures and Enter in any of the fields all arrive here, so Enter during a
    // running scan acts exactly as a click on the stop picture does.
    m_flow.pressGo();
}

void TForm_ControlScan::Action_Button3_Down()
{
    // The first picture is the one to show and the second the one to hide; swapping them would
    // show the opposite state.
    skin::showPair(Image_Button3_On, Image_Button3_Off);
}

void TForm_ControlScan::Action_Button3_Up()
{
    skin::showPair(Image_Button3_Off, Image_Button3_On);
}

void TForm_ControlScan::Action_Button4_Down()
{
    skin::showPair(Image_Button4_On, Image_Button4_Off);
}

void TForm_ControlScan::Action_Button4_Up()
{
    skin::showPair(Image_Button4_Off, Image_Button4_On);
}

void TForm_ControlScan::setControlsEnabled(bool enabled)
{
    // Hidden pictures are switched too, since a pair may change its look while the panel is
    // locked. The list button and the remote marker are left out and stay usable during remote
    // work.
    for (ClickablePicture *picture : {Image_Button3_On, Image_Button3_Off, Image_Button4_On, Image_Button4_Off})
        picture->setEnabled(enabled);
    for (QLineEdit *edit : Edit)
        edit->setEnabled(enabled);
}
