// The drawing surface's own Wayland surface: a subsurface of its window that shows the canvas from a few buffers
// of shared memory, each brought up to date only where it differs from the picture.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QSize>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QWindow;
struct wl_buffer;
struct wl_compositor;
struct wl_display;
struct wl_event_queue;
struct wl_registry;
struct wl_shm;
struct wl_subcompositor;
struct wl_subsurface;
struct wl_surface;

class TSubsurface {
public:
    // Made over the window's Wayland surface; empty where the window has none (another platform, not shown) or
    // the compositor lacks what it takes.
    static std::unique_ptr<TSubsurface> Over(QWindow* window);
    ~TSubsurface();
    TSubsurface(const TSubsurface&) = delete;
    TSubsurface& operator=(const TSubsurface&) = delete;

    // Whether it still stands over that window's present surface (the toolkit makes a new one when a window is
    // shown again).
    bool Covers(QWindow* window) const;

    // Where the picture goes, in the window surface's coordinates, and how many of its pixels make one there.
    // Takes effect with the window's next commit.
    void Place(QPoint position, int scale);

    // Hands the picture to the compositor with `changed` (device pixels) as what differs from the last one
    // shown, and returns once the request is on its way. `overlay` draws over the picture, clipped to where a
    // buffer is being brought up to date, on a painter in the picture's own coordinates.
    void Show(const QImage& picture, const QRegion& changed, const std::function<void(QPainter&)>& overlay);

private:
    struct TBuffer;

    TSubsurface() = default;
    bool Connect(QWindow* window);
    // A buffer the compositor has given back, of the picture's size; made if none is free and the pool allows.
    TBuffer* FreeBuffer(const QImage& picture);
    // Reads what the compositor has sent, waiting up to timeout ms for something; dispatches only this queue.
    void ReadEvents(int timeout);

    static void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    static void GlobalRemoved(void* data, wl_registry* registry, uint32_t name);
    static void Released(void* data, wl_buffer* buffer);

    wl_display* FDisplay = nullptr;
    wl_event_queue* FQueue = nullptr;
    wl_registry* FRegistry = nullptr;
    wl_compositor* FCompositor = nullptr;
    wl_subcompositor* FSubcompositor = nullptr;
    wl_shm* FShm = nullptr;
    wl_surface* FParent = nullptr;
    wl_surface* FSurface = nullptr;
    wl_subsurface* FSubsurface = nullptr;
    QWindow* FWindow = nullptr;
    QPoint FPosition{-1, -1};
    int FScale = 0;
    QSize FShownSize;
    std::vector<std::unique_ptr<TBuffer>> FBuffers;
};
