// Repaints a window now: its drawing surfaces run their paint handlers, and the screen shows the result.
#pragma once

class QWidget;

// When this returns, the window on the screen shows what a complete repaint would show. Only what
// changed is sent to the screen.
void Refresh(QWidget* form);

// While one stands, the program holds itself showing phase after phase with no pause between (a demonstration at
// full speed): on Wayland the compositor's answers are then read when the board needs them, not at once by the
// toolkit's threads (TWaylandConnection::HoldRead). Where `unpaused` is false it does nothing.
class TUnpausedPhases {
public:
    explicit TUnpausedPhases(bool unpaused);
    ~TUnpausedPhases();
    TUnpausedPhases(const TUnpausedPhases&) = delete;
    TUnpausedPhases& operator=(const TUnpausedPhases&) = delete;

private:
    bool FUnpaused;
};
