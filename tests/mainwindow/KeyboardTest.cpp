// Playing on the board with the keys: the same moves as the mouse, the board's place among the Tab stops,
// and its focus mark.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <vector>

#include "MainfrmProbe.h"

namespace {

// The sizes on a peg, bottom up.
std::vector<int> Sizes(const THaulm& peg)
{
    // FDisks runs from the bottom disk to the top one, so a full peg of three reads {3, 2, 1} and
    // back() is the disk a lift takes.
    std::vector<int> sizes;
    for (const TDisk& d : peg.FDisks)
        sizes.push_back(d.Size);
    return sizes;
}

// Starts a three-disk game before each test and sends keys straight to the board widget, so the
// tests that neither click nor look at the focus need no window on the screen.
class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override { w.StartGame(3); }
    void Keys(const std::vector<Qt::Key>& keys)
    {
        // keyClick sends a press and a release to the named widget, whichever has the focus. The
        // press is not marked as a repeat; held keys need hand-made events, as in
        // AKeyHeldDownRepeatsOnlyLeftAndRight.
        for (const Qt::Key k : keys)
            QTest::keyClick(w.PaintBoxRoverOriru, k);
    }

    // Declared before w, so it is built first and destroyed last: it outlives the window whose
    // pauses it records.
    TPauseRecorder pauses;
    TMainfrmProbe w;
};

