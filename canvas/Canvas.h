// A persistent image with a pen, brush and font that keep their attributes from one drawing call to the next.
#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>
#include <memory>

#include "platform/Graphics.h"

// Raster convention: a shape given by (X1, Y1, X2, Y2) covers the columns X1..X2-1 and the rows Y1..Y2-1,
// its outline lying on the outermost pixels; a line excludes its end point; a wide pen is centred on its line.
class TCanvas {
public:
    TCanvas(int width = 0, int height = 0);
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TPen Pen;
    TBrush Brush;
    TFont Font;

    // A new, blank image; the attributes are kept. Calls are given in the surface's pixels; the image holds
    // `ratio` device pixels per pixel, the display's own resolution.
    void SetSize(int width, int height, qreal ratio = 1);
    qreal Ratio() const;
    int Width() const;
    int Height() const;

    // System colours are resolved when drawn, against the program's palette.
    QColor Resolve(TColor c) const;

    void Rectangle(int x1, int y1, int x2, int y2);
    void RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
    void MoveTo(int x, int y);
    // A line runs along a row or a column, as every line of the board does; a slanted one only moves the
    // current position.
    void LineTo(int x, int y);
    void TextOut(int x, int y, const QString& text);
    int TextWidth(const QString& text);

    // The picture as drawn so far, for showing it; in device pixels.
    const QImage& Image();
    // The pixels changed since the last call, as a few rectangles that hold little else; in the surface's
    // pixels, wide enough that the toolkit's rounding to device pixels covers every device pixel changed.
    QRegion TakeChanged();

private:
    // The rasteriser with its image, the recorder of calls and the text cache (canvas/Raster.h,
    // canvas/Recorder.h, canvas/TextCache.h).
    struct TParts;

    void Rasterize();

    std::unique_ptr<TParts> F;
    QPoint FPenPos;
    QRegion FChanged;
};
