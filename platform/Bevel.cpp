// Flat bevels and line borders in system colours.
#include "platform/Bevel.h"

#include <QPainter>

#include "platform/Colors.h"

namespace {

// The strips stay inside rect because QRect's right() and bottom() are its last column and row.
void Ring(QPainter& painter, const QRect& rect, const QColor& colour)
{
    // These stay set on the painter, so a caller drawing lines or text afterwards needs its own
    // pen.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::NoBrush);
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), colour);
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), colour);
    painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), colour);
    painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), colour);
}

}  // namespace

int DrawFlatBevel(QPainter& painter, const QRect& rect, TBevelCut inner, TBevelCut outer)
{
    QRect r = rect;
    if (outer != TBevelCut::bvNone) {
        Ring(painter, r, ColorToQColor(clBtnShadow));
        // Without this step the inner ring would cover the outer one.
        r.adjust(1, 1, -1, -1);
    }
    if (inner != TBevelCut::bvNone) {
        Ring(painter, r, ColorToQColor(clBtnFace));
        r.adjust(1, 1, -1, -1);
    }
    // With both cuts present, left goes from 0 to 2, the same width TCheckListBox::SetBevel counts
    // for its frame.
    return r.left() - rect.left();
}

void DrawLineBorder(QPainter& painter, const QRect& rect)
{
    Ring(painter, rect, ColorToQColor(clWindowFrame));
}
