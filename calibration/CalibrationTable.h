#pragma once

#include <array>
#include <cstdint>

// Validity lives with the main window, not with the table: every query answers 0 (false)
// unless both flags are set. The table keeps a reference, so a test sets the flags directly.
struct CalibrationFlags {
    bool deviceOpen = false;
    bool calibrationValid = false;
};

struct CalibrationCell {
    double fwhm = 0.0;
    double cwl = 0.0;
    bool valid = false;
    std::int32_t position1 = -1;
    std::int32_t position2 = -1;
    std::int32_t position3 = -1;
};

// The connected instrument's table: a fixed block of rows (CWLs) by columns (FWHMs),
// allocated once with its owner. Queries compare doubles bit-exactly, so 0.0 and -0.0 are two
// values and a CWL one bit off a row is no row.
class CalibrationTable {
public:
    static constexpr int kMaxRows = 1000;
    static constexpr int kMaxColumns = 20;

    explicit CalibrationTable(const CalibrationFlags &flags);

    const CalibrationFlags &flags() const { return m_flags; }

    int rowCount = 0;
    int columnCount = 0;
    std::array<double, kMaxRows> rowCwl{};
    std::array<double, kMaxColumns> columnFwhm{};
    std::array<std::array<CalibrationCell, kMaxColumns>, kMaxRows> cells{};

    double CalMinCwl() const;
    double CalMaxCwl() const;
    double CalMinFwhm() const;
    double CalMaxFwhm() const;
    double CalMinCwlForFwhm(double fwhm) const;
    double CalMaxCwlForFwhm(double fwhm) const;
    double CalMinFwhmForCwl(double cwl) const;
    double CalMaxFwhmForCwl(double cwl) const;
    double CalCwlStep() const;
    bool CalHasCwl(double cwl) const;
    // The cell of the first row holding cwl and the first column holding fwhm; none when
    // either is missing. The cell's valid flag is not looked at.
    const CalibrationCell *cellAt(double cwl, double fwhm) const;

private:
    bool answers() const;
    int usedRows() const;
    int usedColumns() const;
    int rowOf(double cwl) const;
    int columnOf(double fwhm) const;

    const CalibrationFlags &m_flags;
};
