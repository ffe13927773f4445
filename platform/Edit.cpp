// The text keeps one pixel clear of the line border; a run of changes reaches a screen reader as one.
#include "platform/Edit.h"

#include <QAccessible>
#include <QPainter>

#include "platform/Accessible.h"
#include "platform/Bevel.h"
#include "platform/EventHold.h"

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

void TEdit::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    DrawLineBorder(painter, rect());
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
