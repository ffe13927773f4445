// The text keeps one pixel clear of the line border; a run of changes reaches a screen reader as one. A
// read-only field out of the user's hands keeps a picture of its panel, so that a new value draws only its text.
#include "platform/Edit.h"

#include <algorithm>
#include <cstring>

#include <QAccessible>
#include <QEvent>
#include <QPainter>
#include <QStyleOptionFrame>
#include <QtMath>
#include <QtWidgets/private/qlineedit_p.h>
#include <QtWidgets/private/qwidgetlinecontrol_p.h>

#include "platform/Accessible.h"
#include "platform/Bevel.h"
#include "platform/EventHold.h"

namespace {

// The toolkit keeps the text this far inside its contents rectangle, across and down.
constexpr int TextIndent = 2;

// Characters drawn as they stand, left to right: no control or format characters, which the toolkit shows
// otherwise, and none that would turn the line right to left.
bool PlainLeftToRight(const QString& text)
{
    for (const QChar ch : text) {
        if (!ch.isPrint())
            return false;
        switch (ch.direction()) {
            case QChar::DirR: case QChar::DirAL: case QChar::DirAN: case QChar::DirRLE: case QChar::DirRLO:
            case QChar::DirRLI: case QChar::DirFSI: case QChar::DirLRE: case QChar::DirLRO: case QChar::DirLRI:
            case QChar::DirPDF: case QChar::DirPDI:
                return false;
            default:
                break;
        }
    }
    return true;
}

}  // namespace

TEdit::TEdit(const QString& text, QWidget* parent) : QLineEdit(text, parent)
{
    InstallPlatformAccessibility();
    setFrame(false);
    setTextMargins(2, 1, 2, 1);
    // The panel and the line border cover every pixel, so a change of the text repaints the field alone,
    // not the group boxes behind it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TEdit::~TEdit()
{
    if (FUpdating > 0)
        ReleaseAccessibilityEvents(this);
}

bool TEdit::TPanelKey::operator==(const TPanelKey& other) const
{
    return Size == other.Size && Placement == other.Placement && Palette == other.Palette && Group == other.Group &&
           Style == other.Style && State == other.State;
}

bool TEdit::PaintsQuickly() const
{
    // The short way reads the toolkit's private state of the field, laid out as the version built against has it.
    static const bool builtAgainst = std::strcmp(qVersion(), QT_VERSION_STR) == 0;
    if (!builtAgainst || !isReadOnly() || hasFocus() || hasSelectedText() || hasFrame() || echoMode() != QLineEdit::Normal ||
        !inputMask().isEmpty() || !placeholderText().isEmpty() || !actions().isEmpty() ||
        alignment() != (Qt::AlignLeft | Qt::AlignVCenter) || layoutDirection() != Qt::LeftToRight ||
        style()->inherits("QStyleSheetStyle") || !PlainLeftToRight(text()))
        return false;
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    // Whole: the toolkit scrolls a text once its width, rounded, and one more pixel do not fit.
    const QWidgetLineControl* control = QLineEditPrivate::get(const_cast<TEdit*>(this))->control;
    return qRound(control->naturalTextWidth()) + 1 <= TextClip(panel).width() - 2 * TextIndent;
}

void TEdit::paintEvent(QPaintEvent* event)
{
    if (PaintsQuickly()) {
        QPainter painter(this);
        if (PaintQuickly(painter))
            return;
    }
    PaintInFull(event);
}

bool TEdit::DrawQuickly(QImage& picture)
{
    if (!PaintsQuickly())
        return false;
    QPainter painter(&picture);
    return PaintQuickly(painter, true);
}

bool TEdit::PaintQuickly(QPainter& painter, bool asWindow)
{
    const QTransform device = painter.deviceTransform();
    if (device.type() > QTransform::TxScale || device.m11() != device.m22())
        return false;
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    // The picture goes on whole device pixels, where it was painted for.
    painter.setWorldTransform(QTransform::fromTranslate(std::floor(device.dx()), std::floor(device.dy())) *
                              device.inverted());
    const QPixmap& picture = Panel(panel, device);
    // Drawn as a window of its own, the field starts from the window's colour, which only a panel with
    // transparent pixels lets through.
    if (asWindow && picture.hasAlphaChannel()) {
        painter.save();
        painter.resetTransform();
        painter.fillRect(rect(), palette().brush(QPalette::Window));
        painter.restore();
    }
    painter.drawPixmap(0, 0, picture);
    painter.resetTransform();

    // The text where the toolkit puts it, drawn from the toolkit's own layout of it: centred down by its line
    // height, its baseline kept where the font's puts it. The toolkit's scroll positions, by which it maps the
    // mouse to characters, are left as its painting would leave them.
    QLineEditPrivate* d = QLineEditPrivate::get(this);
    const QRect clip = TextClip(panel);
    const QFontMetrics metrics = fontMetrics();
    const int lineHeight = qMax(InkHeight(metrics), metrics.height());
    d->vscroll = clip.y() + (clip.height() - lineHeight + 1) / 2;
    d->hscroll = 0;
    painter.setClipRect(clip);
    painter.setPen(palette().text().color());
    d->control->draw(&painter, QPoint(clip.x() + TextIndent, d->vscroll - (d->control->ascent() - metrics.ascent())),
                     clip, QWidgetLineControl::DrawText);
    return true;
}

int TEdit::InkHeight(const QFontMetrics& metrics)
{
    const QString shown = text();
    const bool digits = std::all_of(shown.begin(), shown.end(), [](QChar ch) { return ch >= u'0' && ch <= u'9'; });
    if (!digits || shown.isEmpty())
        return metrics.boundingRect(shown).height();
    // Each digit is one glyph at the baseline, so the text's extent down is the union of its digits' own: kept
    // for the font, the toolkit need not lay the text out again to measure it.
    if (FDigitFont != font()) {
        FDigitFont = font();
        const QFontMetricsF exact(FDigitFont);
        for (int digit = 0; digit < 10; ++digit) {
            const QRectF ink = exact.boundingRect(QString(QChar(u'0' + digit)));
            FDigitInk[digit] = {ink.top(), ink.bottom()};
        }
    }
    qreal top = 0;
    qreal bottom = 0;
    for (const QChar ch : shown) {
        top = qMin(top, FDigitInk[ch.unicode() - u'0'].first);
        bottom = qMax(bottom, FDigitInk[ch.unicode() - u'0'].second);
    }
    return qRound(bottom - top);
}

void TEdit::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange)
        FPanel = QPixmap();
    QLineEdit::changeEvent(event);
}

