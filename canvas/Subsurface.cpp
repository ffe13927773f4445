// A subsurface with a small pool of shared-memory buffers, their releases read on an event queue of its own.
#include "canvas/Subsurface.h"

#include <QGuiApplication>
#include <QPainter>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

namespace {

// Two buffers are the least with a compositor that holds the one it shows (the pixman renderers of weston and
// wlroots do). It gives the one before back some tens of microseconds after each commit, and a phase at full speed
// takes less: more buffers in flight cover the wait. Each is made only when none has come back, up to eight while
// the pool stays within 16 MB, and at least four: on Debian 13 a phase on weston took 34 us with four, 26 with
// six and 21 with eight (14 under X); at scale 2 on Debian 12 two made it 145 us against 56 with four.
const std::size_t FewestInPool = 4;
const std::size_t MostInPool = 8;
const qsizetype PoolBytes = qsizetype(16) << 20;
// Beyond it a buffer is added only when none came back for this long, as from a compositor that keeps several.
const std::chrono::milliseconds LongWait(500);
const std::size_t MostBuffers = 10;

}  // namespace

struct TSubsurface::TBuffer {
    ~TBuffer()
    {
        if (Buffer)
            wl_buffer_destroy(Buffer);
        if (Data != MAP_FAILED)
            munmap(Data, Bytes);
    }

    wl_buffer* Buffer = nullptr;
    void* Data = MAP_FAILED;
    std::size_t Bytes = 0;
    QImage Image;  // over Data
    // Where it differs from the picture as last shown: all of it when new.
    QRegion Stale;
    bool Busy = false;
};

std::unique_ptr<TSubsurface> TSubsurface::Over(QWindow* window)
{
    std::unique_ptr<TSubsurface> surface(new TSubsurface);
    if (!surface->Connect(window))
        return nullptr;
    return surface;
}

bool TSubsurface::Connect(QWindow* window)
{
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (!native || !window || !window->handle())
        return false;
    FDisplay = static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
    FParent = static_cast<wl_surface*>(native->nativeResourceForWindow("surface", window));
    if (!FDisplay || !FParent)
        return false;
    FWindow = window;
    // Everything of ours is answered on this queue, which only this class dispatches: a wait for a buffer
    // handles none of the toolkit's events (input above all), which stay queued for its own loop.
    FQueue = wl_display_create_queue(FDisplay);
    wl_display* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(FDisplay));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), FQueue);
    FRegistry = wl_display_get_registry(wrapped);
    wl_proxy_wrapper_destroy(wrapped);
    static const wl_registry_listener listener = {&TSubsurface::Global, &TSubsurface::GlobalRemoved};
    wl_registry_add_listener(FRegistry, &listener, this);
    if (wl_display_roundtrip_queue(FDisplay, FQueue) < 0 || !FCompositor || !FSubcompositor || !FShm)
        return false;
    FSurface = wl_compositor_create_surface(FCompositor);
    FSubsurface = wl_subcompositor_get_subsurface(FSubcompositor, FSurface, FParent);
    // Its commits show at once, not with the window's next one: the window's other controls need not be
    // repainted for the board to reach the screen.
    wl_subsurface_set_desync(FSubsurface);
    // The pointer goes through to the window below, where the toolkit hands it to the drawing surface.
    wl_region* none = wl_compositor_create_region(FCompositor);
    wl_surface_set_input_region(FSurface, none);
    wl_region_destroy(none);
    return true;
}

void TSubsurface::Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    TSubsurface* self = static_cast<TSubsurface*>(data);
    // Version 4 of the compositor gives damage in buffer pixels.
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && version >= 4)
        self->FCompositor =
            static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    else if (std::strcmp(interface, wl_subcompositor_interface.name) == 0)
        self->FSubcompositor =
            static_cast<wl_subcompositor*>(wl_registry_bind(registry, name, &wl_subcompositor_interface, 1));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        self->FShm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
}

void TSubsurface::GlobalRemoved(void*, wl_registry*, uint32_t) {}

void TSubsurface::Released(void* data, wl_buffer*)
{
    static_cast<TBuffer*>(data)->Busy = false;
}

TSubsurface::~TSubsurface()
{
    FBuffers.clear();
    if (FSubsurface)
        wl_subsurface_destroy(FSubsurface);
    if (FSurface)
        wl_surface_destroy(FSurface);
    if (FShm)
        wl_shm_destroy(FShm);
    if (FSubcompositor)
        wl_subcompositor_destroy(FSubcompositor);
    if (FCompositor)
        wl_compositor_destroy(FCompositor);
    if (FRegistry)
        wl_registry_destroy(FRegistry);
    if (FDisplay)
        wl_display_flush(FDisplay);
    if (FQueue)
        wl_event_queue_destroy(FQueue);
}

bool TSubsurface::Covers(QWindow* window) const
{
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    return window == FWindow && window->handle() &&
           native->nativeResourceForWindow("surface", window) == static_cast<void*>(FParent);
}

void TSubsurface::Place(QPoint position, int scale)
{
    if (position != FPosition) {
        wl_subsurface_set_position(FSubsurface, position.x(), position.y());
        FPosition = position;
    }
    if (scale != FScale) {
        wl_surface_set_buffer_scale(FSurface, scale);
        FScale = scale;
        FShownSize = QSize();
    }
}

