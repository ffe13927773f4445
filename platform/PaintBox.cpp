// Mouse events are handed on with the button and shift state; painting copies the canvas to the screen.
#include "PaintBox.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QWindow>
#include <cstring>

namespace {

TMouseButton ToButton(Qt::MouseButton b)
{
    switch (b) {
    case Qt::RightButton: return TMouseButton::mbRight;
    case Qt::MiddleButton: return TMouseButton::mbMiddle;
    default: return TMouseButton::mbLeft;
    }
}

TShiftState ToShift(const QMouseEvent* e)
{
    TShiftState s = 0;
    const Qt::KeyboardModifiers m = e->modifiers();
    if (m & Qt::ShiftModifier) s |= ssShift;
    if (m & Qt::AltModifier) s |= ssAlt;
    if (m & Qt::ControlModifier) s |= ssCtrl;
    const Qt::MouseButtons b = e->buttons();
    if (b & Qt::LeftButton) s |= ssLeft;
    if (b & Qt::RightButton) s |= ssRight;
    if (b & Qt::MiddleButton) s |= ssMiddle;
    if (e->type() == QEvent::MouseButtonDblClick) s |= ssDouble;
    return s;
}

}  // namespace

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent)
{
    // Moves are reported with or without a button held.
    setMouseTracking(true);
}

void TPaintBox::SetBounds(int left, int top, int width, int height)
{
    setGeometry(left, top, width, height);
    if (Canvas.Width() != width || Canvas.Height() != height) {
        Canvas.SetSize(width, height);
        FPaintAsked = true;
    }
}

void TPaintBox::PrepareCanvas()
{
    // At the start of every paint cycle the surface hands the canvas its own font and colour.
    Canvas.SetPalette(palette());
    Canvas.Font = Font;
    Canvas.Brush.Color = Color;
}

QRect TPaintBox::CallPaintHandler()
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
    const QRect differs = DifferenceFromScreen(CallPaintHandler());
    if (!differs.isEmpty())
        update(differs);
}

void TPaintBox::Present()
{
    if (FInPaint || !isVisible())
        return;
    const QRect differs = DifferenceFromScreen(Canvas.TakeChanged());
    if (!differs.isEmpty())
        repaint(differs);
}

// A redraw repaints the whole canvas, yet between two pictures of the board little changes: only the
// pixels that differ from what is on the screen are sent there.
QRect TPaintBox::DifferenceFromScreen(const QRect& changed)
{
    const QImage& now = Canvas.Image();
    if (changed.isEmpty() || FShown.size() != now.size())
        return changed;
    const std::vector<quint32>* drawing = Canvas.Drawing();
    if (drawing && FShownDrawing.Valid && FShownDrawing.Operations == *drawing) {
        FShownDrawing.Version = Canvas.Version();
        return QRect();
    }
    const QRect differs = ComparePixels(changed);
    // Only a comparison of the whole picture tells that the screen will equal it.
    if (drawing && changed == now.rect()) {
        TShownDrawing& target = differs.isEmpty() ? FShownDrawing : FPending;
        target = TShownDrawing{true, Canvas.Version(), *drawing};
        FPendingRect = differs;
    }
    return differs;
}

QRect TPaintBox::ComparePixels(const QRect& changed)
{
    const QImage& now = Canvas.Image();
    int top = -1, bottom = -1, left = changed.right() + 1, right = changed.left() - 1;
    const int bytes = changed.width() * 4;
    for (int y = changed.top(); y <= changed.bottom(); ++y) {
        const auto* a = reinterpret_cast<const quint32*>(now.constScanLine(y)) + changed.left();
        const auto* b = reinterpret_cast<const quint32*>(FShown.constScanLine(y)) + changed.left();
        if (std::memcmp(a, b, static_cast<std::size_t>(bytes)) == 0)
            continue;
        if (top < 0)
            top = y;
        bottom = y;
        int l = 0;
        while (a[l] == b[l])
            ++l;
        int r = changed.width() - 1;
        while (a[r] == b[r])
            --r;
        left = std::min(left, changed.left() + l);
        right = std::max(right, changed.left() + r);
    }
    if (top < 0)
        return QRect();
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void TPaintBox::paintEvent(QPaintEvent* event)
{
    if (FPaintAsked) {
        CallPaintHandler();
        // The whole picture changed; the part outside this paint's region follows in the next one.
        if (event->rect() != rect())
            update();
    }
    QPainter p(this);
    const QRect r = event->rect();
    const QImage& picture = Canvas.Image();
    p.drawImage(r, picture, r);
    if (FShown.size() != picture.size())
        FShown = QImage(picture.size(), picture.format());
    const QRect inside = r & picture.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        std::memcpy(FShown.scanLine(y) + inside.left() * 4, picture.constScanLine(y) + inside.left() * 4,
                    static_cast<std::size_t>(inside.width()) * 4);

    const quint64 version = Canvas.Version();
    if (FPending.Valid && FPending.Version == version && inside.contains(FPendingRect)) {
        FShownDrawing = std::move(FPending);
        FPending.Valid = false;
    } else if (inside == picture.rect() && Canvas.Drawing()) {
        FShownDrawing = TShownDrawing{true, version, *Canvas.Drawing()};
    } else if (FShownDrawing.Version != version) {
        // Part of the screen now shows a newer picture than the rest.
        FShownDrawing.Valid = false;
    }
}

void TPaintBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (Canvas.Width() != width() || Canvas.Height() != height())
        Canvas.SetSize(width(), height());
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
    // An expose is the window system asking for the picture again; Qt's own repaints are not.
    if (watched == FWatchedWindow && event->type() == QEvent::Expose && FWatchedWindow->isExposed())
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