void TEdit::PaintInFull(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    DrawLineBorder(painter, rect());
}

QRect TEdit::TextClip(const QStyleOptionFrame& panel) const
{
    return style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).marginsRemoved(textMargins());
}

const QPixmap& TEdit::Panel(const QStyleOptionFrame& panel, const QTransform& deviceTransform)
{
    // The fraction of a device pixel the field starts at: the picture is painted with it, so that its edges
    // fall on the same device pixels as when the style paints the field in place.
    const qreal left = deviceTransform.dx() - std::floor(deviceTransform.dx());
    const qreal top = deviceTransform.dy() - std::floor(deviceTransform.dy());
    const qreal scale = deviceTransform.m11();
    const TPanelKey key{size(), QTransform(scale, 0, 0, scale, left, top), palette().cacheKey(),
                        int(palette().currentColorGroup()), style(), panel.state};
    if (!FPanel.isNull() && key == FPanelKey)
        return FPanel;
    FPanelKey = key;
    FPanel = QPixmap(qCeil(left + width() * scale), qCeil(top + height() * scale));
    FPanel.fill(Qt::transparent);
    QPainter painter(&FPanel);
    painter.setTransform(key.Placement);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    DrawLineBorder(painter, rect());
    painter.end();
    // A panel that covers every pixel it holds is kept without its alpha channel: laid over anything, it gives the
    // same pixels, copied instead of blended.
    const QImage painted = FPanel.toImage();
    bool opaque = true;
    for (int y = 0; y < painted.height() && opaque; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(painted.constScanLine(y));
        opaque = std::all_of(row, row + painted.width(), [](QRgb p) { return qAlpha(p) == 255; });
    }
    if (opaque)
        FPanel = QPixmap::fromImage(painted.convertToFormat(QImage::Format_RGB32));
    return FPanel;
}

void TEdit::BeginUpdate()
{
    if (FUpdating++ > 0)
        return;
    FTextBeforeUpdate = text();
    HoldAccessibilityEvents(this);
}

void TEdit::EndUpdate()
{
    if (FUpdating == 0 || --FUpdating > 0)
        return;
    ReleaseAccessibilityEvents(this);
    if (text() == FTextBeforeUpdate || !QAccessible::isActive())
        return;
    QAccessibleTextUpdateEvent changed(this, 0, FTextBeforeUpdate, text());
    QAccessible::updateAccessibility(&changed);
}

void TEdit::SetTextQuietly(const QString& text)
{
    HoldAccessibilityEvents(this);
    setText(text);
    ReleaseAccessibilityEvents(this);
}
