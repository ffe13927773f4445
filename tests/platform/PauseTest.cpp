// The real pause: full length on its own, and in an animation ending one length after the previous pause.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/Pause.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

TEST(PauseTest, APauseOnItsOwnLastsAtLeastItsLength)
{
    const Clock::time_point start = Clock::now();
    HoldThread(40);
    EXPECT_GE(Clock::now() - start, milliseconds(40));
}

// The drawing between two pauses of an animation comes out of the second, so the animation keeps its pace;
// a pause after a longer time runs its whole length.
TEST(PauseTest, APauseSoonAfterAnotherEndsOneLengthAfterIt)
{
    const Clock::time_point t{};
    struct Case {
        int previousEnd, now, length, end;  // milliseconds
    };
    const Case cases[] = {
        {1000, 1015, 40, 1040},  // 15 ms of drawing after the previous pause
        {1000, 1000, 40, 1040},
        {1000, 1039, 40, 1040},
        {1000, 1040, 40, 1080},  // the frame took a whole pause: the slot starts afresh
        {1000, 5000, 10, 5010},  // long after: a pause on its own
        {0, 20000, 10, 20010},   // no pause before
    };
    for (const Case& c : cases)
        EXPECT_EQ(PauseEnd(t + milliseconds(c.now), t + milliseconds(c.previousEnd), milliseconds(c.length)),
                  t + milliseconds(c.end))
            << c.previousEnd << " " << c.now << " " << c.length;
}

}  // namespace
