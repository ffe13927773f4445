// The built program under an X server of its own: real pointer and key events, checked on screenshots.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <map>
#include <sstream>
#include <sys/wait.h>

#include "VictoryText.h"
#include "XSuite.h"

namespace {

using namespace std::chrono_literals;

const char* const Title = "汉诺塔益智游戏(简洁版)";
// xdotool matches names as extended regular expressions.
const char* const TitlePattern = "^汉诺塔益智游戏\\(简洁版\\)$";
constexpr int SurfaceHeight = 337;

struct TBox {
    int Left, Top, Right, Bottom;
};

// Five disks on X, bottom first, with the surface 337 pixels high.
const TBox FiveDisksOnX[] = {
    {27, 283, 151, 290}, {39, 274, 139, 281}, {51, 265, 127, 272}, {63, 256, 115, 263}, {75, 247, 103, 254},
};

const QRgb Green = qRgb(0, 128, 0);
const QRgb Black = qRgb(0, 0, 0);

std::string Describe(QRgb c)
{
    char text[32];
    std::snprintf(text, sizeof text, "(%d,%d,%d)", qRed(c), qGreen(c), qBlue(c));
    return text;
}

class EndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The program and the tools run with no locale, as on a minimal system, whatever the caller's is;
        // StartSettingsTest.cpp runs the program under the other settings.
        ClearLocaleEnvironment();
        FSuite.Start("e2e_tests");
    }

    static void TearDownTestSuite() { FSuite.Stop(); }

    void SetUp() override
    {
        ASSERT_TRUE(FSuite.Ready()) << "no X server for the test: " << FSuite.Error();
        std::string error;
        ASSERT_TRUE(FProgram.Start({ROVERORIRU_PROGRAM}, error)) << error;

        FWindow = WaitForWindow({"--name", TitlePattern}, FProgram, 20s);
        ASSERT_FALSE(FWindow.empty()) << "no window titled " << Title << " appeared";
        ASSERT_TRUE(FProgram.Running()) << "the program ended before showing its window";

        const std::map<std::string, int> g = WindowGeometry(FWindow);
        FWinX = g.at("X");
        FWinY = g.at("Y");
        FWinWidth = g.at("WIDTH");
        FWinHeight = g.at("HEIGHT");
        ASSERT_GT(FWinWidth, 0) << "no geometry for window " << FWindow;
        // Key events reach the window that has the input focus; with no window manager we give it ourselves.
        Xdo({"windowfocus", "--sync", FWindow});

        // The surface's first row lies below the menu bar, whose height is the toolkit's; it is found from the
        // top outline of the bottom disk, the black row above the first green one.
        const int column = FWinX + 145;
        ASSERT_TRUE(PollUntil(
            [&] {
                const QImage shot = Shot();
                for (int y = FWinY; y + 1 < FWinY + FWinHeight; ++y)
                    if (shot.pixel(column, y) == Black && shot.pixel(column, y + 1) == Green) {
                        FSurfaceTop = y - FiveDisksOnX[0].Top;
                        return true;
                    }
                return false;
            },
            10s))
            << "the bottom disk never showed on the screen";
        FSurfaceLeft = FWinX;
        EXPECT_GT(FSurfaceTop, FWinY) << "no menu bar above the surface";
        EXPECT_EQ(FSurfaceTop + SurfaceHeight, FWinY + FWinHeight)
            << "the surface should fill the 337 rows of the client area below the menu bar";
    }

    void TearDown() override { FProgram.Stop(); }

    QImage Shot() const
    {
        return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    }

    // A pixel of the drawing surface, or of the client area below the menu bar, in their own coordinates.
    QRgb At(const QImage& shot, int x, int y) const
    {
        return shot.pixel(FSurfaceLeft + x, FSurfaceTop + y);
    }

    // Waits until the surface shows colour at (x, y).
    bool ShowsSoon(int x, int y, QRgb colour, std::chrono::milliseconds timeout = 5s) const
    {
        return PollUntil([&] { return At(Shot(), x, y) == colour; }, timeout);
    }

    // Pointer actions at surface (client) coordinates.
    void MoveTo(int x, int y) const
    {
        Xdo({"mousemove", "--sync", std::to_string(FSurfaceLeft + x), std::to_string(FSurfaceTop + y)});
    }
    void Press(int x, int y) const
    {
        MoveTo(x, y);
        Xdo({"mousedown", "1"});
    }
    void Release() const { Xdo({"mouseup", "1"}); }

    void ExpectDisk(const QImage& shot, const TBox& d) const
    {
        const int cx = (d.Left + d.Right) / 2;
        const int cy = (d.Top + d.Bottom) / 2;
        const struct {
            int X, Y;
            QRgb Colour;
        } points[] = {
            {d.Left, cy, Black}, {d.Right - 1, cy, Black}, {cx, d.Top, Black}, {cx, d.Bottom - 1, Black},
            {d.Left + 3, cy, Green}, {cx, cy, Green}, {d.Right - 4, cy, Green},
        };
        for (const auto& p : points)
            EXPECT_EQ(Describe(At(shot, p.X, p.Y)), Describe(p.Colour))
                << "at (" << p.X << "," << p.Y << ") of the disk (" << d.Left << "," << d.Top << "," << d.Right
                << "," << d.Bottom << ")";
    }

    // Clicks an item of the menu bar (0: About, 1: Exit); the items are found as runs of text columns in the bar.
    void ClickMenu(std::size_t index)
    {
        const QRect bar(QPoint(FWinX, FWinY + 2), QPoint(FWinX + FWinWidth - 1, FSurfaceTop - 3));
        const auto items = MenuItems(Shot(), bar, 5);
        ASSERT_EQ(items.size(), 2u) << "the menu bar should show two items";
        const int x = (items[index].first + items[index].second) / 2;
        const int y = (FWinY + FSurfaceTop) / 2;
        Xdo({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
        Xdo({"click", "1"});
    }

    void ExitThroughMenu()
    {
        ClickMenu(1);
        int status = 0;
        // Slow in a sanitizer build on a loaded machine: the leak check at exit, and a victory text that may still
        // be drawn, whose end the click waits for.
        ASSERT_TRUE(FProgram.WaitExit(30s, status)) << "the program still runs 30 s after Exit in the menu";
        ASSERT_TRUE(WIFEXITED(status)) << "the program ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }

    static TXSuite FSuite;

    TChild FProgram;
    std::string FWindow;
    int FWinX = 0, FWinY = 0, FWinWidth = 0, FWinHeight = 0;
    int FSurfaceLeft = 0, FSurfaceTop = 0;
};

TXSuite EndToEnd::FSuite;

TEST_F(EndToEnd, StartsWithFiveGreenDisksOnXOverTheWindowFace)
{
    const QImage shot = Shot();
    for (const TBox& d : FiveDisksOnX)
        ExpectDisk(shot, d);
    // The board's background is the window's face, as the empty right end of the menu bar shows it.
    const QRgb face = shot.pixel(FWinX + FWinWidth - 40, (FWinY + FSurfaceTop) / 2);
    EXPECT_NE(face, Green);
    EXPECT_NE(face, Black);
    for (const auto& p : {std::pair{300, 100}, std::pair{26, 286}, std::pair{80, 245}, std::pair{240, 270},
                          std::pair{400, 270}})
        EXPECT_EQ(Describe(At(shot, p.first, p.second)), Describe(face)) << "at (" << p.first << "," << p.second << ")";
    // Y and Z are bare: their upright lines show where disks would lie.
    EXPECT_EQ(Describe(At(shot, 252, 286)), Describe(Black));
    EXPECT_EQ(Describe(At(shot, 415, 286)), Describe(Black));
}

TEST_F(EndToEnd, DragCarriesTheTopDiskFromXToY)
{
    const QRgb face = At(Shot(), 300, 100);
    Press(30, 240);
    // Lifted: 25 pixels above X's top, centred on X; its old place shows the peg.
    ASSERT_TRUE(ShowsSoon(89, 205, Green)) << "no disk lifted over X";
    ExpectDisk(Shot(), {75, 202, 103, 209});
    EXPECT_EQ(Describe(At(Shot(), 80, 250)), Describe(face));

    MoveTo(200, 240);
    ASSERT_TRUE(ShowsSoon(252, 205, Green)) << "the carried disk did not follow to Y";
    EXPECT_EQ(Describe(At(Shot(), 89, 205)), Describe(face));

    Release();
    ASSERT_TRUE(ShowsSoon(252, 286, Green)) << "the disk was not dropped on Y";
    const QImage shot = Shot();
    ExpectDisk(shot, {238, 283, 266, 290});
    for (int i = 0; i < 4; ++i)
        ExpectDisk(shot, FiveDisksOnX[i]);
    EXPECT_EQ(Describe(At(shot, 80, 250)), Describe(face)) << "X's old top place";
    EXPECT_EQ(Describe(At(shot, 252, 205)), Describe(face)) << "the hovering disk stayed on the screen";

    // Exit works in the middle of a game.
    ExitThroughMenu();
}

TEST_F(EndToEnd, OneDiskGameTypedInTheCountFieldEndsInVictory)
{
    const QRgb face = At(Shot(), 300, 100);
    // The count field lies in the tray box of the side panel.
    Xdo({"mousemove", "--sync", std::to_string(FSurfaceLeft + 672), std::to_string(FSurfaceTop + 136)});
    Xdo({"click", "1"});
    Xdo({"key", "ctrl+a"});
    Xdo({"type", "1"});
    Xdo({"key", "Return"});
    // The start's bottom disk covers both columns: the stack must go before the one disk counts as shown.
    ASSERT_TRUE(ShowsSoon(40, 286, face)) << "the five-disk stack is still shown";
    ASSERT_TRUE(ShowsSoon(80, 286, Green)) << "Enter in the count field did not start a one-disk game";
    QImage shot = Shot();
    ExpectDisk(shot, {66, 283, 94, 290});

    Press(30, 250);
    ASSERT_TRUE(ShowsSoon(80, 210, Green)) << "no disk lifted over X";
    MoveTo(320, 250);
    ASSERT_TRUE(ShowsSoon(370, 210, Green)) << "the carried disk did not follow to Z";
    Release();
    ASSERT_TRUE(ShowsSoon(370, 286, Green)) << "the disk was not dropped on Z";

    // The animation grows the text, then shakes it; wait until the board stands still.
    const QRect surface(FSurfaceLeft, FSurfaceTop, 530, SurfaceHeight);
    QImage last;
    std::string why;
    ASSERT_TRUE(VictoryTextComesToRest([&] { return Shot(); }, surface, 1, last, why))
        << "no large blue victory text came to rest from row 100 on: " << why;
    EXPECT_EQ(VictoryBlue(last, surface, 1, 0, 100), 0) << "the victory text starts at row 100";
    ExpectDisk(last, {356, 283, 384, 290});
    EXPECT_EQ(Describe(At(last, 70, 286)), Describe(face)) << "X should be empty";

    ExitThroughMenu();
}

}  // namespace

TEST_F(EndToEnd, AboutOpensCentredFromTheMenuAndClosesWithItsButton)
{
    ClickMenu(0);
    const std::string dialog = WaitForWindow({"--name", "^关于$"}, FProgram, 10s);
    ASSERT_FALSE(dialog.empty()) << "no About dialog appeared";
    std::map<std::string, int> g = WindowGeometry(dialog);
    EXPECT_EQ(g["WIDTH"], 351);
    EXPECT_EQ(g["HEIGHT"], 308);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_NEAR(g["X"] + 351 / 2, screen.center().x(), 1);
    EXPECT_NEAR(g["Y"] + 308 / 2, screen.center().y(), 1);

    // The main window takes no input meanwhile: a press on peg X lifts nothing.
    const QImage before = Shot();
    Press(89, 280);
    Release();
    EXPECT_EQ(Describe(At(Shot(), 80, 250)), Describe(At(before, 80, 250)));

    // The close button, 关闭, at (248, 272) and 75 x 25 inside the dialog.
    Xdo({"mousemove", "--sync", std::to_string(g["X"] + 248 + 37), std::to_string(g["Y"] + 272 + 12)});
    Xdo({"click", "1"});
    EXPECT_TRUE(PollUntil(
        [&] { return RunCommand({"xdotool", "search", "--onlyvisible", "--name", "^关于$"}).Output.empty(); }, 5s))
        << "the dialog is still open after a click on its button";
    ASSERT_TRUE(FProgram.Running());
    ExpectDisk(Shot(), FiveDisksOnX[4]);
    ExitThroughMenu();
}
