// Moving disks by hand: press lifts the top disk of a peg, moves choose the target, release drops it.
#include <QLineEdit>

#include "mainwindow/Main.h"
#include "platform/Conversions.h"

bool PointInRect(int x, int y, const TRect& r)
{
    return r.Left < x && x < r.Right && r.Top < y && y < r.Bottom;
}

int TMainfrm::LiftedPeg() const
{
    for (int i = 3; i >= 1; --i)
        if (FPegs[i] && FPegs[i]->FLifted)
            return i;
    return 0;
}

void TMainfrm::LiftFrom(int source)
{
    FPegs[source]->LiftDisk(FLiftedDisk);
    FTargetPeg = source;
}

int TMainfrm::PegIndex(const THaulm& peg) const
{
    for (int i = 1; i <= 3; ++i)
        if (FPegs[i].get() == &peg)
            return i;
    return 0;
}

void TMainfrm::PaintBoxRoverOriruMouseDown(TObject*, TMouseButton, TShiftState, int X, int Y)
{
    // A second button pressed during a carry is ignored, so that only one disk is ever in the air.
    if (LiftedPeg() != 0)
        return;
    if (IsFinished())
        return;
    int source = 0;
    for (int i = 1; i <= 3 && source == 0; ++i)
        if (PointInRect(X, Y, FPegs[i]->BoundsRect()))
            source = i;
    if (source == 0)
        return;
    LiftFrom(source);
    DrawBoard();
}

void TMainfrm::PaintBoxRoverOriruMouseMove(TObject*, TShiftState, int X, int)
{
    if (LiftedPeg() == 0)
        return;
    int target = 1;
    for (int i = 1; i <= 3; ++i)
        if (X > FPegs[i]->FLeft)
            target = i;
    if (target == FTargetPeg)
        return;
    FTargetPeg = target;
    DrawBoard();
}

void TMainfrm::PaintBoxRoverOriruMouseUp(TObject*, TMouseButton, TShiftState, int, int)
{
    if (LiftedPeg() == 0)
        return;
    DropLifted();
    DrawBoard();
    if (IsFinished())
        ShowVictory();
}

void TMainfrm::DropLifted()
{
    const int source = LiftedPeg();
    THaulm& from = *FPegs[source];
    if (FTargetPeg != source && FPegs[FTargetPeg]->PushDisk(FLiftedDisk)) {
        TDisk moved;
        from.PopDisk(moved);
        edtStep->setText(IntToStr(StrToIntDef(edtStep->text(), 0) + 1));
        clbUser->Add(QStringLiteral("步数 ") + edtStep->text() + QStringLiteral(":   ") +
                     QString::fromStdString(from.FName) + QStringLiteral(" -> ") +
                     QString::fromStdString(FPegs[FTargetPeg]->FName));
    }
    from.FLifted = false;
    FTargetPeg = 0;
}
