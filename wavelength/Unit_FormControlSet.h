#pragma once

#include "MoveRecordEntry.h"
#include "NarrowText.h"
#include "SetParameterRules.h"

#include <QWidget>

#include <optional>

class CalibrationTable;
class MainServices;
class PictureWidget;
class QLabel;
class QLineEdit;
class RemoteMarker;
class TForm_ControlView;

// The operator's place to set one band: two mode buttons, two fields read under the chosen
// mode, Reset (homes the instrument) and Go (checks the band and drives the instrument there).
// The remote RESET, SETC and SETR requests run the same flows through the remote actions,
// which also store the remote reply. The panel reaches the instrument only through the main
// window's services and draws every result on the position view.
class TForm_ControlSet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 910;
    static constexpr int kHeight = 242;

    TForm_ControlSet(MainServices &services, TForm_ControlView &view, const CalibrationTable &table,
                     QWidget *parent = nullptr);

    // Puts a remote request's mode and texts in place of the operator's; the texts are not
    // held to the fields' five characters.
    void SetRemoteInputs(wavelength::InputMode mode, const narrowtext::Text &text1,
                         const narrowtext::Text &text2);

    wavelength::InputMode inputMode() const { return m_inputMode; }
    const wavelength::TargetBand &targetBand() const { return m_rules.targetBand(); }

public slots:
    void Action_UpdateUI();
    void Action_EditMode_Update();
    void Action_Button3_Down();
    void Action_Button3_Up();
    void Action_Button4_Down();
    void Action_Button4_Up();
    void Action_RemoteControl_Reset();
    void Action_RemoteControl_Go();
    void Action_RemoteControl_Enable();
    void Action_RemoteControl_Disable();
    void Action_RemoteControl_Refuse();

signals:
    // The operator clicked the shown "Remote" marker.
    void remoteMarkerClicked();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Origin { Operator, Remote };
    struct DeviceFlow;

    void FormCreate();
    void createPictures();
    void createLabels();
    void createEdits();
    PictureWidget *picture(const QPixmap &pixmap, const QRect &place, const char *name);
    QLabel *label(const QRect &place, const char *name);
    QLineEdit *edit(const QRect &place, const char *name);

    void Edit1Click();
    void Edit2Click();
    void Image_Button1Click();
    void Image_Button2Click();
    void Image_Button3Click();
    void Image_Button4Click();

    void chooseMode(wavelength::InputMode mode);
    void emptyFields();
    void emptyField(QLineEdit *field);
    void setPicturesAndFieldsEnabled(bool enabled);
    static void showPair(QWidget *shown, QWidget *hidden);

    void runDeviceFlow(const DeviceFlow &flow);
    bool mayRun(const DeviceFlow &flow);
    void resetWork(Origin origin);
    void goWork(Origin origin, wavelength::InputMode mode);
    bool checkInputs(Origin origin, wavelength::InputMode mode);
    void recordMove(Origin origin, MoveAction action, const std::optional<wavelength::TargetBand> &band,
                    bool positionsSent, const narrowtext::Text &errorCode, const narrowtext::Text &message);
    void showMessage(const narrowtext::Text &text, QRgb colour);
    double viewRangeMinimum() const;
    double viewRangeMaximum() const;

    MainServices &m_services;
    TForm_ControlView &m_view;
    const CalibrationTable &m_table;
    wavelength::SetParameterRules m_rules;
    wavelength::InputMode m_inputMode = wavelength::InputMode::CwlFwhm;

    QWidget *Panel_Main = nullptr;
    PictureWidget *Image_Base = nullptr;
    QLabel *Label_Product = nullptr;
    RemoteMarker *Label_Remote = nullptr;
    PictureWidget *Image_Button1_On = nullptr;
    PictureWidget *Image_Button1_Off = nullptr;
    PictureWidget *Image_Button2_On = nullptr;
    PictureWidget *Image_Button2_Off = nullptr;
    PictureWidget *Image_Edit1_Mode1 = nullptr;
    PictureWidget *Image_Edit1_Mode2 = nullptr;
    PictureWidget *Image_Edit2_Mode1 = nullptr;
    PictureWidget *Image_Edit2_Mode2 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    PictureWidget *Image_Button3_On = nullptr;
    PictureWidget *Image_Button3_Off = nullptr;
    PictureWidget *Image_Button4_On = nullptr;
    PictureWidget *Image_Button4_Off = nullptr;
};
