// The automatic demonstration: the speed check, the moves and their lines, the pauses and the state after.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include "MainfrmProbe.h"

namespace {

TEST(DemoTest, SolvesSmallGamesWithTheClassicMoves)
{
    struct Case {
        int disks;
        QStringList lines;
    };
    // The first move depends on parity: an odd count starts with X -> Z, an even one with X -> Y,
    // so one, two and three disks cover both. The lists hold 1, 3 and 7 lines, and the Steps field
    // and FDemoStep must end on the same numbers.
    const Case cases[] = {
        {1, {"Step 1: X -> Z"}},
        {2, {"Step 1: X -> Y", "Step 2: X -> Z", "Step 3: Y -> Z"}},
        {3,
         {"Step 1: X -> Z", "Step 2: X -> Y", "Step 3: Z -> Y", "Step 4: X -> Z", "Step 5: Y -> X",
          "Step 6: Y -> Z", "Step 7: X -> Z"}},
    };
    for (const Case& c : cases) {
        TPauseRecorder pauses;
        TMainfrmProbe w;
        w.edtCount->setText(QString::number(c.disks));
        w.btnStarClick(w.btnStar);
        EXPECT_EQ(Lines(*w.clbRecord), c.lines);
        EXPECT_EQ(w.edtStep->text(), QString::number(c.lines.size()));
        EXPECT_EQ(w.FDemoStep, c.lines.size());
    }
}

TEST(DemoTest, EndsWithEveryDiskOnZAfterTwoToTheNMinusOneMoves)
{
    TPauseRecorder pauses;
    TMainfrmProbe w;
    w.edtSpeed->setText(QStringLiteral("1"));
    for (int n = 1; n <= 10; ++n) {
        // One window plays all ten games, so every start has to clear the list and pegs of the one
        // before. Otherwise the two-disk game would show 1 + 3 = 4 lines instead of 3.
        w.edtCount->setText(QString::number(n));
        w.btnStarClick(w.btnStar);
        const int moves = (1 << n) - 1;
        // Fatal on a mismatch, because the next check reads the item at moves - 1.
        ASSERT_EQ(w.clbRecord->Count(), moves) << n;
        // The smallest disk makes the last move, coming from X for an odd count and from Y for an
        // even one: "Step 7: X -> Z" for three disks, "Step 3: Y -> Z" for two.
        EXPECT_EQ(w.clbRecord->Item(moves - 1), QStringLiteral("Step %1: ").arg(moves) +
                                                     (n % 2 ? QStringLiteral("X -> Z") : QStringLiteral("Y -> Z")));
        EXPECT_TRUE(w.Peg(1).FDisks.empty());
        EXPECT_TRUE(w.Peg(2).FDisks.empty());
        ASSERT_EQ(w.Peg(3).FDisks.size(), static_cast<std::size_t>(n));
        // FDisks runs from the bottom of the peg up, so index 0 holds the largest disk: three
        // disks read 3, 2, 1.
        for (int k = 0; k < n; ++k)
            EXPECT_EQ(w.Peg(3).FDisks[k].Size, n - k);
        EXPECT_EQ(w.Lifted(), 0);
        EXPECT_EQ(w.clbUser->Count(), 0);
    }
}

TEST(DemoTest, PausesThreeTimesAMoveForAThirdOfTheSpeed)
{
    struct Case {
        const char* speed;
        unsigned pause;
    };
    // The division drops the remainder: 100 / 3 gives 33, while speeds 1 and 2 give 0.
    for (const Case c : {Case{"30", 10}, Case{"1", 0}, Case{"2", 0}, Case{"3", 1}, Case{"100", 33}}) {
        TPauseRecorder pauses;
        TMainfrmProbe w;
        w.edtCount->setText(QStringLiteral("2"));
        w.edtSpeed->setText(QString::fromLatin1(c.speed));
        w.btnStarClick(w.btnStar);
        // Two disks take 3 moves, hence 9 pauses. A pause of 0 still reaches the handler, so even
        // the fastest speeds must record nine entries.
        EXPECT_EQ(pauses.Pauses, std::vector<unsigned>(9, c.pause)) << c.speed;
    }
}

TEST(DemoTest, EachPhaseIsOnTheScreenBeforeItsPause)
{
    TMainfrmProbe w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.edtCount->setText(QStringLiteral("1"));
    std::vector<QImage> shots;
    std::vector<QString> steps;
    // The handler runs in the middle of btnStarClick, at the point of the pause. It grabs the
    // screen instead of calling w.grab(), which would render the widgets afresh and hide a phase
    // that had not been painted yet.
    const TSleepHandler previous = SetSleepHandler([&](unsigned) {
        shots.push_back(w.screen()->grabWindow(w.winId()).toImage());
        steps.push_back(w.edtStep->text());
    });
    w.btnStarClick(w.btnStar);
    // The lambda refers to the local vectors and the window, so it must be gone before they are.
    SetSleepHandler(previous);
    ASSERT_EQ(shots.size(), 3u);
    const QPoint surface = w.PaintBoxRoverOriru->mapTo(&w, QPoint(0, 0));
    const QColor green(0, 128, 0);
    // Coordinates are given relative to the drawing surface and shifted by its place in the
    // window, since the shots show the whole window.
    auto at = [&](int shot, int x, int y) { return QColor(shots[shot].pixel(surface.x() + x, surface.y() + y)); };
    // Lifted over X, carried over Z, dropped on Z (pegs of one disk: X's pole at 80, Z's at 370).
    EXPECT_EQ(at(0, 80, 210), green);
    EXPECT_NE(at(0, 80, 286), green);
    EXPECT_EQ(at(1, 370, 210), green);
    EXPECT_NE(at(1, 80, 210), green);
    EXPECT_EQ(at(2, 370, 286), green);
    EXPECT_NE(at(2, 370, 210), green);
    // The step is counted before the lift, so all three phases of the first move already show 1.
    EXPECT_EQ(steps, (std::vector<QString>{"1", "1", "1"}));
    // The Steps field and the list's new line were on the screen too: the screen matches a complete repaint.
    const QImage full = w.grab().toImage();
    for (QWidget* part : {static_cast<QWidget*>(w.edtStep), static_cast<QWidget*>(w.clbRecord)}) {
        const QRect r(part->mapTo(&w, QPoint(0, 0)), part->size());
        EXPECT_EQ(shots[2].copy(r), full.copy(r)) << part->metaObject()->className();
    }
}

// What a phase repaints: the surface where the moving disk was and is, the Steps field, and the list's new line
// while it is in view; nothing else of the side panel, and its scroll bar only while its handle changes.
TEST(DemoTest, APhaseRepaintsOnlyWhatChanged)
{
    TMainfrmProbe w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // The whole nine-disk board in view, and a list of some twenty lines.
    const int board = 3 * (9 * 24 + 28) + 4 * 15;
    // Widens the window by what the surface lacks. The board is 3 * (216 + 28) + 60 = 792 wide.
    w.resize(w.width() - w.PaintBoxRoverOriru->width() + board, w.height() + 200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.PaintBoxRoverOriru->size() == QSize(board, 537); }, 2000));
    // Whatever the resize left to lay out and paint is done now, before the phases' paints are recorded.
    QCoreApplication::sendPostedEvents();
    w.repaint();
    const int rowsInView = w.clbRecord->viewport()->height() / w.clbRecord->ItemHeight();
    struct TPaint {
        QObject* Widget;
        QRegion Region;
    };
    // Installed on the application, the filter sees the paint events of all widgets. It returns
    // false so that the painting still takes place, and it copies the region because the event
    // doesn't outlive its delivery.
    struct TPaintRecorder : QObject {
        std::vector<TPaint> Paints;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                Paints.push_back({o, static_cast<QPaintEvent*>(e)->region()});
            return false;
        }
    } recorder;
    qApp->installEventFilter(&recorder);
    int phase = 0;
    int lastBarLine = -1;
    const TSleepHandler previous = SetSleepHandler([&](unsigned) {
        ++phase;
        const int line = (phase - 1) / 3;
        for (const TPaint& p : recorder.Paints) {
            if (phase == 1)
                break;  // the new game's board comes before the first pause
            if (line == rowsInView && p.Widget != w.PaintBoxRoverOriru)
                continue;  // the list's scroll bar appears: the list and the box around it are laid out anew
            SCOPED_TRACE(testing::Message() << "phase " << phase << ", " << p.Widget->metaObject()->className());
            if (p.Widget == w.PaintBoxRoverOriru) {
                int area = 0;
                // The rectangles of a region don't overlap, so their areas add up to the painted
                // area. The total also requires the old and new places to be apart, as shared
                // pixels would count once.
                for (const QRect& r : p.Region)
                    area += r.width() * r.height();
                EXPECT_EQ(area, 2 * 7 * w.FLiftedDisk.Width) << "the disk's old and new place, 7 rows each";
            } else if (p.Widget == w.clbRecord->viewport()) {
                EXPECT_EQ(phase % 3, 1) << "the line is added before the lift";
                // The row's place is computed without a scroll offset, so the list has to stay at
                // its top. For lines below the view the intersection is empty, and any paint of
                // the viewport then fails.
                EXPECT_EQ(p.Region, QRegion(0, line * w.clbRecord->ItemHeight(), w.clbRecord->viewport()->width(),
                                            w.clbRecord->ItemHeight()) &
                                        w.clbRecord->viewport()->rect());
            } else {
                // The field, and the scroll bar while its handle changes; the boxes they lie in only behind them
                // (their rounded corners show those).
                QWidget* widget = static_cast<QWidget*>(p.Widget);
                QWidget* bar = w.clbRecord->verticalScrollBar();
                // A box that holds both the field and the bar sets both flags, and may then
                // repaint behind either of them.
                const bool forField = widget == w.edtStep || widget->isAncestorOf(w.edtStep);
                const bool forBar = widget == bar || widget->isAncestorOf(bar);
                EXPECT_TRUE(forField || forBar);
                QRegion allowed;
                if (forField) {
                    allowed += QRect(w.edtStep->mapTo(&w, QPoint(0, 0)), w.edtStep->size());
                    EXPECT_EQ(phase % 3, 1);
                }
                if (forBar)
                    allowed += QRect(bar->mapTo(&w, QPoint(0, 0)), bar->size());
                if (widget == bar)
                    lastBarLine = line;
                // Paint regions are relative to their widget, so they are moved to window
                // coordinates before the allowed rectangles are subtracted. Nothing may be left
                // over.
                EXPECT_EQ(p.Region.translated(widget->mapTo(&w, QPoint(0, 0))) - allowed, QRegion());
            }
        }
        // Emptied at every pause, so that the next phase is judged by its own paints alone.
        recorder.Paints.clear();
    });
    w.edtCount->setText(QStringLiteral("9"));
    w.edtSpeed->setText(QStringLiteral("1"));
    w.btnStarClick(w.btnStar);
    SetSleepHandler(previous);
    qApp->removeEventFilter(&recorder);
    // Nine disks take 2^9 - 1 = 511 moves, which makes 1533 phases.
    EXPECT_EQ(phase, 511 * 3);
    // Shows that the bar was repainted after the line that made it appear, so the scroll bar
    // branch above was really exercised.
    EXPECT_GT(lastBarLine, rowsInView);
    EXPECT_LT(lastBarLine, 400) << "the handle has long been at its shortest";
}

