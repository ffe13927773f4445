// The window as designed: controls with their places, placement rules and tab order.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>

#include "about/Icon.h"
#include "mainwindow/Main.h"
#include "platform/Button.h"
#include "platform/Conversions.h"
#include "platform/Colors.h"
#include "platform/Edit.h"
#include "platform/StaticText.h"
#include "platform/StatusLine.h"

TMainfrm* Mainfrm = nullptr;

namespace {

constexpr int DesignClientWidth = 746;
constexpr int DesignClientHeight = 337;
constexpr int SidePanelWidth = 216;
// The narrowest board that holds the three pegs of the start's five disks with their margins: 15 + 3 x (148 + 15).
constexpr int MinimumBoardWidth = 504;

QLabel* StaticText(QWidget* parent, int left, int top)
{
    auto* label = new TStaticText(parent);
    label->setGeometry(left, top, 60, 17);
    return label;
}

// An edit field with its starting value; only values are set here, captions come from SetChineseCaptions.
TEdit* Edit(QWidget* parent, int left, int top, int width, const QString& text, bool readOnly)
{
    auto* edit = new TEdit(text, parent);
    edit->setGeometry(left, top, width, 20);
    edit->setReadOnly(readOnly);
    return edit;
}

QFrame* Panel(QWidget* parent)
{
    auto* panel = new QFrame(parent);
    panel->setFrameStyle(QFrame::NoFrame);
    return panel;
}

void SetBackground(QWidget* w, TColor color)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, ColorToQColor(color));
    p.setColor(QPalette::Window, ColorToQColor(color));
    w->setPalette(p);
}

}  // namespace

TMainfrm::TMainfrm(QWidget* parent) : QMainWindow(parent)
{
    Mainfrm = this;
    InstallBoardAccessibility();
    CreateControls();
    FStepSurface = std::make_unique<TControlSurface>(edtStep);
    FRecordSurface = std::make_unique<TControlSurface>(clbRecord);
    Timer1->SetEnabled(true);
    FormCreate(this);
    SetAccessibleNames();
    // The menu bar's height is known only once its entries have their captions.
    resize(DesignClientWidth, DesignClientHeight + MainMenu1->sizeHint().height());
}

TMainfrm::~TMainfrm()
{
    // The board's focus events use this object's fields, which go before the controls.
    PaintBoxRoverOriru->removeEventFilter(this);
    if (Mainfrm == this)
        Mainfrm = nullptr;
}

