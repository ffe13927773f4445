// The lists' and the links' accessible interfaces, created for a screen reader when it first asks.
#include "platform/Accessible.h"

#include <QAccessible>
#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QPointer>
#include <vector>

#include "platform/CheckListBox.h"
#include "platform/ColorBox.h"
#include "platform/URLLabel.h"

namespace {

// One line of a list, named by its text.
class TLineAccessible : public QAccessibleInterface {
public:
    TLineAccessible(TCheckListBox* list, int index) : FList(list), FIndex(index) {}

    bool isValid() const override { return FList && FIndex < FList->Count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return FList ? FList->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(FList); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    void setText(QAccessible::Text, const QString&) override {}
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? FList->Item(FIndex) : QString();
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid())
            return s;
        s.selectable = true;
        s.checkable = true;
        s.checked = FList->Checked(FIndex);
        s.selected = FList->ItemIndex() == FIndex;
        s.focused = s.selected && FList->hasFocus();
        const QRect row = FList->ItemRect(FIndex);
        s.invisible = !row.intersects(FList->rect());
        s.offscreen = s.invisible;
        return s;
    }
    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        const QRect row = FList->ItemRect(FIndex);
        return QRect(FList->mapToGlobal(row.topLeft()), row.size());
    }

private:
    QPointer<TCheckListBox> FList;
    int FIndex;
};

// A list whose children are its lines. A line's interface stands for whatever line has its index, so the
// interfaces made once serve every later game.
class TListAccessible : public QAccessibleWidget {
public:
    explicit TListAccessible(TCheckListBox* list) : QAccessibleWidget(list, QAccessible::List) {}
    ~TListAccessible() override
    {
        for (const QAccessible::Id id : FLines)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return List()->Count(); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= List()->Count())
            return nullptr;
        while (FLines.size() <= static_cast<std::size_t>(index))
            FLines.push_back(QAccessible::registerAccessibleInterface(
                new TLineAccessible(List(), static_cast<int>(FLines.size()))));
        return QAccessible::accessibleInterface(FLines[index]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (std::size_t i = 0; i < FLines.size(); ++i)
            if (QAccessible::accessibleInterface(FLines[i]) == child)
                return static_cast<int>(i) < List()->Count() ? static_cast<int>(i) : -1;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint local = List()->mapFromGlobal(QPoint(x, y));
        for (int i = List()->TopIndex(); i < List()->Count(); ++i) {
            const QRect row = List()->ItemRect(i);
            if (row.top() > List()->height())
                break;
            if (row.contains(local))
                return child(i);
        }
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        return List()->hasFocus() && List()->ItemIndex() >= 0 ? child(List()->ItemIndex()) : nullptr;
    }

private:
    TCheckListBox* List() const { return static_cast<TCheckListBox*>(widget()); }

    mutable std::vector<QAccessible::Id> FLines;
};

// A link: named by its caption, its address as its value, opened by the press action.
class TLinkAccessible : public QAccessibleWidget {
public:
    explicit TLinkAccessible(TRzURLLabel* link) : QAccessibleWidget(link, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name: return Link()->Caption();
        case QAccessible::Value: return Link()->URL();
        default: return QAccessibleWidget::text(t);
        }
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.linked = true;
        s.traversed = Link()->Visited();
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override
    {
        if (action == pressAction())
            Link()->Click();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    TRzURLLabel* Link() const { return static_cast<TRzURLLabel*>(widget()); }
};

// The colour picker, named by its label as every other field is; the colour chosen is its value.
class TColorBoxAccessible : public QAccessibleWidget {
public:
    explicit TColorBoxAccessible(TColorBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Value:
        case QAccessible::Description: return Box()->currentText();
        default: return QAccessibleWidget::text(t);
        }
    }
    // The drop-down list, while it is shown.
    int childCount() const override { return Box()->view() && Box()->view()->isVisible() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 && childCount() == 1 ? QAccessible::queryAccessibleInterface(Box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return childCount() == 1 && child && child->object() == Box()->view() ? 0 : -1;
    }
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& action) override
    {
        if (action == showMenuAction() || action == pressAction())
            Box()->showPopup();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    TColorBox* Box() const { return static_cast<TColorBox*>(widget()); }
};

// The status line: a status bar whose one child, a notification, carries the message.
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

class TNotificationAccessible : public QAccessibleInterface {
public:
    explicit TNotificationAccessible(TStatusLineAccessible* line) : FLine(line) {}

    bool isValid() const override { return FLine->isValid(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return FLine->window(); }
    QAccessibleInterface* parent() const override { return FLine; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QString text(QAccessible::Text t) const override { return FLine->text(t); }
    void setText(QAccessible::Text, const QString&) override {}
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

QAccessibleInterface* PlatformFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("TCheckListBox"))
        return new TListAccessible(static_cast<TCheckListBox*>(object));
    if (className == QLatin1String("TColorBox"))
        return new TColorBoxAccessible(static_cast<TColorBox*>(object));
    if (className == QLatin1String("TStatusLine"))
        return new TStatusLineAccessible(static_cast<TStatusLine*>(object));
    if (className == QLatin1String("TRzURLLabel"))
        return new TLinkAccessible(static_cast<TRzURLLabel*>(object));
    return nullptr;
}

}  // namespace

void InstallPlatformAccessibility()
{
    QAccessible::installFactory(PlatformFactory);
}

void AnnounceLineAdded(QWidget* list, int index)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list);
    QAccessibleInterface* line = iface ? iface->child(index) : nullptr;
    if (!line)
        return;
    QAccessibleEvent created(line, QAccessible::ObjectCreated);
    QAccessible::updateAccessibility(&created);
}

void AnnounceCurrentLine(QWidget* list, int index)
{
    if (!QAccessible::isActive() || !list->hasFocus())
        return;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list);
    QAccessibleInterface* line = iface ? iface->child(index) : nullptr;
    if (!line)
        return;
    QAccessibleEvent focus(line, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}

void AnnounceLineChecked(QWidget* list, int index)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list);
    QAccessibleInterface* line = iface ? iface->child(index) : nullptr;
    if (!line)
        return;
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent ticked(line, changed);
    QAccessible::updateAccessibility(&ticked);
    // Readers speak nothing of a tick on the item that has their focus, only its expanded state.
    if (list->hasFocus())
        Announce(list, line->state().checked ? QStringLiteral("已勾选") : QStringLiteral("未勾选"));
}

void AnnounceLinesCleared(QWidget* list)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent reordered(list, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reordered);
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
