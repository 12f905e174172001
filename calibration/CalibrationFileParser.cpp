/*
 * Turns the bytes of a calibration file into a filled table. The text is decoded and cut into
 * lines, and a parser object then checks the model and serial, reads the two counts and the column
 * widths, and finally reads the rows. The order is fixed, because later stages rely on the counts
 * and widths that earlier ones stored in the table. On failure both counts are set to 0, and the
 * stage and tag reached let loadFailureMessage pick the text.
 */
#include "calibration/CalibrationFileParser.h"

#include "calibration/CalibrationFileText.h"
#include "calibration/CalibrationTexts.h"
#include "common/NumberText.h"

#include <exception>

namespace calibration {

namespace {

// Lies below every valid count, row number and position, so a field that is not a number fails the
// ordinary range checks without a flag of its own.
constexpr int kNotAWholeNumber = -1;
constexpr double kNotADecimal = 0.0;
// Header plus the largest table allowed; no stage needs a line beyond that.
constexpr qsizetype kMaxLines = kHeaderLines + CalibrationTable::kMaxRows;

int wholeNumber(QStringView field)
{
    return numbertext::parseInteger(field, kNotAWholeNumber);
}

double decimal(QStringView field)
{
    return numbertext::parseMachineDecimal(field, kNotADecimal);
}

// Walks the lines stage by stage; the stage and tag always say how far it got, so an
// exception part way still selects the right message.
class CalibrationFileParser {
public:
    CalibrationFileParser(const QList<QStringView> &lines, QStringView model, QStringView serial,
                          CalibrationTable &table)
        : m_lines(lines), m_model(model), m_serial(serial), m_table(table)
    {
    }

    CalibrationLoadResult run()
    {
        bool ok = false;
        try {
            ok = parse();
        } catch (const std::exception &) {
            ok = false;
        }
        // Cells and widths may already be partly overwritten at this point. Zero counts mark the
        // table as empty, so its old or half-read contents must not be used.
        if (!ok) {
            m_table.rowCount = 0;
            m_table.columnCount = 0;
        }
        return {ok, m_stage, m_tag};
    }

private:
    void enter(int stage, const narrowtext::Text &tag)
    {
        m_stage = stage;
        m_tag = tag;
    }

    QStringList fieldsOfLine(int lineNumber, qsizetype count, QChar separator = QLatin1Char(kFieldSeparator)) const
    {
        return leadingFields(m_lines[lineNumber - 1], count, separator);
    }

    bool parse()
    {
        // Guards the header lines that are indexed by number below. Failing here leaves stage 0,
        // which selects the general message.
        if (m_lines.size() < kMinimumLines)
            return false;
        // Each stage is entered before its check, so a refusal or an exception is reported under
        // the stage that caused it.
        enter(1, kModelTag);
        if (!modelLineMatches())
            return false;
        enter(2, kSerialTag);
        if (!serialLineMatches())
            return false;
        enter(3, kColumnTag);
        if (!readColumnCount())
            return false;
        enter(4, kRowTag);
        if (!readRowCount())
            return false;
        enter(5, kWidthTag);
        if (!readColumnWidths())
            return false;
        // The tag of the widths stays for now; readDataRow sets stage 7, 8 or 9 with its own tag
        // when it refuses a row.
        m_stage = 6;
        return readDataRows();
    }

    bool modelLineMatches() const
    {
        const QStringList fields = fieldsOfLine(1, 2);
        return fields.size() >= 2 && fields[0] == QLatin1String(kModelWord) && fields[1] == m_model;
    }

    bool serialLineMatches() const
    {
        // The serial is the third field; the second is not looked at.
        const QStringList fields = fieldsOfLine(2, 3);
        return fields.size() >= 3 && fields[0] == QLatin1String(kSerialWord) && fields[2] == m_serial;
    }

    // A header line "<word>,<whole number>" whose number lies in 0..max; -1 when it does not.
    int countOnLine(int lineNumber, const char *word, int max) const
    {
        const QStringList fields = fieldsOfLine(lineNumber, 2);
        if (fields.size() < 2 || fields[0] != QLatin1String(word))
            return -1;
        // A number that is not above max is passed on as it is, so callers test for a result below
        // 0.
        const int count = wholeNumber(fields[1]);
        return count <= max ? count : -1;
    }

    bool readColumnCount()
    {
        const int count = countOnLine(4, kColumnWord, CalibrationTable::kMaxColumns);
        if (count < 0)
            return false;
        m_table.columnCount = count;
        return true;
    }

    bool readRowCount()
    {
        const int count = countOnLine(5, kRowWord, CalibrationTable::kMaxRows);
        // Every announced row must be present, which keeps the line index in readDataRow inside
        // the list. Lines beyond the announced rows are ignored.
        if (count < 0 || m_lines.size() < count + kHeaderLines)
            return false;
        m_table.rowCount = count;
        return true;
    }

