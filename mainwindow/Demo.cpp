// The automatic demonstration: a fresh game solved by the recursive algorithm, every move shown in three phases.
#include <QLineEdit>

#include "canvas/Refresh.h"
#include "mainwindow/Main.h"
#include "platform/Conversions.h"
#include "platform/Pause.h"

namespace {

// A move's three phases share the speed's pause.
unsigned PhasePause(int speed)
{
    return static_cast<unsigned>(speed / 3);
}

}  // namespace

void TMainfrm::btnStarClick(TObject*)
{
    int speed = 0;
    try {
        speed = StrToInt(edtSpeed->text());
    } catch (const EConvertError&) {
        ShowHint(QStringLiteral("'") + edtSpeed->text() + QStringLiteral("' 不是一个整数类型!"));
        return;
    }
    if (speed <= 0) {
        ShowHint(QStringLiteral("速度必须大于0!"));
        return;
    }
    // The count is checked before anything changes: a rejected count leaves the game, its clock and the
    // demonstration list as they were, and the solver only ever starts from a fresh board.
    int count = 0;
    if (!CheckCount(count))
        return;
    FSpeed = speed;
    edtTimer->setText(QString());
    Timer1->SetEnabled(false);
    clbRecord->Clear();
    NewGame(count);
    FDemoStep = 0;
    // The demonstration keeps the program to itself, so a screen reader could neither read its lines and steps
    // nor keep up with an event for each: it hears of the list, the step count and the board once, at the end.
    clbRecord->BeginUpdate();
    edtStep->BeginUpdate();
    FStepSurface->Begin();
    FRecordSurface->Begin();
    {
        const TUnpausedPhases unpaused(PhasePause(FSpeed) == 0);
        Hanoi(FDiskCount, *FPegs[1], *FPegs[2], *FPegs[3]);
    }
    // The step field and the list are the toolkit's again: repainted there before their own surfaces go.
    const bool apart = FStepSurface->Apart() || FRecordSurface->Apart();
    FStepSurface->End();
    FRecordSurface->End();
    if (apart)
        Refresh(this);
    edtStep->EndUpdate();
    clbRecord->EndUpdate();
    BoardChanged(BoardText());
}

void TMainfrm::Hanoi(int n, THaulm& source, THaulm& spare, THaulm& target)
{
    if (n == 1) {
        MoveDisk(source, target);
        return;
    }
    Hanoi(n - 1, source, target, spare);
    MoveDisk(source, target);
    Hanoi(n - 1, spare, source, target);
}

void TMainfrm::MoveDisk(THaulm& from, THaulm& to)
{
    FDemoStep = FDemoStep + 1;
    edtStep->setText(IntToStr(FDemoStep));
    const bool listChanged =
        clbRecord->Add(QStringLiteral("Step ") + IntToStr(FDemoStep) + QStringLiteral(": ") +
                       QString::fromStdString(from.FName) + QStringLiteral(" -> ") + QString::fromStdString(to.FName));
    FStepSurface->Changed();
    if (listChanged)
        FRecordSurface->Changed();
    const unsigned pause = PhasePause(FSpeed);

    LiftTopDisk(PegIndex(from));
    DrawBoard();
    Refresh(this);
    Sleep(pause);

    FTargetPeg = PegIndex(to);
    DrawBoard();
    Refresh(this);
    Sleep(pause);

    TDisk disk;
    from.PopDisk(disk);
    to.PushDisk(disk);
    DrawBoard();
    Refresh(this);
    Sleep(pause);
}
