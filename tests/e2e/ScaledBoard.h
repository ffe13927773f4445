// The board on screen shots of scaled displays, at the display's own pixels: where the surface is, and its
// disks, pegs and texts pixel for pixel.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <algorithm>
#include <cstdio>
#include <string>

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
