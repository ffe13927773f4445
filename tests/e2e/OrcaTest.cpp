// The built program heard through the real screen reader Orca, as a blind player hears it: an X server of the
// suite's own with a window manager, a private session bus with the accessibility bus, speech through
// speech-dispatcher and espeak-ng into libao's null driver, and what Orca says read from its debug log after
// each key. A three-disk game played by keys alone, with a refused drop, a disk put back, the win, both lists,
// a new game, a demonstration, the clock field and the About box's rules.
#include <gtest/gtest.h>

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "AccessibilityBus.h"
#include "XSuite.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const char* const TitlePattern = "^汉诺塔益智游戏\\(简洁版\\)$";

// Orca with a settings folder of its own, speaking through speech-dispatcher into no sound card, its debug log
// written into a terminal of ours: Orca opens the log as a plain file, and a terminal makes it write each line
// as it comes instead of holding them in a buffer. The log is read all the while, so that Orca never waits on a
// full terminal.
class TOrca {
public:
    bool Start(const std::string& dir, std::string& error)
    {
        FDir = dir;
        const std::string home = dir + "/home";
        const std::string runtime = dir + "/run";
        RunCommand({"mkdir", "-p", home + "/.config/speech-dispatcher", runtime});
        RunCommand({"chmod", "700", runtime});
        std::ofstream(home + "/.libao") << "default_driver=null\n";
        std::ofstream(home + "/.config/speech-dispatcher/speechd.conf")
            << "AudioOutputMethod \"libao\"\nAddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\n"
               "DefaultModule espeak-ng\n";
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        FRuntime = runtime;
        // Orca refuses to start beside another Orca of the same user, and `--replace` would kill that one.
        if (OtherOrcaRuns()) {
            error = "another Orca of this user runs already";
            return false;
        }
        char name[256] = {};
        // Our side keeps the terminal open too, so that reading it never fails before Orca opens it.
        if (openpty(&FMaster, &FSlave, name, nullptr, nullptr) != 0) {
            error = "cannot open a terminal for Orca's log";
            return false;
        }
        FReader = std::thread([this] { ReadLog(); });
        if (!FProcess.Start({"orca", "--debug", "--debug-file", name}, error)) {
            error += " (make test installs orca)";
            return false;
        }
        if (!PollUntil([&] { return Joined(Pending()).find("Screen reader on") != std::string::npos; }, 30s, 100ms)) {
            error = "Orca never said it was on";
            return false;
        }
        Take();
        return true;
    }
    ~TOrca()
    {
        FProcess.Stop();
        FStopping = true;
        if (FReader.joinable())
            FReader.join();
        // Orca's speech server outlives it: ended by the pid it wrote into our runtime folder.
        std::ifstream pidFile(FRuntime + "/speech-dispatcher/pid/speech-dispatcher.pid");
        pid_t pid = 0;
        if (pidFile >> pid && pid > 0)
            kill(pid, SIGTERM);
        if (FMaster >= 0)
            close(FMaster);
        if (FSlave >= 0)
            close(FSlave);
    }
    bool Running() { return FProcess.Running(); }

    // What Orca said since the last call, one utterance each.
    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> lock(FLock);
        std::vector<std::string> said;
        said.swap(FSaid);
        return said;
    }
    // Waits until Orca has been quiet for settle after saying something, at most timeout; answers what it said.
    std::vector<std::string> Listen(std::chrono::milliseconds settle = 900ms, std::chrono::milliseconds timeout = 6s)
    {
        const auto end = Clock::now() + timeout;
        auto last = Clock::now();
        std::size_t count = Pending().size();
        while (Clock::now() < end) {
            usleep(50000);
            const std::size_t now = Pending().size();
            if (now != count) {
                count = now;
                last = Clock::now();
            } else if (Clock::now() - last >= settle) {
                break;
            }
        }
        return Take();
    }
    static std::string Joined(const std::vector<std::string>& said)
    {
        std::string text;
        for (const std::string& s : said)
            text += (text.empty() ? "" : " | ") + s;
        return text;
    }

