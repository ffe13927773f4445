// Fonts as the toolkit draws them, with their metrics, the texts laid out in each and their finished cells.
#pragma once

#include <array>

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QStaticText>
#include <QString>
#include <memory>

#include "platform/Graphics.h"

// A font as the toolkit draws it, with its metrics and the texts already laid out in it.
struct TFontEntry {
    QFont Font;
    QFontMetrics Metrics;
    int Height;  // the metrics' line height, asked for every text drawn
    struct TText {
        QStaticText Layout;
        int Width;
        QRect Bounds;  // relative to the cell's top left corner
        // The finished cell, kept while text and background colours stay the same; only for texts
        // whose glyphs stay inside their cell.
        QImage Cell;
        QRgb CellText = 0;
        QRgb CellBack = 0;
        qreal CellRatio = 1;
    };
    QHash<QString, TText> Texts;
};

class TTextCache {
public:
    // The entry of a font; it stays in place for the cache's whole life, so calls may point at it.
    TFontEntry& Entry(const TFont& font);
    TFontEntry::TText& Laid(TFontEntry& font, const QString& text);
    // True when the text's glyphs stay inside its cell, so the cell can be kept finished.
    static bool FitsCell(const TFontEntry& font, const TFontEntry::TText& laid);
    // The text drawn in its cell in the given colours, at `ratio` device pixels per pixel in a cell of `size`
    // device pixels; only for texts that fit their cell.
    const QImage& Cell(TFontEntry& font, TFontEntry::TText& laid, QRgb text, QRgb back, qreal ratio, QSize size);

private:
    // Drawing switches between a few fonts all the time (the surface's own, the labels'), so each stays ready.
    QHash<QString, std::shared_ptr<TFontEntry>> FFonts;
    TFontEntry* FFont = nullptr;
    TFont FFontFor;
    // The text laid out last: a label is measured and then drawn, the same string twice in a row. Kept only
    // until the next text is laid out, which may move the texts in their table.
    TFontEntry* FLaidFont = nullptr;
    QString FLaidText;
    TFontEntry::TText* FLaid = nullptr;
    // The last few texts laid out, found by their characters: a board's labels come round at every redraw. Kept
    // only until a new text is laid out, for the same reason.
    struct TRecent {
        TFontEntry* Font = nullptr;
        QString Text;
        TFontEntry::TText* Laid = nullptr;
    };
    std::array<TRecent, 4> FRecent;
    std::size_t FNextRecent = 0;
};
