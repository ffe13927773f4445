// Text is laid out once per font and text, and the labels drawn at every redraw are kept as finished cells.
#include "canvas/TextCache.h"

#include <QPainter>
#include <algorithm>

TFontEntry& TTextCache::Entry(const TFont& font)
{
    if (FFont && FFontFor.Name == font.Name && FFontFor.Size == font.Size && FFontFor.Style == font.Style)
        return *FFont;
    const QString key = QString::fromStdString(font.Name) + QLatin1Char('/') + QString::number(font.Size) +
                        QLatin1Char('/') + QString::number(font.Style);
    std::shared_ptr<TFontEntry>& entry = FFonts[key];
    if (!entry) {
        QFont f(QString::fromStdString(font.Name));
        f.setPixelSize(std::max(font.Height(), 1));
        f.setBold((font.Style & fsBold) != 0);
        const QFontMetrics metrics(f);
        entry = std::make_shared<TFontEntry>(TFontEntry{f, metrics, metrics.height(), {}});
    }
    FFont = entry.get();
    FFontFor = font;
    return *FFont;
}

TFontEntry::TText& TTextCache::Laid(TFontEntry& font, const QString& text)
{
    // The same string, not only an equal one: its characters are where the last one's are.
    if (FLaid && FLaidFont == &font && text.constData() == FLaidText.constData() && text.size() == FLaidText.size())
        return *FLaid;
    for (const TRecent& recent : FRecent)
        if (recent.Font == &font && recent.Text.size() == text.size() && recent.Text == text) {
            FLaidFont = &font;
            FLaidText = text;
            FLaid = recent.Laid;
            return *FLaid;
        }
    auto it = font.Texts.find(text);
    if (it == font.Texts.end()) {
        FRecent = {};
        TFontEntry::TText laid{QStaticText(text), font.Metrics.horizontalAdvance(text),
                               font.Metrics.boundingRect(text).translated(0, font.Metrics.ascent()), {}, 0, 0};
        laid.Layout.setTextFormat(Qt::PlainText);
        laid.Layout.setPerformanceHint(QStaticText::AggressiveCaching);
        laid.Layout.prepare(QTransform(), font.Font);
        it = font.Texts.insert(text, laid);
    }
    FLaidFont = &font;
    FLaidText = text;
    FLaid = &*it;
    FRecent[FNextRecent++ % FRecent.size()] = {&font, text, FLaid};
    return *it;
}

bool TTextCache::FitsCell(const TFontEntry& font, const TFontEntry::TText& laid)
{
    return QRect(0, 0, laid.Width, font.Height).contains(laid.Bounds);
}

const QImage& TTextCache::Cell(TFontEntry& font, TFontEntry::TText& laid, QRgb text, QRgb back, qreal ratio,
                               QSize size)
{
    // At a fractional ratio a cell's width in device pixels depends on where it stands, by one pixel.
    if (laid.Cell.isNull() || laid.CellText != text || laid.CellBack != back || laid.CellRatio != ratio ||
        laid.Cell.size() != size) {
        laid.Cell = QImage(size, QImage::Format_RGB32);
        laid.Cell.fill(QColor(back));
        QPainter p(&laid.Cell);
        // Scaled by the painter, the glyphs are drawn from the font's outlines at the display's resolution.
        if (ratio != 1)
            p.scale(ratio, ratio);
        p.setFont(font.Font);
        p.setPen(QColor(text));
        p.drawStaticText(0, 0, laid.Layout);
        p.end();
        laid.CellText = text;
        laid.CellBack = back;
        laid.CellRatio = ratio;
    }
    return laid.Cell;
}
