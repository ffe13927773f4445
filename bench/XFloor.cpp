// What a demonstration phase needs of the X server at the least: a bare xcb client with a window of the board's
// size that, for every phase, sends only the pixels the phase changed (the moved disk's old and new place, one
// PutImage each) and flushes them to the server, as the game does before each pause. Timed from the first phase
// to the server's answer after the last, so every phase has been handled by the server.
// Usage: XFloor [COUNT [WIDTH [HEIGHT]]]   (12 disks, the whole board's width, 337 high by default; DISPLAY)
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <vector>

#include "FloorBoard.h"

namespace {

double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// The rows of one rectangle of the picture, packed as a PutImage wants them.
void Put(xcb_connection_t* c, xcb_window_t window, xcb_gcontext_t gc, const floorboard::TBoard& board,
         const floorboard::TRect& r, std::vector<std::uint32_t>& scratch, std::uint8_t depth)
{
    if (r.Empty())
        return;
    scratch.resize(static_cast<std::size_t>(r.W) * r.H);
    for (int y = 0; y < r.H; ++y)
        std::memcpy(&scratch[static_cast<std::size_t>(y) * r.W],
                    &board.Pixels[static_cast<std::size_t>(r.Y + y) * board.Width() + r.X], r.W * 4u);
    xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, r.W, r.H, r.X, r.Y, 0, depth,
                  static_cast<std::uint32_t>(scratch.size() * 4), reinterpret_cast<const std::uint8_t*>(scratch.data()));
}

}  // namespace

int main(int argc, char** argv)
{
    int count = 0, width = 0, height = 0;
    if (!floorboard::ReadArguments(argc, argv, "XFloor", count, width, height))
        return 2;
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "XFloor: no X server\n");
        return 1;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    xcb_screen_t* screen = it.data;
    if (screen->root_depth != 24) {
        std::fprintf(stderr, "XFloor: needs a screen of depth 24\n");
        return 1;
    }

    floorboard::TBoard board(count, width, height);
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t values[] = {XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, width, height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, values);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const std::uint32_t noExposures[] = {0};
    xcb_create_gc(c, gc, window, XCB_GC_GRAPHICS_EXPOSURES, noExposures);
    xcb_map_window(c, window);
    xcb_flush(c);
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        const bool exposed = (event->response_type & 0x7f) == XCB_EXPOSE;
        std::free(event);
        if (exposed)
            break;
    }
    // The whole picture once, in bands that fit a request.
    std::vector<std::uint32_t> scratch;
    for (int y = 0; y < height; y += 32)
        Put(c, window, gc, board, {0, y, width, std::min(32, height - y)}, scratch, screen->root_depth);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));

    long phases = 0;
    const auto t0 = std::chrono::steady_clock::now();
    board.Demonstrate([&](const floorboard::TRect& from, const floorboard::TRect& to) {
        floorboard::WorkBeforePhase();
        Put(c, window, gc, board, from, scratch, screen->root_depth);
        Put(c, window, gc, board, to, scratch, screen->root_depth);
        xcb_flush(c);
        ++phases;
    });
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const bool failed = xcb_connection_has_error(c) != 0;
    xcb_disconnect(c);
    if (failed) {
        std::fprintf(stderr, "XFloor: the connection failed\n");
        return 1;
    }
    std::printf("  floor on X, surface %dx%d, peak memory %.1f MB: %d moves in %.3f s, %.2f us per phase\n", width,
                height, PeakMegabytes(), board.Moves(), seconds, seconds / phases * 1e6);
    return phases == 3L * board.Moves() ? 0 : 1;
}
