// The automatic demonstration: a fresh game solved by the recursive algorithm, every move shown in three phases.
#include <QLineEdit>

#include "canvas/Refresh.h"
#include "mainwindow/Main.h"
#include "platform/Application.h"
#include "platform/Conversions.h"
#include "platform/Pause.h"

void TMainfrm::btnStarClick(TObject*)
{
    int speed = 0;
    try {
        speed = StrToInt(edtSpeed->text());
    } catch (const EConvertError&) {
        Application->MessageBox(QStringLiteral("'") + edtSpeed->text() + QStringLiteral("' 不是一个整数类型!"),
                                QStringLiteral("提示"), MB_ICONINFORMATION);
        return;
    }
    if (speed <= 0) {
        Application->MessageBox(QStringLiteral("速度必须大于0!"), QStringLiteral("提示"), MB_ICONINFORMATION);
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
    Hanoi(FDiskCount, *FPegs[1], *FPegs[2], *FPegs[3]);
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
    clbRecord->Add(QStringLiteral("Step ") + IntToStr(FDemoStep) + QStringLiteral(": ") +
                   QString::fromStdString(from.FName) + QStringLiteral(" -> ") + QString::fromStdString(to.FName));
    const unsigned pause = static_cast<unsigned>(FSpeed / 3);

    from.LiftDisk(FLiftedDisk);
    for (int i = 1; i <= 3; ++i)
        if (FPegs[i]->FLifted)
            FTargetPeg = i;
    DrawBoard();
    Refresh(this);
    Sleep(pause);

    FTargetPeg = to.FName == "X" ? 1 : to.FName == "Y" ? 2 : 3;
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
