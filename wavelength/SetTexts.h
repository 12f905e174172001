#pragma once

#include "common/DeviceMessages.h"

#include <array>

// Every text of the set rules and the set panel's Go flows; the refusals and the Reset flow
// use the device messages that the other panels share. The operator's and the remote
// client's paths compose their messages from these alone, so both read the same.
namespace wavelength {

// The texts of the band checks in one input mode, in the order the checks run.
struct SetCheckTexts {
    std::array<const char *, 10> codes;
    const char *firstInputInvalid;
    const char *secondInputInvalid;
    const char *cwlOutOfRange;
    const char *fwhmBelowRange;
    const char *fwhmAboveRange;
    const char *cwlNotInTable;
    const char *fwhmNotWhole;
    const char *ifFwhmIs;
    const char *pleaseSetCwl;
};

inline constexpr SetCheckTexts kCwlFwhmCheckTexts{
    {"ERRSE01", "ERRSE02", "ERRSE03", "ERRSE04", "ERRSE05", "ERRSE06", "ERRSE07", "ERRSE08",
     "ERRSE09", "ERRSE10"},
    "[CWL] value is invalid.",
    "[FWHM] value is invalid.",
    "Out of range. Please set [CWL]",
    "Out of range. Please set [FWHM]",
    "Out of range. Please set [FWHM]",
    "The decimal place of [CWL] must be an even integer.",
    "[FWHM] must be a positive integer value.",
    "Out of range. If [FWHM] =",
    "Please set [CWL]",
};

inline constexpr SetCheckTexts kSwLwCheckTexts{
    {"ERRSE11", "ERRSE12", "ERRSE13", "ERRSE14", "ERRSE15", "ERRSE16", "ERRSE17", "ERRSE18",
     "ERRSE19", "ERRSE20"},
    "[SW] value is invalid.",
    "[LW] value is invalid.",
    "Out of range. Please set ([LW]+[SW])/2",
    "Out of range. Please set ([LW]-[SW])",
    "Out of range! Please set ([LW]-[SW])",
    "The decimal place of ([LW]+[SW])/2 must be an even integer.",
    "([LW]-[SW]) must be a positive integer value.",
    "Out of range. If ([LW]-[SW]) =",
    "Please set ([LW]+[SW])/2",
};

inline constexpr char kGoWait[] = "Changing wavelength and FWHM. Please wait...";
inline constexpr char kGoDone[] = "Successfully changed wavelength and FWHM.";

// Remote replies of the set commands; the Reset texts are the device messages' own.
inline constexpr char kSetCwlOkReply[] = "SETC OK";
inline constexpr char kSetCwlFailReply[] = "SETC FAIL";
inline constexpr char kSetEdgesOkReply[] = "SETR OK";
inline constexpr char kSetEdgesFailReply[] = "SETR FAIL";

}
