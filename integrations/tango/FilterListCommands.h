#pragma once

#include <tango.h>

namespace zotango {

// The filter device's commands for the program's list of bands: LoadList, StepList, RunList.
void addListCommands(std::vector<Tango::Command *> &commands);

}
