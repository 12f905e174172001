// Feeds arbitrary bytes to the calibration file loader and checks that whatever it leaves
// keeps the table's rules; a broken rule aborts so the fuzzer keeps the input.
#include "calibration/CalibrationFileParser.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

void require(bool rule)
{
    if (!rule)
        std::abort();
}

void checkTable(const calibration::CalibrationLoadResult &result, const CalibrationTable &table)
{
    require(result.stage >= 0 && result.stage <= 9);
    require(calibration::loadFailureMessage(result).startsWith("ERRDV"));
    // Cells written before a failure may remain, so only the counts are checked; with both at 0 no
    // query reaches those cells.
    if (!result.ok) {
        require(table.rowCount == 0 && table.columnCount == 0);
        return;
    }
    require(table.rowCount >= 0 && table.rowCount <= CalibrationTable::kMaxRows);
    require(table.columnCount >= 0 && table.columnCount <= CalibrationTable::kMaxColumns);
    for (int r = 0; r < table.rowCount; ++r) {
        for (int c = 0; c < table.columnCount; ++c) {
            const CalibrationCell &cell = table.cells[r][c];
            // Since a NaN equals nothing, itself included, this also aborts when one gets into a
            // cell or an axis.
            require(cell.cwl == table.rowCwl[r] && cell.fwhm == table.columnFwhm[c]);
            // The flag must agree with the positions both ways: 5, 0, 7 has to be valid and 5, -1,
            // 7 must not be.
            require(cell.valid == (cell.position1 >= 0 && cell.position2 >= 0 && cell.position3 >= 0));
        }
    }
}

// Probes with the first row's CWL and the first column's FWHM. After a failed load both are 0.0,
// which is also what the minimum queries must then give. Calls without a require only have to run
// through without a crash.
void askEveryQuery(const CalibrationTable &table)
{
    const double probe = table.rowCount > 0 ? table.rowCwl[0] : 0.0;
    const double width = table.columnCount > 0 ? table.columnFwhm[0] : 0.0;
    require(table.CalHasCwl(probe) == (table.rowCount > 0));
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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The table keeps a reference to the flags, so they are declared first, and both are on
    // because the queries would otherwise answer nothing. The table is built once and reused:
    // cells of earlier inputs stay in it, and each load must set the counts anew.
    static CalibrationFlags flags{true, true};
    static const auto table = std::make_unique<CalibrationTable>(flags);
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const calibration::CalibrationLoadResult result =
        calibration::loadCalibrationBytes(bytes, u"F123", u"SN2401000007", *table);
    checkTable(result, *table);
    askEveryQuery(*table);
    return 0;
}
