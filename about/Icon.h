// The program's icon: a black pole with three bars widening downwards on a red base line.
#pragma once

#include <QIcon>
#include <QImage>

// 32 x 32 pixels on a transparent background, or the same picture drawn for a display of `scale` device
// pixels per pixel: round(32 * scale) square, every edge on a whole pixel.
QImage ProgramIconImage(qreal scale = 1);
// The icon at 32 x 32 and 64 x 64.
QIcon ProgramIcon();
