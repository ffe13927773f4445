// Setting up, laying out and ending a game; the new-game check, the clock and closing.
#include <QLineEdit>

#include "mainwindow/Main.h"
#include "platform/Conversions.h"
#include "platform/Edit.h"

// Builds a game in two steps, at start-up and from NewGame: ResetPegs makes the pegs and their
// disks, then LayoutPegs places them by the size ResetPegs gave them. The disk count and colour
// must be stored before either runs.
void TMainfrm::FormCreate(TObject*)
{
    // Widgets paint through the window's back buffer, never straight onto the screen.
    setAttribute(Qt::WA_PaintOnScreen, false);
    FTrayColor = ColorBoxTray->Selected();
    FDiskCount = DefaultDiskCount;
    ResetPegs();
    LayoutPegs();
    SetChineseCaptions();
}

void TMainfrm::ResetPegs()
{
    for (int i = 1; i <= 3; ++i) {
        FPegs[i] = std::make_unique<THaulm>();
        FPegs[i]->FName = std::string(1, PegLetter(i));
    }
    // Pushed largest first, so index 0 is the bottom disk; five disks are 124 down to 28 wide.
    for (int k = FDiskCount; k >= 1; --k)
        FPegs[1]->PushDisk(TDisk{k, FTrayColor, (k - 1) * 24 + 28});
    // Four disks would give 124, so the minimum of 130 applies; five give 148.
    const int w = std::max(FDiskCount * 24 + 28, 130);
    const int h = std::max(FDiskCount * (FPegs[1]->FDiskHeight + FPegs[1]->FDiskGap) + 20, 60);
    for (int i = 1; i <= 3; ++i) {
        FPegs[i]->FWidth = w;
        FPegs[i]->FHeight = h;
    }
}

void TMainfrm::LayoutPegs()
{
    const int w = FPegs[1]->FWidth;
    const int h = FPegs[1]->FHeight;
    const int H = PaintBoxRoverOriru->height();
    for (int i = 1; i <= 3; ++i) {
        // With a width of 148 the pegs start at 15, 178 and 341.
        FPegs[i]->FLeft = 15 + (i - 1) * (w + 15);
        FPegs[i]->FTop = H - 45 - h;
        FPegs[i]->FPen.Width = 3;
    }
}

bool TMainfrm::Solved() const
{
    // A lifted disk stays in its peg's list until it is dropped, so this cannot turn true in
    // mid-move.
    return FPegs[1] && FPegs[1]->FDisks.empty() && FPegs[2]->FDisks.empty();
}

bool TMainfrm::IsFinished()
{
    if (!Solved())
        return false;
    Timer1->SetEnabled(false);
    return true;
}

void TMainfrm::btnSetClick(TObject*)
{
    int count = 0;
    if (!CheckCount(count))
        return;
    NewGame(count);
    BoardChanged(NewGameText());
}

bool TMainfrm::CheckCount(int& count)
{
    try {
        // The count is written even when the range check then rejects it; callers may use it only
        // on true.
        count = StrToInt(edtCount->text());
        if (count < MinDiskCount || count > MaxDiskCount) {
            ShowHint(QStringLiteral("盘子个数在%1-%2之间").arg(MinDiskCount).arg(MaxDiskCount));
            edtCount->setText(IntToStr(DefaultDiskCount));
            return false;
        }
    } catch (const EConvertError&) {
        ShowHint(QStringLiteral("不是一个整数!"));
        return false;
    }
    return true;
}

void TMainfrm::NewGame(int count)
{
    FDiskCount = count;
    FTrayColor = ColorBoxTray->Selected();
    Timer1->SetEnabled(true);
    edtTimer->setText(QStringLiteral("0"));
    edtStep->setText(QStringLiteral("0"));
    clbUser->Clear();
    ResetPegs();
    LayoutPegs();
    // Chosen before drawing; telling the screen reader is left to the caller, as the demonstration
    // reports only at its end.
    FSelectedPeg = 1;
    DrawBoard();
}

void TMainfrm::Timer1Timer(TObject*)
{
    // A reader that spoke every second would drown the game: the clock is read when reached or asked for.
    edtTimer->SetTextQuietly(IntToStr(StrToIntDef(edtTimer->text(), 0) + 1));
}

void TMainfrm::NExitClick(TObject*)
{
    close();
}

void TMainfrm::FormClose(TObject*, TCloseAction& Action)
{
    // Makes closeEvent accept and delete the window later, from the event loop.
    Action = TCloseAction::caFree;
}
