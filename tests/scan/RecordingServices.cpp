/*
 * Answers the panels from plain fields that a test sets and appends each request to a list,
 * without a device. The device flag and the busy flag work together: an operation begins only on
 * an open, idle device and ends only while both flags are set.
 */
#include "RecordingServices.h"

#include <QCoreApplication>

namespace scantest {

RecordingServices::RecordingServices()
{
    m_clock.start();
}

RecordedMessage RecordingServices::lastMessage() const
{
    // Falls back to a default message, since back() on an empty vector is undefined.
    return messages.empty() ? RecordedMessage{} : messages.back();
}

RemoteReply RecordingServices::lastReply() const
{
    return replies.empty() ? RemoteReply{} : replies.back();
}

void RecordingServices::ShowStatusMessage(const narrowtext::Text &text, QRgb colour)
{
    messages.push_back({text, colour});
    if (onStatusMessage)
        onStatusMessage(text);
    // Runs after the message is stored, so event handlers that call back in already find it in the
    // list.
    QCoreApplication::processEvents();
}

bool RecordingServices::IsDeviceOpen() const
{
    return deviceOpen;
}

bool RecordingServices::TryBeginDeviceOperation()
{
    if (!deviceOpen || busy)
        return false;
    busy = true;
    return true;
}

bool RecordingServices::EndDeviceOperation()
{
    if (!deviceOpen || !busy)
        return false;
    busy = false;
    return true;
}

bool RecordingServices::RefreshDevicePosition()
{
    ++refreshCount;
    return refreshSucceeds;
}

bool RecordingServices::IsDeviceCommandInFlight() const
{
    return commandInFlight;
}

bool RecordingServices::IsRemoteControlActive() const
{
    return remoteActive;
}

void RecordingServices::SetRemoteReply(const narrowtext::Text &reply, const narrowtext::Text &errorCode,
                                       const narrowtext::Text &errorText)
{
    replies.push_back({reply, errorCode, errorText});
}

QString RecordingServices::ProductLabelText() const
{
    return QStringLiteral("TF-1000 [500.0 - 600.5 nm]");
}

bool RecordingServices::HomeDevice()
{
    ++homeCount;
    return deviceOpen && homeSucceeds;
}

bool RecordingServices::MoveToSetting(double cwl, double fwhm)
{
    // Recorded before the answer is known, so refused moves count as well. With the device closed,
    // moveAnswer is not asked.
    moves.push_back({cwl, fwhm, m_clock.elapsed()});
    return deviceOpen && moveAnswer(cwl, fwhm);
}

bool RecordingServices::SetBkenMode(bool on)
{
    bkenCalls.push_back(on);
    return deviceOpen;
}

void RecordingServices::RecordMove(const MoveRecordEntry &entry)
{
    records.push_back(entry);
}

void RecordingServices::Action_DeviceClose()
{
    ++deviceCloseCount;
    deviceOpen = false;
    // Closing also drops an operation in progress, so a later EndDeviceOperation() returns false.
    busy = false;
}

void RecordingServices::Action_UpdateUI()
{
}

}