private:
    static bool OtherOrcaRuns()
    {
        const TCommandResult r = RunCommand({"sh", "-c", "for p in /proc/[0-9]*; do [ \"$(cat $p/comm 2>/dev/null)\" = orca ] && "
                                                         "[ \"$(stat -c %u $p)\" = \"$(id -u)\" ] && echo $p; done"});
        return !r.Output.empty();
    }
    // What Orca said and this test has not taken yet.
    std::vector<std::string> Pending()
    {
        std::lock_guard<std::mutex> lock(FLock);
        return FSaid;
    }
    void ReadLog()
    {
        static const std::string Marker = "SPEECH OUTPUT: '";
        std::string buffer;
        char chunk[65536];
        // ROVERORIRU_ORCA_LOG=FILE keeps Orca's whole log, to see why something was not said.
        std::ofstream copy;
        if (const char* path = std::getenv("ROVERORIRU_ORCA_LOG"))
            copy.open(path);
        while (!FStopping) {
            pollfd in{FMaster, POLLIN, 0};
            if (poll(&in, 1, 100) <= 0)
                continue;
            const ssize_t n = read(FMaster, chunk, sizeof chunk);
            if (n <= 0)
                continue;
            buffer.append(chunk, static_cast<std::size_t>(n));
            std::size_t at;
            while ((at = buffer.find('\n')) != std::string::npos) {
                std::string line = buffer.substr(0, at);
                buffer.erase(0, at + 1);
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                if (copy.is_open())
                    copy << line << std::endl;
                const std::size_t start = line.find(Marker);
                if (start == std::string::npos)
                    continue;
                const std::string rest = line.substr(start + Marker.size());
                // Orca 43 writes the voice after the text on the same line ('text'{...} or 'text' {...}),
                // Orca 48 alone on the next.
                std::size_t end = rest.find("'{");
                if (end == std::string::npos)
                    end = rest.find("' {");
                if (end == std::string::npos)
                    end = rest.rfind('\'');
                if (end == std::string::npos)
                    continue;
                std::string text = rest.substr(0, end);
                while (!text.empty() && text.back() == ' ')
                    text.pop_back();
                if (text.empty())
                    continue;
                std::lock_guard<std::mutex> lock(FLock);
                FSaid.push_back(text);
            }
        }
    }

    TChild FProcess;
    int FMaster = -1;
    int FSlave = -1;
    std::string FDir, FRuntime;
    std::thread FReader;
    std::atomic<bool> FStopping{false};
    std::mutex FLock;
    std::vector<std::string> FSaid;
};

