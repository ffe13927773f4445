// The peg: the larger-on-smaller rule, lifting and popping, and the geometry of pegs and disks.
#include <gtest/gtest.h>

#include "model/Haulm.h"

namespace {

TDisk Disk(int size, int width = 28)
{
    return TDisk{size, clGreen, width};
}

TEST(HaulmTest, StartsWithTheDesignValues)
{
    const THaulm peg;
    EXPECT_EQ(peg.CenterX(), 40);
    EXPECT_EQ(peg.BoundsRect(), (TRect{0, 0, 80, 80}));
    EXPECT_FALSE(peg.FLifted);
    EXPECT_TRUE(peg.FDisks.empty());
    EXPECT_EQ(peg.FPen.Color, clBlack);
    EXPECT_EQ(peg.FPen.Width, 2);
    EXPECT_EQ(peg.FDiskHeight, 7);
    EXPECT_EQ(peg.FDiskGap, 2);
    EXPECT_EQ(peg.FDiskPenWidth, 1);
    EXPECT_EQ(peg.FName, "");
}

TEST(HaulmTest, RefusesOnlyADiskLargerThanTheTop)
{
    struct Case {
        int top;
        int pushed;
        bool accepted;
    };
    // A top of 0 stands for an empty peg, which takes the 9. Equal sizes are accepted; a larger
    // disk is refused, and the old top stays.
    const Case cases[] = {{0, 9, true}, {2, 3, false}, {2, 2, true}, {2, 1, true}};
    for (const Case& c : cases) {
        THaulm peg;
        if (c.top) {
            ASSERT_TRUE(peg.PushDisk(Disk(c.top)));
        }
        const std::size_t before = peg.FDisks.size();
        EXPECT_EQ(peg.PushDisk(Disk(c.pushed)), c.accepted) << c.pushed << " on " << c.top;
        EXPECT_EQ(peg.FDisks.size(), before + (c.accepted ? 1 : 0));
        EXPECT_EQ(peg.FDisks.back().Size, c.accepted ? c.pushed : c.top);
    }
}

// Lifting leaves the disk on the peg, so the 1 lands on the lifted 3. The mark outlives the push;
// PopDisk is what clears it.
TEST(HaulmTest, PushLeavesTheLiftedMarkAlone)
{
    THaulm peg;
    peg.PushDisk(Disk(3));
    TDisk d;
    peg.LiftDisk(d);
    peg.PushDisk(Disk(1));
    EXPECT_TRUE(peg.FLifted);
}

TEST(HaulmTest, LiftCopiesTheTopAndPopRemovesIt)
{
    THaulm peg;
    peg.PushDisk(TDisk{2, clRed, 52});
    peg.PushDisk(TDisk{1, clBlue, 28});

    TDisk lifted;
    peg.LiftDisk(lifted);
    EXPECT_TRUE(peg.FLifted);
    EXPECT_EQ(peg.FDisks.size(), 2u);
    EXPECT_EQ(lifted.Size, 1);
    EXPECT_EQ(lifted.Color, clBlue);
    EXPECT_EQ(lifted.Width, 28);

    TDisk popped;
    peg.PopDisk(popped);
    EXPECT_FALSE(peg.FLifted);
    EXPECT_EQ(peg.FDisks.size(), 1u);
    EXPECT_EQ(popped.Size, lifted.Size);
    EXPECT_EQ(popped.Color, lifted.Color);
    EXPECT_EQ(popped.Width, lifted.Width);
    EXPECT_EQ(peg.FDisks[0].Size, 2);
}

// The values 7, red and 99 are there to reveal a write. Both states of FLifted are tried because,
// on a peg with disks, a lift sets it and a pop clears it.
TEST(HaulmTest, LiftAndPopOnAnEmptyPegWriteNothing)
{
    for (const bool lifted : {false, true}) {
        THaulm peg;
        peg.FLifted = lifted;
        TDisk d{7, clRed, 99};
        peg.LiftDisk(d);
        peg.PopDisk(d);
        EXPECT_EQ(d.Size, 7);
        EXPECT_EQ(d.Color, clRed);
        EXPECT_EQ(d.Width, 99);
        EXPECT_EQ(peg.FLifted, lifted);
    }
}

TEST(HaulmTest, DiskRectsStackNinePixelsApartFromTheBottomEdge)
{
    THaulm peg;
    peg.FLeft = 15;
    peg.FTop = 227;
    peg.FWidth = 148;
    peg.FHeight = 65;
    // The size is derived from the width, 124 giving 5 and 28 giving 1, so the disks go on from
    // largest to smallest as PushDisk demands.
    for (const int width : {124, 100, 76, 52, 28})
        ASSERT_TRUE(peg.PushDisk(Disk((width - 4) / 24, width)));
    EXPECT_EQ(peg.CenterX(), 89);
    EXPECT_EQ(peg.BoundsRect(), (TRect{15, 227, 163, 292}));
    // Disk 0 ends one gap above the peg's bottom, 292 - 2 = 290, and is 7 high. Each further disk
    // lies 7 + 2 = 9 higher, so disk 4 starts at 283 - 36 = 247.
    EXPECT_EQ(peg.DiskRect(0), (TRect{27, 283, 151, 290}));
    EXPECT_EQ(peg.DiskRect(1), (TRect{39, 274, 139, 281}));
    EXPECT_EQ(peg.DiskRect(4), (TRect{75, 247, 103, 254}));
}

TEST(HaulmTest, HalvingTruncates)
{
    THaulm peg;
    peg.FLeft = 15;
    peg.FWidth = 148;
    peg.PushDisk(Disk(1, 7));
    // 7 / 2 is 3, so the disk spans 89 - 3 to 89 + 3 and its rectangle is 6 wide, not 7.
    EXPECT_EQ(peg.DiskRect(0).Left, 86);
    EXPECT_EQ(peg.DiskRect(0).Right, 92);

    THaulm odd;
    odd.FWidth = 81;
    EXPECT_EQ(odd.CenterX(), 40);

    THaulm left;
    left.FLeft = -101;
    left.FWidth = 1;
    // The halved width, here 0, is added to the left edge. Averaging the edges -101 and -100 would
    // truncate to -100 instead.
    EXPECT_EQ(left.CenterX(), -101);
}

}  // namespace
