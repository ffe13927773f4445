// Contrast of text on its ground as WCAG measures it, read from a picture.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <algorithm>
#include <cmath>
#include <map>

inline double RelativeLuminance(const QColor& c)
{
    const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

inline double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The text in area of a picture: its ground, the commonest colour there, and its ink, the colour that stands out
// most from the ground (the glyphs' cores; their smoothed edges lie between the two).
struct TTextColours {
    QColor Ground, Ink;
    double Contrast() const { return ContrastRatio(Ground, Ink); }
};

inline TTextColours TextColoursIn(const QImage& picture, const QRect& area)
{
    std::map<QRgb, int> count;
    const QRect inside = area & picture.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++count[picture.pixel(x, y) | 0xFF000000u];
    TTextColours colours;
    if (count.empty())
        return colours;
    colours.Ground = QColor(std::max_element(count.begin(), count.end(), [](const auto& a, const auto& b) {
                                return a.second < b.second;
                            })->first);
    colours.Ink = colours.Ground;
    for (const auto& [rgb, n] : count)
        if (ContrastRatio(QColor(rgb), colours.Ground) > colours.Contrast())
            colours.Ink = QColor(rgb);
    return colours;
}
