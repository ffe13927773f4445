// The push button's focus mark, drawn over the style's picture.
#include "platform/Button.h"

#include <QFocusEvent>
#include <QPainter>

#include "platform/FocusMark.h"

// Lets the style paint the whole button first, then lays the mark on top, provided the button has
// focus and the reason it last gained focus called for one.
TButton::TButton(QWidget* parent) : QPushButton(parent) {}

void TButton::focusInEvent(QFocusEvent* event)
{
    FFocusMark = ShowsFocusMark(event->reason(), FFocusMark);
    QPushButton::focusInEvent(event);
}

void TButton::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    if (!hasFocus() || !FFocusMark)
        return;
    QPainter painter(this);
    DrawFocusMark(painter, rect().adjusted(3, 3, -3, -3), palette());
}
