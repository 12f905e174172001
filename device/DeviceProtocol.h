/*
 * Holds the constants shared by the code that sends requests, judges replies and parses their
 * fields. The commands build their requests from the words here, and the reply rules look up what
 * must come back by the same words. POS, GO, INFO and BKEN are also the expected beginning of
 * their own replies, so changing one of them changes both directions at once.
 */
#pragma once

#include <cstdint>

// The instrument's line, its command words, the limits of the device object and the texts of
// the communication log.
namespace device {

inline constexpr int kReceiveBufferSize = 1024;
inline constexpr char kTerminator = '\r';

inline constexpr char kDefaultBaudText[] = "38400";
inline constexpr int kMinBaudRate = 100;
inline constexpr char kPortPrefix[] = "COM";

inline constexpr int kDefaultTimeOutMs = 1000;
inline constexpr int kTimeOutForNonPositiveMs = 100;
inline constexpr int kMaxTimeOutMs = 60000;
// 15 seconds, used for both time limits of HOME and for the second limit of GO.
inline constexpr int kHomeTimeOutMs = 15000;

// Goes out as the argument of HOME and POS, and must come back as the second field of a POS or GO
// reply.
inline constexpr int kAllMotors = 3;
inline constexpr int kMaxSmallArgument = 4;
// The highest position Go() accepts, itself included.
inline constexpr std::int32_t kMaxPosition = 6000;
inline constexpr int kInfoSlots = 5;

inline constexpr char kWordIdentity[] = "?";
inline constexpr char kWordHome[] = "HOME";
inline constexpr char kWordPosition[] = "POS";
inline constexpr char kWordGo[] = "GO";
inline constexpr char kWordInfo[] = "INFO";
inline constexpr char kWordBken[] = "BKEN";

// These are 12 characters and the identity rule asks for 15, so at least three must follow.
inline constexpr char kIdentityPrefix[] = "Razir FM Ver";
inline constexpr char kHomedReply[] = "G";
// The character of a BKEN reply that tells the state: "BKEN 0" or "BKEN 1".
inline constexpr int kBkenStateIndex = 5;

// Names of the commands in their log lines.
inline constexpr char kLogNameIdentity[] = "DEVICE";
inline constexpr char kLogNameHome[] = "HOME";
inline constexpr char kLogNamePosition[] = "POS";
inline constexpr char kLogNameGo[] = "GO";
inline constexpr char kLogNameInfo[] = "INFO";
inline constexpr char kLogNameBken[] = "BKEN";

namespace logtext {
inline constexpr char kOpenFail[] = "Open Fail";
inline constexpr char kClose[] = "Close";
inline constexpr char kClearBufferSuccess[] = "Clear Buffer Success";
inline constexpr char kClearBufferFail[] = "Clear Buffer Fail";
inline constexpr char kShiftBufferSuccess[] = "Shift Buffer Success";
inline constexpr char kSendCommandFail[] = "Send Command Fail";
inline constexpr char kWaitResponseStart[] = "Wait Response Start";
inline constexpr char kWaitResponseEnd[] = "Wait Response End";
inline constexpr char kOnError[] = "OnError";
inline constexpr char kFrameError[] = "+ Frame Error";
inline constexpr char kRxParityError[] = "+ RxParity Error";
inline constexpr char kOverrunError[] = "+ Overrun Error";
inline constexpr char kBreakError[] = "+ Break Error";
inline constexpr char kIoError[] = "+ IO Error";
inline constexpr char kModeError[] = "+ Mode Error";
inline constexpr char kRxOverError[] = "+ RxOver Error";
inline constexpr char kTxFullError[] = "+ TxFull Error";
// The detail in the line "Command <HOME> Success : All".
inline constexpr char kHomeAll[] = "All";
inline constexpr char kBkenOn[] = "ON";
inline constexpr char kBkenOff[] = "OFF";
}

}
