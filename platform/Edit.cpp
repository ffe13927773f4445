// The text keeps one pixel clear of the line border; a run of changes reaches a screen reader as one. A
// read-only field out of the user's hands keeps a picture of its panel, so that a new value draws only its text.
#include "platform/Edit.h"

#include <QAccessible>
#include <QEvent>
#include <QPainter>
#include <QStyleOptionFrame>
#include <QtMath>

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
    if (!isReadOnly() || hasFocus() || hasSelectedText() || hasFrame() || echoMode() != QLineEdit::Normal ||
        !inputMask().isEmpty() || !placeholderText().isEmpty() || !actions().isEmpty() ||
        alignment() != (Qt::AlignLeft | Qt::AlignVCenter) || layoutDirection() != Qt::LeftToRight ||
        style()->inherits("QStyleSheetStyle") || !PlainLeftToRight(text()))
        return false;
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    // Whole: the toolkit scrolls a text once its width, rounded, and one more pixel do not fit.
    const int room = TextClip(panel).width() - 2 * TextIndent;
    return qCeil(QFontMetricsF(font()).horizontalAdvance(text())) + 1 <= room;
}

void TEdit::paintEvent(QPaintEvent* event)
{
    if (!PaintsQuickly()) {
        PaintInFull(event);
        return;
    }
    QPainter painter(this);
    const QTransform device = painter.deviceTransform();
    if (device.type() > QTransform::TxScale || device.m11() != device.m22()) {
        painter.end();
        PaintInFull(event);
        return;
    }
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    // The picture goes on whole device pixels, where it was painted for.
    painter.setWorldTransform(QTransform::fromTranslate(std::floor(device.dx()), std::floor(device.dy())) *
                              device.inverted());
    painter.drawPixmap(0, 0, Panel(panel, device));
    painter.resetTransform();

    // The text where the toolkit puts it: centred down by its line height, its baseline at the font's ascent.
    const QRect clip = TextClip(panel);
    const QFontMetrics metrics = fontMetrics();
    const QFontMetricsF exact(font());
    const int lineHeight = qMax(metrics.boundingRect(text()).height(), metrics.height());
    const int top = clip.y() + (clip.height() - lineHeight + 1) / 2;
    painter.setClipRect(clip);
    painter.setPen(palette().text().color());
    painter.drawText(QPointF(clip.x() + TextIndent, top - (qRound(exact.ascent()) - metrics.ascent()) + exact.ascent()),
                     text());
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
