// The registry read once, its end told by a sync answered on a queue of our own; every read and flush has a deadline.
#include "canvas/WaylandConnection.h"

#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <wayland-client.h>

namespace {

wl_display* DisplayOf(QWindow* window)
{
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (!native || !window || !window->handle())
        return nullptr;
    return static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
}

// Milliseconds left until the deadline, rounded up so that a wait never ends just before it; 0 once passed.
int MillisecondsUntil(TWaylandConnection::TClock::time_point deadline)
{
    const auto left = deadline - TWaylandConnection::TClock::now();
    if (left <= TWaylandConnection::TClock::duration::zero())
        return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

// The connection whose read is held prepared, if any, and whether a run of phases without pause allows one.
TWaylandConnection* Holding = nullptr;
bool HoldsAllowed = false;

}  // namespace

void TWaylandConnection::AllowHeldReads(bool allowed)
{
    HoldsAllowed = allowed;
    if (!allowed)
        EndHeldRead();
}

void TWaylandConnection::HoldRead()
{
    if (!HoldsAllowed || Holding)
        return;
    // A read is prepared only with this queue empty: what is in it is ours to dispatch first.
    while (wl_display_prepare_read_queue(FDisplay, FQueue) != 0)
        if (wl_display_dispatch_queue_pending(FDisplay, FQueue) < 0)
            return;
    Holding = this;
}

void TWaylandConnection::EndHeldRead()
{
    TWaylandConnection* held = Holding;
    if (!held)
        return;
    Holding = nullptr;
    // A toolkit's reader that has woken for what came waits for this read; one that has not yet will read it
    // itself, and this one with it.
    pollfd fd = {wl_display_get_fd(held->FDisplay), POLLIN, 0};
    if (poll(&fd, 1, 0) > 0)
        wl_display_read_events(held->FDisplay);
    else
        wl_display_cancel_read(held->FDisplay);
}

std::unique_ptr<TWaylandConnection> TWaylandConnection::Of(QWindow* window, TClock::time_point deadline)
{
    wl_display* display = DisplayOf(window);
    if (!display)
        return nullptr;
    std::unique_ptr<TWaylandConnection> connection(new TWaylandConnection);
    connection->FDisplay = display;
    connection->FQueue = wl_display_create_queue(display);
    wl_display* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), connection->FQueue);
    connection->FRegistry = wl_display_get_registry(wrapped);
    static const wl_registry_listener listener = {&TWaylandConnection::Global, &TWaylandConnection::GlobalRemoved};
    wl_registry_add_listener(connection->FRegistry, &listener, connection.get());
    connection->FListed = wl_display_sync(wrapped);
    wl_proxy_wrapper_destroy(wrapped);
    static const wl_callback_listener listed = {&TWaylandConnection::Listed};
    wl_callback_add_listener(connection->FListed, &listed, connection.get());
    connection->Flush(deadline);
    while (connection->FListed && TClock::now() < deadline && connection->ReadEvents(deadline)) {
    }
    return connection;
}

void TWaylandConnection::DispatchToolkitEvents(QWindow* window)
{
    // The toolkit's frame thread reads the connection whenever something comes, into every queue: what is there
    // is dispatched, with no read of our own, which would wait for that thread.
    if (wl_display* display = DisplayOf(window))
        wl_display_dispatch_pending(display);
}

void TWaylandConnection::Listed(void* data, wl_callback* callback, uint32_t)
{
    wl_callback_destroy(callback);
    static_cast<TWaylandConnection*>(data)->FListed = nullptr;
}

bool TWaylandConnection::Answered()
{
    if (FListed)
        ReadEvents(TClock::now());
    return !FListed;
}

void TWaylandConnection::Global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                                uint32_t version)
{
    TWaylandConnection* self = static_cast<TWaylandConnection*>(data);
    // Version 4 of the compositor gives damage in buffer pixels.
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && version >= 4 && !self->FCompositor) {
        self->FCompositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
        self->FCompositorName = name;
    } else if (std::strcmp(interface, wl_subcompositor_interface.name) == 0 && !self->FSubcompositor) {
        self->FSubcompositor =
            static_cast<wl_subcompositor*>(wl_registry_bind(registry, name, &wl_subcompositor_interface, 1));
        self->FSubcompositorName = name;
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0 && !self->FShm) {
        self->FShm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
        self->FShmName = name;
    }
}

void TWaylandConnection::GlobalRemoved(void* data, wl_registry*, uint32_t name)
{
    TWaylandConnection* self = static_cast<TWaylandConnection*>(data);
    // The bound objects stay until the surfaces made from them are gone: they may still be named in requests
    // the compositor has yet to read. No new surface or buffer is made from them.
    if (name != 0 && (name == self->FCompositorName || name == self->FSubcompositorName || name == self->FShmName))
        self->FRemoved = true;
}

TWaylandConnection::~TWaylandConnection()
{
    if (Holding == this)
        EndHeldRead();
    if (FListed)
        wl_callback_destroy(FListed);
    if (FShm)
        wl_shm_destroy(FShm);
    if (FSubcompositor)
        wl_subcompositor_destroy(FSubcompositor);
    if (FCompositor)
        wl_compositor_destroy(FCompositor);
    if (FRegistry)
        wl_registry_destroy(FRegistry);
    // The destroy requests leave now, with no wait for room: a compositor that reads nothing more gets them with
    // the toolkit's next flush, or never needs them.
    if (FDisplay)
        wl_display_flush(FDisplay);
    if (FQueue)
        wl_event_queue_destroy(FQueue);
}

bool TWaylandConnection::Serves(QWindow* window) const
{
    return DisplayOf(window) == FDisplay;
}

bool TWaylandConnection::Offers() const
{
    return !FListed && FCompositor && FSubcompositor && FShm && !FRemoved && wl_display_get_error(FDisplay) == 0;
}

bool TWaylandConnection::ReadEvents(TClock::time_point deadline)
{
    // A read prepared twice on this thread would wait for itself.
    EndHeldRead();
    // Events already queued for us are dispatched first; a failed connection dispatches nothing more.
    while (wl_display_prepare_read_queue(FDisplay, FQueue) != 0)
        if (wl_display_dispatch_queue_pending(FDisplay, FQueue) < 0)
            return false;
    // The toolkit's reader waits for ours to read or cancel, so every prepared read ends by the deadline.
    pollfd fd = {wl_display_get_fd(FDisplay), POLLIN, 0};
    if (poll(&fd, 1, MillisecondsUntil(deadline)) > 0) {
        if (wl_display_read_events(FDisplay) < 0)
            return false;
    } else {
        wl_display_cancel_read(FDisplay);
    }
    return wl_display_dispatch_queue_pending(FDisplay, FQueue) >= 0;
}

bool TWaylandConnection::DispatchQueued()
{
    return wl_display_dispatch_queue_pending(FDisplay, FQueue) >= 0;
}

bool TWaylandConnection::Flush(TClock::time_point deadline)
{
    while (wl_display_flush(FDisplay) < 0) {
        if (errno != EAGAIN)
            return false;
        const int left = MillisecondsUntil(deadline);
        if (left == 0)
            return false;
        pollfd fd = {wl_display_get_fd(FDisplay), POLLOUT, 0};
        poll(&fd, 1, left);
    }
    return true;
}
