// The real pause: each one lasts its whole length from its own call, whatever came before it.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/Pause.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Busy for d, as drawing a frame between two pauses is.
void Work(Clock::duration d)
{
    const Clock::time_point end = Clock::now() + d;
    while (Clock::now() < end) {
    }
}

TEST(PauseTest, EveryPauseLastsItsLengthFromItsCall)
{
    struct Case {
        int workBefore;  // milliseconds of work since the previous pause ended
        int length;
    };
    // Pauses straight after one another, and after drawing that took part of a pause, all of it, or more.
    const Case cases[] = {{0, 40}, {0, 20}, {8, 20}, {15, 20}, {20, 20}, {30, 10}, {2, 5}};
    for (const Case& c : cases) {
        Work(milliseconds(c.workBefore));
        const Clock::time_point start = Clock::now();
        HoldThread(c.length);
        EXPECT_GE(Clock::now() - start, milliseconds(c.length)) << c.workBefore << " ms of work, then " << c.length;
    }
}

}  // namespace
