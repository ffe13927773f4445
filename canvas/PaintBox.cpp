// Mouse events are handed on with the button and shift state; painting copies the canvas to the screen.
#include "canvas/PaintBox.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <qpa/qplatformwindow.h>

#include "canvas/Subsurface.h"
#include "canvas/WaylandConnection.h"
#include "canvas/XPresent.h"
#include "platform/Application.h"

namespace {

TMouseButton ToButton(Qt::MouseButton b)
{
    switch (b) {
    case Qt::RightButton: return TMouseButton::mbRight;
    case Qt::MiddleButton: return TMouseButton::mbMiddle;
    default: return TMouseButton::mbLeft;
    }
}

TShiftState ToShift(Qt::KeyboardModifiers m)
{
    TShiftState s = 0;
    if (m & Qt::ShiftModifier) s |= ssShift;
    if (m & Qt::AltModifier) s |= ssAlt;
    if (m & Qt::ControlModifier) s |= ssCtrl;
    return s;
}

TShiftState ToShift(const QMouseEvent* e)
{
    TShiftState s = ToShift(e->modifiers());
    const Qt::MouseButtons b = e->buttons();
    if (b & Qt::LeftButton) s |= ssLeft;
    if (b & Qt::RightButton) s |= ssRight;
    if (b & Qt::MiddleButton) s |= ssMiddle;
    if (e->type() == QEvent::MouseButtonDblClick) s |= ssDouble;
    return s;
}

std::vector<TPaintBox*>& Surfaces()
{
    static std::vector<TPaintBox*> surfaces;
    return surfaces;
}

}  // namespace

const std::vector<TPaintBox*>& TPaintBox::Existing()
{
    return Surfaces();
}

