// The canvas's drawing calls: each is recorded with the attributes in force, and reaches the image when read.
#include "canvas/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "canvas/Raster.h"
#include "canvas/Recorder.h"
#include "canvas/TextCache.h"
#include "platform/Colors.h"

namespace {

// Whether two rectangles share a pixel; asked for every call and every rectangle drawn again.
bool Overlap(const QRect& a, const QRect& b)
{
    return !a.isEmpty() && !b.isEmpty() && a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() &&
           b.top() <= a.bottom();
}

// The part of a call's rectangle inside the image; asked for every call recorded.
QRect Within(const QRect& r, const QRect& image)
{
    const int left = std::max(r.left(), image.left());
    const int top = std::max(r.top(), image.top());
    const int right = std::min(r.right(), image.right());
    const int bottom = std::min(r.bottom(), image.bottom());
    return left <= right && top <= bottom ? QRect(QPoint(left, top), QPoint(right, bottom)) : QRect();
}

}  // namespace

struct TCanvas::TParts {
    TTextCache Texts;
    TRecorder Recorder;
    TRaster Raster{Texts};
};

TCanvas::TCanvas(int width, int height) : F(std::make_unique<TParts>())
{
    SetSize(width, height);
}

TCanvas::~TCanvas() = default;

void TCanvas::SetSize(int width, int height, qreal ratio)
{
    F->Raster.SetSize(width, height, ratio);
    F->Recorder.Reset();
    FChanged = F->Raster.Rect();
}

qreal TCanvas::Ratio() const
{
    return F->Raster.Ratio();
}

int TCanvas::Width() const
{
    return F->Raster.Rect().width();
}

int TCanvas::Height() const
{
    return F->Raster.Rect().height();
}

QColor TCanvas::Resolve(TColor c) const
{
    return ColorToQColor(c);
}

void TCanvas::Rasterize()
{
    TRecorder& recorder = F->Recorder;
    if (recorder.Empty())
        return;
    const QRegion region = recorder.Pending(F->Raster.Rect());
    // The region's rectangles do not overlap, so each pixel meets every call once, in the calls' order.
    for (const QRect& clip : region)
        for (const TOperation& op : recorder.Queue())
            if (Overlap(op.Bounds, clip))
                F->Raster.Execute(op, clip);
    FChanged |= region;
    recorder.Commit();
}

const QImage& TCanvas::Image()
{
    Rasterize();
    return F->Raster.Image();
}

QRegion TCanvas::TakeChanged()
{
    Rasterize();
    QRegion r = FChanged;
    FChanged = QRegion();
    // The toolkit rounds a rectangle's corner and its size to device pixels separately, which at a fractional
    // ratio can fall one pixel short of the rectangle's own device pixels; one more pixel around covers them.
    const qreal ratio = F->Raster.Ratio();
    if (!r.isEmpty() && ratio != std::floor(ratio)) {
        QRegion grown;
        for (const QRect& rect : r)
            grown |= rect.adjusted(-1, -1, 1, 1);
        r = grown;
    }
    return r & F->Raster.Rect();
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    RoundRect(x1, y1, x2, y2, 0, 0);
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3)
{
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    if (x2 == x1 || y2 == y1)
        return;
    const int ew = std::min(std::abs(x3), x2 - x1);
    const int eh = std::min(std::abs(y3), y2 - y1);
    const QRect image = F->Raster.Rect();
    const QRect bounds = Within(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)), image);
    TOperation op{TOperation::okShape, x1, y1, x2, y2, ew, eh, ColorToRgb(Pen.Color), ColorToRgb(Brush.Color),
                  std::max(Pen.Width, 1), nullptr, QString(), bounds};
    const bool coversAll = ew == 0 && eh == 0 && x1 <= 0 && y1 <= 0 && x2 >= image.width() && y2 >= image.height();
    F->Recorder.Record(std::move(op), coversAll);
}

void TCanvas::MoveTo(int x, int y)
{
    FPenPos = QPoint(x, y);
}

void TCanvas::LineTo(int x, int y)
{
    const QPoint from = FPenPos;
    FPenPos = QPoint(x, y);
    if (from == FPenPos || (from.x() != x && from.y() != y))
        return;
    const int w = std::max(Pen.Width, 1);
    QRect bounds;
    if (from.y() == y) {
        // The end point is left out: the next line drawn from it starts there.
        const int l = from.x() < x ? from.x() : x + 1;
        const int r = from.x() < x ? x - 1 : from.x();
        bounds = QRect(l, y - w / 2, r - l + 1, w);
    } else {
        const int t = from.y() < y ? from.y() : y + 1;
        const int b = from.y() < y ? y - 1 : from.y();
        bounds = QRect(x - w / 2, t, w, b - t + 1);
    }
    // At a fractional ratio a line keeps its width in device pixels wherever it stands, so it may reach one
    // device pixel past where its last logical row or column ends.
    const qreal ratio = F->Raster.Ratio();
    if (ratio != std::floor(ratio))
        bounds.adjust(-1, -1, 1, 1);
    F->Recorder.Record(TOperation{TOperation::okLine, from.x(), from.y(), x, y, 0, 0, ColorToRgb(Pen.Color), 0, w,
                                  nullptr, QString(), Within(bounds, F->Raster.Rect())},
                       false);
}

int TCanvas::TextWidth(const QString& text)
{
    TTextCache& texts = F->Texts;
    return texts.Laid(texts.Entry(Font), text).Width;
}

void TCanvas::TextOut(int x, int y, const QString& text)
{
    TTextCache& texts = F->Texts;
    TFontEntry& font = texts.Entry(Font);
    const TFontEntry::TText& laid = texts.Laid(font, text);
    const QRect cell(x, y, laid.Width, font.Height);
    F->Recorder.Record(TOperation{TOperation::okText, x, y, x + cell.width(), y + cell.height(), 0, 0,
                                  ColorToRgb(Font.Color), ColorToRgb(Brush.Color), 0, &font, text,
                                  Within(laid.Bounds.translated(x, y) | cell, F->Raster.Rect())},
                       false);
}
