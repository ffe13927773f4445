// The board on screen shots of scaled displays, at the display's own pixels: where the surface is, and its
// disks, pegs and texts pixel for pixel.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

inline const QRgb Green = qRgb(0, 128, 0);
inline const QRgb Black = qRgb(0, 0, 0);
inline const QRgb Blue = qRgb(0, 0, 255);

struct TBox {
    int Left, Top, Right, Bottom;
};

// Five disks on X, bottom first, in the surface's logical pixels.
inline const TBox FiveDisksOnX[] = {
    {27, 283, 151, 290}, {39, 274, 139, 281}, {51, 265, 127, 272}, {63, 256, 115, 263}, {75, 247, 103, 254},
};
inline const int PoleCentres[] = {89, 252, 415};

inline std::string Describe(QRgb c)
{
    char text[32];
    std::snprintf(text, sizeof text, "(%d,%d,%d)", qRed(c), qGreen(c), qBlue(c));
    return text;
}

// The board in a screen shot taken at `scale` device pixels per logical pixel. The surface is found from
// the green of the disks: the topmost green row is the top disk's first row inside its outline, the leftmost
// green column the bottom disk's.
class TScaledBoard {
public:
    TScaledBoard(const QImage& shot, int scale) : FShot(shot), S(scale) {}
    // The surface where it is already known to be.
    TScaledBoard(const QImage& shot, int scale, int left, int top) : FShot(shot), S(scale), FLeft(left), FTop(top) {}

    bool Locate()
    {
        // The colour picker in the side panel shows green too, but right of the disks.
        int left = FShot.width(), top = FShot.height();
        for (int y = 0; y < FShot.height(); ++y)
            for (int x = 0; x < FShot.width(); ++x)
                if (FShot.pixel(x, y) == Green)
                    left = std::min(left, x);
        if (left == FShot.width())
            return false;
        const int right = std::min(FShot.width(), left + S * 120);
        for (int y = 0; y < FShot.height() && top == FShot.height(); ++y)
            for (int x = left; x < right; ++x)
                if (FShot.pixel(x, y) == Green) {
                    top = y;
                    break;
                }
        FLeft = left - S * (FiveDisksOnX[0].Left + 1);
        FTop = top - S * (FiveDisksOnX[4].Top + 1);
        return true;
    }

    // A device pixel of the surface, at device offsets from its origin.
    QRgb Device(int dx, int dy) const
    {
        const QPoint p(FLeft + dx, FTop + dy);
        return FShot.rect().contains(p) ? FShot.pixel(p) : qRgb(1, 2, 3);
    }
    int Left() const { return FLeft; }
    int Top() const { return FTop; }

    // Every device pixel of a disk: outlines exactly S pixels wide on each side, the fill inside, the corner
    // pixels cut, and the face colour just outside.
    void ExpectDisk(const TBox& d, QRgb face) const
    {
        const int l = S * d.Left, t = S * d.Top, r = S * d.Right, b = S * d.Bottom;  // r, b exclusive
        // The column is a quarter in, clear of the pole that shows above and below a stacked disk.
        const int cy = (t + b) / 2, cx = l + (r - l) / 4;
        for (int x = l - 1; x <= r; ++x) {
            const QRgb want = x < l || x >= r ? face : (x < l + S || x >= r - S) ? Black : Green;
            EXPECT_EQ(Describe(Device(x, cy)), Describe(want)) << "row " << cy << " column " << x << " of disk at "
                                                               << d.Left << "," << d.Top;
        }
        for (int y = t - 1; y <= b; ++y) {
            const QRgb want = y < t || y >= b ? face : (y < t + S || y >= b - S) ? Black : Green;
            EXPECT_EQ(Describe(Device(cx, y)), Describe(want)) << "column " << cx << " row " << y << " of disk at "
                                                               << d.Left << "," << d.Top;
        }
        EXPECT_EQ(Describe(Device(l, t)), Describe(face)) << "rounded corner of disk at " << d.Left << "," << d.Top;
    }

