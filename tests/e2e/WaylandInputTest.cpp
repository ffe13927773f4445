// The built program natively on Wayland with real input, at output scales 1 and 2: a sway of its own draws into
// a window on Xvfb, whose pointer and keys xdotool moves; sway hands them on to the program as Wayland input.
// Window places come from sway's window tree, the board is checked on grim's screen shots at device pixels.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>
#include <QString>
#include <cmath>
#include <cstdlib>
#include <sys/wait.h>
#include <thread>

#include "Processes.h"
#include "ProtocolLog.h"
#include "ScaledBoard.h"
#include "VictoryText.h"

namespace {

using namespace std::chrono_literals;

const char* const Title = "汉诺塔益智游戏(简洁版)";
const char* const AboutTitle = "关于";

// The first window in the tree (a sway node JSON object) with the given title, or an empty object.
QJsonObject FindWindow(const QJsonObject& node, const QString& title)
{
    if (node.value("name").toString() == title && node.contains("shell"))
        return node;
    for (const char* children : {"nodes", "floating_nodes"})
        for (const QJsonValue& child : node.value(children).toArray()) {
            const QJsonObject found = FindWindow(child.toObject(), title);
            if (!found.isEmpty())
                return found;
        }
    return {};
}

// A window's client area in logical pixels: sway's rect is the whole container, window_rect the client
// area inside it.
QRect ClientArea(const QJsonObject& window)
{
    const QJsonObject rect = window.value("rect").toObject();
    const QJsonObject inner = window.value("window_rect").toObject();
    return QRect(rect.value("x").toInt() + inner.value("x").toInt(), rect.value("y").toInt() + inner.value("y").toInt(),
                 inner.value("width").toInt(), inner.value("height").toInt());
}

class WaylandInput : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite() { ClearLocaleEnvironment(); }

    void SetUp() override
    {
        S = GetParam();
        std::string error;
        ASSERT_TRUE(FServer.Start(S, error)) << error;
        setenv("QT_QPA_PLATFORM", "wayland", 1);
        unsetenv("QT_WAYLAND_FRAME_CALLBACK_TIMEOUT");
        StartProgram();
    }

    void TearDown() override
    {
        FProgram.Stop();
        if (!FLogDir.empty())
            RunCommand({"rm", "-rf", "--one-file-system", FLogDir});
    }

    // Starts the program and waits until its board is on the screen; notes where the window and board are.
    void StartProgram()
    {
        std::string error;
        if (FLogProtocol) {
            // Its protocol log, large and slow to write, only where a test reads it.
            char dir[] = "/tmp/roveroriru-protocol-XXXXXX";
            ASSERT_NE(mkdtemp(dir), nullptr);
            FLogDir = dir;
            ASSERT_TRUE(FProgram.Start({"env", "WAYLAND_DEBUG=client", "sh", "-c", "exec \"$0\" 2>\"$1\"",
                                        ROVERORIRU_PROGRAM, FLogDir + "/program.log"},
                                       error))
                << error;
        } else {
            ASSERT_TRUE(FProgram.Start({ROVERORIRU_PROGRAM}, error)) << error;
        }
        ASSERT_NO_FATAL_FAILURE(LocateWindow());
        ExpectNoGlMapped();
    }

