// Repaints a window now: its drawing surfaces run their paint handlers, and the screen shows the result.
#pragma once

class QWidget;

// When this returns, the window on the screen shows what a complete repaint would show. Only what
// changed is sent to the screen.
void Refresh(QWidget* form);
