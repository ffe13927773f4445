// The board drawn on the real canvas, checked at the exact pixels of the layout.
#include <gtest/gtest.h>

#include "MainfrmProbe.h"

namespace {

const QColor Black(0, 0, 0);
const QColor Green(0, 128, 0);

class DrawingTest : public ::testing::Test {
protected:
    // Expects a disk outlined in black on the rectangle (l, t, r, b), its four corner pixels cut,
    // filled with fill inside.
    void ExpectDisk(int l, int t, int r, int b, const QColor& fill)
    {
        SCOPED_TRACE(testing::Message() << "disk " << l << "," << t << "," << r << "," << b);
        EXPECT_EQ(w.Pixel(l + 1, t), Black);
        EXPECT_EQ(w.Pixel(r - 2, b - 1), Black);
        EXPECT_EQ(w.Pixel(l, t + 1), Black);
        EXPECT_EQ(w.Pixel(r - 1, b - 2), Black);
        EXPECT_EQ(w.Pixel(l + 1, t + 1), fill);
        EXPECT_EQ(w.Pixel(r - 2, b - 2), fill);
        EXPECT_NE(w.Pixel(l, t), Black);
        EXPECT_NE(w.Pixel(r, (t + b) / 2), Black);
        EXPECT_NE(w.Pixel(l + 3, b), Black);
    }
    void ExpectBackground(int x, int y)
    {
        EXPECT_EQ(w.Pixel(x, y), w.Background()) << x << "," << y;
    }

    TMainfrmProbe w;
};

TEST_F(DrawingTest, StartPositionOfFiveDisks)
{
    w.DrawBoard();
    // The frame along the outermost pixels, the window's colour inside.
    for (const QPoint p : {QPoint(0, 0), QPoint(529, 0), QPoint(0, 336), QPoint(529, 336), QPoint(264, 0),
                           QPoint(264, 336), QPoint(0, 170), QPoint(529, 170)})
        EXPECT_EQ(w.Pixel(p.x(), p.y()), Black) << p.x() << "," << p.y();
    ExpectBackground(1, 1);
    ExpectBackground(528, 335);

    // Base lines and poles, 3 pixels wide, ending before their end points.
    for (const int left : {15, 178, 341}) {
        const int c = left + 74;
        for (const int y : {291, 292, 293}) {
            EXPECT_EQ(w.Pixel(left, y), Black);
            EXPECT_EQ(w.Pixel(left + 147, y), Black);
        }
        ExpectBackground(left, 290);
        ExpectBackground(left, 294);
        ExpectBackground(left + 148, 292);
        ExpectBackground(left - 1, 292);
        for (const int x : {c - 1, c, c + 1})
            EXPECT_EQ(w.Pixel(x, 227), Black);
        ExpectBackground(c - 2, 240);
        ExpectBackground(c + 2, 240);
        ExpectBackground(c, 226);
    }

    // The disks on X; Y and Z hold none.
    const TRect disks[] = {{27, 283, 151, 290}, {39, 274, 139, 281}, {51, 265, 127, 272}, {63, 256, 115, 263},
                           {75, 247, 103, 254}};
    for (const TRect& r : disks)
        ExpectDisk(r.Left, r.Top, r.Right, r.Bottom, Green);
    ExpectBackground(86, 291 - 9 * 5 - 1);  // left of the pole above the top disk
    EXPECT_EQ(w.Pixel(89, 240), Black);     // the pole shows above the stack
    ExpectBackground(240, 285);
    ExpectBackground(400, 285);
}

TEST_F(DrawingTest, LabelsAreCentredUnderThePolesFiveBelowTheBaseLine)
{
    w.DrawBoard();
    TCanvas probe(10, 10);
    probe.Font.Size = 10;
    probe.Font.Style = fsBold;
    const char* const labels[] = {"X", "Y", "Z"};
    for (int i = 1; i <= 3; ++i) {
        const int width = probe.TextWidth(QString::fromLatin1(labels[i - 1]));
        const int left = w.Peg(i).CenterX() - width / 2;
        int minX = 9999, maxX = -1, minY = 9999;
        for (int y = 294; y < 336; ++y)
            for (int x = left - 10; x < left + width + 10; ++x)
                if (w.Pixel(x, y).lightness() < 100) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                }
        SCOPED_TRACE(labels[i - 1]);
        EXPECT_GE(minX, left);
        EXPECT_LT(maxX, left + width);
        EXPECT_GE(minY, 297);
        EXPECT_LE(minY, 300);
    }
}

TEST_F(DrawingTest, TheCarriedDiskHovers25PixelsAboveTheTargetPeg)
{
    struct Case {
        int target;
        int left;
    };
    for (const Case c : {Case{1, 75}, Case{2, 238}, Case{3, 401}}) {
        w.Peg(1).LiftDisk(w.FLiftedDisk);
        w.FTargetPeg = c.target;
        w.DrawBoard();
        SCOPED_TRACE(c.target);
        ExpectDisk(c.left, 202, c.left + 28, 209, Green);
        // Its place on the stack is empty: the pole shows there.
        EXPECT_EQ(w.Pixel(89, 250), Black);
        ExpectBackground(80, 250);
        ExpectDisk(63, 256, 115, 263, Green);
    }
}

TEST_F(DrawingTest, OneDiskAndItsCarryOverZ)
{
    w.FDiskCount = 1;
    w.ResetPegs();
    w.LayoutPegs();
    w.DrawBoard();
    ExpectDisk(66, 283, 94, 290, Green);
    w.Peg(1).LiftDisk(w.FLiftedDisk);
    w.FTargetPeg = 3;
    w.DrawBoard();
    ExpectDisk(356, 207, 384, 214, Green);
    ExpectBackground(70, 286);
}

TEST_F(DrawingTest, FifteenDisksRunPastTheRightEdge)
{
    w.FDiskCount = 15;
    w.ResetPegs();
    w.LayoutPegs();
    w.DrawBoard();
    ExpectDisk(195, 157, 223, 164, Green);  // the top disk
    ExpectDisk(27, 283, 391, 290, Green);   // the bottom disk
    // Y's base line reaches the frame; nothing beyond the surface is drawn or wrapped.
    EXPECT_EQ(w.Pixel(500, 292), Black);
    EXPECT_EQ(w.PaintBoxRoverOriru->Canvas.Width(), 530);
}

// A system colour is the program's own, whatever palette the surface was handed.
TEST_F(DrawingTest, DisksTakeTheColourOfTheirGameAndSystemColoursResolveInTheProgramsPalette)
{
    w.FTrayColor = clBtnShadow;
    w.ResetPegs();
    w.LayoutPegs();
    QPalette p = w.PaintBoxRoverOriru->palette();
    p.setColor(QPalette::Dark, QColor(12, 34, 56));
    p.setColor(QPalette::Window, QColor(50, 50, 50));
    w.PaintBoxRoverOriru->setPalette(p);
    w.DrawBoard();
    ExpectDisk(27, 283, 151, 290, QColor(159, 159, 159));
    EXPECT_EQ(w.Pixel(300, 100), QColor(239, 239, 239));
}

}  // namespace
