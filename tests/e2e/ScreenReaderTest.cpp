// The built program on a real accessibility bus under an X server of its own: a game won with the keys
// alone, read at every move as a screen reader reads it, and a mouse game that looks as it does without a
// reader.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "AccessibilityBus.h"
#include "XSuite.h"

namespace {

using namespace std::chrono_literals;

const char* const TitlePattern = "^汉诺塔益智游戏\\(简洁版\\)$";
const char* const AppName = "RoverOriru";

// One object of the tree as a reader finds it.
struct TNode {
    int Depth = 0;
    std::string Role, Name, Description;
    bool Focused = false;
};

std::vector<std::string> Split(const std::string& line, char separator)
{
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, separator))
        fields.push_back(field);
    if (!line.empty() && line.back() == separator)
        fields.push_back("");
    return fields;
}

class ScreenReader : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ClearLocaleEnvironment();
        FSuite.Start("screen_reader_tests");
        FBus = std::make_unique<TAccessibilityBus>();
        if (!FBus->Start(FBusError))
            FBus.reset();
    }
    static void TearDownTestSuite()
    {
        FBus.reset();
        FSuite.Stop();
    }

    void SetUp() override
    {
        ASSERT_TRUE(FSuite.Ready()) << "no X server for the test: " << FSuite.Error();
        ASSERT_TRUE(FBus) << "no accessibility bus (make test installs at-spi2-core): " << FBusError;
    }
    void TearDown() override
    {
        FProgram.Stop();
        FListener.Stop();
    }

    // Starts the program, with the toolkit's accessibility on or off, and waits for its window.
    void StartProgram(bool accessible)
    {
        if (accessible) {
            setenv("QT_ACCESSIBILITY", "1", 1);
            setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
        } else {
            unsetenv("QT_ACCESSIBILITY");
            unsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
        }
        std::string error;
        ASSERT_TRUE(FProgram.Start({ROVERORIRU_PROGRAM}, error)) << error;
        FWindow = WaitForWindow({"--name", TitlePattern}, FProgram, 20s);
        ASSERT_FALSE(FWindow.empty()) << "no main window appeared";
        Xdo({"windowfocus", "--sync", FWindow});
    }

    // Starts the reader that writes down every event the program raises.
    void Listen()
    {
        FEventsFile = FBus->Dir() + "/events.txt";
        std::string error;
        ASSERT_TRUE(FListener.Start({"sh", "-c", std::string("exec /usr/bin/python3 ") + ROVERORIRU_READER +
                                                     " events " + AppName + " > " + FEventsFile + " 2>&1"},
                                    error))
            << error;
        ASSERT_TRUE(PollUntil([&] { return Events().find("ready") != std::string::npos; }, 20s))
            << "the event reader did not start (make test installs python3-pyatspi): " << Events();
    }
    std::string Events() const
    {
        std::ifstream in(FEventsFile);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

    // The program's tree, read afresh, as a reader with no cache finds it.
    std::vector<TNode> Tree() const
    {
        const TCommandResult r = RunCommand({"/usr/bin/python3", ROVERORIRU_READER, "tree", AppName}, 30s);
        std::vector<TNode> nodes;
        for (const std::string& line : Split(r.Output, '\n')) {
            const std::vector<std::string> f = Split(line, '\t');
            if (f.size() == 5)
                nodes.push_back(TNode{std::atoi(f[0].c_str()), f[1], f[2], f[3], f[4] == "focused"});
        }
        return nodes;
    }
    // The first object of that role and name; an empty role when there is none.
    static TNode Find(const std::vector<TNode>& tree, const std::string& role, const std::string& name)
    {
        for (const TNode& n : tree)
            if (n.Role == role && n.Name == name)
                return n;
        return TNode{};
    }
    // The names of the items of the list of that name.
    static std::vector<std::string> Items(const std::vector<TNode>& tree, const std::string& list)
    {
        std::vector<std::string> items;
        for (std::size_t i = 0; i < tree.size(); ++i)
            if (tree[i].Role == "list" && tree[i].Name == list)
                for (std::size_t k = i + 1; k < tree.size() && tree[k].Depth > tree[i].Depth; ++k)
                    items.push_back(tree[k].Name);
        return items;
    }
    static std::string Show(const std::vector<TNode>& tree)
    {
        std::string text;
        for (const TNode& n : tree)
            text += std::string(2 * n.Depth, ' ') + n.Role + " | " + n.Name + " | " + n.Description +
                    (n.Focused ? " | focused" : "") + "\n";
        return text;
    }

    void Key(const std::string& key) const { Xdo({"key", "--window", FWindow, key}); }

    // Ends the program by keys, as a player does: Alt leads to the menu bar, Right to its second item, Return
    // chooses it; each key once the tree shows the one before taken. Alt opens the bar only when nothing comes
    // between its press and release, and the reader's key snooping may hand the keys back late (a sanitizer
    // build under load), so a press that did not take is made again.
    void ExitByKeys()
    {
        const auto focused = [&](const char* item) {
            return PollUntil([&] { return Find(Tree(), "menu item", item).Focused; }, 5s);
        };
        bool active = false;
        for (int tries = 0; tries < 3 && !active; ++tries) {
            Key("Alt_L");
            active = focused("关于");
        }
        ASSERT_TRUE(active) << "Alt never opened the menu bar:\n" << Show(Tree());
        Key("Right");
        ASSERT_TRUE(focused("退出")) << "Right did not reach Exit:\n" << Show(Tree());
        // The menu bar takes the keys while it is active: Return goes to the focused window, not to the main one.
        Xdo({"key", "Return"});
        int status = 0;
        ASSERT_TRUE(FProgram.WaitExit(10s, status)) << "the program still runs after Exit chosen by keys";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the program ended with status " << status;
    }

    QImage Shot() const
    {
        return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    }

    static TXSuite FSuite;
    static std::unique_ptr<TAccessibilityBus> FBus;
    static std::string FBusError;
    TChild FProgram;
    TChild FListener;
    std::string FWindow;
    std::string FEventsFile;
};

