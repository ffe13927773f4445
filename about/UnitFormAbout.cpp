// The About dialog as designed: fixed size, controls in their places, and the keys of a dialog without
// a default button.
#include "about/UnitFormAbout.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <qpa/qplatformwindow.h>

#include "about/Icon.h"
#include "platform/Application.h"
#include "platform/Colors.h"
#include "platform/PendingFrame.h"
#include "platform/TitleBar.h"

TFormAbout* FormAbout = nullptr;
const QString HomePage = QStringLiteral("https://roveroriru.example.org/");

namespace {

constexpr int ClientWidth = 351;
constexpr int ClientHeight = 308;

const QString MailAddress = QStringLiteral("roveroriru@example.org");

QFont ArialFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// Close alone on the toolkit's title bar; or none of its frame at all, and then none of the hints for its bar
// either, since with them the toolkit would put the frame back.
Qt::WindowFlags Flags(bool ownTitleBar)
{
    if (ownTitleBar)
        return Qt::Dialog | Qt::FramelessWindowHint;
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint;
}

TRzURLLabel* URLLabel(QWidget* parent, int left, int top, int width, int height, const QString& caption,
                      const QString& url)
{
    auto* label = new TRzURLLabel(parent);
    label->setGeometry(left, top, width, height);
    label->SetCaption(caption);
    label->SetURL(url);
    return label;
}

}  // namespace

TLabel::TLabel(QWidget* parent, const QRect& bounds, Qt::Alignment alignment, bool autoSize)
    : QLabel(parent), FAutoSize(autoSize)
{
    setTextFormat(Qt::PlainText);
    setAlignment(alignment | Qt::AlignTop);
    setGeometry(bounds);
}

void TLabel::SetCaption(const QString& caption)
{
    setText(caption);
    if (!FAutoSize)
        return;
    const QSize fit = sizeHint();
    const int left = (alignment() & Qt::AlignRight) ? x() + width() - fit.width() : x();
    setGeometry(left, y(), fit.width(), fit.height());
}

TFormAbout::TFormAbout(QWidget* owner, bool ownTitleBar)
    : QDialog(owner, Flags(ownTitleBar))
{
    // With a title bar of its own the controls lie below it, in an inside of the designed size.
    QWidget* const inside = ownTitleBar ? new QWidget(this) : this;
    inside->setFixedSize(ClientWidth, ClientHeight);
    // Children size themselves by this font, so it comes first.
    setFont(ArialFont(12, false));
    {
        QPalette p = palette();
        p.setColor(QPalette::Window, ColorToQColor(clBtnFace));
        setPalette(p);
    }

    Label5 = new TLabel(inside, QRect(30, 90, 66, 15), Qt::AlignRight, true);
    RzURLLabel4 = URLLabel(inside, 101, 89, 161, 13, HomePage, HomePage);
    Label6 = new TLabel(inside, QRect(8, 114, 88, 13), Qt::AlignRight, false);
    RzURLLabel1 = URLLabel(inside, 100, 113, 119, 13, MailAddress, QStringLiteral("mailto:") + MailAddress);

    Image1 = new QLabel(inside);
    ShowIcon();
    Image1->setGeometry(136, 8, 32, 32);

    Label1 = new TLabel(inside, QRect(72, 50, 184, 16), Qt::AlignLeft, true);
    Label1->setFont(ArialFont(13, true));
    {
        QPalette p = Label1->palette();
        p.setColor(QPalette::WindowText, ColorToQColor(clBtnText));
        Label1->setPalette(p);
    }

    Label2 = new TLabel(inside, QRect(127, 70, 46, 15), Qt::AlignLeft, false);

    Button1 = new QPushButton(inside);
    Button1->setGeometry(248, 272, 75, 25);
    Button1->setAutoDefault(false);
    Button1->setDefault(false);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(Button1); });

    Memo2 = new QPlainTextEdit(inside);
    Memo2->setGeometry(19, 136, 294, 129);
    Memo2->setReadOnly(true);
    // The rules are read line by line with the caret, as readers follow it; they stay read-only.
    Memo2->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Memo2->setFrameStyle(QFrame::Box | QFrame::Plain);
    Memo2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo2->setFocusPolicy(Qt::StrongFocus);
    Memo2->setTabChangesFocus(true);
    Memo2->setVisible(false);

    QWidget::setTabOrder(Button1, Memo2);
    if (ownTitleBar)
        TTitleBar::Frame(this, inside);
}

