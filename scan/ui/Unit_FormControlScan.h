#pragma once

#include <QWidget>

#include <array>

class CalibrationTable;
class MainServices;
class ClickablePicture;
class QLabel;
class QLineEdit;
class RemoteMarker;
class ScanFlow;

// The operator's place to run automatic scans: five inputs, a Reset and a Go button, the
// product label, the scan's progress and the "Remote" marker. It shows what the scan flow holds
// (a remote request's texts too) and presses through it.
class TForm_ControlScan : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 910;
    static constexpr int kHeight = 242;
    static constexpr int kFieldCount = 5;

    TForm_ControlScan(MainServices &services, ScanFlow &flow, const CalibrationTable &table, QWidget *parent = nullptr);

    // Product label colour and text from the main window's state.
    void Action_UpdateUI();

    // The panel's controls as Tab walks them: the remote marker, the five fields, Reset, Go, List.
    // Of each pair of pictures only the shown one takes the focus.
    QList<QWidget *> ReadingOrder() const;

signals:
    // The operator clicked the shown "Remote" marker.
    void remoteMarkerClicked();
    // The operator asked for the list of bands.
    void listWindowAsked();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void buildControls();
    void buildFields();
    void buildButtons();
    void setReadingOrder();

    void Action_Button3_Down();
    void Action_Button3_Up();
    void Action_Button4_Down();
    void Action_Button4_Up();
    void setControlsEnabled(bool enabled);

    void Image_Button3Click();
    void Image_Button4Click();
    void showInputs();
    void showButtons();
    void showRemoteMode();
    void showProgress();

    MainServices &m_services;
    ScanFlow &m_flow;
    const CalibrationTable &m_table;

    QWidget *Panel_Main = nullptr;
    ClickablePicture *Image_Base = nullptr;
    QLabel *Label_Product = nullptr;
    // What the loaded table allows, under the product label.
    QLabel *Label_Grid = nullptr;
    // Step, CWL and time left of the running scan, under the heading.
    QLabel *Label_Progress = nullptr;
    RemoteMarker *Label_Remote = nullptr;
    std::array<ClickablePicture *, kFieldCount> Image_Edit{};
    std::array<QLineEdit *, kFieldCount> Edit{};
    ClickablePicture *Image_Button3_On = nullptr;
    ClickablePicture *Image_Button3_Off = nullptr;
    ClickablePicture *Image_Button4_On = nullptr;
    ClickablePicture *Image_Button4_Off = nullptr;
    // Opens the list of bands; beside Go, where the panel has room.
    ClickablePicture *Image_ListButton = nullptr;
};
