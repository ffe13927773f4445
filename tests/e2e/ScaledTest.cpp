// The built program on scaled displays: under Xvfb with the toolkit scaled by 2, and natively on a headless
// weston at output scales 1 and 2; the board checked on screen shots at the display's own pixels.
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

#include "XSuite.h"

namespace {

using namespace std::chrono_literals;

const char* const TitlePattern = "^汉诺塔益智游戏\\(简洁版\\)$";

const QRgb Green = qRgb(0, 128, 0);
const QRgb Black = qRgb(0, 0, 0);
const QRgb Blue = qRgb(0, 0, 255);

struct TBox {
    int Left, Top, Right, Bottom;
};

// Five disks on X, bottom first, in the surface's logical pixels.
const TBox FiveDisksOnX[] = {
    {27, 283, 151, 290}, {39, 274, 139, 281}, {51, 265, 127, 272}, {63, 256, 115, 263}, {75, 247, 103, 254},
};
const int PoleCentres[] = {89, 252, 415};

std::string Describe(QRgb c)
{
    char text[32];
    std::snprintf(text, sizeof text, "(%d,%d,%d)", qRed(c), qGreen(c), qBlue(c));
    return text;
}

// The board in a screen shot taken at `scale` device pixels per logical pixel. The surface is found from
// the green of the disks: the topmost green row is the top disk's first row inside its outline, the leftmost
// green column the bottom disk's.
class TScaledBoard {
public:
    TScaledBoard(const QImage& shot, int scale) : FShot(shot), S(scale) {}
    // The surface where it is already known to be.
    TScaledBoard(const QImage& shot, int scale, int left, int top) : FShot(shot), S(scale), FLeft(left), FTop(top) {}

    bool Locate()
    {
        // The colour picker in the side panel shows green too, but right of the disks.
        int left = FShot.width(), top = FShot.height();
        for (int y = 0; y < FShot.height(); ++y)
            for (int x = 0; x < FShot.width(); ++x)
                if (FShot.pixel(x, y) == Green)
                    left = std::min(left, x);
        if (left == FShot.width())
            return false;
        const int right = std::min(FShot.width(), left + S * 120);
        for (int y = 0; y < FShot.height() && top == FShot.height(); ++y)
            for (int x = left; x < right; ++x)
                if (FShot.pixel(x, y) == Green) {
                    top = y;
                    break;
                }
        FLeft = left - S * (FiveDisksOnX[0].Left + 1);
        FTop = top - S * (FiveDisksOnX[4].Top + 1);
        return true;
    }

    // A device pixel of the surface, at device offsets from its origin.
    QRgb Device(int dx, int dy) const
    {
        const QPoint p(FLeft + dx, FTop + dy);
        return FShot.rect().contains(p) ? FShot.pixel(p) : qRgb(1, 2, 3);
    }
    int Left() const { return FLeft; }
    int Top() const { return FTop; }

    // Every device pixel of a disk: outlines exactly S pixels wide on each side, the fill inside, the corner
    // pixels cut, and the face colour just outside.
    void ExpectDisk(const TBox& d, QRgb face) const
    {
        const int l = S * d.Left, t = S * d.Top, r = S * d.Right, b = S * d.Bottom;  // r, b exclusive
        // The column is a quarter in, clear of the pole that shows above and below a stacked disk.
        const int cy = (t + b) / 2, cx = l + (r - l) / 4;
        for (int x = l - 1; x <= r; ++x) {
            const QRgb want = x < l || x >= r ? face : (x < l + S || x >= r - S) ? Black : Green;
            EXPECT_EQ(Describe(Device(x, cy)), Describe(want)) << "row " << cy << " column " << x << " of disk at "
                                                               << d.Left << "," << d.Top;
        }
        for (int y = t - 1; y <= b; ++y) {
            const QRgb want = y < t || y >= b ? face : (y < t + S || y >= b - S) ? Black : Green;
            EXPECT_EQ(Describe(Device(cx, y)), Describe(want)) << "column " << cx << " row " << y << " of disk at "
                                                               << d.Left << "," << d.Top;
        }
        EXPECT_EQ(Describe(Device(l, t)), Describe(face)) << "rounded corner of disk at " << d.Left << "," << d.Top;
    }

    // Poles and base lines are 3 logical pixels wide: 3 S device pixels, on the pixels the logical ones cover.
    void ExpectPegs(QRgb face) const
    {
        for (const int c : PoleCentres) {
            const int y = S * 235;  // above every disk of five
            for (int x = S * (c - 1) - 1; x <= S * (c + 2); ++x) {
                const bool on = x >= S * (c - 1) && x < S * (c + 2);
                EXPECT_EQ(Describe(Device(x, y)), Describe(on ? Black : face)) << "pole " << c << " column " << x;
            }
        }
        const int x = S * 240;  // under Y, between the pegs' disks
        for (int y = S * 291 - 1; y <= S * 294; ++y) {
            const bool on = y >= S * 291 && y < S * 294;
            EXPECT_EQ(Describe(Device(x, y)), Describe(on ? Black : face)) << "base line row " << y;
        }
    }

