#include "wavelength/ui/Unit_FormControlSet.h"

#include "calibration/CalibrationGrid.h"
#include "calibration/CalibrationTable.h"
#include "calibration/GridHint.h"
#include "common/MainServices.h"
#include "skin/ClickablePicture.h"
#include "skin/ControlPainters.h"
#include "skin/Palette.h"
#include "skin/PanelHeader.h"
#include "skin/RemoteMarker.h"
#include "skin/SkinWidgets.h"
#include "wavelength/SetTexts.h"
#include "wavelength/ui/Unit_FormControlView.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>

#include <limits>

using panelflow::Origin;

namespace {

constexpr QRect kButton1Place(56, 88, 178, 60);
constexpr QRect kButton2Place(56, 163, 178, 60);
constexpr QRect kEditFrame1Place(252, 88, 176, 135);
constexpr QRect kEditFrame2Place(434, 88, 176, 135);
constexpr QRect kEdit1Place(268, 160, 144, 48);
constexpr QRect kEdit2Place(450, 160, 144, 48);
constexpr QRect kButton3Place(628, 88, 75, 135);
constexpr QRect kButton4Place(710, 88, 147, 135);

// What the operator may type into a field; a remote request's text is not held to it.
constexpr int kFieldLength = 5;
constexpr int kRemoteFieldLength = std::numeric_limits<int>::max();

// Beyond the table's CWL range the view shows this much on each side.
constexpr double kViewMargin = 10.0;

constexpr int kEditPixelSize = 37;

QRect within(const QRect &place, const QRect &frame)
{
    return place.translated(-frame.topLeft());
}

void nothingMore()
{
}

}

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
    skin::fillBackground(Panel_Main, skin::kBackground);
    createHeader();
    createPictures();
    createEdits();
    FormCreate();
}

void TForm_ControlSet::createPictures()
{
    using namespace skin;
    const QString cwlFwhm = QStringLiteral("CWL / FWHM");
    const QString swLw = QStringLiteral("SW / LW");
    Image_Button1_On = picture(modeButton(kButton1Place.size(), cwlFwhm, true), kButton1Place, "Image_Button1_On");
    Image_Button1_Off = picture(modeButton(kButton1Place.size(), cwlFwhm, false), kButton1Place, "Image_Button1_Off");
    Image_Button2_On = picture(modeButton(kButton2Place.size(), swLw, true), kButton2Place, "Image_Button2_On");
    Image_Button2_Off = picture(modeButton(kButton2Place.size(), swLw, false), kButton2Place, "Image_Button2_Off");
    const QRect field1 = within(kEdit1Place, kEditFrame1Place);
    const QRect field2 = within(kEdit2Place, kEditFrame2Place);
    const QSize frame = kEditFrame1Place.size();
    const QString nm = QStringLiteral("nm");
    Image_Edit1_Mode1 = picture(fieldFrame(frame, QStringLiteral("CWL"), kYellow, nm, field1), kEditFrame1Place,
                                "Image_Edit1_Mode1");
    Image_Edit1_Mode2 = picture(fieldFrame(frame, QStringLiteral("SW"), kGreen, nm, field1), kEditFrame1Place,
                                "Image_Edit1_Mode2");
    Image_Edit2_Mode1 = picture(fieldFrame(frame, QStringLiteral("FWHM"), kYellow, nm, field2), kEditFrame2Place,
                                "Image_Edit2_Mode1");
    Image_Edit2_Mode2 = picture(fieldFrame(frame, QStringLiteral("LW"), kGreen, nm, field2), kEditFrame2Place,
                                "Image_Edit2_Mode2");
    Image_Button3_On = picture(resetButton(kButton3Place.size(), true), kButton3Place, "Image_Button3_On");
    Image_Button3_Off = picture(resetButton(kButton3Place.size(), false), kButton3Place, "Image_Button3_Off");
    Image_Button4_On = picture(goButton(kButton4Place.size(), true), kButton4Place, "Image_Button4_On");
    Image_Button4_Off = picture(goButton(kButton4Place.size(), false), kButton4Place, "Image_Button4_Off");

    for (ClickablePicture *button : buttonPictures())
        button->setFocusable(true);
    for (ClickablePicture *button : {Image_Button1_On, Image_Button1_Off})
        connect(button, &ClickablePicture::clicked, this, &TForm_ControlSet::Image_Button1Click);
    for (ClickablePicture *button : {Image_Button2_On, Image_Button2_Off})
        connect(button, &ClickablePicture::clicked, this, &TForm_ControlSet::Image_Button2Click);
    for (ClickablePicture *button : {Image_Button3_On, Image_Button3_Off})
        connect(button, &ClickablePicture::clicked, this, &TForm_ControlSet::Image_Button3Click);
    for (ClickablePicture *button : {Image_Button4_On, Image_Button4_Off})
        connect(button, &ClickablePicture::clicked, this, &TForm_ControlSet::Image_Button4Click);
}

