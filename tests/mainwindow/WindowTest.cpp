// The main window: design, captions, the new-game check, the clock, resizing and closing.
#include <gtest/gtest.h>

#include <chrono>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include "WindowChecks.h"

namespace {

// The window is built but never shown, so every caption, default and clock setting checked here
// must be in place once the constructor returns.
TEST(WindowTest, StartsWithChineseCaptionsAndTheDesignTexts)
{
    TMainfrmProbe w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("汉诺塔益智游戏(简洁版)"));
    EXPECT_EQ(w.NAbout->text(), QStringLiteral("关于"));
    EXPECT_EQ(w.NExit->text(), QStringLiteral("退出"));
    EXPECT_EQ(w.GroupBox1->title(), QStringLiteral("选项"));
    EXPECT_EQ(w.grpGame->title(), QStringLiteral("游戏状态"));
    EXPECT_EQ(w.StaticText3->text(), QStringLiteral("计时(s)"));
    EXPECT_EQ(w.StaticText4->text(), QStringLiteral("步数"));
    EXPECT_EQ(w.grpTray->title(), QStringLiteral("盘子"));
    EXPECT_EQ(w.StaticText1->text(), QStringLiteral("个数"));
    EXPECT_EQ(w.StaticText2->text(), QStringLiteral("颜色"));
    EXPECT_EQ(w.btnSet->text(), QStringLiteral("确定"));
    EXPECT_EQ(w.grpPlay->title(), QStringLiteral("自动演示"));
    EXPECT_EQ(w.StaticText5->text(), QStringLiteral("速度"));
    EXPECT_EQ(w.btnStar->text(), QStringLiteral("演示"));

    EXPECT_EQ(w.edtCount->text(), QStringLiteral("5"));
    EXPECT_EQ(w.edtSpeed->text(), QStringLiteral("30"));
    EXPECT_EQ(w.edtTimer->text(), QStringLiteral("0"));
    EXPECT_EQ(w.edtStep->text(), QStringLiteral("0"));
    EXPECT_TRUE(w.edtTimer->isReadOnly());
    EXPECT_TRUE(w.edtStep->isReadOnly());
    EXPECT_FALSE(w.edtCount->isReadOnly());
    EXPECT_EQ(w.ColorBoxTray->Selected(), clGreen);
    EXPECT_TRUE(w.Timer1->Enabled());
    EXPECT_EQ(w.Timer1->Interval(), 1000);
    // The menu bar holds two actions, and the first has no submenu, so choosing it acts at once
    // instead of opening a list.
    EXPECT_EQ(w.MainMenu1->actions().size(), 2);
    EXPECT_EQ(w.MainMenu1->actions()[0], w.NAbout);
    EXPECT_EQ(w.NAbout->menu(), nullptr);
}