class Orca : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ClearLocaleEnvironment();
        FSuite.Start("orca_tests");
        if (!FSuite.Ready())
            return;
        std::string error;
        if (!FWindowManager.Start({"openbox"}, error)) {
            FError = error + " (make test installs openbox)";
            return;
        }
        FBus = std::make_unique<TAccessibilityBus>();
        if (!FBus->Start(error)) {
            FError = "no accessibility bus (make test installs at-spi2-core): " + error;
            FBus.reset();
            return;
        }
        FOrca = std::make_unique<TOrca>();
        if (!FOrca->Start(FBus->Dir(), FError))
            FOrca.reset();
    }
    static void TearDownTestSuite()
    {
        FOrca.reset();
        FBus.reset();
        FWindowManager.Stop();
        FSuite.Stop();
    }
    void SetUp() override
    {
        ASSERT_TRUE(FSuite.Ready()) << "no X server for the test: " << FSuite.Error();
        ASSERT_TRUE(FOrca) << FError;
    }
    void TearDown() override { FProgram.Stop(); }

    void StartProgram()
    {
        // Desktops tell the toolkit that a reader listens; this session has no desktop to tell it.
        setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
        std::string error;
        ASSERT_TRUE(FProgram.Start({ROVERORIRU_PROGRAM}, error)) << error;
        FWindow = WaitForWindow({"--name", TitlePattern}, FProgram, 20s);
        ASSERT_FALSE(FWindow.empty()) << "no main window appeared";
        Xdo({"windowactivate", "--sync", FWindow});
        const std::string start = TOrca::Joined(FOrca->Listen(1500ms, 15s));
        std::cout << "window shown | " << start << "\n";
        ASSERT_NE(start.find("汉诺塔益智游戏(简洁版)"), std::string::npos) << "Orca never spoke of the window: " << start;
    }
    // Presses keys as a player does, on the focused window, and answers what Orca said of them.
    std::string Press(const std::string& keys, std::chrono::milliseconds settle = 900ms)
    {
        FOrca->Take();
        std::vector<std::string> args{"key", "--delay", "120"};
        std::size_t from = 0;
        for (std::size_t at; (at = keys.find(' ', from)) != std::string::npos; from = at + 1)
            args.push_back(keys.substr(from, at - from));
        args.push_back(keys.substr(from));
        Xdo(args);
        const std::string said = TOrca::Joined(FOrca->Listen(settle));
        std::cout << keys << " | " << said << "\n";
        return said;
    }
    // Presses keys and listens until Orca has said each of awaited, at most timeout; answers all it said
    // meanwhile. A slow (sanitizer) build may take more than the usual pause to tell what a key did.
    std::string PressAndAwait(const std::string& keys, const std::vector<std::string>& awaited,
                              std::chrono::milliseconds timeout = 15s)
    {
        std::string said = Press(keys);
        const auto heardAll = [&] {
            return std::all_of(awaited.begin(), awaited.end(),
                               [&](const std::string& a) { return said.find(a) != std::string::npos; });
        };
        const auto end = Clock::now() + timeout;
        while (!heardAll() && Clock::now() < end) {
            const std::string more = TOrca::Joined(FOrca->Listen());
            if (!more.empty()) {
                std::cout << "  (later) | " << more << "\n";
                said += " | " + more;
            }
        }
        return said;
    }
    // Presses keys and checks that Orca said each of heard, and none of unheard.
    void Expect(const std::string& keys, const std::vector<std::string>& heard,
                const std::vector<std::string>& unheard = {})
    {
        const std::string said = PressAndAwait(keys, heard);
        for (const std::string& h : heard)
            EXPECT_NE(said.find(h), std::string::npos) << "after " << keys << " Orca did not say \"" << h << "\": " << said;
        for (const std::string& u : unheard)
            EXPECT_EQ(said.find(u), std::string::npos) << "after " << keys << " Orca said \"" << u << "\": " << said;
    }

    static TXSuite FSuite;
    static TChild FWindowManager;
    static std::unique_ptr<TAccessibilityBus> FBus;
    static std::unique_ptr<TOrca> FOrca;
    static std::string FError;
    TChild FProgram;
    std::string FWindow;
};

TXSuite Orca::FSuite;
TChild Orca::FWindowManager;
std::unique_ptr<TAccessibilityBus> Orca::FBus;
std::unique_ptr<TOrca> Orca::FOrca;
std::string Orca::FError;

TEST_F(Orca, AGamePlayedByKeysIsHeardStepByStep)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());

    // A new game of three disks: Tab to the count (after the demonstration's list, its speed and button).
    Press("Tab Tab Tab");
    Press("ctrl+a");
    Expect("3 Return", {"新游戏，3个盘子"});
    // Back to the board, the last stop of the order.
    Expect("shift+Tab shift+Tab shift+Tab shift+Tab", {"棋盘", "选中X杆：3个盘子，从下到上：3、2、1"});
    Expect("KP_Enter", {"选中X杆：3个盘子，从下到上：3、2、1"});

    // The moves; each lift names its disk and peg, each drop is the player's list's line.
    Expect("x", {"从X杆拿起盘子1"});
    Expect("z", {"Z杆", "1个盘子，从下到上：1", "步数 1:   X -> Z"}, {"在上方"});
    Expect("x", {"X杆", "从X杆拿起盘子2"});
    Expect("y", {"Y杆", "步数 2:   X -> Y"}, {"在上方"});
    Expect("z", {"Z杆", "从Z杆拿起盘子1"});
    Expect("y", {"Y杆", "步数 3:   Z -> Y"});
    Expect("KP_Enter", {"Y杆", "2个盘子，从下到上：2、1"});
    Press("x");
    Expect("z", {"步数 4:   X -> Z"});
    Press("y");
    Expect("x", {"步数 5:   Y -> X"});
    // A refused drop: disk 2 onto disk 1 goes back, and the player hears why.
    Expect("y", {"从Y杆拿起盘子2"});
    Expect("x", {"盘子2放回Y杆：盘子不能放在比它小的盘子上"}, {"步数 6"});
    // Carried over Z with Right, put back with Escape.
    Press("y");
    Expect("Right", {"Z杆", "盘子2在上方"});
    Expect("Escape", {"盘子2放回Y杆"});
    Press("y");
    Expect("z", {"步数 6:   Y -> Z"});
    // The last move by Left, Right and Space: the win is heard once, with the number of moves.
    Expect("x", {"从X杆拿起盘子1"});
    Expect("Right", {"Y杆"});
    Expect("Right", {"Z杆", "盘子1在上方"});
    // The win is told before the victory text grows; Orca asks the program about it while the program holds
    // itself for the text, and must get its answers. They come between the text's frames, which the sanitizer
    // build on a loaded machine draws slowly: up to 40 s there, a third of a second in the normal build.
    const std::string win = PressAndAwait("space", {"赢了"}, 40s);
    EXPECT_NE(win.find("步数 7:   X -> Z，赢了，共7步"), std::string::npos) << win;
    EXPECT_EQ(win.find("赢了"), win.rfind("赢了")) << "the win was said more than once: " << win;
    Expect("KP_Enter", {"Z杆", "3个盘子，从下到上：3、2、1"});

    // The player's list: each line as the current one moves, and its tick.
    Expect("shift+Tab", {"我的步骤"});
    Expect("Down", {"步数 1:   X -> Z"});
    Expect("Down", {"步数 2:   X -> Y"});
    Expect("End", {"步数 7:   X -> Z"});
    Expect("Home", {"步数 1:   X -> Z"});
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    Expect("space", {"checked"}, {"not checked"});
    Expect("space", {"not checked"});
