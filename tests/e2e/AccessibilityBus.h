// A private session bus with the accessibility bus on it, as a desktop session has them, for the end-to-end
// tests that read the program as a screen reader does.
#pragma once

#include <string>

#include "Processes.h"

// With no session bus of its own (as root under CI) a test needs both. Start points DBUS_SESSION_BUS_ADDRESS of
// this process, and of all it starts afterwards, at the new bus.
class TAccessibilityBus {
public:
    bool Start(std::string& error);
    ~TAccessibilityBus();
    // A private directory that goes with the bus.
    const std::string& Dir() const { return FDir; }

private:
    std::string FDir;
    TChild FSession;
    TChild FLauncher;
};
