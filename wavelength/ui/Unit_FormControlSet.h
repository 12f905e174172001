#pragma once

#include "common/NarrowText.h"
#include "common/RemoteTargets.h"
#include "wavelength/SetParameterRules.h"

#include <QWidget>

#include <array>

class CalibrationTable;
class MainServices;
class ClickablePicture;
class QLabel;
class QLineEdit;
class RemoteMarker;
class TForm_ControlView;

// The operator's place to set one band: two mode buttons, two fields read under the chosen
// mode, Reset (homes the instrument) and Go (checks the band and drives the instrument there).
// The remote RESET, SETC and SETR requests run the same flows through the remote actions,
// which also store the remote reply. The panel reaches the instrument only through the main
// window's services and draws every result on the position view.
class TForm_ControlSet : public QWidget, public RemoteSetTarget {
    Q_OBJECT
public:
    static constexpr int kWidth = 910;
    static constexpr int kHeight = 242;

    TForm_ControlSet(MainServices &services, TForm_ControlView &view, const CalibrationTable &table,
                     QWidget *parent = nullptr);

    // Puts a remote request's mode and texts in place of the operator's; the texts are not
    // held to the fields' five characters.
    void SetRemoteInputs(InputMode mode, const narrowtext::Text &text1,
                         const narrowtext::Text &text2) override;

    InputMode inputMode() const { return m_inputMode; }
    // The panel's controls as Tab walks them: the remote marker, the mode buttons, the fields,
    // Reset, Go. Of each pair of pictures only the shown one takes the focus.
    QList<QWidget *> ReadingOrder() const;
    const wavelength::TargetBand &targetBand() const { return m_rules.targetBand(); }

public slots:
    void Action_UpdateUI();
    void Action_EditMode_Update();
    void Action_Button3_Down();
    void Action_Button3_Up();
    void Action_Button4_Down();
    void Action_Button4_Up();
    void Action_RemoteControl_Reset(RemoteDone done) override;
    void Action_RemoteControl_Go(RemoteDone done) override;
    void Action_RemoteControl_Enable() override;
    void Action_RemoteControl_Disable() override;
    void Action_RemoteControl_Refuse() override;

signals:
    // The operator clicked the shown "Remote" marker.
    void remoteMarkerClicked();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void createHeader();
    void createPictures();
    void createEdits();
    void setReadingOrder();
    std::array<ClickablePicture *, 8> buttonPictures() const;
    ClickablePicture *picture(const QPixmap &pixmap, const QRect &place, const char *name);
    QLineEdit *edit(const QRect &place, const char *name);

    void Edit1Click();
    void Edit2Click();
    void Image_Button1Click();
    void Image_Button2Click();
    void Image_Button3Click();
    void Image_Button4Click();

    void chooseMode(InputMode mode);
    void emptyFields();
    void emptyField(QLineEdit *field);
    void setPicturesAndFieldsEnabled(bool enabled);

    void runReset(panelflow::Origin origin, panelflow::Finished finished);
    void runGo(panelflow::Origin origin, panelflow::Finished finished);
    void goWork(panelflow::Origin origin, panelflow::Finished workDone);
    bool checkInputs(panelflow::Origin origin, InputMode mode);
    double viewRangeMinimum() const;
    double viewRangeMaximum() const;

    MainServices &m_services;
    TForm_ControlView &m_view;
    const CalibrationTable &m_table;
    wavelength::SetParameterRules m_rules;
    InputMode m_inputMode = InputMode::CwlFwhm;

    QWidget *Panel_Main = nullptr;
    ClickablePicture *Image_Base = nullptr;
    QLabel *Label_Product = nullptr;
    // What the loaded table allows, under the product label.
    QLabel *Label_Grid = nullptr;
    RemoteMarker *Label_Remote = nullptr;
    ClickablePicture *Image_Button1_On = nullptr;
    ClickablePicture *Image_Button1_Off = nullptr;
    ClickablePicture *Image_Button2_On = nullptr;
    ClickablePicture *Image_Button2_Off = nullptr;
    ClickablePicture *Image_Edit1_Mode1 = nullptr;
    ClickablePicture *Image_Edit1_Mode2 = nullptr;
    ClickablePicture *Image_Edit2_Mode1 = nullptr;
    ClickablePicture *Image_Edit2_Mode2 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    ClickablePicture *Image_Button3_On = nullptr;
    ClickablePicture *Image_Button3_Off = nullptr;
    ClickablePicture *Image_Button4_On = nullptr;
    ClickablePicture *Image_Button4_Off = nullptr;
};
