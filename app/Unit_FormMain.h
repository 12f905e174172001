#pragma once

#include "app/AppOptions.h"
#include "app/MoveRecord.h"
#include "app/PortList.h"
#include "common/MainServices.h"
#include "common/RemoteTargets.h"
#include "session/InstrumentSession.h"

#include <QAbstractSocket>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QTimer;
class CalibrationFileDialog;
class ClickablePicture;
class BandListRun;
class MoveRecordFile;
class RunRecordFile;
class RemoteServer;
class RemoteTakeBack;
class ScanFlow;
class SequenceEngine;
class SetFlow;
class TSetup_VudaDoruzada;
class TForm_ControlHelp;
class TForm_ControlScan;
class TForm_ControlSet;
class TForm_ControlView;
class TForm_CalData;
class TForm_BandList;

// The program's one window and its hub: it owns the settings, the instrument session, the port
// list, the set and scan flows with their docked panels, the list of bands and the remote-control
// server, connects to the instrument by itself, and offers the flows the session's services,
// through which alone they reach the instrument, refreshing every panel after each confirmed
// command. The position view shows where the session says the instrument is.
class TForm_Main : public QWidget, public MainServices, public RemoteMainWindow {
    Q_OBJECT
public:
    explicit TForm_Main(const AppOptions &options, QWidget *parent = nullptr);
    ~TForm_Main() override;

    // The services of the panels, their rules and the remote protocol.
    void ShowStatusMessage(const narrowtext::Text &text, QRgb colour) override;
    bool IsDeviceOpen() const override;
    bool IsDeviceBusy() const override;
    bool TryBeginDeviceOperation(InstrumentHolder holder = InstrumentHolder::Flow) override;
    bool EndDeviceOperation() override;
    void RefreshDevicePosition(CommandDone done) override;
    bool IsRemoteControlActive() const override;
    QString ProductLabelText() const override;
    void HomeDevice(CommandDone done) override;
    void MoveToSetting(double cwl, double fwhm, MoveDone done) override;
    void SetBkenMode(bool on, CommandDone done) override;
    int SettleMs() const override;
    void SetSettleMs(int milliseconds) override;
    void RecordMove(const MoveRecordEntry &entry) override;

    // What a lab script may read back: the session's word, but for closing a lost instrument.
    void ReadBand(std::function<void(const BandReading &band)> told) override;
    BandReading ConfirmedBand() const override;
    ProgramCondition Condition() const override;
    std::optional<CalibrationGrid> TableGrid() const override;
    InstrumentIdentity Identity() const override;
    QString RunRecordPath() const override;

    // Named actions.
    void Action_RefreshPortList();
    void Action_DeviceOpen();
    void Action_DeviceClose() override;
    // Both go on with `then` once their reading is done.
    void Action_DeviceUpdateInfo(std::function<void()> then);
    void Action_DeviceReadCalData();
    void Action_DeviceReadCalDataFromFile(std::function<void()> then);
    void Action_UpdateUI() override;
    void Action_ChangeMode();

    // Selects a tab as a click on it does when no device operation is in progress.
    void SelectTab(int index) override;

