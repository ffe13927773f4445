// The push button's focus mark, drawn over the style's picture.
#include "platform/Button.h"

#include <QFocusEvent>
#include <QPainter>


// Lets the style paint the whole button first, then lays the mark on top, provided the button has
// focus and the reason it last gained focus called for one.
TButton::TButton(QWidget* parent) : QPushButton(parent) {}

void TButton::focusInEvent(QFocusEvent* event)
{
    FFocusMark.FocusIn(event->reason());
    QPushButton::focusInEvent(event);
}

void TButton::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    if (!FFocusMark.Shows(*this))
        return;
    QPainter painter(this);
    DrawFocusMark(painter, rect().adjusted(3, 3, -3, -3), palette());
}