    // Waits until the window is on the screen with its board where the window is; notes where both are.
    void LocateWindow()
    {
        QJsonObject window;
        ASSERT_TRUE(PollUntil(
            [&] {
                window = Window(Title);
                return !window.isEmpty() || !FProgram.Running();
            },
            20s))
            << "no window titled " << Title << " appeared";
        ASSERT_TRUE(FProgram.Running()) << "the program ended on Wayland";
        // A native Wayland window, not one through an X server.
        EXPECT_EQ(window.value("shell").toString().toStdString(), "xdg_shell");
        // Docks and task switchers find the window's menu entry, name and icon by its app id.
        EXPECT_EQ(window.value("app_id").toString(), QFileInfo(ROVERORIRU_DESKTOP_ENTRY).completeBaseName());
        const QRect client = ClientArea(window);
        FWinX = S * client.x();
        FWinY = S * client.y();
        FWinWidth = S * client.width();
        EXPECT_EQ(client.width(), 746) << "the window's design width in logical pixels";

        // The window may be shown before its first picture: wait until the board is where the window is.
        ASSERT_TRUE(PollUntil([&] { return BoardShowsAt(Shot(), S, FWinX, FSurfaceLeft, FSurfaceTop); }, 10s))
            << "the board never showed at the window's place";
        EXPECT_GT(FSurfaceTop, FWinY) << "no menu bar above the surface";
        EXPECT_EQ(FSurfaceTop + S * 337, FWinY + S * client.height()) << "the surface fills the window's bottom rows";
    }

    // The program's protocol log so far (with FLogProtocol).
    std::string ProtocolLog() const { return ReadWholeFile(FLogDir + "/program.log"); }

    // Every picture goes to the compositor in shared memory: no GL library is loaded for it. sway draws the
    // windows' frames itself, so the program needs nothing of GL there.
    void ExpectNoGlMapped()
    {
        const std::vector<std::string> gl = GlLibrariesMapped(FProgram.Pid());
        std::string list;
        for (const std::string& path : gl)
            list += "\n  " + path;
        EXPECT_TRUE(gl.empty()) << "GL libraries mapped into the program:" << list;
    }

    QJsonObject Window(const char* title) const
    {
        const QJsonDocument tree = QJsonDocument::fromJson(QByteArray::fromStdString(FServer.Tree()));
        return FindWindow(tree.object(), QString::fromUtf8(title));
    }

    QImage Shot() const
    {
        std::string error;
        const std::string ppm = FServer.Screenshot(error);
        EXPECT_FALSE(ppm.empty()) << error;
        QImage shot;
        shot.loadFromData(reinterpret_cast<const uchar*>(ppm.data()), static_cast<int>(ppm.size()), "PPM");
        return shot.convertToFormat(QImage::Format_RGB32);
    }

    // The pointer at a device pixel of the screen, or at a logical point of the surface (the middle of its
    // S x S block).
    void MoveToDevice(int x, int y) const { Xdo({"mousemove", "--sync", std::to_string(x), std::to_string(y)}); }
    void MoveTo(int x, int y) const { MoveToDevice(FSurfaceLeft + S * x + S / 2, FSurfaceTop + S * y + S / 2); }
    void ClickAt(int x, int y) const
    {
        MoveTo(x, y);
        Xdo({"click", "1"});
    }

    // A device pixel at device offsets from the surface's origin.
    QRgb At(const QImage& shot, int dx, int dy) const
    {
        const QPoint p(FSurfaceLeft + dx, FSurfaceTop + dy);
        return shot.rect().contains(p) ? shot.pixel(p) : qRgb(1, 2, 3);
    }

    // Waits until the surface shows colour at the logical point (x, y).
    bool ShowsSoon(int x, int y, QRgb colour, std::chrono::milliseconds timeout = 5s) const
    {
        return PollUntil([&] { return At(Shot(), S * x, S * y) == colour; }, timeout, 100ms);
    }

    TScaledBoard Board(const QImage& shot) const { return TScaledBoard(shot, S, FSurfaceLeft, FSurfaceTop); }
    // The drawing surface in device pixels of a shot.
    QRect Surface() const { return QRect(FSurfaceLeft, FSurfaceTop, S * 530, S * 337); }

    // Types a disk count into its field and confirms it with Enter, which starts a game of that many. The old
    // count is erased, not selected: a selection would go to the compositor's primary selection, which Qt's
    // Wayland plugin never frees, and the sanitizer run would report that at exit.
    void EnterCount(const std::string& count) const
    {
        ClickAt(672, 136);
        Xdo({"key", "End", "BackSpace", "BackSpace", "BackSpace"});
        Xdo({"type", count});
        Xdo({"key", "Return"});
    }

