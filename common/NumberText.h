#pragma once

#include <QString>
#include <QStringView>

// The number rules every subsystem shares: what operators and clients type is read in the
// user's locale, what a machine wrote is read with "." as its decimal point, values are
// rounded the one way the calibration table's values were, and shown again with the user's
// decimal separator.
namespace numbertext {

// A decimal number in the user's locale number format, or else a plain number with "." as
// its decimal point: a lab script sends "512.5" whatever the PC's regional settings are.
// Group separators are not part of a number, and a value that is not finite ("nan", "inf",
// an overflow) is not one either: both give the fallback.
double parseDecimal(QStringView text, double fallback);

// A decimal number as a machine writes it (the instrument's range, a calibration file):
// "." as the decimal point, ASCII digits, whatever the user's locale. Otherwise as above.
double parseMachineDecimal(QStringView text, double fallback);

// A whole decimal number (an optional sign and digits); anything else gives the fallback.
int parseInteger(QStringView text, int fallback);

// Times 10 (or 100), nearest whole number with halves to even, divided back. A typed 512.7
// thus becomes the very double a table's 512.7 is. Values too large to carry a fraction
// come back unchanged.
double roundToTenth(double value);
double roundToHundredth(double value);

// The patterns "0.0" and "0.00": ASCII digits and sign, no group separators, the user's
// decimal separator where it is an ASCII character and "." where it is not, so that the
// number reads the same in the message bar and in a narrow remote reply.
QString formatOneDecimal(double value);
QString formatTwoDecimals(double value);

}
