// Runs the paint handlers, then hands every pending repaint of the window to the screen synchronously.
#include "canvas/Refresh.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include "canvas/ControlSurface.h"
#include "canvas/PaintBox.h"
#include "canvas/WaylandConnection.h"
#include "platform/Application.h"

#include <QtWidgets/private/qwidget_p.h>
#include <QtWidgets/private/qwidgetrepaintmanager_p.h>
#include <cstring>

namespace {

// The toolkit's repaint manager is read from its private state, laid out as the version built against has it.
bool RepaintStateReadable()
{
    static const bool builtAgainst = std::strcmp(qVersion(), QT_VERSION_STR) == 0;
    return builtAgainst;
}

// Whether the toolkit has anything of the window to repaint, which may wait for a buffer of its own and read the
// connection for it; always where its state cannot be read.
bool RepaintPending(QWidget* window)
{
    if (!RepaintStateReadable())
        return true;
    QWidgetRepaintManager* manager = QWidgetPrivate::get(window)->maybeRepaintManager();
    return !manager || manager->isDirty();
}

}  // namespace

// Without the repaint manager's state the held read would be given up before every repaint, which costs a phase
// more than it saves: then none is held.
TUnpausedPhases::TUnpausedPhases(bool unpaused) : FUnpaused(unpaused && RepaintStateReadable())
{
    if (FUnpaused)
        TWaylandConnection::AllowHeldReads(true);
}

TUnpausedPhases::~TUnpausedPhases()
{
    if (FUnpaused)
        TWaylandConnection::AllowHeldReads(false);
}

void Refresh(QWidget* form)
{
    // By index: a paint handler may make or release a surface.
    const std::vector<TPaintBox*>& surfaces = TPaintBox::Existing();
    for (std::size_t i = 0; i < surfaces.size(); ++i) {
        TPaintBox* box = surfaces[i];
        if (form->isAncestorOf(box) && box->isVisible())
            box->RunPaintHandler();
    }
    QWidget* window = form->window();
    if (!window->isVisible()) {
        TControlSurface::TakeOffHandedBack(window);
        return;
    }
    // On Wayland the toolkit learns that the compositor has given one of its window buffers back only when it
    // handles its events, which its loop does and a program holding itself (the demonstration) does not: each
    // repaint then finds every buffer out and makes another, up to five of the whole window's size, before it waits
    // and handles them all at once. Handed them first, it paints into one given back.
    static const bool wayland = OnWayland();
    if (wayland && RepaintPending(window))
        TWaylandConnection::EndHeldRead();
    if (wayland)
        TWaylandConnection::DispatchToolkitEvents(window->windowHandle());
    TControlSurface::FlushShown(window);
    // The toolkit repaints all pending regions of a window, then flushes them, when the window handles an update
    // request; sending it now does that before we return.
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(window, &request);
    TControlSurface::TakeOffHandedBack(window);
}
