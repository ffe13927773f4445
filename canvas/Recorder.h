// The drawing calls as recorded before they reach the image, and where a new list of them differs from the old.
#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QString>
#include <vector>

#include "platform/Graphics.h"

struct TFontEntry;

// One drawing call with everything it depends on, as recorded before it reaches the image.
struct TOperation {
    enum TKind { okShape, okLine, okText } Kind;
    int X1, Y1, X2, Y2;  // a shape's corners, a line's ends, a text's cell origin in X1, Y1
    int EW, EH;          // a shape's corner ellipse
    QRgb Pen, Brush;     // a text's colour and background
    int PenWidth;
    TFontEntry* Font;
    QString Text;        // a text's own; none for shapes and lines
    QRect Bounds;  // every pixel it may change, within the image

    // Inline: a redraw compares every call it makes with the one recorded before.
    bool operator==(const TOperation& o) const
    {
        return Kind == o.Kind && X1 == o.X1 && Y1 == o.Y1 && X2 == o.X2 && Y2 == o.Y2 && EW == o.EW && EH == o.EH &&
               Pen == o.Pen && Brush == o.Brush && PenWidth == o.PenWidth && Font == o.Font &&
               (Kind != okText || Text == o.Text);
    }
};

// Calls are recorded and reach the image when it is read. Once a call has covered every pixel, what
// follows alone decides the picture: a picture drawn by the same calls as the one in the image is not
// drawn again, and of a different one only the pixels of the calls the two lists do not share are.
class TRecorder {
public:
    // Forgets the picture in the image and every call not yet on it.
    void Reset();
    // Bounds must already lie within the image.
    void Record(TOperation operation, bool coversAll);
    bool Empty() const { return FQueue.empty(); }
    // The calls waiting to reach the image, in their order.
    const std::vector<TOperation>& Queue() const { return FQueue; }
    // The pixels of an image of the given rectangle that the waiting calls may change.
    QRegion Pending(const QRect& image) const;
    // The waiting calls have reached the image.
    void Commit();

private:
    static QRegion Difference(const std::vector<TOperation>& before, const std::vector<TOperation>& after);

    std::vector<TOperation> FQueue;
    bool FQueueCoversAll = false;
    std::vector<TOperation> FInImage;
    bool FInImageKnown = false;
};
