// The text keeps one pixel clear of the line border.
#include "platform/Edit.h"

#include <QPainter>

#include "platform/Bevel.h"

TEdit::TEdit(const QString& text, QWidget* parent) : QLineEdit(text, parent)
{
    setFrame(false);
    setTextMargins(2, 1, 2, 1);
}

void TEdit::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    DrawLineBorder(painter, rect(), palette());
}
