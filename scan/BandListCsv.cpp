/*
 * Turns CSV text into rows of three texts and rows back into text, leaving it to the rules to
 * judge the numbers. Reading goes line by line: the first line that is not blank settles the
 * separator and may be a header, and each later one that is not blank becomes a row or a problem
 * text. Writing and reading share the header text, and stored entries pass through rowOf on their
 * way out.
 */
#include "scan/BandListCsv.h"

#include "common/CommaText.h"
#include "scan/BandListRules.h"

namespace bandlistcsv {

namespace {

constexpr int kRowFields = 3;
constexpr int kFieldsWithoutDwell = 2;

bool isHeader(const QStringList &fields)
{
    return !fields.isEmpty() && fields.first().compare(QLatin1String("cwl_nm"), Qt::CaseInsensitive) == 0;
}

// A semicolon file is what a spreadsheet writes where the comma is the decimal point; the first
// line with anything on it says which file this is.
QChar separatorOf(QStringView line)
{
    // A semicolon inside quotes is part of a text, so a first line of "a;b",c is still read as
    // comma separated.
    bool quoted = false;
    for (const QChar c : line) {
        if (c == u'"')
            quoted = !quoted;
        else if (c == u';' && !quoted)
            return u';';
    }
    return u',';
}

// "512,5" is 512.5 whatever the separator; a text with a point or more than one comma is
// left for the rules to judge.
QString withDecimalPoint(QString field)
{
    if (field.count(u',') == 1 && !field.contains(u'.'))
        field.replace(u',', u'.');
    return field;
}

QString quoted(const QString &text)
{
    if (!text.contains(u',') && !text.contains(u'"'))
        return text;
    return u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

}

ReadResult read(QByteArrayView bytes)
{
    ReadResult result;
    QString text = QString::fromUtf8(bytes);
    // A byte order mark left in place would stick to the first field, and isHeader would not know
    // the header.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QStringList lines = text.split(u'\n');
    bool first = true;
    QChar separator = u',';
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        if (first)
            separator = separatorOf(line);
        const QStringList fields = commatext::split(line, separator);
        const bool header = first && isHeader(fields);
        first = false;
        if (header)
            continue;
        const int number = int(i) + 1;
        if (fields.size() != kRowFields && fields.size() != kFieldsWithoutDwell) {
            result.problems << QStringLiteral("Line %1: expected %2.").arg(number).arg(QLatin1String(kHeader));
            continue;
        }
        // value(2) gives an empty text for a row of two fields, where at(2) would be out of range.
        result.rows.append({number, withDecimalPoint(fields.at(0)), withDecimalPoint(fields.at(1)),
                            withDecimalPoint(fields.value(2))});
    }
    return result;
}

QByteArray write(const QList<Row> &rows)
{
    QByteArray bytes = QByteArray(kHeader) + "\r\n";
    for (const Row &row : rows)
        bytes += (quoted(row.cwl) + u',' + quoted(row.fwhm) + u',' + quoted(row.dwell)).toUtf8() + "\r\n";
    return bytes;
}

Row rowOf(const BandListEntry &entry)
{
    return {0, QString::number(entry.band.cwl, 'f', 1), QString::number(entry.band.fwhm, 'f', 1),
            bandlist::dwellSecondsText(entry.dwellMs)};
}

}