TXSuite ScreenReader::FSuite;
std::unique_ptr<TAccessibilityBus> ScreenReader::FBus;
std::string ScreenReader::FBusError;

// Waits until what read gives stays the same over an interval, as a reader's events do once they have settled.
template <class F>
bool Settles(F read, std::chrono::milliseconds interval, std::chrono::milliseconds timeout)
{
    auto before = read();
    return PollUntil(
        [&] {
            std::this_thread::sleep_for(interval);
            auto now = read();
            const bool quiet = now == before;
            before = std::move(now);
            return quiet;
        },
        timeout);
}

// The pegs' descriptions of a board, X, Y and Z holding these sizes bottom up.
std::vector<std::string> PegTexts(const std::vector<std::vector<int>>& pegs)
{
    std::vector<std::string> texts;
    for (const std::vector<int>& sizes : pegs) {
        if (sizes.empty()) {
            texts.push_back("空");
            continue;
        }
        std::string list;
        for (const int s : sizes)
            list += (list.empty() ? "" : "、") + std::to_string(s);
        texts.push_back(std::to_string(sizes.size()) + "个盘子，从下到上：" + list);
    }
    return texts;
}

TEST_F(ScreenReader, AThreeDiskGameWonByKeysAloneIsReadAtEveryMove)
{
    ASSERT_NO_FATAL_FAILURE(Listen());
    ASSERT_NO_FATAL_FAILURE(StartProgram(true));
    std::vector<TNode> tree;
    ASSERT_TRUE(PollUntil([&] { return !Find(tree = Tree(), "canvas", "棋盘").Role.empty(); }, 20s))
        << "the board never showed on the accessibility bus:\n" << Show(tree);
    std::cout << "The tree at the start:\n" << Show(tree);

    // What a reader finds at the start: every control named, the board and its pegs described.
    struct Expected {
        const char* Role;
        const char* Name;
        const char* Description;
    };
    const Expected start[] = {
        {"canvas", "棋盘", "选中X杆：5个盘子，从下到上：5、4、3、2、1"},
        {"list item", "X杆", "5个盘子，从下到上：5、4、3、2、1"},
        {"list item", "Y杆", "空"},
        {"list item", "Z杆", "空"},
        {"list", "演示步骤", ""},            {"list", "我的步骤", ""},
        {"text", "速度", ""},               {"text", "个数", ""},
        {"text", "计时(s)", ""},            {"text", "步数", ""},
        {"combo box", "颜色", "clGreen"},   {"panel", "自动演示", ""},
        {"push button", "确定", ""},        {"push button", "演示", ""},
    };
    for (const Expected& e : start)
        EXPECT_EQ(Find(tree, e.Role, e.Name).Description, e.Description) << e.Role << " " << e.Name;

    // A new game of three disks, by keys: Tab from the first stop to the count, then back to the board.
    for (int i = 0; i < 3; ++i)
        Key("Tab");
    Key("ctrl+a");
    Xdo({"type", "--window", FWindow, "3"});
    Key("Return");
    ASSERT_TRUE(PollUntil(
        [&] { return Find(tree = Tree(), "list item", "X杆").Description == PegTexts({{3, 2, 1}})[0]; }, 10s))
        << Show(tree);
    for (int i = 0; i < 4; ++i)
        Key("shift+Tab");
    ASSERT_TRUE(PollUntil([&] { return Events().find("focus:\tcanvas\t棋盘") != std::string::npos; }, 10s))
        << "the board never took the focus:\n" << Events();

    // The seven moves of the solution, each by the two letters of its pegs; after each the whole board is read.
    const std::pair<int, int> moves[] = {{0, 2}, {0, 1}, {2, 1}, {0, 2}, {1, 0}, {1, 2}, {0, 2}};
    std::vector<std::vector<int>> pegs{{3, 2, 1}, {}, {}};
    std::vector<std::string> lines;
    const char* const letters[] = {"x", "y", "z"};
    const char* const names[] = {"X", "Y", "Z"};
    for (const auto& [from, to] : moves) {
        Key(letters[from]);
        Key(letters[to]);
        pegs[to].push_back(pegs[from].back());
        pegs[from].pop_back();
        lines.push_back("步数 " + std::to_string(lines.size() + 1) + ":   " + names[from] + " -> " + names[to]);
        const std::vector<std::string> texts = PegTexts(pegs);
        const bool read = PollUntil(
            [&] {
                tree = Tree();
                return Find(tree, "list item", "X杆").Description == texts[0] &&
                       Find(tree, "list item", "Y杆").Description == texts[1] &&
                       Find(tree, "list item", "Z杆").Description == texts[2] && Items(tree, "我的步骤") == lines;
            },
            10s);
        ASSERT_TRUE(read) << "after " << lines.back() << ":\n" << Show(tree);
        const std::string board = Find(tree, "canvas", "棋盘").Description;
        EXPECT_EQ(board, lines.size() < 7 ? std::string("选中") + names[to] + "杆：" + texts[to] : "赢了，共7步")
            << lines.back();
        EXPECT_EQ(Find(tree, "text", "步数").Role, "text");
    }
    std::cout << "The tree after the win:\n" << Show(tree);

    // The events a reader heard: each line added, the focus on the pegs (the board's words are told when it loses
    // the keyboard's focus; each step is heard by its message).
    // The reader hears them over the bus a moment later than the tree shows the state: awaited.
    std::string heard;
    auto added = [&] {
        std::size_t count = 0;
        for (std::size_t at = 0; (at = heard.find("object:children-changed:add\tlist\t我的步骤", at)) != std::string::npos;
             ++at)
            ++count;
        return count;
    };
    PollUntil(
        [&] {
            heard = Events();
            return added() >= 7;
        },
        10s);
    EXPECT_GE(added(), 7u) << heard;
    EXPECT_NE(heard.find("focus:\tlist item\tZ杆"), std::string::npos) << heard;

    // A player hears the win and then goes on: the reader's events settle first. (Alt pressed while they still
    // flow, a second or so after the win, opens the menu bar and closes it again: the reader's key snooping
    // hands the keys back late.)
    Settles([&] { return Events(); }, 1s, 15s);

    ExitByKeys();
}

