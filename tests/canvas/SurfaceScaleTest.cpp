// The drawing surface on two screens of different scales: moved between them, it draws at each one's resolution.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include "canvas/PaintBox.h"
#include "platform/Colors.h"
#include "TwoScreens.h"

namespace {

// One window is moved from scale 1 to scale 2 and back. Each move must change the canvas's ratio,
// its image size and the device width of the drawn pole, while its logical size stays 300.
TEST(SurfaceScaleTest, FollowsItsWindowToAScreenOfAnotherScale)
{
    const auto [plain, doubled] = FindTwoScreens();
    ASSERT_TRUE(plain && doubled) << "the offscreen platform should show two screens (TwoScreens.json)";
    ASSERT_EQ(plain->devicePixelRatio(), 1);
    ASSERT_EQ(doubled->devicePixelRatio(), 2);

    QWidget window;
    window.resize(300, 200);
    TPaintBox box(&window);
    box.SetBounds(0, 0, 300, 200);
    int paints = 0;
    qreal paintedAt = 0;
    // The handler draws in logical pixels only, so any difference in device pixels comes from the
    // canvas's ratio.
    box.OnPaint = [&](TObject*) {
        ++paints;
        paintedAt = box.Canvas.Ratio();
        TCanvas& c = box.Canvas;
        c.Brush.Color = clGreen;
        c.Pen.Width = 1;
        c.Rectangle(0, 0, 300, 200);
        c.Pen.Width = 3;
        c.MoveTo(100, 10);
        c.LineTo(100, 190);
    };
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.windowHandle()->setScreen(plain);
    // The ratio alone does not prove a repaint, so the wait also asks that the last paint ran at
    // ratio 1.
    EXPECT_TRUE(QTest::qWaitFor([&] { return box.Canvas.Ratio() == 1 && paintedAt == 1; }, 5000));
    // A deep copy keeps this picture apart from later repaints, for the comparison at the end.
    const QImage first = box.Canvas.Image().copy();
    EXPECT_EQ(first.size(), QSize(300, 200));

    // The pole, three pixels wide, becomes six device pixels on the doubled screen.
    const auto poleWidth = [&] {
        // The middle row crosses the frame twice and the pole once: at ratio 2 that is 4 + 6 = 10
        // black pixels, and 10 - 4 leaves 6.
        const QImage& image = box.Canvas.Image();
        int n = 0;
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, image.height() / 2) == qRgb(0, 0, 0);
        return n - 2 * qRound(box.Canvas.Ratio());  // less the frame's two sides
    };
    EXPECT_EQ(poleWidth(), 3);

    // Taken before the move, so that only a paint after it ends the wait.
    const int before = paints;
    window.windowHandle()->setScreen(doubled);
    EXPECT_TRUE(QTest::qWaitFor([&] { return box.Canvas.Ratio() == 2 && paints > before; }, 5000))
        << "the surface still draws at ratio " << box.Canvas.Ratio();
    EXPECT_EQ(box.Canvas.Image().size(), QSize(600, 400));
    EXPECT_EQ(box.Canvas.Width(), 300);
    EXPECT_EQ(poleWidth(), 6);

    window.windowHandle()->setScreen(plain);
    EXPECT_TRUE(QTest::qWaitFor([&] { return box.Canvas.Ratio() == 1; }, 5000));
    EXPECT_EQ(box.Canvas.Image(), first) << "back on the plain screen the picture is the one it was";
}

}  // namespace
