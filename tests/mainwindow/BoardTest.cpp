// Board set-up, layout and the end-of-game test, on the real window.
#include <gtest/gtest.h>

#include "MainfrmProbe.h"

namespace {

TEST(BoardTest, CreationBuildsFiveGreenDisksOnXLaidOutForTheSurface)
{
    TMainfrmProbe w;
    EXPECT_EQ(w.FDiskCount, 5);
    EXPECT_EQ(w.FTrayColor, clGreen);
    EXPECT_EQ(w.PaintBoxRoverOriru->width(), 530);
    EXPECT_EQ(w.PaintBoxRoverOriru->height(), 337);
    // The rectangles are left, top, right, bottom. Each peg is 148 wide with 15 between them, so
    // the second starts at 15 + 148 + 15 = 178 and the third at 178 + 148 + 15 = 341.
    EXPECT_EQ(w.Peg(1).BoundsRect(), (TRect{15, 227, 163, 292}));
    EXPECT_EQ(w.Peg(3).BoundsRect(), (TRect{341, 227, 489, 292}));
    ASSERT_EQ(w.Peg(1).FDisks.size(), 5u);
    // Index 0 is the bottom disk and the largest. The widths run 124, 100, 76, 52, 28.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(w.Peg(1).FDisks[i].Size, 5 - i);
        EXPECT_EQ(w.Peg(1).FDisks[i].Width, (4 - i) * 24 + 28);
        EXPECT_EQ(w.Peg(1).FDisks[i].Color, clGreen);
    }
    EXPECT_TRUE(w.Peg(2).FDisks.empty());
    EXPECT_TRUE(w.Peg(3).FDisks.empty());
    EXPECT_EQ(w.Lifted(), 0);
    EXPECT_EQ(w.Peg(1).FName, "X");
    EXPECT_EQ(w.Peg(2).FName, "Y");
    EXPECT_EQ(w.Peg(3).FName, "Z");
}

TEST(BoardTest, PegSizesAndLayoutFollowTheDiskCount)
{
    struct Case {
        int disks;
        int width, height;
        TRect x, y, z;
        int cx, cy, cz;
    };
    // The expected sizes fit a width of 24 per disk plus 28, at least 130, and a height of 9 per
    // disk plus 20, at least 60. Four disks would give 124 x 56 and so get the minimum, five give
    // 148 x 65, and fifteen give 388 x 155. The bottom stays at 292, so only the top moves.
    const Case cases[] = {
        {1, 130, 60, {15, 232, 145, 292}, {160, 232, 290, 292}, {305, 232, 435, 292}, 80, 225, 370},
        {4, 130, 60, {15, 232, 145, 292}, {160, 232, 290, 292}, {305, 232, 435, 292}, 80, 225, 370},
        {5, 148, 65, {15, 227, 163, 292}, {178, 227, 326, 292}, {341, 227, 489, 292}, 89, 252, 415},
        {15, 388, 155, {15, 137, 403, 292}, {418, 137, 806, 292}, {821, 137, 1209, 292}, 209, 612, 1015},
    };
    TMainfrmProbe w;
    for (const Case& c : cases) {
        w.FDiskCount = c.disks;
        w.ResetPegs();
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(w.Peg(i).FWidth, c.width) << c.disks;
            EXPECT_EQ(w.Peg(i).FHeight, c.height) << c.disks;
            // ResetPegs leaves the pen at 2 and LayoutPegs sets it to 3, which shows here that the
            // two steps are separate.
            EXPECT_EQ(w.Peg(i).FPen.Width, 2) << "not laid out yet";
        }
        w.LayoutPegs();
        EXPECT_EQ(w.Peg(1).BoundsRect(), c.x) << c.disks;
        EXPECT_EQ(w.Peg(2).BoundsRect(), c.y) << c.disks;
        EXPECT_EQ(w.Peg(3).BoundsRect(), c.z) << c.disks;
        EXPECT_EQ(w.Peg(1).CenterX(), c.cx);
        EXPECT_EQ(w.Peg(2).CenterX(), c.cy);
        EXPECT_EQ(w.Peg(3).CenterX(), c.cz);
        EXPECT_EQ(w.Peg(3).FPen.Width, 3);
        ASSERT_EQ(w.Peg(1).FDisks.size(), static_cast<std::size_t>(c.disks));
        // The bottom disk is 24 narrower than the peg's unclamped width. With one disk, front and
        // back are the same and both formulas give 28.
        EXPECT_EQ(w.Peg(1).FDisks.front().Width, 24 * c.disks + 4);
        EXPECT_EQ(w.Peg(1).FDisks.back().Width, 28);
    }
    // The last case left 15 disks. Index 14 is the top one, 28 wide around centre 209, hence 195
    // to 223. Disks are 7 high and 9 apart, so its bottom is 290 - 14 * 9 = 164.
    EXPECT_EQ(w.Peg(1).DiskRect(14), (TRect{195, 157, 223, 164}));
    w.FDiskCount = 1;
    w.ResetPegs();
    w.LayoutPegs();
    EXPECT_EQ(w.Peg(1).DiskRect(0), (TRect{66, 283, 94, 290}));
}

