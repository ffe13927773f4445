// Moving disks by hand: press lifts the top disk of a peg, moves choose the target, release drops it.
#include <QLineEdit>
#include <algorithm>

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

void TMainfrm::LiftTopDisk(int source)
{
    FPegs[source]->LiftDisk(FLiftedDisk);
    FTargetPeg = source;
}

void TMainfrm::MoveLiftedDisk(int target)
{
    FTargetPeg = target;
    FSelectedPeg = target;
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
    int source = 0;
    for (int i = 1; i <= 3 && source == 0; ++i)
        if (PointInRect(X, Y, FPegs[i]->BoundsRect()))
            source = i;
    PressPeg(source, TCarryDevice::cdMouse);
}

void TMainfrm::PaintBoxRoverOriruMouseMove(TObject*, TShiftState, int X, int)
{
    if (LiftedPeg() == 0 || FCarryDevice != TCarryDevice::cdMouse)
        return;
    int target = 1;
    for (int i = 1; i <= 3; ++i)
        if (X > FPegs[i]->FLeft)
            target = i;
    CarryOver(target);
}

void TMainfrm::PaintBoxRoverOriruMouseUp(TObject*, TMouseButton, TShiftState, int, int)
{
    if (FCarryDevice == TCarryDevice::cdMouse)
        DropCarried();
}

void TMainfrm::PaintBoxRoverOriruKeyDown(TObject*, int& Key, TShiftState Shift)
{
    // Keys held with Ctrl or Alt, Enter and every key not named here go on to the window.
    if (Shift & (ssCtrl | ssAlt))
        return;
    int peg = 0;
    switch (Key) {
    case Qt::Key_X: case Qt::Key_1: peg = 1; break;
    case Qt::Key_Y: case Qt::Key_2: peg = 2; break;
    case Qt::Key_Z: case Qt::Key_3: peg = 3; break;
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Space: case Qt::Key_Escape: break;
    default: return;
    }
    const int key = Key;
    Key = 0;
    // Held down, a peg key, Space or Escape would lift and drop by turns; Left and Right walk on.
    if ((Shift & ssRepeat) && key != Qt::Key_Left && key != Qt::Key_Right)
        return;
    const int source = LiftedPeg();
    if (source == 0) {
        // Left and Right only choose, and Escape has nothing to put back: none of them is a press on the board,
        // so a finished game's clock is left alone. A peg key and Space press, and stop it.
        if (key == Qt::Key_Left)
            SelectPeg(std::max(1, FSelectedPeg - 1));
        else if (key == Qt::Key_Right)
            SelectPeg(std::min(3, FSelectedPeg + 1));
        else if (key != Qt::Key_Escape)
            PressPeg(peg != 0 ? peg : FSelectedPeg, TCarryDevice::cdKeys);
        return;
    }
    if (FCarryDevice != TCarryDevice::cdKeys)
        return;
    // A drop by a peg key, or Escape's drop back on the source, goes straight there: nothing is shown or
    // said of the disk passing over the peg on its way.
    if (peg != 0) {
        MoveLiftedDisk(peg);
        DropCarried();
    } else if (key == Qt::Key_Space) {
        DropCarried();
    } else if (key == Qt::Key_Left) {
        CarryOver(std::max(1, FTargetPeg - 1));
    } else if (key == Qt::Key_Right) {
        CarryOver(std::min(3, FTargetPeg + 1));
    } else {
        MoveLiftedDisk(source);
        DropCarried();
    }
}

void TMainfrm::PressPeg(int source, TCarryDevice device)
{
    // A second button pressed during a carry is ignored, so that only one disk is ever in the air.
    if (LiftedPeg() != 0)
        return;
    if (IsFinished())
        return;
    if (source == 0)
        return;
    LiftTopDisk(source);
    FCarryDevice = device;
    FSelectedPeg = source;
    DrawBoard();
    // A press on an empty peg only chooses it.
    BoardChanged(LiftedPeg() != 0 ? LiftText(source) : QString());
}

void TMainfrm::CarryOver(int target)
{
    if (LiftedPeg() == 0 || target == FTargetPeg)
        return;
    MoveLiftedDisk(target);
    DrawBoard();
    BoardChanged();
}

void TMainfrm::DropCarried()
{
    if (LiftedPeg() == 0)
        return;
    const TDrop drop = SettleLiftedDisk();
    DrawBoard();
    const bool finished = IsFinished();
    // Told before the animation, which holds the program for more than half a second.
    BoardChanged(DropText(drop));
    if (finished)
        ShowVictory();
}

TMainfrm::TDrop TMainfrm::SettleLiftedDisk()
{
    const int source = LiftedPeg();
    THaulm& from = *FPegs[source];
    TDrop drop;
    drop.Source = source;
    drop.Target = FTargetPeg;
    drop.Disk = FLiftedDisk;
    drop.Moved = FTargetPeg != source && FPegs[FTargetPeg]->PushDisk(FLiftedDisk);
    if (drop.Moved) {
        TDisk moved;
        from.PopDisk(moved);
        edtStep->setText(IntToStr(StrToIntDef(edtStep->text(), 0) + 1));
        clbUser->Add(QStringLiteral("步数 ") + edtStep->text() + QStringLiteral(":   ") +
                     QString::fromStdString(from.FName) + QStringLiteral(" -> ") +
                     QString::fromStdString(FPegs[FTargetPeg]->FName));
    }
    from.FLifted = false;
    FTargetPeg = 0;
    return drop;
}

void TMainfrm::SelectPeg(int peg)
{
    if (peg == FSelectedPeg)
        return;
    FSelectedPeg = peg;
    BoardChanged();
}
