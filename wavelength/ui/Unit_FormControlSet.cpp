/*
 * Builds the set panel and keeps it a plain view of the set flow. Clicks, typing and Enter are
 * handed to the flow, and the flow's three change signals bring its texts, pressed buttons and
 * remote mode back to the widgets. Mode, texts and button states are read from the flow on each
 * redraw, so the panel keeps no copy of them. The product and grid labels have no such signal here
 * and are refreshed when the panel is built or shown, or when Action_UpdateUI is called.
 */
#include "wavelength/ui/Unit_FormControlSet.h"

#include "calibration/CalibrationGrid.h"
#include "calibration/CalibrationTable.h"
#include "calibration/GridHint.h"
#include "common/MainServices.h"
#include "common/TypingLimit.h"
#include "skin/ClickablePicture.h"
#include "skin/ControlPainters.h"
#include "skin/Palette.h"
#include "skin/PanelHeader.h"
#include "skin/RemoteMarker.h"
#include "skin/SkinWidgets.h"
#include "wavelength/SetFlow.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

// All places are in Panel_Main's coordinates. The two mode buttons stack to the height of the
// other pictures: the second ends at 163 + 60 = 223, as the frames do at 88 + 135 = 223.
constexpr QRect kButton1Place(56, 88, 178, 60);
constexpr QRect kButton2Place(56, 163, 178, 60);
constexpr QRect kEditFrame1Place(252, 88, 176, 135);
constexpr QRect kEditFrame2Place(434, 88, 176, 135);
constexpr QRect kEdit1Place(268, 160, 144, 48);
constexpr QRect kEdit2Place(450, 160, 144, 48);
constexpr QRect kButton3Place(628, 88, 75, 135);
constexpr QRect kButton4Place(710, 88, 147, 135);

constexpr int kEditPixelSize = 37;

// Moves a place from panel coordinates into those of the frame picture and keeps its size. Edit1
// at (268, 160) in the frame at (252, 88) gives (16, 72), which tells the frame's painter where
// the real field will lie.
QRect within(const QRect &place, const QRect &frame)
{
    return place.translated(-frame.topLeft());
}

}

// The services, the flow and the table are held by reference, so they must outlive the panel.
TForm_ControlSet::TForm_ControlSet(MainServices &services, SetFlow &flow, const CalibrationTable &table,
                                   QWidget *parent)
    : QWidget(parent)
    , m_services(services)
    , m_flow(flow)
    , m_table(table)
{
    setFixedSize(kWidth, kHeight);
    Panel_Main = new QWidget(this);
    Panel_Main->setObjectName(QStringLiteral("Panel_Main"));
    Panel_Main->setGeometry(0, 0, kWidth, kHeight);
    skin::fillBackground(Panel_Main, skin::kBackground);
    // The order matters: createEdits ends by chaining the tab order, which needs the remote marker
    // and the button pictures to exist. Fields created after their frames are also stacked above
    // them.
    createHeader();
    createPictures();
    createEdits();
    connect(&m_flow, &SetFlow::inputsChanged, this, &TForm_ControlSet::showInputs);
    connect(&m_flow, &SetFlow::buttonsChanged, this, &TForm_ControlSet::showButtons);
    connect(&m_flow, &SetFlow::remoteModeChanged, this, &TForm_ControlSet::showRemoteMode);
    // Runs last because it draws into widgets made by all the steps above.
    FormCreate();
}

// Each button is two pictures at one place, and each field frame is two pictures that differ by
// mode. Both pictures of a button are connected to the same slot, so a click counts whichever one
// is shown.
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
    // One size serves both frames, which holds while the two frame places are equally large (176
    // by 135).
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

    // Only the button pictures take the focus; the field frames are decoration and stay out of the
    // tab order.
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
    // The last argument is the flow's index for the field: 0 for the first, 1 for the second.
    // Edit1Click, Edit2Click and the order of fields() must agree with it.
    Edit1 = edit(kEdit1Place, "Edit1", 0);
    Edit2 = edit(kEdit2Place, "Edit2", 1);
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

// The pictures that act as buttons, in both states. The field frames are left out, so enabling and
// focus rules applied through this list do not touch them.
std::array<ClickablePicture *, 8> TForm_ControlSet::buttonPictures() const
{
    return {Image_Button1_On, Image_Button1_Off, Image_Button2_On, Image_Button2_Off,
            Image_Button3_On, Image_Button3_Off, Image_Button4_On, Image_Button4_Off};
}

