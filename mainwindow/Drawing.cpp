// The complete redraw of the board, and the victory text drawn over it.
#include "mainwindow/Main.h"
#include "platform/Pause.h"

// Repaints the whole board from the state of the pegs and the carry, and animates the victory text
// over it. A paint event lays out the pegs first, because the drawing takes its positions from
// them. Background, pegs, disks and the chosen peg's mark then follow in that order, later parts
// covering earlier ones. They share one canvas, so pen, brush and font settings carry over from
// part to part.
void TMainfrm::PaintBoxRoverOriruPaint(TObject*)
{
    LayoutPegs();
    DrawBoard();
}

void TMainfrm::DrawBoard()
{
    TCanvas& canvas = PaintBoxRoverOriru->Canvas;
    canvas.Pen.Color = clBlack;
    canvas.Brush.Color = Color;
    canvas.Rectangle(0, 0, PaintBoxRoverOriru->width(), PaintBoxRoverOriru->height());
    DrawPegs();
    DrawDisks();
    ShowSelectedPeg();
    PaintBoxRoverOriru->Present();
}

void TMainfrm::DrawPegs()
{
    TCanvas& canvas = PaintBoxRoverOriru->Canvas;
    for (int i = 1; i <= 3; ++i) {
        const THaulm& peg = *FPegs[i];
        const TRect r = peg.BoundsRect();
        const int c = peg.CenterX();
        canvas.Pen = peg.FPen;
        canvas.MoveTo(r.Left, r.Bottom);
        canvas.LineTo(r.Right, r.Bottom);
        canvas.MoveTo(c, r.Top);
        canvas.LineTo(c, r.Bottom);
    }
    canvas.Font.Color = clBlack;
    canvas.Font.Size = 10;
    canvas.Font.Style = fsBold;
    for (int i = 1; i <= 3; ++i) {
        const QString label = QString(QLatin1Char(PegLetter(i)));
        canvas.TextOut(FPegs[i]->CenterX() - canvas.TextWidth(label) / 2, FPegs[i]->BoundsRect().Bottom + 5, label);
    }
}

void TMainfrm::DrawDisks()
{
    TCanvas& canvas = PaintBoxRoverOriru->Canvas;
    for (int i = 1; i <= 3; ++i) {
        const THaulm& peg = *FPegs[i];
        for (std::size_t k = 0; k < peg.FDisks.size(); ++k) {
            canvas.Brush.Color = peg.FDisks[k].Color;
            // Only the width changes here: the outline keeps the pen colour DrawPegs left behind,
            // that of peg 3.
            canvas.Pen.Width = peg.FDiskPenWidth;
            const TRect r = peg.DiskRect(k);
            // A carried disk is still the top of its source's stack, so it is skipped here and
            // drawn by DrawLiftedDisk instead.
            if (peg.FLifted && k + 1 == peg.FDisks.size())
                continue;
            canvas.RoundRect(r.Left, r.Top, r.Right, r.Bottom, 5, 5);
        }
    }
    DrawLiftedDisk();
}

void TMainfrm::DrawLiftedDisk()
{
    const int s = LiftedPeg();
    // Without a carry FTargetPeg may be 0, and slot 0 holds no peg to dereference.
    if (s == 0)
        return;
    TCanvas& canvas = PaintBoxRoverOriru->Canvas;
    // The target peg gives the position, the source peg the disk's height and pen width.
    const THaulm& t = *FPegs[FTargetPeg];
    const int w = FLiftedDisk.Width;
    const int left = t.CenterX() - w / 2;
    const int right = t.CenterX() + w / 2;
    const int top = t.FTop - 25;
    const int bottom = top + FPegs[s]->FDiskHeight;
    canvas.Brush.Color = FLiftedDisk.Color;
    canvas.Pen.Width = FPegs[s]->FDiskPenWidth;
    canvas.RoundRect(left, top, right, bottom, 5, 5);
}

void TMainfrm::ShowVictory()
{
    TCanvas& canvas = PaintBoxRoverOriru->Canvas;
    const QString text = QStringLiteral("赢了");
    canvas.Font.Color = clBlue;
    canvas.Font.Style = fsBold;
    canvas.Brush.Color = Color;
    const int reference = (FPegs[3]->BoundsRect().Right - FPegs[1]->FLeft) / 2;
    int x = 0;
    for (int size = 1; size <= 80; ++size) {
        canvas.Font.Size = size;
        x = reference - canvas.TextWidth(text) / 2;
        canvas.TextOut(x, 100, text);
        PaintBoxRoverOriru->Present();
        Sleep(3);
    }
    for (int step = 1; step <= 12; ++step) {
        // Odd steps go right and even ones back, so the twelfth ends where the growth left the
        // text.
        x += (step % 2 == 1) ? 20 : -20;
        canvas.TextOut(x, 100, text);
        PaintBoxRoverOriru->Present();
        Sleep(30);
    }
}
