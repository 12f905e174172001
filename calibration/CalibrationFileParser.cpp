/*
 * Turns the bytes of a calibration file into a finished table block, or into the stage and tag at
 * which reading stopped. The bytes are decoded when they carry a byte-order mark, cut into line
 * views and walked by a parser that checks model and serial, then reads the column count, row
 * count, column widths and data rows. That order matters, since each step relies on the counts
 * found before it. The live table is touched only after a complete read.
 */
#include "calibration/CalibrationFileParser.h"

#include "calibration/CalibrationFileText.h"
#include "calibration/CalibrationNumbers.h"
#include "calibration/CalibrationTexts.h"
#include "common/CommaFields.h"

#include <algorithm>
#include <array>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calibration {

namespace {

using commatext::FieldCursor;
using commatext::fieldText;
using commatext::RawField;

constexpr int kNotAWholeNumber = -1;
constexpr double kNotADecimal = 0.0;
// Lines past this number are not cut at all. As readRowCount refuses more than kMaxRows rows, the
// cap cannot make an acceptable file look too short.
constexpr std::size_t kMaxLines = kHeaderLines + CalibrationTable::kMaxRows;
constexpr std::size_t kMaxFields = CalibrationTable::kMaxColumns + kLeadingFields;

// Goes through unsigned char because char may be signed: byte 0xE9 must give 233, not a negative
// number widened to a huge one.
unsigned codeOf(char c) { return static_cast<unsigned char>(c); }
unsigned codeOf(char16_t c) { return c; }

template <typename Char>
bool sameText(std::basic_string_view<Char> field, std::string_view word)
{
    return std::equal(field.begin(), field.end(), word.begin(), word.end(),
                      [](Char a, char b) { return codeOf(a) == codeOf(b); });
}

template <typename Char>
bool sameText(std::basic_string_view<Char> field, QStringView text)
{
    return std::equal(field.begin(), field.end(), text.begin(), text.end(),
                      [](Char a, QChar b) { return codeOf(a) == b.unicode(); });
}

narrowtext::Text rowTag(int row)
{
    return "(" + QByteArray::number(row) + ")";
}

narrowtext::Text cellTag(int row, int column)
{
    return "(" + QByteArray::number(row) + "/" + QByteArray::number(column) + ")";
}

// Walks the lines stage by stage; the stage and tag always say how far it got, so an
// exception part way still selects the right message. The table grows in a builder of its
// own and leaves it only when the last row has been read.
template <typename Char>
class CalibrationFileParser {
public:
    using Text = std::basic_string_view<Char>;
    using Field = RawField<Char>;

    CalibrationFileParser(const std::vector<Text> &lines, QStringView model, QStringView serial)
        : m_lines(lines), m_model(model), m_serial(serial)
    {
    }

    ParsedCalibration run()
    {
        bool ok = false;
        try {
            // Running out of memory part way ends here as a failed load. The stage and tag set so
            // far are kept, so the message still names the place.
            ok = parse();
        } catch (const std::exception &) {
            ok = false;
        }
        ParsedCalibration parsed{{ok, m_stage, m_tag}, nullptr};
        if (ok)
            parsed.table = m_builder->freeze();
        return parsed;
    }

private:
    void enter(int stage, const narrowtext::Text &tag)
    {
        m_stage = stage;
        m_tag = tag;
    }

    // The leading fields of a line, as many as fields has room for; how many there were.
    std::size_t fieldsOfLine(int lineNumber, std::span<Field> fields) const
    {
        return FieldCursor<Char>(m_lines[std::size_t(lineNumber - 1)], Char(kFieldSeparator)).take(fields);
    }

    // A field's text lasts until the next field's text is asked for.
    Text textOf(const Field &field) { return fieldText(field, m_fieldRoom); }

    bool parse()
    {
        if (m_lines.size() < std::size_t(kMinimumLines))
            return false;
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
        // A complete read also ends with stage 6, so ok and not the stage tells success. A row
        // that fails replaces it with 7, 8 or 9.
        m_stage = 6;
        return readDataRows();
    }