    bool readColumnWidths()
    {
        const int columns = m_table.columnCount;
        const QStringList fields = fieldsOfLine(kHeaderLines, columns + kLeadingFields);
        if (fields.size() < columns + kLeadingFields)
            return false;
        // The widths are stored once per column here and copied into each cell as its row is read.
        for (int column = 0; column < columns; ++column)
            m_table.columnFwhm[column] = decimal(fields[column + kLeadingFields]);
        return true;
    }

    bool readDataRows()
    {
        // Rows and columns count from 1 here, as they do in the messages, while the table's arrays
        // count from 0.
        for (int row = 1; row <= m_table.rowCount; ++row) {
            if (!readDataRow(row))
                return false;
        }
        return true;
    }

    bool readDataRow(int row)
    {
        const int columns = m_table.columnCount;
        const QStringList fields = fieldsOfLine(row + kHeaderLines, columns + kLeadingFields);
        const narrowtext::Text rowTag = "(" + QByteArray::number(row) + ")";
        if (fields.size() < columns + kLeadingFields) {
            enter(7, rowTag);
            return false;
        }
        // The row's own number may run ahead of its position but not behind it: in row 3, "3" and
        // "7" pass, while "2" or a word is refused.
        if (wholeNumber(fields[0]) < row) {
            enter(8, rowTag);
            return false;
        }
        const double cwl = decimal(fields[1]);
        m_table.rowCwl[row - 1] = cwl;
        for (int column = 1; column <= columns; ++column) {
            CalibrationCell &cell = m_table.cells[row - 1][column - 1];
            cell.fwhm = m_table.columnFwhm[column - 1];
            cell.cwl = cwl;
            // Fields 0 and 1 hold the row number and the cwl, so column 1 is read from fields[2].
            // A bad cell in row 12, column 3 is tagged "(12/3)".
            if (!readCell(fields[column + 1], cell)) {
                enter(9, "(" + QByteArray::number(row) + "/" + QByteArray::number(column) + ")");
                return false;
            }
        }
        return true;
    }

    static bool readCell(QStringView field, CalibrationCell &cell)
    {
        // An unreachable cell is a regular entry: it is marked invalid with positions of -1, and
        // loading goes on.
        if (field == QLatin1String(kUnreachableCell)) {
            cell.valid = false;
            cell.position1 = cell.position2 = cell.position3 = -1;
            return true;
        }
        // One part more than needed is asked for, so a surplus position shows up in the count and
        // the cell is refused instead of being cut short.
        const QStringList parts = leadingFields(field, kPositionsPerCell + 1, QLatin1Char(kPositionSeparator));
        if (parts.size() != kPositionsPerCell)
            return false;
        cell.position1 = wholeNumber(parts[0]);
        cell.position2 = wholeNumber(parts[1]);
        cell.position3 = wholeNumber(parts[2]);
        // A position that is not a whole number reads as -1 and only makes this cell invalid; a
        // wrong number of parts stops the whole load.
        cell.valid = cell.position1 >= 0 && cell.position2 >= 0 && cell.position3 >= 0;
        return true;
    }

    // Lines and table are held by reference and the identity as views, so all of them must outlive
    // the parser.
    const QList<QStringView> &m_lines;
    QStringView m_model;
    QStringView m_serial;
    CalibrationTable &m_table;
    int m_stage = 0;
    narrowtext::Text m_tag;
};

}

CalibrationLoadResult loadCalibrationBytes(QByteArrayView bytes, QStringView model, QStringView serial,
                                           CalibrationTable &table)
{
    try {
        const QString text = decodeCalibrationText(bytes);
        // The lines are views into text, which therefore has to stay alive and unchanged until
        // run() has returned.
        const QList<QStringView> lines = cutLines(text, kMaxLines);
        return CalibrationFileParser(lines, model, serial, table).run();
    } catch (const std::exception &) {
        // run() handles its own exceptions, so this covers decoding and cutting, where the table
        // may still hold the counts of an earlier load.
        table.rowCount = 0;
        table.columnCount = 0;
        return {};
    }
}

narrowtext::Text loadFailureMessage(const CalibrationLoadResult &result)
{
    // Stage 0 and stages outside the message list get the general text without a tag. Otherwise
    // the tag is appended, so stage 9 ends in something like "(12/3)".
    const bool tagged = result.stage > 0 && result.stage < int(kLoadFailureByStage.size());
    if (!tagged)
        return kLoadFailureByStage[0];
    return narrowtext::Text(kLoadFailureByStage[result.stage]) + result.tag;
}

}
