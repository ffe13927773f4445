// Runs the paint handlers, then hands every pending repaint of the window to the screen synchronously.
#include "canvas/Refresh.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include "canvas/PaintBox.h"

void Refresh(QWidget* form)
{
    for (TPaintBox* box : form->findChildren<TPaintBox*>())
        if (box->isVisible())
            box->RunPaintHandler();
    QWidget* window = form->window();
    if (!window->isVisible())
        return;
    // The toolkit repaints all pending regions of a window, then flushes them, when the window handles
    // an update request; sending it now does that before we return.
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(window, &request);
}
