// The board's own surface on a headless weston that stops answering: every showing returns (at once, once a wait
// has run out), a change that did not reach the surface is kept, and when weston answers again the surface shows
// the whole latest picture, on the screen as on the canvas.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "Processes.h"
#include "canvas/Subsurface.h"
#include "canvas/WaylandConnection.h"

namespace {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

TWaylandServer* Server = nullptr;

const QRgb Magenta = qRgb(255, 0, 255);
// Where the subsurface stands in the window, and its size.
const QPoint Offset(10, 12);
const QSize PictureSize(200, 100);

// One window for the suite: a window closed on weston fades out and would be found again in the next shots.
class OwnSurface : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        FWindow = new QWidget;
        // The window's face, in a colour the picture never has, marks where the window lies on the screen.
        QPalette magenta = FWindow->palette();
        magenta.setColor(QPalette::Window, QColor(Magenta));
        FWindow->setPalette(magenta);
        FWindow->setAutoFillBackground(true);
        // No frame of the toolkit's round it: the window's surface starts at its inside.
        FWindow->setWindowFlag(Qt::FramelessWindowHint);
        FWindow->resize(300, 200);
        FWindow->show();
        if (!QTest::qWaitForWindowExposed(FWindow))
            return;
        QWindow* handle = FWindow->windowHandle();
        FConnection = TWaylandConnection::Of(handle, TClock::now() + 10s).release();
        if (!FConnection || !FConnection->Answered() || !FConnection->Offers())
            return;
        FSurface = TSubsurface::Over(*FConnection, handle).release();
        if (!FSurface)
            return;
        FSurface->Place(Offset, 1);
        FPicture = QImage(PictureSize, QImage::Format_RGB32);
        FPicture.fill(qRgb(0, 0, 128));
        FSurface->Show(FPicture, FPicture.rect(), {});
    }

    static void TearDownTestSuite()
    {
        delete FSurface;
        delete FConnection;
        delete FWindow;
    }

    void SetUp() override
    {
        ASSERT_TRUE(FConnection && FSurface) << "weston did not offer a compositor, subcompositor and shared memory";
        // The window's first picture, then the subsurface over it.
        ASSERT_TRUE(PollUntil([&] { return FindWindow(); }, 10s, 100ms)) << "the window is not on the screen";
        ASSERT_TRUE(PollUntil([&] { return Wrong(Shot()).isEmpty(); }, 10s, 100ms))
            << "the picture is not on the screen: " << Wrong(Shot()).toStdString();
    }

    void TearDown() override { Server->Continue(); }

    static QImage Shot()
    {
        std::string error;
        const std::string path = Server->Screenshot(error);
        EXPECT_FALSE(path.empty()) << error;
        QImage shot(QString::fromStdString(path));
        std::remove(path.c_str());
        return shot.convertToFormat(QImage::Format_RGB32);
    }

    // The window's top left corner on the screen: the first magenta pixel.
    static bool FindWindow()
    {
        const QImage shot = Shot();
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixel(x, y) == Magenta) {
                    FCorner = QPoint(x, y);
                    return true;
                }
        return false;
    }

    // Where the screen differs from what it should show at the subsurface's place: the picture, or the window's
    // face when hidden; empty when it shows it exactly.
    static QString Wrong(const QImage& shot, bool hidden = false)
    {
        int wrong = 0;
        QPoint first;
        for (int y = 0; y < PictureSize.height(); ++y)
            for (int x = 0; x < PictureSize.width(); ++x) {
                const QPoint at = FCorner + Offset + QPoint(x, y);
                const QRgb want = hidden ? Magenta : FPicture.pixel(x, y);
                if (!shot.rect().contains(at) || shot.pixel(at) != want) {
                    if (wrong++ == 0)
                        first = QPoint(x, y);
                }
            }
        if (wrong == 0)
            return {};
        return QString("%1 pixels, the first at (%2, %3)").arg(wrong).arg(first.x()).arg(first.y());
    }

    // A change of the picture: a bar of its own colour at column 4 i, lower in each test.
    static QRect Change(int i)
    {
        const QRect bar(4 * i, 10 + i % 7 + 20 * FTest, 3, 20);
        for (int y = bar.top(); y <= bar.bottom(); ++y)
            for (int x = bar.left(); x <= bar.right(); ++x)
                FPicture.setPixel(x, y, qRgb(40 + 4 * i, 200, 255 - 3 * i));
        return bar;
    }

    // Shows changes while weston is stopped, until one does not reach the surface and a few after it; notes what
    // each showing cost. Expects every showing after the first that fails to fail too, without waiting.
    void ShowChangesWhileStopped()
    {
        ++FTest;
        Server->Stop();
        bool failed = false;
        int shown = 0;
        std::string costs;
        for (int i = 0; i < 40 && (!failed || i < shown + 10); ++i) {
            const QRect bar = Change(i);
            const auto started = TClock::now();
            const bool reached = FSurface->Show(FPicture, bar, {});
            const auto took = std::chrono::duration_cast<std::chrono::microseconds>(TClock::now() - started);
            costs += " " + std::to_string(took.count());
            if (failed) {
                EXPECT_FALSE(reached) << "change " << i << " reached the surface of a stopped compositor";
            }
            if (!reached && !failed) {
                failed = true;
                shown = i;
            }
        }
        std::cout << "[ stopped ] showings, us each:" << costs << "\n";
        EXPECT_TRUE(failed) << "every change reached the surface of a stopped compositor";
        EXPECT_GE(shown, 2) << "a showing failed while free buffers were left";
    }

    // Shows the picture again until it reaches the surface, as the next changes of the board would.
    void ShowAgain()
    {
        EXPECT_TRUE(PollUntil([&] { return FSurface->Show(FPicture, QRegion(), {}); }, 10s, 10ms))
            << "the surface never showed again after the compositor went on";
    }

    static QWidget* FWindow;
    static TWaylandConnection* FConnection;
    static TSubsurface* FSurface;
    static QImage FPicture;
    static QPoint FCorner;
    static int FTest;
};