TEST(WindowTest, ControlsSitWhereTheyWereDesigned)
{
    TMainfrmProbe w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // The board's 530 pixels and the side panel's 216 together fill the width of 746.
    EXPECT_EQ(w.centralWidget()->size(), QSize(746, 337));
    struct Case {
        QWidget* control;
        QRect place;
    };
    // Each rectangle is in the coordinates of the control's own parent, not the window's. That is
    // why edtCount and edtTimer can share the same place.
    const Case cases[] = {
        {w.PaintBoxRoverOriru, {0, 0, 530, 337}}, {w.GroupBox1, {530, 0, 216, 337}},
        {w.grpPlay, {2, 225, 212, 110}},          {w.clbRecord, {2, 73, 208, 35}},
        {w.Panel2, {2, 16, 208, 57}},             {w.Panel1, {2, 16, 212, 209}},
        {w.grpTray, {10, 92, 195, 109}},          {w.edtCount, {75, 18, 110, 20}},
        {w.btnSet, {44, 74, 95, 21}},             {w.ColorBoxTray, {75, 44, 110, 20}},
        {w.grpGame, {10, 10, 195, 75}},           {w.edtTimer, {75, 18, 110, 20}},
        {w.edtStep, {75, 44, 110, 20}},           {w.edtSpeed, {75, 3, 110, 20}},
        {w.btnStar, {90, 27, 95, 21}},            {w.clbUser, {345, 6, 180, 91}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.control->geometry(), c.place) << c.control->metaObject()->className();
    EXPECT_EQ(w.pos(), QPoint(304, 174));
    EXPECT_EQ(w.clbUser->ItemHeight(), 14);
    EXPECT_EQ(w.font().pixelSize(), 11);
    EXPECT_EQ(w.edtCount->font().family(), QStringLiteral("Arial"));

    // Tab order.
    QWidget* order[] = {w.clbRecord, w.edtSpeed, w.btnStar, w.edtCount, w.ColorBoxTray,
                        w.btnSet,    w.edtTimer, w.edtStep, w.clbUser};
    // Keyboard focus exists only in an active window. Without this, focusWidget() could be null
    // and the Tab presses below would have no target.
    w.activateWindow();
    order[0]->setFocus();
    // Eight Tab presses link the nine controls. The assertion stops at the first wrong step, as
    // each press starts from whatever has the focus and later results would mean nothing.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        ASSERT_EQ(QApplication::focusWidget(), order[i]) << i;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(QApplication::focusWidget(), order[std::size(order) - 1]);
}

// The rows, top to bottom, where a run of pixels unlike the background starts in one column.
std::vector<int> RunStarts(const QImage& image, int x, QRgb background)
{
    // A run counts only at its first row: with the background at rows 0 and 3 and other colours at
    // 1, 2 and 4, the result is 1 and 4. Row 0 is tested first so that no pixel above the image is
    // read. Neighbouring pixels of different colours still form one run if neither is the
    // background.
    std::vector<int> starts;
    for (int y = 0; y < image.height(); ++y)
        if (image.pixel(x, y) != background && (y == 0 || image.pixel(x, y - 1) == background))
            starts.push_back(y);
    return starts;
}

// Every pixel of the ring `inset` pixels inside the image's edge that is not colour, as "(x,y)" texts.
std::vector<std::string> RingMismatches(const QImage& image, int inset, const QColor& colour)
{
    std::vector<std::string> wrong;
    // For an image of 110 by 20, inset 1 gives the corners (1,1) and (108,18). QRect's right() and
    // bottom() are the last pixels inside, hence the <= in both loops.
    const QRect ring = image.rect().adjusted(inset, inset, -inset, -inset);
    for (int y = ring.top(); y <= ring.bottom(); ++y)
        for (int x = ring.left(); x <= ring.right(); ++x) {
            const bool onRing = y == ring.top() || y == ring.bottom() || x == ring.left() || x == ring.right();
            // The comparison is exact and includes alpha, which colour.rgb() sets to opaque, so
            // callers pass images in a format without transparency.
            if (onRing && image.pixel(x, y) != colour.rgb())
                wrong.push_back("(" + std::to_string(x) + "," + std::to_string(y) + ")");
        }
    return wrong;
}

// The design's edges and row heights are drawn by the controls themselves, so every widget style shows them
// alike: flat bevels in the shadow and face colours, the edit fields' plain line, rows 14 pixels high.
TEST(WindowTest, EdgesAndRowHeightsAsDesignedUnderEveryStyle)
{
    // The style is remembered by name, since setStyle replaces the style object itself.
    const QString style = QApplication::style()->name();
    for (const char* name : {"Fusion", "Windows"}) {
        SCOPED_TRACE(name);
        // The style is switched before the window is built, so the controls are created under the
        // style being tested.
        QApplication::setStyle(QString::fromLatin1(name));
        TMainfrmProbe w;
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        // Both lists get two lines because the row height is measured as the distance between two
        // check boxes.
        w.clbUser->Add(QStringLiteral("a"));
        w.clbUser->Add(QStringLiteral("b"));
        w.clbRecord->Add(QStringLiteral("Step 1: X -> Z"));
        w.clbRecord->Add(QStringLiteral("Step 2: X -> Y"));
        const QColor shadow = ColorToQColor(clBtnShadow);
        const QColor face = ColorToQColor(clBtnFace);
        const QColor line = ColorToQColor(clWindowFrame);
        // The inner ring of an edit field is its own background, so it is read from the field's
        // palette and not from a fixed colour.
        const QColor field = w.edtCount->palette().color(QPalette::Base);
        struct Case {
            const char* Control;
            QWidget* Widget;
            QColor Outer, Inner;  // the outermost ring of pixels and the one inside it
            int RowHeight;        // 0: the control has no rows
        };
        const Case cases[] = {
            {"StaticText1", w.StaticText1, shadow, face, 0},
            {"StaticText2", w.StaticText2, shadow, face, 0},
            {"StaticText3", w.StaticText3, shadow, face, 0},
            {"StaticText4", w.StaticText4, shadow, face, 0},
            {"StaticText5", w.StaticText5, shadow, face, 0},
            {"clbUser", w.clbUser, shadow, face, 14},
            {"clbRecord", w.clbRecord, shadow, face, 14},
            {"edtCount", w.edtCount, line, field, 0},
            {"edtSpeed", w.edtSpeed, line, field, 0},
            {"edtTimer", w.edtTimer, line, field, 0},
            {"edtStep", w.edtStep, line, field, 0},
            {"ColorBoxTray", w.ColorBoxTray, shadow, face, 14},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.Control);
            const QImage image = c.Widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
            // Comparing whole lists instead of a flag makes a failure print the coordinates of the
            // stray pixels.
            EXPECT_EQ(RingMismatches(image, 0, c.Outer), std::vector<std::string>{}) << "outer edge";
            EXPECT_EQ(RingMismatches(image, 1, c.Inner), std::vector<std::string>{}) << "inner edge";
            if (auto* list = qobject_cast<TCheckListBox*>(c.Widget)) {
                // The check boxes of successive lines start one row height apart.
                const QImage rows = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
                // Column 8 runs through the check boxes. The background is sampled at the bottom
                // middle, which two rows of 14 pixels do not reach even in clbRecord, 35 pixels
                // high. The difference of the first two starts is a row height only while the
                // column meets each box as one unbroken run.
                const std::vector<int> starts = RunStarts(rows, 8, rows.pixel(rows.width() / 2, rows.height() - 1));
                ASSERT_GE(starts.size(), 2u);
                EXPECT_EQ(starts[1] - starts[0], c.RowHeight);
            } else if (c.Widget == w.ColorBoxTray) {
                w.ColorBoxTray->showPopup();
                QAbstractItemView* view = w.ColorBoxTray->view();
                // An index beyond the last entry would give an empty rectangle of height 0, so row
                // 35 also requires at least 36 entries in the colour box.
                for (int row : {0, 1, 35})
                    EXPECT_EQ(view->visualRect(view->model()->index(row, 0)).height(), c.RowHeight) << "row " << row;
                w.ColorBoxTray->hidePopup();
            }
        }
    }
    // The style belongs to the whole application, so it is put back for the tests that run later
    // in the same process.
    QApplication::setStyle(style);
}

