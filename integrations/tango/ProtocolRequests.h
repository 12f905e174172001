#pragma once

#include <string>
#include <string_view>

// The requests the device server sends to the program's remote-control port, as any client of
// the protocol would: one line each, the carriage return added by the line client.
namespace zotango {

inline constexpr char kTerminator = '\r';

inline constexpr char kReset[] = "RESET";
inline constexpr char kStop[] = "STOP";
inline constexpr char kScan[] = "SCAN";
inline constexpr char kErrorCode[] = "ECODE";
inline constexpr char kErrorText[] = "ETEXT";
inline constexpr char kReadBand[] = "GETB";
inline constexpr char kReadProgress[] = "GETP";
inline constexpr char kReadGrid[] = "GETG";
inline constexpr char kIdentify[] = "*IDN?";
// Answered from what the program knows, without a word to the instrument.
inline constexpr char kReadCondition[] = "GETS";
inline constexpr char kReadConfirmedBand[] = "GETL";
// The program's list of bands: cleared, filled entry by entry, stepped one move at a time, run.
inline constexpr char kListClear[] = "LCLR";
inline constexpr char kListStep[] = "STEP";
inline constexpr char kListRun[] = "RUN";
// A step past the last entry: nothing moved, and nothing failed.
inline constexpr char kListEnd[] = "STEP END";

// How the program reads the numbers of a request: with its user's decimal separator. On a PC
// that writes decimal commas each value travels quoted, so the comma stays inside its field.
enum class DecimalSeparator { Point, Comma };

std::string setBandRequest(double cwl, double fwhm, DecimalSeparator separator);
std::string setEdgesRequest(double sw, double lw, DecimalSeparator separator);
std::string scanRequest(double start, double end, double fwhm, double step, double dwell,
                        DecimalSeparator separator);
// A band by CWL and FWHM in nm, held dwell seconds in a run.
std::string listAddRequest(double cwl, double fwhm, double dwell, DecimalSeparator separator);

// The request's first field: "SETC" for "SETC,512.5,20".
std::string_view commandWord(std::string_view request);

// True when the answer is the command word's success reply ("SETC OK" for SETC,...), with the
// number of the entry concerned where the list words name one ("LADC OK,3"), or the end of
// the list for a step.
bool isSuccessReply(std::string_view request, std::string_view reply);

}