TEST(BoardTest, ALowSurfacePutsThePegsAboveItsTop)
{
    TMainfrmProbe w;
    w.FDiskCount = 15;
    w.ResetPegs();
    w.PaintBoxRoverOriru->SetBounds(0, 0, 530, 100);
    w.LayoutPegs();
    // On the 337-high surface the pegs end at 292, 45 above its bottom edge. Here that gives 100 -
    // 45 = 55, and a height of 155 puts the top at -100.
    EXPECT_EQ(w.Peg(1).FTop, -100);
}

TEST(BoardTest, ACountBelowOneGivesEmptyPegsOfTheMinimumSize)
{
    TMainfrmProbe w;
    w.FDiskCount = 0;
    w.ResetPegs();
    EXPECT_TRUE(w.Peg(1).FDisks.empty());
    EXPECT_EQ(w.Peg(1).FWidth, 130);
    EXPECT_EQ(w.Peg(1).FHeight, 60);
}

TEST(BoardTest, ResetReplacesAllThreePegsAndForgetsTheCarry)
{
    TMainfrmProbe w;
    // Only the addresses are kept, for comparison after the reset; the old pegs are not read
    // through them.
    THaulm* old[] = {&w.Peg(1), &w.Peg(2), &w.Peg(3)};
    w.Peg(1).FLifted = true;
    w.ResetPegs();
    for (int i = 1; i <= 3; ++i)
        EXPECT_NE(&w.Peg(i), old[i - 1]);
    EXPECT_EQ(w.Lifted(), 0);
}

TEST(BoardTest, FinishedOnlyWithXAndYEmptyAndThenTheClockStops)
{
    TMainfrmProbe w;
    w.FDiskCount = 2;
    w.ResetPegs();
    TDisk d;
    EXPECT_FALSE(w.IsFinished());
    EXPECT_TRUE(w.Timer1->Enabled());

    TDisk large;
    // Disks come off from the top, so the small one is popped first and the large one second. The
    // large one then goes to Z before the small one can follow.
    w.Peg(1).PopDisk(d);
    w.Peg(1).PopDisk(large);
    w.Peg(3).PushDisk(large);
    w.Peg(2).PushDisk(d);
    EXPECT_FALSE(w.IsFinished()) << "one disk left on Y";

    // X is empty and Z holds the large disk, yet a disk lifted from Y must still keep the game
    // open and the clock running.
    w.Peg(2).LiftDisk(d);
    EXPECT_FALSE(w.IsFinished()) << "the last disk is in the air";
    EXPECT_TRUE(w.Timer1->Enabled());

    w.Peg(2).PopDisk(d);
    w.Peg(3).PushDisk(d);
    // IsFinished is more than a query: when it finds the game over it also stops Timer1. Asking
    // again afterwards still gives true.
    EXPECT_TRUE(w.IsFinished());
    EXPECT_FALSE(w.Timer1->Enabled());
    EXPECT_TRUE(w.IsFinished());
}

}  // namespace
