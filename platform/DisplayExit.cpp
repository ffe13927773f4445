// Qt's Wayland plugin (6.4 to 6.8 at least) reads the connection on a thread of its own, for which the main thread
// prepares each read (wl_display_prepare_read) whenever its event loop wakes or is about to sleep. When the
// application goes, the plugin tells that thread to stop; a thread told so before it has woken from its last
// "prepared" signal leaves without reading or cancelling that read. The Wayland library then counts a reader that
// never reads, and the plugin's second reader (its frame-callback thread), once it has something to read, waits
// for it in wl_display_read_events for ever, while the main thread waits for that thread to stop: the process
// hangs after its windows are gone. So, once the loop has ended, the main thread prepares no more reads for the
// plugin, and a round trip of our own waits until every read already prepared has been read: the thread is then
// waiting for a read to be prepared, which the stop ends cleanly.
#include "platform/DisplayExit.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <cerrno>
#include <poll.h>
#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>

#include "platform/Application.h"

namespace {

// The compositor answers a round trip within a frame or two; a stalled one must not hold the program's end.
constexpr int LongestMs = 1000;

void Done(void* data, wl_callback*, uint32_t)
{
    *static_cast<bool*>(data) = true;
}

// Reads the connection until the callback is done or the deadline passes. Every read here waits, inside the
// Wayland library, for all readers that prepared one before it to read theirs.
void AwaitRoundTrip(wl_display* display, wl_event_queue* queue, const bool& done, const QDeadlineTimer& deadline)
{
    while (!done && !deadline.hasExpired()) {
        if (wl_display_prepare_read_queue(display, queue) != 0) {
            if (wl_display_dispatch_queue_pending(display, queue) < 0)
                return;
            continue;
        }
        if (wl_display_flush(display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display);
            return;
        }
        pollfd fd = {wl_display_get_fd(display), POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(deadline.remainingTime())) <= 0) {
            wl_display_cancel_read(display);
            return;
        }
        if (wl_display_read_events(display) < 0 || wl_display_dispatch_queue_pending(display, queue) < 0)
            return;
    }
}

}  // namespace

void PrepareDisplayExit()
{
    if (!OnWayland())
        return;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    auto* display = native ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display")) : nullptr;
    if (!display || wl_display_get_error(display) != 0)
        return;
    // The plugin prepares its thread's reads from these two signals of the main thread's loop; the loop has ended,
    // and nothing else of the program's listens to them.
    if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance(qApp->thread())) {
        QObject::disconnect(loop, SIGNAL(awake()), nullptr, nullptr);
        QObject::disconnect(loop, SIGNAL(aboutToBlock()), nullptr, nullptr);
    }
    wl_event_queue* queue = wl_display_create_queue(display);
    auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), queue);
    wl_callback* callback = wl_display_sync(wrapped);
    wl_proxy_wrapper_destroy(wrapped);
    bool done = false;
    static const wl_callback_listener listener = {&Done};
    wl_callback_add_listener(callback, &listener, &done);
    AwaitRoundTrip(display, queue, done, QDeadlineTimer(LongestMs));
    wl_callback_destroy(callback);
    wl_event_queue_destroy(queue);
}
