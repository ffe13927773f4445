// What the board's own Wayland surfaces take from the toolkit's connection to the compositor, bound once: the
// compositor, subcompositor and shared-memory globals, on an event queue of their own.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

class QWindow;
struct wl_callback;
struct wl_compositor;
struct wl_display;
struct wl_event_queue;
struct wl_registry;
struct wl_shm;
struct wl_subcompositor;

class TWaylandConnection {
public:
    using TClock = std::chrono::steady_clock;

    // Dispatches the toolkit's own event queue, what has been read of the window's connection, as the toolkit's
    // loop would; nothing where the window is not on Wayland.
    static void DispatchToolkitEvents(QWindow* window);

    // Bound over the connection the toolkit shows the window on, waiting for the compositor's list of globals
    // until the deadline at most; empty where there is no such connection (another platform).
    static std::unique_ptr<TWaylandConnection> Of(QWindow* window, TClock::time_point deadline);
    ~TWaylandConnection();
    TWaylandConnection(const TWaylandConnection&) = delete;
    TWaylandConnection& operator=(const TWaylandConnection&) = delete;

    // Whether it is the connection the toolkit shows the window on now.
    bool Serves(QWindow* window) const;
    // Whether the compositor has listed its globals (read now, without waiting, if it had not by the deadline).
    bool Answered();
    // Whether the compositor still offers all a surface of the board needs, and the connection stands. A global
    // the compositor takes back is not used again: the board then goes the toolkit's way.
    bool Offers() const;

    wl_display* Display() const { return FDisplay; }
    wl_event_queue* Queue() const { return FQueue; }
    wl_compositor* Compositor() const { return FCompositor; }
    wl_subcompositor* Subcompositor() const { return FSubcompositor; }
    wl_shm* Shm() const { return FShm; }

    // Reads what the compositor has sent until the deadline, returning as soon as something has come (at once
    // for a deadline passed), and dispatches this queue alone: the toolkit's events, input above all, stay
    // queued for its own loop. False once the connection has failed.
    bool ReadEvents(TClock::time_point deadline);
    // Dispatches what the toolkit's frame thread has already read for this queue, without a read of its own: it
    // never waits for that thread. False once the connection has failed.
    bool DispatchQueued();
    // Sends every request made so far, waiting for room on the socket until the deadline at most; false where
    // some are left for the next flush, or the connection has failed.
    bool Flush(TClock::time_point deadline);

    // While the program shows phase after phase with no pause between (AllowHeldReads), the toolkit's reader
    // threads would wake at every buffer the compositor gives back, read, and take the connection's lock that the
    // board's requests wait for. A read of ours held prepared makes them wait for it instead (libwayland's readers
    // read together): what has come is read when a surface finds no buffer free, or before the toolkit repaints
    // (EndHeldRead). Nothing where no run allows it, or one is held already.
    void HoldRead();
    // Reads what has come, if anything, into every queue, or gives the held read up; nothing where none is held.
    // Before anything of the toolkit's that may read the connection on this thread: a read of its own here would
    // wait for ours for ever.
    static void EndHeldRead();
    // From true to false: a run of phases without pause begins or ends; its end ends the held read too.
    static void AllowHeldReads(bool allowed);

private:
    TWaylandConnection() = default;

    static void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    static void GlobalRemoved(void* data, wl_registry* registry, uint32_t name);
    static void Listed(void* data, wl_callback* callback, uint32_t);

    wl_display* FDisplay = nullptr;
    wl_event_queue* FQueue = nullptr;
    wl_registry* FRegistry = nullptr;
    // Asked for after the registry: its answer follows the last global listed.
    wl_callback* FListed = nullptr;
    wl_compositor* FCompositor = nullptr;
    wl_subcompositor* FSubcompositor = nullptr;
    wl_shm* FShm = nullptr;
    // The globals' names in the registry, by which their removal is told.
    uint32_t FCompositorName = 0;
    uint32_t FSubcompositorName = 0;
    uint32_t FShmName = 0;
    bool FRemoved = false;
};
