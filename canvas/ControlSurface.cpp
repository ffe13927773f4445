// The control's part of the window drawn by the toolkit's own painting into an image, shown on a subsurface.
#include "canvas/ControlSurface.h"

#include <QWindow>
#include <algorithm>
#include <qpa/qplatformwindow.h>

#include "canvas/Subsurface.h"
#include "canvas/WaylandConnection.h"
#include "platform/Application.h"

namespace {

std::vector<TControlSurface*>& ShownApart()
{
    static std::vector<TControlSurface*> apart;
    return apart;
}

}  // namespace

TControlSurface::TControlSurface(QWidget* control) : FControl(control) {}

TControlSurface::~TControlSurface()
{
    std::vector<TControlSurface*>& apart = ShownApart();
    apart.erase(std::remove(apart.begin(), apart.end(), this), apart.end());
}

bool TControlSurface::Placement(QPoint& position, int& scale) const
{
    static const bool wayland = OnWayland();
    if (!wayland || !FControl || !FControl->isVisible())
        return false;
    QWidget* top = FControl->window();
    QWindow* w = top->windowHandle();
    if (!w || !w->handle() || !w->isExposed())
        return false;
    // A fractional scale of the window's buffers, or of the toolkit's own, is left to the toolkit, as the board's is.
    const qreal bufferRatio = w->handle()->devicePixelRatio();
    const qreal ratio = w->devicePixelRatio();
    scale = qRound(bufferRatio);
    if (scale != bufferRatio || qRound(ratio) != ratio || qRound(ratio) % scale != 0)
        return false;
    // In the window surface's coordinates, past the frame the toolkit draws where the compositor draws none.
    const int toolkitScale = qRound(ratio) / scale;
    const QPoint origin = FControl->mapTo(top, QPoint(0, 0)) * toolkitScale;
    const QMargins frame = w->handle()->frameMargins();
    position = origin + QPoint(frame.left(), frame.top());
    return true;
}

void TControlSurface::Begin()
{
    if (FSurface)
        return;
    QPoint position;
    int scale = 0;
    if (!Placement(position, scale))
        return;
    QWindow* w = FControl->window()->windowHandle();
    if (!FConnection || !FConnection->Serves(w))
        FConnection = TWaylandConnection::Of(w, TWaylandConnection::TClock::now() + TSubsurface::LongestWait);
    if (!FConnection || !FConnection->Answered())
        return;
    FSurface = TSubsurface::Over(*FConnection, w);
    if (!FSurface)
        return;
    FSurface->Place(position, scale);
    FPosition = position;
    FScale = scale;
    const qreal ratio = w->devicePixelRatio();
    FPicture = QImage(FControl->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    FPicture.setDevicePixelRatio(ratio);
    // The subsurface stands in place from the window's next commit: one pixel of the control repainted by the
    // toolkit brings one with the next Refresh. From then on the control's own repaints are left out.
    FControl->update(QRect(0, 0, 1, 1));
    FControl->setUpdatesEnabled(false);
    FHandedBack = false;
    ShownApart().push_back(this);
}

void TControlSurface::Changed()
{
    if (!FSurface || FHandedBack)
        return;
    if (Show())
        FUnflushed = true;
    else
        HandBack();
}

bool TControlSurface::Show()
{
    QPoint position;
    int scale = 0;
    QWidget* top = FControl ? FControl->window() : nullptr;
    if (!top || !Placement(position, scale) || position != FPosition || scale != FScale ||
        !FSurface->Covers(top->windowHandle()) ||
        FPicture.size() != FControl->size() * top->windowHandle()->devicePixelRatio())
        return false;
    // Drawn as the toolkit draws it; the control covers every pixel of its own. A drawing leaves out the children
    // whose updates are off: for this one they are on, by their attribute alone, which asks the toolkit for no
    // repaint.
    std::vector<QWidget*> off;
    for (QWidget* child : FControl->findChildren<QWidget*>())
        if (child->testAttribute(Qt::WA_UpdatesDisabled)) {
            child->setAttribute(Qt::WA_UpdatesDisabled, false);
            off.push_back(child);
        }
    FControl->render(&FPicture, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    for (QWidget* child : off)
        child->setAttribute(Qt::WA_UpdatesDisabled, true);
    // On its way with the next flush of the connection, the board's in the same step or Refresh's.
    return FSurface->Show(FPicture, QRegion(FPicture.rect()), {}, false);
}

void TControlSurface::HandBack()
{
    FHandedBack = true;
    // The whole control is marked for the toolkit's repaint.
    if (FControl)
        FControl->setUpdatesEnabled(true);
}

void TControlSurface::End()
{
    if (FSurface && !FHandedBack)
        HandBack();
}

void TControlSurface::FlushShown(QWidget* window)
{
    for (TControlSurface* s : ShownApart())
        if (s->FUnflushed && s->FControl && s->FControl->window() == window) {
            s->FUnflushed = false;
            // A compositor that reads nothing for this long gets what is left with the next flush.
            s->FConnection->Flush(TWaylandConnection::TClock::now() + TSubsurface::LongestWait);
        }
}

void TControlSurface::TakeOffHandedBack(QWidget* window)
{
    std::vector<TControlSurface*>& apart = ShownApart();
    for (std::size_t i = 0; i < apart.size();) {
        TControlSurface* s = apart[i];
        if (s->FHandedBack && (!s->FControl || s->FControl->window() == window)) {
            apart.erase(apart.begin() + static_cast<std::ptrdiff_t>(i));
            s->FSurface.reset();
            s->FUnflushed = false;
            s->FHandedBack = false;
        } else {
            ++i;
        }
    }
}
