// Shapes are rasterised row by row, so outlines and fills land on exactly the pixels the convention names. On a
// scaled display the same is done at the display's pixels: edges at rounded products, widths rounded once.
#include "canvas/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <cwchar>

namespace {

template <class TSpan>
TSpan Intersect(TSpan a, TSpan b)
{
    return TSpan{std::max(a.L, b.L), std::min(a.R, b.R)};
}

// The inside of one row of a rectangle whose corners are rounded by an ellipse ew x eh: pixels whose centres
// lie inside the corner ellipse.
template <class TSpan>
TSpan RowSpan(int x1, int y1, int x2, int y2, int ew, int eh, int row)
{
    TSpan s{x1, x2 - 1};
    if (ew <= 0 || eh <= 0)
        return s;
    const double rx = ew / 2.0;
    const double ry = eh / 2.0;
    const double centre = row + 0.5;
    double dy = 0;
    if (centre < y1 + ry)
        dy = (y1 + ry) - centre;
    else if (centre > y2 - ry)
        dy = centre - (y2 - ry);
    else
        return s;
    const double t = 1.0 - (dy / ry) * (dy / ry);
    if (t < 0)
        return TSpan{};
    const double hx = rx * std::sqrt(t);
    const double eps = 1e-9;
    s.L = std::max(x1, static_cast<int>(std::ceil(x1 + rx - hx - 0.5 - eps)));
    s.R = std::min(x2 - 1, static_cast<int>(std::floor(x2 - rx + hx - 0.5 + eps)));
    return s;
}

// The C library's wide fill is the vectorised 32-bit fill at hand.
void FillPixels(quint32* first, int count, quint32 pixel)
{
    static_assert(sizeof(wchar_t) == sizeof(quint32), "a pixel is one wide character");
    if (count <= 8) {
        std::fill_n(first, count, pixel);
        return;
    }
    std::wmemset(reinterpret_cast<wchar_t*>(first), static_cast<wchar_t>(pixel), static_cast<std::size_t>(count));
}

}  // namespace

void TRaster::SetSize(int width, int height, qreal ratio)
{
    if (FPainter.isActive())
        FPainter.end();
    FRatio = ratio > 0 ? ratio : 1;
    FRect = QRect(0, 0, std::max(width, 0), std::max(height, 0));
    FImage = QImage(At(FRect.width()), At(FRect.height()), QImage::Format_RGB32);
    FImage.fill(Qt::white);
    FPainterFont = nullptr;
}

const QImage& TRaster::Image()
{
    if (FPainter.isActive())
        FPainter.end();
    return FImage;
}

int TRaster::At(int logical) const
{
    if (FRatio == 1)
        return logical;
    return static_cast<int>(std::floor(logical * FRatio + 0.5));
}

QRect TRaster::Device(const QRect& logical) const
{
    if (FRatio == 1 || logical.isEmpty())
        return logical;
    return QRect(QPoint(At(logical.left()), At(logical.top())),
                 QPoint(At(logical.right() + 1) - 1, At(logical.bottom() + 1) - 1));
}

int TRaster::Thickness(int logical) const
{
    return std::max(1, At(logical));
}

void TRaster::Execute(const TOperation& op, const QRect& clip)
{
    FClip = Device(clip) & FImage.rect();
    FPixels = reinterpret_cast<quint32*>(FImage.bits());
    FStride = static_cast<int>(FImage.bytesPerLine() / 4);
    switch (op.Kind) {
    case TOperation::okShape: DrawShape(op); break;
    case TOperation::okLine: DrawLine(op); break;
    case TOperation::okText: DrawText(op); break;
    }
}

QPainter& TRaster::Painter()
{
    if (!FPainter.isActive()) {
        FPainter.begin(&FImage);
        FPainter.setRenderHint(QPainter::Antialiasing, false);
        FPainterFont = nullptr;
    }
    return FPainter;
}

void TRaster::Fill(const QRect& r, QRgb pixel)
{
    const QRect clipped = r & FClip;
    if (clipped.isEmpty())
        return;
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        FillRow(y, clipped.left(), clipped.right(), pixel);
}

void TRaster::FillRow(int y, int l, int r, QRgb pixel)
{
    FillPixels(FPixels + static_cast<std::ptrdiff_t>(y) * FStride + l, r - l + 1, pixel);
}

