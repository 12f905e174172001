#pragma once

#include "common/NarrowText.h"

#include <array>

// Limits, names and message texts of the calibration file, in one place.
namespace calibration {

// The instrument's identity as the kept file's name is built from it.
inline constexpr int kModelLength = 4;
inline constexpr int kSerialLength = 12;

// The kept copy lives in this folder beside the program, as model + "_" + serial + ".csv".
inline constexpr char kKeptFolderName[] = "Cal";
inline constexpr char kNameSeparator[] = "_";
inline constexpr char kCsvSuffix[] = ".csv";

// The delivered file's name: date (8), "_", model (4), "_", serial (12), ".csv".
inline constexpr int kDeliveredNameLength = 30;
inline constexpr int kDateLength = 8;
inline constexpr int kDeliveredModelStart = 9;
inline constexpr int kDeliveredSerialStart = 14;
inline constexpr int kEarliestDeliveryDate = 20180101;

// What the application's file dialog shows.
inline constexpr char kDialogFilter[] = "Zevurer-Oviv CalData File (*.csv)";
inline constexpr char kDialogDefaultSuffix[] = "csv";
inline constexpr char kDialogInitialFolder[] = ".";
inline constexpr char kDialogTitleStart[] = "Please Select Zevurer-Oviv Calibration Data File, And Click OK. (";

// File layout: header lines, their first fields and the lines before the data rows.
inline constexpr char kModelWord[] = "Model";
inline constexpr char kSerialWord[] = "Serial";
inline constexpr char kColumnWord[] = "COLUMN";
inline constexpr char kRowWord[] = "ROW";
inline constexpr char kUnreachableCell[] = "x";
inline constexpr char kFieldSeparator = ',';
inline constexpr char kPositionSeparator = ':';
inline constexpr int kHeaderLines = 6;
inline constexpr int kMinimumLines = 7;
inline constexpr int kLeadingFields = 2;
inline constexpr int kPositionsPerCell = 3;

// Tags that name the header line a load stopped at.
inline constexpr char kModelTag[] = "(Model)";
inline constexpr char kSerialTag[] = "(Serial)";
inline constexpr char kColumnTag[] = "(tCol)";
inline constexpr char kRowTag[] = "(tRow)";
inline constexpr char kWidthTag[] = "(tWid)";

inline constexpr char kDeviceMightBeProblem[] = "ERRDV06 : Device might be problem.";
inline constexpr char kNoCalibrationInDevice[] = "ERRDV07 : No calibration data in device.";
inline constexpr char kInvalidCalibrationFile[] = "ERRDV08 : Invalid calibration data file.";
inline constexpr char kCopyFailed[] = "ERRDV09 : Fail to copy calibration data file.";
inline constexpr char kNoCalibrationFile[] = "ERRDV10 : No calibration data file.";

// A failed load names the stage it reached; stages 1 to 9 are followed by their tag.
inline constexpr std::array<const char *, 10> kLoadFailureByStage = {
    "ERRDV20 : Calibration data file might be problem.",
    "ERRDV11 : Calibration data file might be problem. ",
    "ERRDV12 : Calibration data file might be problem. ",
    "ERRDV13 : Calibration data file might be problem. ",
    "ERRDV14 : Calibration data file might be problem. ",
    "ERRDV15 : Calibration data file might be problem. ",
    "ERRDV16 : Calibration data file might be problem. ",
    "ERRDV17 : Calibration data file might be problem. ",
    "ERRDV18 : Calibration data file might be problem. ",
    "ERRDV19 : Calibration data file might be problem. ",
};

}
