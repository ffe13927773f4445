// What every leaf of a screen reader's tree shares: an item inside a control (a list's line, a peg of the board,
// the status line's notification) with no object of its own, no children and no text a reader can set.
#pragma once

#include <QAccessible>
#include <QAccessibleInterface>
#include <QPointer>
#include <QWidget>
#include <QWindow>

class TAccessibleLeaf : public QAccessibleInterface {
public:
    // The control the item belongs to, which is its parent in the tree.
    explicit TAccessibleLeaf(QWidget* owner) : FOwner(owner) {}

    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return FOwner ? FOwner->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(FOwner); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}

protected:
    // Null once the control is gone.
    QWidget* Owner() const { return FOwner; }

private:
    QPointer<QWidget> FOwner;
};
