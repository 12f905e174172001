#pragma once

#include <tango.h>

#include <vector>

namespace zotango {

// The filter device's attributes, with their units, formats and change-event thresholds.
void addFilterAttributes(std::vector<Tango::Attr *> &attributes);

}
