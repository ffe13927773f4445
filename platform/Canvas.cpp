// Shapes are rasterised row by row, so outlines and fills land on exactly the pixels the convention names.
#include "Canvas.h"

#include <QGuiApplication>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <vector>

#include "Colors.h"

namespace {

// Draws shapes, lines and texts into one image held between calls. A shape becomes one span per
// row for its whole extent and one for its inside, kept by size; a text is laid out once per font
// and, where it fits its cell, kept as finished pixels. Pixels are written straight into the image
// or go through a painter that is opened on demand and stays open until Image() or SetSize() ends
// it. Drawing also keeps up a version, a list of operations and the changed area.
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
    // A pixel's centre lies half a pixel in, hence the 0.5, and eps keeps a centre exactly on the
    // ellipse inside despite rounding. For a 10 by 10 circle at 0, row 0 has dy 4.5 and hx about
    // 2.18, which gives columns 3 to 6.
    s.L = std::max(x1, static_cast<int>(std::ceil(x1 + rx - hx - 0.5 - eps)));
    s.R = std::min(x2 - 1, static_cast<int>(std::floor(x2 - rx + hx - 0.5 + eps)));
    return s;
}

// The C library's wide fill is the vectorised 32-bit fill at hand.
void FillPixels(quint32* first, int count, quint32 pixel)
{
    // The build stops where a wide character is not four bytes, as on Windows, because the wide
    // fill would then write the wrong amount of memory.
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
    // The painter must let go of the image before the image is replaced under it.
    if (FPainter.isActive())
        FPainter.end();
    FImage = QImage(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
    FImage.fill(Qt::white);
    FChanged = FImage.rect();
    ++FVersion;
    FDrawing.clear();
    FDrawingValid = false;
    // A painter begun afresh is in copy mode and has none of our fonts set. What is remembered
    // about it has to go back too, or SetMode() and DrawText() would skip a setting the new
    // painter needs.
    FMode = TPenMode::pmCopy;
    FPainterFont = nullptr;
}

void TCanvas::Log(std::initializer_list<quint32> operation)
{
    ++FVersion;
    if (FDrawingValid)
        FDrawing.insert(FDrawing.end(), operation);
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
    if (FPainter.isActive()) {
        FPainter.end();
        FMode = TPenMode::pmCopy;
        FPainterFont = nullptr;
    }
    return FImage;
}

QRect TCanvas::TakeChanged()
{
    // Slanted lines and overhanging texts add their bounds unclipped, so the clipping is done
    // here.
    const QRect r = FChanged & FImage.rect();
    FChanged = QRect();
    return r;
}

void TCanvas::Fill(const QRect& r, const QColor& c)
{
    const QRect clipped = r & FImage.rect();
    if (clipped.isEmpty())
        return;
    // FMode has to be set before the call: a plain copy overwrites pixels directly, while the
    // other modes depend on what is already there and need the painter.
    if (FMode == TPenMode::pmCopy) {
        const int stride = static_cast<int>(FImage.bytesPerLine() / 4);
        quint32* row = reinterpret_cast<quint32*>(FImage.bits()) + clipped.top() * stride + clipped.left();
        for (int y = 0; y < clipped.height(); ++y, row += stride)
            FillPixels(row, clipped.width(), c.rgb());
    } else {
        Painter().fillRect(clipped, c);
    }
    FChanged |= clipped;
}

void TCanvas::SetMode(TPenMode mode)
{
    // While the painter is closed the mode is pmCopy, so asking for a plain copy returns here
    // without opening it.
    if (mode == FMode)
        return;
    FMode = mode;
    QPainter& p = Painter();
    switch (mode) {
    case TPenMode::pmCopy: p.setCompositionMode(QPainter::CompositionMode_SourceOver); break;
    case TPenMode::pmXor: p.setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    case TPenMode::pmNot: p.setCompositionMode(QPainter::RasterOp_NotDestination); break;
    }
}

// A profile holds neither place nor colours, so one serves equal shapes anywhere. The reference
// stays good until a later call empties the list, as adding to a map does not move its entries.
const TCanvas::TProfile& TCanvas::Profile(int width, int height, int ew, int eh)
{
    const bool outlined = Pen.Style != TPenStyle::psClear;
    const int w = std::max(Pen.Width, 1);
    // A clear pen counts as width 0 whatever its Width says; a drawn outline counts as at least 1.
    const std::array<int, 5> key{width, height, ew, eh, outlined ? w : 0};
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
        // Rows closer than w to the top or bottom keep this empty span, which makes the whole row
        // outline.
        TSpan in{};
        if (!outlined) {
            in = spans[i];
        } else if (i - w >= 0 && i + w < height) {
            in = spans[i];
            in.L += w;
            in.R -= w;
            for (int d = 1; d <= w; ++d) {
                // A step up or down uses up one of the w steps, so w - d are left sideways. In a
                // 10 by 10 circle with w 1, row 1 spans 1 to 8 and shrinks to 2 to 7; row 0 spans
                // 3 to 6 and narrows the inside to 3 to 6.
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

void TCanvas::Shape(int x1, int y1, int x2, int y2, int ew, int eh)
{
    // The corners may come in either order: 10 to 0 covers columns 0 to 9, just as 0 to 10 does.
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    if (x2 == x1 || y2 == y1)
        return;
    // The corner ellipse is never larger than the shape, so the roundings of opposite sides cannot
    // overlap.
    ew = std::min(std::abs(ew), x2 - x1);
    eh = std::min(std::abs(eh), y2 - y1);

    const int rows = y2 - y1;
    const TProfile& profile = Profile(x2 - x1, rows, ew, eh);
    const std::vector<TSpan>& spans = profile.Spans;
    const std::vector<TSpan>& inner = profile.Inner;

    const QColor brush = Resolve(Brush.Color);
    const QColor pen = Resolve(Pen.Color);
    const QRect bounds = QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)) & FImage.rect();
    if (bounds.isEmpty())
        return;
    FChanged |= bounds;
    // A plain copy that covers every pixel makes the picture depend on what is drawn from here on only.
    if (Pen.Mode == TPenMode::pmCopy && ew == 0 && eh == 0 && bounds == FImage.rect()) {
        // The list is emptied before the shape is logged, so the covering shape itself becomes the
        // first entry.
        FDrawing.clear();
        FDrawingValid = true;
    }
    // The leading number tells shapes (1), lines (2) and texts (3) apart. Colours go in as
    // resolved, so the same drawing under a palette that changes them gives a different list.
    Log({1, quint32(x1), quint32(y1), quint32(x2), quint32(y2), quint32(ew), quint32(eh), pen.rgb(), brush.rgb(),
         quint32(Pen.Width), quint32(Pen.Style), quint32(Pen.Mode)});
    if (Pen.Mode != TPenMode::pmCopy) {
        for (int i = 0; i < rows; ++i) {
            const TSpan s = spans[i];
            const TSpan in = inner[i];
            if (s.Empty())
                continue;
            SetMode(Pen.Mode);
            // Each pixel of the row is filled once, since a second xor would undo the first. With
            // an empty inside this call takes the whole row; with a clear pen both outline strips
            // have no width and Fill() drops them.
            Fill(QRect(x1 + s.L, y1 + i, (in.Empty() ? s.R + 1 : in.L) - s.L, 1), pen);
            if (!in.Empty()) {
                Fill(QRect(x1 + in.R + 1, y1 + i, s.R - in.R, 1), pen);
                SetMode(TPenMode::pmCopy);
                Fill(QRect(x1 + in.L, y1 + i, in.R - in.L + 1, 1), brush);
            }
        }
        return;
    }
    // Plain copies go straight into the image row by row: the painter's cost per call would outweigh
    // the few pixels of most figures.
    const quint32 penPixel = pen.rgb();
    const quint32 brushPixel = brush.rgb();
    const int stride = static_cast<int>(FImage.bytesPerLine() / 4);
    quint32* const bits = reinterpret_cast<quint32*>(FImage.bits());
    const int width = FImage.width();
    auto run = [&](quint32* row, int l, int r, quint32 pixel) {
        l = std::max(x1 + l, 0);
        r = std::min(x1 + r, width - 1);
        // Runs beyond the image's sides, and the outline runs of a clear pen, end with l past r
        // and are left out.
        if (l <= r)
            FillPixels(row + l, r - l + 1, pixel);
    };
    for (int y = bounds.top(); y <= bounds.bottom(); ++y) {
        // Rows count from the shape's own top: with y1 at -3, the image's row 0 takes span 3.
        const TSpan s = spans[y - y1];
        const TSpan in = inner[y - y1];
        if (s.Empty())
            continue;
        quint32* row = bits + y * stride;
        if (in.Empty()) {
            run(row, s.L, s.R, penPixel);
        } else {
            run(row, s.L, in.L - 1, penPixel);
            run(row, in.L, in.R, brushPixel);
            run(row, in.R + 1, s.R, penPixel);
        }
    }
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
    // The position moves even when a clear pen draws nothing, so the next line still starts from
    // here.
    FPenPos = QPoint(x, y);
    if (Pen.Style == TPenStyle::psClear || from == FPenPos)
        return;
    const int w = std::max(Pen.Width, 1);
    const QColor c = Resolve(Pen.Color);
    Log({2, quint32(from.x()), quint32(from.y()), quint32(x), quint32(y), c.rgb(), quint32(w), quint32(Pen.Mode)});
    SetMode(Pen.Mode);
    if (from.y() == y) {
        // The end point is left out: the next line drawn from it starts there.
        const int l = from.x() < x ? from.x() : x + 1;
        const int r = from.x() < x ? x - 1 : from.x();
        // From x 10 to 4 this fills 5 to 10, and from 4 to 10 it fills 4 to 9. A pen 3 wide at y 5
        // covers rows 4 to 6; one 2 wide covers rows 4 and 5.
        Fill(QRect(l, y - w / 2, r - l + 1, w), c);
    } else if (from.x() == x) {
        const int t = from.y() < y ? from.y() : y + 1;
        const int b = from.y() < y ? y - 1 : from.y();
        Fill(QRect(x - w / 2, t, w, b - t + 1), c);
    } else {
        QPainter& p = Painter();
        p.setPen(QPen(c, w, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        p.drawLine(from, FPenPos);
        // The line may run in any direction and a wide pen reaches past its ends' box, so the box
        // is put the right way round and grown by w.
        FChanged |= QRect(from, FPenPos).normalized().adjusted(-w, -w, w, w);
    }
}

TCanvas::TFontEntry& TCanvas::CurrentFont()
{
    // Colour is not compared, nor is it in the key below, because it is applied only when the text
    // is drawn.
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
        // Shared ownership keeps the entry at one address when the table grows; FFont,
        // FPainterFont and the pointer logged by TextOut() rely on that.
        entry = std::make_shared<TFontEntry>(TFontEntry{f, QFontMetrics(f), {}});
    }
    FFont = entry.get();
    FFontFor = Font;
    return *FFont;
}

// The answer points into the font's table, so do not hold it while another text is laid out.
TCanvas::TFontEntry::TText& TCanvas::Laid(const QString& text)
{
    TFontEntry& font = CurrentFont();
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
    // Measuring fills the same table TextOut() draws from, so a text measured first is not laid
    // out again.
    return Laid(text).Width;
}

void TCanvas::TextOut(int x, int y, const QString& text)
{
    // This comes first because it points FFont at the entry for the current Font, which the lines
    // below use.
    TFontEntry::TText& laid = Laid(text);
    const QRect cell(x, y, laid.Width, FFont->Metrics.height());
    const QColor back = Resolve(Brush.Color);
    const QColor fore = Resolve(Font.Color);
    const auto font = reinterpret_cast<quintptr>(FFont);
    Log({3, quint32(x), quint32(y), quint32(font), quint32(quint64(font) >> 32), fore.rgb(), back.rgb(),
         quint32(text.size())});
    for (const QChar ch : text)
        FDrawing.push_back(ch.unicode());
    if (!QRect(0, 0, cell.width(), cell.height()).contains(laid.Bounds)) {
        // An earlier line or shape may have left another mode set. The background goes down before
        // the glyphs, which may reach past the cell and would be cut off in a kept one.
        SetMode(TPenMode::pmCopy);
        Fill(cell, back);
        DrawText(x, y, laid, fore);
        FChanged |= laid.Bounds.translated(x, y) | cell;
        return;
    }
    // The same labels are drawn at every redraw: their finished cells are copied, not drawn again.
    if (laid.Cell.isNull() || laid.CellText != fore.rgb() || laid.CellBack != back.rgb()) {
        // Only the latest pair of colours is kept, so a text that alternates between two pairs is
        // drawn afresh each time.
        laid.Cell = QImage(cell.size(), QImage::Format_RGB32);
        laid.Cell.fill(back);
        QPainter p(&laid.Cell);
        p.setFont(FFont->Font);
        p.setPen(fore);
        p.drawStaticText(0, 0, laid.Layout);
        p.end();
        laid.CellText = fore.rgb();
        laid.CellBack = back.rgb();
    }
    const QRect target = cell & FImage.rect();
    if (target.isEmpty())
        return;
    // Only the visible part is copied: at x -5 the target starts in column 0 and each row is read
    // from 20 bytes into the cell.
    const int bytes = target.width() * 4;
    for (int row = target.top(); row <= target.bottom(); ++row)
        std::memcpy(FImage.scanLine(row) + target.left() * 4,
                    laid.Cell.constScanLine(row - y) + (target.left() - x) * 4, static_cast<std::size_t>(bytes));
    FChanged |= target;
}

void TCanvas::DrawText(int x, int y, const TFontEntry::TText& laid, const QColor& color)
{
    QPainter& p = Painter();
    // FFont must be the font the text was laid out in. FPainterFont is cleared whenever the
    // painter ends, so a new painter gets its font here.
    if (FPainterFont != &FFont->Font) {
        p.setFont(FFont->Font);
        FPainterFont = &FFont->Font;
    }
    p.setPen(color);
    p.drawStaticText(x, y, laid.Layout);
}
