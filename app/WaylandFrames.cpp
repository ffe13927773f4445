// The buffer integration for Qt's Wayland plugin before 6.8 with which windows draw their title bar and no GL starts.
//
// Before 6.8 the plugin asks its client buffer integration whether a window may draw its own frame, and to ask it
// starts it: the usual one, wayland-egl, initialises EGL, which loads the GL driver (with Mesa, LLVM: some 50 MB),
// though every picture of this program is painted in memory and its frame is painted into the window's
// shared-memory buffer. This integration answers yes without EGL. The plugin asks that once and keeps the answer
// (QWaylandDisplay::supportsWindowDecoration); from then on this integration reports itself invalid, so that the
// toolkit goes on as on a system without GL: no OpenGL capability (Qt Quick then draws in software), every window
// in shared memory, and GL contexts refused rather than made on a display that was never set up.
#include <QGuiApplication>
#include <QWindow>
#include <atomic>
#include <qpa/qplatformintegration.h>
#include <qpa/qplatformwindow.h>
#include <private/qguiapplication_p.h>

#include "app/WaylandFrames.h"

namespace {

using namespace QtWaylandClient;

class TFramesWithoutGl : public QWaylandClientBufferIntegration {
public:
    void initialize(QWaylandDisplay*) override {}

    bool isValid() const override { return !FFrameAnswered.load(); }

    bool supportsWindowDecoration() const override
    {
        FFrameAnswered.store(true);
        return true;
    }

    // Asked only before the frame question, for a GL window made before any other: it gets the shared-memory
    // window the toolkit makes when there is no integration, and its contexts are refused below.
    QWaylandWindow* createEglWindow(QWindow* window) override
    {
        const QSurface::SurfaceType type = window->surfaceType();
        window->setSurfaceType(QSurface::RasterSurface);
        QPlatformWindow* shm = QGuiApplicationPrivate::platformIntegration()->createPlatformWindow(window);
        window->setSurfaceType(type);
        // The toolkit's window class is not declared here; the shared-memory window begins with it.
        return static_cast<QWaylandWindow*>(dynamic_cast<void*>(shm));
    }

    QPlatformOpenGLContext* createPlatformOpenGLContext(const QSurfaceFormat&, QPlatformOpenGLContext*) const override
    {
        return nullptr;
    }

private:
    mutable std::atomic<bool> FFrameAnswered{false};
};

}  // namespace

QWaylandClientBufferIntegration* TFramesWithoutGlPlugin::create(const QString&, const QStringList&)
{
    return new TFramesWithoutGl;
}