    bool modelLineMatches()
    {
        std::array<Field, 2> fields;
        // Each textOf result is compared before the next is asked for, because both may lie in
        // m_fieldRoom. Fields after the second are ignored.
        return fieldsOfLine(1, fields) == fields.size() && sameText(textOf(fields[0]), kModelWord) &&
               sameText(textOf(fields[1]), m_model);
    }

    bool serialLineMatches()
    {
        std::array<Field, 3> fields;
        // The serial is the third field; the second must be present but is not looked at.
        return fieldsOfLine(2, fields) == fields.size() && sameText(textOf(fields[0]), kSerialWord) &&
               sameText(textOf(fields[2]), m_serial);
    }

    // A header line "<word>,<whole number>" whose number lies in 0..max; -1 when it does not.
    int countOnLine(int lineNumber, std::string_view word, int max)
    {
        std::array<Field, 2> fields;
        if (fieldsOfLine(lineNumber, fields) < fields.size() || !sameText(textOf(fields[0]), word))
            return -1;
        const int count = wholeNumber(textOf(fields[1]), kNotAWholeNumber);
        // A negative number in the file comes back as it stands, so callers test for below zero
        // and not for -1 alone.
        return count <= max ? count : -1;
    }

    bool readColumnCount()
    {
        m_columns = countOnLine(4, kColumnWord, CalibrationTable::kMaxColumns);
        return m_columns >= 0;
    }

    bool readRowCount()
    {
        const int rows = countOnLine(5, kRowWord, CalibrationTable::kMaxRows);
        // Checked once here for the widths line and all data rows, so the later stages can index
        // their lines without asking again.
        if (rows < 0 || m_lines.size() < std::size_t(rows + kHeaderLines))
            return false;
        m_builder.emplace(rows, m_columns);
        return true;
    }

    // The two leading fields and one per column, or none when the line has fewer.
    std::span<Field> columnFieldsOfLine(int lineNumber)
    {
        // The span lies in m_fields, which every line reuses, so it holds only until the next
        // call. With 0 columns the two leading fields are still required, so an empty span can
        // only mean a line that is too short.
        const std::span<Field> wanted = std::span(m_fields).first(std::size_t(m_columns + kLeadingFields));
        return fieldsOfLine(lineNumber, wanted) == wanted.size() ? wanted : std::span<Field>();
    }

    bool readColumnWidths()
    {
        const std::span<Field> fields = columnFieldsOfLine(kHeaderLines);
        if (fields.empty())
            return false;
        // Widths must be in the builder before the rows are read, since each cell copies its
        // column's width. One that cannot be read is stored as 0.0 and does not stop the load.
        for (int column = 0; column < m_columns; ++column)
            m_builder->setColumnFwhm(column, decimal(textOf(fields[std::size_t(column + kLeadingFields)]), kNotADecimal));
        return true;
    }

    bool readDataRows()
    {
        for (int row = 1; row <= m_builder->rowCount(); ++row) {
            if (!readDataRow(row))
                return false;
        }
        return true;
    }

    bool readDataRow(int row)
    {
        const std::span<Field> fields = columnFieldsOfLine(row + kHeaderLines);
        if (fields.empty()) {
            enter(7, rowTag(row));
            return false;
        }
        // The number may run ahead of the row but not lag behind it: row 3 takes 3 or 7 and
        // refuses 2. An unreadable number is -1, which is below every row.
        if (wholeNumber(textOf(fields[0]), kNotAWholeNumber) < row) {
            enter(8, rowTag(row));
            return false;
        }
        const double cwl = decimal(textOf(fields[1]), kNotADecimal);
        m_builder->setRowCwl(row - 1, cwl);
        for (int column = 1; column <= m_columns; ++column) {
            CalibrationCell &cell = m_builder->cell(row - 1, column - 1);
            cell.fwhm = m_builder->columnFwhm(column - 1);
            cell.cwl = cwl;
            if (!readCell(fields[std::size_t(column + 1)], cell)) {
                enter(9, cellTag(row, column));
                return false;
            }
        }
        return true;
    }