// What the program puts on the accessibility bus itself, as dbus-monitor sees it: readers' libraries drop
// signals they cannot read, so an event listener alone would miss some of them.
TEST_F(ScreenReader, ADemonstrationPutsNoSignalOnTheBusPerLineOrStep)
{
    // The listener asks for children-changed events among others, so the toolkit sends them.
    ASSERT_NO_FATAL_FAILURE(Listen());
    ASSERT_NO_FATAL_FAILURE(StartProgram(true));
    const TCommandResult address = RunCommand({"dbus-send", "--session", "--print-reply=literal",
                                               "--dest=org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress"});
    ASSERT_EQ(address.ExitCode, 0) << address.Output;
    const std::string bus = address.Output.substr(address.Output.find_first_not_of(" \n"));
    const std::string signalsFile = FBus->Dir() + "/signals.txt";
    TChild monitor;
    std::string error;
    ASSERT_TRUE(monitor.Start({"sh", "-c", "exec dbus-monitor --address '" + bus.substr(0, bus.find('\n')) +
                                                "' \"type='signal'\" > " + signalsFile + " 2>&1"},
                              error))
        << error;
    // The program's own event signals, one a line, from the first to the n-th seen.
    auto programSignals = [&] {
        std::ifstream in(signalsFile);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            if (line.rfind("signal ", 0) == 0 && line.find("interface=org.a11y.atspi.Event.") != std::string::npos)
                lines.push_back(line.substr(line.find("interface=")));
        return lines;
    };
    auto settled = [&] { return Settles([&] { return programSignals().size(); }, 700ms, 20s); };
    // The window opens on the demonstration's list: Tab to 速度, set the fastest speed, on to 演示.
    Key("Tab");
    Key("ctrl+a");
    Xdo({"type", "--window", FWindow, "1"});
    Key("Tab");
    // A demonstration of that many disks from 演示, coming back there; the program's signals while it runs.
    auto demonstrate = [&](int disks) {
        Key("Tab");
        Key("ctrl+a");
        Xdo({"type", "--window", FWindow, std::to_string(disks)});
        Key("shift+Tab");
        EXPECT_TRUE(settled());
        const std::size_t from = programSignals().size();
        Key("space");
        const std::size_t lines = (std::size_t{1} << disks) - 1;
        std::vector<TNode> t;
        EXPECT_TRUE(PollUntil([&] { return Items(t = Tree(), "演示步骤").size() == lines; }, 20s)) << Show(t);
        EXPECT_TRUE(settled());
        const std::vector<std::string> all = programSignals();
        return std::vector<std::string>(all.begin() + static_cast<long>(std::min(from, all.size())), all.end());
    };
    // The first fills the list past its height; the others start from a full list as well.
    demonstrate(5);
    const std::vector<std::string> small = demonstrate(5);
    const std::vector<std::string> large = demonstrate(7);
    auto show = [](const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& l : lines)
            text += l + "\n";
        return text;
    };
    EXPECT_FALSE(small.empty()) << "no signal of the program seen on the bus";
    EXPECT_EQ(small.size(), large.size()) << "31 moves:\n" << show(small) << "127 moves:\n" << show(large);
    monitor.Stop();
}

