// The dotted mark that shows which control the keyboard works on: drawn once the focus came by a key,
// never after a click.
#pragma once

#include <QPalette>
#include <QRect>
#include <Qt>

class QPainter;

// Whether the mark shows after the focus came for this reason: Tab, Backtab or a shortcut show it, a click
// or a call of the program hides it, and a window that becomes active again keeps what it showed.
bool ShowsFocusMark(Qt::FocusReason reason, bool shownBefore);

// A one-pixel dotted rectangle on the outermost pixels of r.
void DrawFocusMark(QPainter& painter, const QRect& r, const QPalette& palette);