TEST(WindowTest, ResizingKeepsTheSidePanelAndThePlayersListInPlace)
{
    TMainfrmProbe w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.resize(w.width() + 200, w.height() + 100);
    QApplication::processEvents();
    const QSize client = w.centralWidget()->size();
    // The added 200 and 100 pixels reach the client area in full: 746 + 200 = 946 and 337 + 100 =
    // 437.
    ASSERT_EQ(client, QSize(946, 437));
    // The board takes all the extra width, 530 + 200 = 730, while the panel stays 216 wide. The
    // players' list moves along with the board's right edge and keeps its gap of 5 pixels: 730 -
    // 545 - 180.
    EXPECT_EQ(w.PaintBoxRoverOriru->geometry(), QRect(0, 0, 730, 437));
    EXPECT_EQ(w.GroupBox1->geometry(), QRect(730, 0, 216, 437));
    EXPECT_EQ(w.clbUser->geometry(), QRect(545, 6, 180, 91));
    // The record list takes all the extra height: 35 + 100.
    EXPECT_EQ(w.clbRecord->height(), 135);
    // The board is laid out for the new height at the next paint.
    QApplication::processEvents();
    // repaint() paints before it returns, so the peg positions read next belong to the new size.
    w.PaintBoxRoverOriru->repaint();
    EXPECT_EQ(w.Peg(1).BoundsRect().Bottom, 437 - 45);
    EXPECT_EQ(w.PaintBoxRoverOriru->Canvas.Width(), 730);
}

TEST(WindowTest, ShrinkingStopsAtTheMinimumWithTheSidePanelWholeAndThreePegsOnTheBoard)
{
    TMainfrmProbe w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.resize(100, 50);
    QApplication::processEvents();
    // The requested 100 by 50 is refused. The width gives up only 26 of its 746 pixels, all from
    // the board (504 + 216 = 720), and the height stays at the design's 337.
    ASSERT_EQ(w.centralWidget()->size(), QSize(720, 337));
    EXPECT_EQ(w.PaintBoxRoverOriru->geometry(), QRect(0, 0, 504, 337));
    EXPECT_EQ(w.GroupBox1->geometry(), QRect(504, 0, 216, 337));
    // Every control of the side panel lies inside it, as at the design size.
    for (QWidget* child : w.GroupBox1->findChildren<QWidget*>()) {
        // findChildren also returns nested and internal widgets, such as scroll bars that are
        // currently hidden. Those have no place on screen to check.
        if (!child->isVisible())
            continue;
        // A nested child's own position is relative to its direct parent, so it is mapped to the
        // panel before the comparison.
        const QRect inPanel(child->mapTo(w.GroupBox1, QPoint(0, 0)), child->size());
        EXPECT_TRUE(w.GroupBox1->rect().contains(inPanel)) << child->metaObject()->className();
    }
    EXPECT_EQ(w.clbRecord->height(), 35);
    EXPECT_LT(w.MainMenu1->actionGeometry(w.NExit).right(), w.width());
    // The start's five disks: the third peg ends inside the board.
    w.PaintBoxRoverOriru->repaint();
    EXPECT_LT(w.Peg(3).BoundsRect().Right, 504);
    // The lower bound keeps the minimum width tight: with the peg ending between 480 and 504, the
    // board is not held much wider than three pegs need.
    EXPECT_GT(w.Peg(3).BoundsRect().Right, 480);
}

