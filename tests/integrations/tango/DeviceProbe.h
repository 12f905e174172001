#pragma once

#include <string>

// A Tango client's look at one device: its State by name and its Status, or why it could not be
// reached. Kept apart so the Qt test code never meets Tango's headers.
struct DeviceView {
    bool reached = false;
    std::string state;
    std::string status;
};

DeviceView readDevice(const std::string &address);
