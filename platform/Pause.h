// The blocking pause of animations; tests put a recorder in its place.
#pragma once

#include <functional>

// Holds the calling thread for ms milliseconds from the call; no input, timer or painting is handled meanwhile
// (a screen reader's questions are answered). 0 returns at once.
void Sleep(unsigned ms);
// The real pause that Sleep makes unless it has been replaced.
void HoldThread(unsigned ms);

using TSleepHandler = std::function<void(unsigned)>;
// Replaces the pause; an empty handler restores the real one. Returns the previous handler.
TSleepHandler SetSleepHandler(TSleepHandler handler);
