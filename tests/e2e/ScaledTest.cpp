// The built program on scaled displays: under Xvfb with the toolkit scaled by 2, 1.25 and 1.5, and natively on
// a headless weston at output scales 1 and 2 and at 1.25 and 1.5 by the toolkit; the board checked on screen
// shots at the display's own pixels.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "ProtocolLog.h"
#include "ScaledBoard.h"
#include "TitleBar.h"
#include "VictoryText.h"
#include "XSuite.h"

namespace {

using namespace std::chrono_literals;

const char* const TitlePattern = "^汉诺塔益智游戏\\(简洁版\\)$";

// ---------------------------------------------------------------------------------------------------------
// Under Xvfb with the toolkit scaled by 2: the program's window is twice its design size in device pixels,
// and xdotool's pointer works in device pixels.

class XScaled : public ::testing::Test {
protected:
    static constexpr int S = 2;

    static void SetUpTestSuite()
    {
        // A screen twice the usual size in device pixels, so the doubled window fits on it.
        // This process takes screen shots at the server's own pixels; only the program is scaled.
        FSuite.Start("scaled_e2e_tests", "2560x1600x24");
    }

    static void TearDownTestSuite() { FSuite.Stop(); }

    void SetUp() override
    {
        ASSERT_TRUE(FSuite.Ready()) << "no X server for the test: " << FSuite.Error();
        setenv("QT_SCALE_FACTOR", "2", 1);
        std::string error;
        const bool started = FProgram.Start({ROVERORIRU_PROGRAM}, error);
        unsetenv("QT_SCALE_FACTOR");
        ASSERT_TRUE(started) << error;
        FWindow = WaitForWindow({"--name", TitlePattern}, FProgram, 20s);
        ASSERT_FALSE(FWindow.empty()) << "no main window appeared";
        ASSERT_TRUE(FProgram.Running());
        Xdo({"windowfocus", "--sync", FWindow});
        // The window may be mapped first and placed afterwards: wait until the board is where the window is.
        std::map<std::string, int> g;
        ASSERT_TRUE(PollUntil(
            [&] {
                g = WindowGeometry(FWindow);
                return BoardShowsAt(Shot(), S, g.at("X"), FSurfaceLeft, FSurfaceTop);
            },
            10s))
            << "the board never showed at the window's place";
        FWinX = g.at("X");
        FWinY = g.at("Y");
        FWinWidth = g.at("WIDTH");
        EXPECT_EQ(FSurfaceLeft, FWinX) << "the surface starts at the window's left edge";
        EXPECT_EQ(FWinWidth, S * 746) << "the window is twice its design width";
        EXPECT_EQ(FSurfaceTop + S * 337, FWinY + g.at("HEIGHT")) << "the surface fills the window's bottom rows";
    }

    void TearDown() override { FProgram.Stop(); }

    QImage Shot() const
    {
        return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    }

    // The pointer at a logical point of the surface: the device pixel at the middle of its S x S block.
    void MoveTo(int x, int y) const
    {
        Xdo({"mousemove", "--sync", std::to_string(FSurfaceLeft + S * x + S / 2),
             std::to_string(FSurfaceTop + S * y + S / 2)});
    }

    QRgb At(const QImage& shot, int dx, int dy) const { return shot.pixel(FSurfaceLeft + dx, FSurfaceTop + dy); }

    bool ShowsSoon(int x, int y, QRgb colour) const
    {
        return PollUntil([&] { return At(Shot(), S * x, S * y) == colour; }, 5s);
    }

    // Clicks an item of the menu bar (0: About, 1: Exit), found as runs of text columns in the bar.
    void ClickMenu(std::size_t index)
    {
        const QRect bar(QPoint(FWinX, FWinY + 2), QPoint(FWinX + FWinWidth - 1, FSurfaceTop - 3));
        const auto items = MenuItems(Shot(), bar, 5 * S);
        ASSERT_EQ(items.size(), 2u) << "the menu bar should show two items";
        Xdo({"mousemove", "--sync", std::to_string((items[index].first + items[index].second) / 2),
             std::to_string((FWinY + FSurfaceTop) / 2)});
        Xdo({"click", "1"});
    }