QWidget* OwnSurface::FWindow = nullptr;
TWaylandConnection* OwnSurface::FConnection = nullptr;
TSubsurface* OwnSurface::FSurface = nullptr;
QImage OwnSurface::FPicture;
QPoint OwnSurface::FCorner;
int OwnSurface::FTest = 0;

TEST_F(OwnSurface, ChangesNotShownWhileTheCompositorStoodStillAreShownOnceItGoesOn)
{
    ShowChangesWhileStopped();
    Server->Continue();
    ShowAgain();
    QString wrong;
    EXPECT_TRUE(PollUntil(
        [&] {
            wrong = Wrong(Shot());
            return wrong.isEmpty();
        },
        10s, 100ms))
        << "the screen lacks changes: " << wrong.toStdString();
}

TEST_F(OwnSurface, HiddenItShowsTheWindowBelowUntilItShowsTheWholePictureAgain)
{
    ShowChangesWhileStopped();
    FSurface->Hide();
    EXPECT_FALSE(FSurface->Shown());
    Server->Continue();
    QString wrong;
    EXPECT_TRUE(PollUntil(
        [&] {
            wrong = Wrong(Shot(), true);
            return wrong.isEmpty();
        },
        10s, 100ms))
        << "the hidden surface still covers the window: " << wrong.toStdString();
    ShowAgain();
    EXPECT_TRUE(FSurface->Shown());
    EXPECT_TRUE(PollUntil(
        [&] {
            wrong = Wrong(Shot());
            return wrong.isEmpty();
        },
        10s, 100ms))
        << "shown again, the surface lacks part of the picture: " << wrong.toStdString();
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    TWaylandServer server;
    std::string error;
    if (!server.Start(1, error)) {
        std::cerr << "weston did not start: " << error << "\n";
        return 1;
    }
    Server = &server;
    setenv("WAYLAND_DISPLAY", server.Socket().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "wayland", 1);
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    Server = nullptr;
    return result;
}