    // A text drawn at device resolution has edges inside the S x S blocks of a logical pixel; an enlarged
    // picture has none. Counts the blocks of the rectangle (logical) that are not of one colour.
    int MixedBlocks(const QRect& logical) const
    {
        int mixed = 0;
        for (int y = logical.top(); y <= logical.bottom(); ++y)
            for (int x = logical.left(); x <= logical.right(); ++x) {
                const QRgb first = Device(S * x, S * y);
                bool same = true;
                for (int dy = 0; dy < S && same; ++dy)
                    for (int dx = 0; dx < S && same; ++dx)
                        same = Device(S * x + dx, S * y + dy) == first;
                mixed += !same;
            }
        return mixed;
    }

    // Pixels of the rectangle (logical) in the given colour.
    int Count(const QRect& logical, QRgb colour) const
    {
        int n = 0;
        for (int y = S * logical.top(); y < S * (logical.bottom() + 1); ++y)
            for (int x = S * logical.left(); x < S * (logical.right() + 1); ++x)
                n += Device(x, y) == colour;
        return n;
    }

private:
    const QImage& FShot;
    int S;
    int FLeft = 0, FTop = 0;
};

// The start position, pixel for pixel at the display's resolution.
void ExpectStartPosition(const QImage& shot, int scale)
{
    TScaledBoard board(shot, scale);
    ASSERT_TRUE(board.Locate()) << "no green disk on the screen";
    const QRgb face = board.Device(scale * 300, scale * 100);
    EXPECT_NE(face, Green);
    EXPECT_NE(face, Black);
    for (const TBox& d : FiveDisksOnX)
        board.ExpectDisk(d, face);
    board.ExpectPegs(face);
    // The labels X, Y and Z lie under their poles, from row 297, 13 logical pixels high.
    for (const int c : PoleCentres) {
        const QRect label(c - 6, 297, 12, 14);
        EXPECT_GT(board.Count(label, Black), 4 * scale * scale) << "no label under the pole at " << c;
        if (scale > 1) {
            EXPECT_GT(board.MixedBlocks(label), 4) << "the label under " << c << " is an enlarged picture";
        }
    }
}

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
                const QImage shot = Shot();
                TScaledBoard board(shot, S);
                if (!board.Locate() || board.Left() != g.at("X"))
                    return false;
                FSurfaceLeft = board.Left();
                FSurfaceTop = board.Top();
                return true;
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

    void Xdo(std::vector<std::string> args) const
    {
        args.insert(args.begin(), "xdotool");
        const TCommandResult r = RunCommand(args);
        ASSERT_TRUE(r.Started) << "cannot run xdotool (make test installs it)";
        ASSERT_EQ(r.ExitCode, 0) << args[1];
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
        ASSERT_TRUE(FProgram.WaitExit(5s, status)) << "the program still runs 5 s after Exit in the menu";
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

    QImage last = Shot();
    const auto blue = [&](const QImage& s) {
        int n = 0;
        for (int y = S * 100; y < S * 230; ++y)
            for (int x = 0; x < S * 340; ++x)
                n += At(s, x, y) == Blue;
        return n;
    };
    ASSERT_TRUE(PollUntil(
        [&] {
            const QImage now = Shot();
            const bool still = now == last;
            last = now;
            return still && blue(now) > 500 * S * S;
        },
        10s, 300ms))
        << "no large blue victory text came to rest";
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
    std::string dialog;
    ASSERT_TRUE(PollUntil(
        [&] {
            dialog = RunCommand({"xdotool", "search", "--onlyvisible", "--name", "^关于$"}).Output;
            return !dialog.empty();
        },
        10s))
        << "no About dialog appeared";
    dialog = dialog.substr(0, dialog.find('\n'));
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
// Natively on a headless weston: the toolkit's Wayland plugin, the compositor's output scale as the device
// pixel ratio. The headless compositor has no input devices, so these cases watch; mouse play is driven under X.

class Wayland : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(FServer.Start(GetParam(), error)) << error;
        setenv("WAYLAND_DISPLAY", FServer.Socket().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "wayland", 1);
        unsetenv("DISPLAY");
        ASSERT_TRUE(FProgram.Start({ROVERORIRU_PROGRAM}, error)) << error;
    }

    void TearDown() override
    {
        FProgram.Stop();
        if (!FLastShot.empty())
            unlink(FLastShot.c_str());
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
}

INSTANTIATE_TEST_SUITE_P(Scales, Wayland, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) { return "Scale" + std::to_string(info.param); });

}  // namespace
