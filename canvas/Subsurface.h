// The drawing surface's own Wayland surface: a subsurface of its window that shows the canvas from a few buffers
// of shared memory, each brought up to date only where it differs from the picture.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QSize>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "canvas/WaylandConnection.h"

class QPainter;
class QWindow;
struct wl_buffer;
struct wl_subsurface;
struct wl_surface;

class TSubsurface {
public:
    // The longest one showing waits for the compositor to give a buffer back once all are out. It gives one
    // back as soon as it reads the commit of the next, so a compositor that is drawing at all answers within
    // a frame or two (a frame is 17 ms at 60 Hz); one that has not answered for this long is stopped or
    // overloaded, and the toolkit's way costs that showing less than waiting longer would. It stays below the
    // tenth of a second after which a player feels the board lag behind the pointer.
    static constexpr std::chrono::milliseconds LongestWait{30};

    // Made over the window's Wayland surface; empty where the window has none (not shown) or the compositor
    // lacks what it takes. It stands there from the window's next commit on.
    static std::unique_ptr<TSubsurface> Over(TWaylandConnection& connection, QWindow* window);
    ~TSubsurface();
    TSubsurface(const TSubsurface&) = delete;
    TSubsurface& operator=(const TSubsurface&) = delete;

    // Whether it still stands over that window's present surface (the toolkit makes a new one when a window is
    // shown again).
    bool Covers(QWindow* window) const;

    // Where the picture goes, in the window surface's coordinates, and how many of its pixels make one there.
    // The position takes effect with the window's next commit, the scale with the next showing; answers whether
    // the window must commit for the subsurface to stand where it should (new, or moved).
    bool Place(QPoint position, int scale);

    // Hands the picture to the compositor with `changed` (device pixels) as what differs from the last one
    // handed to it, and answers true once the request is on its way. `overlay` draws over the picture, clipped
    // to where a buffer is being brought up to date, on a painter in the picture's own coordinates.
    // False when no buffer came back within LongestWait (at once while the compositor has not answered since
    // the last such wait) or none can be made: the change is then the toolkit's to show, and every buffer keeps
    // it to be brought up to date with it later.
    // With flush false the request waits for the caller's next flush of the connection.
    bool Show(const QImage& picture, const QRegion& changed, const std::function<void(QPainter&)>& overlay,
              bool flush = true);
    // A change shown by the toolkit alone: every buffer lacks it.
    void Outdate(const QRegion& changed);
    // Takes the picture off the screen (no buffer attached), so that the window below shows through until the
    // next showing, which hands over the whole picture.
    void Hide();
    // Whether a picture of it is on the screen over the window.
    bool Shown() const { return FShown; }
    // Whether it can never show again (the compositor took back a global it needs, shared memory failed, the
    // connection broke).
    bool Lost() const { return FLost; }

private:
    struct TBuffer;
    // Where a buffer differs from the picture, as a few rectangles that may overlap. The board's changes are a
    // few disks' places, mostly the same ones again: a change costs each buffer a few comparisons so, where a
    // region's union costs a thousand instructions and more. Past the most kept, a change is joined to the one
    // whose bounding rectangle grows the least: the buffer then copies a few pixels that did not change.
    class TStale {
    public:
        void Add(QRect changed);
        void Clear() { FCount = 0; }
        // How much it lacks, counted as a region's rectangles are.
        int Count() const { return FCount; }
        const QRect* begin() const { return FRects; }
        const QRect* end() const { return FRects + FCount; }

    private:
        static constexpr int MostKept = 8;
        QRect FRects[MostKept];
        int FCount = 0;
    };

    explicit TSubsurface(TWaylandConnection& connection);
    // A buffer of the picture's size that the compositor has given back: the free one that lacks the least,
    // else one made while the pool allows, else the first to come back before the deadline; none past it.
    TBuffer* AcquireBuffer(const QImage& picture, TWaylandConnection::TClock::time_point deadline);
    TBuffer* MakeBuffer(const QImage& picture);

    static void Released(void* data, wl_buffer* buffer);

    TWaylandConnection& FConnection;
    wl_surface* FParent = nullptr;
    wl_surface* FSurface = nullptr;
    wl_subsurface* FSubsurface = nullptr;
    QWindow* FWindow = nullptr;
    QPoint FPosition{-1, -1};
    int FScale = 0;
    QSize FShownSize;
    std::vector<std::unique_ptr<TBuffer>> FBuffers;
    // What differs between the picture and what the surface was last handed: the next showing's damage.
    QRegion FSinceShown;
    bool FShown = false;
    bool FLost = false;
    // A wait for a buffer ran out and none has come back since: the compositor is not answering, and until it
    // does a showing does not wait.
    bool FUnanswered = false;
    // Since when every buffer has been out, or the epoch while one is free.
    TWaylandConnection::TClock::time_point FAllOutSince;
};
