#pragma once

#include <tango.h>

namespace zotango {

// The filter device's commands.
void addFilterCommands(std::vector<Tango::Command *> &commands);

}
