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

std::chrono::steady_clock::time_point PauseEnd(std::chrono::steady_clock::time_point now,
                                               std::chrono::steady_clock::time_point previousEnd,
                                               std::chrono::steady_clock::duration length)
{
    // A frame is drawn and on the screen before its pause begins, and the pause then runs to the end of its
    // slot: the animation keeps its pace however long the drawing took, as long as it took less than a pause.
    return now - previousEnd < length ? previousEnd + length : now + length;
}

void HoldThread(unsigned ms)
{
    if (ms == 0)
        return;
    using Clock = std::chrono::steady_clock;
    // When the previous pause ended, as planned: a late wake-up is taken out of the next pause as well.
    static Clock::time_point previousEnd;
    const Clock::time_point end = PauseEnd(Clock::now(), previousEnd, std::chrono::milliseconds(ms));
    previousEnd = end;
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
