// What a screen reader reads of the board: its state in words, the board with one child per peg, and the
// events that tell a reader what changed.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QLineEdit>
#include <QStringList>
#include <vector>

#include "mainwindow/Main.h"
#include "platform/Accessible.h"
#include "platform/AccessibleLeaf.h"
#include "platform/StatusLine.h"

namespace {

QString DiskName(const TDisk& disk)
{
    return QStringLiteral("盘子%1").arg(disk.Size);
}

// Gives the main window only if the object is the very surface that window holds as its board.
// Null, another type or another paint box gives null, and the callers here treat that as "no
// board" rather than reading the window.
TMainfrm* BoardOwner(QObject* object)
{
    auto* surface = qobject_cast<TPaintBox*>(object);
    auto* owner = surface ? qobject_cast<TMainfrm*>(surface->window()) : nullptr;
    return owner && owner->PaintBoxRoverOriru == surface ? owner : nullptr;
}

// One peg: named by its label, described by its disks. A list item, since readers speak an item's description
// when it takes the focus and on request, while they never speak a label's.
class TPegAccessible : public TAccessibleLeaf {
public:
    TPegAccessible(TPaintBox* surface, int peg) : TAccessibleLeaf(surface), FPeg(peg) {}

    bool isValid() const override { return Surface() && BoardOwner(Surface()); }
    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QString text(QAccessible::Text t) const override
    {
        const TMainfrm* owner = BoardOwner(Surface());
        if (!owner)
            return QString();
        switch (t) {
        case QAccessible::Name: return TMainfrm::PegName(FPeg);
        case QAccessible::Description: return owner->PegText(FPeg);
        default: return QString();
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        const TMainfrm* owner = BoardOwner(Surface());
        s.selectable = true;
        s.selected = owner && owner->SelectedPeg() == FPeg;
        s.focused = s.selected && Surface()->hasFocus();
        return s;
    }

    QRect rect() const override
    {
        const TMainfrm* owner = BoardOwner(Surface());
        if (!owner)
            return QRect();
        const QRect local = owner->PegRect(FPeg);
        return QRect(Surface()->mapToGlobal(local.topLeft()), local.size());
    }

private:
    TPaintBox* Surface() const { return static_cast<TPaintBox*>(Owner()); }

    int FPeg;
};

// The board: its name, its state in a few words, and the three pegs.
class TBoardAccessible : public QAccessibleWidget {
public:
    explicit TBoardAccessible(TPaintBox* surface) : QAccessibleWidget(surface, QAccessible::Canvas)
    {
        for (int peg = 1; peg <= 3; ++peg)
            FChildren.push_back(QAccessible::registerAccessibleInterface(new TPegAccessible(surface, peg)));
    }
    ~TBoardAccessible() override
    {
        for (const QAccessible::Id id : FChildren)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return static_cast<int>(FChildren.size()); }
    QAccessibleInterface* child(int index) const override
    {
        return index >= 0 && index < childCount() ? QAccessible::accessibleInterface(FChildren[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (int i = 0; i < childCount(); ++i)
            if (QAccessible::accessibleInterface(FChildren[i]) == child)
                return i;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (int i = 0; i < 3; ++i)
            if (child(i)->rect().contains(x, y))
                return child(i);
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        const TMainfrm* owner = BoardOwner(widget());
        return owner && widget()->hasFocus() ? child(owner->SelectedPeg() - 1) : nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        const TMainfrm* owner = BoardOwner(widget());
        if (t == QAccessible::Description && owner)
            return owner->BoardText();
        return QAccessibleWidget::text(t);
    }

private:
    std::vector<QAccessible::Id> FChildren;
};

QAccessibleInterface* BoardFactory(const QString& className, QObject* object)
{
    // Null leaves every other widget to the toolkit's own interfaces. The static cast holds
    // because BoardOwner has already cast the same object to TPaintBox.
    if (className == QLatin1String("TPaintBox") && BoardOwner(object))
        return new TBoardAccessible(static_cast<TPaintBox*>(object));
    return nullptr;
}

}  // namespace

QString TMainfrm::PegName(int peg)
{
    return QChar::fromLatin1(PegLetter(peg)) + QStringLiteral("杆");
}

QString TMainfrm::PegText(int peg) const
{
    const THaulm& p = *FPegs[peg];
    // A lifted disk stays last in FDisks until it is dropped, so it is taken off the count. With
    // disks 3, 2, 1 and the smallest lifted, two are standing and the list reads 3, 2.
    const std::size_t standing = p.FDisks.size() - (p.FLifted ? 1 : 0);
    QStringList parts;
    if (standing == 0) {
        parts << QStringLiteral("空");
    } else {
        QStringList sizes;
        for (std::size_t k = 0; k < standing; ++k)
            sizes << QString::number(p.FDisks[k].Size);
        parts << QStringLiteral("%1个盘子，从下到上：%2").arg(standing).arg(sizes.join(QStringLiteral("、")));
    }
    if (p.FLifted)
        parts << QStringLiteral("拿起了") + DiskName(FLiftedDisk);
    // Separate from the test above, because the peg a disk came from and the peg it hangs over may
    // be the same or different; one peg can get both parts.
    if (LiftedPeg() != 0 && FTargetPeg == peg)
        parts << DiskName(FLiftedDisk) + QStringLiteral("在上方");
    return parts.join(QStringLiteral("；"));
}

QString TMainfrm::BoardText() const
{
    if (Solved()) {
        // Only a move by hand lists a line in the player's list: without one the board was solved by a
        // demonstration.
        if (clbUser->Count() > 0)
            return QStringLiteral("赢了，共%1步").arg(edtStep->text());
        return QStringLiteral("演示结束，共%1步").arg(edtStep->text());
    }
    return QStringLiteral("选中") + PegName(FSelectedPeg) + QStringLiteral("：") + PegText(FSelectedPeg);
}

QString TMainfrm::LiftText(int source) const
{
    return QStringLiteral("从") + PegName(source) + QStringLiteral("拿起") + DiskName(FLiftedDisk);
}

QString TMainfrm::DropText(const TDrop& drop) const
{
    if (drop.Moved) {
        const QString move = clbUser->Item(clbUser->Count() - 1);
        return Solved() ? move + QStringLiteral("，") + BoardText() : move;
    }
    const QString back = DiskName(drop.Disk) + QStringLiteral("放回") + PegName(drop.Source);
    if (drop.Target == drop.Source)
        return back;
    return back + QStringLiteral("：盘子不能放在比它小的盘子上");
}

QString TMainfrm::NewGameText() const
{
    return QStringLiteral("新游戏，%1个盘子").arg(FDiskCount);
}

QRect TMainfrm::PegRect(int peg) const
{
    // QRect counts its bottom right point as inside: Left 100 and Right 200 give 96 to 203, a
    // width of 108. The 29 above is the 25 of the carried disk and a margin of 4.
    const TRect r = FPegs[peg]->BoundsRect();
    // The peg, a disk carried 25 pixels above it, and its label (13 pixels high, 5 below the base line).
    return QRect(QPoint(r.Left - 4, r.Top - 29), QPoint(r.Right + 3, r.Bottom + 21));
}

void TMainfrm::ShowSelectedPeg()
{
    PaintBoxRoverOriru->SetFocusMark(PegRect(FSelectedPeg));
}

void TMainfrm::BoardChanged(const QString& message)
{
    ShowSelectedPeg();
    FBoardDescriptionHeld = true;
    if (!PaintBoxRoverOriru->hasFocus()) {
        DescribeBoard();
    } else if (FSelectedPeg != FReaderPeg) {
        // The reader's focus follows the chosen peg, which it reads afresh with its disks.
        FReaderPeg = FSelectedPeg;
        QAccessibleInterface* board = QAccessible::isActive() ? QAccessible::queryAccessibleInterface(PaintBoxRoverOriru)
                                                              : nullptr;
        if (board) {
            QAccessibleEvent focus(board->child(FSelectedPeg - 1), QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        }
    }
    FStatusLine->Announce(message);
}

void TMainfrm::DescribeBoard()
{
    // Readers speak a change of the description of what has their focus, or of what holds it: while the board has
    // the keyboard's focus a step is heard by its message, and the board's new words are told when it loses it,
    // so that a reader keeping them finds them fresh when it comes back.
    if (!FBoardDescriptionHeld || !QAccessible::isActive())
        return;
    FBoardDescriptionHeld = false;
    QAccessibleInterface* board = QAccessible::queryAccessibleInterface(PaintBoxRoverOriru);
    if (!board)
        return;
    QAccessibleEvent described(board, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&described);
    for (int peg = 1; peg <= 3; ++peg) {
        QAccessibleEvent pegDescribed(board->child(peg - 1), QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&pegDescribed);
    }
}

// The window's constructor calls this before it creates its controls, so the factory is in place
// before the board can be asked for its interface.
void InstallBoardAccessibility()
{
    InstallPlatformAccessibility();
    QAccessible::installFactory(BoardFactory);
}
