// Starting, watching and ending child processes with posix_spawn; Xvfb announces its display on a pipe.
#include "Processes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <pwd.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts the display servers and helper tools that end-to-end tests need, and ends them again.
// TChild holds one process from spawn to reaping; the X, Wayland and sway servers wrap it and
// report success only after they have seen a sign of readiness, such as a display number, a socket
// or an answered command. RunCommand serves short-lived tools, whose output it collects up to a
// deadline. The process environment is shared state: servers and tools are spawned with environ,
// so variables set with setenv during a start steer what runs afterwards.
extern char** environ;

namespace {

// Builds the null-terminated pointer array that posix_spawnp expects. The pointers lead into the
// strings of argv, so argv must stay alive and unchanged until the spawn call has returned.
std::vector<char*> CArgs(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    return args;
}

}  // namespace

// Ties the process to the object's lifetime: a test that returns early still ends and reaps its
// child.
TChild::~TChild()
{
    Stop();
}

// Spawns argv[0], looked up in PATH, with this process's environment. The descriptors in keepFds
// appear in the child from 3 upwards in the given order, so {a, b} become 3 and 4. Returns without
// waiting for the program to become ready; on failure error holds the reason.
bool TChild::Start(const std::vector<std::string>& argv, std::string& error, const std::vector<int>& keepFds)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 gives the child a copy without the close-on-exec flag, so a pipe made with O_CLOEXEC
    // survives the exec under its new number only.
    for (std::size_t i = 0; i < keepFds.size(); ++i)
        posix_spawn_file_actions_adddup2(&actions, keepFds[i], static_cast<int>(i) + 3);
    std::vector<char*> args = CArgs(argv);
    const int rc = posix_spawnp(&FPid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself, which is why rc and not errno goes to
    // strerror. The pid is reset to -1 so that Running and WaitExit treat the object as having no
    // child.
    if (rc != 0) {
        FPid = -1;
        error = "cannot start " + argv[0] + ": " + std::strerror(rc);
        return false;
    }
    FReaped = false;
    return true;
}

// Asks without blocking, and reaps the child as a side effect once it has ended. A pid can be
// reaped only once, so FReaped remembers that and FStatus keeps the status for WaitExit.
bool TChild::Running()
{
    if (FPid <= 0 || FReaped)
        return false;
    const pid_t r = waitpid(FPid, &FStatus, WNOHANG);
    if (r == FPid)
        FReaped = true;
    return !FReaped;
}

// Polls Running every 20 ms and hands out the raw wait status, to be read with WIFEXITED and its
// relatives. A child that was reaped earlier succeeds at once with the stored status. False means
// no child or a timeout, and status is then untouched.
bool TChild::WaitExit(std::chrono::milliseconds timeout, int& status)
{
    if (FPid <= 0)
        return false;
    if (!PollUntil([this] { return !Running(); }, timeout, std::chrono::milliseconds(20)))
        return false;
    status = FStatus;
    return true;
}

// Asks politely first: SIGTERM, up to 3 s to clean up, then SIGKILL. Does nothing for a child that
// never started or has ended, so repeated calls are harmless.
void TChild::Stop()
{
    if (!Running())
        return;
    kill(FPid, SIGTERM);
    int status = 0;
    if (!WaitExit(std::chrono::seconds(3), status)) {
        kill(FPid, SIGKILL);
        // SIGKILL cannot be caught and also ends a process frozen by SIGSTOP, for which SIGTERM
        // stays pending. The blocking wait therefore collects the child, and FReaped keeps later
        // calls from waiting for it again.
        waitpid(FPid, &FStatus, 0);
        FReaped = true;
    }
}

