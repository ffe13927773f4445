// A subsurface with a small pool of shared-memory buffers, their releases read on the connection's own queue.
#include "canvas/Subsurface.h"

#include <QGuiApplication>
#include <QPainter>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <algorithm>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

namespace {

// Two buffers are the least with a compositor that holds the one it shows (the pixman renderers of weston and
// wlroots do). It gives the one before back shortly after each commit, and a phase at full speed takes less: more
// buffers in flight cover the wait, up to where more cost memory and gain nothing measurable (docs/performance.md
// gives the figures). Each is made only when none has come back.
const std::size_t FewestInPool = 4;
const std::size_t MostInPool = 8;
const qsizetype PoolBytes = qsizetype(16) << 20;
// Beyond it a buffer is added only when all have been out for this long, as with a compositor that keeps several.
const std::chrono::milliseconds LongWait(500);
const std::size_t MostBuffers = 10;

using TClock = TWaylandConnection::TClock;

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
    // Where it differs from the picture: all of it when new.
    TStale Stale;
    bool Busy = false;
};

namespace {

// Inline: the toolkit's own rectangle operations are calls into its library, a few times the cost of these.
qint64 Area(const QRect& r)
{
    return qint64(r.width()) * r.height();
}

bool Holds(const QRect& a, const QRect& b)
{
    return a.left() <= b.left() && a.top() <= b.top() && a.right() >= b.right() && a.bottom() >= b.bottom();
}

QRect Bounding(const QRect& a, const QRect& b)
{
    return QRect(QPoint(std::min(a.left(), b.left()), std::min(a.top(), b.top())),
                 QPoint(std::max(a.right(), b.right()), std::max(a.bottom(), b.bottom())));
}

}  // namespace

void TSubsurface::TStale::Add(QRect changed)
{
    if (changed.isEmpty())
        return;
    // Mostly one already holds it: the board's changes come back to the same places.
    for (int i = 0; i < FCount; ++i)
        if (Holds(FRects[i], changed))
            return;
    // One that makes with it a rectangle of no more pixels than the two takes it in.
    for (int i = 0; i < FCount;) {
        if (Holds(FRects[i], changed))
            return;
        const QRect both = Bounding(FRects[i], changed);
        if (Area(both) <= Area(FRects[i]) + Area(changed)) {
            changed = both;
            FRects[i] = FRects[--FCount];
            i = 0;
        } else {
            ++i;
        }
    }
    if (FCount < MostKept) {
        FRects[FCount++] = changed;
        return;
    }
    int joined = 0;
    qint64 least = -1;
    for (int i = 0; i < FCount; ++i) {
        const qint64 grows = Area(Bounding(FRects[i], changed)) - Area(FRects[i]);
        if (least < 0 || grows < least) {
            least = grows;
            joined = i;
        }
    }
    FRects[joined] = Bounding(FRects[joined], changed);
}

TSubsurface::TSubsurface(TWaylandConnection& connection) : FConnection(connection) {}

std::unique_ptr<TSubsurface> TSubsurface::Over(TWaylandConnection& connection, QWindow* window)
{
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (!native || !window || !window->handle() || !connection.Serves(window) || !connection.Offers())
        return nullptr;
    wl_surface* parent = static_cast<wl_surface*>(native->nativeResourceForWindow("surface", window));
    if (!parent)
        return nullptr;
    std::unique_ptr<TSubsurface> surface(new TSubsurface(connection));
    surface->FWindow = window;
    surface->FParent = parent;
    // Made from objects on the connection's queue, the surface and its buffers are answered there.
    surface->FSurface = wl_compositor_create_surface(connection.Compositor());
    surface->FSubsurface = wl_subcompositor_get_subsurface(connection.Subcompositor(), surface->FSurface, parent);
    // Its commits show at once, not with the window's next one: the window's other controls need not be
    // repainted for the board to reach the screen.
    wl_subsurface_set_desync(surface->FSubsurface);
    // The pointer goes through to the window below, where the toolkit hands it to the drawing surface.
    wl_region* none = wl_compositor_create_region(connection.Compositor());
    wl_surface_set_input_region(surface->FSurface, none);
    wl_region_destroy(none);
    return surface;
}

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
    FConnection.Flush(TClock::now());
}

bool TSubsurface::Covers(QWindow* window) const
{
    // Asked at every showing: the name is not made anew each time.
    static const QByteArray surface = QByteArrayLiteral("surface");
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    return window == FWindow && window->handle() &&
           native->nativeResourceForWindow(surface, window) == static_cast<void*>(FParent);
}

bool TSubsurface::Place(QPoint position, int scale)
{
    if (scale != FScale) {
        wl_surface_set_buffer_scale(FSurface, scale);
        FScale = scale;
        FShownSize = QSize();
    }
    if (position == FPosition)
        return false;
    wl_subsurface_set_position(FSubsurface, position.x(), position.y());
    FPosition = position;
    return true;
}

TSubsurface::TBuffer* TSubsurface::AcquireBuffer(const QImage& picture, TClock::time_point deadline)
{
    // The toolkit's frame thread reads the connection as soon as anything comes, into every queue: the buffers it
    // found given back are free without a read. A read of our own waits until that thread, which always has one
    // prepared, has woken and read too (libwayland's readers read together): at full speed longer than a phase.
    if (!FConnection.DispatchQueued()) {
        FLost = true;
        return nullptr;
    }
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
                if (!b.Busy && (!free || b.Stale.Count() < free->Stale.Count()))
                    free = &b;
            }
            ++it;
        }
        if (free) {
            FUnanswered = false;
            FAllOutSince = TClock::time_point();
            return free;
        }
        const TClock::time_point now = TClock::now();
        if (FAllOutSince == TClock::time_point())
            FAllOutSince = now;
        const std::size_t poolSize =
            std::clamp(static_cast<std::size_t>(PoolBytes / picture.sizeInBytes()), FewestInPool, MostInPool);
        if ((read && fitting < poolSize) || (now - FAllOutSince > LongWait && FBuffers.size() < MostBuffers)) {
            FAllOutSince = TClock::time_point();
            return MakeBuffer(picture);
        }
        if (read && now >= deadline) {
            FUnanswered = true;
            return nullptr;
        }
        // First what has already come; then wait for a release.
        if (!FConnection.ReadEvents(read ? deadline : now)) {
            FLost = true;
            return nullptr;
        }
    }
}

