#pragma once

#include "calibration/CalibrationTableData.h"

#include <memory>

// Validity lives with the main window, not with the table: every query answers 0 (false)
// unless both flags are set. The table keeps a reference, so a test sets the flags directly.
struct CalibrationFlags {
    bool deviceOpen = false;
    bool calibrationValid = false;
};

// The connected instrument's table. Panels, flows and the session hold this one object for
// the whole run; a load swaps in a whole new block of rows and cells, so no reader ever sees
// half of one file and half of another. Queries compare doubles bit-exactly, so 0.0 and -0.0
// are two values and a CWL one bit off a row is no row.
class CalibrationTable {
public:
    static constexpr int kMaxRows = CalibrationTableData::kMaxRows;
    static constexpr int kMaxColumns = CalibrationTableData::kMaxColumns;

    explicit CalibrationTable(const CalibrationFlags &flags);

    const CalibrationFlags &flags() const { return m_flags; }

    // The block read now, whatever the flags say; an empty one until the first load. A
    // holder of the pointer keeps that block even after the next load.
    const std::shared_ptr<const CalibrationTableData> &data() const { return m_data; }
    int rowCount() const { return m_data->rowCount(); }
    int columnCount() const { return m_data->columnCount(); }
    double rowCwl(int row) const { return m_data->rowCwl(row); }
    double columnFwhm(int column) const { return m_data->columnFwhm(column); }
    const CalibrationCell &cell(int row, int column) const { return m_data->cell(row, column); }

    // Every read after this sees the new block whole; data is never null.
    void replace(std::shared_ptr<const CalibrationTableData> data);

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
    // either is missing. The cell's valid flag is not looked at. The cell lives as long as
    // the block it came from, so a caller uses it before the next load.
    const CalibrationCell *cellAt(double cwl, double fwhm) const;

private:
    bool answers() const;
    int rowOf(double cwl) const;
    int columnOf(double fwhm) const;

    const CalibrationFlags &m_flags;
    std::shared_ptr<const CalibrationTableData> m_data;
};
