// The demonstration's board reduced to what a phase changes on the screen, for the floor programs: the same
// layout as the game's (pegs 15 pixels apart, each count * 24 + 28 wide, disks 7 high with 2 between, a lifted
// disk 25 above its peg), drawn as plain rectangles into a picture of the surface's size. Each phase moves one
// disk and answers the two rectangles it changed, the disk's old place and its new one, clipped to the surface.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace floorboard {

struct TRect {
    int X = 0, Y = 0, W = 0, H = 0;
    bool Empty() const { return W <= 0 || H <= 0; }
};

// The surface a player widens the window to for a count (as DemoBench's WholeBoardWidth).
inline int WholeBoardWidth(int count)
{
    return 3 * std::max(count * 24 + 28, 130) + 4 * 15;
}

// FLOOR_WORK_US: microseconds a floor program spends busy before each phase, standing for the game's own drawing
// of it, so that the display server's cost shows where it meets a client that is busy between its requests (as the
// game is) rather than one that sends the next at once; 0 (none) by default.
inline void WorkBeforePhase()
{
    static const long micros = std::getenv("FLOOR_WORK_US") ? std::atol(std::getenv("FLOOR_WORK_US")) : 0;
    if (micros <= 0)
        return;
    const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(micros);
    while (std::chrono::steady_clock::now() < end) {
    }
}

// A floor program's arguments, COUNT [WIDTH [HEIGHT]]: 12 disks on the whole board's surface by default. False,
// with the usage told, where they make no board.
inline bool ReadArguments(int argc, char** argv, const char* program, int& count, int& width, int& height)
{
    count = argc > 1 ? std::atoi(argv[1]) : 12;
    width = argc > 2 ? std::atoi(argv[2]) : WholeBoardWidth(count);
    height = argc > 3 ? std::atoi(argv[3]) : 337;
    if (count >= 1 && count <= 20 && width >= 1 && height >= 1)
        return true;
    std::fprintf(stderr, "usage: %s [COUNT [WIDTH [HEIGHT]]]\n", program);
    return false;
}

class TBoard {
public:
    // The drawing surface of the game's window: 530 x 337 at the design size.
    TBoard(int count, int width, int height) : FCount(count), FWidth(width), FHeight(height)
    {
        FPegWidth = std::max(count * 24 + 28, 130);
        FPegHeight = std::max(count * 9 + 20, 60);
        FTop = height - 45 - FPegHeight;
        Pixels.assign(static_cast<std::size_t>(width) * height, Background);
        for (int k = count; k >= 1; --k)
            FStacks[0].push_back(k);
        for (int p = 0; p < 3; ++p) {
            Fill({Left(p), FTop + FPegHeight - 1, FPegWidth, 3}, Black);  // the base
            Fill({Centre(p) - 1, FTop, 3, FPegHeight}, Black);           // the post
        }
        for (int p = 0; p < 3; ++p)
            for (std::size_t i = 0; i < FStacks[p].size(); ++i)
                DrawDisk(StackRect(p, i, FStacks[p][i]), FStacks[p][i]);
    }

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int Moves() const { return (1 << FCount) - 1; }

    // Runs the whole demonstration: every move in three phases (lifted, carried over, dropped), `show` called
    // after each with the rectangles it changed.
    void Demonstrate(const std::function<void(const TRect&, const TRect&)>& show)
    {
        Solve(FCount, 0, 2, 1, show);
    }

    std::vector<std::uint32_t> Pixels;  // 0xffRRGGBB, row after row

private:
    static constexpr std::uint32_t Background = 0xfff0f0f0;
    static constexpr std::uint32_t Black = 0xff000000;

    int Left(int peg) const { return 15 + peg * (FPegWidth + 15); }
    int Centre(int peg) const { return Left(peg) + FPegWidth / 2; }
    static int DiskWidth(int size) { return (size - 1) * 24 + 28; }
    TRect StackRect(int peg, std::size_t index, int size) const
    {
        const int h = DiskWidth(size) / 2;
        return {Centre(peg) - h, FTop + FPegHeight - 9 * static_cast<int>(index + 1), 2 * h, 7};
    }
    TRect LiftedRect(int peg, int size) const
    {
        const int h = DiskWidth(size) / 2;
        return {Centre(peg) - h, FTop - 25, 2 * h, 7};
    }

    TRect Clip(TRect r) const
    {
        const int x2 = std::min(r.X + r.W, FWidth), y2 = std::min(r.Y + r.H, FHeight);
        r.X = std::max(r.X, 0);
        r.Y = std::max(r.Y, 0);
        r.W = x2 - r.X;
        r.H = y2 - r.Y;
        return r;
    }

    void Fill(TRect r, std::uint32_t colour)
    {
        r = Clip(r);
        for (int y = r.Y; y < r.Y + r.H; ++y)
            std::fill_n(&Pixels[static_cast<std::size_t>(y) * FWidth + r.X], std::max(r.W, 0), colour);
    }

    void DrawDisk(const TRect& r, int size)
    {
        Fill(r, Black);
        Fill({r.X + 1, r.Y + 1, r.W - 2, r.H - 2}, 0xff000000u | (0x203040u * static_cast<std::uint32_t>(size)));
    }

    // Where a disk was: the background again, with the post where it runs through.
    void Erase(const TRect& r, int peg)
    {
        Fill(r, Background);
        const TRect post{Centre(peg) - 1, FTop, 3, FPegHeight};
        const int y1 = std::max(r.Y, post.Y), y2 = std::min(r.Y + r.H, post.Y + post.H);
        if (y2 > y1)
            Fill({post.X, y1, post.W, y2 - y1}, Black);
    }

    void Phase(const TRect& from, int fromPeg, const TRect& to, int size,
               const std::function<void(const TRect&, const TRect&)>& show)
    {
        Erase(from, fromPeg);
        DrawDisk(to, size);
        show(Clip(from), Clip(to));
    }

    void Move(int from, int to, const std::function<void(const TRect&, const TRect&)>& show)
    {
        const int size = FStacks[from].back();
        const TRect resting = StackRect(from, FStacks[from].size() - 1, size);
        FStacks[from].pop_back();
        Phase(resting, from, LiftedRect(from, size), size, show);
        Phase(LiftedRect(from, size), from, LiftedRect(to, size), size, show);
        Phase(LiftedRect(to, size), to, StackRect(to, FStacks[to].size(), size), size, show);
        FStacks[to].push_back(size);
    }

    void Solve(int n, int from, int to, int via, const std::function<void(const TRect&, const TRect&)>& show)
    {
        if (n == 0)
            return;
        Solve(n - 1, from, via, to, show);
        Move(from, to, show);
        Solve(n - 1, via, to, from, show);
    }

    int FCount, FWidth, FHeight;
    int FPegWidth = 0, FPegHeight = 0, FTop = 0;
    std::vector<int> FStacks[3];
};

}  // namespace floorboard
