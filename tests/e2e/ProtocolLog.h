// What a program's protocol log (WAYLAND_DEBUG=client, on its standard error) tells of the board's own surface:
// the subsurfaces made, and the pictures committed on them. The board's is the first subsurface made over a window
// surface; those of the controls shown apart during a demonstration are left out.
#pragma once

#include <cstddef>
#include <string>

struct TOwnSurfaceLog {
    // wl_subcompositor.get_subsurface requests.
    int Made = 0;
    // Commits of a subsurface's wl_surface that attach a buffer, and that attach none (the picture taken off).
    int Shown = 0;
    int Hidden = 0;
    // Whether a subsurface stands whose last commit showed a picture.
    bool ShowsNow = false;
};

// Reads the log's requests; the commits are counted from byte `from` on (the log's size taken earlier), the
// subsurfaces made before it known too. Objects are named interface@id, or since Wayland 1.23 interface#id.
TOwnSurfaceLog ReadOwnSurfaceLog(const std::string& log, std::size_t from = 0);

// The whole file, empty when there is none.
std::string ReadWholeFile(const std::string& path);
