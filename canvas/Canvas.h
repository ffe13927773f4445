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
#include <map>
#include <memory>
#include <vector>

#include "platform/Graphics.h"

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
    // A rectangle that holds every pixel changed since the last call, clipped to the image.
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

    // One drawing call with everything it depends on, as recorded before it reaches the image.
    struct TOperation {
        enum TKind { okShape, okLine, okText } Kind;
        int X1, Y1, X2, Y2;  // a shape's corners, a line's ends, a text's cell origin in X1, Y1
        int EW, EH;          // a shape's corner ellipse
        QRgb Pen, Brush;     // a text's colour and background
        int PenWidth;
        bool Outlined;
        TPenMode Mode;
        TFontEntry* Font;
        QString Text;
        QRect Bounds;  // every pixel it may change, within the image

        bool operator==(const TOperation& o) const;
    };

    void Record(TOperation operation, bool coversAll);
    void Rasterize();
    QRect Difference(const std::vector<TOperation>& before, const std::vector<TOperation>& after) const;
    void Execute(const TOperation& op);
    QPainter& Painter();
    const TProfile& Profile(int width, int height, int ew, int eh, int penWidth, bool outlined);
    TFontEntry& CurrentFont();
    TFontEntry::TText& Laid(TFontEntry& font, const QString& text);
    void DrawShape(const TOperation& op);
    void DrawLine(const TOperation& op);
    void DrawText(const TOperation& op);
    void Fill(const QRect& r, QRgb pixel);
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
    std::map<std::array<int, 6>, TProfile> FProfiles;
    // Calls are recorded and reach the image when it is read. Once a call has covered every pixel, what
    // follows alone decides the picture: a picture drawn by the same calls as the one in the image is not
    // drawn again, and of a different one only the part where the two lists differ is.
    std::vector<TOperation> FQueue;
    bool FQueueCoversAll = false;
    std::vector<TOperation> FInImage;
    bool FInImageKnown = false;
    QRect FClip;
};
