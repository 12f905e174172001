#include "app/Unit_FormMain.h"

#include "app/AppTexts.h"
#include "app/DeviceInformation.h"
#include "remote/RemoteServer.h"

#include <QCoreApplication>
#include <QLabel>

void TForm_Main::ShowStatusMessage(const narrowtext::Text &text, QRgb colour)
{
    QPalette palette = Label_Message->palette();
    palette.setColor(QPalette::WindowText, QColor(colour));
    Label_Message->setPalette(palette);
    Label_Message->setText(narrowtext::toDisplay(text));
    Label_Message->repaint();
    QCoreApplication::processEvents();
}

bool TForm_Main::IsDeviceOpen() const
{
    return m_session->IsDeviceOpen();
}

bool TForm_Main::TryBeginDeviceOperation()
{
    return m_session->TryBeginDeviceOperation();
}

bool TForm_Main::EndDeviceOperation()
{
    return m_session->EndDeviceOperation();
}

bool TForm_Main::refreshedAfter(bool confirmed)
{
    if (confirmed)
        Action_UpdateUI();
    return confirmed;
}

bool TForm_Main::RefreshDevicePosition()
{
    return refreshedAfter(m_session->RefreshDevicePosition());
}

bool TForm_Main::IsDeviceCommandInFlight() const
{
    return m_session->IsCommandInFlight();
}

bool TForm_Main::IsRemoteControlActive() const
{
    return m_remoteServer && m_remoteServer->IsRemoteControlActive();
}

void TForm_Main::SetRemoteReply(const narrowtext::Text &reply, const narrowtext::Text &errorCode,
                                const narrowtext::Text &errorText)
{
    m_remoteReply = RemoteReply{reply, errorCode, errorText};
}

RemoteReply TForm_Main::StoredRemoteReply() const
{
    return m_remoteReply;
}

QString TForm_Main::ProductLabelText() const
{
    try {
        const InstrumentInformation &information = m_session->Information();
        return deviceinfo::productLabel(m_session->IsDeviceOpen(), information.model, information.rangeMinimum,
                                        information.rangeMaximum);
    } catch (...) {
        return QString::fromLatin1(apptext::kLabelWrongInformation);
    }
}

bool TForm_Main::HomeDevice()
{
    return refreshedAfter(m_session->HomeDevice());
}

bool TForm_Main::MoveToSetting(double cwl, double fwhm)
{
    return refreshedAfter(m_session->MoveToSetting(cwl, fwhm));
}

bool TForm_Main::SetBkenMode(bool on)
{
    return refreshedAfter(m_session->SetBkenMode(on));
}