    // Clicks an item of the menu bar (0: About, 1: Exit), found as runs of text columns in the bar.
    void ClickMenu(std::size_t index) const
    {
        const QImage shot = Shot();
        std::vector<std::pair<int, int>> items;
        for (int x = FWinX; x < FWinX + FWinWidth; ++x) {
            bool ink = false;
            for (int y = FWinY + 2; y < FSurfaceTop - 2 && !ink; ++y)
                ink = qGray(shot.pixel(x, y)) < 100;
            if (!ink)
                continue;
            if (!items.empty() && x - items.back().second <= 5 * S)
                items.back().second = x;
            else
                items.push_back({x, x});
        }
        ASSERT_EQ(items.size(), 2u) << "the menu bar should show two items";
        MoveToDevice((items[index].first + items[index].second) / 2, (FWinY + FSurfaceTop) / 2);
        Xdo({"click", "1"});
    }

    void ExitThroughMenu()
    {
        ClickMenu(1);
        int status = 0;
        // A sanitizer build checks for leaks at exit, which takes its time on a loaded machine; and a shot may
        // stand still between two slow frames of its victory text, whose end the click then waits for.
        ASSERT_TRUE(FProgram.WaitExit(30s, status))
            << "the program still runs 30 s after Exit in the menu, its window "
            << (Window(Title).isEmpty() ? "closed" : "still open") << "; its threads:" << FProgram.Threads();
        ASSERT_TRUE(WIFEXITED(status)) << "the program ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }

    // Gives the compositor something to answer (the clock's next second is drawn), then stops it for longer
    // than the toolkit waits for a frame callback, and does what is given meanwhile: the program gets it
    // when the compositor goes on, often in the same breath as the late callback.
    template <typename F>
    void WhileTheCompositorIsLate(F action)
    {
        FServer.Stop();
        std::this_thread::sleep_for(1500ms);
        action();
        // The action's input reaches the X server of the compositor's window before the compositor wakes.
        std::this_thread::sleep_for(100ms);
        FServer.Continue();
    }

    // Starts a one-disk game with the count field, carries the disk to Z and expects the victory text to
    // grow, shake and stay on the screen; with lateAtTheDrop the compositor is late when the disk is dropped.
    void WinOneDiskGame(bool lateAtTheDrop)
    {
        const QRgb face = At(Shot(), S * 300, S * 100);
        EnterCount("1");
        // The start's bottom disk covers column 60 too, and shows before the new game does on a slow build.
        ASSERT_TRUE(ShowsSoon(60, 286, face)) << "Enter in the count field did not start a one-disk game";
        // Slow to draw in the sanitizer build on a loaded machine.
        ASSERT_TRUE(ShowsSoon(80, 286, Green, 15s)) << "Enter in the count field did not start a one-disk game";
        Board(Shot()).ExpectDisk({66, 283, 94, 290}, face);

        MoveTo(30, 250);
        Xdo({"mousedown", "1"});
        ASSERT_TRUE(ShowsSoon(80, 210, Green)) << "no disk lifted over X";
        MoveTo(320, 250);
        ASSERT_TRUE(ShowsSoon(370, 210, Green)) << "the carried disk did not follow to Z";
        if (lateAtTheDrop)
            WhileTheCompositorIsLate([&] { Xdo({"mouseup", "1"}); });
        else
            Xdo({"mouseup", "1"});
        // A toolkit that took the window for hidden shows the drop only once the victory animation, which holds
        // the program, has ended: longer on a slow (sanitizer) build.
        ASSERT_TRUE(ShowsSoon(370, 286, Green, lateAtTheDrop ? 20s : 5s)) << "the disk was not dropped on Z";

        // The text grows, then shakes: wait until the board stands still with a large blue text on it.
        QImage last;
        std::string why;
        ASSERT_TRUE(VictoryTextComesToRest([&] { return Shot(); }, Surface(), S, last, why))
            << "no large blue victory text came to rest from row 100 on: " << why;
        EXPECT_EQ(VictoryBlue(last, Surface(), S, 0, 100), 0) << "the victory text starts at row 100";
        if (S > 1) {
            EXPECT_GT(Board(last).MixedBlocks(QRect(120, 100, 220, 110)), 100)
                << "the victory text is an enlarged picture";
        }
        Board(last).ExpectDisk({356, 283, 384, 290}, face);
        EXPECT_EQ(Describe(At(last, S * 70, S * 286)), Describe(face)) << "X should be empty";
    }

    int S = 1;
    // Whether the program writes its protocol log (set by a fixture's constructor).
    bool FLogProtocol = false;
    std::string FLogDir;
    TSwayServer FServer;
    TChild FProgram;
    int FWinX = 0, FWinY = 0, FWinWidth = 0;
    int FSurfaceLeft = 0, FSurfaceTop = 0;
};

TEST_P(WaylandInput, StartPositionThenTheTopDiskDraggedFromXToY)
{
    QImage shot = Shot();
    ExpectStartPosition(shot, S);
    const QRgb face = At(shot, S * 300, S * 100);

    MoveTo(30, 240);
    Xdo({"mousedown", "1"});
    // Lifted: 25 pixels above X's top, centred on X; its old place is bare.
    ASSERT_TRUE(ShowsSoon(89, 205, Green)) << "no disk lifted over X";
    shot = Shot();
    Board(shot).ExpectDisk({75, 202, 103, 209}, face);
    EXPECT_EQ(Describe(At(shot, S * 80, S * 250)), Describe(face));

    MoveTo(200, 240);
    ASSERT_TRUE(ShowsSoon(252, 205, Green)) << "the carried disk did not follow to Y";
    shot = Shot();
    Board(shot).ExpectDisk({238, 202, 266, 209}, face);
    EXPECT_EQ(Describe(At(shot, S * 89, S * 205)), Describe(face)) << "the disk stayed over X too";

    Xdo({"mouseup", "1"});
    ASSERT_TRUE(ShowsSoon(252, 286, Green)) << "the disk was not dropped on Y";
    shot = Shot();
    Board(shot).ExpectDisk({238, 283, 266, 290}, face);
    for (int i = 0; i < 4; ++i)
        Board(shot).ExpectDisk(FiveDisksOnX[i], face);
    EXPECT_EQ(Describe(At(shot, S * 80, S * 250)), Describe(face)) << "X's old top place";
    EXPECT_EQ(Describe(At(shot, S * 252, S * 205)), Describe(face)) << "the hovering disk stayed on the screen";

    // Exit works in the middle of a game.
    ExitThroughMenu();
}

TEST_P(WaylandInput, OneDiskGameTypedInTheCountFieldAndWonByPointer)
{
    WinOneDiskGame(false);
    ExitThroughMenu();
}

// A slow one-disk demonstration holds the program through each phase's pause: every phase must have reached the
// screen before its pause, lifted over X, carried over Z, dropped on Z, each alone and in that order.
TEST_P(WaylandInput, DemonstrationShowsEachPhaseLiftCarryAndDropInOrder)
{
    EnterCount("1");
    ASSERT_TRUE(ShowsSoon(80, 286, Green, 15s)) << "Enter in the count field did not start a one-disk game";
    const QRgb face = At(Shot(), S * 300, S * 100);
    // 4.5 s a move: each phase stands 1.5 s. The speed field's "30" is erased, not selected (see EnterCount).
    ClickAt(664, 254);
    Xdo({"key", "End", "BackSpace", "BackSpace"});
    Xdo({"type", "4500"});
    ClickAt(671, 278);

    // Over X, over Z (25 pixels above the peg tops) and on either peg.
    const QPoint overX(80, 210), onX(80, 286), overZ(370, 210), onZ(370, 286);
    struct TPhase {
        const char* Name;
        QPoint Disk;
    };
    const TPhase phases[] = {{"lifted over X", overX}, {"carried over Z", overZ}, {"dropped on Z", onZ}};
    for (const TPhase& phase : phases) {
        const bool shown = PollUntil(
            [&] {
                const QImage shot = Shot();
                for (const QPoint& p : {overX, onX, overZ, onZ})
                    if ((At(shot, S * p.x(), S * p.y()) == Green) != (p == phase.Disk))
                        return false;
                return true;
            },
            10s, 100ms);
        ASSERT_TRUE(shown) << "the demonstration never showed its disk " << phase.Name << " alone";
    }
    EXPECT_EQ(Describe(At(Shot(), S * 370, S * 100)), Describe(face)) << "a demonstration shows no victory text";
    ExitThroughMenu();
}

TEST_P(WaylandInput, AboutOpensFromTheMenuAndClosesWithItsButton)
{
    ClickMenu(0);
    QJsonObject dialog;
    ASSERT_TRUE(PollUntil(
        [&] {
            dialog = Window(AboutTitle);
            return !dialog.isEmpty();
        },
        10s))
        << "no About dialog appeared";
    const QRect area = ClientArea(dialog);
    EXPECT_EQ(area.width(), 351);
    EXPECT_EQ(area.height(), 308);

    // The icon at (136, 8), 32 x 32: its pole, columns 15 and 16 of the picture, 2 S device pixels wide.
    const int left = S * (area.x() + 136);
    const int row = S * (area.y() + 8 + 6);
    QImage shot;
    ASSERT_TRUE(PollUntil(
        [&] {
            shot = Shot();
            return shot.pixel(left + S * 15, row) == Black;
        },
        5s, 100ms))
        << "no icon in the dialog";
    for (int x = left + S * 13; x < left + S * 19; ++x) {
        const bool pole = x >= left + S * 15 && x < left + S * 17;
        if (pole)
            EXPECT_EQ(Describe(shot.pixel(x, row)), Describe(Black)) << "icon column " << x - left;
        else
            EXPECT_NE(Describe(shot.pixel(x, row)), Describe(Black)) << "icon column " << x - left;
    }

    // A second window, and its frame, loaded nothing of GL either.
    ExpectNoGlMapped();

    // The close button, at (248, 272) and 75 x 25 inside the dialog.
    MoveToDevice(S * (area.x() + 248 + 37), S * (area.y() + 272 + 12));
    Xdo({"click", "1"});
    EXPECT_TRUE(PollUntil([&] { return Window(AboutTitle).isEmpty(); }, 5s))
        << "the dialog is still open after a click on its button";
    ASSERT_TRUE(FProgram.Running());
    ExitThroughMenu();
}

INSTANTIATE_TEST_SUITE_P(Scales, WaylandInput, ::testing::Values(1, 2), [](const ::testing::TestParamInfo<int>& info) {
    return "Scale" + std::to_string(info.param);
});

// The board on its own subsurface, read from the program's protocol log: a subsurface made over the window, and a
// commit of it for every picture, none taken off.
class WaylandOwnSurface : public WaylandInput {
protected:
    // Waits for a three-disk demonstration to end, and checks its stack on Z and nothing left on X or Y; answers
    // the screen it checked.
    QImage AwaitThreeDisksOnZ(QRgb face, std::chrono::milliseconds timeout)
    {
        EXPECT_TRUE(PollUntil(
            [&] {
                const QImage s = Shot();
                return At(s, S * 370, S * 268) == Green && At(s, S * 70, S * 286) == face;
            },
            timeout, 100ms))
            << "the demonstration did not end with the disks on Z";
        const QImage shot = Shot();
        const TBox onZ[] = {{332, 283, 408, 290}, {344, 274, 396, 281}, {356, 265, 384, 272}};
        for (const TBox& d : onZ)
            Board(shot).ExpectDisk(d, face);
        for (const int x : {50, 70, 195, 215})
            EXPECT_EQ(Describe(At(shot, S * x, S * 286)), Describe(face)) << "a disk is left on X or Y at " << x;
        return shot;
    }

public:
    WaylandOwnSurface() { FLogProtocol = true; }
};

TEST_P(WaylandOwnSurface, DemonstrationOfThreeDisksEndsWithTheStackOnZ)
{
    EnterCount("3");
    // Three disks on X: the smallest on top, at rows 265 to 271, on the pole at 80.
    ASSERT_TRUE(ShowsSoon(80, 268, Green)) << "Enter in the count field did not start a three-disk game";
    const QRgb face = At(Shot(), S * 300, S * 100);
    // The board is on a subsurface of its own, which showed the start position.
    const TOwnSurfaceLog start = ReadOwnSurfaceLog(ProtocolLog());
    ASSERT_EQ(start.Made, 1) << "the board is not on a subsurface of its own";
    EXPECT_TRUE(start.ShowsNow) << "the board's own surface does not show the start position";
    const std::size_t before = ProtocolLog().size();
    // The start button of the demonstration, under its speed field.
    ClickAt(671, 278);
    const QImage shot = AwaitThreeDisksOnZ(face, 15s);
    // Seven moves of three phases, each one commit of the board's own surface (the fresh board it starts from is
    // the one shown): none went the toolkit's way.
    const TOwnSurfaceLog demonstration = ReadOwnSurfaceLog(ProtocolLog(), before);
    EXPECT_EQ(demonstration.Shown, 21) << "phases shown on the board's own surface";
    EXPECT_EQ(demonstration.Hidden, 0) << "the board's own surface was taken off";
    EXPECT_EQ(demonstration.Made, 0) << "a new subsurface was made";
    EXPECT_TRUE(ReadOwnSurfaceLog(ProtocolLog()).ShowsNow);
    ExitThroughMenu();
}


// sway's scratchpad hides the window and shows it again, in the middle of a slow demonstration: while it is hidden
// the compositor may keep the buffers it had, so that the board goes the toolkit's way; once shown again it is on
// its own surface, drawn right, and a move by hand reaches that surface.
TEST_P(WaylandOwnSurface, HiddenAndShownAgainTheBoardIsDrawnRightOnItsOwnSurface)
{
    EnterCount("3");
    ASSERT_TRUE(ShowsSoon(80, 268, Green)) << "Enter in the count field did not start a three-disk game";
    const QRgb face = At(Shot(), S * 300, S * 100);
    // 1.5 s a move, 10.5 s in all.
    ClickAt(672, 253);
    Xdo({"key", "End", "BackSpace", "BackSpace", "BackSpace"});
    Xdo({"type", "1500"});
    ClickAt(671, 278);
    ASSERT_TRUE(ShowsSoon(80, 210, Green)) << "the demonstration did not lift the first disk over X";

    const std::string criteria = "[app_id=\"" + QFileInfo(ROVERORIRU_DESKTOP_ENTRY).completeBaseName().toStdString() + "\"]";
    ASSERT_EQ(RunCommand({"swaymsg", criteria + " move scratchpad"}).ExitCode, 0);
    ASSERT_TRUE(PollUntil([&] { return !Window(Title).value("visible").toBool(true); }, 5s))
        << "the window did not go to the scratchpad";
    // Hidden for two phases of the demonstration, whichever way they went.
    const std::size_t hidden = ProtocolLog().size();
    const auto phases = [&] {
        const std::string log = ProtocolLog();
        std::size_t commits = 0;
        for (std::size_t p = log.find(".commit()", hidden); p != std::string::npos; p = log.find(".commit()", p + 1))
            ++commits;
        return commits;
    };
    EXPECT_TRUE(PollUntil([&] { return phases() >= 2; }, 5s)) << "the demonstration stood still while hidden";

    const TOwnSurfaceLog whileHidden = ReadOwnSurfaceLog(ProtocolLog(), hidden);
    std::cout << "[ hidden ] pictures on the board's own surface " << whileHidden.Shown << ", taken off "
              << whileHidden.Hidden << "\n";
    ASSERT_EQ(RunCommand({"swaymsg", criteria + " scratchpad show"}).ExitCode, 0);
    const std::size_t shown = ProtocolLog().size();
    // Shown again where sway puts it: the board fills the window's bottom rows, from its left edge.
    QJsonObject window;
    ASSERT_TRUE(PollUntil(
        [&] {
            window = Window(Title);
            return window.value("visible").toBool();
        },
        5s))
        << "the window did not come back from the scratchpad";
    const QRect client = ClientArea(window);
    FSurfaceLeft = S * client.x();
    FSurfaceTop = S * (client.bottom() + 1 - 337);
    const QImage shot = AwaitThreeDisksOnZ(face, 20s);
    for (int y = 150; y < 255; ++y)
        ASSERT_NE(At(shot, S * 80, S * y), Green) << "a lifted disk is left over X at row " << y;
    const TOwnSurfaceLog after = ReadOwnSurfaceLog(ProtocolLog(), shown);
    EXPECT_GE(after.Shown, 1) << "no phase after the window came back was shown on the board's own surface";
    EXPECT_TRUE(after.ShowsNow) << "the board's own surface does not show the board";

    // A new game of one disk by hand: its board too is on the board's own surface.
    const std::size_t game = ProtocolLog().size();
    EnterCount("1");
    ASSERT_TRUE(ShowsSoon(60, 286, face) && ShowsSoon(80, 286, Green)) << "no one-disk game started";
    const TOwnSurfaceLog started = ReadOwnSurfaceLog(ProtocolLog(), game);
    EXPECT_GE(started.Shown, 1) << "the new game did not reach the board's own surface";
    EXPECT_EQ(started.Hidden, 0);
    EXPECT_TRUE(started.ShowsNow);
    ExitThroughMenu();
}

INSTANTIATE_TEST_SUITE_P(Scales, WaylandOwnSurface, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) { return "Scale" + std::to_string(info.param); });

