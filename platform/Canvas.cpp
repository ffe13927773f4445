// Shapes are rasterised row by row, so outlines and fills land on exactly the pixels the convention names.
#include "Canvas.h"

#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <vector>

#include "Colors.h"

namespace {

struct TSpan {
    int L = 0;
    int R = -1;  // inclusive; R < L is an empty span
    bool Empty() const { return R < L; }
};

TSpan Intersect(TSpan a, TSpan b)
{
    return TSpan{std::max(a.L, b.L), std::min(a.R, b.R)};
}

// The inside of one row of a rectangle whose corners are rounded by an ellipse ew x eh: pixels whose centres
// lie inside the corner ellipse.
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

}  // namespace

TCanvas::TCanvas(int width, int height) : FPalette(QGuiApplication::palette()), FMetrics(QFont())
{
    SetSize(width, height);
}

void TCanvas::SetSize(int width, int height)
{
    if (FPainter.isActive())
        FPainter.end();
    FImage = QImage(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
    FImage.fill(Qt::white);
    FChanged = FImage.rect();
}

QColor TCanvas::Resolve(TColor c) const
{
    return ColorToQColor(c, FPalette);
}

QPainter& TCanvas::Painter()
{
    if (!FPainter.isActive()) {
        FPainter.begin(&FImage);
        FPainter.setRenderHint(QPainter::Antialiasing, false);
    }
    return FPainter;
}

const QImage& TCanvas::Image()
{
    if (FPainter.isActive())
        FPainter.end();
    return FImage;
}

QRect TCanvas::TakeChanged()
{
    const QRect r = FChanged & FImage.rect();
    FChanged = QRect();
    return r;
}

void TCanvas::Fill(const QRect& r, const QColor& c)
{
    if (r.isEmpty())
        return;
    Painter().fillRect(r, c);
    FChanged |= r;
}

void TCanvas::ApplyPenMode()
{
    QPainter& p = Painter();
    switch (Pen.Mode) {
    case TPenMode::pmCopy: p.setCompositionMode(QPainter::CompositionMode_SourceOver); break;
    case TPenMode::pmXor: p.setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    case TPenMode::pmNot: p.setCompositionMode(QPainter::RasterOp_NotDestination); break;
    }
}

void TCanvas::Shape(int x1, int y1, int x2, int y2, int ew, int eh)
{
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    if (x2 == x1 || y2 == y1)
        return;
    ew = std::min(std::abs(ew), x2 - x1);
    eh = std::min(std::abs(eh), y2 - y1);

    const int rows = y2 - y1;
    std::vector<TSpan> spans(rows);
    for (int i = 0; i < rows; ++i)
        spans[i] = RowSpan(x1, y1, x2, y2, ew, eh, y1 + i);

    // The outline is what an erosion by the pen's width removes: a pixel is inside when every pixel
    // within that many steps (left, right, up, down) still belongs to the shape.
    const bool outlined = Pen.Style != TPenStyle::psClear;
    const int w = std::max(Pen.Width, 1);
    std::vector<TSpan> inner(rows);
    for (int i = 0; i < rows; ++i) {
        TSpan in{};
        if (!outlined) {
            in = spans[i];
        } else if (i - w >= 0 && i + w < rows) {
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

    const QColor brush = Resolve(Brush.Color);
    const QColor pen = Resolve(Pen.Color);
    ApplyPenMode();
    // Rows that repeat the row above are drawn together, so a plain rectangle costs five fills.
    int start = 0;
    while (start < rows) {
        int end = start + 1;
        while (end < rows && spans[end].L == spans[start].L && spans[end].R == spans[start].R &&
               inner[end].L == inner[start].L && inner[end].R == inner[start].R &&
               inner[end].Empty() == inner[start].Empty())
            ++end;
        const TSpan s = spans[start];
        const TSpan in = inner[start];
        const int top = y1 + start;
        const int h = end - start;
        if (!s.Empty()) {
            if (in.Empty()) {
                Fill(QRect(s.L, top, s.R - s.L + 1, h), pen);
            } else {
                Fill(QRect(s.L, top, in.L - s.L, h), pen);
                Fill(QRect(in.R + 1, top, s.R - in.R, h), pen);
                FPainter.setCompositionMode(QPainter::CompositionMode_SourceOver);
                Fill(QRect(in.L, top, in.R - in.L + 1, h), brush);
                ApplyPenMode();
            }
        }
        start = end;
    }
    FPainter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    Shape(x1, y1, x2, y2, 0, 0);
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3)
{
    Shape(x1, y1, x2, y2, x3, y3);
}

void TCanvas::MoveTo(int x, int y)
{
    FPenPos = QPoint(x, y);
}

void TCanvas::LineTo(int x, int y)
{
    const QPoint from = FPenPos;
    FPenPos = QPoint(x, y);
    if (Pen.Style == TPenStyle::psClear || from == FPenPos)
        return;
    const int w = std::max(Pen.Width, 1);
    const QColor c = Resolve(Pen.Color);
    ApplyPenMode();
    if (from.y() == y) {
        // The end point is left out: the next line drawn from it starts there.
        const int l = from.x() < x ? from.x() : x + 1;
        const int r = from.x() < x ? x - 1 : from.x();
        Fill(QRect(l, y - w / 2, r - l + 1, w), c);
    } else if (from.x() == x) {
        const int t = from.y() < y ? from.y() : y + 1;
        const int b = from.y() < y ? y - 1 : from.y();
        Fill(QRect(x - w / 2, t, w, b - t + 1), c);
    } else {
        QPainter& p = Painter();
        p.setPen(QPen(c, w, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        p.drawLine(from, FPenPos);
        FChanged |= QRect(from, FPenPos).normalized().adjusted(-w, -w, w, w);
    }
    FPainter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

const QFontMetrics& TCanvas::Metrics()
{
    if (!FMetricsValid || FMetricsFor.Name != Font.Name || FMetricsFor.Size != Font.Size ||
        FMetricsFor.Style != Font.Style) {
        FQFont = QFont(QString::fromStdString(Font.Name));
        FQFont.setPixelSize(std::max(Font.Height(), 1));
        FQFont.setBold((Font.Style & fsBold) != 0);
        FQFont.setItalic((Font.Style & fsItalic) != 0);
        FQFont.setUnderline((Font.Style & fsUnderline) != 0);
        FQFont.setStrikeOut((Font.Style & fsStrikeOut) != 0);
        FMetrics = QFontMetrics(FQFont);
        FMetricsFor = Font;
        FMetricsValid = true;
    }
    return FMetrics;
}

int TCanvas::TextWidth(const QString& text)
{
    return Metrics().horizontalAdvance(text);
}

void TCanvas::TextOut(int x, int y, const QString& text)
{
    const QFontMetrics& fm = Metrics();
    const QRect cell(x, y, fm.horizontalAdvance(text), fm.height());
    Fill(cell, Resolve(Brush.Color));
    QPainter& p = Painter();
    p.setFont(FQFont);
    p.setPen(Resolve(Font.Color));
    p.drawText(x, y + fm.ascent(), text);
    FChanged |= fm.boundingRect(text).translated(x, y + fm.ascent()) | cell;
}
