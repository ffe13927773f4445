// The peg's stack rules and geometry.
#include "model/Haulm.h"

// Keeps a peg's disks as a stack, the back of the vector being the top, and derives its rectangles
// from its fields. Lifting only copies and marks the top disk; popping removes it and clears the
// mark.
THaulm::THaulm()
{
    FPen.Color = clBlack;
    FPen.Width = 2;
}

std::int32_t THaulm::CenterX() const
{
    return FWidth / 2 + FLeft;
}

TRect THaulm::BoundsRect() const
{
    return TRect{FLeft, FTop, FLeft + FWidth, FTop + FHeight};
}

TRect THaulm::DiskRect(std::size_t i) const
{
    const std::int32_t h = FDisks[i].Width / 2;
    const std::int32_t c = CenterX();
    // With FTop 0 and the default sizes, disk 0 spans 71 to 78 and disk 1 spans 62 to 69.
    const std::int32_t top = (FTop + FHeight) - (FDiskHeight + FDiskGap) * static_cast<std::int32_t>(i + 1);
    return TRect{c - h, top, c + h, top + FDiskHeight};
}

bool THaulm::PushDisk(const TDisk& d)
{
    if (!FDisks.empty() && FDisks.back().Size < d.Size)
        return false;
    FDisks.push_back(d);
    return true;
}

void THaulm::PopDisk(TDisk& d)
{
    if (FDisks.empty())
        return;
    d = FDisks.back();
    FDisks.pop_back();
    FLifted = false;
}

void THaulm::LiftDisk(TDisk& d)
{
    if (FDisks.empty())
        return;
    d = FDisks.back();
    FLifted = true;
}
