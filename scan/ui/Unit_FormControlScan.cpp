#include "scan/ui/Unit_FormControlScan.h"

#include "calibration/CalibrationGrid.h"
#include "calibration/GridHint.h"
#include "common/MainServices.h"
#include "scan/ScanConstants.h"
#include "scan/Unit_ThreadAutoScan.h"
#include "skin/ClickablePicture.h"
#include "skin/ControlPainters.h"
#include "skin/Palette.h"
#include "skin/PanelHeader.h"
#include "skin/RemoteMarker.h"
#include "skin/SkinWidgets.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace {

constexpr int kTypedLength = 5;
// Text put in from outside is not cut to the typing limit.
constexpr int kUnlimitedLength = 32767;
constexpr int kEditPixelSize = 32;


constexpr int kFieldTop = 88;
constexpr QSize kFieldSize(119, 135);
constexpr int kEditTop = 164;
constexpr QSize kEditSize(96, 48);
constexpr int kFieldLeft[TForm_ControlScan::kFieldCount] = {56, 176, 296, 416, 536};
constexpr int kEditLeft[TForm_ControlScan::kFieldCount] = {68, 188, 308, 428, 548};
const char *const kFieldTitle[TForm_ControlScan::kFieldCount] = {"START", "END", "FWHM", "STEP", "Time delay"};
const char *const kFieldUnit[TForm_ControlScan::kFieldCount] = {"nm", "nm", "nm", "nm", "sec"};
const char *const kEditName[TForm_ControlScan::kFieldCount] = {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5"};
const QRect kButton3Place(674, 88, 75, 135);
const QRect kButton4Place(756, 88, 101, 135);
const QRect kListButtonPlace(864, 88, 38, 135);

}

TForm_ControlScan::TForm_ControlScan(MainServices &services, const CalibrationTable &table,
                                     TForm_ControlView &view, QWidget *parent)
    : QWidget(parent), m_services(services), m_table(table), m_view(view)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setFixedSize(kWidth, kHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
    buildControls();
    FormCreate();
}

TForm_ControlScan::~TForm_ControlScan()
{
    FormClose();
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

    Timer_CheckScan = new QTimer(this);
    Timer_CheckScan->setObjectName(QStringLiteral("Timer_CheckScan"));
    Timer_CheckScan->setInterval(scan::kSupervisionMs);
    connect(Timer_CheckScan, &QTimer::timeout, this, &TForm_ControlScan::Timer_CheckScanTimer);
    Timer_StopDeadline = new QTimer(this);
    Timer_StopDeadline->setSingleShot(true);
    Timer_StopDeadline->setInterval(scan::kStopWaitPasses * scan::kStopWaitPassMs);
    connect(Timer_StopDeadline, &QTimer::timeout, this, [this] { answerStopWaiter(false); });
}

void TForm_ControlScan::buildFields()
{
    for (int i = 0; i < kFieldCount; ++i) {
        const QString number = QString::number(i + 1);
        const QRect editPlace(QPoint(kEditLeft[i], kEditTop), kEditSize);
        const QRect fieldPlace(QPoint(kFieldLeft[i], kFieldTop), kFieldSize);
        const QPixmap picture =
            skin::fieldFrame(kFieldSize, QString::fromLatin1(kFieldTitle[i]), skin::kCaption,
                             QString::fromLatin1(kFieldUnit[i]), editPlace.translated(-fieldPlace.topLeft()));
        Image_Edit[i] = new ClickablePicture(QStringLiteral("Image_Edit") + number, picture, fieldPlace, Panel_Main);

        QLineEdit *edit =
            skin::makeField(Panel_Main, kEditName[i], editPlace, kEditPixelSize, skin::kFieldBackground, kTypedLength);
        edit->installEventFilter(this);
        // Enter in a field is Go, as the operator expects of a form.
        connect(edit, &QLineEdit::returnPressed, this, &TForm_ControlScan::Image_Button4Click);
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
    const auto place = [this](const char *name, const QPixmap &picture, const QRect &where) {
        return new ClickablePicture(QString::fromLatin1(name), picture, where, Panel_Main);
    };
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
    return {Label_Remote,     Edit[0],          Edit[1],          Edit[2],          Edit[3],         Edit[4],
            Image_Button3_On, Image_Button3_Off, Image_Button4_On, Image_Button4_Off, Image_ListButton};
}

void TForm_ControlScan::setReadingOrder()
{
    skin::setTabChain(ReadingOrder());
}

void TForm_ControlScan::FormCreate()
{
    for (QLineEdit *edit : Edit)
        edit->clear();
    Action_Button3_Up();
    Action_Button4_Up();
    Action_RemoteControl_Disable();
    Action_UpdateUI();
    m_thread = new TThread_AutoScan(m_flags, m_services, this);
    m_thread->setObjectName(QStringLiteral("TThread_AutoScan"));
    connect(m_thread, &TThread_AutoScan::stepBegun, this, &TForm_ControlScan::showProgress);
    connect(m_thread, &TThread_AutoScan::stepMoved, this, &TForm_ControlScan::drawStep);
    Timer_CheckScan->start();
}

void TForm_ControlScan::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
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
                edit->setMaxLength(kTypedLength);
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm_ControlScan::Action_UpdateUI()
{
    skin::showProduct(Label_Product, Label_Grid, m_services.IsDeviceOpen(), m_services.ProductLabelText(),
                      calibration::gridHint(calibration::gridOf(m_table)));
}

void TForm_ControlScan::SetScanInputs(const narrowtext::Text &start, const narrowtext::Text &end,
                                      const narrowtext::Text &fwhm, const narrowtext::Text &step,
                                      const narrowtext::Text &timeDelay)
{
    const narrowtext::Text *texts[kFieldCount] = {&start, &end, &fwhm, &step, &timeDelay};
    for (int i = 0; i < kFieldCount; ++i) {
        Edit[i]->setMaxLength(kUnlimitedLength);
        Edit[i]->setText(narrowtext::toDisplay(*texts[i]));
    }
}

void TForm_ControlScan::Action_Button3_Down()
{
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

void TForm_ControlScan::Action_RemoteControl_Enable()
{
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
    Label_Remote->showRefusing();
    setControlsEnabled(true);
}

void TForm_ControlScan::setControlsEnabled(bool enabled)
{
    for (ClickablePicture *picture : {Image_Button3_On, Image_Button3_Off, Image_Button4_On, Image_Button4_Off})
        picture->setEnabled(enabled);
    for (QLineEdit *edit : Edit)
        edit->setEnabled(enabled);
}

ScanInputTexts TForm_ControlScan::inputTexts() const
{
    return {Edit[0]->text(), Edit[1]->text(), Edit[2]->text(), Edit[3]->text(), Edit[4]->text()};
}

void TForm_ControlScan::showMessage(const narrowtext::Text &text, QRgb colour)
{
    m_services.ShowStatusMessage(text, colour);
}
