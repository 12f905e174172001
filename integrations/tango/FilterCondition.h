#pragma once

#include "integrations/tango/FilterSnapshot.h"

#include <string>

namespace zotango {

// The device's state, in Tango's terms, with the reason for it.
enum class Condition { On, Moving, Fault, Disable, Unknown };

struct ConditionReport {
    Condition condition = Condition::Unknown;
    std::string status;
};

// address: "host:port" of the program, named in the reasons.
ConditionReport judgeCondition(const FilterSnapshot &snapshot, const std::string &address);

}
