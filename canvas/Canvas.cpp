// Shapes are rasterised row by row, so outlines and fills land on exactly the pixels the convention names.
#include "canvas/Canvas.h"

#include <QGuiApplication>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <vector>

#include "platform/Colors.h"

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

TCanvas::TCanvas(int width, int height) : FPalette(QGuiApplication::palette())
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
    FQueue.clear();
    FQueueCoversAll = false;
    FInImage.clear();
    FInImageKnown = false;
    FMode = TPenMode::pmCopy;
    FPainterFont = nullptr;
}

QColor TCanvas::Resolve(TColor c) const
{
    return ColorToQColor(c, FPalette);
}

bool TCanvas::TOperation::operator==(const TOperation& o) const
{
    return Kind == o.Kind && X1 == o.X1 && Y1 == o.Y1 && X2 == o.X2 && Y2 == o.Y2 && EW == o.EW && EH == o.EH &&
           Pen == o.Pen && Brush == o.Brush && PenWidth == o.PenWidth && Outlined == o.Outlined && Mode == o.Mode &&
           Font == o.Font && Text == o.Text;
}

void TCanvas::Record(TOperation operation, bool coversAll)
{
    operation.Bounds &= FImage.rect();
    if (coversAll) {
        // Whatever was recorded before is hidden under this call.
        FQueue.clear();
        FQueueCoversAll = true;
    }
    FQueue.push_back(std::move(operation));
}

// The pixels two lists of calls, each starting with one that covers everything, can differ in: those of the
// calls between their common beginning and their common end. Outside them both lists make the same calls
// in the same order.
QRect TCanvas::Difference(const std::vector<TOperation>& before, const std::vector<TOperation>& after) const
{
    const std::size_t shorter = std::min(before.size(), after.size());
    std::size_t head = 0;
    while (head < shorter && before[head] == after[head])
        ++head;
    std::size_t tail = 0;
    while (tail < shorter - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    QRect differ;
    for (std::size_t i = head; i < before.size() - tail; ++i)
        differ |= before[i].Bounds;
    for (std::size_t i = head; i < after.size() - tail; ++i)
        differ |= after[i].Bounds;
    return differ;
}

void TCanvas::Rasterize()
{
    if (FQueue.empty())
        return;
    QRect region;
    if (FQueueCoversAll)
        region = FInImageKnown ? Difference(FInImage, FQueue) : FImage.rect();
    else
        for (const TOperation& op : FQueue)
            region |= op.Bounds;
    if (!region.isEmpty()) {
        FClip = region;
        for (const TOperation& op : FQueue)
            if (op.Bounds.intersects(FClip))
                Execute(op);
        FChanged |= region;
    }
    if (FQueueCoversAll) {
        FInImage.swap(FQueue);
        FInImageKnown = true;
    } else if (FInImageKnown) {
        FInImage.insert(FInImage.end(), FQueue.begin(), FQueue.end());
    }
    FQueue.clear();
    FQueueCoversAll = false;
}

void TCanvas::Execute(const TOperation& op)
{
    switch (op.Kind) {
    case TOperation::okShape: DrawShape(op); break;
    case TOperation::okLine: DrawLine(op); break;
    case TOperation::okText: DrawText(op); break;
    }
}

QPainter& TCanvas::Painter()
{
    if (!FPainter.isActive()) {
        FPainter.begin(&FImage);
        FPainter.setRenderHint(QPainter::Antialiasing, false);
        FMode = TPenMode::pmCopy;
        FPainterFont = nullptr;
    }
    return FPainter;
}

const QImage& TCanvas::Image()
{
    Rasterize();
    if (FPainter.isActive())
        FPainter.end();
    return FImage;
}

QRect TCanvas::TakeChanged()
{
    Rasterize();
    const QRect r = FChanged & FImage.rect();
    FChanged = QRect();
    return r;
}

void TCanvas::Fill(const QRect& r, QRgb pixel)
{
    const QRect clipped = r & FClip;
    if (clipped.isEmpty())
        return;
    if (FMode == TPenMode::pmCopy) {
        const int stride = static_cast<int>(FImage.bytesPerLine() / 4);
        quint32* row = reinterpret_cast<quint32*>(FImage.bits()) + clipped.top() * stride + clipped.left();
        for (int y = 0; y < clipped.height(); ++y, row += stride)
            FillPixels(row, clipped.width(), pixel);
    } else {
        Painter().fillRect(clipped, QColor(pixel));
    }
}

void TCanvas::SetMode(TPenMode mode)
{
    if (mode == FMode)
        return;
    QPainter& p = Painter();
    FMode = mode;
    switch (mode) {
    case TPenMode::pmCopy: p.setCompositionMode(QPainter::CompositionMode_SourceOver); break;
    case TPenMode::pmXor: p.setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    case TPenMode::pmNot: p.setCompositionMode(QPainter::RasterOp_NotDestination); break;
    }
}

const TCanvas::TProfile& TCanvas::Profile(int width, int height, int ew, int eh, int penWidth, bool outlined)
{
    const int w = std::max(penWidth, 1);
    const std::array<int, 6> key{width, height, ew, eh, w, outlined};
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
        if (!outlined) {
            in = spans[i];
        } else if (i - w >= 0 && i + w < height) {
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
    TOperation op{TOperation::okShape, x1, y1, x2, y2, ew, eh, Resolve(Pen.Color).rgb(), Resolve(Brush.Color).rgb(),
                  std::max(Pen.Width, 1), Pen.Style != TPenStyle::psClear, Pen.Mode, nullptr, QString(),
                  QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1))};
    const bool coversAll = Pen.Mode == TPenMode::pmCopy && ew == 0 && eh == 0 && x1 <= 0 && y1 <= 0 &&
                           x2 >= FImage.width() && y2 >= FImage.height();
    Record(std::move(op), coversAll);
}

