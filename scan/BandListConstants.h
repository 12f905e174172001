#pragma once

#include <QtGlobal>

// The limits, codes and texts of lists of bands and their steps and timed runs. Texts are
// narrow (see NarrowText.h); the operator's list window and the remote words use the same.
namespace bandlist {

inline constexpr int kMaxEntries = 1000;
// Dwell bounds in milliseconds, inclusive; 0 holds a band until the next step is asked for.
inline constexpr qint32 kMaxDwellMs = 600000;
// The settle time added to every dwell of a timed run, inclusive bounds.
inline constexpr int kMaxSettleMs = 1000;

}

namespace bandlisttext {

inline constexpr char kDwellInvalidCode[] = "ERRLS01";
inline constexpr char kDwellInvalid[] = "[Dwell] value is invalid.";
inline constexpr char kDwellTooLongCode[] = "ERRLS02";
inline constexpr char kSetDwell[] = "Out of range. Please set [Dwell]";
inline constexpr char kMaxDwellText[] = "600.0";
inline constexpr char kListFullCode[] = "ERRLS03";
inline constexpr char kListFull[] = "The list is full.";
inline constexpr char kListEmptyCode[] = "ERRLS04";
inline constexpr char kListEmpty[] = "The list is empty.";
inline constexpr char kSettleInvalidCode[] = "ERRLS05";
inline constexpr char kSettleInvalid[] = "[Settle] value is invalid.";
inline constexpr char kSettleTooLongCode[] = "ERRLS06";
inline constexpr char kSetSettle[] = "Out of range. Please set [Settle]";
inline constexpr char kMaxSettleText[] = "1000";

// What an edit or a second run is refused with while a run runs, as requests are while a scan runs.
inline constexpr char kNowScanning[] = "Now Scanning.";

// The message bar while a run runs and when it ends. A failed move of a run is a scan's failed
// step and reads the same.
inline constexpr char kRunning[] = "Running list...";
inline constexpr char kRunSuccessful[] = "Run successful.";
inline constexpr char kRunAborted[] = "Run aborted.";
inline constexpr char kListEnd[] = "End of list.";

// A run's end, stored as the remote reply when it happens, as a scan's end is. A failed run names
// the entry whose move failed after a comma.
inline constexpr char kReplyRunFail[] = "RUN FAIL";
inline constexpr char kReplyRunSuccess[] = "RUN SUCCESS";
inline constexpr char kReplyRunAbort[] = "RUN ABORT";

}
