// The focus mark's rule and its picture.
#include "platform/FocusMark.h"

#include <QPainter>
#include <QPen>

// Decides from the focus reason whether the mark shows, and draws it with the painter's state
// restored afterwards.
bool ShowsFocusMark(Qt::FocusReason reason, bool shownBefore)
{
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason: return true;
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason: return shownBefore;
    default: return false;
    }
}

void DrawFocusMark(QPainter& painter, const QRect& r, const QPalette& palette)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(palette.color(QPalette::WindowText), 1, Qt::DotLine));
    // The pen adds a pixel right and below, so the rectangle shrinks by one to stay inside r.
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    painter.restore();
}