// One text for the count field and its expected outcome; whether message is null decides which set
// of checks runs.
struct CountCase {
    const char* text;
    const char* message;  // nullptr: a new game starts
    const char* after;    // the count field afterwards
};

TEST(WindowTest, TheNewGameButtonChecksTheCount)
{
    // A number out of range puts 5 back into the field, while text that is no integer stays as
    // typed. The limits 1 and 15 pass and their neighbours 0 and 16 fail. A leading blank is
    // accepted, a trailing one is not.
    const CountCase cases[] = {
        {"0", "盘子个数在1-15之间", "5"},   {"16", "盘子个数在1-15之间", "5"}, {"-1", "盘子个数在1-15之间", "5"},
        {"99", "盘子个数在1-15之间", "5"},  {"", "不是一个整数!", ""},       {"abc", "不是一个整数!", "abc"},
        {"2.5", "不是一个整数!", "2.5"},    {"5 ", "不是一个整数!", "5 "},    {"1", nullptr, "1"},
        {"15", nullptr, "15"},              {" 7", nullptr, " 7"},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case has its own recorder and window, so a count of one message means exactly one
        // from this click.
        TMessageRecorder messages;
        TMainfrmProbe w;
        // A game in progress, a demonstration list, a stopped clock: none may change on a rejection.
        w.SetUpGameInProgress(false);

        w.edtCount->setText(QString::fromUtf8(c.text));
        w.btnSetClick(w.btnSet);
        EXPECT_EQ(w.edtCount->text(), QString::fromUtf8(c.after));
        // This holds for both outcomes: even an accepted new game leaves the demonstration list
        // alone.
        EXPECT_EQ(w.clbRecord->Count(), 1);
        if (c.message) {
            ASSERT_EQ(messages.Messages.size(), 1u);
            EXPECT_EQ(messages.Messages[0].Text, QString::fromUtf8(c.message));
            EXPECT_EQ(messages.Messages[0].Caption, QStringLiteral("提示"));
            EXPECT_EQ(messages.Messages[0].Flags, MB_ICONINFORMATION);
            EXPECT_EQ(w.FDiskCount, 5);
            EXPECT_EQ(w.FTrayColor, clGreen);
            // The single disk on the third peg, the step count 1 and the stopped clock at 42 are
            // the state of the game in progress, which a rejection must leave untouched.
            EXPECT_EQ(w.Peg(3).FDisks.size(), 1u);
            EXPECT_EQ(w.edtStep->text(), QStringLiteral("1"));
            EXPECT_EQ(w.clbUser->Count(), 1);
            EXPECT_FALSE(w.Timer1->Enabled());
            EXPECT_EQ(w.edtTimer->text(), QStringLiteral("42"));
        } else {
            EXPECT_TRUE(messages.Messages.empty());
            // For " 7" the game gets 7 disks although the field keeps its blank.
            const int n = QString::fromUtf8(c.text).trimmed().toInt();
            EXPECT_EQ(w.FDiskCount, n);
            EXPECT_EQ(w.Peg(1).FDisks.size(), static_cast<std::size_t>(n));
            // A rejection keeps the tray colour green, whereas an accepted game has red disks, so
            // the colour is applied together with the count.
            EXPECT_EQ(w.Peg(1).FDisks[0].Color, clRed);
            EXPECT_TRUE(w.Peg(3).FDisks.empty());
            EXPECT_EQ(w.edtStep->text(), QStringLiteral("0"));
            EXPECT_EQ(w.edtTimer->text(), QStringLiteral("0"));
            EXPECT_EQ(w.clbUser->Count(), 0);
            EXPECT_TRUE(w.Timer1->Enabled());
            EXPECT_EQ(w.Peg(1).BoundsRect().Bottom, 292);
        }
    }
}