void TCanvas::DrawShape(const TOperation& op)
{
    const TProfile& profile = Profile(op.X2 - op.X1, op.Y2 - op.Y1, op.EW, op.EH, op.PenWidth, op.Outlined);
    const QRect rows = op.Bounds & FClip;
    const int left = FClip.left();
    const int right = FClip.right();
    auto run = [&](int y, int l, int r, QRgb pixel) {
        l = std::max(op.X1 + l, left);
        r = std::min(op.X1 + r, right);
        if (l <= r)
            Fill(QRect(l, y, r - l + 1, 1), pixel);
    };
    for (int y = rows.top(); y <= rows.bottom(); ++y) {
        const TSpan s = profile.Spans[y - op.Y1];
        const TSpan in = profile.Inner[y - op.Y1];
        if (s.Empty())
            continue;
        SetMode(op.Mode);
        if (in.Empty()) {
            run(y, s.L, s.R, op.Pen);
        } else {
            run(y, s.L, in.L - 1, op.Pen);
            run(y, in.R + 1, s.R, op.Pen);
            SetMode(TPenMode::pmCopy);
            run(y, in.L, in.R, op.Brush);
        }
    }
    SetMode(TPenMode::pmCopy);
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
    QRect bounds;
    if (from.y() == y) {
        // The end point is left out: the next line drawn from it starts there.
        const int l = from.x() < x ? from.x() : x + 1;
        const int r = from.x() < x ? x - 1 : from.x();
        bounds = QRect(l, y - w / 2, r - l + 1, w);
    } else if (from.x() == x) {
        const int t = from.y() < y ? from.y() : y + 1;
        const int b = from.y() < y ? y - 1 : from.y();
        bounds = QRect(x - w / 2, t, w, b - t + 1);
    } else {
        bounds = QRect(from, FPenPos).normalized().adjusted(-w, -w, w, w);
    }
    Record(TOperation{TOperation::okLine, from.x(), from.y(), x, y, 0, 0, Resolve(Pen.Color).rgb(), 0, w, true,
                      Pen.Mode, nullptr, QString(), bounds},
           false);
}

