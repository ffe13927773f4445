// The victory text on screen shots: the board must come to rest with a large blue text on it.
#pragma once

#include <QImage>
#include <QRect>
#include <chrono>
#include <string>

#include "Processes.h"

// Counts the blue device pixels of the surface's logical rows [fromRow, toRow), columns 1 to 339, where the
// text of a board of few disks stands.
inline int VictoryBlue(const QImage& shot, const QRect& surface, int scale, int fromRow, int toRow)
{
    int n = 0;
    for (int y = scale * fromRow; y < scale * toRow; ++y)
        for (int x = scale; x < scale * 340; ++x) {
            const QPoint p = surface.topLeft() + QPoint(x, y);
            n += shot.rect().contains(p) && shot.pixel(p) == qRgb(0, 0, 255);
        }
    return n;
}

// Takes shots until the surface (device pixels of the shot) stands still between three of them with more than
// 500 scale^2 blue pixels from row 100 on; last is the last shot. Only the surface counts: a text field's
// blinking cursor beside it must not keep the board from being seen at rest. On failure why says what the
// last shots showed. The sanitizer build, which unwinds the stack of every allocation, takes up to 15 s for the
// victory text of a display scaled by 2 on a loaded machine (under a second in the normal build): it has 45.
template <typename FShot>
bool VictoryTextComesToRest(FShot shot, const QRect& surface, int scale, QImage& last, std::string& why)
{
    last = shot();
    int blue = 0;
    QRect changed;
    // Still across two intervals in a row: one slow frame of the sanitizer build is not yet the rest.
    int stillIntervals = 0;
    const bool rested = PollUntil(
        [&] {
            const QImage now = shot();
            changed = QRect();
            if (now.copy(surface) != last.copy(surface))
                for (int y = surface.top(); y <= surface.bottom(); ++y)
                    for (int x = surface.left(); x <= surface.right(); ++x)
                        if (now.pixel(x, y) != last.pixel(x, y))
                            changed |= QRect(x, y, 1, 1);
            last = now;
            blue = VictoryBlue(now, surface, scale, 100, 230);
            stillIntervals = changed.isEmpty() ? stillIntervals + 1 : 0;
            return stillIntervals >= 2 && blue > 500 * scale * scale;
        },
        std::chrono::seconds(45), std::chrono::milliseconds(300));
    if (!rested) {
        why = "the last shot had " + std::to_string(blue) + " blue device pixels from row 100 on; ";
        why += changed.isEmpty() ? std::string("the board stood still")
                                 : "the board still changed in device pixels (" +
                                       std::to_string(changed.x() - surface.x()) + ", " +
                                       std::to_string(changed.y() - surface.y()) + ") " +
                                       std::to_string(changed.width()) + " x " + std::to_string(changed.height());
    }
    return rested;
}
