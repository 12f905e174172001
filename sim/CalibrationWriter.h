#pragma once

#include "sim/SimOptions.h"

#include <array>
#include <optional>
#include <string>

namespace sim {

// The grid of the delivered calibration file: every whole nanometre of the range, five bands.
inline constexpr int kCalibrationCwlStepTenths = 10;
inline constexpr std::array<int, 5> kCalibrationFwhms = {10, 20, 30, 40, 50};

// Calibration date, model and serial: "20240115_F410_VD2401150007.csv".
std::string deliveredCalibrationName(const Options &options);

// The whole file with CR LF line ends, or nullopt when model, serial or range cannot make one
// (the error tells why).
std::optional<std::string> calibrationFileText(const Options &options, std::string &error);

// Writes the file to the given path, or under its delivered name into the given directory;
// returns the process exit code and prints the path written.
int writeCalibrationFile(const Options &options);

}
