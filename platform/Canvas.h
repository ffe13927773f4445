// A persistent image with a pen, brush and font that keep their attributes from one drawing call to the next.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QStaticText>
#include <QString>
#include <array>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

#include "Graphics.h"

// Raster convention: a shape given by (X1, Y1, X2, Y2) covers the columns X1..X2-1 and the rows Y1..Y2-1,
// its outline lying on the outermost pixels; a line excludes its end point; a wide pen is centred on its line.
class TCanvas {
public:
    TCanvas(int width = 0, int height = 0);

    TPen Pen;
    TBrush Brush;
    TFont Font;

    // A new, blank image; the attributes are kept.
    void SetSize(int width, int height);
    int Width() const { return FImage.width(); }
    int Height() const { return FImage.height(); }

    // The palette through which system colours are resolved when drawn.
    void SetPalette(const QPalette& palette) { FPalette = palette; }
    QColor Resolve(TColor c) const;

    void Rectangle(int x1, int y1, int x2, int y2);
    void RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void TextOut(int x, int y, const QString& text);
    int TextWidth(const QString& text);

    // The picture as drawn so far, for showing it.
    const QImage& Image();
    // Counts the drawing operations; the picture can only have changed when this did.
    quint64 Version() const { return FVersion; }
    // The operations drawn since the last one that covered every pixel with a plain copy, or nullptr
    // when there was none since the canvas was sized. Two pictures with equal lists are equal.
    const std::vector<quint32>* Drawing() const { return FDrawingValid ? &FDrawing : nullptr; }
    // The bounding rectangle of everything drawn since the last call, clipped to the image.
    QRect TakeChanged();

private:
    // A font as the toolkit draws it, with its metrics and the texts already laid out in it.
    struct TFontEntry {
        QFont Font;
        QFontMetrics Metrics;
        struct TText {
            QStaticText Layout;
            int Width;
            QRect Bounds;  // relative to the cell's top left corner
            // The finished cell, kept while text and background colours stay the same; only for texts
            // whose glyphs stay inside their cell.
            QImage Cell;
            QRgb CellText = 0;
            QRgb CellBack = 0;
        };
        QHash<QString, TText> Texts;
    };
    struct TSpan {
        int L = 0;
        int R = -1;  // inclusive; R < L is an empty span
        bool Empty() const { return R < L; }
    };

    // The rows of a shape, relative to its top left corner: where it lies and where its outline ends.
    struct TProfile {
        std::vector<TSpan> Spans;
        std::vector<TSpan> Inner;
    };

    void Log(std::initializer_list<quint32> operation);
    QPainter& Painter();
    const TProfile& Profile(int width, int height, int ew, int eh);
    TFontEntry& CurrentFont();
    TFontEntry::TText& Laid(const QString& text);
    void DrawText(int x, int y, const TFontEntry::TText& laid, const QColor& color);
    void Shape(int x1, int y1, int x2, int y2, int ew, int eh);
    void Fill(const QRect& r, const QColor& c);
    void SetMode(TPenMode mode);

    QImage FImage;
    QPainter FPainter;
    QPalette FPalette;
    QPoint FPenPos;
    QRect FChanged;
    TPenMode FMode = TPenMode::pmCopy;
    // Drawing switches between a few fonts all the time (the surface's own, the labels'), so each stays ready.
    QHash<QString, std::shared_ptr<TFontEntry>> FFonts;
    TFontEntry* FFont = nullptr;
    TFont FFontFor;
    const QFont* FPainterFont = nullptr;
    std::map<std::array<int, 5>, TProfile> FProfiles;
    quint64 FVersion = 0;
    std::vector<quint32> FDrawing;
    bool FDrawingValid = false;
};
