// The link label on a plain label, opening its target through the desktop's default handler.
#include "platform/URLLabel.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>

#include "platform/Accessible.h"
#include "platform/Application.h"
#include "platform/Colors.h"

namespace {
TURLHandler& Handler()
{
    static TURLHandler handler;
    return handler;
}
}  // namespace

TRzURLLabel::TRzURLLabel(QWidget* parent) : QLabel(parent)
{
    InstallPlatformAccessibility();
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    // Verdana is seldom installed on Linux desktops; where it is missing, a plain sans face keeps the look.
    QFont font;
    font.setFamilies({QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    font.setUnderline(true);
    setFont(font);
    ApplyColor();
}

void TRzURLLabel::SetCaption(const QString& caption)
{
    setText(caption);
    resize(sizeHint());
}

void TRzURLLabel::Click()
{
    const TURLHandler& handler = Handler();
    bool opened = false;
    if (handler)
        opened = handler(FURL);
    else
        WithUserEnvironment([&] { opened = QDesktopServices::openUrl(QUrl(FURL)); });
    if (opened && !FVisited) {
        FVisited = true;
        ApplyColor();
    }
}

TURLHandler TRzURLLabel::SetURLHandler(TURLHandler handler)
{
    TURLHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

void TRzURLLabel::mousePressEvent(QMouseEvent* event)
{
    FPressed = event->button() == Qt::LeftButton;
    event->accept();
}

// A click is a press and a release of the left button both on the label, as with a button.
void TRzURLLabel::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = FPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    FPressed = false;
    event->accept();
    if (click)
        Click();
}

void TRzURLLabel::ApplyColor()
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, ColorToQColor(TextColor()));
    setPalette(p);
}
