// The private session bus and the accessibility bus that at-spi's launcher starts on it.
#include "AccessibilityBus.h"

#include <cstdlib>
#include <sys/stat.h>

using namespace std::chrono_literals;

bool TAccessibilityBus::Start(std::string& error)
{
    char dir[] = "/tmp/roveroriru-a11y-XXXXXX";
    if (!mkdtemp(dir)) {
        error = "cannot make a directory for the bus";
        return false;
    }
    FDir = dir;
    const std::string socket = FDir + "/bus";
    // The bus starts no services: the launcher is started here, and its accessibility bus starts the registry by
    // its own configuration. (Asked for before it has taken its name, a desktop's bus would start a second one.)
    if (!FSession.Start(SessionBusCommand(FDir, socket), error))
        return false;
    struct stat st {};
    if (!PollUntil([&] { return stat(socket.c_str(), &st) == 0; }, 10s)) {
        error = "the session bus did not come up";
        return false;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socket).c_str(), 1);
    if (!FLauncher.Start({"/usr/libexec/at-spi-bus-launcher", "--launch-immediately"}, error))
        return false;
    const bool up = PollUntil(
        [] {
            return RunCommand({"dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                               "org.a11y.Bus.GetAddress"})
                       .ExitCode == 0;
        },
        10s, 100ms);
    if (!up)
        error = "at-spi-bus-launcher did not answer on the session bus";
    return up;
}

TAccessibilityBus::~TAccessibilityBus()
{
    FLauncher.Stop();
    FSession.Stop();
    if (!FDir.empty())
        RunCommand({"rm", "-rf", FDir});
}
