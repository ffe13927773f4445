// The status line and the interfaces through which a screen reader hears it: a status bar whose one child, a
// notification, carries the message.
#include "platform/StatusLine.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "platform/AccessibleLeaf.h"

namespace {

class TStatusLineAccessible : public QAccessibleWidget {
public:
    explicit TStatusLineAccessible(TStatusLine* line);
    ~TStatusLineAccessible() override { QAccessible::deleteAccessibleInterface(FNotification); }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? Line()->Message() : QString();
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invisible = !Line()->window()->isVisible();
        return s;
    }
    QRect rect() const override { return QRect(Line()->window()->mapToGlobal(QPoint(0, 0)), QSize(0, 0)); }
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 ? QAccessible::accessibleInterface(FNotification) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child == QAccessible::accessibleInterface(FNotification) ? 0 : -1;
    }

    TStatusLine* Line() const { return static_cast<TStatusLine*>(widget()); }

private:
    QAccessible::Id FNotification;
};

// The message itself, which the line's interface answers for.
class TNotificationAccessible : public TAccessibleLeaf {
public:
    explicit TNotificationAccessible(TStatusLineAccessible* line) : TAccessibleLeaf(line->Line()), FLine(line) {}

    bool isValid() const override { return FLine->isValid(); }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QString text(QAccessible::Text t) const override { return FLine->text(t); }
    QAccessible::State state() const override { return FLine->state(); }
    QRect rect() const override { return FLine->rect(); }

private:
    TStatusLineAccessible* FLine;
};

TStatusLineAccessible::TStatusLineAccessible(TStatusLine* line)
    : QAccessibleWidget(line, QAccessible::StatusBar),
      FNotification(QAccessible::registerAccessibleInterface(new TNotificationAccessible(this)))
{
}

}  // namespace

QAccessibleInterface* NewStatusLineAccessible(TStatusLine* line)
{
    return new TStatusLineAccessible(line);
}

TStatusLine::TStatusLine(QWidget* parent) : QWidget(parent)
{
    hide();
}

void TStatusLine::Announce(const QString& message)
{
    FMessage = message;
    if (!QAccessible::isActive() || message.isEmpty())
        return;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent announced(this, message);
    QAccessible::updateAccessibility(&announced);
#else
    // This toolkit has no announcement event, and its name and description change events carry the object
    // instead of the text, which readers cannot speak. Readers speak a notification inside a status bar as it
    // is shown, by its name alone, wherever the focus is.
    QAccessibleInterface* line = QAccessible::queryAccessibleInterface(this);
    QAccessibleEvent shown(line->child(0), QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
#endif
}

void Announce(QWidget* from, const QString& message)
{
    if (auto* line = from->window()->findChild<TStatusLine*>())
        line->Announce(message);
}
