// A redraw is compared with the calls that made the picture in the image, so only what differs is drawn.
#include "canvas/Recorder.h"

#include <algorithm>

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

namespace {

// Comparing more pairs of calls than this costs more than drawing what lies under them.
constexpr std::size_t MaxPairs = 4096;

}  // namespace

// Two lists of calls, each starting with one that covers every pixel, give the same pixel wherever none of
// the calls left out of a common subsequence of both lists touches it: there both make the same calls in the
// same order. So a call that stays but moves in the list, as the disks of a stack after one below or before
// them left, changes nothing; only the calls gone and the calls new do.
QRegion TRecorder::Difference(const std::vector<TOperation>& before, const std::vector<TOperation>& after)
{
    const std::size_t shorter = std::min(before.size(), after.size());
    std::size_t head = 0;
    while (head < shorter && before[head] == after[head])
        ++head;
    std::size_t tail = 0;
    while (tail < shorter - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    const std::size_t n = before.size() - head - tail;
    const std::size_t m = after.size() - head - tail;
    const TOperation* b = before.data() + head;
    const TOperation* a = after.data() + head;

    QRegion differ;
    if (n == 0 || m == 0 || n * m > MaxPairs) {
        for (std::size_t i = 0; i < n; ++i)
            differ |= b[i].Bounds;
        for (std::size_t j = 0; j < m; ++j)
            differ |= a[j].Bounds;
        return differ;
    }
    // The longest common subsequence: common[i][j] is its length for the lists from b[i] and a[j] on.
    const std::size_t width = m + 1;
    std::vector<unsigned short> common((n + 1) * width, 0);
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            common[i * width + j] = b[i] == a[j] ? common[(i + 1) * width + j + 1] + 1
                                                 : std::max(common[(i + 1) * width + j], common[i * width + j + 1]);
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < n && j < m) {
        if (b[i] == a[j]) {
            ++i;
            ++j;
        } else if (common[(i + 1) * width + j] >= common[i * width + j + 1]) {
            differ |= b[i++].Bounds;
        } else {
            differ |= a[j++].Bounds;
        }
    }
    for (; i < n; ++i)
        differ |= b[i].Bounds;
    for (; j < m; ++j)
        differ |= a[j].Bounds;
    return differ;
}

QRegion TRecorder::Pending(const QRect& image) const
{
    if (FQueueCoversAll)
        return FInImageKnown ? Difference(FInImage, FQueue) : QRegion(image);
    QRegion region;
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
