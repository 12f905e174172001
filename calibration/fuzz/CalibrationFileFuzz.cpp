// Feeds arbitrary bytes to the calibration file loader and checks that whatever table it
// leaves keeps the table's rules, and that a failed load leaves the table before it whole; a
// broken rule aborts so the fuzzer keeps the input.
#include "calibration/CalibrationFileParser.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

void require(bool rule)
{
    if (!rule)
        std::abort();
}

void checkResult(const calibration::CalibrationLoadResult &result)
{
    require(result.stage >= 0 && result.stage <= 9);
    require(calibration::loadFailureMessage(result).startsWith("ERRDV"));
}

void checkBlock(const CalibrationTableData &data)
{
    require(data.rowCount() >= 0 && data.rowCount() <= CalibrationTable::kMaxRows);
    require(data.columnCount() >= 0 && data.columnCount() <= CalibrationTable::kMaxColumns);
    for (int r = 0; r < data.rowCount(); ++r) {
        for (int c = 0; c < data.columnCount(); ++c) {
            const CalibrationCell &cell = data.cell(r, c);
            require(cell.cwl == data.rowCwl(r) && cell.fwhm == data.columnFwhm(c));
            require(cell.valid == (cell.position1 >= 0 && cell.position2 >= 0 && cell.position3 >= 0));
        }
    }
}

// Every value of a block folded into one number, to tell afterwards that none has changed.
std::uint64_t fingerprintOf(const CalibrationTableData &data)
{
    std::uint64_t print = 14695981039346656037ull;
    const auto fold = [&print](std::uint64_t value) { print = (print ^ value) * 1099511628211ull; };
    fold(std::uint64_t(data.rowCount()) << 32 | std::uint64_t(data.columnCount()));
    for (int r = 0; r < data.rowCount(); ++r)
        fold(std::bit_cast<std::uint64_t>(data.rowCwl(r)));
    for (int c = 0; c < data.columnCount(); ++c)
        fold(std::bit_cast<std::uint64_t>(data.columnFwhm(c)));
    for (int r = 0; r < data.rowCount(); ++r) {
        for (int c = 0; c < data.columnCount(); ++c) {
            const CalibrationCell &cell = data.cell(r, c);
            fold(std::bit_cast<std::uint64_t>(cell.cwl) ^ std::bit_cast<std::uint64_t>(cell.fwhm));
            fold(std::uint64_t(cell.valid) << 63 ^ std::uint64_t(std::uint32_t(cell.position1)) << 32 ^
                 std::uint64_t(std::uint32_t(cell.position2)) << 16 ^ std::uint64_t(std::uint32_t(cell.position3)));
        }
    }
    return print;
}

void askEveryQuery(const CalibrationTable &table)
{
    const double probe = table.rowCount() > 0 ? table.rowCwl(0) : 0.0;
    const double width = table.columnCount() > 0 ? table.columnFwhm(0) : 0.0;
    require(table.CalHasCwl(probe) == (table.rowCount() > 0));
    require(table.CalMinCwl() == probe);
    table.CalMaxCwl();
    require(table.CalMinFwhm() == width);
    table.CalMaxFwhm();
    table.CalMinCwlForFwhm(width);
    table.CalMaxCwlForFwhm(width);
    table.CalMinFwhmForCwl(probe);
    table.CalMaxFwhmForCwl(probe);
    table.CalCwlStep();
}

}

// The table lives across inputs, as the program's does across connections: each input is a
// file read while the table of the last good one is loaded.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static CalibrationFlags flags{true, true};
    static const auto table = std::make_unique<CalibrationTable>(flags);
    static std::uint64_t loadedFingerprint = fingerprintOf(*table->data());

    const std::shared_ptr<const CalibrationTableData> before = table->data();
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const calibration::CalibrationLoadResult result =
        calibration::loadCalibrationBytes(bytes, u"F123", u"SN2401000007", *table);
    checkResult(result);
    checkBlock(*table->data());
    if (result.ok) {
        require(table->data() != before);
        loadedFingerprint = fingerprintOf(*table->data());
    } else {
        require(table->data() == before);
        require(fingerprintOf(*table->data()) == loadedFingerprint);
    }
    askEveryQuery(*table);
    return 0;
}