// Nothing is clicked here: the Return key alone must start the game. The count 3 differs from the
// initial 5, so the disks cannot be left over from the start.
TEST(WindowTest, EnterInTheCountFieldStartsANewGame)
{
    TMessageRecorder messages;
    TMainfrmProbe w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    w.edtCount->setFocus();
    w.edtCount->setText(QStringLiteral("3"));
    QTest::keyClick(w.edtCount, Qt::Key_Return);
    EXPECT_EQ(w.FDiskCount, 3);
    EXPECT_EQ(w.Peg(1).FDisks.size(), 3u);
    EXPECT_TRUE(messages.Messages.empty());
}

TEST(WindowTest, SettingsTakeEffectOnlyAtTheNextNewGame)
{
    TMainfrmProbe w;
    w.ColorBoxTray->SetSelected(clBlue);
    w.edtCount->setText(QStringLiteral("2"));
    // Both controls have changed by now, yet the pegs still show the initial five green disks;
    // only the click below applies the new values.
    EXPECT_EQ(w.Peg(1).FDisks.size(), 5u);
    EXPECT_EQ(w.Peg(1).FDisks[0].Color, clGreen);
    w.btnSetClick(w.btnSet);
    EXPECT_EQ(w.Peg(1).FDisks.size(), 2u);
    EXPECT_EQ(w.Peg(1).FDisks[0].Color, clBlue);
}

TEST(WindowTest, TheClockCountsUpFromWhatItReads)
{
    TMainfrmProbe w;
    // Text that is not a number counts as 0, so an empty field and "abc" both read 1 after a tick.
    const char* const cases[][2] = {{"0", "1"}, {"41", "42"}, {"", "1"}, {"abc", "1"}};
    for (const auto& c : cases) {
        w.edtTimer->setText(QString::fromUtf8(c[0]));
        // The handler is called directly and no events are processed in between, so real timer
        // ticks cannot add to the count.
        w.Timer1Timer(w.Timer1);
        EXPECT_EQ(w.edtTimer->text(), QString::fromUtf8(c[1]));
    }
}

TEST(WindowTest, TheTimerTicksAboutOnceASecond)
{
    TMainfrmProbe w;
    EXPECT_EQ(w.Timer1->Interval(), 1000);
    // The ticks timed on a steady clock from one seen as it came: each adds one second to the count, and three take
    // three seconds. A loaded machine may show a tick late, so the bounds leave three quarters of a second either
    // way over the three; a clock at half or twice the pace falls outside them.
    using Clock = std::chrono::steady_clock;
    constexpr int Ticks = 3;
    int shown = w.edtTimer->text().toInt();
    Clock::time_point start;
    // The loop waits for four changes: tick 0 only sets the starting time, and the three after it
    // are measured. The ten-second limit makes a stopped clock fail instead of hanging the test.
    for (int tick = 0; tick <= Ticks; ++tick) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.edtTimer->text().toInt() != shown; }, 10000))
            << "the clock did not tick on from " << shown;
        if (tick == 0)
            start = Clock::now();
        else
            EXPECT_EQ(w.edtTimer->text().toInt(), shown + 1) << "a tick adds one second";
        shown = w.edtTimer->text().toInt();
    }
    // The mean is taken over the whole span, so one late tick in the middle does not matter. The
    // bounds allow 2.25 to 3.75 seconds for the three ticks.
    const double mean = std::chrono::duration<double>(Clock::now() - start).count() / Ticks;
    EXPECT_GT(mean, 0.75) << "seconds between ticks";
    EXPECT_LT(mean, 1.25) << "seconds between ticks";
    // Switching a running clock on again keeps its rhythm and its count: the next tick stays due when it was,
    // not a whole second after the switch.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.Timer1->RemainingTime() >= 0 && w.Timer1->RemainingTime() < 900; },
                                10000));
    // Less than 900 ms remain here, so a restart would show: with 880 due, a restarted timer would
    // have about 1000 left and fail the check below. Equality is allowed because no measurable
    // time may pass between the two readings.
    const int due = w.Timer1->RemainingTime();
    const QString count = w.edtTimer->text();
    w.Timer1->SetEnabled(true);
    EXPECT_LE(w.Timer1->RemainingTime(), due);
    EXPECT_EQ(w.edtTimer->text(), count);
}

TEST(WindowTest, ExitClosesAndReleasesTheWindow)
{
    for (const bool viaMenu : {true, false}) {
        // The window is on the heap because closing it must also delete it. The QPointer becomes
        // null when that happens, so it can be tested without touching a dead object.
        QPointer<TMainfrmProbe> w = new TMainfrmProbe;
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        // No release follows the press, so the window has to close with the carry unfinished, by
        // either way out.
        w->Press(89, 280);  // in the middle of a carry
        CloseAndExpectReleased(w, viaMenu);
    }
}

}  // namespace