    // Poles and base lines are 3 logical pixels wide: 3 S device pixels, on the pixels the logical ones cover.
    void ExpectPegs(QRgb face) const
    {
        for (const int c : PoleCentres) {
            const int y = S * 235;  // above every disk of five
            for (int x = S * (c - 1) - 1; x <= S * (c + 2); ++x) {
                const bool on = x >= S * (c - 1) && x < S * (c + 2);
                EXPECT_EQ(Describe(Device(x, y)), Describe(on ? Black : face)) << "pole " << c << " column " << x;
            }
        }
        const int x = S * 240;  // under Y, between the pegs' disks
        for (int y = S * 291 - 1; y <= S * 294; ++y) {
            const bool on = y >= S * 291 && y < S * 294;
            EXPECT_EQ(Describe(Device(x, y)), Describe(on ? Black : face)) << "base line row " << y;
        }
    }

    // A text drawn at device resolution has edges inside the S x S blocks of a logical pixel; an enlarged
    // picture has none. Counts the blocks of the rectangle (logical) that are not of one colour.
    int MixedBlocks(const QRect& logical) const
    {
        int mixed = 0;
        for (int y = logical.top(); y <= logical.bottom(); ++y)
            for (int x = logical.left(); x <= logical.right(); ++x) {
                const QRgb first = Device(S * x, S * y);
                bool same = true;
                for (int dy = 0; dy < S && same; ++dy)
                    for (int dx = 0; dx < S && same; ++dx)
                        same = Device(S * x + dx, S * y + dy) == first;
                mixed += !same;
            }
        return mixed;
    }

    // Pixels of the rectangle (logical) in the given colour.
    int Count(const QRect& logical, QRgb colour) const
    {
        int n = 0;
        for (int y = S * logical.top(); y < S * (logical.bottom() + 1); ++y)
            for (int x = S * logical.left(); x < S * (logical.right() + 1); ++x)
                n += Device(x, y) == colour;
        return n;
    }

private:
    const QImage& FShot;
    int S;
    int FLeft = 0, FTop = 0;
};

// Whether the board shows on the shot with the surface's left edge at device column left (a window may be
// shown before its first picture, or placed after it); if so, where the surface's origin is.
inline bool BoardShowsAt(const QImage& shot, int scale, int left, int& surfaceLeft, int& surfaceTop)
{
    TScaledBoard board(shot, scale);
    if (!board.Locate() || board.Left() != left)
        return false;
    surfaceLeft = board.Left();
    surfaceTop = board.Top();
    return true;
}

// The start position, pixel for pixel at the display's resolution.
inline void ExpectStartPosition(const QImage& shot, int scale)
{
    TScaledBoard board(shot, scale);
    ASSERT_TRUE(board.Locate()) << "no green disk on the screen";
    const QRgb face = board.Device(scale * 300, scale * 100);
    EXPECT_NE(face, Green);
    EXPECT_NE(face, Black);
    for (const TBox& d : FiveDisksOnX)
        board.ExpectDisk(d, face);
    board.ExpectPegs(face);
    // The labels X, Y and Z lie under their poles, from row 297, 13 logical pixels high.
    for (const int c : PoleCentres) {
        const QRect label(c - 6, 297, 12, 14);
        EXPECT_GT(board.Count(label, Black), 4 * scale * scale) << "no label under the pole at " << c;
        if (scale > 1) {
            EXPECT_GT(board.MixedBlocks(label), 4) << "the label under " << c << " is an enlarged picture";
        }
    }
}

