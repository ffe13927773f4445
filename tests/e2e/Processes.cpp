// Starting, watching and ending child processes with posix_spawn; Xvfb announces its display on a pipe.
#include "Processes.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::vector<char*> CArgs(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    return args;
}

}  // namespace

TChild::~TChild()
{
    Stop();
}

bool TChild::Start(const std::vector<std::string>& argv, std::string& error, const std::vector<int>& keepFds)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (std::size_t i = 0; i < keepFds.size(); ++i)
        posix_spawn_file_actions_adddup2(&actions, keepFds[i], static_cast<int>(i) + 3);
    std::vector<char*> args = CArgs(argv);
    const int rc = posix_spawnp(&FPid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        FPid = -1;
        error = "cannot start " + argv[0] + ": " + std::strerror(rc);
        return false;
    }
    FReaped = false;
    return true;
}

bool TChild::Running()
{
    if (FPid <= 0 || FReaped)
        return false;
    const pid_t r = waitpid(FPid, &FStatus, WNOHANG);
    if (r == FPid)
        FReaped = true;
    return !FReaped;
}

bool TChild::WaitExit(std::chrono::milliseconds timeout, int& status)
{
    if (FPid <= 0)
        return false;
    if (!PollUntil([this] { return !Running(); }, timeout, std::chrono::milliseconds(20)))
        return false;
    status = FStatus;
    return true;
}

void TChild::Stop()
{
    if (!Running())
        return;
    kill(FPid, SIGTERM);
    int status = 0;
    if (!WaitExit(std::chrono::seconds(3), status)) {
        kill(FPid, SIGKILL);
        waitpid(FPid, &FStatus, 0);
        FReaped = true;
    }
}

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
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return result;
    }
    result.Started = true;
    const auto end = std::chrono::steady_clock::now() + timeout;
    char buffer[4096];
    for (;;) {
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
    if (std::chrono::steady_clock::now() >= end && waitpid(pid, &status, WNOHANG) == 0)
        kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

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
    close(fds[1]);
    if (!started) {
        close(fds[0]);
        error += " (Xvfb is needed: make test installs it)";
        return false;
    }
    std::string number;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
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
    FDisplay = ":" + number.substr(0, number.find('\n'));
    return true;
}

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

TWaylandServer::~TWaylandServer()
{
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
    if (!PollUntil([&] { return stat(socket.c_str(), &st) == 0 || !FProcess.Running(); }, std::chrono::seconds(15)) ||
        !FProcess.Running()) {
        error = FProcess.Running() ? "weston made no socket within 15 s" : "weston ended at start";
        return false;
    }
    return true;
}

std::string TWaylandServer::Screenshot(std::string& error)
{
    // The screenshooter writes wayland-screenshot-<time>.png into its working directory; it runs in a
    // directory of its own so that the one file there is the new shot.
    const std::string shots = FRuntimeDir + "/shots";
    mkdir(shots.c_str(), 0700);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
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
