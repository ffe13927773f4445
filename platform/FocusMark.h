// The dotted mark that shows which control the keyboard works on: drawn once the focus came by a key,
// never after a click.
#pragma once

#include <QPalette>
#include <QRect>
#include <Qt>

class QPainter;
class QWidget;

// Whether a control shows its mark: the control tells it every focus-in and asks it before drawing.
class TFocusMark {
public:
    // Tab, Backtab or a shortcut show the mark, a click or a call of the program hide it, and a window that
    // becomes active again keeps what it showed.
    void FocusIn(Qt::FocusReason reason);
    // True while control has the focus and the mark is shown.
    bool Shows(const QWidget& control) const;

private:
    bool FShown = false;
};

// A one-pixel dotted rectangle on the outermost pixels of r.
void DrawFocusMark(QPainter& painter, const QRect& r, const QPalette& palette);
