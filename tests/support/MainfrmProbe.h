// Test access to the main window's board, and recorders that stand in for the message box and the pause.
#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <vector>

#include "mainwindow/Main.h"
#include "platform/Application.h"
#include "platform/Colors.h"
#include "platform/Pause.h"

class TMainfrmProbe : public TMainfrm {
public:
    using TMainfrm::DrawBoard;
    using TMainfrm::SettleLiftedDisk;
    using TMainfrm::FDemoStep;
    using TMainfrm::FDiskCount;
    using TMainfrm::FLiftedDisk;
    using TMainfrm::FPegs;
    using TMainfrm::FSpeed;
    using TMainfrm::FTargetPeg;
    using TMainfrm::FTrayColor;
    using TMainfrm::Hanoi;
    using TMainfrm::IsFinished;
    using TMainfrm::LayoutPegs;
    using TMainfrm::ResetPegs;
    using TMainfrm::SetAboutCaptions;
    using TMainfrm::ShowVictory;

    THaulm& Peg(int i) { return *FPegs[i]; }
    int Lifted() const
    {
        int n = 0;
        for (int i = 1; i <= 3; ++i)
            n += FPegs[i]->FLifted;
        return n;
    }
    QColor Pixel(int x, int y) { return QColor(PaintBoxRoverOriru->Canvas.Image().pixel(x, y)); }
    QColor Background() const { return ColorToQColor(clBtnFace); }
    void Press(int x, int y, TMouseButton b = TMouseButton::mbLeft, TShiftState s = 0)
    {
        PaintBoxRoverOriruMouseDown(PaintBoxRoverOriru, b, s, x, y);
    }
    void Move(int x, int y = 100) { PaintBoxRoverOriruMouseMove(PaintBoxRoverOriru, 0, x, y); }
    void Release(TMouseButton b = TMouseButton::mbLeft) { PaintBoxRoverOriruMouseUp(PaintBoxRoverOriru, b, 0, 0, 0); }
    // A new game of n disks through the new-game button.
    void StartGame(int n)
    {
        edtCount->setText(QString::number(n));
        btnSetClick(btnSet);
    }
    // Presses on peg from's top part, carries the disk over peg to and releases it there.
    void MoveByHand(int from, int to)
    {
        Press(Peg(from).CenterX(), Peg(from).FTop + 5);
        Move(Peg(to).FLeft + 1);
        Release();
    }
    // A game in progress: X's top disk moved to Z by hand, a line in the demonstration list, the clock at 42
    // and running or stopped, and red chosen for the next game.
    void SetUpGameInProgress(bool clockRunning)
    {
        MoveByHand(1, 3);
        clbRecord->Add(QStringLiteral("Step 1: X -> Z"));
        Timer1->SetEnabled(clockRunning);
        edtTimer->setText(QStringLiteral("42"));
        ColorBoxTray->SetSelected(clRed);
    }
};

// The lines of a list, top to bottom.
inline QStringList Lines(const TCheckListBox& list)
{
    QStringList lines;
    for (int i = 0; i < list.Count(); ++i)
        lines << list.Item(i);
    return lines;
}

struct TMessage {
    QString Text;
    QString Caption;
    int Flags;
};

// Records the message boxes asked for, and answers OK at once.
class TMessageRecorder {
public:
    TMessageRecorder()
    {
        FPrevious = Application->SetMessageBoxHandler([this](const QString& t, const QString& c, int f) {
            Messages.push_back(TMessage{t, c, f});
            return IDOK;
        });
    }
    ~TMessageRecorder() { Application->SetMessageBoxHandler(FPrevious); }
    std::vector<TMessage> Messages;

private:
    TMessageBoxHandler FPrevious;
};

// Records the pauses asked for, and returns at once.
class TPauseRecorder {
public:
    TPauseRecorder()
    {
        FPrevious = SetSleepHandler([this](unsigned ms) { Pauses.push_back(ms); });
    }
    ~TPauseRecorder() { SetSleepHandler(FPrevious); }
    std::vector<unsigned> Pauses;

private:
    TSleepHandler FPrevious;
};