TEST(DemoTest, TheSpeedCheckChangesNothingWhenItRefuses)
{
    struct Case {
        const char* speed;
        const char* message;
    };
    // 2147483648 is one more than a 32-bit int can hold, so it counts as no integer. The tagged
    // text must come back literally in the message. 0 and -5 do parse and fail the range check
    // instead.
    const Case cases[] = {
        {"abc", "'abc' 不是一个整数类型!"}, {"", "'' 不是一个整数类型!"},
        {"2147483648", "'2147483648' 不是一个整数类型!"}, {"<b>x</b>", "'<b>x</b>' 不是一个整数类型!"},
        {"0", "速度必须大于0!"}, {"-5", "速度必须大于0!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        TMessageRecorder messages;
        TPauseRecorder pauses;
        TMainfrmProbe w;
        // The expected values below are those of this running game, not of a fresh window, so a
        // reset done before the speed check would show.
        w.SetUpGameInProgress(true);
        w.edtSpeed->setText(QString::fromUtf8(c.speed));
        w.btnStarClick(w.btnStar);
        ASSERT_EQ(messages.Messages.size(), 1u);
        EXPECT_EQ(messages.Messages[0].Text, QString::fromUtf8(c.message));
        EXPECT_EQ(messages.Messages[0].Caption, QStringLiteral("提示"));
        EXPECT_EQ(messages.Messages[0].Flags, MB_ICONINFORMATION);
        EXPECT_TRUE(w.Timer1->Enabled());
        EXPECT_EQ(w.edtTimer->text(), QStringLiteral("42"));
        EXPECT_EQ(w.edtStep->text(), QStringLiteral("1"));
        EXPECT_EQ(w.clbUser->Count(), 1);
        EXPECT_EQ(w.clbRecord->Count(), 1);
        EXPECT_EQ(w.Peg(3).FDisks.size(), 1u);
        EXPECT_TRUE(pauses.Pauses.empty());
    }
}

TEST(DemoTest, ARejectedCountRunsNoDemonstrationAndKeepsTheGame)
{
    TMessageRecorder messages;
    TPauseRecorder pauses;
    TMainfrmProbe w;
    w.clbRecord->Add(QStringLiteral("Step 1: X -> Z"));
    w.edtTimer->setText(QStringLiteral("9"));
    // Both counts go through the same window, so the messages pile up in this order: 0 is out of
    // range, x is no number.
    for (const char* count : {"0", "x"}) {
        w.edtCount->setText(QString::fromLatin1(count));
        w.btnStarClick(w.btnStar);
        EXPECT_TRUE(pauses.Pauses.empty());
        // Five disks is what a new window starts with; neither rejected count may replace that
        // game.
        EXPECT_EQ(w.Peg(1).FDisks.size(), 5u);
        EXPECT_EQ(w.clbRecord->Count(), 1);
        EXPECT_TRUE(w.Timer1->Enabled());
        EXPECT_EQ(w.edtTimer->text(), QStringLiteral("9"));
    }
    ASSERT_EQ(messages.Messages.size(), 2u);
    EXPECT_EQ(messages.Messages[0].Text, QStringLiteral("盘子个数在1-15之间"));
    EXPECT_EQ(messages.Messages[1].Text, QStringLiteral("不是一个整数!"));
}

TEST(DemoTest, StartedMidGameItDiscardsThatGameFirst)
{
    TPauseRecorder pauses;
    TMainfrmProbe w;
    w.edtCount->setText(QStringLiteral("2"));
    w.btnSetClick(w.btnSet);
    // Carries the small disk from X to Z, leaving one disk on each of the two pegs and one line in
    // the user's list.
    w.Press(50, 280);
    w.Move(400);
    w.Release();
    w.Press(50, 280);  // a carry in progress
    bool firstPhaseChecked = false;
    // Takes over from the recorder's handler, so the pauses of this demonstration arrive here.
    SetSleepHandler([&](unsigned) {
        // Later phases move the disks, so the starting position can be checked at the first pause
        // alone.
        if (firstPhaseChecked)
            return;
        firstPhaseChecked = true;
        EXPECT_EQ(w.clbUser->Count(), 0);
        EXPECT_EQ(w.edtStep->text(), QStringLiteral("1"));
        // The first disk is already lifted at this pause but still counts on X, hence 2. Had the
        // old game survived, X and Z would hold one disk each.
        EXPECT_EQ(w.Peg(1).FDisks.size(), 2u);
        EXPECT_EQ(w.Peg(3).FDisks.size(), 0u);
    });
    w.btnStarClick(w.btnStar);
    // Without this flag the checks inside the handler could be skipped unnoticed.
    EXPECT_TRUE(firstPhaseChecked);
    EXPECT_EQ(w.Peg(3).FDisks.size(), 2u);
}

TEST(DemoTest, AfterwardsNoVictoryTheClockRunsAndTheFirstPressStopsIt)
{
    TPauseRecorder pauses;
    TMainfrmProbe w;
    w.edtCount->setText(QStringLiteral("3"));
    w.btnStarClick(w.btnStar);
    // Three disks take 7 moves, and 7 * 3 = 21.
    EXPECT_EQ(pauses.Pauses.size(), 21u) << "three pauses a move, and no victory frames";
    EXPECT_TRUE(w.Timer1->Enabled());
    EXPECT_EQ(w.edtTimer->text(), QStringLiteral("0"));
    // All the disks lie on Z now, so this press lands on the finished tower: it stops the clock
    // but lifts nothing.
    w.Press(w.Peg(3).CenterX(), 280);
    EXPECT_FALSE(w.Timer1->Enabled());
    EXPECT_EQ(w.Lifted(), 0);
    EXPECT_EQ(pauses.Pauses.size(), 21u);
}

}  // namespace