    bool readCell(const Field &field, CalibrationCell &cell)
    {
        const Text text = textOf(field);
        if (sameText(text, kUnreachableCell)) {
            cell.valid = false;
            cell.position1 = cell.position2 = cell.position3 = -1;
            return true;
        }
        // One slot more than needed, so that a surplus position shows up in the count and the cell
        // is refused instead of being cut short.
        std::array<Field, kPositionsPerCell + 1> parts;
        if (FieldCursor<Char>(text, Char(kPositionSeparator)).take(parts) != kPositionsPerCell)
            return false;
        // The parts are views into text, which may itself lie in m_fieldRoom, so they are undone
        // in m_partRoom; sharing one room would overwrite the parts still to be read.
        cell.position1 = wholeNumber(fieldText(parts[0], m_partRoom), kNotAWholeNumber);
        cell.position2 = wholeNumber(fieldText(parts[1], m_partRoom), kNotAWholeNumber);
        cell.position3 = wholeNumber(fieldText(parts[2], m_partRoom), kNotAWholeNumber);
        // A position that is negative or no number makes the cell invalid but does not fail the
        // load: 12, x and 5 are kept as 12, -1 and 5.
        cell.valid = cell.position1 >= 0 && cell.position2 >= 0 && cell.position3 >= 0;
        return true;
    }

    const std::vector<Text> &m_lines;
    QStringView m_model;
    QStringView m_serial;
    int m_stage = 0;
    narrowtext::Text m_tag;
    int m_columns = 0;
    std::optional<CalibrationTableBuilder> m_builder;
    std::array<Field, kMaxFields> m_fields;
    // Where quoted fields and positions with doubled quotes are undone; they keep their room
    // from field to field.
    std::basic_string<Char> m_fieldRoom;
    std::basic_string<Char> m_partRoom;
};

template <typename Char>
ParsedCalibration parseText(std::basic_string_view<Char> text, QStringView model, QStringView serial)
{
    const std::vector<std::basic_string_view<Char>> lines = cutLines(text, kMaxLines);
    return CalibrationFileParser<Char>(lines, model, serial).run();
}

}

ParsedCalibration parseCalibrationBytes(QByteArrayView bytes, QStringView model, QStringView serial)
{
    try {
        // decoded owns the text that every line and field view points into, so it has to live
        // until parseText has returned.
        if (const std::optional<QString> decoded = decodeMarkedText(bytes)) {
            const QStringView text(*decoded);
            return parseText(std::u16string_view(text.utf16(), std::size_t(text.size())), model, serial);
        }
        return parseText(std::string_view(bytes.data(), std::size_t(bytes.size())), model, serial);
    } catch (const std::exception &) {
        // Reached when decoding, cutting the lines or freezing the table throws, outside the
        // parser's own handler. The empty result has stage 0 and no table.
        return {};
    }
}

CalibrationLoadResult loadCalibrationBytes(QByteArrayView bytes, QStringView model, QStringView serial,
                                           CalibrationTable &table)
{
    ParsedCalibration parsed = parseCalibrationBytes(bytes, model, serial);
    if (parsed.table)
        table.replace(std::move(parsed.table));
    return parsed.result;
}

narrowtext::Text loadFailureMessage(const CalibrationLoadResult &result)
{
    // The range test comes before the stage is used as an index. A bad cell in row 12, column 3
    // arrives as stage 9 with the tag (12/3), which is appended to that stage's text.
    const bool tagged = result.stage > 0 && result.stage < int(kLoadFailureByStage.size());
    if (!tagged)
        return kLoadFailureByStage[0];
    return narrowtext::Text(kLoadFailureByStage[result.stage]) + result.tag;
}

}