TPaintBox::~TPaintBox()
{
    std::vector<TPaintBox*>& surfaces = Surfaces();
    surfaces.erase(std::remove(surfaces.begin(), surfaces.end(), this), surfaces.end());
}

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent)
{
    Surfaces().push_back(this);
    // Moves are reported with or without a button held.
    setMouseTracking(true);
    // Every pixel a paint covers comes from the canvas: nothing behind the surface needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPaintBox::SetBounds(int left, int top, int width, int height)
{
    setGeometry(left, top, width, height);
    FitCanvas();
}

void TPaintBox::FitCanvas()
{
    // The window's ratio changes when it moves to a screen of another scale or the screen's scale changes.
    const qreal ratio = devicePixelRatioF();
    if (Canvas.Width() != width() || Canvas.Height() != height() || Canvas.Ratio() != ratio) {
        Canvas.SetSize(width(), height(), ratio);
        FPaintAsked = true;
    }
}

void TPaintBox::PrepareCanvas()
{
    FitCanvas();
    // At the start of every paint cycle the surface hands the canvas its own font and colour.
    Canvas.Font = Font;
    Canvas.Brush.Color = Color;
}

QRegion TPaintBox::CallPaintHandler()
{
    PrepareCanvas();
    FInPaint = true;
    if (OnPaint)
        OnPaint(this);
    FInPaint = false;
    FPaintAsked = false;
    return Canvas.TakeChanged();
}

void TPaintBox::RunPaintHandler()
{
    const QRegion changed = CallPaintHandler();
    if (!changed.isEmpty())
        update(changed);
}

void TPaintBox::Present()
{
    if (FInPaint || !isVisible())
        return;
    const QRegion changed = Canvas.TakeChanged();
    if (!changed.isEmpty())
        ShowChange(changed);
}

void TPaintBox::ShowChange(const QRegion& changed)
{
    if (!ShowOnOwnSurface(changed) && !PutOnWindow(changed))
        RepaintByToolkit(changed);
}

void TPaintBox::RepaintByToolkit(const QRegion& region)
{
    QWindow* w = window()->windowHandle();
    // A window the compositor shows nothing of (not exposed) needs no hurry: the own surface is brought up to
    // date when it is shown again, before anything of the toolkit's below it would be seen.
    if (!FOwnSurface || !FOwnSurface->Shown() || !w || !w->isExposed()) {
        repaint(region);
        return;
    }
    FToolkitOnly = true;
    repaint(rect());
    FToolkitOnly = false;
    FOwnSurface->Hide();
    if (FOwnSurface->Lost()) {
        FOwnSurface.reset();
        FNoOwnSurface = w;
    }
}

// Under X the toolkit's repaint of a few rectangles, with its paint cycle, its copy into the window's back buffer and
// the flush of that, costs a phase several times what the X server needs for the pixels. They go straight to the
// window instead, on the toolkit's own connection and so in order with its requests, unless the focus frame is to
// be drawn over them. The toolkit shows its own copy again on an expose: the surface is repainted first then.
bool TPaintBox::PutOnWindow(const QRegion& changed)
{
    const qreal ratio = Canvas.Ratio();
    const int scale = qRound(ratio);
    QWindow* w = window()->windowHandle();
    if (hasFocus() || scale != ratio || !w || !w->isExposed() || !parentWidget())
        return false;
    // Not over the controls that lie on the surface (the player's list): those stacked above it among its siblings.
    // A phase changes a few rows that seldom reach them, and the region is only made anew where they do.
    QRegion uncovered = changed;
    const QRect reach = changed.boundingRect();
    bool above = false;
    for (QObject* child : parentWidget()->children()) {
        if (child == this) {
            above = true;
            continue;
        }
        if (!above || !child->isWidgetType())
            continue;
        const auto* sibling = static_cast<const QWidget*>(child);
        const QRect over = sibling->geometry().translated(-pos());
        if (over.intersects(reach) && sibling->isVisible() && !sibling->isWindow())
            uncovered -= over;
    }
    QRegion device;
    if (scale == 1) {
        device = uncovered;
    } else {
        for (const QRect& r : uncovered)
            device += QRect(r.topLeft() * scale, r.size() * scale);
    }
    const QPoint origin = mapTo(window(), QPoint(0, 0)) * w->devicePixelRatio();
    if (!PutOnXWindow(w, Canvas.Image(), origin, device))
        return false;
    FToolkitCopyStale = true;
    // The toolkit's repaint would have painted and flushed the window's other pending changes with the board's
    // (the step field of the same move): they reach the server now too, as the window handles an update request,
    // and the toolkit's flush carries the board's pixels with its own in one write. What it left is sent after.
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(window(), &request);
    FlushXConnection();
    return true;
}

QRegion TPaintBox::DevicePixels(const QRegion& region) const
{
    const qreal ratio = Canvas.Ratio();
    QRegion device;
    for (const QRect& r : region)
        device += QRect(QPoint(static_cast<int>(std::floor(r.left() * ratio)) - 1,
                               static_cast<int>(std::floor(r.top() * ratio)) - 1),
                        QPoint(static_cast<int>(std::ceil((r.right() + 1) * ratio)),
                               static_cast<int>(std::ceil((r.bottom() + 1) * ratio))));
    return device;
}

// On Wayland the toolkit hands its window to the compositor in buffers that the compositor may keep while it shows
// them; each repaint then takes another buffer and first copies the whole previous one into it (Qt 6.4; 6.8 copies
// what changed meanwhile), and once its five buffers are out it waits for the compositor to give one back, reading
// the toolkit's events as it waits. A phase of the demonstration costs many times its price under X so
// (docs/performance.md). The surface therefore shows the canvas itself on a subsurface of the window: each phase
// copies only the pixels that changed since a buffer was last shown and commits them, and waits only when none of
// its buffers has come back, a short while at most: past it the phase goes the toolkit's way. The toolkit still
// paints the window below, which the subsurface covers.
bool TPaintBox::ShowOnOwnSurface(const QRegion& changed)
{
    static const bool wayland = OnWayland();
    if (!wayland || FToolkitOnly)
        return false;
    QWindow* w = window()->windowHandle();
    if (!w || !w->handle() || w == FNoOwnSurface)
        return false;
    const QImage& picture = Canvas.Image();
    const QRegion device = DevicePixels(changed) & picture.rect();
    if (!w->isExposed()) {
        if (FOwnSurface)
            FOwnSurface->Outdate(device);
        return false;
    }
    // A fractional scale of the window's own buffers (Qt 6.8 on a screen at 125 %) is left to the toolkit.
    const qreal bufferRatio = w->handle()->devicePixelRatio();
    const int scale = qRound(bufferRatio);
    if (scale != bufferRatio || picture.isNull() || picture.width() % scale != 0 || picture.height() % scale != 0) {
        if (FOwnSurface) {
            FOwnSurface.reset();
            update();
        }
        return false;
    }
    if (!FOwnSurface || !FOwnSurface->Covers(w)) {
        FOwnSurface.reset();
        if (!FConnection || !FConnection->Serves(w))
            FConnection = TWaylandConnection::Of(w, TWaylandConnection::TClock::now() + TSubsurface::LongestWait);
        if (!FConnection || !FConnection->Answered()) {
            if (FConnection)
                AwaitListing();
            return false;
        }
        FOwnSurface = TSubsurface::Over(*FConnection, w);
        if (!FOwnSurface) {
            FNoOwnSurface = w;
            return false;
        }
    }
    // In the window surface's coordinates: the toolkit's own scaling (QT_SCALE_FACTOR) applied, past the frame
    // the toolkit draws round the window where the compositor draws none.
    const qreal toolkitScale = w->devicePixelRatio() / bufferRatio;
    const QPoint origin = mapTo(window(), QPoint(0, 0));
    const QMargins frame = w->handle()->frameMargins();
    // A new subsurface, and a new position, are the window's state, which the compositor applies with the window's
    // next commit: the toolkit is asked for one (a paint of one pixel) in case none comes soon.
    if (FOwnSurface->Place(QPoint(qRound(origin.x() * toolkitScale) + frame.left(),
                                  qRound(origin.y() * toolkitScale) + frame.top()),
                           scale))
        update(QRect(0, 0, 1, 1));
    // The focus frame is drawn over the picture in the buffers only while there is one: a painter costs a phase
    // more than its changed pixels.
    std::function<void(QPainter&)> overlay;
    if (hasFocus())
        overlay = [this](QPainter& p) { DrawFocus(p); };
    if (FOwnSurface->Show(picture, device, overlay))
        return true;
    if (FOwnSurface->Lost() && !FOwnSurface->Shown()) {
        FOwnSurface.reset();
        FNoOwnSurface = w;
    }
    return false;
}

void TPaintBox::AwaitListing()
{
    // A compositor slow to list its globals (a loaded machine at the start) is asked again shortly, not only at
    // the board's next change, which may be long in coming: the start position stands until the player moves.
    // The toolkit shows every change meanwhile, so the whole picture then goes to the own surface.
    if (FListingAwaited)
        return;
    FListingAwaited = true;
    QTimer::singleShot(ListingRetry, this, [this] {
        FListingAwaited = false;
        if (isVisible() && !FOwnSurface)
            ShowOnOwnSurface(rect());
    });
}

void TPaintBox::paintEvent(QPaintEvent* event)
{
    FitCanvas();
    if (FPaintAsked) {
        CallPaintHandler();
        // The whole picture may have changed; the part outside this paint's region follows in the next one.
        const QRegion rest = QRegion(rect()) - event->region();
        if (!rest.isEmpty())
            update(rest);
    }
    // What the toolkit paints here reaches the own surface too. Where it does not while that still shows an older
    // picture, the window below is painted whole and the own surface taken off, after this paint.
    QWindow* w = window()->windowHandle();
    if (!ShowOnOwnSurface(event->region()) && !FToolkitOnly && FOwnSurface && FOwnSurface->Shown() && w &&
        w->isExposed())
        QMetaObject::invokeMethod(
            this, [this] { ShowChange(rect()); }, Qt::QueuedConnection);
    QPainter p(this);
    const QImage& image = Canvas.Image();
    const qreal ratio = Canvas.Ratio();
    if (ratio == 1) {
        for (const QRect& r : event->region())
            p.drawImage(r.topLeft(), image, r);
        DrawFocus(p);
        return;
    }
    // The image holds the display's own pixels: it is copied one to one from the device pixel nearest the
    // surface's origin, never resampled. Each rectangle's device pixels, and one more around them for the
    // toolkit's rounding, are copied; the paint's clip keeps the copy inside the region asked for.
    p.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    for (const QRect& device : DevicePixels(event->region()) & image.rect())
        p.drawImage(device.topLeft(), image, device);
    p.resetTransform();
    DrawFocus(p);
}

void TPaintBox::SetFocusMark(const QRect& mark)
{
    if (mark == FFocusMark)
        return;
    const QRegion before = FocusRegion();
    FFocusMark = mark;
    if (hasFocus())
        update(before + FocusRegion());
}

QRegion TPaintBox::FocusRegion() const
{
    const QRect edge = rect().adjusted(2, 2, -3, -3);
    QRegion region = QRegion(edge.adjusted(-1, -1, 1, 1)) - QRegion(edge.adjusted(1, 1, -1, -1));
    if (!FFocusMark.isEmpty())
        region += QRegion(FFocusMark.adjusted(-2, -2, 2, 2)) - QRegion(FFocusMark.adjusted(2, 2, -2, -2));
    return region;
}

void TPaintBox::DrawFocus(QPainter& painter)
{
    if (!hasFocus())
        return;
    const QColor colour = palette().color(QPalette::Active, QPalette::Highlight);
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(colour, 1, Qt::DotLine));
    painter.drawRect(rect().adjusted(2, 2, -3, -3));
    if (!FFocusMark.isEmpty()) {
        painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.drawRect(FFocusMark);
    }
}

void TPaintBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FitCanvas();
    FPaintAsked = true;
}

void TPaintBox::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    QWindow* w = window()->windowHandle();
    if (w && w != FWatchedWindow) {
        if (FWatchedWindow)
            FWatchedWindow->removeEventFilter(this);
        w->installEventFilter(this);
        FWatchedWindow = w;
    }
    FPaintAsked = true;
}

bool TPaintBox::eventFilter(QObject* watched, QEvent* event)
{
    // An expose is the window system asking for the picture again; Qt's own repaints are not. A Wayland
    // compositor keeps the window's last picture: there an expose (after a configure, or when the toolkit
    // hears from a late compositor again) asks for nothing that is lost, and a new size or scale is seen by
    // the resize and the canvas's fit.
    static const bool keptByCompositor = OnWayland();
    if (watched == FWatchedWindow && event->type() == QEvent::Expose && FWatchedWindow->isExposed() &&
        !keptByCompositor) {
        FPaintAsked = true;
        // Marked before the toolkit handles the expose, which then paints the surface anew before it shows it.
        if (FToolkitCopyStale) {
            FToolkitCopyStale = false;
            update();
        }
    }
    // The toolkit takes the window's Wayland surface down when the window is hidden or its platform window goes;
    // the subsurface over it goes too, and a new one is made over the next.
    if (watched == FWatchedWindow &&
        (event->type() == QEvent::Hide ||
         (event->type() == QEvent::PlatformSurface &&
          static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
              QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)))
        FOwnSurface.reset();
    return QWidget::eventFilter(watched, event);
}

void TPaintBox::mousePressEvent(QMouseEvent* event)
{
    if (OnMouseDown)
        OnMouseDown(this, ToButton(event->button()), ToShift(event), event->position().toPoint().x(),
                    event->position().toPoint().y());
}

void TPaintBox::mouseMoveEvent(QMouseEvent* event)
{
    if (OnMouseMove)
        OnMouseMove(this, ToShift(event), event->position().toPoint().x(), event->position().toPoint().y());
}

void TPaintBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (OnMouseUp)
        OnMouseUp(this, ToButton(event->button()), ToShift(event), event->position().toPoint().x(),
                  event->position().toPoint().y());
}

void TPaintBox::keyPressEvent(QKeyEvent* event)
{
    int key = event->key();
    if (OnKeyDown)
        OnKeyDown(this, key, ToShift(event->modifiers()) | (event->isAutoRepeat() ? ssRepeat : 0u));
    if (key != 0)
        QWidget::keyPressEvent(event);
}
