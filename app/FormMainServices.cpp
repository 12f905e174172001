/*
 * Forwards questions about the device and its commands to m_session, and shows status text in the
 * window's message label. Homing, refreshing, moving and switching the mode finish through a
 * callback, wrapped so that Action_UpdateUI runs before the caller's own when the command was
 * confirmed. An unconfirmed result reaches the caller without that refresh.
 */
#include "app/Unit_FormMain.h"

#include "app/AppTexts.h"
#include "app/DeviceInformation.h"
#include "remote/RemoteServer.h"

#include <QLabel>

void TForm_Main::ShowStatusMessage(const narrowtext::Text &text, QRgb colour)
{
    QPalette palette = Label_Message->palette();
    palette.setColor(QPalette::WindowText, QColor(colour));
    Label_Message->setPalette(palette);
    Label_Message->setText(narrowtext::toDisplay(text));
    // Draws the label at once instead of at the next turn of the event loop, so the text shows
    // even if the caller keeps the thread busy.
    Label_Message->repaint();
}

bool TForm_Main::IsDeviceOpen() const
{
    return m_session->IsDeviceOpen();
}

bool TForm_Main::IsDeviceBusy() const
{
    return m_session->IsBusy();
}

bool TForm_Main::TryBeginDeviceOperation()
{
    return m_session->TryBeginDeviceOperation();
}

bool TForm_Main::EndDeviceOperation()
{
    return m_session->EndDeviceOperation();
}

// Every panel shows the new state once the instrument confirmed a command, before whoever
// asked for it goes on.
CommandDone TForm_Main::refreshedAfter(CommandDone done)
{
    return [this, done = std::move(done)](bool confirmed) {
        if (confirmed)
            Action_UpdateUI();
        done(confirmed);
    };
}

void TForm_Main::RefreshDevicePosition(CommandDone done)
{
    m_session->RefreshDevicePosition(refreshedAfter(std::move(done)));
}

bool TForm_Main::IsRemoteControlActive() const
{
    // Without a remote server the answer is false.
    return m_remoteServer && m_remoteServer->IsRemoteControlActive();
}

QString TForm_Main::ProductLabelText() const
{
    try {
        const InstrumentInformation &information = m_session->Information();
        return deviceinfo::productLabel(m_session->IsDeviceOpen(), information.model, information.rangeMinimum,
                                        information.rangeMaximum);
    } catch (...) {
        // An exception raised while the label is put together ends here as a fixed text.
        return QString::fromLatin1(apptext::kLabelWrongInformation);
    }
}

void TForm_Main::HomeDevice(CommandDone done)
{
    m_session->HomeDevice(refreshedAfter(std::move(done)));
}

void TForm_Main::MoveToSetting(double cwl, double fwhm, MoveDone done)
{
    // MoveDone takes a whole MoveResult, so refreshedAfter does not fit; the same order is kept by
    // hand.
    m_session->MoveToSetting(cwl, fwhm, [this, done = std::move(done)](const MoveResult &result) {
        if (result.confirmed)
            Action_UpdateUI();
        done(result);
    });
}

void TForm_Main::SetBkenMode(bool on, CommandDone done)
{
    m_session->SetBkenMode(on, refreshedAfter(std::move(done)));
}
