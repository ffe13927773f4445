// A real sleep of the one thread, unless a test has put a recorder in its place.
#include "Pause.h"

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
    if (Handler()) {
        Handler()(ms);
        return;
    }
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

TSleepHandler SetSleepHandler(TSleepHandler handler)
{
    TSleepHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}