void TSubsurface::ReadEvents(int timeout)
{
    while (wl_display_prepare_read_queue(FDisplay, FQueue) != 0)
        wl_display_dispatch_queue_pending(FDisplay, FQueue);
    pollfd fd = {wl_display_get_fd(FDisplay), POLLIN, 0};
    if (poll(&fd, 1, timeout) > 0)
        wl_display_read_events(FDisplay);
    else
        wl_display_cancel_read(FDisplay);
    wl_display_dispatch_queue_pending(FDisplay, FQueue);
}

TSubsurface::TBuffer* TSubsurface::FreeBuffer(const QImage& picture)
{
    const auto waitStarted = std::chrono::steady_clock::now();
    for (bool read = false;; read = true) {
        // A buffer of another size, once given back, goes.
        std::size_t fitting = 0;
        TBuffer* free = nullptr;
        for (auto it = FBuffers.begin(); it != FBuffers.end();) {
            TBuffer& b = **it;
            if (b.Image.size() != picture.size() && !b.Busy) {
                it = FBuffers.erase(it);
                continue;
            }
            if (b.Image.size() == picture.size()) {
                ++fitting;
                if (!b.Busy && (!free || b.Stale.rectCount() < free->Stale.rectCount()))
                    free = &b;
            }
            ++it;
        }
        if (free)
            return free;
        const bool waitedLong = std::chrono::steady_clock::now() - waitStarted > LongWait;
        const std::size_t poolSize =
            std::clamp(static_cast<std::size_t>(PoolBytes / picture.sizeInBytes()), FewestInPool, MostInPool);
        if ((read && fitting < poolSize) || (waitedLong && FBuffers.size() < MostBuffers))
            break;
        if (wl_display_get_error(FDisplay) != 0)
            return nullptr;
        // First what has already come; then wait for a release.
        ReadEvents(read ? 50 : 0);
    }

    auto buffer = std::make_unique<TBuffer>();
    const int stride = picture.width() * 4;
    buffer->Bytes = static_cast<std::size_t>(stride) * picture.height();
    const int fd = memfd_create("roveroriru-board", MFD_CLOEXEC);
    if (fd < 0)
        return nullptr;
    if (ftruncate(fd, static_cast<off_t>(buffer->Bytes)) == 0)
        buffer->Data = mmap(nullptr, buffer->Bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (buffer->Data == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    wl_shm_pool* pool = wl_shm_create_pool(FShm, fd, static_cast<int32_t>(buffer->Bytes));
    // The canvas's pixels are 0xffRRGGBB, so they serve as ARGB as they stand: mutter 43 took a phase of the whole
    // board's window four times as long with the same pixels handed over as XRGB.
    buffer->Buffer =
        wl_shm_pool_create_buffer(pool, 0, picture.width(), picture.height(), stride, WL_SHM_FORMAT_ARGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    static const wl_buffer_listener listener = {&TSubsurface::Released};
    wl_buffer_add_listener(buffer->Buffer, &listener, buffer.get());
    buffer->Image = QImage(static_cast<uchar*>(buffer->Data), picture.width(), picture.height(), stride,
                           QImage::Format_RGB32);
    buffer->Stale = QRegion(buffer->Image.rect());
    FBuffers.push_back(std::move(buffer));
    return FBuffers.back().get();
}

void TSubsurface::Show(const QImage& picture, const QRegion& changed, const std::function<void(QPainter&)>& overlay)
{
    TBuffer* buffer = FreeBuffer(picture);
    if (!buffer)
        return;
    for (const std::unique_ptr<TBuffer>& b : FBuffers)
        b->Stale += changed;
    const QRegion copy = buffer->Stale & picture.rect();
    const int bytes = picture.depth() / 8;
    for (const QRect& r : copy) {
        const std::size_t length = static_cast<std::size_t>(r.width()) * bytes;
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::memcpy(buffer->Image.scanLine(y) + r.left() * bytes, picture.constScanLine(y) + r.left() * bytes,
                        length);
    }
    if (overlay) {
        QPainter painter(&buffer->Image);
        painter.setClipRegion(copy);
        const qreal ratio = picture.devicePixelRatio();
        painter.setTransform(QTransform::fromScale(ratio, ratio));
        overlay(painter);
    }
    buffer->Stale = QRegion();
    const bool newSize = picture.size() != FShownSize;
    if (newSize) {
        FShownSize = picture.size();
        wl_region* opaque = wl_compositor_create_region(FCompositor);
        wl_region_add(opaque, 0, 0, picture.width() / FScale, picture.height() / FScale);
        wl_surface_set_opaque_region(FSurface, opaque);
        wl_region_destroy(opaque);
    }
    wl_surface_attach(FSurface, buffer->Buffer, 0, 0);
    for (const QRect& r : newSize ? QRegion(picture.rect()) : changed)
        wl_surface_damage_buffer(FSurface, r.x(), r.y(), r.width(), r.height());
    buffer->Busy = true;
    wl_surface_commit(FSurface);
    // As the X server gets every request before a pause, so does the compositor.
    while (wl_display_flush(FDisplay) < 0 && errno == EAGAIN) {
        pollfd fd = {wl_display_get_fd(FDisplay), POLLOUT, 0};
        poll(&fd, 1, 100);
    }
}
