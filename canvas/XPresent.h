// Under X, the drawing surface's changed pixels sent straight to its window over the toolkit's own connection.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRegion>

class QWindow;

// Puts the picture's pixels in `region` (the picture's own pixels) on the window at `origin` (the window's
// pixels), queued on the toolkit's connection behind its own requests; answers false where the window is no X
// window of the toolkit's or the picture's format is not the server's, and nothing was queued.
bool PutOnXWindow(QWindow* window, const QImage& picture, QPoint origin, const QRegion& region);
// Hands everything queued on the toolkit's connection to the X server before returning. Nothing is written where
// the toolkit's own flush has taken it already.
void FlushXConnection();