    void ExitThroughMenu()
    {
        ClickMenu(1);
        int status = 0;
        // Slow in a sanitizer build on a loaded machine: the leak check at exit, and a victory text that may still
        // be drawn, whose end the click waits for.
        ASSERT_TRUE(FProgram.WaitExit(30s, status)) << "the program still runs 30 s after Exit in the menu";
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }

    static TXSuite FSuite;

    TChild FProgram;
    std::string FWindow;
    int FWinX = 0, FWinY = 0, FWinWidth = 0;
    int FSurfaceLeft = 0, FSurfaceTop = 0;
};

TXSuite XScaled::FSuite;

TEST_F(XScaled, StartPositionLiesOnWholeDevicePixelsWithSharpLabels)
{
    ExpectStartPosition(Shot(), S);
}

TEST_F(XScaled, MousePlayToVictoryWithASharpVictoryText)
{
    // A one-disk game typed into the count field, then the disk carried from X to Z.
    Xdo({"mousemove", "--sync", std::to_string(FSurfaceLeft + S * 672), std::to_string(FSurfaceTop + S * 136)});
    Xdo({"click", "1"});
    Xdo({"key", "ctrl+a"});
    Xdo({"type", "1"});
    Xdo({"key", "Return"});
    ASSERT_TRUE(ShowsSoon(80, 286, Green)) << "Enter in the count field did not start a one-disk game";
    const QRgb face = At(Shot(), S * 300, S * 100);

    MoveTo(30, 250);
    Xdo({"mousedown", "1"});
    ASSERT_TRUE(ShowsSoon(80, 210, Green)) << "no disk lifted over X";
    MoveTo(320, 250);
    ASSERT_TRUE(ShowsSoon(370, 210, Green)) << "the carried disk did not follow to Z";
    {
        // The carried disk over Z, (356, 207, 384, 214), on whole device pixels.
        const QImage shot = Shot();
        TScaledBoard(shot, S, FSurfaceLeft, FSurfaceTop).ExpectDisk({356, 207, 384, 214}, face);
    }
    Xdo({"mouseup", "1"});
    ASSERT_TRUE(ShowsSoon(370, 286, Green)) << "the disk was not dropped on Z";

    QImage last;
    std::string why;
    ASSERT_TRUE(VictoryTextComesToRest([&] { return Shot(); }, QRect(FSurfaceLeft, FSurfaceTop, S * 530, S * 337), S,
                                       last, why))
        << "no large blue victory text came to rest: " << why;
    TScaledBoard board(last, S, FSurfaceLeft, FSurfaceTop);
    const int mixed = board.MixedBlocks(QRect(120, 100, 220, 110));
    EXPECT_GT(mixed, 100) << "the victory text is an enlarged picture";
    for (int y = 0; y < S * 100; ++y)
        ASSERT_NE(At(last, S * 237, y), Blue) << "blue above row 100 at device row " << y;
    ExitThroughMenu();
}

TEST_F(XScaled, AboutShowsASharpIconAndClosesWithItsButton)
{
    ClickMenu(0);
    const std::string dialog = WaitForWindow({"--name", "^关于$"}, FProgram, 10s);
    ASSERT_FALSE(dialog.empty()) << "no About dialog appeared";
    const auto g = WindowGeometry(dialog);
    EXPECT_EQ(g.at("WIDTH"), S * 351);
    EXPECT_EQ(g.at("HEIGHT"), S * 308);

    // The icon at (136, 8), 32 x 32: its pole, columns 15 and 16 of the picture, is 2 S device pixels wide
    // with nothing blended at its edges.
    QImage shot;
    const int row = g.at("Y") + S * (8 + 6);
    const int left = g.at("X") + S * 136;
    ASSERT_TRUE(PollUntil(
        [&] {
            shot = Shot();
            return shot.pixel(left + S * 15, row) == Black;
        },
        5s))
        << "no icon in the dialog";
    for (int x = left + S * 13; x < left + S * 19; ++x) {
        const bool pole = x >= left + S * 15 && x < left + S * 17;
        if (pole)
            EXPECT_EQ(Describe(shot.pixel(x, row)), Describe(Black)) << "icon column " << x - left;
        else
            EXPECT_NE(Describe(shot.pixel(x, row)), Describe(Black)) << "icon column " << x - left;
    }
    Xdo({"mousemove", "--sync", std::to_string(g.at("X") + S * (248 + 37)), std::to_string(g.at("Y") + S * (272 + 12))});
    Xdo({"click", "1"});
    EXPECT_TRUE(PollUntil(
        [&] { return RunCommand({"xdotool", "search", "--onlyvisible", "--name", "^关于$"}).Output.empty(); }, 5s))
        << "the dialog is still open after a click on its button";
    ExitThroughMenu();
}

// ---------------------------------------------------------------------------------------------------------
// Under Xvfb with the toolkit scaled by 1.25 and 1.5, where a logical pixel is not a whole number of device
// pixels.

class XFractional : public ::testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite() { FSuite.Start("scaled_e2e_tests", "1920x1200x24"); }
    static void TearDownTestSuite() { FSuite.Stop(); }
    void TearDown() override { FProgram.Stop(); }