void TCanvas::DrawLine(const TOperation& op)
{
    SetMode(op.Mode);
    if (op.X1 == op.X2 || op.Y1 == op.Y2) {
        Fill(op.Bounds, op.Pen);
    } else {
        QPainter& p = Painter();
        p.setClipRect(FClip);
        p.setPen(QPen(QColor(op.Pen), op.PenWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        p.drawLine(op.X1, op.Y1, op.X2, op.Y2);
        p.setClipping(false);
    }
    SetMode(TPenMode::pmCopy);
}

TCanvas::TFontEntry& TCanvas::CurrentFont()
{
    if (FFont && FFontFor.Name == Font.Name && FFontFor.Size == Font.Size && FFontFor.Style == Font.Style)
        return *FFont;
    const QString key = QString::fromStdString(Font.Name) + QLatin1Char('/') + QString::number(Font.Size) +
                        QLatin1Char('/') + QString::number(Font.Style);
    std::shared_ptr<TFontEntry>& entry = FFonts[key];
    if (!entry) {
        QFont f(QString::fromStdString(Font.Name));
        f.setPixelSize(std::max(Font.Height(), 1));
        f.setBold((Font.Style & fsBold) != 0);
        f.setItalic((Font.Style & fsItalic) != 0);
        f.setUnderline((Font.Style & fsUnderline) != 0);
        f.setStrikeOut((Font.Style & fsStrikeOut) != 0);
        entry = std::make_shared<TFontEntry>(TFontEntry{f, QFontMetrics(f), {}});
    }
    FFont = entry.get();
    FFontFor = Font;
    return *FFont;
}

TCanvas::TFontEntry::TText& TCanvas::Laid(TFontEntry& font, const QString& text)
{
    auto it = font.Texts.find(text);
    if (it == font.Texts.end()) {
        TFontEntry::TText laid{QStaticText(text), font.Metrics.horizontalAdvance(text),
                               font.Metrics.boundingRect(text).translated(0, font.Metrics.ascent()), {}, 0, 0};
        laid.Layout.setTextFormat(Qt::PlainText);
        laid.Layout.setPerformanceHint(QStaticText::AggressiveCaching);
        laid.Layout.prepare(QTransform(), font.Font);
        it = font.Texts.insert(text, laid);
    }
    return *it;
}

int TCanvas::TextWidth(const QString& text)
{
    return Laid(CurrentFont(), text).Width;
}

void TCanvas::TextOut(int x, int y, const QString& text)
{
    TFontEntry& font = CurrentFont();
    const TFontEntry::TText& laid = Laid(font, text);
    const QRect cell(x, y, laid.Width, font.Metrics.height());
    Record(TOperation{TOperation::okText, x, y, x + cell.width(), y + cell.height(), 0, 0, Resolve(Font.Color).rgb(),
                      Resolve(Brush.Color).rgb(), 0, false, TPenMode::pmCopy, &font, text,
                      laid.Bounds.translated(x, y) | cell},
           false);
}

void TCanvas::DrawText(const TOperation& op)
{
    TFontEntry& font = *op.Font;
    TFontEntry::TText& laid = Laid(font, op.Text);
    const QRect cell(op.X1, op.Y1, op.X2 - op.X1, op.Y2 - op.Y1);
    if (!QRect(0, 0, cell.width(), cell.height()).contains(laid.Bounds)) {
        Fill(cell, op.Brush);
        QPainter& p = Painter();
        p.setClipRect(FClip);
        if (FPainterFont != &font.Font) {
            p.setFont(font.Font);
            FPainterFont = &font.Font;
        }
        p.setPen(QColor(op.Pen));
        p.drawStaticText(op.X1, op.Y1, laid.Layout);
        p.setClipping(false);
        return;
    }
    // The same labels are drawn at every redraw: their finished cells are copied, not drawn again.
    if (laid.Cell.isNull() || laid.CellText != op.Pen || laid.CellBack != op.Brush) {
        laid.Cell = QImage(cell.size(), QImage::Format_RGB32);
        laid.Cell.fill(QColor(op.Brush));
        QPainter p(&laid.Cell);
        p.setFont(font.Font);
        p.setPen(QColor(op.Pen));
        p.drawStaticText(0, 0, laid.Layout);
        p.end();
        laid.CellText = op.Pen;
        laid.CellBack = op.Brush;
    }
    const QRect target = cell & FClip;
    if (target.isEmpty())
        return;
    const int bytes = target.width() * 4;
    for (int row = target.top(); row <= target.bottom(); ++row)
        std::memcpy(FImage.scanLine(row) + target.left() * 4,
                    laid.Cell.constScanLine(row - op.Y1) + (target.left() - op.X1) * 4, static_cast<std::size_t>(bytes));
}
