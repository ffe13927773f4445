// A control shown on a Wayland surface of its own while a run that holds the program changes it at every step, so
// that the toolkit need not repaint its window for it.
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

class TSubsurface;
class TWaylandConnection;

class TControlSurface {
public:
    explicit TControlSurface(QWidget* control);
    ~TControlSurface();
    TControlSurface(const TControlSurface&) = delete;
    TControlSurface& operator=(const TControlSurface&) = delete;

    // From here until End the control's changes are shown on a subsurface of the window, where the window is
    // natively on Wayland at a whole scale and the compositor offers what it takes; the toolkit leaves the
    // control's pixels in its window as they were. Elsewhere nothing changes: the toolkit shows the control. Meant
    // for a run that holds the program: what the toolkit's loop would change of the control of its own (a scroll
    // bar shown by a queued call) reaches the screen with the next Changed or End.
    void Begin();
    // The control has changed: it is drawn and handed to its surface now, on its way with the next flush of the
    // connection (the board's, or the next Refresh's at the latest); where its surface fails (no buffer back within
    // the surface's wait) it is handed back to the toolkit, which repaints it in the next Refresh.
    void Changed();
    // The toolkit shows the control again from the next Refresh of its window on, which repaints it and then takes
    // the subsurface off.
    void End();
    // Whether it has a surface of its own, from Begin until the Refresh that takes it off (after End, or once its
    // changes went back to the toolkit).
    bool Apart() const { return FSurface != nullptr; }

    // For Refresh: what the controls over the window handed to their surfaces sent on, waiting for room on the
    // socket for the surface's longest wait at most.
    static void FlushShown(QWidget* window);
    // For Refresh, after the toolkit's repaint: the surfaces of the controls handed back taken off, now that the
    // window below shows them, and the requests that take them off sent after the repaint's.
    static void TakeOffHandedBack(QWidget* window);

private:
    // Where the control lies in the window surface's coordinates, and the window's buffer scale; false where its
    // own surface cannot show it (another platform, a fractional scale, not exposed).
    bool Placement(QPoint& position, int& scale) const;
    // Draws the control and hands it to its surface, unflushed; false where that surface cannot show it.
    bool Show();
    // Its changes go to the toolkit again; the surface stays until the toolkit's repaint has reached the screen.
    void HandBack();

    QPointer<QWidget> FControl;
    // Bound once, and kept from run to run.
    std::unique_ptr<TWaylandConnection> FConnection;
    std::unique_ptr<TSubsurface> FSurface;
    QPoint FPosition;
    int FScale = 0;
    // The window's pixels where the control lies, drawn as the toolkit draws them.
    QImage FPicture;
    bool FUnflushed = false;
    bool FHandedBack = false;
};