// A compositor that is late with its frame callbacks (busy, or not drawing for a while): the toolkit then
// takes the window for hidden and holds its repaints back until it hears from the compositor again. The board
// must still show every frame, and keep the victory text. At scale 1: nothing here depends on the scale.
class WaylandLateCompositor : public WaylandInput {};

TEST_P(WaylandLateCompositor, VictoryTextStaysWhenTheDiskIsDroppedMeanwhile)
{
    // The program's own setting, then the toolkit's usual tenth of a second, which a user may set. Each
    // twice: whether the drop reaches the program before the late callback is a matter of timing.
    for (const char* timeout : {"", "100"}) {
        SCOPED_TRACE(std::string("QT_WAYLAND_FRAME_CALLBACK_TIMEOUT=") + timeout);
        if (*timeout) {
            FProgram.Stop();
            setenv("QT_WAYLAND_FRAME_CALLBACK_TIMEOUT", timeout, 1);
            StartProgram();
            unsetenv("QT_WAYLAND_FRAME_CALLBACK_TIMEOUT");
        }
        for (int attempt = 0; attempt < 2; ++attempt)
            ASSERT_NO_FATAL_FAILURE(WinOneDiskGame(true));
    }
    ExitThroughMenu();
}

TEST_P(WaylandLateCompositor, DemonstrationStartedMeanwhileShowsItsMoves)
{
    // Twice, as above.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt + 1));
        EnterCount("3");
        ASSERT_TRUE(PollUntil(
            [&] {
                const QImage s = Shot();
                return At(s, S * 80, S * 268) == Green && At(s, S * 370, S * 286) != Green;
            },
            5s, 100ms))
            << "Enter in the count field did not start a three-disk game";
        const QRgb face = At(Shot(), S * 300, S * 100);
        // A slow demonstration, 200 ms a phase: its speed field lies above its start button.
        ClickAt(672, 253);
        Xdo({"key", "End", "BackSpace", "BackSpace", "BackSpace"});
        Xdo({"type", "600"});
        WhileTheCompositorIsLate([&] { ClickAt(671, 278); });

        // Resting disks lie at rows 265 and below; a lifted or carried one is higher up. One must be seen
        // while the demonstration runs, not only its end.
        const auto carried = [&](const QImage& s) {
            for (int y = 150; y < 255; ++y)
                for (int x = 15; x < 500; ++x)
                    if (At(s, S * x, S * y) == Green)
                        return true;
            return false;
        };
        bool seen = false;
        ASSERT_TRUE(PollUntil(
            [&] {
                const QImage s = Shot();
                seen = seen || carried(s);
                return At(s, S * 370, S * 268) == Green && At(s, S * 70, S * 286) == face;
            },
            40s, 100ms))  // 4.2 s of pauses, drawn slowly by a sanitizer build on a loaded machine
            << "the demonstration did not end with the disks on Z";
        EXPECT_TRUE(seen) << "no move of the demonstration was seen before its end";
    }
    ExitThroughMenu();
}

