// A real sleep of the one thread, unless a test has put a recorder in its place.
#include "platform/Pause.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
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
    const Clock::time_point awake = end - std::chrono::microseconds(300);
    if (QAccessible::isActive() && QCoreApplication::instance()) {
        // A screen reader asks about each thing it is told, and the toolkit's D-Bus thread hands every question
        // to this thread and waits for the answer, letting nothing else of the bus through meanwhile. Held for a
        // whole victory text or demonstration, the reader would give the program up for dead (it waits less than
        // a second) and say nothing. So its questions, which reach this thread as queued calls, are answered
        // during the hold (with any other queued call of the toolkit's); input, timers and painting still wait
        // for its end.
        while (Clock::now() < awake) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
            std::this_thread::sleep_until(std::min(awake, Clock::now() + std::chrono::milliseconds(1)));
        }
    }
    std::this_thread::sleep_until(awake);
    while (Clock::now() < end) {
    }
}

TSleepHandler SetSleepHandler(TSleepHandler handler)
{
    TSleepHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}
