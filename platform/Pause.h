// The blocking pause of animations; tests put a recorder in its place.
#pragma once

#include <chrono>
#include <functional>

// Holds the calling thread for ms milliseconds; no event is handled meanwhile. 0 returns at once.
// Pauses of an animation keep its pace: one that starts less than ms after the previous pause ended ends
// ms after that end, so the drawing between two pauses is taken out of the second.
void Sleep(unsigned ms);
// The real pause that Sleep makes unless it has been replaced.
void HoldThread(unsigned ms);
// When a pause of the given length that starts now ends, the previous pause having ended at previousEnd.
std::chrono::steady_clock::time_point PauseEnd(std::chrono::steady_clock::time_point now,
                                               std::chrono::steady_clock::time_point previousEnd,
                                               std::chrono::steady_clock::duration length);

using TSleepHandler = std::function<void(unsigned)>;
// Replaces the pause; an empty handler restores the real one. Returns the previous handler.
TSleepHandler SetSleepHandler(TSleepHandler handler);