void TForm_ControlSet::createHeader()
{
    const skin::PanelHeader header = skin::makePanelHeader(Panel_Main, QSize(kWidth, kHeight));
    Image_Base = header.base;
    Label_Product = header.product;
    Label_Grid = header.grid;
    Label_Remote = header.remote;
    connect(Label_Remote, &RemoteMarker::clicked, this, &TForm_ControlSet::remoteMarkerClicked);
}

void TForm_ControlSet::createEdits()
{
    Edit1 = edit(kEdit1Place, "Edit1");
    Edit2 = edit(kEdit2Place, "Edit2");
    setReadingOrder();
}

QList<QWidget *> TForm_ControlSet::ReadingOrder() const
{
    return {Label_Remote, Image_Button1_On, Image_Button1_Off, Image_Button2_On, Image_Button2_Off, Edit1, Edit2,
            Image_Button3_On, Image_Button3_Off, Image_Button4_On, Image_Button4_Off};
}

void TForm_ControlSet::setReadingOrder()
{
    skin::setTabChain(ReadingOrder());
}

std::array<ClickablePicture *, 8> TForm_ControlSet::buttonPictures() const
{
    return {Image_Button1_On, Image_Button1_Off, Image_Button2_On, Image_Button2_Off,
            Image_Button3_On, Image_Button3_Off, Image_Button4_On, Image_Button4_Off};
}

ClickablePicture *TForm_ControlSet::picture(const QPixmap &pixmap, const QRect &place, const char *name)
{
    return new ClickablePicture(QString::fromLatin1(name), pixmap, place, Panel_Main);
}

QLineEdit *TForm_ControlSet::edit(const QRect &place, const char *name)
{
    QLineEdit *widget = skin::makeField(Panel_Main, name, place, kEditPixelSize, skin::kFieldBackground, kFieldLength);
    widget->installEventFilter(this);
    // Enter in a field is Go, as the operator expects of a form.
    connect(widget, &QLineEdit::returnPressed, this, &TForm_ControlSet::Image_Button4Click);
    return widget;
}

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
    Action_UpdateUI();
}

// A click into a field starts a fresh entry.
bool TForm_ControlSet::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == Edit1 && Edit1->isEnabled())
            Edit1Click();
        else if (watched == Edit2 && Edit2->isEnabled())
            Edit2Click();
    }
    return QWidget::eventFilter(watched, event);
}

void TForm_ControlSet::SetRemoteInputs(InputMode mode, const narrowtext::Text &text1,
                                       const narrowtext::Text &text2)
{
    m_inputMode = mode;
    emptyFields();
    Action_EditMode_Update();
    Edit1->setMaxLength(kRemoteFieldLength);
    Edit2->setMaxLength(kRemoteFieldLength);
    Edit1->setText(narrowtext::toDisplay(text1));
    Edit2->setText(narrowtext::toDisplay(text2));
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
    field->setMaxLength(kFieldLength);
}

void TForm_ControlSet::Action_EditMode_Update()
{
    if (m_inputMode == InputMode::SwLw) {
        skin::showPair(Image_Button1_Off, Image_Button1_On);
        skin::showPair(Image_Button2_On, Image_Button2_Off);
        skin::showPair(Image_Edit1_Mode2, Image_Edit1_Mode1);
        skin::showPair(Image_Edit2_Mode2, Image_Edit2_Mode1);
    } else {
        skin::showPair(Image_Button1_On, Image_Button1_Off);
        skin::showPair(Image_Button2_Off, Image_Button2_On);
        skin::showPair(Image_Edit1_Mode1, Image_Edit1_Mode2);
        skin::showPair(Image_Edit2_Mode1, Image_Edit2_Mode2);
    }
}

