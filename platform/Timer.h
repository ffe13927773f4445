// A repeating timer switched on and off like a flag: switching on a running timer keeps its rhythm.
#pragma once

#include <QTimer>
#include <functional>

#include "platform/Controls.h"

class TTimer : public QObject {
    Q_OBJECT
public:
    explicit TTimer(QObject* parent = nullptr);

    std::function<void(TObject*)> OnTimer;

    bool Enabled() const { return FTimer.isActive(); }
    void SetEnabled(bool on);
    int Interval() const { return FTimer.interval(); }
    void SetInterval(int ms) { FTimer.setInterval(ms); }
    // Milliseconds until the next tick falls due, -1 while switched off.
    int RemainingTime() const { return FTimer.remainingTime(); }

private:
    QTimer FTimer;
};
