// The main window: its controls, the board of three pegs, and the game played on it.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <memory>

#include "canvas/ControlSurface.h"
#include "canvas/PaintBox.h"
#include "model/Haulm.h"
#include "platform/CheckListBox.h"
#include "platform/ColorBox.h"
#include "platform/Controls.h"
#include "platform/Edit.h"
#include "platform/Timer.h"

class QAction;
class QGroupBox;
class QFrame;
class QLabel;
class QMenuBar;
class QPushButton;
class TFormAbout;
class TStatusLine;

enum class TCloseAction { caNone, caHide, caFree, caMinimize };

// The disk counts a game may have, and the one the window starts with.
constexpr int MinDiskCount = 1;
constexpr int MaxDiskCount = 15;
constexpr int DefaultDiskCount = 5;

// The letter of peg 1 to 3: the board names its pegs by it, draws it under each peg and a screen reader says it.
constexpr char PegLetter(int peg)
{
    return "XYZ"[peg - 1];
}

// True exactly when Left < x < Right and Top < y < Bottom: a point on an edge lies outside.
bool PointInRect(int x, int y, const TRect& r);

class TMainfrm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainfrm(QWidget* parent = nullptr);
    ~TMainfrm() override;

    // Controls, in the design's order.
    TPaintBox* PaintBoxRoverOriru;
    QGroupBox* GroupBox1;
    TTimer* Timer1;
    QGroupBox* grpPlay;
    TCheckListBox* clbRecord;
    TCheckListBox* clbUser;
    QFrame* Panel1;
    QGroupBox* grpTray;
    QLabel* StaticText1;
    TEdit* edtCount;
    QLabel* StaticText2;
    QPushButton* btnSet;
    TColorBox* ColorBoxTray;
    QGroupBox* grpGame;
    QLabel* StaticText3;
    TEdit* edtTimer;
    QLabel* StaticText4;
    TEdit* edtStep;
    QFrame* Panel2;
    QLabel* StaticText5;
    TEdit* edtSpeed;
    QPushButton* btnStar;
    QMenuBar* MainMenu1;
    QAction* NAbout;
    QAction* NExit;

    // The window's colour, also the board's background.
    TColor Color = clBtnFace;

    // Event handlers.
    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void PaintBoxRoverOriruPaint(TObject* Sender);
    void PaintBoxRoverOriruMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void PaintBoxRoverOriruMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void PaintBoxRoverOriruMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // Keys on the board: X, Y, Z (or 1, 2, 3) lift from a peg or carry the disk there and drop it; Left and
    // Right choose the neighbouring peg; Space lifts or drops on the chosen peg; Escape puts the disk back.
    // Only Left and Right repeat while held; the others would lift and drop by turns.
    void PaintBoxRoverOriruKeyDown(TObject* Sender, int& Key, TShiftState Shift);
    void btnSetClick(TObject* Sender);
    void btnStarClick(TObject* Sender);
    void Timer1Timer(TObject* Sender);
    void NExitClick(TObject* Sender);
    void NAboutClick(TObject* Sender);

    // What a screen reader says of the board (Access.cpp): the whole board in a few words (the peg chosen,
    // the carried disk, the win or the end of a demonstration), and each peg's name and contents.
    QString BoardText() const;
    static QString PegName(int peg);
    QString PegText(int peg) const;
    // What a screen reader says as a step happens: a lift, a drop (the move as the player's list writes it,
    // the win after it, or why the disk went back), a new game.
    QString LiftText(int source) const;
    struct TDrop {
        int Source = 0;
        int Target = 0;
        TDisk Disk;
        bool Moved = false;
    };
    QString DropText(const TDrop& drop) const;
    QString NewGameText() const;
    // Where a peg lies on the surface with its label and a disk carried over it.
    QRect PegRect(int peg) const;
    // The peg the keyboard works on, 1 to 3.
    int SelectedPeg() const { return FSelectedPeg; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The board.
    void ResetPegs();
    void LayoutPegs();
    // True when X and Y are empty; then the clock has been stopped.
    bool IsFinished();
    // True when X and Y are empty.
    bool Solved() const;

    // Drawing. DrawBoard draws the whole board from its parts below and, outside the paint cycle, has it on the
    // screen before it returns; the parts only draw on the canvas. ShowVictory shows each frame as it is drawn.
    void DrawBoard();
    void DrawPegs();
    void DrawDisks();
    void DrawLiftedDisk();
    void ShowVictory();

    // The demonstration.
    void Hanoi(int n, THaulm& source, THaulm& spare, THaulm& target);
    void MoveDisk(THaulm& from, THaulm& to);

    // The captions of the window's controls, and the texts of an About dialog about to be shown (Captions.cpp).
    // The hints, the victory text, the lists' lines and what a screen reader is told are made where they are used.
    void SetChineseCaptions();
    void SetAboutCaptions(TFormAbout& about);
    // The names a screen reader gives the controls that no caption names (Captions.cpp).
    void SetAccessibleNames();
    // The modal hint box that reports a rejected input.
    void ShowHint(const QString& text);

    // The new-game check: shows the message of a rejected count and answers false.
    bool CheckCount(int& count);
    // The new game that follows an accepted count.
    void NewGame(int count);

    // The carry: a carried disk stays the top of its source peg, the only peg marked lifted; FLiftedDisk is
    // its copy and FTargetPeg the peg it is shown over. Both mean something only while a peg is lifted.
    // The lifted peg, 1 to 3, or 0 when no disk is carried.
    int LiftedPeg() const;
    // The carry's state alone, with nothing drawn or told. Marks the top disk of peg source lifted and puts it
    // over that peg; the demonstration lifts with it too.
    void LiftTopDisk(int source);
    // Puts the lifted disk over peg target, shown and told by whatever step follows.
    void MoveLiftedDisk(int target);
    // Ends a carry by hand by the rules: the disk goes onto peg FTargetPeg if it may lie there, else it stays on
    // its source; an accepted move is counted and listed in the player's list. Answers what happened.
    TDrop SettleLiftedDisk();
    // The index, 1 to 3, of one of the board's pegs.
    int PegIndex(const THaulm& peg) const;

    // The hand that began a carry: only it carries and drops the disk, so that the other cannot take it over
    // by accident (a mouse moved while a disk lifted by key waits, a key hit during a drag).
    enum class TCarryDevice { cdMouse, cdKeys };

    // The steps of play by hand, shared by the mouse and the keys, on top of the board's own: each draws and
    // tells a screen reader what it did. A press on peg source (0 for none) lifts its top disk for the device
    // that pressed; a carry shows the lifted disk over peg target; a drop puts it there or back on its source,
    // counts and lists the move and ends the game with the victory text.
    void PressPeg(int source, TCarryDevice device);
    void CarryOver(int target);
    void DropCarried();
    // Chooses the peg the keyboard works on while no disk is carried.
    void SelectPeg(int peg);
    // Shows the chosen peg's mark and tells a screen reader what changed, at once, with message spoken.
    void BoardChanged(const QString& message = QString());
    // Tells a screen reader the board's and the pegs' new descriptions, if any are held back.
    void DescribeBoard();
    // Marks the chosen peg for the keyboard, around the peg, its label and a disk carried over it.
    void ShowSelectedPeg();

    int FDemoStep = 0;
    // The step count changes with every move: during a demonstration it is shown apart from the window, which the
    // toolkit then need not repaint for it. The list's picture changes only while its first lines fill it and its
    // scroll bar's handle shrinks, right after the start: it is shown apart too, drawn only at those moves. Left to
    // the toolkit, those repaints come sooner than a compositor may give back the window's buffer it drew last
    // (weston 14 keeps it until it draws again), and the toolkit makes a third buffer of the whole window's size.
    std::unique_ptr<TControlSurface> FStepSurface;
    std::unique_ptr<TControlSurface> FRecordSurface;
    int FSpeed = 0;
    TDisk FLiftedDisk;
    int FTargetPeg = 0;
    TCarryDevice FCarryDevice = TCarryDevice::cdMouse;
    int FDiskCount = 0;
    TColor FTrayColor = 0;
    // Indexed 1 = X, 2 = Y, 3 = Z; slot 0 stays empty.
    std::array<std::unique_ptr<THaulm>, 4> FPegs;
    // The peg the keyboard works on: the one last chosen, lifted from or carried over.
    int FSelectedPeg = 1;
    // The peg that has the screen reader's focus while the board has the keyboard's, 0 before the first step there.
    int FReaderPeg = 0;
    // The board's description changed while it had the keyboard's focus, and a reader has not been told.
    bool FBoardDescriptionHeld = false;
    // Where the board's steps are announced to a screen reader; never shown.
    TStatusLine* FStatusLine = nullptr;

private:
    void CreateControls();
    void AlignControls();

    QWidget* FClient = nullptr;
    // The control that had the keyboard's focus before the menu bar took it, where the About box gives it back.
    std::shared_ptr<QPointer<QWidget>> FFocusBeforeMenu = std::make_shared<QPointer<QWidget>>();
};

extern TMainfrm* Mainfrm;

// Lets a screen reader see the board and the window's own controls; before the first window, later calls change
// nothing.
void InstallBoardAccessibility();
