// Child processes for the end-to-end test: an X server of our own, the program, and short helper commands.
#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

// A process started by us and ended by us: the destructor stops it if it still runs.
class TChild {
public:
    TChild() = default;
    TChild(const TChild&) = delete;
    TChild& operator=(const TChild&) = delete;
    ~TChild();

    // Starts argv[0] (looked up in PATH) with extra file descriptors kept open: keepFds[i] becomes i + 3.
    // Returns false with the reason in error when it cannot be started.
    bool Start(const std::vector<std::string>& argv, std::string& error, const std::vector<int>& keepFds = {});
    bool Running();
    // Waits up to timeout for the process to end; true with its wait status when it did.
    bool WaitExit(std::chrono::milliseconds timeout, int& status);
    // SIGTERM, then SIGKILL if it lingers.
    void Stop();
    pid_t Pid() const { return FPid; }
    // Each thread's name and the kernel function it sleeps in (its /proc wchan), as "name: function" lines: a
    // process that outlasts its exit shows where each of its threads waits.
    std::string Threads() const;

private:
    pid_t FPid = -1;
    bool FReaped = false;
    int FStatus = 0;
};

struct TCommandResult {
    bool Started = false;
    int ExitCode = -1;
    // The signal that ended it (SIGKILL when it outlasted the timeout), 0 when it exited.
    int Signal = 0;
    std::string Output;
};

// Runs a short command to its end (killed after timeout) and collects its standard output.
TCommandResult RunCommand(const std::vector<std::string>& argv,
                          std::chrono::milliseconds timeout = std::chrono::seconds(10));

// An Xvfb on a display number it picks itself; Display() is ":N" once Start has succeeded.
class TXServer {
public:
    // screen: width x height x depth of its one screen.
    bool Start(std::string& error, const std::string& screen = "1280x800x24");
    const std::string& Display() const { return FDisplay; }

private:
    TChild FProcess;
    std::string FDisplay;
};

// A headless weston of our own at a given output scale, drawing in memory with the pixman renderer, in a private
// runtime directory; its debug protocol is on so that weston-screenshooter can take the screen.
class TWaylandServer {
public:
    ~TWaylandServer();
    // Width and height are in output pixels before scaling; the screen shot is scale times as large.
    // Sets XDG_RUNTIME_DIR for this process and the clients it starts afterwards.
    bool Start(int scale, std::string& error, int width = 1280, int height = 800);
    // For clients: XDG_RUNTIME_DIR and WAYLAND_DISPLAY.
    const std::string& RuntimeDir() const { return FRuntimeDir; }
    const std::string& Socket() const { return FSocket; }
    // The whole screen as a PNG file's path, or empty with the reason in error; the caller removes the file.
    std::string Screenshot(std::string& error);
    // Stops the compositor, and lets it go on: meanwhile it reads no request and gives no buffer back.
    void Stop();
    void Continue();

private:
    TChild FProcess;
    std::string FRuntimeDir;
    std::string FSocket;
};

// A sway of our own, drawing with pixman into a window on an Xvfb of its own, so that xdotool's pointer and
// keys on that X server reach Wayland clients as real input (the headless compositors have no input devices).
// The output fills the X screen at a given scale; clients are told only the Wayland socket.
class TSwayServer {
public:
    ~TSwayServer();
    // Width and height are the output's logical size; the X screen, and a screen shot, are scale times as large
    // (rounded), the scale whole or fractional.
    // Sets, for this process and what it starts afterwards, XDG_RUNTIME_DIR, WAYLAND_DISPLAY (the socket's
    // full path), SWAYSOCK and DISPLAY (the X server, for xdotool).
    bool Start(double scale, std::string& error, int width = 1280, int height = 800);
    // The compositor's window tree as JSON (swaymsg -t get_tree), empty when it does not answer.
    std::string Tree() const;
    // The whole output at its own pixels as a binary PPM, empty with the reason in error.
    std::string Screenshot(std::string& error) const;
    // Stops the compositor, and lets it go on, as a busy compositor holds back its frame callbacks: its
    // clients' requests, and the input, wait meanwhile.
    void Stop();
    void Continue();

private:
    TXServer FX;
    TChild FProcess;
    std::string FServerDir;  // the compositor's own runtime directory
    std::string FClientDir;  // the clients'
};

// The command line of a session bus of a test's own listening at socket, its configuration written into dir. Unlike
// a desktop's bus it starts, when first asked for, only the services named here (from the files their packages
// install), so that nothing it starts outlives the test: the desktop portal that the toolkit asks for brings its
// document portal, which outlives the bus holding the suite's output open and, where no runtime folder is set,
// stays mounted in the home folder.
std::vector<std::string> SessionBusCommand(const std::string& dir, const std::string& socket,
                                           const std::vector<std::string>& services = {});

// Runs xdotool with args (its subcommand first) and fails the test, naming the command, unless it succeeds.
void Xdo(std::vector<std::string> args);

// Polls condition until it holds or timeout passes; answers the last result.
template <typename F>
bool PollUntil(F condition, std::chrono::milliseconds timeout, std::chrono::milliseconds step = std::chrono::milliseconds(50))
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        struct timespec ts {0, static_cast<long>(std::chrono::nanoseconds(step).count())};
        nanosleep(&ts, nullptr);
    }
}

// The GL implementation libraries mapped into a running process (its /proc/PID/maps), one path each: EGL and
// GLX vendor libraries, Mesa's, GPU drivers, LLVM, gbm, Wayland's EGL window library and the toolkit's GL
// buffer integration. Not counted: the small dispatch libraries the toolkit's GUI library is linked with
// (libEGL.so.1, libGLX.so.0, libOpenGL.so.0, libGLdispatch.so.0), mapped under X too, which load a vendor
// library only when GL is first used.
std::vector<std::string> GlLibrariesMapped(pid_t pid);

// Removes LANG, LANGUAGE and every LC_ variable from this process's environment, so that what it starts runs
// with no locale set, as on a minimal system, whatever the caller's locale is.
void ClearLocaleEnvironment();

// Starts server for a test suite and points DISPLAY, and the toolkit, of this process and all it starts at
// it; answers once the server takes connections, or false with the reason in error.
bool StartSuiteServer(TXServer& server, std::string& error, const std::string& screen = "1280x800x24");
