#pragma once

#include <QByteArray>
#include <QList>

// Builds calibration file texts for tests: a well-formed file as lines that a test then
// spoils one line or one field at a time.
namespace calibrationtest {

inline constexpr char kModel[] = "F123";
inline constexpr char kSerial[] = "SN2401000007";

// Rows at CWL 500.0, 500.1, ... (or from firstCwl on) and columns at FWHM 10, 20, ...; cell
// (r, c) holds the positions r:c:100 (1-based), so every cell is valid and tells where it
// came from.
inline QList<QByteArray> wellFormedLines(int rows, int columns, double firstCwl = 500.0)
{
    QList<QByteArray> lines = {
        QByteArray("Model,") + kModel,
        QByteArray("Serial,No,") + kSerial,
        "Made,2024-01-05",
        "COLUMN," + QByteArray::number(columns),
        "ROW," + QByteArray::number(rows),
    };
    QByteArray widths = "CWL,FWHM";
    for (int c = 1; c <= columns; ++c)
        widths += "," + QByteArray::number(c * 10);
    lines.append(widths);
    for (int r = 1; r <= rows; ++r) {
        QByteArray line = QByteArray::number(r) + "," + QByteArray::number(firstCwl + (r - 1) / 10.0, 'f', 1);
        for (int c = 1; c <= columns; ++c)
            line += "," + QByteArray::number(r) + ":" + QByteArray::number(c) + ":100";
        lines.append(line);
    }
    return lines;
}

inline QByteArray joined(const QList<QByteArray> &lines, const QByteArray &lineEnd = "\r\n")
{
    QByteArray text;
    for (const QByteArray &line : lines)
        text += line + lineEnd;
    return text;
}

// Replaces one field (1-based) of a comma-separated line.
inline void setField(QList<QByteArray> &lines, int lineNumber, int field, const QByteArray &value)
{
    QList<QByteArray> fields = lines[lineNumber - 1].split(',');
    fields[field - 1] = value;
    lines[lineNumber - 1] = fields.join(',');
}

}