    static TXSuite FSuite;
    TChild FProgram;
};

TXSuite XFractional::FSuite;

TEST_P(XFractional, StartPositionHasEvenLines)
{
    ASSERT_TRUE(FSuite.Ready()) << "no X server for the test: " << FSuite.Error();
    setenv("QT_SCALE_FACTOR", GetParam(), 1);
    std::string error;
    const bool started = FProgram.Start({ROVERORIRU_PROGRAM}, error);
    unsetenv("QT_SCALE_FACTOR");
    ASSERT_TRUE(started) << error;
    ASSERT_FALSE(WaitForWindow({"--name", TitlePattern}, FProgram, 20s).empty()) << "no main window appeared";
    QImage shot;
    ASSERT_TRUE(PollUntil(
        [&] {
            shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
            return TScaledBoard(shot, 1).Locate();
        },
        10s, 100ms))
        << "no board on the screen";
    ExpectEvenLines(shot, std::atof(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Ratios, XFractional, ::testing::Values("1.25", "1.5"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param[2] == '2' ? "OneAndAQuarter" : "OneAndAHalf");
                         });

// ---------------------------------------------------------------------------------------------------------
// Natively on a headless weston: the toolkit's Wayland plugin, the compositor's output scale as the device
// pixel ratio. The headless compositor has no input devices, so these cases watch; mouse play is driven under X.

class Wayland : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        // Above 2 the parameter is a toolkit scale in percent on a scale-1 output.
        const bool percent = GetParam() > 2;
        std::string error;
        ASSERT_TRUE(FServer.Start(percent ? 1 : GetParam(), error)) << error;
        setenv("WAYLAND_DISPLAY", FServer.Socket().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "wayland", 1);
        unsetenv("DISPLAY");
        if (percent)
            setenv("QT_SCALE_FACTOR", std::to_string(GetParam() / 100.0).c_str(), 1);
        // With its protocol log, in weston's runtime directory, which goes with it.
        FLog = FServer.RuntimeDir() + "/program.log";
        const bool started = FProgram.Start({"env", "WAYLAND_DEBUG=client", "sh", "-c", "exec \"$0\" 2>\"$1\"",
                                             ROVERORIRU_PROGRAM, FLog},
                                            error);
        unsetenv("QT_SCALE_FACTOR");
        ASSERT_TRUE(started) << error;
    }

    void TearDown() override
    {
        FProgram.Stop();
        if (!FLastShot.empty())
            unlink(FLastShot.c_str());
    }

    // The board showed its picture on a subsurface of its own, never taken off.
    void ExpectOwnSurface() const
    {
        const TOwnSurfaceLog own = ReadOwnSurfaceLog(ReadWholeFile(FLog));
        EXPECT_EQ(own.Made, 1) << "the board is not on a subsurface of its own";
        EXPECT_GE(own.Shown, 1) << "no picture was committed on the board's own surface";
        EXPECT_EQ(own.Hidden, 0) << "the board's own surface was taken off";
        EXPECT_TRUE(own.ShowsNow);
    }

    QImage Shot()
    {
        if (!FLastShot.empty())
            unlink(FLastShot.c_str());
        std::string error;
        FLastShot = FServer.Screenshot(error);
        EXPECT_FALSE(FLastShot.empty()) << error;
        return QImage(QString::fromStdString(FLastShot)).convertToFormat(QImage::Format_RGB32);
    }

    TWaylandServer FServer;
    TChild FProgram;
    std::string FLastShot;
    std::string FLog;
};

