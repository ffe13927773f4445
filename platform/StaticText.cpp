// The caption keeps clear of the two-pixel bevel around it.
#include "platform/StaticText.h"

#include <QPainter>

#include "platform/Bevel.h"

TStaticText::TStaticText(QWidget* parent) : QLabel(parent)
{
    setFrameStyle(QFrame::NoFrame);
    setContentsMargins(2, 2, 2, 2);
}

void TStaticText::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    QPainter painter(this);
    // The class library's static text: raised inner and lowered outer edge, drawn flat.
    DrawFlatBevel(painter, rect(), palette(), TBevelCut::bvRaised, TBevelCut::bvLowered);
}
