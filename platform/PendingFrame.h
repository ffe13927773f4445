// A window on Wayland hidden only once the compositor has answered its last frame, where the toolkit needs it.
#pragma once

class QWindow;

// From now on, every window of the program waits for its last frame (a short while at most) before it is hidden.
// Needs the toolkit's application; called by the application's Initialize.
void AwaitFramesBeforeHiding();

// Waits, where the toolkit needs it, until the compositor has answered the window's last frame, or a tenth of a
// second has passed; for code that hides a window's platform window itself, past the window's own hiding.
void AwaitPendingFrame(QWindow* window);
