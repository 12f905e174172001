/*
 * Compile-time names and limits for the settings file, kept in one place so that reading and
 * writing code can use the same spelling. Changing a section or key string makes lookups miss the
 * entries in files already written.
 */
#pragma once

// The sections, keys, defaults and accepted ranges of the settings file.
namespace settingskeys {

inline constexpr char kSectionInfo[] = "Info";
inline constexpr char kSectionComPort[] = "ComPort";
inline constexpr char kSectionDevice[] = "Device";
inline constexpr char kSectionRemote[] = "Remote";

inline constexpr char kKeyType[] = "Type";
inline constexpr char kKeyPortName[] = "PortName";
inline constexpr char kKeyBaudRate[] = "BaudRate";
inline constexpr char kKeyTimeOut[] = "TimeOut";
inline constexpr char kKeyInfo[] = "Info";
inline constexpr char kKeyZeroToPos[] = "ZeroToPos";
inline constexpr char kKeyDebugMode[] = "DebugMode";
inline constexpr char kKeyPortNum[] = "PortNum";

inline constexpr char kFileType[] = "Zevurer-Oviv v1";
inline constexpr char kUnknownType[] = "Unknown";
inline constexpr char kFileName[] = "VudaDoruzada.ini";

inline constexpr char kDefaultPortName[] = "COM1";
// Held as text, unlike the integer limits below, so it has to be parsed before it can be compared
// with them.
inline constexpr char kDefaultBaudRate[] = "38400";
inline constexpr int kDefaultTimeOut = 1000;
inline constexpr char kDefaultInfo[] = "Razir FM Ver1.0";
inline constexpr bool kDefaultZeroToPos = true;
inline constexpr bool kDefaultDebugMode = false;
inline constexpr int kDefaultPortNum = 5050;

inline constexpr char kPortPrefix[] = "COM";
// The three characters of kPortPrefix plus at least one more, which "COM1" just meets.
inline constexpr int kMinPortNameLength = 4;
inline constexpr int kMinBaudRate = 100;
inline constexpr int kMaxBaudRate = 1000000;
inline constexpr int kMinTimeOut = 100;
inline constexpr int kMaxTimeOut = 60000;
inline constexpr int kMinPortNum = 1;
// The largest unsigned 16-bit value; with the minimum of 1, zero is excluded.
inline constexpr int kMaxPortNum = 65535;

}