ClickablePicture *TForm_ControlSet::picture(const QPixmap &pixmap, const QRect &place, const char *name)
{
    return new ClickablePicture(QString::fromLatin1(name), pixmap, place, Panel_Main);
}

QLineEdit *TForm_ControlSet::edit(const QRect &place, const char *name, int field)
{
    QLineEdit *widget =
        skin::makeField(Panel_Main, name, place, kEditPixelSize, skin::kFieldBackground, typinglimit::kFieldLength);
    // Lets the panel see mouse presses before the field handles them.
    widget->installEventFilter(this);
    // Enter in a field is Go, as the operator expects of a form.
    connect(widget, &QLineEdit::returnPressed, this, &TForm_ControlSet::Image_Button4Click);
    // textChanged also fires when the text is set by code, not only on typing, so the flow can be
    // told of a text that it supplied itself.
    connect(widget, &QLineEdit::textChanged, this, [this, field](const QString &text) { m_flow.typeInput(field, text); });
    return widget;
}

// The flow's signals report only later changes, so its present state is drawn once here.
void TForm_ControlSet::FormCreate()
{
    showInputs();
    showButtons();
    showRemoteMode();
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
    // A disabled field's presses still reach an event filter, hence the isEnabled tests; without
    // them a click would empty a field while remote serving has it locked.
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == Edit1 && Edit1->isEnabled())
            Edit1Click();
        else if (watched == Edit2 && Edit2->isEnabled())
            Edit2Click();
    }
    // The press is passed on rather than consumed, so the field still takes the focus and places
    // its cursor.
    return QWidget::eventFilter(watched, event);
}

void TForm_ControlSet::Edit1Click()
{
    // The flow's text is emptied, not the widget's; the field follows through showInputs.
    m_flow.emptyInput(0);
}

void TForm_ControlSet::Edit2Click()
{
    m_flow.emptyInput(1);
}

void TForm_ControlSet::Image_Button1Click()
{
    m_flow.chooseMode(InputMode::CwlFwhm);
}

void TForm_ControlSet::Image_Button2Click()
{
    m_flow.chooseMode(InputMode::SwLw);
}

// The fields follow the flow, so a keystroke the flow refused is taken back; a field already
// showing its text keeps its cursor.
void TForm_ControlSet::showInputs()
{
    // fields() holds two entries, so kFieldCount must not exceed two.
    for (int i = 0; i < SetFlow::kFieldCount; ++i)
        skin::showFieldText(*fields()[std::size_t(i)], m_flow.inputText(i), m_flow.fieldLength(i));
    // The mode is redrawn with the texts, since the same signal covers both.
    Action_EditMode_Update();
}

void TForm_ControlSet::showButtons()
{
    m_flow.resetPressed() ? Action_Button3_Down() : Action_Button3_Up();
    m_flow.goPressed() ? Action_Button4_Down() : Action_Button4_Up();
}

void TForm_ControlSet::showRemoteMode()
{
    Label_Remote->showMode(m_flow.remoteMode() == RemoteMode::Serving, m_flow.remoteMode() == RemoteMode::Refusing);
    // Only Serving locks the controls; while Refusing, the operator can go on working.
    setPicturesAndFieldsEnabled(m_flow.remoteMode() != RemoteMode::Serving);
}

// Swaps four pairs together, so the lit mode button and the captions over the fields always agree.
// With SwLw the fields read SW and LW, otherwise CWL and FWHM.
void TForm_ControlSet::Action_EditMode_Update()
{
    if (m_flow.inputMode() == InputMode::SwLw) {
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

// The grid hint is worked out from the table on each call, so a changed table shows only after the
// next call.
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

// Both pictures of each pair are switched, so one that is hidden now has the right state when it
// is shown later. The remote marker is not touched here.
void TForm_ControlSet::setPicturesAndFieldsEnabled(bool enabled)
{
    for (ClickablePicture *button : buttonPictures())
        button->setEnabled(enabled);
    Edit1->setEnabled(enabled);
    Edit2->setEnabled(enabled);
}

void TForm_ControlSet::Image_Button3Click()
{
    // The picture is not changed here; it follows the flow's pressed state through showButtons.
    m_flow.pressReset();
}

// Reached from either Go picture and from Enter in either field.
void TForm_ControlSet::Image_Button4Click()
{
    m_flow.pressGo();
}
