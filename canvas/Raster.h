// The image and the rasteriser that puts recorded calls on it: row spans, rounded-corner profiles, outlines, fills.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
#include <array>
#include <map>
#include <vector>

#include "canvas/Recorder.h"
#include "canvas/TextCache.h"
#include "platform/Graphics.h"

class TRaster {
public:
    explicit TRaster(TTextCache& texts) : FTexts(texts) {}

    // A new, white image of the surface's size at `ratio` device pixels per pixel.
    void SetSize(int width, int height, qreal ratio = 1);
    // Puts one call on the image, changing no device pixel outside those of the (logical) clip.
    void Execute(const TOperation& op, const QRect& clip);
    // The image with every call so far on it, for reading; in device pixels.
    const QImage& Image();
    // The surface in logical pixels, in which calls are given.
    QRect Rect() const { return FRect; }
    qreal Ratio() const { return FRatio; }

private:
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

    // Where a logical pixel edge lies in device pixels; the device pixels of a logical rectangle.
    int At(int logical) const;
    QRect Device(const QRect& logical) const;
    // A logical width in device pixels: the same wherever the line stands.
    int Thickness(int logical) const;
    QPainter& Painter();
    const TProfile& Profile(int width, int height, int ew, int eh, int penWidth);
    void DrawShape(const TOperation& op);
    void DrawLine(const TOperation& op);
    void DrawText(const TOperation& op);
    void Fill(const QRect& r, QRgb pixel);
    // One row of device pixels from l to r, inclusive, that lie within the clip.
    void FillRow(int y, int l, int r, QRgb pixel);

    TTextCache& FTexts;
    QImage FImage;
    QRect FRect;
    qreal FRatio = 1;
    QPainter FPainter;
    const QFont* FPainterFont = nullptr;
    std::map<std::array<int, 5>, TProfile> FProfiles;
    QRect FClip;
    // The image's pixels while a call is put on it.
    quint32* FPixels = nullptr;
    int FStride = 0;
};