// The start position at a device pixel ratio that need not be whole: every line of one logical width has one
// device width wherever it stands, round(ratio x width), poles and base lines 3 logical pixels and disk outlines
// 1; around the stack on X only black, green and the face colour, nothing blended along its straight edges.
// Measured from what the screen shows, not from where the figures should be.
inline void ExpectEvenLines(const QImage& shot, double ratio)
{
    const int lineWidth = static_cast<int>(std::lround(3 * ratio));
    const int outline = static_cast<int>(std::lround(ratio));
    const auto black = [&](int x, int y) { return shot.rect().contains(x, y) && shot.pixel(x, y) == Black; };
    // Black pixels from (x, y) on, one step of (dx, dy) at a time.
    const auto run = [&](int x, int y, int dx, int dy) {
        int n = 0;
        while (black(x + n * dx, y + n * dy))
            ++n;
        return n;
    };
    // The width of the black run through (x, y) along a row.
    const auto across = [&](int x, int y) { return black(x, y) ? run(x, y, 1, 0) + run(x, y, -1, 0) - 1 : 0; };

    // The disks: runs of rows with green left of the side panel (whose colour picker shows green too).
    int left = shot.width();
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, y) == Green)
                left = std::min(left, x);
    ASSERT_LT(left, shot.width()) << "no disk on the screen";
    struct TSpan {
        int Top, Bottom, First, Last;  // green rows and columns, inclusive
    };
    std::vector<TSpan> disks;
    const int right = std::min(shot.width(), left + static_cast<int>(150 * ratio));
    for (int y = 0; y < shot.height(); ++y) {
        int first = -1, last = -1;
        for (int x = left; x < right; ++x)
            if (shot.pixel(x, y) == Green) {
                first = first < 0 ? x : first;
                last = x;
            }
        if (first < 0)
            continue;
        if (!disks.empty() && disks.back().Bottom == y - 1) {
            disks.back().Bottom = y;
            disks.back().First = std::min(disks.back().First, first);
            disks.back().Last = std::max(disks.back().Last, last);
        } else {
            disks.push_back({y, y, first, last});
        }
    }
    ASSERT_EQ(disks.size(), 5u) << "five disks stacked on X";
    std::reverse(disks.begin(), disks.end());  // bottom first

    for (std::size_t i = 0; i < disks.size(); ++i) {
        const TSpan& d = disks[i];
        const int middle = (d.Top + d.Bottom) / 2, quarter = d.First + (d.Last - d.First) / 4;
        EXPECT_EQ(run(d.First - 1, middle, -1, 0), outline) << "left outline of disk " << i;
        EXPECT_EQ(run(d.Last + 1, middle, 1, 0), outline) << "right outline of disk " << i;
        EXPECT_EQ(run(quarter, d.Top - 1, 0, -1), outline) << "top outline of disk " << i;
        EXPECT_EQ(run(quarter, d.Bottom + 1, 0, 1), outline) << "bottom outline of disk " << i;
    }

    // X's base line, found under the bottom disk's left end, where the base reaches out beside it.
    const TSpan& bottom = disks.front();
    const int besideX = bottom.First - outline - static_cast<int>(std::lround(6 * ratio));
    int baseTop = bottom.Bottom;
    while (baseTop < shot.height() && !black(besideX, baseTop))
        ++baseTop;
    ASSERT_LT(baseTop, shot.height()) << "no base line under X";
    const int baseRow = baseTop + lineWidth / 2;
    // The three base lines: the long black runs of that row (an X server's bare screen is black, and longer).
    std::vector<std::pair<int, int>> bases;
    for (int x = 0; x < shot.width();) {
        const int n = run(x, baseRow, 1, 0);
        if (n >= 50 * ratio && n <= 200 * ratio)
            bases.push_back({x, x + n - 1});
        x += std::max(n, 1);
    }
    ASSERT_EQ(bases.size(), 3u) << "three base lines in device row " << baseRow;
    for (std::size_t i = 0; i < bases.size(); ++i) {
        const int centre = (bases[i].first + bases[i].second) / 2;
        const int aside = bases[i].first + static_cast<int>(std::lround(5 * ratio));
        int top = baseRow;
        while (black(aside, top - 1))
            --top;
        EXPECT_EQ(run(aside, top, 0, 1), lineWidth) << "base line " << i << " at column " << aside;
        if (i == 0) {
            // Above the top disk, below the pole's top.
            const int y = disks.back().Top - outline - static_cast<int>(std::lround(5 * ratio));
            EXPECT_EQ(across(centre, y), lineWidth) << "X's pole in device row " << y;
            continue;
        }
        // A bare pole, measured in every row from the base line up to its top.
        int rows = 0, uneven = 0;
        for (int y = top - 1; black(centre, y); --y, ++rows)
            uneven += across(centre, y) != lineWidth;
        EXPECT_GT(rows, 30 * ratio) << "pole " << i << " is too short";
        EXPECT_EQ(uneven, 0) << "rows of pole " << i << " not " << lineWidth << " device pixels wide";
    }

    // Around the stack, from beside the bottom disk to above the top one: black, green or the face only.
    const int margin = static_cast<int>(std::lround(3 * ratio));
    const QRgb face = shot.pixel(bottom.First - outline - margin, disks.back().Top - outline - margin);
    EXPECT_NE(face, Black);
    int blended = 0;
    for (int y = disks.back().Top - outline - margin; y <= bottom.Bottom + outline; ++y)
        for (int x = bottom.First - outline - margin; x <= bottom.Last + outline + margin; ++x) {
            const QRgb c = shot.pixel(x, y);
            blended += c != Black && c != Green && c != face;
        }
    EXPECT_EQ(blended, 0) << "blended pixels around the stack on X";
}
