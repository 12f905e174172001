#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// The calibration file as text: decoding, lines and the leading fields of a line.
namespace calibration {

// A byte-order mark selects UTF-8, UTF-16 LE or UTF-16 BE (the mark itself is dropped).
// Without one the bytes are the narrow code page; they are taken one byte to one character
// (Latin-1), which keeps every ASCII field as it is and can never make a non-ASCII byte
// equal a word, a model, a serial or a digit.
QString decodeCalibrationText(QByteArrayView bytes);

// The first lines of the text, at most maxLines of them. A line ends with CR LF, LF or CR;
// a break at the very end does not start another line.
QList<QStringView> cutLines(QStringView text, qsizetype maxLines);

// The first fields of commatext::split(text, separator), at most maxFields of them. Only a
// few leading fields are ever read, so the text is split in growing prefixes: a line of
// millions of fields then costs the room of the fields read, not of the line.
QStringList leadingFields(QStringView text, qsizetype maxFields, QChar separator);

}