TFormAbout::~TFormAbout()
{
    if (FormAbout == this)
        FormAbout = nullptr;
}

void TFormAbout::Button1Click(TObject*)
{
    close();
}

void TFormAbout::ShowIcon()
{
    // Drawn for the display's own pixels, so that on a scaled screen it is as sharp as the text beside it.
    const qreal ratio = devicePixelRatioF();
    if (!Image1->pixmap().isNull() && Image1->pixmap().devicePixelRatio() == ratio)
        return;
    QPixmap picture = QPixmap::fromImage(ProgramIconImage(ratio));
    picture.setDevicePixelRatio(ratio);
    Image1->setPixmap(picture);
}

bool TFormAbout::event(QEvent* event)
{
    if (event->type() == QEvent::Show) {
        ShowIcon();
        // Moved to a screen of another scale: the picture follows.
        if (QWindow* w = windowHandle())
            connect(w, &QWindow::screenChanged, this, &TFormAbout::ShowIcon, Qt::UniqueConnection);
    }
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    // The scale of the dialog's screen changed.
    if (event->type() == QEvent::DevicePixelRatioChange)
        ShowIcon();
#endif
    return QDialog::event(event);
}

void TFormAbout::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
            button->click();
        return;
    case Qt::Key_Escape:
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TFormAbout::showEvent(QShowEvent* event)
{
    // The window manager frames the dialog only once it is shown; until then the owner's frame is the best
    // guess of its frame.
    FFrame = QMargins();
    if (QWidget* owner = parentWidget())
        if (QWindow* w = owner->window()->windowHandle())
            FFrame = w->frameMargins();
    FAwaitingFrame = true;
    PlaceCentred();
    QDialog::showEvent(event);
    // A compositor minimises a window by its own keys (mutter's Super+H) or frame (KWin's), whatever the
    // dialog's flags say. Wayland never tells a window that it was minimised, nor lets it undo that by itself.
    // A minimised modal dialog would leave the main window blocked with nothing to close; so when the blocked
    // main window becomes the active one, which the compositor makes it once the dialog is gone, the dialog
    // comes back in front of it.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &TFormAbout::FocusWindowChanged,
            Qt::UniqueConnection);
}

void TFormAbout::FocusWindowChanged(QWindow* focus)
{
    const QWidget* owner = parentWidget();
    QWindow* w = windowHandle();
    if (!isVisible() || !w || !focus || !owner || focus != owner->window()->windowHandle())
        return;
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    // An X window manager shows a minimised window again when asked to activate it; a Wayland compositor does
    // so only on a token from the player's latest input to the window asking, which the blocked window never
    // saw. There the dialog's surface is unmapped and mapped again, as a new window that is not minimised; the
    // dialog itself stays shown, so its modal session goes on.
    if (OnWayland() && w->handle()) {
        // Taken down past the window's own hiding, so the wait for its last frame is called here.
        AwaitPendingFrame(w);
        w->handle()->setVisible(false);
        w->handle()->setVisible(true);
    }
    raise();
    activateWindow();
}

void TFormAbout::changeEvent(QEvent* event)
{
    // The dialog has one size; a maximise asked of it anyway, by a compositor's keys, is undone.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMaximized))
        setWindowState(windowState() & ~Qt::WindowMaximized);
    QDialog::changeEvent(event);
}

void TFormAbout::moveEvent(QMoveEvent* event)
{
    // Framed otherwise than guessed (a fixed dialog may lack the owner's resize handle): placed again for the
    // frame it has, once. Later moves are the user's, and leave the dialog where it was put, even onto a screen
    // of another scale, where the frame measures otherwise.
    if (QWindow* w = windowHandle(); FAwaitingFrame && w && !w->frameMargins().isNull()) {
        FAwaitingFrame = false;
        if (w->frameMargins() != FFrame) {
            FFrame = w->frameMargins();
            PlaceCentred();
        }
    }
    QDialog::moveEvent(event);
}

void TFormAbout::PlaceCentred()
{
    const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize outer = size().grownBy(FFrame);
    const QPoint corner(desktop.x() + (desktop.width() - outer.width()) / 2,
                        desktop.y() + (desktop.height() - outer.height()) / 2);
    move(corner);
    // Until the window manager has framed the dialog, the toolkit takes a move for the inside's: the window
    // manager is asked to put the frame there instead.
    if (QWindow* w = windowHandle(); w && w->frameMargins().isNull())
        w->setFramePosition(corner);
}
