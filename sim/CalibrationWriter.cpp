/*
 * Builds the calibration table of the simulated instrument as one text and puts it on disk. The
 * header comes from the options; each row after it holds a centre wavelength and the motor
 * positions MotorModel finds for the bandwidths. writeCalibrationFile has the whole text made
 * before it opens the target, so refused options leave an existing file as it was.
 */
#include "sim/CalibrationWriter.h"

#include "sim/MotorModel.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace sim {
namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr std::size_t kModelLength = 4;
constexpr std::size_t kSerialLength = 12;
constexpr std::size_t kDeliveredNameLength = 30;

std::string oneDecimal(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

std::string cell(const std::optional<MotorPositions> &positions)
{
    // A band the model cannot realise still fills its column, so the cells after it stay under
    // their own bandwidth.
    if (!positions)
        return "x";
    return std::to_string((*positions)[0]) + ":" + std::to_string((*positions)[1]) + ":" +
           std::to_string((*positions)[2]);
}

std::string header(const Options &options, int rows)
{
    std::string text = "Model," + options.info[0] + kLineEnd;
    text += "Serial,Number," + options.info[1] + kLineEnd;
    text += "Range," + options.info[2] + ",Date," + options.calibrationDate + kLineEnd;
    text += "COLUMN," + std::to_string(kCalibrationFwhms.size()) + kLineEnd;
    text += "ROW," + std::to_string(rows) + kLineEnd;
    text += "No,CWL";
    for (const int fwhm : kCalibrationFwhms) {
        text += ',';
        text += std::to_string(fwhm);
    }
    return text + kLineEnd;
}

std::optional<std::string> checkIdentity(const Options &options)
{
    if (options.info[0].size() != kModelLength)
        return "the model must have 4 characters";
    if (options.info[1].size() != kSerialLength)
        return "the serial number must have 12 characters";
    // With model and serial already checked, this length depends on the date alone: 8 + 1 + 4 + 1
    // + 12 + 4 for ".csv" makes 30.
    if (deliveredCalibrationName(options).size() != kDeliveredNameLength)
        return "the delivered name must have 30 characters";
    return std::nullopt;
}

}

std::string deliveredCalibrationName(const Options &options)
{
    return options.calibrationDate + "_" + options.info[0] + "_" + options.info[1] + ".csv";
}

std::optional<std::string> calibrationFileText(const Options &options, std::string &error)
{
    if (const auto problem = checkIdentity(options)) {
        error = *problem;
        return std::nullopt;
    }
    const auto range = parseRange(options.info[2]);
    if (!range) {
        error = "the range must read like 400.0-700.0";
        return std::nullopt;
    }
    const MotorModel model(*range);
    // Counting in whole tenths keeps rounding errors from adding up over the rows. For 400.0-700.0
    // this gives 4000 and 7000, so 3000 / 10 + 1 = 301 rows. The division drops a remainder:
    // 400.0-700.5 also ends at 700.0.
    const long firstTenths = std::lround(range->minimum * 10.0);
    const long lastTenths = std::lround(range->maximum * 10.0);
    const int rows = static_cast<int>((lastTenths - firstTenths) / kCalibrationCwlStepTenths) + 1;

    std::string text = header(options, rows);
    for (int row = 0; row < rows; ++row) {
        const double cwl = static_cast<double>(firstTenths + long{row} * kCalibrationCwlStepTenths) / 10.0;
        text += std::to_string(row + 1) + "," + oneDecimal(cwl);
        for (const int fwhm : kCalibrationFwhms) {
            text += ',';
            text += cell(model.positionsFor(cwl, fwhm));
        }
        text += kLineEnd;
    }
    return text;
}

int writeCalibrationFile(const Options &options)
{
    std::string error;
    const auto text = calibrationFileText(options, error);
    if (!text) {
        std::cerr << "zevurer-oviv-sim: cannot write a calibration file: " << error << "\n";
        return 1;
    }
    std::filesystem::path target = options.writeCalibration;
    // With an error code is_directory does not throw; a path that does not exist yet counts as no
    // directory and is taken as the file name.
    std::error_code ignored;
    if (std::filesystem::is_directory(target, ignored))
        target /= deliveredCalibrationName(options);
    // Binary mode keeps the CR LF pairs as they were built on any platform.
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out << *text;
    // Closing flushes the buffer, so a full disk may show only here; the stream is therefore
    // tested after the close.
    out.close();
    if (!out) {
        std::cerr << "zevurer-oviv-sim: cannot write " << target.string() << "\n";
        return 1;
    }
    std::cout << target.string() << std::endl;
    return 0;
}

}
