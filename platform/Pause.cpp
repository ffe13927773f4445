// A real sleep of the one thread, unless a test has put a recorder in its place.
#include "platform/Pause.h"

#include <chrono>
#include <thread>

namespace {
TSleepHandler& Handler()
{
    static TSleepHandler handler;
    return handler;
}
}  // namespace

void Sleep(unsigned ms)
{
    if (Handler())
        Handler()(ms);
    else
        HoldThread(ms);
}

void HoldThread(unsigned ms)
{
    if (ms == 0)
        return;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    // The system's sleep wakes a good tenth of a millisecond late, and an animation of thousands of short
    // pauses adds that up: sleep to just before the end, then wait out the rest awake.
    std::this_thread::sleep_until(end - std::chrono::microseconds(300));
    while (Clock::now() < end) {
    }
}

TSleepHandler SetSleepHandler(TSleepHandler handler)
{
    TSleepHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}
