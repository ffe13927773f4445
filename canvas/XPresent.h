// Under X, the drawing surface's changed pixels sent straight to its window over the toolkit's own connection.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRegion>

class QWindow;

// Puts the picture's pixels in `region` (the picture's own pixels) on the window at `origin` (the window's
// pixels) and hands them to the X server before returning; answers false where the window is no X window of
// the toolkit's or the picture's format is not the server's, and nothing was sent.
bool PutOnXWindow(QWindow* window, const QImage& picture, QPoint origin, const QRegion& region);
