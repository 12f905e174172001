#include "tests/support/FakeMainServices.h"

#include <QCoreApplication>

namespace testsupport {

FakeMainServices::FakeMainServices()
{
    m_clock.start();
}

FakeMainServices::StatusMessage FakeMainServices::lastMessage() const
{
    return messages.empty() ? StatusMessage{} : messages.back();
}

RemoteReply FakeMainServices::lastReply() const
{
    return replies.empty() ? RemoteReply{} : replies.back();
}

void FakeMainServices::ShowStatusMessage(const narrowtext::Text &text, QRgb colour)
{
    calls << QStringLiteral("ShowStatusMessage");
    messages.append({text, colour});
    if (onStatusMessage)
        onStatusMessage(text);
    QCoreApplication::processEvents();
}

bool FakeMainServices::IsDeviceOpen() const
{
    return deviceOpen;
}

bool FakeMainServices::TryBeginDeviceOperation()
{
    calls << QStringLiteral("TryBeginDeviceOperation");
    if (!deviceOpen || busy)
        return false;
    busy = true;
    return true;
}

bool FakeMainServices::EndDeviceOperation()
{
    calls << QStringLiteral("EndDeviceOperation");
    if (!deviceOpen || !busy)
        return false;
    busy = false;
    return true;
}

bool FakeMainServices::RefreshDevicePosition()
{
    calls << QStringLiteral("RefreshDevicePosition");
    ++refreshCount;
    return refreshSucceeds;
}

bool FakeMainServices::IsDeviceCommandInFlight() const
{
    return commandInFlight;
}

bool FakeMainServices::IsRemoteControlActive() const
{
    return remoteActive;
}

void FakeMainServices::SetRemoteReply(const narrowtext::Text &reply, const narrowtext::Text &errorCode,
                                      const narrowtext::Text &errorText)
{
    calls << QStringLiteral("SetRemoteReply");
    replies.append({reply, errorCode, errorText});
}

QString FakeMainServices::ProductLabelText() const
{
    return productLabel;
}

bool FakeMainServices::HomeDevice()
{
    calls << QStringLiteral("HomeDevice");
    ++homeCount;
    return deviceOpen && homeSucceeds;
}

bool FakeMainServices::MoveToSetting(double cwl, double fwhm)
{
    calls << QStringLiteral("MoveToSetting");
    moves.append({cwl, fwhm, m_clock.elapsed()});
    return deviceOpen && moveAnswer(cwl, fwhm);
}

bool FakeMainServices::SetBkenMode(bool on)
{
    calls << QStringLiteral("SetBkenMode");
    bkenCalls.append(on);
    return deviceOpen;
}

void FakeMainServices::RecordMove(const MoveRecordEntry &entry)
{
    calls << QStringLiteral("RecordMove");
    records.append(entry);
}

void FakeMainServices::Action_DeviceClose()
{
    calls << QStringLiteral("Action_DeviceClose");
    ++deviceCloseCount;
    deviceOpen = false;
    busy = false;
}

void FakeMainServices::Action_UpdateUI()
{
    calls << QStringLiteral("Action_UpdateUI");
}

}
