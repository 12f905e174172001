#pragma once

#include <string_view>

// The numbers of a calibration file read straight from a field, with what
// numbertext::parseInteger and numbertext::parseMachineDecimal accept and refuse on the
// field's text, and without making a string of it. A std::string_view field is Latin-1 (a
// file without byte-order mark), a std::u16string_view field is decoded text.
namespace calibration {

int wholeNumber(std::string_view field, int fallback);
int wholeNumber(std::u16string_view field, int fallback);

double decimal(std::string_view field, double fallback);
double decimal(std::u16string_view field, double fallback);

}
