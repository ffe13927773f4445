// Ticks that fall due while the thread is held are not made up: the toolkit delivers at most one.
#include "platform/Timer.h"

TTimer::TTimer(QObject* parent) : QObject(parent)
{
    FTimer.setInterval(1000);
    FTimer.setTimerType(Qt::CoarseTimer);
    connect(&FTimer, &QTimer::timeout, this, [this] {
        if (OnTimer)
            OnTimer(this);
    });
}

void TTimer::SetEnabled(bool on)
{
    if (on && !FTimer.isActive())
        FTimer.start();
    else if (!on)
        FTimer.stop();
}
