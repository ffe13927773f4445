// A redraw is compared with the calls that made the picture in the image, so only what differs is drawn.
#include "canvas/Recorder.h"

#include <algorithm>

bool TOperation::operator==(const TOperation& o) const
{
    return Kind == o.Kind && X1 == o.X1 && Y1 == o.Y1 && X2 == o.X2 && Y2 == o.Y2 && EW == o.EW && EH == o.EH &&
           Pen == o.Pen && Brush == o.Brush && PenWidth == o.PenWidth && Outlined == o.Outlined && Mode == o.Mode &&
           Font == o.Font && Text == o.Text;
}

void TRecorder::Reset()
{
    FQueue.clear();
    FQueueCoversAll = false;
    FInImage.clear();
    FInImageKnown = false;
}

void TRecorder::Record(TOperation operation, bool coversAll)
{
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
QRect TRecorder::Difference(const std::vector<TOperation>& before, const std::vector<TOperation>& after)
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

QRect TRecorder::Pending(const QRect& image) const
{
    if (FQueueCoversAll)
        return FInImageKnown ? Difference(FInImage, FQueue) : image;
    QRect region;
    for (const TOperation& op : FQueue)
        region |= op.Bounds;
    return region;
}

void TRecorder::Commit()
{
    if (FQueueCoversAll) {
        FInImage.swap(FQueue);
        FInImageKnown = true;
    } else if (FInImageKnown) {
        FInImage.insert(FInImage.end(), FQueue.begin(), FQueue.end());
    }
    FQueue.clear();
    FQueueCoversAll = false;
}
