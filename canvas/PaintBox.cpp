// Mouse events are handed on with the button and shift state; painting copies the canvas to the screen.
#include "canvas/PaintBox.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QWindow>
#include <algorithm>
#include <cmath>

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
        repaint(changed);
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
    for (const QRect& r : event->region()) {
        const QRect device =
            QRect(QPoint(static_cast<int>(std::floor(r.left() * ratio)) - 1,
                         static_cast<int>(std::floor(r.top() * ratio)) - 1),
                  QPoint(static_cast<int>(std::ceil((r.right() + 1) * ratio)),
                         static_cast<int>(std::ceil((r.bottom() + 1) * ratio)))) &
            image.rect();
        p.drawImage(device.topLeft(), image, device);
    }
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
        !keptByCompositor)
        FPaintAsked = true;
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