TEST_F(ScreenReader, AMouseGameLooksTheSameWithAReaderOn)
{
    // The board's picture, with the player's list over its corner, at the start and after a drag from X to Y.
    auto play = [&](bool accessible, std::vector<QImage>& shots) {
        ASSERT_NO_FATAL_FAILURE(StartProgram(accessible));
        const std::map<std::string, int> g = WindowGeometry(FWindow);
        // The surface lies below the menu bar and fills the client area's 337 rows.
        const QRect surface(g.at("X"), g.at("Y") + g.at("HEIGHT") - 337, 530, 337);
        auto board = [&] { return Shot().copy(surface); };
        QImage start;
        // The bottom disk's middle shows once the board is drawn.
        ASSERT_TRUE(PollUntil([&] { return (start = board()).pixel(89, 286) == qRgb(0, 128, 0); }, 10s));
        shots.push_back(start);
        const auto at = [&](int x, int y) {
            return std::vector<std::string>{"mousemove", "--sync", std::to_string(surface.x() + x),
                                            std::to_string(surface.y() + y)};
        };
        Xdo(at(30, 240));
        Xdo({"mousedown", "1"});
        Xdo(at(200, 240));
        Xdo({"mouseup", "1"});
        Xdo(at(300, 320));
        QImage after;
        ASSERT_TRUE(PollUntil([&] { return (after = board()).pixel(252, 286) == qRgb(0, 128, 0); }, 10s))
            << "the disk was not dropped on Y";
        // The list's line is painted with the drop; give the toolkit a moment to send it to the server.
        PollUntil([] { return false; }, 300ms);
        shots.push_back(board());
        if (accessible) {
            std::vector<TNode> tree;
            EXPECT_TRUE(PollUntil(
                [&] { return Items(tree = Tree(), "我的步骤") == std::vector<std::string>{"步数 1:   X -> Y"}; }, 10s))
                << Show(tree);
        }
        FProgram.Stop();
    };
    std::vector<QImage> withReader, without;
    ASSERT_NO_FATAL_FAILURE(Listen());
    ASSERT_NO_FATAL_FAILURE(play(true, withReader));
    ASSERT_NO_FATAL_FAILURE(play(false, without));
    ASSERT_EQ(withReader.size(), 2u);
    ASSERT_EQ(without.size(), 2u);
    EXPECT_TRUE(withReader[0] == without[0]) << "the start looks different with a reader on";
    EXPECT_TRUE(withReader[1] == without[1]) << "the board after the drag looks different with a reader on";
}

}  // namespace
