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
    // Raised inner and lowered outer edge, drawn flat, as every static text of the side panel has.
    DrawFlatBevel(painter, rect(), TBevelCut::bvRaised, TBevelCut::bvLowered);
}
