#pragma once

// Messages about the instrument that the set panel, the scan panel, the main window and the
// remote server all show or send. Narrow texts (see NarrowText.h), defined here once so every
// path reads the same.
namespace devicetext {

// Between a code and its text in the message bar.
inline constexpr char kCodeSeparator[] = " : ";
// The code of a remote failure that has no coded error.
inline constexpr char kNoErrorCode[] = "NONE";

inline constexpr char kRemoteControlActive[] = "Remote control mode is activated.";
inline constexpr char kDeviceNotReady[] = "Device not ready. Please connect Zevurer-Oviv.";
// Another flow holds the instrument, or its connection steps are not done.
inline constexpr char kDeviceBusy[] = "Device busy.";
inline constexpr char kConnectionLostCode[] = "ERRDV02";
inline constexpr char kConnectionLostText[] = "Communication error. Connection lost.";

// The Reset flow, in both panels and the remote RESET command.
inline constexpr char kResetNotReady[] = "Reset failure. Device not ready.";
inline constexpr char kResetWait[] = "Restarting device. Please wait...";
inline constexpr char kResetDone[] = "Reset complete.";
inline constexpr char kResetFailedCode[] = "ERRDV03";
inline constexpr char kResetFailedText[] = "Reset failure.";
inline constexpr char kResetOkReply[] = "RESET OK";
inline constexpr char kResetFailReply[] = "RESET FAIL";

// A single move to a band that the instrument did not confirm: the Go flows' and a list step's.
inline constexpr char kMoveFailedCode[] = "ERRDV04";
inline constexpr char kMoveFailedText[] = "Failed to change wavelength and FWHM.";

}