const TRaster::TProfile& TRaster::Profile(int width, int height, int ew, int eh, int penWidth)
{
    const int w = std::max(penWidth, 1);
    const std::array<int, 5> key{width, height, ew, eh, w};
    const auto found = FProfiles.find(key);
    if (found != FProfiles.end())
        return found->second;
    // Boards draw the same few shapes over and over; an unusual run of sizes only starts the list afresh.
    if (FProfiles.size() >= 64)
        FProfiles.clear();

    TProfile& profile = FProfiles[key];
    std::vector<TSpan>& spans = profile.Spans;
    spans.resize(height);
    for (int i = 0; i < height; ++i)
        spans[i] = RowSpan<TSpan>(0, 0, width, height, ew, eh, i);

    // The outline is what an erosion by the pen's width removes: a pixel is inside when every pixel
    // within that many steps (left, right, up, down) still belongs to the shape.
    std::vector<TSpan>& inner = profile.Inner;
    inner.resize(height);
    for (int i = 0; i < height; ++i) {
        TSpan in{};
        if (i - w >= 0 && i + w < height) {
            in = spans[i];
            in.L += w;
            in.R -= w;
            for (int d = 1; d <= w; ++d) {
                const int shrink = w - d;
                for (const int j : {i - d, i + d}) {
                    TSpan s = spans[j];
                    s.L += shrink;
                    s.R -= shrink;
                    in = Intersect(in, s);
                }
            }
        }
        inner[i] = in;
    }
    return profile;
}

void TRaster::DrawShape(const TOperation& op)
{
    // The corners are rounded and the outline eroded at the display's resolution.
    const int x1 = At(op.X1), y1 = At(op.Y1);
    const TProfile& profile = Profile(At(op.X2) - x1, At(op.Y2) - y1, At(op.EW), At(op.EH), Thickness(op.PenWidth));
    const QRect rows = Device(op.Bounds) & FClip;
    const int left = FClip.left();
    const int right = FClip.right();
    auto run = [&](int y, int l, int r, QRgb pixel) {
        l = std::max(x1 + l, left);
        r = std::min(x1 + r, right);
        if (l <= r)
            FillRow(y, l, r, pixel);
    };
    for (int y = rows.top(); y <= rows.bottom(); ++y) {
        const TSpan s = profile.Spans[y - y1];
        const TSpan in = profile.Inner[y - y1];
        if (s.Empty())
            continue;
        if (in.Empty()) {
            run(y, s.L, s.R, op.Pen);
        } else {
            run(y, s.L, in.L - 1, op.Pen);
            run(y, in.R + 1, s.R, op.Pen);
            run(y, in.L, in.R, op.Brush);
        }
    }
}

void TRaster::DrawLine(const TOperation& op)
{
    // The pixels along the line from its start up to its end point, which is left out; across it, the pen's
    // width in device pixels from where its first logical row or column starts.
    const int w = op.PenWidth;
    const bool across = op.Y1 == op.Y2;
    const int from = across ? op.X1 : op.Y1;
    const int to = across ? op.X2 : op.Y2;
    const int first = from < to ? from : to + 1;
    const int last = from < to ? to - 1 : from;
    const int side = At((across ? op.Y1 : op.X1) - w / 2);
    const int along = At(first);
    const int length = At(last + 1) - along;
    Fill(across ? QRect(along, side, length, Thickness(w)) : QRect(side, along, Thickness(w), length), op.Pen);
}

void TRaster::DrawText(const TOperation& op)
{
    TFontEntry& font = *op.Font;
    TFontEntry::TText& laid = FTexts.Laid(font, op.Text);
    const QRect cell = Device(QRect(op.X1, op.Y1, op.X2 - op.X1, op.Y2 - op.Y1));
    if (!TTextCache::FitsCell(font, laid)) {
        Fill(cell, op.Brush);
        QPainter& p = Painter();
        // Glyphs drawn at the display's resolution stop at the call's own pixels, so a redraw of part of the
        // picture puts down exactly what a whole one does.
        p.setClipRect(FRatio == 1 ? FClip : Device(op.Bounds) & FClip);
        if (FPainterFont != &font.Font) {
            p.setFont(font.Font);
            FPainterFont = &font.Font;
        }
        p.setPen(QColor(op.Pen));
        if (FRatio == 1) {
            p.drawStaticText(op.X1, op.Y1, laid.Layout);
        } else {
            p.setTransform(QTransform::fromTranslate(cell.left(), cell.top()).scale(FRatio, FRatio));
            p.drawStaticText(0, 0, laid.Layout);
            p.resetTransform();
        }
        p.setClipping(false);
        return;
    }
    // The same labels are drawn at every redraw: their finished cells are copied, not drawn again.
    const QImage& finished = FTexts.Cell(font, laid, op.Pen, op.Brush, FRatio, cell.size());
    const QRect target = cell & FClip;
    if (target.isEmpty())
        return;
    const int bytes = target.width() * 4;
    for (int row = target.top(); row <= target.bottom(); ++row)
        std::memcpy(FImage.scanLine(row) + target.left() * 4,
                    finished.constScanLine(row - cell.top()) + (target.left() - cell.left()) * 4,
                    static_cast<std::size_t>(bytes));
}
