#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// Splits a line into fields the way instrument replies, calibration files and remote requests
// are split:
// - blanks and control characters (0x01 to 0x20) before the first field are skipped;
// - a quoted field starts with a double quote and ends at the next lone one; two double
//   quotes inside stand for one; an unclosed quote runs to the end of the text;
// - a plain field runs up to the separator or the next byte from 0x01 to 0x20;
// - after a field, blanks are skipped, then one separator with blanks around it;
// - a separator that is the very last character adds one empty field, and two separators
//   with nothing between them give an empty field.
namespace commatext {

QList<QByteArray> split(QByteArrayView text, char separator = ',');
QStringList split(QStringView text, QChar separator = u',');

}