INSTANTIATE_TEST_SUITE_P(Scale1, WaylandLateCompositor, ::testing::Values(1),
                         [](const ::testing::TestParamInfo<int>&) { return std::string("Scale1"); });

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
// A desktop set to 125 % or 150 %: the toolkit learns the output's fractional scale through the compositor's
// fractional-scale protocol and hands over a buffer of exactly that many pixels (without that protocol, as in
// Qt 6.4, it draws at 2 and the compositor shrinks the picture).
// Whether the screen then shows that buffer one to one is the compositor's affair: sway rounds a window's left
// and right edges to output pixels separately, so a window of 746 logical pixels that it centres at 1.25 covers
// 932 output pixels for a buffer of 933, and sway resamples it. At the output's origin both edges are whole and
// sway copies the buffer unchanged, so there the screen shot shows the buffer the game drew.
class WaylandFractionalOutput : public ::testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite() { ClearLocaleEnvironment(); }
    void TearDown() override { FProgram.Stop(); }

    TSwayServer FServer;
    TChild FProgram;
};

TEST_P(WaylandFractionalOutput, BufferDrawnAtTheOutputsScaleHasEvenLines)
{
    const double ratio = std::atof(GetParam());
    std::string error;
    ASSERT_TRUE(FServer.Start(ratio, error)) << error;
    setenv("QT_QPA_PLATFORM", "wayland", 1);
    unsetenv("QT_WAYLAND_FRAME_CALLBACK_TIMEOUT");
    ASSERT_TRUE(FProgram.Start({ROVERORIRU_PROGRAM}, error)) << error;
    QImage shot;
    const auto boardAt = [&](int left) {
        return [&, left] {
            if (!FProgram.Running())
                return true;
            const std::string ppm = FServer.Screenshot(error);
            shot.loadFromData(reinterpret_cast<const uchar*>(ppm.data()), static_cast<int>(ppm.size()), "PPM");
            shot = shot.convertToFormat(QImage::Format_RGB32);
            TScaledBoard board(shot, 1);
            return board.Locate() && (left < 0 || board.Left() < left);
        };
    };
    ASSERT_TRUE(PollUntil(boardAt(-1), 30s, 250ms)) << "no board appeared on the compositor's screen";
    ASSERT_TRUE(FProgram.Running()) << "the program ended on Wayland";
    EXPECT_EQ(shot.width(), std::lround(1280 * ratio)) << "the screen shot is at the output's own pixels";

    ASSERT_EQ(RunCommand({"swaymsg", "[app_id=\".*\"] move absolute position 0 0"}).ExitCode, 0);
    ASSERT_TRUE(PollUntil(boardAt(static_cast<int>(100 * ratio)), 10s, 250ms))
        << "the window did not move to the output's origin";
    ExpectEvenLines(shot, ratio);
}

INSTANTIATE_TEST_SUITE_P(Ratios, WaylandFractionalOutput, ::testing::Values("1.25", "1.5"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param == std::string("1.25") ? "OneAndAQuarter" : "OneAndAHalf");
                         });
#endif

}  // namespace
