#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct CalibrationCell {
    double fwhm = 0.0;
    double cwl = 0.0;
    bool valid = false;
    std::int32_t position1 = -1;
    std::int32_t position2 = -1;
    std::int32_t position3 = -1;
};

// One whole calibration table: rows (CWLs) by columns (FWHMs) and a cell for each pair. A
// block never changes once built, so whoever holds one reads the same table to the end; a
// new file gives a new block.
class CalibrationTableData {
public:
    static constexpr int kMaxRows = 1000;
    static constexpr int kMaxColumns = 20;

    int rowCount() const { return int(m_rowCwl.size()); }
    int columnCount() const { return int(m_columnFwhm.size()); }
    double rowCwl(int row) const { return m_rowCwl[std::size_t(row)]; }
    double columnFwhm(int column) const { return m_columnFwhm[std::size_t(column)]; }
    const CalibrationCell &cell(int row, int column) const { return m_cells[index(row, column)]; }

private:
    friend class CalibrationTableBuilder;

    std::size_t index(int row, int column) const { return std::size_t(row) * m_columnFwhm.size() + std::size_t(column); }

    std::vector<double> m_rowCwl;
    std::vector<double> m_columnFwhm;
    std::vector<CalibrationCell> m_cells;
};

// Fills a block row by row and cell by cell, then freezes it: the parser and the tests build
// tables this way, and only a frozen block ever reaches a CalibrationTable.
class CalibrationTableBuilder {
public:
    // Counts beyond the table's capacity are cut to it, so no block is ever larger.
    CalibrationTableBuilder(int rows, int columns);

    int rowCount() const { return m_data.rowCount(); }
    int columnCount() const { return m_data.columnCount(); }
    double rowCwl(int row) const { return m_data.rowCwl(row); }
    double columnFwhm(int column) const { return m_data.columnFwhm(column); }

    void setRowCwl(int row, double cwl) { m_data.m_rowCwl[std::size_t(row)] = cwl; }
    void setColumnFwhm(int column, double fwhm) { m_data.m_columnFwhm[std::size_t(column)] = fwhm; }
    CalibrationCell &cell(int row, int column) { return m_data.m_cells[m_data.index(row, column)]; }

    // The block as filled so far; the builder is left with no rows and no columns.
    std::shared_ptr<const CalibrationTableData> freeze();

private:
    CalibrationTableData m_data;
};
