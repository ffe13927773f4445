// The real pause: full length on its own, and in an animation ending one length after the previous pause.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/Pause.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

void Busy(milliseconds d)
{
    const Clock::time_point end = Clock::now() + d;
    while (Clock::now() < end) {
    }
}

TEST(PauseTest, APauseOnItsOwnLastsItsLength)
{
    Busy(milliseconds(60));  // well past any earlier pause
    const Clock::time_point start = Clock::now();
    HoldThread(40);
    EXPECT_GE(Clock::now() - start, milliseconds(40));
}

// The drawing between two pauses of an animation comes out of the second, so the animation keeps its pace.
TEST(PauseTest, APauseSoonAfterAnotherEndsOneLengthAfterIt)
{
    Busy(milliseconds(60));
    const Clock::time_point first = Clock::now();
    HoldThread(40);
    Busy(milliseconds(15));  // drawing a frame
    const Clock::time_point start = Clock::now();
    HoldThread(40);
    const Clock::time_point end = Clock::now();
    EXPECT_GE(end - first, milliseconds(80)) << "two whole slots";
    EXPECT_LT(end - start, milliseconds(35)) << "the frame's 15 ms come out of the pause";
}

TEST(PauseTest, ZeroReturnsAtOnce)
{
    const Clock::time_point start = Clock::now();
    HoldThread(0);
    EXPECT_LT(Clock::now() - start, milliseconds(5));
}

}  // namespace