// Plays each row's keys from a fresh board, then compares the stacks, the lifted mark, the target,
// the chosen peg, the move list and the step count.
TEST_F(KeyboardTest, KeysMoveDisksByTheMouseRules)
{
    using K = Qt::Key;
    struct Case {
        const char* what;
        std::vector<Qt::Key> keys;
        // Expected sizes, bottom up. A lifted disk still belongs to its source until the drop, so
        // after X alone the peg reads {3, 2, 1} with its lifted mark set.
        std::vector<int> x, y, z;
        int lifted;  // the peg marked lifted, 0 for none
        // FTargetPeg at the end. A drop or an Escape sets it back to 0, but Space on the empty Y
        // leaves it at 2 with nothing lifted.
        int target;
        // The peg the arrows walk from and Space acts on. Unlike the target it survives a drop:
        // after X, Z it stays 3.
        int selected;
        // Expected move list; its length is also the expected step count.
        QStringList lines;
    };
    const QStringList toZ{QStringLiteral("步数 1:   X -> Z")};
    // The refusal row, traced: X, Z puts disk 1 on Z; X lifts disk 2; Z refuses it, since 1 lies
    // there. X keeps {3, 2} and the list its one line, yet the choice has moved to 3. In the last
    // row the key 1 brings the choice back from Z to X, so a single Right reaches Y.
    const Case cases[] = {
        {"a peg's letter lifts, another's drops there", {K::Key_X, K::Key_Z}, {3, 2}, {}, {1}, 0, 0, 3, toZ},
        {"digits name the pegs too", {K::Key_1, K::Key_3}, {3, 2}, {}, {1}, 0, 0, 3, toZ},
        {"lifted, the disk waits over its peg", {K::Key_X}, {3, 2, 1}, {}, {}, 1, 1, 1, {}},
        {"Right carries it, Space drops it", {K::Key_Space, K::Key_Right, K::Key_Right, K::Key_Space},
         {3, 2}, {}, {1}, 0, 0, 3, toZ},
        {"carried past the last peg it stays there", {K::Key_X, K::Key_Right, K::Key_Right, K::Key_Right},
         {3, 2, 1}, {}, {}, 1, 3, 3, {}},
        {"Left stops at X", {K::Key_X, K::Key_Left}, {3, 2, 1}, {}, {}, 1, 1, 1, {}},
        {"Escape puts it back", {K::Key_X, K::Key_Right, K::Key_Escape}, {3, 2, 1}, {}, {}, 0, 0, 1, {}},
        {"dropped on its own peg, nothing counts", {K::Key_X, K::Key_X}, {3, 2, 1}, {}, {}, 0, 0, 1, {}},
        {"a larger disk is refused on a smaller",
         {K::Key_X, K::Key_Z, K::Key_X, K::Key_Z}, {3, 2}, {}, {1}, 0, 0, 3, toZ},
        {"without a carry Right only chooses", {K::Key_Right}, {3, 2, 1}, {}, {}, 0, 0, 2, {}},
        {"Space on an empty peg lifts nothing", {K::Key_Right, K::Key_Space}, {3, 2, 1}, {}, {}, 0, 2, 2, {}},
        {"Escape without a carry does nothing", {K::Key_Escape}, {3, 2, 1}, {}, {}, 0, 0, 1, {}},
        {"two moves", {K::Key_X, K::Key_Z, K::Key_1, K::Key_Right, K::Key_Space},
         {3}, {2}, {1}, 0, 0, 2, {toZ[0], QStringLiteral("步数 2:   X -> Y")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.StartGame(3);
        // Cleared by hand, since a row can end with a target left over; the rows that expect 0
        // would otherwise depend on the row before.
        w.FTargetPeg = 0;
        Keys(c.keys);
        EXPECT_EQ(Sizes(w.Peg(1)), c.x);
        EXPECT_EQ(Sizes(w.Peg(2)), c.y);
        EXPECT_EQ(Sizes(w.Peg(3)), c.z);
        // Checks the three pegs, not just the named one, so a stray mark on another peg fails too;
        // with lifted 0 none may be marked.
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(w.Peg(i).FLifted, i == c.lifted) << i;
        EXPECT_EQ(w.FTargetPeg, c.target);
        EXPECT_EQ(w.SelectedPeg(), c.selected);
        EXPECT_EQ(Lines(*w.clbUser), c.lines);
        EXPECT_EQ(w.edtStep->text(), QString::number(c.lines.size()));
    }
}

// Wins by keys alone, then tries further keys on the finished board.
TEST_F(KeyboardTest, AGameWonByKeysStopsTheClockShowsTheVictoryAndLaterKeysDoNothing)
{
    using K = Qt::Key;
    // Seven lift and drop pairs, the shortest solution for three disks (2^3 - 1 = 7): X-Z, X-Y,
    // Z-Y, X-Z, Y-X, Y-Z, X-Z. The fourth pair carries the largest disk.
    Keys({K::Key_X, K::Key_Z, K::Key_X, K::Key_Y, K::Key_Z, K::Key_Y, K::Key_X, K::Key_Z, K::Key_Y, K::Key_X,
          K::Key_Y, K::Key_Z, K::Key_X, K::Key_Z});
    EXPECT_EQ(Sizes(w.Peg(3)), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(w.edtStep->text(), QStringLiteral("7"));
    EXPECT_EQ(w.clbUser->Item(6), QStringLiteral("步数 7:   X -> Z"));
    EXPECT_FALSE(w.Timer1->Enabled());
    // One pause per frame: 80 while the text grows from size 1 to 80, then 12 while it shifts from
    // side to side.
    EXPECT_EQ(pauses.Pauses.size(), 92u) << "the victory text's 92 frames";

    // Emptied so that the last check counts just the pauses of the later keys.
    pauses.Pauses.clear();
    // The win has stopped the clock; it must run again before a key can be seen to stop it. The
    // loop does the same after each key.
    w.Timer1->SetEnabled(true);
    for (const Qt::Key k : {K::Key_Z, K::Key_Space, K::Key_3}) {
        QTest::keyClick(w.PaintBoxRoverOriru, k);
        EXPECT_EQ(w.Lifted(), 0);
        EXPECT_FALSE(w.Timer1->Enabled()) << "as a press, a key stops the clock";
        w.Timer1->SetEnabled(true);
    }
    EXPECT_EQ(w.SelectedPeg(), 3);
    EXPECT_EQ(w.edtStep->text(), QStringLiteral("7"));
    EXPECT_TRUE(pauses.Pauses.empty());
}

// One step of play by either hand: a key, or the mouse pressing on, moving over (no button held) or
// releasing over a peg.
struct TStep {
    enum { Key, Press, Move, Release } Kind;
    // A Qt::Key converts to int by itself here and is cast back when the key is sent.
    int Arg;  // the key, or the peg
};

// A disk lifted by key ignores the mouse's moves, presses and releases; a disk dragged by the
// mouse ignores the peg keys and Escape. Mixed steps show that neither hand can retarget, drop or
// put back the other's disk.
TEST_F(KeyboardTest, ACarryBelongsToTheHandThatBeganIt)
{
    using K = Qt::Key;
    auto key = [](Qt::Key k) { return TStep{TStep::Key, k}; };
    auto press = [](int peg) { return TStep{TStep::Press, peg}; };
    auto move = [](int peg) { return TStep{TStep::Move, peg}; };
    auto release = [](int peg) { return TStep{TStep::Release, peg}; };
    struct Case {
        const char* what;
        std::vector<TStep> steps;
        int lifted;  // the peg marked lifted, 0 for none
        int target;
        QStringList lines;
    };
    const QStringList toY{QStringLiteral("步数 1:   X -> Y")};
    const QStringList toZ{QStringLiteral("步数 1:   X -> Z")};
    // The second row, traced: X lifts with target 1, the mouse over Z changes nothing, Right makes
    // the target 2, the mouse over X changes nothing, Space drops on Y. Had the mouse counted, the
    // target before Space would have been 1 and no move listed.
    const Case cases[] = {
        {"the mouse moved over another peg leaves a disk lifted by key waiting", {key(K::Key_X), move(3)}, 1, 1, {}},
        {"and the keys still carry it", {key(K::Key_X), move(3), key(K::Key_Right), move(1), key(K::Key_Space)},
         0, 0, toY},
        {"a release drops nothing lifted by key", {key(K::Key_X), move(3), release(3)}, 1, 1, {}},
        {"a press and release during a key carry change nothing", {key(K::Key_X), press(3), move(3), release(3)},
         1, 1, {}},
        {"a peg key during a drag drops nothing", {press(1), move(3), key(K::Key_Y)}, 1, 3, {}},
        {"Escape during a drag puts nothing back", {press(1), move(2), key(K::Key_Escape), release(2)}, 0, 0, toY},
        {"a drag by itself", {press(1), move(2), move(3), release(3)}, 0, 0, toZ},
        {"after a move by key the mouse lifts", {key(K::Key_X), key(K::Key_Z), press(1), move(2)}, 1, 2, toZ},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.StartGame(3);
        for (const TStep& s : c.steps) {
            // For a key, Arg is a key code and no peg number, so Peg(Arg) would be out of range;
            // peg 1 fills the reference and goes unused.
            const THaulm& peg = w.Peg(s.Kind == TStep::Key ? 1 : s.Arg);
            switch (s.Kind) {
            case TStep::Key: QTest::keyClick(w.PaintBoxRoverOriru, static_cast<Qt::Key>(s.Arg)); break;
            // On the pole, 5 pixels below the peg's top: a press exactly on an edge of the peg
            // lifts nothing.
            case TStep::Press: w.Press(peg.CenterX(), peg.FTop + 5); break;
            // One past the left edge, because the edge itself still counts to the peg before. With
            // five disks Y starts at 178: x = 178 targets X, x = 179 targets Y.
            case TStep::Move: w.Move(peg.FLeft + 1); break;
            // The drop goes to the peg of the last move, not to the release point, so the drags
            // above move over a peg before releasing there.
            case TStep::Release: w.PaintBoxRoverOriruMouseUp(w.PaintBoxRoverOriru, TMouseButton::mbLeft, 0,
                                                             peg.FLeft + 1, 100); break;
            }
        }
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(w.Peg(i).FLifted, i == c.lifted) << i;
        EXPECT_EQ(w.FTargetPeg, c.target);
        EXPECT_EQ(Lines(*w.clbUser), c.lines);
    }
}

// Repeats of a held key must not act for the peg keys and Space, or a held key would lift and drop
// in turn; the arrows do walk on.
TEST_F(KeyboardTest, AKeyHeldDownRepeatsOnlyLeftAndRight)
{
    using K = Qt::Key;
    struct Case {
        const char* what;
        std::vector<Qt::Key> keys;  // the first pressed, the rest its repeats while held
        int lifted;
        int target;
        int selected;
    };
    const Case cases[] = {
        {"a peg key lifts once", {K::Key_X, K::Key_X, K::Key_X, K::Key_X}, 1, 1, 1},
        {"Space lifts once", {K::Key_Space, K::Key_Space}, 1, 1, 1},
        {"Right walks on", {K::Key_Right, K::Key_Right}, 0, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.StartGame(3);
        w.FTargetPeg = 0;
        for (std::size_t i = 0; i < c.keys.size(); ++i) {
            // The last argument marks a repeat: false for the first event, true for the rest. No
            // release is sent, as the key stays down.
            QKeyEvent press(QEvent::KeyPress, c.keys[i], Qt::NoModifier, QString(), i > 0);
            QApplication::sendEvent(w.PaintBoxRoverOriru, &press);
        }
        // Had the repeats counted, the second X would have dropped the disk on its own peg and
        // left nothing marked.
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(w.Peg(i).FLifted, i == c.lifted) << i;
        EXPECT_EQ(w.FTargetPeg, c.target);
        EXPECT_EQ(w.SelectedPeg(), c.selected);
    }
    // During a carry over Z: a held peg key drops once, Left walks on.
    struct Carry {
        // The key held down while a disk hovers over Z, and what is expected after its press and
        // one repeat.
        Qt::Key held;
        int lifted;
        int target;
        int lines;
    };
    // Z drops on the press; a repeat that counted would lift the disk again and make lifted 1.
    // Left goes from 3 to 2 on the press and to 1 on the repeat, still carrying, so no move is
    // listed.
    for (const Carry c : {Carry{K::Key_Z, 0, 0, 1}, Carry{K::Key_Left, 1, 1, 0}}) {
        w.StartGame(3);
        Keys({K::Key_X, K::Key_Right, K::Key_Right});
        for (const bool repeat : {false, true}) {
            QKeyEvent press(QEvent::KeyPress, c.held, Qt::NoModifier, QString(), repeat);
            QApplication::sendEvent(w.PaintBoxRoverOriru, &press);
        }
        SCOPED_TRACE(c.held);
        EXPECT_EQ(w.Lifted(), c.lifted);
        EXPECT_EQ(w.FTargetPeg, c.target);
        EXPECT_EQ(w.clbUser->Count(), c.lines);
    }
}

// On a finished board the keys that would lift or drop stop the clock, as a mouse press does; the
// arrows and Escape leave it running.
TEST_F(KeyboardTest, OnAFinishedBoardChoosingAndEscapeLeaveTheClockAndAPressStopsIt)
{
    using K = Qt::Key;
    struct Case {
        Qt::Key key;
        bool stops;
        int selected;
    };
    // The demonstration leaves X chosen, so Left stays at 1 and Right goes to 2. Z and 2 stop the
    // clock without moving the choice: both still expect 1.
    const Case cases[] = {{K::Key_Left, false, 1}, {K::Key_Right, false, 2}, {K::Key_Escape, false, 1},
                          {K::Key_Z, true, 1},     {K::Key_Space, true, 1},  {K::Key_2, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // A demonstration leaves the board finished and the clock running.
        w.edtCount->setText(QStringLiteral("2"));
        // Calls the button's handler directly. It plays the two-disk game to its end before
        // returning, so the key meets a finished board.
        w.btnStarClick(w.btnStar);
        ASSERT_TRUE(w.Timer1->Enabled());
        QTest::keyClick(w.PaintBoxRoverOriru, c.key);
        EXPECT_EQ(w.Timer1->Enabled(), !c.stops);
        EXPECT_EQ(w.Lifted(), 0);
        EXPECT_EQ(w.SelectedPeg(), c.selected);
    }
    w.Press(w.Peg(3).CenterX(), w.Peg(3).FTop + 5);
    EXPECT_FALSE(w.Timer1->Enabled()) << "a press by the mouse";
}

// Keys that mean nothing to the board leave a carry alone, and Enter there starts a new game.
TEST_F(KeyboardTest, EnterOnTheBoardStartsANewGameAndOtherKeysPassOn)
{
    w.show();
    w.activateWindow();
    // Focus is given only within an active window, so the tests that look at it wait here first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.PaintBoxRoverOriru->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.PaintBoxRoverOriru, Qt::Key_X);
    QTest::keyClick(w.PaintBoxRoverOriru, Qt::Key_A);
    QTest::keyClick(w.PaintBoxRoverOriru, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.Lifted(), 1) << "neither A nor Ctrl+Z drops";
    QTest::keyClick(w.PaintBoxRoverOriru, Qt::Key_Z);
    // One move must be on record before Enter, or the zero count and empty list after it would
    // prove nothing.
    ASSERT_EQ(w.edtStep->text(), QStringLiteral("1"));
    QTest::keyClick(w.PaintBoxRoverOriru, Qt::Key_Return);
    EXPECT_EQ(w.edtStep->text(), QStringLiteral("0"));
    EXPECT_EQ(w.clbUser->Count(), 0);
    EXPECT_EQ(w.Peg(1).FDisks.size(), 3u);
}

// Presses Enter on one stop after another and tells the demonstration from a plain new game by the
// lists and by where the disks lie.
TEST_F(KeyboardTest, EnterRunsTheDemonstrationOnItsButtonAndStartsANewGameOnEveryOtherStop)
{
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    struct Case {
        QWidget* stop;
        bool demonstration;
    };
    const Case cases[] = {{w.btnStar, true},      {w.btnSet, false},   {w.clbRecord, false},
                          {w.edtSpeed, false},    {w.edtCount, false}, {w.ColorBoxTray, false},
                          {w.edtTimer, false},    {w.clbUser, false},  {w.PaintBoxRoverOriru, false}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(::testing::Message() << "stop " << i << ", a " << c.stop->metaObject()->className());
        // Each stop starts from a game that differs from the expected result: three disks, one
        // move listed, and 2 in the count field. FDiskCount turning 2 then shows that a new game
        // began.
        w.StartGame(3);
        w.MoveByHand(1, 3);
        w.clbRecord->Clear();
        w.edtCount->setText(QStringLiteral("2"));
        c.stop->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(c.stop->hasFocus());
        QTest::keyClick(c.stop, Qt::Key_Return);
        EXPECT_EQ(w.FDiskCount, 2) << "a new game of the count asked for";
        EXPECT_EQ(w.clbUser->Count(), 0);
        if (c.demonstration) {
            // Two disks take 2^2 - 1 = 3 moves and end on Z. They go to the demonstration's list;
            // the player's stays empty.
            EXPECT_EQ(w.clbRecord->Count(), 3);
            EXPECT_EQ(Sizes(w.Peg(3)), (std::vector<int>{2, 1}));
        } else {
            EXPECT_EQ(w.clbRecord->Count(), 0);
            EXPECT_EQ(Sizes(w.Peg(1)), (std::vector<int>{2, 1}));
            EXPECT_EQ(w.edtStep->text(), QStringLiteral("0"));
        }
    }
}

TEST_F(KeyboardTest, TheBoardIsTheLastTabStopAndAClickLeavesTheFocusWhereItWas)
{
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(QApplication::focusWidget(), w.clbRecord) << "the window opens on its first stop, the demonstration list";
    w.clbUser->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.clbUser, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w.PaintBoxRoverOriru);
    QTest::keyClick(w.PaintBoxRoverOriru, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w.clbRecord);
    QTest::keyClick(w.clbRecord, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), w.PaintBoxRoverOriru);

    w.edtCount->setFocus(Qt::TabFocusReason);
    // Press and release at one point over X: the top disk is lifted and dropped on its own peg, so
    // the click reaches the board without making a move.
    QTest::mouseClick(w.PaintBoxRoverOriru, Qt::LeftButton, {}, QPoint(89, 280));
    EXPECT_EQ(QApplication::focusWidget(), w.edtCount);
    EXPECT_EQ(w.Peg(3).FDisks.size(), 0u);
}

// Looks for the mark 4 pixels left of a peg, where the board itself has nothing of that colour,
// and follows it from X to Y and away again.
TEST_F(KeyboardTest, TheFocusMarkShowsTheChosenPegOnlyWhileTheBoardHasTheFocus)
{
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    const QColor mark = w.PaintBoxRoverOriru->palette().color(QPalette::Active, QPalette::Highlight);
    // Pixels of the highlight colour in a column of the surface as the screen shows it, inside the frame.
    auto marked = [&](int x) {
        // grab() paints the widget with its focus mark, while Canvas.Image() holds the board
        // alone. Four rows are left out at the top and bottom, so the dotted frame's level sides
        // do not count in the column of an unmarked peg.
        const QImage shown = w.PaintBoxRoverOriru->grab().toImage();
        int n = 0;
        for (int y = 4; y < shown.height() - 4; ++y)
            n += QColor(shown.pixel(x, y)) == mark;
        return n;
    };
    const TRect x = w.Peg(1).BoundsRect();
    const TRect y = w.Peg(2).BoundsRect();
    const QImage before = w.PaintBoxRoverOriru->grab().toImage();
    EXPECT_EQ(marked(x.Left - 4), 0);

    w.PaintBoxRoverOriru->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    // More marked pixels than the peg is high: the mark reaches past the peg's top or bottom.
    EXPECT_GT(marked(x.Left - 4), x.Bottom - x.Top) << "the mark runs down X's left side";
    EXPECT_EQ(marked(y.Left - 4), 0);
    EXPECT_GT(marked(2), 100) << "the dotted frame along the surface's edge";

    QTest::keyClick(w.PaintBoxRoverOriru, Qt::Key_Right);
    QApplication::processEvents();
    EXPECT_EQ(marked(x.Left - 4), 0);
    EXPECT_GT(marked(y.Left - 4), y.Bottom - y.Top);
    EXPECT_NE(w.PaintBoxRoverOriru->Canvas.Image().pixelColor(y.Left - 4, (y.Top + y.Bottom) / 2), mark)
        << "the mark is never drawn into the board's picture";

    w.edtCount->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    // Y is still the chosen peg, yet without the focus the picture equals the first one pixel for
    // pixel.
    EXPECT_EQ(w.PaintBoxRoverOriru->grab().toImage(), before);
}

// The pixels on the edge of r.
std::vector<QRgb> Ring(const QImage& image, const QRect& r)
{
    // Collected row by row, each corner once. QRect's bottom() and right() are the last pixels
    // inside, hence <= in the loops.
    std::vector<QRgb> ring;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (y == r.top() || y == r.bottom() || x == r.left() || x == r.right())
                ring.push_back(image.pixel(x, y));
    return ring;
}

// Walks the stops by Tab and compares pictures of each without and with the focus; for the lists
// and buttons it then checks that a focus given by a click draws no mark.
TEST_F(KeyboardTest, EveryTabStopShowsTheKeyboardsFocusAndAClickShowsNoMark)
{
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.clbUser->Add(QStringLiteral("步数 1:   X -> Z"));
    w.clbRecord->Add(QStringLiteral("Step 1: X -> Z"));
    // Where the lists and the buttons draw their dotted mark (a click on 演示 runs a demonstration, which the
    // recorded pauses make instant).
    const QRect listMark(w.clbRecord->viewport()->geometry());
    const QRect userMark(w.clbUser->viewport()->geometry());
    const QRect buttonMark(w.btnSet->rect().adjusted(3, 3, -3, -3));
    const QRect starMark(w.btnStar->rect().adjusted(3, 3, -3, -3));
    struct Case {
        QWidget* stop;
        QRect mark;  // empty for the stops that show the focus by the style's own means
    };
    // The rows stand in Tab order, and the loop depends on it: one Tab from a row must land on the
    // next. A change to the window's Tab order has to be made here too.
    const Case cases[] = {{w.clbRecord, listMark}, {w.edtSpeed, {}},     {w.btnStar, starMark}, {w.edtCount, {}},
                          {w.ColorBoxTray, {}},    {w.btnSet, buttonMark}, {w.edtTimer, {}}, {w.edtStep, {}},
                          {w.clbUser, userMark},   {w.PaintBoxRoverOriru, {}}};
    // Pending events run first, so that a repaint caused by the focus change is finished before
    // the picture is taken.
    auto shot = [&](QWidget* stop) {
        QApplication::processEvents();
        return w.grab(QRect(stop->mapTo(&w, QPoint(0, 0)), stop->size())).toImage();
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.stop->metaObject()->className());
        // Tab from the stop before, the last one before the first.
        QWidget* before = cases[(i + std::size(cases) - 1) % std::size(cases)].stop;
        before->setFocus(Qt::OtherFocusReason);
        // Taken afresh for each stop, since the clicks of earlier turns can change what the window
        // shows.
        const QImage unfocused = shot(c.stop);
        QTest::keyClick(before, Qt::Key_Tab);
        ASSERT_TRUE(c.stop->hasFocus());
        const QImage focused = shot(c.stop);
        EXPECT_NE(focused, unfocused);
        if (c.mark.isEmpty())
            continue;
        // Compares just the line of the mark, so a change elsewhere in the widget cannot pass for
        // it.
        EXPECT_NE(Ring(focused, c.mark), Ring(unfocused, c.mark));
        // A click on the stop, a list's empty row or the button, moves the focus there without the mark.
        before->setFocus(Qt::OtherFocusReason);
        auto* list = qobject_cast<TCheckListBox*>(c.stop);
        // A list takes its mouse events on the viewport, so the click goes there; the focus still
        // lands on the list itself.
        QWidget* target = list ? list->viewport() : c.stop;
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(target->width() - 5, target->height() - 3));
        ASSERT_TRUE(c.stop->hasFocus());
        EXPECT_EQ(Ring(shot(c.stop), c.mark), Ring(unfocused, c.mark));
    }
}

}  // namespace