TEST_P(Wayland, WindowShowsTheStartPositionOnWholeDevicePixels)
{
    const int scale = GetParam();
    QImage shot;
    ASSERT_TRUE(PollUntil(
        [&] {
            shot = Shot();
            return !FProgram.Running() || TScaledBoard(shot, scale).Locate();
        },
        30s, 250ms))
        << "no board appeared on the compositor's screen";
    ASSERT_TRUE(FProgram.Running()) << "the program ended on Wayland";
    EXPECT_EQ(shot.width(), 1280 * scale) << "the screen shot is at the output's own pixels";
    ExpectStartPosition(shot, scale);
    ExpectOwnSurface();
    // weston leaves the window's frame to the program, and the toolkit draws it in the window's shared memory:
    // the title bar with its three buttons stands above the menu bar, and nothing of GL is loaded for it (Qt 6.4
    // would load it to ask whether the window may draw a frame, but for the program's own buffer integration).
    TScaledBoard board(shot, scale);
    ASSERT_TRUE(board.Locate());
    const int insideRight = board.Left() + scale * 746 - 1;
    const int crossing = TitleBarCloseCrossing(shot, insideRight, board.Top() - scale * 3, scale);
    const auto glyphs = TitleBarGlyphs(shot, insideRight, crossing + scale * 15 - (scale - 1), scale);
    std::printf("[ scale %d ] title bar, pixels of close, maximise, minimise: %d, %d, %d\n", scale, glyphs[0],
                glyphs[1], glyphs[2]);
    // A glyph is a thin figure on the bar's face; a place filled with another colour is no button.
    for (const int pixels : glyphs) {
        EXPECT_GE(pixels, 10 * scale * scale) << "a button is missing from the window's title bar";
        EXPECT_LE(pixels, 100 * scale * scale) << "no title bar: its buttons' places are not on a face of their own";
    }
    const std::vector<std::string> gl = GlLibrariesMapped(FProgram.Pid());
    std::string list;
    for (const std::string& path : gl)
        list += "\n  " + path;
    EXPECT_TRUE(gl.empty()) << "GL libraries mapped into the program:" << list;
}

INSTANTIATE_TEST_SUITE_P(Scales, Wayland, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) { return "Scale" + std::to_string(info.param); });

// A scale-1 output with the toolkit scaled by 1.25 and 1.5: what a fractional desktop gets from Qt 6.4, which
// has no fractional-scale protocol, when QT_SCALE_FACTOR asks for it.
class WaylandFractional : public Wayland {};

TEST_P(WaylandFractional, StartPositionHasEvenLines)
{
    QImage shot;
    ASSERT_TRUE(PollUntil(
        [&] {
            shot = Shot();
            return !FProgram.Running() || TScaledBoard(shot, 1).Locate();
        },
        30s, 250ms))
        << "no board appeared on the compositor's screen";
    ASSERT_TRUE(FProgram.Running()) << "the program ended on Wayland";
    ExpectEvenLines(shot, GetParam() / 100.0);
    // The toolkit's scaling leaves the window's buffers at the output's whole scale.
    ExpectOwnSurface();
}

INSTANTIATE_TEST_SUITE_P(Ratios, WaylandFractional, ::testing::Values(125, 150),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 125 ? "OneAndAQuarter" : "OneAndAHalf");
                         });

}  // namespace
