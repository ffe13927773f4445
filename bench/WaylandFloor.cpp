// What a demonstration phase needs of a Wayland compositor at the least: a bare client with a toplevel surface
// of the board's size that, for every phase, brings a free shared-memory buffer up to date where it differs from
// the picture (the moved disk's old and new place, and what changed since that buffer was last shown), attaches
// it, marks only those pixels damaged, commits and flushes, as the game does before each pause. A compositor
// that draws with pixman keeps the buffer it shows until the next one comes, so buffers are made as none comes
// back, up to eight, as the game's board does. Timed from the first phase to the compositor's answer after the
// last. For finding where a client's time goes, FLOOR_BUFFERS sets the most buffers (8 by default), FLOOR_READER=1
// adds a thread that reads the connection whenever something comes, as the toolkit's thread for frame events does
// in every Qt application on Wayland (polling, reading, dispatching a queue of its own), and FLOOR_WORK_US a busy
// time before each phase (FloorBoard.h).
// Usage: WaylandFloor [COUNT [WIDTH [HEIGHT]]]   (12 disks, the whole board's width, 337 high by default;
// WAYLAND_DISPLAY)
#include <wayland-client.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "FloorBoard.h"
#include "xdg-shell-client-protocol.h"

namespace {

std::size_t MostBuffers()
{
    static const long most = std::getenv("FLOOR_BUFFERS") ? std::atol(std::getenv("FLOOR_BUFFERS")) : 8;
    return static_cast<std::size_t>(std::max(most, 2L));
}

// Reads the connection into a queue of its own whenever the compositor sends anything, until a byte comes on
// the pipe: the loop of the toolkit's reader thread (qtwayland's EventThread dispatching its own queue).
void ReadAlongside(wl_display* display, int stopFd)
{
    wl_event_queue* queue = wl_display_create_queue(display);
    for (;;) {
        while (wl_display_prepare_read_queue(display, queue) != 0)
            wl_display_dispatch_queue_pending(display, queue);
        wl_display_flush(display);
        pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {stopFd, POLLIN, 0}};
        poll(fds, 2, -1);
        if (fds[1].revents & POLLIN) {
            wl_display_cancel_read(display);
            break;
        }
        if (fds[0].revents & POLLIN)
            wl_display_read_events(display);
        else
            wl_display_cancel_read(display);
    }
    wl_event_queue_destroy(queue);
}

double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

struct TBuffer {
    wl_buffer* Buffer = nullptr;
    std::uint32_t* Data = nullptr;
    std::size_t Bytes = 0;
    bool Busy = false;
    // Where it differs from the picture: all of it when new.
    std::vector<floorboard::TRect> Stale;
};

struct TClient {
    wl_compositor* Compositor = nullptr;
    wl_shm* Shm = nullptr;
    xdg_wm_base* WmBase = nullptr;
    bool Configured = false;
};

void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    TClient& client = *static_cast<TClient*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && version >= 4)
        client.Compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        client.Shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0)
        client.WmBase = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
}
void GlobalRemoved(void*, wl_registry*, uint32_t) {}
const wl_registry_listener RegistryListener = {Global, GlobalRemoved};

void Ping(void*, xdg_wm_base* base, uint32_t serial)
{
    xdg_wm_base_pong(base, serial);
}
const xdg_wm_base_listener WmBaseListener = {Ping};

void SurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial)
{
    xdg_surface_ack_configure(surface, serial);
    static_cast<TClient*>(data)->Configured = true;
}
const xdg_surface_listener SurfaceListener = {SurfaceConfigure};

void ToplevelConfigure(void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {}
void ToplevelClose(void*, xdg_toplevel*) {}
// Sent only from version 4 and 5 of the shell on, which the floor does not ask for.
void ToplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void ToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener ToplevelListener = {ToplevelConfigure, ToplevelClose, ToplevelBounds,
                                                ToplevelCapabilities};

void Released(void* data, wl_buffer*)
{
    static_cast<TBuffer*>(data)->Busy = false;
}
const wl_buffer_listener BufferListener = {Released};

std::unique_ptr<TBuffer> MakeBuffer(wl_shm* shm, int width, int height)
{
    auto b = std::make_unique<TBuffer>();
    b->Bytes = static_cast<std::size_t>(width) * height * 4;
    const int fd = memfd_create("floor", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(b->Bytes)) != 0)
        return nullptr;
    void* data = mmap(nullptr, b->Bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    b->Data = static_cast<std::uint32_t*>(data);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(b->Bytes));
    b->Buffer = wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_ARGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_buffer_add_listener(b->Buffer, &BufferListener, b.get());
    b->Stale.push_back({0, 0, width, height});
    return b;
}

// Reads what the compositor has sent, waiting up to timeout ms for something. What is queued already came (with
// FLOOR_READER the other thread reads too, and nothing more comes while this one waits): dispatched, and no wait.
void ReadEvents(wl_display* display, int timeout)
{
    bool dispatched = false;
    while (wl_display_prepare_read(display) != 0) {
        wl_display_dispatch_pending(display);
        dispatched = true;
    }
    if (dispatched) {
        wl_display_cancel_read(display);
        return;
    }
    wl_display_flush(display);
    pollfd fd = {wl_display_get_fd(display), POLLIN, 0};
    if (poll(&fd, 1, timeout) > 0)
        wl_display_read_events(display);
    else
        wl_display_cancel_read(display);
    wl_display_dispatch_pending(display);
}

}  // namespace

