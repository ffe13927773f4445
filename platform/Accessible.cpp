// The accessible interfaces of the link label and the colour picker, and the factory that hands a screen reader
// the interface of each of the platform's controls when it first asks.
#include "platform/Accessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>

#include "platform/CheckListBox.h"
#include "platform/ColorBox.h"
#include "platform/Edit.h"
#include "platform/EditAccessible.h"
#include "platform/ListAccessible.h"
#include "platform/StatusLine.h"
#include "platform/URLLabel.h"

namespace {

// A link: named by its caption, its address as its value, opened by the press action.
class TLinkAccessible : public QAccessibleWidget {
public:
    explicit TLinkAccessible(TRzURLLabel* link) : QAccessibleWidget(link, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name: return Link()->Caption();
        case QAccessible::Value: return Link()->URL();
        // Other kinds of text, such as the description, come from the widget's ordinary
        // properties.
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
        // The name is left to the base class, which can take it from the label; the chosen colour
        // must not replace it.
        default: return QAccessibleWidget::text(t);
        }
    }
    // The drop-down list, while it is shown.
    int childCount() const override { return Box()->view() && Box()->view()->isVisible() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override
    {
        // The view is a child only while the drop-down is open, in step with childCount, so a
        // client does not walk into a hidden list.
        return index == 0 && childCount() == 1 ? QAccessible::queryAccessibleInterface(Box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Compares the underlying object rather than the interface pointer, so any interface of
        // the same view is recognised.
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

QAccessibleInterface* PlatformFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("TCheckListBox"))
        return NewListAccessible(static_cast<TCheckListBox*>(object));
    if (className == QLatin1String("TColorBox"))
        return new TColorBoxAccessible(static_cast<TColorBox*>(object));
    if (className == QLatin1String("TStatusLine"))
        return NewStatusLineAccessible(static_cast<TStatusLine*>(object));
    if (className == QLatin1String("TEdit"))
        return NewEditAccessible(static_cast<TEdit*>(object));
    if (className == QLatin1String("TRzURLLabel"))
        return new TLinkAccessible(static_cast<TRzURLLabel*>(object));
    return nullptr;
}

}  // namespace

void InstallPlatformAccessibility()
{
    QAccessible::installFactory(PlatformFactory);
}
