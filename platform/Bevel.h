// The edges of the program's controls, drawn by us so that they look the same whatever the widget style.
#pragma once

#include <QRect>

class QPainter;

enum class TBevelCut { bvNone, bvLowered, bvRaised };

// A flat bevel just inside rect: whichever edges are there are drawn flat, one pixel each, the outer in the
// button shadow colour and the inner in the button face colour. Answers the width it took.
int DrawFlatBevel(QPainter& painter, const QRect& rect, TBevelCut inner, TBevelCut outer);

// A plain one-pixel line in the window-frame colour just inside rect.
void DrawLineBorder(QPainter& painter, const QRect& rect);