// Describes what each thread of the child is doing, for diagnosing a hang: one line per thread
// with its name and the kernel function it sleeps in. The result is empty if the task directory
// cannot be opened, for instance after the process is gone.
std::string TChild::Threads() const
{
    std::string threads;
    const std::string tasks = "/proc/" + std::to_string(FPid) + "/task";
    if (DIR* dir = opendir(tasks.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            const std::string task = tasks + "/" + entry->d_name;
            std::string name, waits;
            std::getline(std::ifstream(task + "/comm"), name);
            std::getline(std::ifstream(task + "/wchan"), waits);
            // The kernel gives "0" or nothing in wchan when it has no wait location to report;
            // both are shown as "running".
            threads += "\n  " + name + ": " + (waits.empty() || waits == "0" ? "running" : waits);
        }
        closedir(dir);
    }
    return threads;
}

// Runs a tool to its end and returns its standard output, exit code and ending signal. Standard
// error is not redirected and goes where this process's goes. Started stays unset if the pipe or
// the spawn fails, which callers use to tell a tool that cannot be run from one that failed.
TCommandResult RunCommand(const std::vector<std::string>& argv, std::chrono::milliseconds timeout)
{
    TCommandResult result;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<char*> args = CArgs(argv);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or read would never report end of file after the child
    // has closed its own.
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return result;
    }
    result.Started = true;
    const auto end = std::chrono::steady_clock::now() + timeout;
    char buffer[4096];
    for (;;) {
        // The remaining time is worked out anew on each round, so a tool that keeps writing cannot
        // stretch the limit: with 5000 ms allowed and 1200 ms gone, poll waits at most 3800 ms.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
            break;
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        result.Output.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    int status = 0;
    // Kills only when the deadline has passed and the child still runs. If this call already
    // reaped the child, the waitpid below fails and leaves status as it was set here, so the exit
    // code is still right.
    if (std::chrono::steady_clock::now() >= end && waitpid(pid, &status, WNOHANG) == 0)
        kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code: one killed at the deadline gives ExitCode -1 and
    // Signal 9.
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return result;
}

