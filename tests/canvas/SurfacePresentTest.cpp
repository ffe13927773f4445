// The drawing surface on a display scaled by the toolkit (QT_SCALE_FACTOR): after every change presented outside
// the paint cycle, the window's pixels show the canvas's picture exactly, at fractional scales too.
#include <gtest/gtest.h>

#include <QPalette>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include "canvas/PaintBox.h"
#include "platform/Colors.h"

namespace {

// A board-like picture in which one disk stands at x and one line at column c.
void Draw(TCanvas& c, int x, int column)
{
    c.Pen.Color = clBlack;
    c.Pen.Width = 1;
    c.Brush.Color = clSilver;
    c.Rectangle(0, 0, c.Width(), c.Height());
    c.Pen.Width = 3;
    c.MoveTo(column, 40);
    c.LineTo(column, 200);
    c.MoveTo(10, 201);
    c.LineTo(360, 201);
    c.Pen.Width = 1;
    c.Brush.Color = clGreen;
    c.RoundRect(x, 150, x + 52, 157, 5, 5);
    c.RoundRect(x / 2 + 7, 160, x / 2 + 35, 167, 5, 5);
    c.Brush.Color = clSilver;
    c.Font.Size = 10;
    c.Font.Style = fsBold;
    c.TextOut(x + 20, 206, QStringLiteral("X"));
}

TEST(SurfacePresentTest, TheWindowShowsTheCanvasAfterEveryChange)
{
    QWidget window;
    window.resize(400, 300);
    // The window's own face, in a colour the picture never has, marks where the window lies on the screen.
    QPalette magenta = window.palette();
    magenta.setColor(QPalette::Window, QColor(255, 0, 255));
    window.setPalette(magenta);
    window.setAutoFillBackground(true);
    TPaintBox box(&window);
    // An odd place in the window, as under a menu bar, so the surface's origin falls between device pixels.
    box.SetBounds(0, 23, 377, 250);
    int x = 11, column = 90;
    box.OnPaint = [&](TObject*) { Draw(box.Canvas, x, column); };
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const qreal ratio = box.devicePixelRatioF();
    ASSERT_EQ(box.Canvas.Ratio(), ratio);
    const auto screenShot = [&] {
        QCoreApplication::processEvents();
        return window.screen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    };
    QPoint corner(-1, -1);
    {
        const QImage shot = screenShot();
        for (int y = 0; y < shot.height() && corner.y() < 0; ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixel(x, y) == qRgb(255, 0, 255)) {
                    corner = QPoint(x, y);
                    break;
                }
    }
    ASSERT_GE(corner.y(), 0) << "the window is not on the screen";
    const QPoint origin = corner + QPoint(0, qRound(23 * ratio));

    const auto expectShown = [&](const std::string& when) {
        const QImage shot = screenShot();
        const QImage& canvas = box.Canvas.Image();
        ASSERT_GE(shot.height(), origin.y() + canvas.height() - 1) << when;
        int wrong = 0;
        QPoint first;
        // The last row and column may fall outside the window's device pixels, by the toolkit's rounding.
        for (int y = 0; y < canvas.height() - 1; ++y)
            for (int dx = 0; dx < canvas.width() - 1; ++dx)
                if (shot.pixel(origin.x() + dx, origin.y() + y) != canvas.pixel(dx, y) && wrong++ == 0)
                    first = QPoint(dx, y);
        EXPECT_EQ(wrong, 0) << when << ": first wrong device pixel at " << first.x() << "," << first.y()
                            << " at ratio " << ratio;
    };
    expectShown("first showing");
    // Steps of one logical pixel put edges at every rounding a fractional ratio makes.
    for (int step = 1; step <= 24; ++step) {
        x += step % 3 == 0 ? -2 : 3;
        column += step % 2 == 0 ? 1 : -2;
        Draw(box.Canvas, x, column);
        box.Present();
        expectShown("after step " + std::to_string(step));
    }
}

}  // namespace
