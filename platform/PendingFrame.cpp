// Qt's Wayland plugin before 6.4.3 (Debian 12 has 6.4.2) hands frame callbacks back on a thread of its own and
// takes a window's callback down without a lock when the window is hidden: when the two meet, the callback is
// destroyed twice and the Wayland library aborts the program ("wl_proxy_unref: Assertion 'proxy->refcount > 0'
// failed"). Qt 6.4.3 fixed it ("Fix frame sync related to unprotected multithread access"). Until then a window is
// hidden only when no callback of its own is pending. The plugin's window hands over an asked-for update only when
// its mark of a pending callback is clear, which it reads under its frame lock; the frame thread's listener first
// destroys the callback and forgets it, then takes that lock and clears the mark. So an update handed over means
// the callback is gone: the window asks for one, and is hidden when it comes.
#include "platform/PendingFrame.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QLatin1String>
#include <QObject>
#include <QPlatformSurfaceEvent>
#include <QThread>
#include <QVersionNumber>
#include <QWindow>
#include <chrono>
#include <qpa/qplatformwindow.h>

#include "platform/Application.h"

namespace {

bool ToolkitNeedsIt()
{
    static const bool needed =
        OnWayland() && QVersionNumber::fromString(QLatin1String(qVersion())) < QVersionNumber(6, 4, 3);
    return needed;
}

// A callback comes back within a refresh or two; a compositor may hold it back for a window it does not show
// (minimised), and that must not hold the program.
constexpr std::chrono::milliseconds Longest(100);

// Takes the asked-for update away from the window: drawn now, it would hand the compositor a new frame, and with
// it a new callback, just before the window goes.
class TUpdateCatcher : public QObject {
public:
    bool Arrived = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::UpdateRequest)
            return false;
        Arrived = true;
        return true;
    }
};

// Hears of every window of the program as its platform window is made, and makes each wait before it is hidden.
// The window says it is going before the platform window goes.
class THideWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::PlatformSurface &&
            static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated)
            if (auto* window = qobject_cast<QWindow*>(watched))
                connect(window, &QWindow::visibleChanged, this, &THideWatcher::VisibleChanged, Qt::UniqueConnection);
        return false;
    }

private:
    void VisibleChanged(bool visible)
    {
        if (!visible)
            AwaitPendingFrame(qobject_cast<QWindow*>(sender()));
    }
};

}  // namespace

void AwaitFramesBeforeHiding()
{
    if (!ToolkitNeedsIt())
        return;
    static THideWatcher* watcher = nullptr;
    if (!watcher) {
        watcher = new THideWatcher(qApp);
        qApp->installEventFilter(watcher);
    }
}

void AwaitPendingFrame(QWindow* window)
{
    if (!ToolkitNeedsIt() || !window || !window->handle())
        return;
    // The plugin's window hands the update over in a call it posts to itself; that call alone is run meanwhile,
    // so that nothing else happens while the window is on its way out.
    QObject* plugin = dynamic_cast<QObject*>(window->handle());
    if (!plugin)
        return;
    TUpdateCatcher catcher;
    window->installEventFilter(&catcher);
    window->requestUpdate();
    const QDeadlineTimer deadline(Longest);
    for (;;) {
        QCoreApplication::sendPostedEvents(plugin, QEvent::MetaCall);
        if (catcher.Arrived || deadline.hasExpired())
            break;
        QThread::usleep(250);
        // Asked again of the platform window: once the pending callback is back, the plugin would hand the
        // window's request over only to a window still shown, and one being hidden no longer counts as shown.
        window->handle()->requestUpdate();
    }
    window->removeEventFilter(&catcher);
}