    const InstrumentSession &Session() const { return *m_session; }
    SetFlow &SetBandFlow() const { return *m_setFlow; }
    ScanFlow &ScanningFlow() const { return *m_scanFlow; }
    BandListRun &ListRun() const { return *m_bandList; }
    const RemoteServer &RemoteControl() const { return *m_remoteServer; }
    const TSetup_VudaDoruzada &Settings() const { return *m_setup; }
    TForm_ControlView &PositionView() const { return *m_controlView; }
    const QString &ProgramFolder() const { return m_programFolder; }
    const PortList &Ports() const { return m_portList; }
    int TabIndex() const override { return m_tabIndex; }
    bool IsClosing() const { return m_closing; }
    TForm_CalData *CalibrationViewer() const;
    // The list window, open or not; created when first asked for.
    TForm_BandList *ListWindow() const;
    void Action_ShowListWindow();
    int AlphaBlendValue() const { return m_alphaBlendValue; }
    RemoteTakeBack &RemoteControlTakeBack() const { return *m_remoteTakeBack; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void FormClose();
    void buildWindow();
    void buildTitle();
    void buildTabs();
    void buildMessageBar();
    void dockPanels();
    void buildKeyboard();
    void createFlows();
    void createRemoteServer();
    // The position view follows the session: blank without an instrument, the band its confirmed
    // positions are on the table's range (a running scan's own range), or only the range.
    void showInstrumentOnView();
    quint16 remotePort() const;
    void reportRemotePortFailure(QAbstractSocket::SocketError error, const QString &reason);
    void placeInCentreOfScreen();

    void Image_Title_BaseMouseDown(Qt::MouseButton button);
    void Image_Title_Button1Click();
    void Image_Title_Button2Click();
    // The close button's rule: no close while a device operation runs or the window closes.
    bool closeButtonAllows();
    void Image_TabClick(int index);
    // The tab step places after the selected one, round the row, as a click on it would.
    void selectNeighbourTab(int step);
    void Image_Message_BaseDblClick();
    void Image_Slide_ButtonMouseDown(QPoint position);
    void Image_Slide_ButtonMouseMove(QPoint position);
    void Image_Slide_ButtonMouseUp();
    // Places the knob as near the wanted left edge as its stops allow and sets the alpha.
    void placeKnob(int wantedLeft);
    bool knobKey(int key);
    bool tabKey(int index, int key);
    void Timer_AutoOpenTimer();

    // How one connection attempt ended: still searching (the tab row is refreshed), or
    // stopped because the instrument was connected or the window is closing.
    enum class AttemptEnd { Searching, Stopped };
    // The instrument's INFO slots 0 to 2 as they are read one after another.
    static constexpr int kInformationSlots = 3;
    struct InformationReading {
        InstrumentInformation information;
        bool valid = true;
        std::function<void()> then;
    };
    void endAttempt(AttemptEnd end);
    void tryPortAtIndex();
    void tryNextPort();
    void connectIdentifiedDevice(const QString &portName);
    void readTableOfConnectedDevice();
    void finishConnection(std::function<void()> then);
    void endConnectionSteps();
    void readInfoSlot(const std::shared_ptr<InformationReading> &reading, int slot);
    void readPositionAfterInformation(const std::shared_ptr<InformationReading> &reading);
    void storeInformation(InformationReading &reading, bool valid);
    void loadCalibration(const std::optional<QString> &chosen);
    // Refreshes the panels after a command the instrument confirmed, then tells the caller.
    CommandDone refreshedAfter(CommandDone done);
    // The window goes once the closing wait has passed.
    void finishClosing();
    // The port's, the record's and the late wait's notices beside the message bar.
    void showNotices();
    void showTabRowNotices();
    // A record that could not be written, told on the error output and beside the message bar.
    void showRecordNotice(const std::optional<QString> &notice);
    // A row of the records as it was told, kept while a late reply is awaited.
    struct HeldRecordRow {
        QDateTime toldAt;
        MoveRecordEntry entry;
        moverecord::MoveContext context;
    };
    void writeRecordRow(const HeldRecordRow &row);
    void releaseHeldRecordRows(std::optional<LateConfirmation> confirmed);
    // A lost port closes the instrument at once; a late wait is told beside the message bar and
    // holds the records' rows until it is over.
    void watchInstrumentLine();

    const AppOptions m_options;

    QString m_programFolder;
    bool m_slideDragging = false;
    int m_slideDragStart = 0;
    PortList m_portList;
    int m_portIndex = 0;
    int m_tabIndex = 0;
    bool m_closing = false;
    bool m_closeWaitOver = false;
    bool m_connectionAttempt = false;
    // Nothing when the record is switched off.
    std::unique_ptr<MoveRecordFile> m_moveRecord;
    std::unique_ptr<RunRecordFile> m_runRecord;
    QString m_portNotice;
    QString m_recordNotice;
    QString m_remotePortNotice;
    std::vector<HeldRecordRow> m_heldRecordRows;
    int m_alphaBlendValue = 255;

    std::unique_ptr<TSetup_VudaDoruzada> m_setup;
    std::unique_ptr<InstrumentSession> m_session;
    // What moves through a scan's or a run's bands; the scan flow and the list share it.
    std::unique_ptr<SequenceEngine> m_sequence;
    std::unique_ptr<SetFlow> m_setFlow;
    std::unique_ptr<ScanFlow> m_scanFlow;
    // The list of bands that the list window and the remote words step through and run.
    std::unique_ptr<BandListRun> m_bandList;
    std::unique_ptr<CalibrationFileDialog> m_calibrationFileDialog;
    TForm_ControlSet *m_controlSet = nullptr;
    TForm_ControlScan *m_controlScan = nullptr;
    TForm_ControlHelp *m_controlHelp = nullptr;
    TForm_ControlView *m_controlView = nullptr;
    // Empty while no viewer is open; the viewer frees itself when closed.
    QPointer<TForm_CalData> Form_CalData;
    // Made when the operator first opens it; it lives with the window.
    TForm_BandList *Form_BandList = nullptr;
    std::unique_ptr<RemoteServer> m_remoteServer;
    std::unique_ptr<RemoteTakeBack> m_remoteTakeBack;

    QWidget *Panel_Title = nullptr;
    ClickablePicture *Image_Title_Base = nullptr;
    ClickablePicture *Image_Title_Button1 = nullptr;
    ClickablePicture *Image_Title_Button2 = nullptr;
    ClickablePicture *Image_Slide_Base = nullptr;
    ClickablePicture *Image_Slide_Button = nullptr;
    QWidget *Panel_TabControl = nullptr;
    ClickablePicture *Image_Tab_On[3] = {};
    ClickablePicture *Image_Tab_Off[3] = {};
    QWidget *Panel_Main = nullptr;
    QWidget *Panel_View = nullptr;
    QWidget *Panel_Message = nullptr;
    ClickablePicture *Image_Message_Base = nullptr;
    QLabel *Label_Message = nullptr;
    // Why a serial device that is there may not be opened, and why the record could not be
    // written, beside the message bar's text.
    QLabel *Label_PortNotice = nullptr;
    // Why remote control is off, beside the tabs.
    QLabel *Label_RemoteNotice = nullptr;
    QTimer *Timer_AutoOpen = nullptr;
};
