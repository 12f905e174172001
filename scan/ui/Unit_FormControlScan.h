#pragma once

#include "common/MoveRecordEntry.h"
#include "common/NarrowText.h"
#include "common/PanelFlow.h"
#include "common/RemoteTargets.h"
#include "scan/ScanFlags.h"
#include "scan/ScanParameters.h"

#include <QWidget>

#include <array>
#include <memory>

class CalibrationTable;
class MainServices;
class ClickablePicture;
class QLabel;
class QLineEdit;
class RemoteMarker;
class QTimer;
class TForm_ControlView;
class TThread_AutoScan;

// The operator's place to run automatic scans: five inputs, a Reset and a Go button, the
// product label and the "Remote" marker. It owns the scan state, the scan thread and the
// supervision that reports a scan's end, and offers the actions through which remote control
// resets, scans and stops. It reaches the instrument only through the main window's services
// and draws on the position view, which must outlive it or see the panel closed first.
class TForm_ControlScan : public QWidget, public RemoteScanTarget {
    Q_OBJECT
public:
    static constexpr int kWidth = 910;
    static constexpr int kHeight = 242;
    static constexpr int kFieldCount = 5;

    TForm_ControlScan(MainServices &services, const CalibrationTable &table, TForm_ControlView &view,
                      QWidget *parent = nullptr);
    ~TForm_ControlScan() override;

    // Product label colour and text from the main window's state.
    void Action_UpdateUI();

    // The panel's controls as Tab walks them: the remote marker, the five fields, Reset, Go, List.
    // Of each pair of pictures only the shown one takes the focus.
    QList<QWidget *> ReadingOrder() const;

    // The remote SCAN command's five arguments, in the field order START, END, FWHM, STEP,
    // TimeDelay. The typing limit of five characters does not apply to them.
    void SetScanInputs(const narrowtext::Text &start, const narrowtext::Text &end,
                       const narrowtext::Text &fwhm, const narrowtext::Text &step,
                       const narrowtext::Text &timeDelay) override;
    void Action_RemoteControl_Scan(RemoteDone done) override;
    // Done once the scan ended, or after three seconds without an end; the reply says which.
    void Action_RemoteControl_Stop(RemoteDone done) override;
    void Action_RemoteControl_Reset(RemoteDone done) override;
    void Action_RemoteControl_Enable() override;
    void Action_RemoteControl_Disable() override;
    void Action_RemoteControl_Refuse() override;

    // A scan has been started and its end not yet reported.
    bool ScanRunning() const override { return m_flags->ScanRunning; }
    ScanProgress Progress() const override;
    const ScanFlags &scanFlags() const { return *m_flags; }

    // Stops the supervision and the scan thread for good; a running scan is not reported.
    // Closing or freeing the panel runs it too.
    void FormClose();

signals:
    // The operator clicked the shown "Remote" marker.
    void remoteMarkerClicked();
    // The operator asked for the list of bands.
    void listWindowAsked();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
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
    ScanInputTexts inputTexts() const;

    void Image_Button3Click();
    void Image_Button4Click();
    void runReset(panelflow::Origin origin, panelflow::Finished finished);
    void runScan(panelflow::Origin origin, panelflow::Finished finished);
    void startScan(panelflow::Origin origin, panelflow::Finished finished);
    void checkAndBeginScan(panelflow::Origin origin);
    void drawStep(double rangeLow, double rangeHigh, double cwl, double fwhm, double sw, double lw);

    void BeginScan(MoveSource source);
    void recordScanStart();
    void recordScanEnd(const char *reply, const char *code, const char *text);
    void showProgress();
    void EndScanState();
    void Timer_CheckScanTimer();
    void reportScanEnd(const char *reply, const char *code, const char *text,
                       const narrowtext::Text &message, QRgb colour);
    void answerStopWaiter(bool ended);

    void showMessage(const narrowtext::Text &text, QRgb colour);

    MainServices &m_services;
    const CalibrationTable &m_table;
    TForm_ControlView &m_view;

    std::shared_ptr<ScanFlags> m_flags = std::make_shared<ScanFlags>();
    ScanParameters m_ScanParameters;
    // Who started the running scan, for the record.
    MoveSource m_scanSource = MoveSource::Operator;
    bool m_scanEndTold = false;
    TThread_AutoScan *m_thread = nullptr;
    QTimer *Timer_CheckScan = nullptr;
    // A remote stop waiting for the scan's end, and its deadline.
    RemoteDone m_stopWaiter;
    QTimer *Timer_StopDeadline = nullptr;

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
