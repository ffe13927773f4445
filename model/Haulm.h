// One peg of the board: its disk stack under the larger-on-smaller rule, the carry mark and its geometry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Graphics.h"

struct TDisk {
    std::int32_t Size = 0;   // 1 is the smallest disk
    TColor Color = 0;
    std::int32_t Width = 0;  // pixels
};

class THaulm {
public:
    THaulm();

    std::string FName;
    bool FLifted = false;
    std::int32_t FLeft = 0;
    std::int32_t FTop = 0;
    std::int32_t FHeight = 80;
    std::int32_t FWidth = 80;
    TPen FPen;
    std::int32_t FDiskHeight = 7;
    std::int32_t FDiskGap = 2;
    std::int32_t FDiskPenWidth = 1;
    std::vector<TDisk> FDisks;  // index 0 is the bottom disk

    std::int32_t CenterX() const;
    TRect BoundsRect() const;
    // Requires 0 <= i < FDisks.size(); the board never asks for another index.
    TRect DiskRect(std::size_t i) const;

    // Refuses d only when the current top disk is strictly smaller.
    bool PushDisk(const TDisk& d);
    // On an empty stack both leave d unwritten and FLifted unchanged.
    void PopDisk(TDisk& d);
    void LiftDisk(TDisk& d);
};
