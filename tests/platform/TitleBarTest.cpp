// The program's own title bar: the frame it gives a window, its title, its close button and its clicks.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QTest>

#include "platform/Colors.h"
#include "platform/TitleBar.h"

namespace {

// Pixels of the bar's middle, between the button's places on either side, that differ from its face.
int TitlePixels(TTitleBar& bar)
{
    // The grab paints the bar afresh, off the screen. RGB32 makes every pixel opaque, as
    // QColor::rgb() is, so the two compare as plain numbers.
    const QImage image = bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb face = ColorToQColor(clBtnFace).rgb();
    int count = 0;
    // In a bar 200 wide, at scale 1, this covers columns 40 to 159 and leaves out the two rows at
    // top and bottom.
    for (int y = 2; y < TTitleBar::Height - 2; ++y)
        for (int x = 40; x < image.width() - 40; ++x)
            if (image.pixel(x, y) != face)
                ++count;
    return count;
}

// Gives each test a shown window, framed round a client of 200 by 120. The window is a plain
// member and owns the client as its child, so the raw pointer needs no delete.
class TitleBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Client = new QWidget(&Window);
        Client->setFixedSize(200, 120);
        Bar = TTitleBar::Frame(&Window, Client);
        Window.show();
        // A fatal failure here keeps the test's body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
    }

    QWidget Window{nullptr, Qt::Dialog | Qt::FramelessWindowHint};
    QWidget* Client = nullptr;
    TTitleBar* Bar = nullptr;
};

TEST_F(TitleBarTest, FramesTheClientWithABorderAndTheBarAboveItWithoutChangingItsSize)
{
    const int b = TTitleBar::Border;
    // The border counts on both sides in each direction, the bar only once, in the height.
    EXPECT_EQ(Window.size(), QSize(200 + 2 * b, 120 + TTitleBar::Height + 2 * b));
    EXPECT_EQ(Window.minimumSize(), Window.maximumSize()) << "the window keeps one size";
    EXPECT_EQ(Client->geometry(), QRect(b, b + TTitleBar::Height, 200, 120));
    EXPECT_EQ(Bar->geometry(), QRect(b, b, 200, TTitleBar::Height));

    // The border stands apart from the bar's face all round.
    const QImage image = Window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb border = ColorToQColor(clBtnShadow).rgb();
    for (const QPoint p : {QPoint(0, 0), QPoint(100, 0), QPoint(0, 80), QPoint(Window.width() - 1, 80),
                           QPoint(100, Window.height() - 1)})
        EXPECT_EQ(image.pixel(p), border) << "at " << p.x() << "," << p.y();
    // Without this, a window painted wholly in the border's colour would pass.
    EXPECT_NE(image.pixel(100, b + 5), border) << "the bar's face";
}

TEST_F(TitleBarTest, ShowsTheWindowsTitleAsItChanges)
{
    // Zero here shows that the later counts come from the title alone.
    EXPECT_EQ(TitlePixels(*Bar), 0) << "no title yet";
    Window.setWindowTitle(QStringLiteral("About"));
    QCoreApplication::processEvents();
    const int about = TitlePixels(*Bar);
    EXPECT_GT(about, 20);
    Window.setWindowTitle(QStringLiteral("A much longer title"));
    QCoreApplication::processEvents();
    // More pixels than before, not just some: a bar still showing the first title would fail.
    EXPECT_GT(TitlePixels(*Bar), about);
}

TEST_F(TitleBarTest, ItsButtonClosesTheWindowAndIsReachedByNoKey)
{
    QAbstractButton* close = Bar->CloseButton();
    EXPECT_EQ(close->focusPolicy(), Qt::NoFocus);
    // The mapped point is one past the button's last column, so three pixels stay free before the
    // border.
    EXPECT_EQ(close->mapTo(&Window, QPoint(close->width(), 0)).x(), Window.width() - TTitleBar::Border - 3)
        << "at the bar's right end";
    QTest::mouseClick(close, Qt::LeftButton);
    // Closing hides the window; the fixture still destroys it.
    EXPECT_FALSE(Window.isVisible());
}

TEST_F(TitleBarTest, ADoubleClickOnTheBarLeavesTheWindowAsItWas)
{
    const Qt::WindowStates before = Window.windowState();
    const QRect place = Window.geometry();
    // In the bar's own coordinates, well left of the close button.
    QTest::mouseDClick(Bar, Qt::LeftButton, Qt::NoModifier, QPoint(60, TTitleBar::Height / 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(Window.windowState(), before);
    EXPECT_EQ(Window.geometry(), place);
    EXPECT_TRUE(Window.isVisible());
}

}  // namespace
