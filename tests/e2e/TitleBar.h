// The toolkit's own Wayland title bar of Qt 6.4 over a window's inside, read off a screenshot.
#pragma once

#include <QImage>
#include <array>
#include <cstdlib>

// How far a glyph's pixel stands from the face, in the three channels' differences added: Qt 6.4's grey glyphs
// of an inactive bar stand 147 from its face.
inline bool StandsOut(QRgb c, QRgb face)
{
    return std::abs(qRed(c) - qRed(face)) + std::abs(qGreen(c) - qGreen(face)) + std::abs(qBlue(c) - qBlue(face)) >
           120;
}

// For the places where Qt 6.4's bar puts close, maximise and minimise, from the right end, how many device pixels
// of each stand out from the bar's face. In the window's own pixels each place is 18 square, 5 apart, the first
// 8 from the frame's right end (Qt's frame is 3 wide), centred 15 above the inside; scale multiplies them all.
inline std::array<int, 3> TitleBarGlyphs(const QImage& shot, int insideRight, int insideTop, int scale = 1)
{
    const int s = scale;
    const QRgb face = shot.pixel(insideRight - s * 120, insideTop - s * 28);
    std::array<int, 3> glyphs{};
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const int right = insideRight + s * (3 - 8 - static_cast<int>(i) * 23);
        for (int y = insideTop - s * 24; y < insideTop - s * 6; ++y)
            for (int x = right - s * 18 + 1; x <= right; ++x)
                if (StandsOut(shot.pixel(x, y), face))
                    ++glyphs[i];
    }
    return glyphs;
}

// The lowest row of the close glyph's crossing, 15 window pixels above the inside's top: found by going up
// from below (a row of the menu bar under the title bar, whose face is the bar's) in the glyph's middle column;
// below - 80 * scale if none.
inline int TitleBarCloseCrossing(const QImage& shot, int insideRight, int below, int scale = 1)
{
    const int middle = insideRight + scale * (3 - 8 - 9);
    const QRgb face = shot.pixel(middle, below);
    int crossing = below;
    while (crossing > below - scale * 80 && !StandsOut(shot.pixel(middle, crossing), face))
        --crossing;
    return crossing;
}
