// The built program under a real window manager (openbox on an X server of the suite's own): the windows'
// outer frames where the design puts them, measured from the frame extents the window manager publishes.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <cstdlib>

#include "XSuite.h"

namespace {

using namespace std::chrono_literals;

const char* const TitlePattern = "^汉诺塔益智游戏\\(简洁版\\)$";
constexpr int SurfaceHeight = 337;

class WindowManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ClearLocaleEnvironment();
        FSuite.Start("wm_e2e_tests", "1920x1080x24");
        if (!FSuite.Ready())
            return;
        std::string error;
        if (!FWindowManager.Start({"openbox"}, error)) {
            FWindowManagerError = error + " (make test installs openbox)";
            return;
        }
        // A window manager announces itself on the root window once it manages the screen.
        if (!PollUntil(
                [] {
                    return RunCommand({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).Output.find("window id") !=
                               std::string::npos ||
                           !FWindowManager.Running();
                },
                10s) ||
            !FWindowManager.Running())
            FWindowManagerError = "openbox did not take over the screen (xprop comes with x11-utils)";
    }

    static void TearDownTestSuite()
    {
        FWindowManager.Stop();
        FSuite.Stop();
    }

    void SetUp() override
    {
        ASSERT_TRUE(FSuite.Ready()) << "no X server for the test: " << FSuite.Error();
        ASSERT_TRUE(FWindowManagerError.empty()) << FWindowManagerError;
        std::string error;
        ASSERT_TRUE(FProgram.Start({ROVERORIRU_PROGRAM}, error)) << error;
        FWindow = WaitForWindow({"--name", TitlePattern}, FProgram, 20s);
        ASSERT_FALSE(FWindow.empty()) << "the main window never showed";
        ASSERT_TRUE(PollUntil([&] { return (FMain = Measure(FWindow)).Framed; }, 10s))
            << "openbox never framed the main window: " << FMain;
    }

    void TearDown() override { FProgram.Stop(); }

    void Click(int x, int y) const
    {
        ASSERT_EQ(RunCommand({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y)}).ExitCode, 0);
        ASSERT_EQ(RunCommand({"xdotool", "click", "1"}).ExitCode, 0);
    }

    static TXSuite FSuite;
    static TChild FWindowManager;
    static std::string FWindowManagerError;

    TChild FProgram;
    std::string FWindow;
    TFramedWindow FMain;
};

TXSuite WindowManagerTest::FSuite;
TChild WindowManagerTest::FWindowManager;
std::string WindowManagerTest::FWindowManagerError;

TEST_F(WindowManagerTest, TheMainFrameOpensWhereDesignedAndTheAboutFrameCentredOnTheDesktop)
{
    // The main window opens where it was designed, its frame's top left corner at (304, 174).
    EXPECT_EQ(FMain.Frame().topLeft(), QPoint(304, 174)) << FMain;

    // About is the first item of the menu bar, which fills the inside above the drawing surface.
    const QRect bar(FMain.Inside.left(), FMain.Inside.top() + 2, FMain.Inside.width(),
                    FMain.Inside.height() - SurfaceHeight - 4);
    // A window just framed need not be painted yet: the menu bar is awaited.
    decltype(MenuItems(QImage(), bar, 5)) items;
    PollUntil(
        [&] {
            const QImage shot =
                QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
            items = MenuItems(shot, bar, 5);
            return items.size() == 2;
        },
        10s, 100ms);
    ASSERT_EQ(items.size(), 2u) << "the menu bar should show two items";
    Click((items[0].first + items[0].second) / 2, bar.center().y());
    const std::string dialog = WaitForWindow({"--name", "^关于$"}, FProgram, 10s);
    ASSERT_FALSE(dialog.empty()) << "no About dialog appeared";

    // Centred: the frame's middle on the screen's middle, within the pixel that halving an odd size loses.
    const QPoint screen(960, 540);
    TFramedWindow about;
    const auto centred = [&] {
        about = Measure(dialog);
        const QRect f = about.Frame();
        const int twiceX = 2 * f.x() + f.width();
        const int twiceY = 2 * f.y() + f.height();
        return about.Framed && std::abs(twiceX - 2 * screen.x()) <= 2 && std::abs(twiceY - 2 * screen.y()) <= 2;
    };
    EXPECT_TRUE(PollUntil(centred, 5s)) << "the About frame is not centred on the 1920x1080 screen: " << about;
    EXPECT_EQ(about.Inside.size(), QSize(351, 308)) << about;
    EXPECT_GT(about.Top, 0) << "openbox gives the dialog a title bar";

    // The close button, 关闭, at (248, 272) and 75 x 25 inside the dialog.
    Click(about.Inside.x() + 248 + 37, about.Inside.y() + 272 + 12);
    EXPECT_TRUE(PollUntil(
        [&] { return RunCommand({"xdotool", "search", "--onlyvisible", "--name", "^关于$"}).Output.empty(); }, 5s))
        << "the dialog is still open after a click on its button";
}

}  // namespace
