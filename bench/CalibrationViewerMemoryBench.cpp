// Resident memory that the calibration viewer adds when it shows a full 1000 x 20 table.
#include "calibration/CalibrationTable.h"
#include "calibration/viewer/Unit_FormCalData.h"

#include <QApplication>
#include <QFile>

#include <cstdio>
#include <memory>

namespace {

// The kernel gives VmRSS in kB, so 204800 becomes 200 MB. -1 means that the file could not be
// opened or held no such line.
double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

void fillFullTable(CalibrationTable &table)
{
    CalibrationTableBuilder full(CalibrationTable::kMaxRows, CalibrationTable::kMaxColumns);
    // The column widths and each row's wavelength are set before the cells, which read them back.
    for (int j = 0; j < full.columnCount(); ++j)
        full.setColumnFwhm(j, 5.0 * (j + 1));
    for (int i = 0; i < full.rowCount(); ++i) {
        full.setRowCwl(i, 400.0 + 0.5 * i);
        // Row 2, column 1 gets FWHM 10, CWL 401 and the positions 1002, 2001 and 3003.
        for (int j = 0; j < full.columnCount(); ++j)
            full.cell(i, j) = {full.columnFwhm(j), full.rowCwl(i), true, 1000 + i, 2000 + j, 3000 + i + j};
    }
    table.replace(full.freeze());
}

}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    CalibrationFlags flags{true, true};
    auto table = std::make_unique<CalibrationTable>(flags);
    fillFullTable(*table);
    QCoreApplication::processEvents();

    // Taken once the table is filled and pending events have run, so the difference leaves out the
    // table's own memory.
    const double before = residentMegabytes();
    auto *viewer = new TForm_CalData(nullptr, *table, QStringLiteral("F410"), QStringLiteral("VD2401150007"));
    viewer->show();
    // Handling one event can post others, such as layout and paint, so several rounds run before
    // the second reading.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    const double after = residentMegabytes();

    std::printf("calibration viewer, 1000 x 20 table: resident %.1f MB before, %.1f MB with the viewer open (+%.1f MB)\n",
                before, after, after - before);
    viewer->close();
    // A failed reading is -1, which makes the exit code 1.
    return before > 0 && after > 0 ? 0 : 1;
}