TSubsurface::TBuffer* TSubsurface::MakeBuffer(const QImage& picture)
{
    auto buffer = std::make_unique<TBuffer>();
    const int stride = picture.width() * 4;
    buffer->Bytes = static_cast<std::size_t>(stride) * picture.height();
    const int fd = memfd_create("roveroriru-board", MFD_CLOEXEC);
    if (fd < 0) {
        FLost = true;
        return nullptr;
    }
    if (ftruncate(fd, static_cast<off_t>(buffer->Bytes)) == 0)
        buffer->Data = mmap(nullptr, buffer->Bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (buffer->Data == MAP_FAILED) {
        close(fd);
        FLost = true;
        return nullptr;
    }
    wl_shm_pool* pool = wl_shm_create_pool(FConnection.Shm(), fd, static_cast<int32_t>(buffer->Bytes));
    // The canvas's pixels are 0xffRRGGBB, so they serve as ARGB as they stand: mutter 43 takes a phase much longer
    // with the same pixels handed over as XRGB (docs/performance.md).
    buffer->Buffer =
        wl_shm_pool_create_buffer(pool, 0, picture.width(), picture.height(), stride, WL_SHM_FORMAT_ARGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    static const wl_buffer_listener listener = {&TSubsurface::Released};
    wl_buffer_add_listener(buffer->Buffer, &listener, buffer.get());
    buffer->Image = QImage(static_cast<uchar*>(buffer->Data), picture.width(), picture.height(), stride,
                           QImage::Format_RGB32);
    buffer->Stale.Add(buffer->Image.rect());
    FBuffers.push_back(std::move(buffer));
    return FBuffers.back().get();
}

void TSubsurface::Outdate(const QRegion& changed)
{
    for (const QRect& r : changed)
        for (const std::unique_ptr<TBuffer>& b : FBuffers)
            b->Stale.Add(r);
    FSinceShown += changed;
}

bool TSubsurface::Show(const QImage& picture, const QRegion& changed, const std::function<void(QPainter&)>& overlay,
                       bool flush)
{
    // Whether shown or not, no buffer has the change yet.
    Outdate(changed);
    if (FLost || !FConnection.Offers()) {
        FLost = true;
        return false;
    }
    const TClock::time_point started = TClock::now();
    const TClock::time_point deadline = FUnanswered ? started : started + LongestWait;
    TBuffer* buffer = AcquireBuffer(picture, deadline);
    if (!buffer)
        return false;
    const QRect bounds = picture.rect();
    const int bytes = picture.depth() / 8;
    // Addressed from the rows' starts: a scan line asked of an image per row costs more than its copy.
    const qsizetype from = picture.bytesPerLine();
    const qsizetype to = buffer->Image.bytesPerLine();
    const uchar* source = picture.constBits();
    auto* target = static_cast<uchar*>(buffer->Data);
    for (const QRect& stale : buffer->Stale) {
        const QRect r = stale & bounds;
        if (r.isEmpty())
            continue;
        const std::size_t length = static_cast<std::size_t>(r.width()) * bytes;
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::memcpy(target + y * to + r.left() * bytes, source + y * from + r.left() * bytes, length);
    }
    if (overlay) {
        QRegion copy;
        for (const QRect& stale : buffer->Stale)
            copy += stale & bounds;
        QPainter painter(&buffer->Image);
        painter.setClipRegion(copy);
        const qreal ratio = picture.devicePixelRatio();
        painter.setTransform(QTransform::fromScale(ratio, ratio));
        overlay(painter);
    }
    buffer->Stale.Clear();
    const bool newSize = picture.size() != FShownSize;
    if (newSize) {
        FShownSize = picture.size();
        wl_region* opaque = wl_compositor_create_region(FConnection.Compositor());
        wl_region_add(opaque, 0, 0, picture.width() / FScale, picture.height() / FScale);
        wl_surface_set_opaque_region(FSurface, opaque);
        wl_region_destroy(opaque);
    }
    wl_surface_attach(FSurface, buffer->Buffer, 0, 0);
    // After a new size or a time off the screen the whole picture is new to the compositor.
    for (const QRect& r : newSize || !FShown ? QRegion(picture.rect()) : FSinceShown & picture.rect())
        wl_surface_damage_buffer(FSurface, r.x(), r.y(), r.width(), r.height());
    buffer->Busy = true;
    wl_surface_commit(FSurface);
    FSinceShown = QRegion();
    FShown = true;
    // As the X server gets every request before a pause, so does the compositor, unless it reads nothing: what
    // is left goes with the next flush.
    if (flush && !FConnection.Flush(started + LongestWait))
        FUnanswered = true;
    // What the compositor answers is read by us, when no buffer is free, not by the toolkit's threads at once.
    FConnection.HoldRead();
    return true;
}

void TSubsurface::Hide()
{
    if (!FShown)
        return;
    wl_surface_attach(FSurface, nullptr, 0, 0);
    wl_surface_commit(FSurface);
    FShown = false;
    FConnection.Flush(TClock::now());
}
