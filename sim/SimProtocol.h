#pragma once

#include <chrono>
#include <cstddef>

// The instrument's side of the line: its words, its limits and the pace of its wire.
namespace sim {

inline constexpr char kTerminator = '\r';
inline constexpr int kMaxPosition = 6000;
inline constexpr int kAllMotors = 3;
inline constexpr int kInfoSlots = 5;

inline constexpr char kWordIdentity[] = "?";
inline constexpr char kWordHome[] = "HOME";
inline constexpr char kWordPosition[] = "POS";
inline constexpr char kWordGo[] = "GO";
inline constexpr char kWordInfo[] = "INFO";
inline constexpr char kWordBken[] = "BKEN";

inline constexpr char kReplyHomed[] = "G";
inline constexpr char kReplyError[] = "ERR";

// 38400 baud with a start bit, 8 data bits and a stop bit: ten bit times a byte.
inline constexpr std::chrono::nanoseconds kByteTime{10'000'000'000LL / 38400};

// Trace lines: a command received, a reply wholly sent, and a command that arrived while a reply
// was still on its way (with the count of such commands so far). With times, each received and
// each sent line follows a line of its moment, so the time from a reply to the next command (the
// hold a program keeps between moves) is measured where the instrument stands.
inline constexpr char kTraceReceived[] = "RX ";
inline constexpr char kTraceSent[] = "TX ";
inline constexpr char kTraceOverlap[] = "OVERLAP ";
inline constexpr char kTraceTime[] = "AT ";

// A hand on the knobs, typed on standard input as "HAND P1 P2 P3": it sets the three positions
// at once and answers nothing on the line. The trace repeats it once taken, in the same words.
inline constexpr char kWordHand[] = "HAND";
inline constexpr char kTraceHand[] = "HAND ";

// The adapter pulled, by the --unplug-at option or by SIGUSR1: the trace says so the moment the
// line went, before a program on the other side can have noticed.
inline constexpr char kTraceUnplug[] = "UNPLUG";

// The longest line the instrument keeps before it gives up on it.
inline constexpr std::size_t kMaxCommandLength = 256;

}
