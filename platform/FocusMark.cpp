// The focus mark's rule and its picture.
#include "platform/FocusMark.h"

#include <QPainter>
#include <QPen>
#include <QWidget>

void TFocusMark::FocusIn(Qt::FocusReason reason)
{
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason: FShown = true; break;
    // Neither reason touches FShown, so a mark shown before a popup opened is still shown when the
    // focus returns from it.
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason: break;
    default: FShown = false; break;
    }
}

bool TFocusMark::Shows(const QWidget& control) const
{
    // No focus-out clears FShown, so hasFocus() is what keeps the mark off a control that has lost
    // the focus.
    return FShown && control.hasFocus();
}

void DrawFocusMark(QPainter& painter, const QRect& r, const QPalette& palette)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(palette.color(QPalette::WindowText), 1, Qt::DotLine));
    // A one-pixel outline reaches one pixel past the rectangle's size: with r 10 wide from 0 it
    // would cover columns 0 to 10, so it is shrunk to end on 9.
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    painter.restore();
}