#else
    Expect("space", {"已勾选"});
    Expect("space", {"未勾选"});
#endif

    // A new game by Enter on the board.
    Press("Tab");
    Expect("Return", {"新游戏，3个盘子"});

    // The clock field of a running game: its value on arrival and on request, nothing as it counts.
    const std::string clock = PressAndAwait("shift+Tab shift+Tab shift+Tab", {"计时(s)"});
    EXPECT_NE(clock.find("计时(s)"), std::string::npos) << clock;
    FOrca->Take();
    // Silence has no moment to wait for: two ticks and a half of the clock, in which Orca must say nothing.
    usleep(2500000);
    const std::string ticking = TOrca::Joined(FOrca->Take());
    std::cout << "(2.5 s on the clock field) | " << ticking << "\n";
    EXPECT_EQ(ticking, "") << "Orca spoke as the clock counted";
    Expect("KP_Enter", {"计时(s)"});

    // A demonstration at speed 1: its end is heard with its number of moves, then its list is read.
    Press("Tab Tab Tab Tab Tab");
    Press("ctrl+a");
    Press("1");
    Expect("Tab", {"演示"});
    Expect("space", {"演示结束，共7步"});
    // The whole list is counted, not only the lines it has room to show.
    Expect("shift+Tab shift+Tab", {"演示步骤", "List with 7 items"});
    Expect("Down", {"Step 1: X -> Z"});
    Expect("End", {"Step 7: X -> Z"});

    // The About box from the menu by keys: its rules read line by line, then the focus back on the list.
    Expect("alt", {"关于"});
    Expect("Return", {"关于", "关闭"});
    Expect("Tab", {"汉诺塔游戏"});
    Expect("Down", {"1.有三根杆子X,Y,Z。X杆上有若干盘子"});
    Expect("Down", {"2.每次移动一个盘子,小的只能叠在大的上面"});
    Expect("Up", {"1.有三根杆子X,Y,Z。X杆上有若干盘子"});
    Expect("Tab", {"关闭"});
    Expect("space", {"演示步骤"});
    Expect("KP_Enter", {"演示步骤"});

    // Exit by keys. Alt alone opens the menu bar only when nothing comes between its press and release; a
    // player whose press did not take presses it again.
    bool menu = false;
    for (int tries = 0; tries < 3 && !menu; ++tries)
        menu = Press("alt").find("关于") != std::string::npos;
    ASSERT_TRUE(menu) << "Alt never reached the menu bar";
    Expect("Right", {"退出"});
    Xdo({"key", "Return"});
    int status = 0;
    ASSERT_TRUE(FProgram.WaitExit(10s, status)) << "the program still runs after Exit chosen by keys";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the program ended with status " << status;
    EXPECT_TRUE(FOrca->Running()) << "Orca ended with the game";
}

}  // namespace
