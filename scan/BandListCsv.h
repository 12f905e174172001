#pragma once

#include "common/BandListEntry.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

// Lists of bands as CSV files, one band a row under the header "cwl_nm,fwhm_nm,dwell_s": what a
// spreadsheet or a script writes and the list window reads, and what it writes back.
namespace bandlistcsv {

inline constexpr char kHeader[] = "cwl_nm,fwhm_nm,dwell_s";

// One row's three texts as written, with "." as the decimal point, not yet checked; its line
// number in the file.
struct Row {
    int line = 0;
    QString cwl;
    QString fwhm;
    QString dwell;
};

struct ReadResult {
    QList<Row> rows;
    // One text per line that is no row, naming its line; the rows around it are still read.
    QStringList problems;
};

// UTF-8 with or without a byte order mark, CR LF or LF line ends, the header row optional, blank
// lines skipped. Fields are separated by commas, or by semicolons when the first line holds one
// (a spreadsheet's file where the comma is the decimal point); a number's decimal comma comes
// back as a point, so the rows read the same whatever the PC's regional settings. A row without
// a dwell holds its band until the next step is asked for.
ReadResult read(QByteArrayView bytes);

// The header and one line per row, CR LF line ends; a text holding a comma or a quote is quoted.
QByteArray write(const QList<Row> &rows);

// An entry as a row: CWL and FWHM with one decimal, the dwell in seconds with three, "." as the
// decimal point. An entry given by its edges is written by its CWL and FWHM.
Row rowOf(const BandListEntry &entry);

}