void TForm_ControlSet::Action_UpdateUI()
{
    skin::showProduct(Label_Product, Label_Grid, m_services.IsDeviceOpen(), m_services.ProductLabelText(),
                      calibration::gridHint(calibration::gridOf(m_table)));
}

void TForm_ControlSet::Action_Button3_Down()
{
    skin::showPair(Image_Button3_On, Image_Button3_Off);
}

void TForm_ControlSet::Action_Button3_Up()
{
    skin::showPair(Image_Button3_Off, Image_Button3_On);
}

void TForm_ControlSet::Action_Button4_Down()
{
    skin::showPair(Image_Button4_On, Image_Button4_Off);
}

void TForm_ControlSet::Action_Button4_Up()
{
    skin::showPair(Image_Button4_Off, Image_Button4_On);
}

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

void TForm_ControlSet::Action_RemoteControl_Refuse()
{
    Label_Remote->showRefusing();
    setPicturesAndFieldsEnabled(true);
}

void TForm_ControlSet::setPicturesAndFieldsEnabled(bool enabled)
{
    for (ClickablePicture *button : buttonPictures())
        button->setEnabled(enabled);
    Edit1->setEnabled(enabled);
    Edit2->setEnabled(enabled);
}

void TForm_ControlSet::Image_Button3Click()
{
    runReset(Origin::Operator, nothingMore);
}

void TForm_ControlSet::Image_Button4Click()
{
    runGo(Origin::Operator, nothingMore);
}

void TForm_ControlSet::Action_RemoteControl_Reset(RemoteDone done)
{
    runReset(Origin::Remote, std::move(done));
}

void TForm_ControlSet::Action_RemoteControl_Go(RemoteDone done)
{
    runGo(Origin::Remote, std::move(done));
}

void TForm_ControlSet::runReset(Origin origin, panelflow::Finished finished)
{
    panelflow::runReset(
        m_services, origin, [this] { Action_Button3_Down(); }, [this] { Action_Button3_Up(); },
        [this] { m_view.ShowRange(viewRangeMinimum(), viewRangeMaximum()); }, std::move(finished));
}

void TForm_ControlSet::runGo(Origin origin, panelflow::Finished finished)
{
    panelflow::runDeviceFlow(m_services,
                             {origin,
                              {devicetext::kDeviceNotReady, wavelength::setFailReply(m_inputMode)},
                              wavelength::kGoWait,
                              [this] { Action_Button4_Down(); },
                              [this] { Action_Button4_Up(); },
                              [this, origin](panelflow::Finished workDone) { goWork(origin, std::move(workDone)); }},
                             std::move(finished));
}

// The mode and the fields are read now, once the instrument answered: whatever the operator
// chose meanwhile is what is checked.
void TForm_ControlSet::goWork(Origin origin, panelflow::Finished workDone)
{
    using namespace wavelength;
    const InputMode mode = m_inputMode;
    if (!checkInputs(origin, mode)) {
        workDone();
        return;
    }
    const TargetBand band = m_rules.targetBand();
    m_services.MoveToSetting(band.cwl, band.fwhm, [this, origin, mode, band, workDone = std::move(workDone)](const MoveResult &result) {
        MoveRecordEntry move = MoveRecordEntry::asked(origin, MoveAction::Set, band);
        move.takeMove(result);
        if (result.confirmed) {
            m_view.ShowSetting(viewRangeMinimum(), viewRangeMaximum(), band.cwl, band.fwhm, band.sw, band.lw);
            panelflow::reportSuccess(m_services, move, setOkReply(mode), kGoDone);
        } else {
            panelflow::reportFailure(m_services, move, setFailReply(mode), {kGoFailedCode, kGoFailedText});
        }
        workDone();
    });
}

bool TForm_ControlSet::checkInputs(Origin origin, InputMode mode)
{
    const QString first = Edit1->text();
    const QString second = Edit2->text();
    if (origin == Origin::Remote)
        return m_rules.CheckRemoteSetParameters(mode, first, second);
    return m_rules.CheckSetParameters(mode, first, second);
}

double TForm_ControlSet::viewRangeMinimum() const
{
    return m_table.CalMinCwl() - kViewMargin;
}

double TForm_ControlSet::viewRangeMaximum() const
{
    return m_table.CalMaxCwl() + kViewMargin;
}
