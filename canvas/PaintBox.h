// The drawing surface: shows its canvas as it stands, and runs its paint handler only when the window
// system asks for the surface to be painted again (first showing, resize, new scale, an expose under X) or
// when told to.
#pragma once

#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <memory>
#include <vector>

#include "canvas/Canvas.h"
#include "platform/Controls.h"

class TSubsurface;
class TWaylandConnection;

class TPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TPaintBox(QWidget* parent = nullptr);
    ~TPaintBox() override;

    // Every surface that exists, in the order they were made: a repaint finds them here instead of searching
    // the window's tree of controls.
    static const std::vector<TPaintBox*>& Existing();

    TCanvas Canvas;
    // Handed to the canvas at the start of every paint cycle.
    TFont Font;
    TColor Color = clBtnFace;

    std::function<void(TObject*)> OnPaint;
    std::function<void(TObject*, TMouseButton, TShiftState, int, int)> OnMouseDown;
    std::function<void(TObject*, TShiftState, int, int)> OnMouseMove;
    std::function<void(TObject*, TMouseButton, TShiftState, int, int)> OnMouseUp;
    // A key pressed while the surface has the focus, ssRepeat in the shift state when held down; the handler
    // sets Key to 0 for a key it takes, and any other key goes on to the window.
    std::function<void(TObject*, int& Key, TShiftState)> OnKeyDown;

    // The part of the surface that the keyboard works on. While the surface has the focus, a frame along its
    // edge and a mark around this rectangle are drawn over the picture (the toolkit repaints the surface when
    // the focus comes and goes); they never enter the canvas.
    void SetFocusMark(const QRect& mark);

    // Places the surface and sizes its canvas at once, shown or not.
    void SetBounds(int left, int top, int width, int height);
    // Puts what was drawn on the canvas since the last showing on the screen before returning.
    // Inside the paint handler this is left to the paint cycle itself.
    void Present();
    // Runs the paint handler now, as a repaint asked for by the window system would.
    void RunPaintHandler();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Sizes the canvas to the surface at the window's device pixel ratio.
    void FitCanvas();
    void PrepareCanvas();
    // Runs the handler inside a paint cycle; answers what it drew.
    QRegion CallPaintHandler();
    // What the focus frame and the mark cover, for repainting them.
    QRegion FocusRegion() const;
    void DrawFocus(QPainter& painter);
    // The device pixels that a region of the surface's pixels touches, with one more around them for the
    // toolkit's rounding.
    QRegion DevicePixels(const QRegion& region) const;
    // Shows the canvas on the surface's own Wayland surface, `changed` being what differs from the picture last
    // shown; answers false where it did not reach it (none there, or the compositor slow to answer), and the
    // toolkit's window is to show the change.
    bool ShowOnOwnSurface(const QRegion& changed);
    // Shows `changed` on the own surface, or else by the toolkit's repaint.
    void ShowChange(const QRegion& changed);
    // The toolkit repaints `region` now. Where the own surface still shows an older picture over the window,
    // the window's pixels below it are older still: all of them are repainted, then the own surface is taken
    // off (for good when it can never show again).
    void RepaintByToolkit(const QRegion& region);
    // Tries the own surface again soon while the compositor has yet to list its globals.
    void AwaitListing();
    static constexpr int ListingRetry = 50;  // ms
    // Under X, sends the changed pixels straight to the window; answers false where they go the toolkit's way.
    bool PutOnWindow(const QRegion& changed);

    bool FPaintAsked = true;
    bool FInPaint = false;
    // A repaint of the toolkit's own, which is not to reach the own surface.
    bool FToolkitOnly = false;
    bool FListingAwaited = false;
    QPointer<QWindow> FWatchedWindow;
    QRect FFocusMark;
    // Bound once for the toolkit's connection, and kept while the window's surfaces come and go.
    std::unique_ptr<TWaylandConnection> FConnection;
    std::unique_ptr<TSubsurface> FOwnSurface;
    // The window over which no surface of its own could be made: it is not tried again.
    QPointer<QWindow> FNoOwnSurface;
    // The toolkit's own copy of the window, which it shows again on an expose, lacks pixels sent straight to it.
    bool FToolkitCopyStale = false;
};