// Starts Xvfb with the given screen, such as "1280x800x24", and waits up to 15 s for its display
// number. The write end of the pipe becomes descriptor 3 in the child, matching the "3" after
// -displayfd.
bool TXServer::Start(std::string& error, const std::string& screen)
{
    // -displayfd lets the server take the first free display number and tell us once it listens,
    // so parallel test runs never collide and no guessed wait is needed.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error = "cannot make a pipe";
        return false;
    }
    const bool started = FProcess.Start(
        {"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"}, error, {fds[1]});
    // With the parent's copy closed, the server holds the write end alone; if it ends early, read
    // returns 0 and the loop stops instead of waiting out the 15 s.
    close(fds[1]);
    if (!started) {
        close(fds[0]);
        error += " (Xvfb is needed: make test installs it)";
        return false;
    }
    std::string number;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // The number counts as complete only with its newline, since a read may deliver part of it:
    // "1" followed by "02\n" must give 102, not 1.
    while (number.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd p{fds[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0)
            break;
        char c[16];
        const ssize_t n = read(fds[0], c, sizeof c);
        if (n <= 0)
            break;
        number.append(c, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        error = FProcess.Running() ? "Xvfb did not announce a display within 15 s"
                                   : "Xvfb ended without announcing a display (is it installed? make test installs it)";
        FProcess.Stop();
        return false;
    }
    // Turns the text before the newline into a display name, so "102\n" becomes ":102".
    FDisplay = ":" + number.substr(0, number.find('\n'));
    return true;
}

// Lists the OpenGL, EGL, Vulkan and related driver libraries mapped into a process, each path once
// in order of first appearance. The vendor-neutral dispatch libraries are left out, because
// loading them alone does not mean a driver was loaded. The list is also empty when the maps file
// cannot be read.
std::vector<std::string> GlLibrariesMapped(pid_t pid)
{
    static const char* const dispatchers[] = {"libEGL.so", "libGLX.so", "libOpenGL.so", "libGLdispatch.so"};
    static const char* const implementations[] = {"libEGL_", "libGLX_", "libGL.so", "libGLES", "libglapi",
                                                  "libgbm", "libLLVM", "libwayland-egl", "EglClientHwIntegration",
                                                  "wayland-egl.so", "libvulkan"};
    std::vector<std::string> found;
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    while (std::getline(maps, line)) {
        // The path is the last field of a maps line and starts at the first slash. Anonymous
        // memory and entries such as [heap] have none and are skipped.
        const std::size_t slash = line.find('/');
        if (slash == std::string::npos)
            continue;
        const std::string path = line.substr(slash);
        const std::string name = path.substr(path.rfind('/') + 1);
        bool dispatcher = false;
        // Dispatchers must match at the start of the name, implementations anywhere in it:
        // libEGL.so.1 is a dispatcher, while libEGL_mesa.so.0 matches "libEGL_" and is reported.
        for (const char* d : dispatchers)
            dispatcher = dispatcher || name.rfind(d, 0) == 0;
        bool gl = path.find("/dri/") != std::string::npos || name.find("_dri.so") != std::string::npos;
        for (const char* i : implementations)
            gl = gl || name.find(i) != std::string::npos;
        // A library usually has several mappings, for code, constants and data, hence the check
        // for a path already found.
        if (gl && !dispatcher && std::find(found.begin(), found.end(), path) == found.end())
            found.push_back(path);
    }
    return found;
}

// Removes LANG, LANGUAGE and the LC_ variables from this process, and so from children spawned
// later. Names are collected first because unsetenv moves the entries of environ, which would
// upset a loop still walking it.
void ClearLocaleEnvironment()
{
    std::vector<std::string> names;
    for (char** entry = environ; *entry; ++entry) {
        const std::string name(*entry, std::strcspn(*entry, "="));
        if (name == "LANG" || name == "LANGUAGE" || name.rfind("LC_", 0) == 0)
            names.push_back(name);
    }
    for (const std::string& name : names)
        unsetenv(name.c_str());
}

// Starts the X server and points this process at it. The variables must be set before the probe
// below, as xdotool inherits DISPLAY from here, and before the toolkit reads them.
bool StartSuiteServer(TXServer& server, std::string& error, const std::string& screen)
{
    if (!server.Start(error, screen))
        return false;
    setenv("DISPLAY", server.Display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // The server announces its number once it listens; a first client proves it takes connections
    // before the toolkit, which gives up at once on a refused connection, connects.
    if (!PollUntil([] { return RunCommand({"xdotool", "getdisplaygeometry"}).ExitCode == 0; },
                   std::chrono::seconds(10))) {
        error = "the X server on " + server.Display() + " takes no connections (is xdotool installed?)";
        return false;
    }
    return true;
}

namespace {

// Removes a directory and the files in it, as our runtime directories hold.
void RemoveDirectory(const std::string& path)
{
    // A server whose start failed early has no directory yet, and its destructor still comes here.
    if (path.empty())
        return;
    if (DIR* dir = opendir(path.c_str())) {
        while (const dirent* entry = readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                unlink((path + "/" + entry->d_name).c_str());
        closedir(dir);
    }
    rmdir(path.c_str());
}

}  // namespace

TWaylandServer::~TWaylandServer()
{
    // The compositor has to be gone before its directory is emptied, or it could still write its
    // log or use its socket there.
    FProcess.Stop();
    if (FRuntimeDir.empty())
        return;
    if (DIR* dir = opendir(FRuntimeDir.c_str())) {
        while (const dirent* entry = readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                unlink((FRuntimeDir + "/" + entry->d_name).c_str());
        closedir(dir);
    }
    rmdir(FRuntimeDir.c_str());
}

// Starts a headless weston with an output of the given size and scale and waits for its socket.
// XDG_RUNTIME_DIR is set before the spawn, since weston creates the socket there and later clients
// look for it there. The fixed socket name cannot clash, because mkdtemp makes the directory
// unique.
bool TWaylandServer::Start(int scale, std::string& error, int width, int height)
{
    // Wayland clients find the compositor's socket in XDG_RUNTIME_DIR, which must be private to its user;
    // a directory of our own keeps parallel runs apart.
    char dir[] = "/tmp/roveroriru-wayland-XXXXXX";
    if (!mkdtemp(dir)) {
        error = std::string("cannot make a runtime directory: ") + std::strerror(errno);
        return false;
    }
    chmod(dir, 0700);
    FRuntimeDir = dir;
    FSocket = "wayland-e2e";
    setenv("XDG_RUNTIME_DIR", FRuntimeDir.c_str(), 1);
    // As root with no seat, only the headless backend with the pixman renderer runs; --no-config keeps a
    // user's weston.ini out, --idle-time=0 keeps the screen from blanking during a long test, and its log
    // goes into the runtime directory instead of the test's output.
    if (!FProcess.Start({"weston", "--backend=headless-backend.so", "--use-pixman", "--no-config", "--idle-time=0",
                         "--debug", "--log=" + FRuntimeDir + "/weston.log", "--socket=" + FSocket, "--width=" + std::to_string(width),
                         "--height=" + std::to_string(height), "--scale=" + std::to_string(scale)},
                        error)) {
        error += " (weston is needed: make test installs it)";
        return false;
    }
    const std::string socket = FRuntimeDir + "/" + FSocket;
    struct stat st {};
    // The wait also ends when weston dies, so a crash is reported at once and not after 15 s.
    // Running is asked again because the predicate is true in both cases.
    if (!PollUntil([&] { return stat(socket.c_str(), &st) == 0 || !FProcess.Running(); }, std::chrono::seconds(15)) ||
        !FProcess.Running()) {
        error = FProcess.Running() ? "weston made no socket within 15 s" : "weston ended at start";
        return false;
    }
    return true;
}

// Runs the screenshooter against the compositor and returns the path of the picture, or an empty
// string with error set. Needs a successful Start, which provides the runtime directory.
std::string TWaylandServer::Screenshot(std::string& error)
{
    // The screenshooter writes wayland-screenshot-<time>.png into its working directory; it runs in a
    // directory of its own so that the one file there is the new shot.
    const std::string shots = FRuntimeDir + "/shots";
    mkdir(shots.c_str(), 0700);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Changes the directory in the child alone; a chdir here would move the whole test process.
    posix_spawn_file_actions_addchdir_np(&actions, shots.c_str());
    std::vector<std::string> argv{"weston-screenshooter"};
    std::vector<char*> args = CArgs(argv);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        error = std::string("cannot start weston-screenshooter: ") + std::strerror(rc);
        return {};
    }
    int status = 0;
    // A successful poll has already reaped the child, so only the timeout branch below waits for
    // it again.
    const bool ended = PollUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::seconds(10),
                                 std::chrono::milliseconds(10));
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        error = "weston-screenshooter took more than 10 s";
        return {};
    }
    std::string found;
    if (DIR* dir = opendir(shots.c_str())) {
        while (const dirent* entry = readdir(dir))
            if (std::strstr(entry->d_name, ".png"))
                found = shots + "/" + entry->d_name;
        closedir(dir);
    }
    if (found.empty())
        error = "weston-screenshooter wrote no picture (exit status " + std::to_string(status) + ")";
    return found;
}

// Freezes the compositor rather than ending it: process and socket remain, but clients get no
// answers until Continue. Meant for a started server only.
void TWaylandServer::Stop()
{
    kill(FProcess.Pid(), SIGSTOP);
}

void TWaylandServer::Continue()
{
    kill(FProcess.Pid(), SIGCONT);
}

// Ends sway before its directories are emptied and while its X server still runs; FX is destroyed
// only after this body.
TSwayServer::~TSwayServer()
{
    FProcess.Stop();
    RemoveDirectory(FServerDir);
    RemoveDirectory(FClientDir);
}

// Runs sway in a window on an Xvfb of its own and returns once it answers commands. The size is in
// logical units: 1000 by 700 at scale 1.25 needs an X screen of 1250 by 875, on which clients
// again see 1000 by 700.
bool TSwayServer::Start(double scale, std::string& error, int width, int height)
{
    const std::string screen =
        std::to_string(std::lround(width * scale)) + "x" + std::to_string(std::lround(height * scale));
    if (!FX.Start(error, screen + "x24"))
        return false;
    char serverDir[] = "/tmp/roveroriru-sway-XXXXXX";
    char clientDir[] = "/tmp/roveroriru-client-XXXXXX";
    if (!mkdtemp(serverDir) || !mkdtemp(clientDir)) {
        error = std::string("cannot make a runtime directory: ") + std::strerror(errno);
        return false;
    }
    FServerDir = serverDir;
    FClientDir = clientDir;
    chmod(serverDir, 0700);
    chmod(clientDir, 0700);
    // The output is the X window, as large as the X screen; every window floats, without borders, where
    // sway puts it (centred), so that positions are known; no X clients, so no Xwayland.
    const std::string config = FServerDir + "/config";
    {
        std::ofstream out(config);
        out << "output X11-1 resolution " << screen << " scale " << scale << "\n"
            << "xwayland disable\n"
            << "default_border none\n"
            << "default_floating_border none\n"
            << "for_window [app_id=\".*\"] floating enable\n";
        if (!out) {
            error = "cannot write " + config;
            return false;
        }
    }
    std::vector<std::string> argv;
    // sway refuses to run as root; as root (as CI is) it runs as nobody, in a runtime directory of nobody's.
    // The clients stay root, which may open its socket, with a runtime directory of their own.
    if (geteuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        if (!nobody) {
            error = "sway does not run as root, and there is no user nobody to run it as";
            return false;
        }
        // sway creates its sockets and log in this directory, so nobody must own it; the config in
        // it is only read.
        if (chown(serverDir, nobody->pw_uid, nobody->pw_gid) != 0) {
            error = std::string("cannot hand the runtime directory to nobody: ") + std::strerror(errno);
            return false;
        }
        argv = {"setpriv", "--reuid=" + std::to_string(nobody->pw_uid), "--regid=" + std::to_string(nobody->pw_gid),
                "--clear-groups"};
    }
    // Its log goes into its directory instead of the test's output. SWAYSOCK, if an earlier sway's is still set,
    // would be taken for its own command socket.
    const std::vector<std::string> sway{"env", "-u", "WAYLAND_DISPLAY", "-u", "WAYLAND_SOCKET", "-u", "SWAYSOCK",
                                        "XDG_RUNTIME_DIR=" + FServerDir, "DISPLAY=" + FX.Display(),
                                        "WLR_BACKENDS=x11", "WLR_RENDERER=pixman", "sh", "-c",
                                        "exec sway -c \"$0\" 2>\"$1\"", config, FServerDir + "/sway.log"};
    argv.insert(argv.end(), sway.begin(), sway.end());
    if (!FProcess.Start(argv, error)) {
        error += " (sway is needed: make test installs it)";
        return false;
    }
    // sway makes its Wayland socket and then its command socket, in its runtime directory.
    std::string socket, commands;
    const bool ready = PollUntil(
        [&] {
            // Ending the wait early for a dead sway means ready alone proves nothing, so Running
            // is checked again afterwards.
            if (!FProcess.Running())
                return true;
            if (DIR* dir = opendir(serverDir)) {
                while (const dirent* entry = readdir(dir)) {
                    const std::string name = entry->d_name;
                    // Next to a socket such as wayland-1 lies its lock file wayland-1.lock; the
                    // test for a dot leaves that out.
                    if (name.rfind("wayland-", 0) == 0 && name.find('.') == std::string::npos)
                        socket = FServerDir + "/" + name;
                    if (name.rfind("sway-ipc.", 0) == 0)
                        commands = FServerDir + "/" + name;
                }
                closedir(dir);
            }
            return !socket.empty() && !commands.empty();
        },
        std::chrono::seconds(15));
    if (!FProcess.Running() || !ready) {
        error = FProcess.Running() ? "sway made no sockets within 15 s"
                                   : "sway ended at start (is it installed? make test installs it; its log was in " +
                                         FServerDir + ")";
        return false;
    }
    setenv("XDG_RUNTIME_DIR", FClientDir.c_str(), 1);
    // The full path is needed because clients have a different XDG_RUNTIME_DIR from sway's; an
    // absolute WAYLAND_DISPLAY is used as it stands.
    setenv("WAYLAND_DISPLAY", socket.c_str(), 1);
    setenv("SWAYSOCK", commands.c_str(), 1);
    setenv("DISPLAY", FX.Display().c_str(), 1);
    // A socket file may exist before sway serves it, so a real command is retried until it
    // succeeds. swaymsg finds the socket through SWAYSOCK, set just above.
    if (!PollUntil([] { return RunCommand({"swaymsg", "-t", "get_outputs"}).ExitCode == 0; },
                   std::chrono::seconds(10))) {
        error = "sway takes no commands";
        return false;
    }
    return true;
}

// Returns sway's window tree as raw JSON, or an empty string when swaymsg fails.
std::string TSwayServer::Tree() const
{
    const TCommandResult r = RunCommand({"swaymsg", "-r", "-t", "get_tree"});
    return r.ExitCode == 0 ? r.Output : std::string();
}

// Returns the picture itself as PPM bytes, unlike the Wayland server's version, which returns a
// path. The string holds binary data, so use its size and not a terminating zero.
std::string TSwayServer::Screenshot(std::string& error) const
{
    const TCommandResult r = RunCommand({"grim", "-t", "ppm", "-"});
    if (!r.Started)
        error = "cannot run grim (make test installs it)";
    else if (r.ExitCode != 0 || r.Output.empty())
        error = "grim took no picture (exit status " + std::to_string(r.ExitCode) + ")";
    return r.ExitCode == 0 ? r.Output : std::string();
}

// Freezes sway with its sockets in place, as opposed to TChild's Stop, which ends the process.
// Commands sent meanwhile, such as those of Tree, get no answer before Continue.
void TSwayServer::Stop()
{
    kill(FProcess.Pid(), SIGSTOP);
}

void TSwayServer::Continue()
{
    kill(FProcess.Pid(), SIGCONT);
}

// Prepares a private session bus in dir, which must exist, and returns the command that runs it;
// starting it is left to the caller. Only the service files copied here can be activated, because
// the configuration names no other service directory.
std::vector<std::string> SessionBusCommand(const std::string& dir, const std::string& socket,
                                           const std::vector<std::string>& services)
{
    const std::string serviceDir = dir + "/bus-services";
    mkdir(serviceDir.c_str(), 0700);
    for (const std::string& name : services)
        std::ofstream(serviceDir + "/" + name + ".service")
            << std::ifstream("/usr/share/dbus-1/services/" + name + ".service").rdbuf();
    std::ofstream(dir + "/bus.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>session</type><listen>unix:path=" << socket << "</listen><auth>EXTERNAL</auth>"
           "<servicedir>" << serviceDir << "</servicedir>"
           "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
           "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
    // With --nofork the daemon stays the spawned process itself, so whoever starts it can watch
    // and end it by its pid.
    return {"dbus-daemon", "--config-file=" + dir + "/bus.conf", "--nofork", "--nopidfile"};
}

// Runs one xdotool command and fails the test if it cannot run or returns an error. The ASSERT
// macros return from the function they stand in, so it must be void, and a failure leaves only
// this function: the caller carries on unless it checks for it.
void Xdo(std::vector<std::string> args)
{
    args.insert(args.begin(), "xdotool");
    const TCommandResult r = RunCommand(args);
    ASSERT_TRUE(r.Started) << "cannot run xdotool (make test installs it)";
    std::string line;
    for (const std::string& a : args)
        line += a + " ";
    ASSERT_EQ(r.ExitCode, 0) << line;
}