int main(int argc, char** argv)
{
    int count = 0, width = 0, height = 0;
    if (!floorboard::ReadArguments(argc, argv, "WaylandFloor", count, width, height))
        return 2;
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "WaylandFloor: no Wayland compositor\n");
        return 1;
    }
    TClient client;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &RegistryListener, &client);
    wl_display_roundtrip(display);
    if (!client.Compositor || !client.Shm || !client.WmBase) {
        std::fprintf(stderr, "WaylandFloor: the compositor lacks wl_compositor 4, wl_shm or xdg_wm_base\n");
        return 1;
    }
    xdg_wm_base_add_listener(client.WmBase, &WmBaseListener, nullptr);
    wl_surface* surface = wl_compositor_create_surface(client.Compositor);
    xdg_surface* shellSurface = xdg_wm_base_get_xdg_surface(client.WmBase, surface);
    xdg_surface_add_listener(shellSurface, &SurfaceListener, &client);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(shellSurface);
    xdg_toplevel_add_listener(toplevel, &ToplevelListener, nullptr);
    xdg_toplevel_set_title(toplevel, "floor");
    wl_surface_commit(surface);
    while (!client.Configured && wl_display_dispatch(display) >= 0) {
    }
    wl_region* opaque = wl_compositor_create_region(client.Compositor);
    wl_region_add(opaque, 0, 0, width, height);
    wl_surface_set_opaque_region(surface, opaque);
    wl_region_destroy(opaque);

    int stopPipe[2] = {-1, -1};
    std::thread reader;
    if (std::getenv("FLOOR_READER") && std::strcmp(std::getenv("FLOOR_READER"), "1") == 0) {
        if (pipe(stopPipe) != 0) {
            std::fprintf(stderr, "WaylandFloor: no pipe for the reader\n");
            return 1;
        }
        reader = std::thread(ReadAlongside, display, stopPipe[0]);
    }

    floorboard::TBoard board(count, width, height);
    std::vector<std::unique_ptr<TBuffer>> buffers;
    const auto show = [&](const std::vector<floorboard::TRect>& changed) -> bool {
        TBuffer* free = nullptr;
        for (;;) {
            for (const auto& b : buffers)
                if (!b->Busy && (!free || b->Stale.size() < free->Stale.size()))
                    free = b.get();
            if (free)
                break;
            if (buffers.size() < MostBuffers()) {
                // First what has already come back; a new buffer only when none has.
                ReadEvents(display, 0);
                for (const auto& b : buffers)
                    if (!b->Busy)
                        free = b.get();
                if (free)
                    break;
                auto made = MakeBuffer(client.Shm, width, height);
                if (!made)
                    return false;
                buffers.push_back(std::move(made));
                continue;
            }
            if (wl_display_get_error(display) != 0)
                return false;
            ReadEvents(display, 50);
        }
        for (const auto& b : buffers)
            b->Stale.insert(b->Stale.end(), changed.begin(), changed.end());
        for (const floorboard::TRect& r : free->Stale)
            for (int y = r.Y; y < r.Y + r.H; ++y)
                std::memcpy(free->Data + static_cast<std::size_t>(y) * width + r.X,
                            &board.Pixels[static_cast<std::size_t>(y) * width + r.X], r.W * 4u);
        free->Stale.clear();
        wl_surface_attach(surface, free->Buffer, 0, 0);
        for (const floorboard::TRect& r : changed)
            wl_surface_damage_buffer(surface, r.X, r.Y, r.W, r.H);
        free->Busy = true;
        wl_surface_commit(surface);
        while (wl_display_flush(display) < 0 && errno == EAGAIN) {
            pollfd fd = {wl_display_get_fd(display), POLLOUT, 0};
            poll(&fd, 1, 100);
        }
        return true;
    };
    if (!show({{0, 0, width, height}}))
        return 1;
    wl_display_roundtrip(display);

    long phases = 0;
    bool ok = true;
    const auto t0 = std::chrono::steady_clock::now();
    board.Demonstrate([&](const floorboard::TRect& from, const floorboard::TRect& to) {
        floorboard::WorkBeforePhase();
        std::vector<floorboard::TRect> changed;
        if (!from.Empty())
            changed.push_back(from);
        if (!to.Empty())
            changed.push_back(to);
        // A phase wholly beyond the surface's edge changes nothing there, and the game then shows nothing.
        if (!changed.empty())
            ok = ok && show(changed);
        ++phases;
    });
    wl_display_roundtrip(display);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ok = ok && wl_display_get_error(display) == 0;
    if (reader.joinable()) {
        const char stop = 0;
        ok = write(stopPipe[1], &stop, 1) == 1 && ok;
        reader.join();
        close(stopPipe[0]);
        close(stopPipe[1]);
    }
    for (const auto& b : buffers) {
        wl_buffer_destroy(b->Buffer);
        munmap(b->Data, b->Bytes);
    }
    xdg_toplevel_destroy(toplevel);
    xdg_surface_destroy(shellSurface);
    wl_surface_destroy(surface);
    wl_display_disconnect(display);
    if (!ok) {
        std::fprintf(stderr, "WaylandFloor: the connection failed\n");
        return 1;
    }
    std::printf("  floor on Wayland, surface %dx%d, %zu buffers, peak memory %.1f MB: %d moves in %.3f s, %.2f us per "
                "phase\n",
                width, height, buffers.size(), PeakMegabytes(), board.Moves(), seconds, seconds / phases * 1e6);
    return phases == 3L * board.Moves() ? 0 : 1;
}
