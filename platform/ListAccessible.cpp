// A list's lines as a screen reader's items, made once and kept, and the events that tell a reader of them.
#include "platform/ListAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <vector>

#include "platform/AccessibleLeaf.h"
#include "platform/CheckListBox.h"
#include "platform/StatusLine.h"

namespace {

// One line of a list, named by its text.
class TLineAccessible : public TAccessibleLeaf {
public:
    TLineAccessible(TCheckListBox* list, int index) : TAccessibleLeaf(list), FIndex(index) {}

    bool isValid() const override { return List() && FIndex < List()->Count(); }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? List()->Item(FIndex) : QString();
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid())
            return s;
        s.selectable = true;
        s.checkable = true;
        s.checked = List()->Checked(FIndex);
        s.selected = List()->ItemIndex() == FIndex;
        s.focused = s.selected && List()->hasFocus();
        const QRect row = List()->ItemRect(FIndex);
        s.invisible = !row.intersects(List()->rect());
        s.offscreen = s.invisible;
        return s;
    }
    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        const QRect row = List()->ItemRect(FIndex);
        return QRect(List()->mapToGlobal(row.topLeft()), row.size());
    }

private:
    TCheckListBox* List() const { return static_cast<TCheckListBox*>(Owner()); }

    int FIndex;
};

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
using TListAttributes = QAccessibleAttributesInterface;
#else
// This toolkit has no attributes for an interface to give.
struct TListAttributes {};
#endif

// A list whose children are its lines. A line's interface stands for whatever line has its index, so the
// interfaces made once serve every later game.
class TListAccessible : public QAccessibleWidget, public TListAttributes {
public:
    explicit TListAccessible(TCheckListBox* list) : QAccessibleWidget(list, QAccessible::List) {}
    ~TListAccessible() override
    {
        for (const QAccessible::Id id : FLines)
            QAccessible::deleteAccessibleInterface(id);
    }

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Readers that count only the lines on the screen (Orca 48 says "List with 3 items" of a short list of 7)
    // take the list's size from its set size when it has one.
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::AttributesInterface)
            return static_cast<QAccessibleAttributesInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QList<QAccessible::Attribute> attributeKeys() const override { return {QAccessible::Attribute::Custom}; }
    QVariant attributeValue(QAccessible::Attribute key) const override
    {
        if (key != QAccessible::Attribute::Custom)
            return {};
        const QHash<QString, QString> custom{{QStringLiteral("setsize"), QString::number(List()->Count())}};
        return QVariant::fromValue(custom);
    }
#endif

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

// The interface of a list's line while a reader listens, else none.
QAccessibleInterface* ListLine(QWidget* list, int index)
{
    if (!QAccessible::isActive())
        return nullptr;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list);
    return iface ? iface->child(index) : nullptr;
}

}  // namespace

QAccessibleInterface* NewListAccessible(TCheckListBox* list)
{
    return new TListAccessible(list);
}

void AnnounceLineAdded(QWidget* list, int index)
{
    QAccessibleInterface* line = ListLine(list, index);
    if (!line)
        return;
    QAccessibleEvent created(line, QAccessible::ObjectCreated);
    QAccessible::updateAccessibility(&created);
}

void AnnounceCurrentLine(QWidget* list, int index)
{
    QAccessibleInterface* line = list->hasFocus() ? ListLine(list, index) : nullptr;
    if (!line)
        return;
    QAccessibleEvent focus(line, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}

void AnnounceLineChecked(QWidget* list, int index)
{
    QAccessibleInterface* line = ListLine(list, index);
    if (!line)
        return;
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent ticked(line, changed);
    QAccessible::updateAccessibility(&ticked);
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    // Orca 43, the reader beside this toolkit on Debian 12, speaks nothing of a tick on the item that has its
    // focus, only its expanded state; Orca 48, beside Qt 6.8, speaks the tick itself.
    if (list->hasFocus())
        Announce(list, line->state().checked ? QStringLiteral("已勾选") : QStringLiteral("未勾选"));
#endif
}
