#pragma once

#include <QWidget>

#include <array>

class CalibrationTable;
class MainServices;
class ClickablePicture;
class QLabel;
class QLineEdit;
class RemoteMarker;
class SetFlow;

// The operator's place to set one band: two mode buttons, two fields read under the chosen
// mode, Reset (homes the instrument) and Go (checks the band and drives the instrument there).
// It shows what the set flow holds (a remote request's texts too) and presses through it.
class TForm_ControlSet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 910;
    static constexpr int kHeight = 242;

    TForm_ControlSet(MainServices &services, SetFlow &flow, const CalibrationTable &table, QWidget *parent = nullptr);

    // The panel's controls as Tab walks them: the remote marker, the mode buttons, the fields,
    // Reset, Go. Of each pair of pictures only the shown one takes the focus.
    QList<QWidget *> ReadingOrder() const;

public slots:
    void Action_UpdateUI();
    void Action_EditMode_Update();
    void Action_Button3_Down();
    void Action_Button3_Up();
    void Action_Button4_Down();
    void Action_Button4_Up();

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
    QLineEdit *edit(const QRect &place, const char *name, int field);

    void Edit1Click();
    void Edit2Click();
    void Image_Button1Click();
    void Image_Button2Click();
    void Image_Button3Click();
    void Image_Button4Click();

    void showInputs();
    void showButtons();
    void showRemoteMode();
    void setPicturesAndFieldsEnabled(bool enabled);
    std::array<QLineEdit *, 2> fields() const { return {Edit1, Edit2}; }

    MainServices &m_services;
    SetFlow &m_flow;
    const CalibrationTable &m_table;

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
