// The program's own title bar: title, close button, a move handed to the compositor, and the border round it.
#include "platform/TitleBar.h"

#include <QEvent>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "platform/Colors.h"

namespace {

constexpr int ButtonSize = 24;
// With a bar 30 high this is (30 - 24) / 2 = 3, the gap above, below and to the right of the
// button.
constexpr int ButtonMargin = (TTitleBar::Height - ButtonSize) / 2;

// A cross on the bar's face, its square shaded while the pointer is over it or it is pressed. Only the mouse
// reaches it: the window's keys stay as they were.
class TCloseButton : public QAbstractButton {
public:
    explicit TCloseButton(QWidget* parent) : QAbstractButton(parent)
    {
        setFocusPolicy(Qt::NoFocus);
        // Has the button repainted as the pointer enters or leaves, which the shading drawn from
        // underMouse() depends on.
        setAttribute(Qt::WA_Hover);
        setAccessibleName(QStringLiteral("关闭"));
        resize(ButtonSize, ButtonSize);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (isDown() || underMouse())
            p.fillRect(rect(), ColorToQColor(isDown() ? clBtnShadow : clBtnHighlight));
        QPen glyph(ColorToQColor(clBtnText), 2);
        glyph.setCapStyle(Qt::FlatCap);
        p.setPen(glyph);
        p.setRenderHint(QPainter::Antialiasing, true);
        // In the 24-pixel square the cross spans 7 to 17 both ways, leaving 7 pixels clear on each
        // side.
        const QRectF r = QRectF(rect()).adjusted(7, 7, -7, -7);
        p.drawLine(r.topLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomLeft());
    }
};

}  // namespace

TTitleBar::TTitleBar(QWidget* window) : QWidget(window), FClose(new TCloseButton(this))
{
    // The toolkit no longer clears the background, so paintEvent has to fill the whole rectangle
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The width is read once, here, so the window must already have its final size.
    setGeometry(Border, Border, window->width() - 2 * Border, Height);
    connect(FClose, &QAbstractButton::clicked, window, &QWidget::close);
    window->installEventFilter(this);
}

TTitleBar* TTitleBar::Frame(QWidget* window, QWidget* client)
{
    // A client of 351 by 308 gives a window of 353 by 340. The size is fixed before the bar is
    // made, because the bar's constructor measures the window.
    const QSize outer = client->size().grownBy(QMargins(Border, Border + Height, Border, Border));
    window->setFixedSize(outer);
    auto* border = new QFrame(window);
    border->setFrameStyle(QFrame::Box | QFrame::Plain);
    border->setLineWidth(Border);
    {
        QPalette p = border->palette();
        p.setColor(QPalette::WindowText, ColorToQColor(clBtnShadow));
        border->setPalette(p);
    }
    border->setGeometry(QRect(QPoint(), outer));
    // The frame spans the whole window, so it goes below its siblings; above them it would lie
    // over the client.
    border->lower();
    // The position is relative to the parent and nothing here reparents client, so it must already
    // be a child of window.
    client->move(Border, Border + Height);
    return new TTitleBar(window);
}

bool TTitleBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window() && (event->type() == QEvent::WindowTitleChange ||
                                event->type() == QEvent::ActivationChange))
        update();
    // The event is only observed; it still goes on to the window.
    return QWidget::eventFilter(watched, event);
}

void TTitleBar::resizeEvent(QResizeEvent* event)
{
    FClose->move(width() - ButtonMargin - ButtonSize, ButtonMargin);
    QWidget::resizeEvent(event);
}

void TTitleBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), ColorToQColor(clBtnFace));
    p.setPen(ColorToQColor(clBtnShadow));
    p.drawLine(0, height() - 1, width() - 1, height() - 1);

    // Centred on the whole bar, as the desktop's own bars centre it, and kept clear of the button.
    QFont font = this->font();
    font.setBold(true);
    p.setFont(font);
    p.setPen(ColorToQColor(window()->isActiveWindow() ? clWindowText : clInactiveCaptionText));
    // Both ends lose 24 + 2 * 3 = 30 pixels, though the button is only at the right, so that the
    // title's middle stays the bar's middle. A bar of 351 leaves 291 before the title is elided.
    const int side = ButtonSize + 2 * ButtonMargin;
    const QRect title = rect().adjusted(side, 0, -side, 0);
    p.drawText(title, Qt::AlignCenter, QFontMetrics(font).elidedText(window()->windowTitle(), Qt::ElideRight,
                                                                      title.width()));
}

void TTitleBar::mousePressEvent(QMouseEvent* event)
{
    // windowHandle() is null until the window has a native one; such a press takes the toolkit's
    // ordinary path.
    if (event->button() == Qt::LeftButton)
        if (QWindow* w = window()->windowHandle()) {
            w->startSystemMove();
            event->accept();
            return;
        }
    QWidget::mousePressEvent(event);
}

void TTitleBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The toolkit's default passes a double click to mousePressEvent, which would start another
    // move.
    event->accept();
}