void TMainfrm::CreateControls()
{
    setWindowIcon(ProgramIcon());
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(11);
    setFont(arial);
    {
        QPalette p = palette();
        p.setColor(QPalette::Window, ColorToQColor(Color));
        setPalette(p);
    }

    MainMenu1 = menuBar();
    NAbout = MainMenu1->addAction(QString());
    NExit = MainMenu1->addAction(QString());
    connect(NExit, &QAction::triggered, this, [this] { NExitClick(NExit); });
    connect(NAbout, &QAction::triggered, this, [this] { NAboutClick(NAbout); });
    // The focus changes also while the window is taken down, after its own fields are gone: the watch keeps what
    // it needs apart from them.
    connect(qApp, &QApplication::focusChanged, MainMenu1,
            [menu = QPointer<QWidget>(MainMenu1), window = QPointer<QWidget>(this),
             before = FFocusBeforeMenu](QWidget* old, QWidget* now) {
                if (now == menu && old && old->window() == window)
                    *before = old;
            });

    FClient = new QWidget(this);
    setCentralWidget(FClient);
    FClient->installEventFilter(this);
    FStatusLine = new TStatusLine(FClient);

    PaintBoxRoverOriru = new TPaintBox(FClient);
    PaintBoxRoverOriru->installEventFilter(this);
    PaintBoxRoverOriru->Color = Color;
    PaintBoxRoverOriru->Font.Name = "Arial";
    PaintBoxRoverOriru->Font.Size = 8;
    PaintBoxRoverOriru->OnPaint = [this](TObject* s) { PaintBoxRoverOriruPaint(s); };
    PaintBoxRoverOriru->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        PaintBoxRoverOriruMouseDown(s, b, sh, x, y);
    };
    PaintBoxRoverOriru->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) {
        PaintBoxRoverOriruMouseMove(s, sh, x, y);
    };
    PaintBoxRoverOriru->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        PaintBoxRoverOriruMouseUp(s, b, sh, x, y);
    };
    PaintBoxRoverOriru->OnKeyDown = [this](TObject* s, int& key, TShiftState sh) {
        PaintBoxRoverOriruKeyDown(s, key, sh);
    };
    // Reached by Tab only: a click on the board leaves the focus where it was.
    PaintBoxRoverOriru->setFocusPolicy(Qt::TabFocus);

    GroupBox1 = new QGroupBox(FClient);

    Timer1 = new TTimer(this);
    Timer1->SetInterval(1000);
    Timer1->OnTimer = [this](TObject* s) { Timer1Timer(s); };

    grpPlay = new QGroupBox(GroupBox1);
    clbRecord = new TCheckListBox(grpPlay);
    clbRecord->setFrameStyle(QFrame::NoFrame);
    clbRecord->SetColor(clAppWorkSpace);
    clbRecord->SetItemHeight(14);
    clbRecord->SetBevel(TBevelCut::bvLowered, TBevelCut::bvRaised);

    clbUser = new TCheckListBox(FClient);
    clbUser->setFrameStyle(QFrame::NoFrame);
    clbUser->SetColor(clBtnFace);
    clbUser->SetItemHeight(14);
    clbUser->SetBevel(TBevelCut::bvLowered, TBevelCut::bvRaised);

    Panel1 = Panel(GroupBox1);
    grpTray = new QGroupBox(Panel1);
    grpTray->setGeometry(10, 92, 195, 109);
    StaticText1 = StaticText(grpTray, 10, 20);
    edtCount = Edit(grpTray, 75, 18, 110, IntToStr(DefaultDiskCount), false);
    StaticText2 = StaticText(grpTray, 10, 44);
    btnSet = new TButton(grpTray);
    btnSet->setGeometry(44, 74, 95, 21);
    btnSet->setDefault(true);
    connect(btnSet, &QPushButton::clicked, this, [this] { btnSetClick(btnSet); });
    ColorBoxTray = new TColorBox(grpTray);
    ColorBoxTray->setGeometry(75, 44, 110, 20);
    ColorBoxTray->SetSelected(clGreen);
    ColorBoxTray->SetColor(clHighlightText);
    ColorBoxTray->SetItemHeight(14);

    grpGame = new QGroupBox(Panel1);
    grpGame->setGeometry(10, 10, 195, 75);
    StaticText3 = StaticText(grpGame, 10, 18);
    edtTimer = Edit(grpGame, 75, 18, 110, QStringLiteral("0"), true);
    StaticText4 = StaticText(grpGame, 10, 46);
    edtStep = Edit(grpGame, 75, 44, 110, QStringLiteral("0"), true);

    Panel2 = Panel(grpPlay);
    StaticText5 = StaticText(Panel2, 10, 3);
    edtSpeed = Edit(Panel2, 75, 3, 110, QStringLiteral("30"), false);
    btnStar = new TButton(Panel2);
    btnStar->setGeometry(90, 27, 95, 21);
    connect(btnStar, &QPushButton::clicked, this, [this] { btnStarClick(btnStar); });

    SetBackground(clbRecord->viewport(), clAppWorkSpace);
    SetBackground(clbUser->viewport(), clBtnFace);

    // The player's list lies over the surface's corner, in front of it.
    clbUser->raise();

    QWidget::setTabOrder(clbRecord, edtSpeed);
    QWidget::setTabOrder(edtSpeed, btnStar);
    QWidget::setTabOrder(btnStar, edtCount);
    QWidget::setTabOrder(edtCount, ColorBoxTray);
    QWidget::setTabOrder(ColorBoxTray, btnSet);
    QWidget::setTabOrder(btnSet, edtTimer);
    QWidget::setTabOrder(edtTimer, edtStep);
    QWidget::setTabOrder(edtStep, clbUser);
    // The board comes last, so that the order of the other stops stays as designed; being created first, it
    // would also take the focus when the window first opens, which the first stop has instead.
    QWidget::setTabOrder(clbUser, PaintBoxRoverOriru);
    clbRecord->setFocus();

    // Each static text labels the field beside it.
    StaticText1->setBuddy(edtCount);
    StaticText2->setBuddy(ColorBoxTray);
    StaticText3->setBuddy(edtTimer);
    StaticText4->setBuddy(edtStep);
    StaticText5->setBuddy(edtSpeed);

    move(304, 174);
    // Below it the side panel, laid out for the design's height, would lose its lower part, and the board its
    // pegs; the menu bar above needs less width.
    FClient->setMinimumSize(MinimumBoardWidth + SidePanelWidth, DesignClientHeight);
    FClient->resize(DesignClientWidth, DesignClientHeight);
    AlignControls();
}

// Places the controls that follow the client area's size: the surface fills what the side panel leaves,
// the side panel keeps its width at the right edge, the player's list keeps its distance to the right.
void TMainfrm::AlignControls()
{
    const int w = FClient->width();
    const int h = FClient->height();
    const int side = std::min(SidePanelWidth, w);
    PaintBoxRoverOriru->SetBounds(0, 0, w - side, h);
    GroupBox1->setGeometry(w - side, 0, side, h);
    clbUser->setGeometry(w - side - 5 - 180, 6, 180, 91);

    // Inside a group box the caption takes the top 16 pixels and the edges 2 pixels each.
    Panel1->setGeometry(2, 16, side - 4, 209);
    const int playHeight = std::max(0, h - 2 - 225);
    grpPlay->setGeometry(2, 225, side - 4, playHeight);
    Panel2->setGeometry(2, 16, side - 8, 57);
    clbRecord->setGeometry(2, 73, side - 8, std::max(0, playHeight - 2 - 73));
}

bool TMainfrm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FClient && event->type() == QEvent::Resize)
        AlignControls();
    if (watched == PaintBoxRoverOriru && event->type() == QEvent::FocusIn)
        FReaderPeg = 0;
    if (watched == PaintBoxRoverOriru && event->type() == QEvent::FocusOut)
        DescribeBoard();
    return QMainWindow::eventFilter(watched, event);
}

void TMainfrm::keyPressEvent(QKeyEvent* event)
{
    // Enter acts on the button that has the focus, and on the default button anywhere else.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto* focused = qobject_cast<QPushButton*>(focusWidget()))
            focused->click();
        else
            btnSet->click();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TMainfrm::closeEvent(QCloseEvent* event)
{
    TCloseAction action = TCloseAction::caHide;
    FormClose(this, action);
    switch (action) {
    case TCloseAction::caNone: event->ignore(); return;
    case TCloseAction::caMinimize: event->ignore(); showMinimized(); return;
    case TCloseAction::caHide: event->accept(); return;
    case TCloseAction::caFree: event->accept(); deleteLater(); return;
    }
}
