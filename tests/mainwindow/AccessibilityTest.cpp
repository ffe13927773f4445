// What a screen reader reads of the window, through the toolkit's accessibility interfaces: names, roles,
// labels, the board's words after every kind of move, and the events that announce a change.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QTest>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "MainfrmProbe.h"
#include "about/UnitFormAbout.h"

namespace {

// Checks what a screen reader gets from the main window and the About dialog, both by querying
// their accessibility interfaces and by recording the events sent. RecordEvent copies events into
// the vector Seen points at; the fixture connects the two, starts a three-disk game and empties
// the record, so that a test sees just what it causes. Read queries the board as it stands, while
// BoardEvents, Heard and Focused filter the record. Text requests that might never return go
// through AskGuarded, which runs Ask in a forked child and reads the answers back over a pipe.
struct TEventSeen {
    QAccessible::Event Type;
    QAccessible::Role Role;
    QString Name;
    QString Description;
    QObject* Object;
    QString Value;
};

// Null outside the span from SetUp to TearDown, which makes RecordEvent drop what arrives while a
// window is built or destroyed.
std::vector<TEventSeen>* Seen = nullptr;

// What a screen reader's arrival does on a desktop: the platform turns the toolkit's accessibility on.
void SetReaderPresent(bool present)
{
    // The toolkit sends no accessibility updates while it is inactive, so without this call the
    // handler would record nothing.
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(present);
}

// Records every event as the reader would see it at that moment.
void RecordEvent(QAccessibleEvent* event)
{
    // An event's object may have no interface, and then there is nothing to read a role or name
    // from.
    QAccessibleInterface* iface = event->accessibleInterface();
    if (!Seen || !iface)
        return;
    // The texts are copied now because the same interface answers differently after the next
    // change. A test can thus compare the words of several successive states.
    TEventSeen seen{event->type(), iface->role(), iface->text(QAccessible::Name), iface->text(QAccessible::Description),
                    event->object(), iface->text(QAccessible::Value)};
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // An announcement carries its words in the event itself, not in the interface's name, so the
    // message takes the place of Name and Heard can read it there.
    if (event->type() == QAccessible::Announcement)
        seen.Name = static_cast<QAccessibleAnnouncementEvent*>(event)->message();
#endif
    Seen->push_back(seen);
}

// The window is a member, so each test has a new one, built before SetUp runs and destroyed after
// TearDown.
class AccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetReaderPresent(true);
        ASSERT_TRUE(QAccessible::isActive());
        // The handler is global to the process; the one it replaces is kept for TearDown to put
        // back.
        FPrevious = QAccessible::installUpdateHandler(RecordEvent);
        Seen = &events;
        // Starting the game sends events of its own, so the record is emptied after it and not
        // before.
        w.StartGame(3);
        events.clear();
    }
    void TearDown() override
    {
        // Recording stops first, so that nothing sent while the handler and the active state are
        // restored reaches the vector.
        Seen = nullptr;
        QAccessible::installUpdateHandler(FPrevious);
        SetReaderPresent(false);
    }
    QAccessibleInterface* Board() { return QAccessible::queryAccessibleInterface(w.PaintBoxRoverOriru); }
    // The board's description and its three pegs', as a reader finds them.
    QStringList Read()
    {
        // The result has the board's description at index 0 and then one "name description" entry
        // a peg, four in all for X, Y and Z.
        QAccessibleInterface* board = Board();
        QStringList texts{board->text(QAccessible::Description)};
        for (int i = 0; i < board->childCount(); ++i)
            texts << board->child(i)->text(QAccessible::Name) + QStringLiteral(" ") +
                         board->child(i)->text(QAccessible::Description);
        return texts;
    }
    // The board's descriptions carried by the events seen.
    QStringList BoardEvents() const
    {
        QStringList texts;
        // The role singles out the board: the pegs are list items and send description changes as
        // well.
        for (const TEventSeen& e : events)
            if (e.Role == QAccessible::Canvas && e.Type == QAccessible::DescriptionChanged)
                texts << e.Description;
        return texts;
    }
    // What a reader speaks of itself, wherever the focus is: the messages announced.
    QStringList Heard() const
    {
        QStringList texts;
        // From Qt 6.8 a message is an Announcement event; before that it is recognised as the
        // showing of an object with the Notification role. Both leave the words in Name, so the
        // tests compare the same lists under either version.
        for (const TEventSeen& e : events)
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
            if (e.Type == QAccessible::Announcement)
#else
            if (e.Type == QAccessible::ObjectShow && e.Role == QAccessible::Notification)
#endif
                texts << e.Name;
        return texts;
    }
    // The pegs the reader's focus went to.
    QStringList Focused() const
    {
        QStringList names;
        // Pegs and lines of the two lists share the ListItem role, but the names tell them apart:
        // a peg is "X杆", a line "步数 1:   X -> Z".
        for (const TEventSeen& e : events)
            if (e.Type == QAccessible::Focus && e.Role == QAccessible::ListItem)
                names << e.Name;
        return names;
    }
    void Keys(const std::vector<Qt::Key>& keys)
    {
        // The keys are delivered to the board itself, whichever widget holds the keyboard's focus.
        for (const Qt::Key k : keys)
            QTest::keyClick(w.PaintBoxRoverOriru, k);
    }

    // Declared before w, so it is still there while the window is being destroyed.
    std::vector<TEventSeen> events;
    TPauseRecorder pauses;
    TMainfrmProbe w;

private:
    QAccessible::UpdateHandler FPrevious = nullptr;
};

TEST_F(AccessibilityTest, ControlsAreNamedAndTheFieldsLabelledByTheirStaticTexts)
{
    struct Case {
        QWidget* control;
        QAccessible::Role role;
        QString name;
        QWidget* label;
    };
    // A null label marks a control that is checked for role and name alone, such as the board or a
    // group box.
    const Case cases[] = {
        {w.PaintBoxRoverOriru, QAccessible::Canvas, QStringLiteral("棋盘"), nullptr},
        {w.edtSpeed, QAccessible::EditableText, QStringLiteral("速度"), w.StaticText5},
        {w.edtCount, QAccessible::EditableText, QStringLiteral("个数"), w.StaticText1},
        {w.edtTimer, QAccessible::EditableText, QStringLiteral("计时(s)"), w.StaticText3},
        {w.edtStep, QAccessible::EditableText, QStringLiteral("步数"), w.StaticText4},
        {w.ColorBoxTray, QAccessible::ComboBox, QStringLiteral("颜色"), w.StaticText2},
        {w.grpPlay, QAccessible::Grouping, QStringLiteral("自动演示"), nullptr},
        {w.grpGame, QAccessible::Grouping, QStringLiteral("游戏状态"), nullptr},
        {w.clbUser, QAccessible::List, QStringLiteral("我的步骤"), nullptr},
        {w.clbRecord, QAccessible::List, QStringLiteral("演示步骤"), nullptr},
    };
    for (const Case& c : cases) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(c.control);
        ASSERT_NE(iface, nullptr);
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(iface->role(), c.role);
        EXPECT_EQ(iface->text(QAccessible::Name), c.name);
        if (!c.label)
            continue;
        // The static text first; a field in a group box is labelled by the group's title too.
        const auto labels = iface->relations(QAccessible::Label);
        // The size is asserted before labels[0] is read, since a field without a label would give
        // an empty list.
        ASSERT_GE(labels.size(), 1);
        EXPECT_EQ(labels[0].first->object(), c.label);
        EXPECT_EQ(labels[0].first->text(QAccessible::Name), c.name);
    }
}

TEST_F(AccessibilityTest, TheBoardSaysWhatLiesOnEachPegAndEachStepIsHeardAsItHappens)
{
    using K = Qt::Key;
    const QString startX = QStringLiteral("X杆 3个盘子，从下到上：3、2、1");
    const QString emptyY = QStringLiteral("Y杆 空");
    const QString emptyZ = QStringLiteral("Z杆 空");
    const QString lift1 = QStringLiteral("从X杆拿起盘子1");
    // The keys are pressed in a new three-disk game. The field read is the state after the last
    // key, whereas heard and focused list what happened along the whole sequence, in order.
    struct Case {
        const char* what;
        std::vector<Qt::Key> keys;
        QStringList read;
        QStringList heard;
        QStringList focused;
        // False for the win, whose messages and focus changes are left out of the table; its last
        // message is checked after the loop.
        bool stepsChecked = true;
    };
    // In "a refused drop", X and Z carry disk 1 to Z, then X lifts disk 2 and Z tries to drop it
    // on the smaller disk 1. Disk 2 returns to X, so X reads 3、2 again, no second step is counted,
    // and the choice stays on Z. The win takes fourteen keys, two for each of its seven moves: 1
    // to Z, 2 to Y, 1 to Y, 3 to Z, 1 to X, 2 to Z, 1 to Z.
    const Case cases[] = {
        {"the start", {}, {QStringLiteral("选中X杆：3个盘子，从下到上：3、2、1"), startX, emptyY, emptyZ}, {}, {}},
        {"another peg chosen",
         {K::Key_Right},
         {QStringLiteral("选中Y杆：空"), startX, emptyY, emptyZ},
         {},
         {QStringLiteral("Y杆")}},
        {"an empty peg pressed", {K::Key_Y}, {QStringLiteral("选中Y杆：空"), startX, emptyY, emptyZ}, {}, {QStringLiteral("Y杆")}},
        {"a disk lifted",
         {K::Key_X},
         {QStringLiteral("选中X杆：2个盘子，从下到上：3、2；拿起了盘子1；盘子1在上方"),
          QStringLiteral("X杆 2个盘子，从下到上：3、2；拿起了盘子1；盘子1在上方"), emptyY, emptyZ},
         {lift1},
         {QStringLiteral("X杆")}},
        {"a disk carried",
         {K::Key_X, K::Key_Right},
         {QStringLiteral("选中Y杆：空；盘子1在上方"), QStringLiteral("X杆 2个盘子，从下到上：3、2；拿起了盘子1"),
          QStringLiteral("Y杆 空；盘子1在上方"), emptyZ},
         {lift1},
         {QStringLiteral("X杆"), QStringLiteral("Y杆")}},
        {"a move",
         {K::Key_X, K::Key_Z},
         {QStringLiteral("选中Z杆：1个盘子，从下到上：1"), QStringLiteral("X杆 2个盘子，从下到上：3、2"), emptyY,
          QStringLiteral("Z杆 1个盘子，从下到上：1")},
         {lift1, QStringLiteral("步数 1:   X -> Z")},
         {QStringLiteral("X杆"), QStringLiteral("Z杆")}},
        {"a refused drop",
         {K::Key_X, K::Key_Z, K::Key_X, K::Key_Z},
         {QStringLiteral("选中Z杆：1个盘子，从下到上：1"), QStringLiteral("X杆 2个盘子，从下到上：3、2"), emptyY,
          QStringLiteral("Z杆 1个盘子，从下到上：1")},
         {lift1, QStringLiteral("步数 1:   X -> Z"), QStringLiteral("从X杆拿起盘子2"),
          QStringLiteral("盘子2放回X杆：盘子不能放在比它小的盘子上")},
         {QStringLiteral("X杆"), QStringLiteral("Z杆"), QStringLiteral("X杆"), QStringLiteral("Z杆")}},
        {"a drop on its own peg", {K::Key_X, K::Key_X}, {QStringLiteral("选中X杆：3个盘子，从下到上：3、2、1"), startX, emptyY, emptyZ},
         {lift1, QStringLiteral("盘子1放回X杆")}, {QStringLiteral("X杆")}},
        {"a carry put back",
         {K::Key_X, K::Key_Right, K::Key_Escape},
         {QStringLiteral("选中X杆：3个盘子，从下到上：3、2、1"), startX, emptyY, emptyZ},
         {lift1, QStringLiteral("盘子1放回X杆")},
         {QStringLiteral("X杆"), QStringLiteral("Y杆"), QStringLiteral("X杆")}},
        {"a win",
         {K::Key_X, K::Key_Z, K::Key_X, K::Key_Y, K::Key_Z, K::Key_Y, K::Key_X, K::Key_Z, K::Key_Y, K::Key_X,
          K::Key_Y, K::Key_Z, K::Key_X, K::Key_Z},
         {QStringLiteral("赢了，共7步"), QStringLiteral("X杆 空"), emptyY, QStringLiteral("Z杆 3个盘子，从下到上：3、2、1")},
         {},
         {},
         false},
    };
    // The reader's focus follows the keys while the board has the keyboard's focus.
    w.show();
    w.activateWindow();
    // Focus takes effect in an active window only, and activation is asynchronous, so the cases
    // wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.StartGame(3);
        // Calling setFocus on a widget that already has the focus does nothing. Sending it to the
        // list first makes the board receive it anew in each case.
        w.clbUser->setFocus();
        w.PaintBoxRoverOriru->setFocus();
        // The new game and the two focus changes have sent events too; they are dropped so that
        // only the keys' events are compared.
        events.clear();
        Keys(c.keys);
        EXPECT_EQ(Read(), c.read);
        if (c.stepsChecked) {
            EXPECT_EQ(Heard(), c.heard);
            EXPECT_EQ(Focused(), c.focused);
        }
        // While the board has the keyboard's focus its steps are heard by their messages alone, since readers
        // speak a description change of what holds their focus too; its new words are told once it loses it.
        EXPECT_EQ(BoardEvents(), QStringList());
        // Taking the focus off the board adds events, among them the description held back until
        // now. The record of the keys alone is saved first and put back at the end of the round,
        // so that after the loop Heard() still gives the messages of the last case, the win.
        const std::vector<TEventSeen> heard = events;
        w.clbUser->setFocus();
        // Without keys the board's words have not changed since the record was emptied, so "the
        // start" has no held-back description to look for.
        if (!c.keys.empty()) {
            EXPECT_EQ(BoardEvents(), QStringList{c.read[0]});
        }
        events = heard;
    }
    // The winning move is heard once, with the win and the number of moves.
    ASSERT_FALSE(Heard().isEmpty());
    EXPECT_EQ(Heard().back(), QStringLiteral("步数 7:   X -> Z，赢了，共7步"));
    // The filter keeps messages containing 赢了, so a separate announcement of the win beside the
    // move's own would make the count 2.
    EXPECT_EQ(Heard().filter(QStringLiteral("赢了")).size(), 1);
}

TEST_F(AccessibilityTest, MouseMovesAnnounceEachChangeInTheSameTurn)
{
    // Pegs are numbered from 1, so this moves from X to Z. It changes the board three times: the
    // disk is lifted over X, carried over Z, and dropped there. The keyboard's focus was not given
    // to the board here, so its description changes arrive at once.
    w.MoveByHand(1, 3);
    EXPECT_EQ(BoardEvents(), (QStringList{QStringLiteral("选中X杆：2个盘子，从下到上：3、2；拿起了盘子1；盘子1在上方"),
                                          QStringLiteral("选中Z杆：空；盘子1在上方"),
                                          QStringLiteral("选中Z杆：1个盘子，从下到上：1")}));
    EXPECT_EQ(Heard(), (QStringList{QStringLiteral("从X杆拿起盘子1"), QStringLiteral("步数 1:   X -> Z")}));
    // The pegs told theirs with each change too.
    int pegEvents = 0;
    // Adds 1 for each match: three changes of the board times three pegs gives 9.
    for (const TEventSeen& e : events)
        pegEvents += e.Role == QAccessible::ListItem && e.Type == QAccessible::DescriptionChanged;
    EXPECT_EQ(pegEvents, 9);
    // The player's list announced its new line, read as one item.
    bool lineAnnounced = false;
    // One matching event is enough, as the flag stays set once it is true.
    for (const TEventSeen& e : events)
        lineAnnounced |= e.Type == QAccessible::ObjectCreated && e.Role == QAccessible::ListItem &&
                         e.Name == QStringLiteral("步数 1:   X -> Z");
    EXPECT_TRUE(lineAnnounced);
}

TEST_F(AccessibilityTest, ANewGameAndTheEndOfADemonstrationAreHeard)
{
    // The count goes through the field and the button's handler, as a player would enter it, and
    // not through StartGame.
    w.edtCount->setText(QStringLiteral("3"));
    w.btnSetClick(w.btnSet);
    EXPECT_EQ(Heard(), QStringList{QStringLiteral("新游戏，3个盘子")});
    events.clear();
    w.edtSpeed->setText(QStringLiteral("3"));
    // The handler returns when the demonstration is over, so the checks can follow directly. Three
    // disks take 2^3 - 1 = 7 moves, the number in the message.
    w.btnStarClick(w.btnStar);
    // Nothing while it runs, the end once.
    EXPECT_EQ(BoardEvents(), QStringList{QStringLiteral("演示结束，共7步")});
    EXPECT_EQ(Heard(), QStringList{QStringLiteral("演示结束，共7步")});
    EXPECT_EQ(Board()->text(QAccessible::Description), QStringLiteral("演示结束，共7步"));
}

TEST_F(AccessibilityTest, ADemonstrationSendsNoEventPerMoveAndTellsItsListAndStepsOnceWhenItEnds)
{
    // Every event of the program, whoever sends it, from the button's press to the demonstration's end.
    auto demonstrate = [&](int disks) {
        w.edtCount->setText(QString::number(disks));
        w.edtSpeed->setText(QStringLiteral("3"));
        // Filling in the two fields sends events as well, and the record is emptied after them so
        // that counting begins at the button.
        events.clear();
        w.btnStarClick(w.btnStar);
        // The copy is returned and the record left empty, so the second run does not include the
        // first one's events.
        std::vector<TEventSeen> seen = events;
        events.clear();
        return seen;
    };
    // Used for the failure message only: a line for each event with its name, its role as a number
    // and its type in hexadecimal.
    auto describe = [](const std::vector<TEventSeen>& seen) {
        QStringList lines;
        for (const TEventSeen& e : seen)
            lines << QStringLiteral("%1 %2 0x%3").arg(e.Name).arg(e.Role).arg(int(e.Type), 0, 16);
        return lines.join(QLatin1Char('\n')).toStdString();
    };
    const std::vector<TEventSeen> small = demonstrate(3);
    const std::vector<TEventSeen> large = demonstrate(6);
    // Three disks take 7 moves and six take 63, so a single event per move would already make the
    // two counts differ by 56.
    EXPECT_EQ(small.size(), large.size()) << "3 disks:\n" << describe(small) << "\n6 disks:\n" << describe(large);
    // Nothing of the list's lines, which a reader reads when it comes to the list (a change of them all would
    // reach the bus as one signal a line); the step field tells the new game's 0 and the last count.
    QStringList list;
    QStringList steps;
    for (const TEventSeen& e : large) {
        // A line is an item of the list and not the list widget itself, so it is recognised by its
        // role and the "Step " its name starts with.
        if (e.Object == w.clbRecord || (e.Role == QAccessible::ListItem && e.Name.startsWith(QStringLiteral("Step "))))
            list << QStringLiteral("%1 0x%2").arg(e.Name).arg(int(e.Type), 0, 16);
        if (e.Object == w.edtStep)
            steps << e.Value;
    }
    // Comparing joined text with an empty string makes a failure print the offending events
    // instead of a bare count.
    EXPECT_EQ(list.join(QLatin1Char('\n')).toStdString(), "");
    // Two values in the order they were sent: 0 from the new game, then 2^6 - 1 = 63. Any count
    // reported in between would show up as a further number.
    EXPECT_EQ(steps.join(QLatin1Char(' ')).toStdString(), "0 63");
}

TEST_F(AccessibilityTest, TheClocksSecondsAreReadWhenAskedForNotSentAsTheyCount)
{
    // The clock is read first and compared as a difference, so the test does not depend on where
    // it starts. Calling the timer's handler twice stands for two seconds without waiting for
    // them.
    const int before = w.edtTimer->text().toInt();
    w.Timer1Timer(w.Timer1);
    w.Timer1Timer(w.Timer1);
    for (const TEventSeen& e : events)
        EXPECT_NE(e.Object, static_cast<QObject*>(w.edtTimer)) << "an event of the clock field, type 0x" << std::hex << e.Type;
    QAccessibleInterface* clock = QAccessible::queryAccessibleInterface(w.edtTimer);
    // The text interface is checked before use, because a control without one returns null.
    ASSERT_NE(clock->textInterface(), nullptr);
    EXPECT_EQ(clock->textInterface()->text(0, clock->textInterface()->characterCount()), QString::number(before + 2));
    // Other fields still tell their changes.
    events.clear();
    // This guards the check above: had recording broken down altogether, the clock would seem
    // silent as well, and so would this field.
    w.edtCount->setText(QStringLiteral("7"));
    bool told = false;
    for (const TEventSeen& e : events)
        told |= e.Object == w.edtCount;
    EXPECT_TRUE(told);
}

TEST_F(AccessibilityTest, BothListsHaveOneItemALineNamedByItsText)
{
    // Disk 1 goes to Z, which leaves disk 2 on top of X and free to go to the empty Y. Both moves
    // are legal, so the player's list gets two lines.
    w.MoveByHand(1, 3);
    w.MoveByHand(1, 2);
    // Added directly to the list, since the naming of its items does not depend on a demonstration
    // having run.
    w.clbRecord->Add(QStringLiteral("Step 1: X -> Z"));
    struct Case {
        TCheckListBox* list;
        QStringList lines;
    };
    const Case cases[] = {
        {w.clbUser, {QStringLiteral("步数 1:   X -> Z"), QStringLiteral("步数 2:   X -> Y")}},
        {w.clbRecord, {QStringLiteral("Step 1: X -> Z")}},
    };
    for (const Case& c : cases) {
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(c.list);
        // Asserted, not just expected, since the loop below asks for as many children as there are
        // lines.
        ASSERT_EQ(list->childCount(), c.lines.size());
        for (int i = 0; i < c.lines.size(); ++i) {
            QAccessibleInterface* item = list->child(i);
            EXPECT_EQ(item->role(), QAccessible::ListItem);
            EXPECT_EQ(item->text(QAccessible::Name), c.lines[i]);
            // A reader walks up and down the tree, so parent and indexOfChild have to undo what
            // child(i) did.
            EXPECT_EQ(item->parent(), list);
            EXPECT_EQ(list->indexOfChild(item), i);
        }
    }
    // A new game empties the player's list, and its items with it.
    w.StartGame(3);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(w.clbUser)->childCount(), 0);
}

// One request for a piece of a text field's text, and the answer.
enum TSide { tsBefore, tsAt, tsAfter };

struct TRequest {
    TSide Side;
    QAccessible::TextBoundaryType Boundary;
    // Counts characters from 0. The table of answers below treats -1 as the end of the text, so on
    // "30" it gets the same word as offset 2.
    int Offset;
};

struct TAnswer {
    QString Text;
    // End is one past the last character: the "0" of "30" is 1..2. A request that finds no piece
    // is expected to give an empty text and -1 for both.
    int Start, End;
    bool operator==(const TAnswer& o) const { return Text == o.Text && Start == o.Start && End == o.End; }
};

std::ostream& operator<<(std::ostream& out, const TAnswer& a)
{
    return out << "'" << a.Text.toStdString() << "' " << a.Start << ".." << a.End;
}

std::ostream& operator<<(std::ostream& out, const TRequest& r)
{
    // Indexed by TSide, so the words have to stay in the order of its enumerators.
    static const char* const sides[] = {"before", "at", "after"};
    return out << sides[r.Side] << " offset " << r.Offset << " by boundary " << r.Boundary;
}

TAnswer Ask(QAccessibleTextInterface* text, const TRequest& r)
{
    // The value -9 is neither an offset nor the -1 expected for no piece. A call that leaves start
    // and end untouched therefore cannot match an answer in the table.
    TAnswer a{QString(), -9, -9};
    switch (r.Side) {
    case tsBefore: a.Text = text->textBeforeOffset(r.Offset, r.Boundary, &a.Start, &a.End); break;
    case tsAt: a.Text = text->textAtOffset(r.Offset, r.Boundary, &a.Start, &a.End); break;
    case tsAfter: a.Text = text->textAfterOffset(r.Offset, r.Boundary, &a.Start, &a.End); break;
    }
    return a;
}

// How long one request may take: a request answers in well under a millisecond, even in a sanitizer build.
constexpr unsigned RequestDeadlineSeconds = 2;

// Asks the requests in a child process that a request spinning for ever cannot hold past its deadline, so that
// a hang fails the test instead of blocking it. The answers given before a hang come back in order; a hang
// leaves the rest missing.
std::vector<TAnswer> AskGuarded(QAccessibleTextInterface* text, const std::vector<TRequest>& requests)
{
    int pipeEnds[2];
    // Without a pipe or a child the result is empty, which the callers report as a missing answer.
    if (pipe(pipeEnds) != 0)
        return {};
    // Output still buffered at the fork would exist in both processes and could be printed twice,
    // so it is written out first.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return {};
    }
    if (child == 0) {
        close(pipeEnds[0]);
        for (const TRequest& r : requests) {
            // Each call replaces the alarm before it, so the deadline applies to one request and
            // not to the whole batch. When it passes, SIGALRM's default action ends the child,
            // even in the middle of a loop that never returns.
            alarm(RequestDeadlineSeconds);
            const TAnswer a = Ask(text, r);
            // Percent encoding turns spaces and line breaks inside the text into escapes, which
            // leaves both free as separators. The gap in "12 ab. Cd", for example, travels as "%20
            // 2 3".
            const QByteArray line = a.Text.toUtf8().toPercentEncoding() + ' ' + QByteArray::number(a.Start) + ' ' +
                                    QByteArray::number(a.End) + '\n';
            if (write(pipeEnds[1], line.constData(), line.size()) != line.size())
                break;
        }
        // Leaves without running exit handlers or static destructors, which belong to the test
        // process this child is a copy of.
        _exit(0);
    }
    // The parent's copy of the write end has to go before reading starts; while it is open, read
    // would wait for ever after the child has ended.
    close(pipeEnds[1]);
    QByteArray all;
    char buffer[4096];
    // Reading goes on until the child's end closes the pipe, whether it finished or was killed. It
    // comes before waitpid because a child blocked on a full pipe would never exit.
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        all.append(buffer, n);
    close(pipeEnds[0]);
    // Collects the ended child so that no zombie is left. Its status is not needed, as the number
    // of answers already tells whether it got through.
    waitpid(child, nullptr, 0);
    std::vector<TAnswer> answers;
    for (const QByteArray& line : all.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        // An empty text still gives three parts, the first of them empty, as in " -1 -1". The
        // piece after the last newline gives a single part and is skipped.
        if (parts.size() == 3)
            answers.push_back(TAnswer{QString::fromUtf8(QByteArray::fromPercentEncoding(parts[0])), parts[1].toInt(),
                                      parts[2].toInt()});
    }
    return answers;
}

const QAccessible::TextBoundaryType Boundaries[] = {QAccessible::CharBoundary, QAccessible::WordBoundary,
                                                    QAccessible::SentenceBoundary, QAccessible::LineBoundary,
                                                    QAccessible::ParagraphBoundary, QAccessible::NoBoundary};

TEST_F(AccessibilityTest, EveryTextFieldAnswersEveryRequestForAPieceOfItsTextAtOnce)
{
    // The dialog is built but not shown; its captions are filled in so that its text fields have
    // something to be asked about.
    TFormAbout about(&w);
    w.SetAboutCaptions(about);
    // Holds a number, a word, punctuation, spaces and a second sentence, so that the boundary
    // types cut it in different places.
    w.edtCount->setText(QStringLiteral("12 ab. Cd"));
    // Every control of the window and the About dialog that offers its text to a reader.
    std::vector<QAccessibleTextInterface*> fields;
    QList<QWidget*> controls = w.findChildren<QWidget*>();
    controls += about.findChildren<QWidget*>();
    // Controls without an interface, or whose interface offers no text, are passed over.
    for (QWidget* control : controls)
        if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control))
            if (QAccessibleTextInterface* text = iface->textInterface())
                fields.push_back(text);
    // Guards against the search finding nothing, in which case the loop would pass without asking
    // a single question.
    ASSERT_GE(fields.size(), 5u) << "the four edit fields and the rules";
    for (QAccessibleTextInterface* text : fields) {
        const QString whole = text->text(0, text->characterCount());
        const int length = static_cast<int>(whole.size());
        SCOPED_TRACE(whole.toStdString());
        std::vector<TRequest> requests;
        // Offsets run from one before the text to one past its end. For "30" that is -1 to 3, so 6
        // boundaries, 3 sides and 5 offsets make 90 requests.
        for (const QAccessible::TextBoundaryType b : Boundaries)
            for (const TSide side : {tsBefore, tsAt, tsAfter})
                for (int offset = -1; offset <= length + 1; ++offset)
                    requests.push_back(TRequest{side, b, offset});
        const std::vector<TAnswer> answers = AskGuarded(text, requests);
        // Answers arrive in the order of the requests, so their number is the index of the first
        // request left unanswered. The remaining fields are still tried.
        if (answers.size() < requests.size()) {
            ADD_FAILURE() << "no answer in " << RequestDeadlineSeconds << " s to " << requests[answers.size()];
            continue;
        }
        // Every answer is a piece of the text.
        for (std::size_t i = 0; i < requests.size(); ++i) {
            const TRequest& r = requests[i];
            const TAnswer& a = answers[i];
            // A negative start means that no piece was found, and then no text may come with it.
            if (a.Start < 0) {
                EXPECT_TRUE(a.Text.isEmpty()) << r << ": " << a;
                continue;
            }
            EXPECT_TRUE(0 <= a.Start && a.Start <= a.End && a.End <= length) << r << ": " << a;
            // Cutting the same range out of the whole text shows whether the returned words and
            // offsets agree.
            EXPECT_EQ(a.Text, whole.mid(a.Start, a.End - a.Start)) << r;
        }
    }
}

TEST_F(AccessibilityTest, AnEditFieldAnswersThePieceAtBeforeAndAfterEveryOffsetTheEndIncluded)
{
    using B = QAccessible;
    struct Case {
        QString text;
        TRequest request;
        TAnswer answer;
    };
    // Nine characters: "12" at 0..2, a space at 2..3, "ab" at 3..5, ". " at 5..7 and "Cd" at 7..9.
    // The first sentence, with its trailing space, is 0..7.
    const QString words = QStringLiteral("12 ab. Cd");
    const QString nothing;
    // The end of the text, offset 2 in "30", still belongs to the last word, sentence and line,
    // but no character stands there, so CharBoundary finds nothing. Offset 3 lies beyond the end
    // and finds nothing either. Before and after are relative to the piece at the offset: in the
    // longer text, offset 9 lies in "Cd", so the word piece before it is ". " at 5..7.
    const Case cases[] = {
        // The speed as it stands at the start: the caret behind it asks for the word at the end.
        {QStringLiteral("30"), {tsAt, B::WordBoundary, 2}, {QStringLiteral("30"), 0, 2}},
        {QStringLiteral("30"), {tsAt, B::WordBoundary, -1}, {QStringLiteral("30"), 0, 2}},
        {QStringLiteral("30"), {tsAt, B::WordBoundary, 0}, {QStringLiteral("30"), 0, 2}},
        {QStringLiteral("30"), {tsAt, B::SentenceBoundary, 2}, {QStringLiteral("30"), 0, 2}},
        {QStringLiteral("30"), {tsAt, B::LineBoundary, 2}, {QStringLiteral("30"), 0, 2}},
        {QStringLiteral("30"), {tsAt, B::ParagraphBoundary, 1}, {QStringLiteral("30"), 0, 2}},
        {QStringLiteral("30"), {tsAt, B::NoBoundary, 2}, {QStringLiteral("30"), 0, 2}},
        {QStringLiteral("30"), {tsAt, B::CharBoundary, 1}, {QStringLiteral("0"), 1, 2}},
        {QStringLiteral("30"), {tsAt, B::CharBoundary, 2}, {nothing, -1, -1}},
        {QStringLiteral("30"), {tsBefore, B::CharBoundary, 2}, {QStringLiteral("0"), 1, 2}},
        {QStringLiteral("30"), {tsBefore, B::CharBoundary, 0}, {nothing, -1, -1}},
        {QStringLiteral("30"), {tsAfter, B::CharBoundary, 0}, {QStringLiteral("0"), 1, 2}},
        {QStringLiteral("30"), {tsAfter, B::CharBoundary, 1}, {nothing, -1, -1}},
        {QStringLiteral("30"), {tsBefore, B::WordBoundary, 2}, {nothing, -1, -1}},
        {QStringLiteral("30"), {tsAfter, B::WordBoundary, 2}, {nothing, -1, -1}},
        {QStringLiteral("30"), {tsAt, B::WordBoundary, 3}, {nothing, -1, -1}},
        {QString(), {tsAt, B::WordBoundary, 0}, {nothing, -1, -1}},
        // Words and the gaps between them are pieces of their own.
        {words, {tsAt, B::WordBoundary, 2}, {QStringLiteral(" "), 2, 3}},
        {words, {tsAt, B::WordBoundary, 4}, {QStringLiteral("ab"), 3, 5}},
        {words, {tsAt, B::WordBoundary, 6}, {QStringLiteral(". "), 5, 7}},
        {words, {tsAt, B::WordBoundary, 9}, {QStringLiteral("Cd"), 7, 9}},
        {words, {tsBefore, B::WordBoundary, 9}, {QStringLiteral(". "), 5, 7}},
        {words, {tsBefore, B::WordBoundary, 3}, {QStringLiteral(" "), 2, 3}},
        {words, {tsAfter, B::WordBoundary, 0}, {QStringLiteral(" "), 2, 3}},
        {words, {tsAfter, B::WordBoundary, 8}, {nothing, -1, -1}},
        {words, {tsAt, B::SentenceBoundary, 9}, {QStringLiteral("Cd"), 7, 9}},
        {words, {tsAt, B::SentenceBoundary, 3}, {QStringLiteral("12 ab. "), 0, 7}},
        {words, {tsBefore, B::SentenceBoundary, -1}, {QStringLiteral("12 ab. "), 0, 7}},
        {words, {tsAfter, B::SentenceBoundary, 6}, {QStringLiteral("Cd"), 7, 9}},
        {words, {tsAt, B::LineBoundary, 9}, {words, 0, 9}},
        {words, {tsBefore, B::LineBoundary, 9}, {nothing, -1, -1}},
    };
    for (const Case& c : cases) {
        w.edtSpeed->setText(c.text);
        QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(w.edtSpeed)->textInterface();
        // One child for each case, so that a request that hangs costs its own case and not the
        // ones after it.
        const std::vector<TAnswer> answers = AskGuarded(text, {c.request});
        SCOPED_TRACE(testing::Message() << c.request << " in '" << c.text.toStdString() << "'");
        if (answers.size() != 1) {
            ADD_FAILURE() << "no answer in " << RequestDeadlineSeconds << " s";
            continue;
        }
        EXPECT_EQ(answers[0], c.answer);
    }
}

// The fields' own interface answers the rest of what a reader asks of a text field as the toolkit's did.
TEST_F(AccessibilityTest, AnEditFieldTellsItsStateCaretSelectionAndWhereEachCharacterIs)
{
    w.edtSpeed->setText(QStringLiteral("305"));
    QAccessibleInterface* speed = QAccessible::queryAccessibleInterface(w.edtSpeed);
    QAccessibleInterface* clock = QAccessible::queryAccessibleInterface(w.edtTimer);
    EXPECT_TRUE(speed->state().editable);
    EXPECT_FALSE(speed->state().readOnly);
    EXPECT_TRUE(clock->state().readOnly);
    EXPECT_EQ(speed->text(QAccessible::Value), QStringLiteral("305"));

    QAccessibleTextInterface* text = speed->textInterface();
    // The first argument is the index of the selection, and the end is exclusive: 1 to 3 in "305"
    // selects "05".
    text->setSelection(0, 1, 3);
    int start = -1, end = -1;
    text->selection(0, &start, &end);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(1, 3));
    EXPECT_EQ(w.edtSpeed->selectedText(), QStringLiteral("05"));
    text->setCursorPosition(1);
    EXPECT_EQ(text->cursorPosition(), 1);
    // Placing the caret drops the selection made above.
    EXPECT_EQ(text->selectionCount(), 0);

    // Each character lies right of the one before, inside the field, and a point in its left half finds it.
    int right = w.edtSpeed->mapToGlobal(QPoint(0, 0)).x();
    // Starts from the field's left edge, and each round hands its right edge on to the next as the
    // lower limit for r.left().
    for (int i = 0; i < 3; ++i) {
        const QRect r = text->characterRect(i);
        SCOPED_TRACE(i);
        ASSERT_FALSE(r.isEmpty());
        EXPECT_GE(r.left(), right);
        EXPECT_TRUE(QRect(w.edtSpeed->mapToGlobal(QPoint(0, 0)), w.edtSpeed->size()).contains(r));
        // One pixel in from the left edge, at mid-height, is close enough to the character's start
        // to resolve to it and not to the next one.
        EXPECT_EQ(text->offsetAtPoint(QPoint(r.left() + 1, r.center().y())), i);
        right = r.right();
    }
    // Offset 3 is the end of "305", where there is no character to enclose.
    EXPECT_TRUE(text->characterRect(3).isEmpty());

    // Changes come in as typing would make them, and never into a read-only field.
    speed->editableTextInterface()->replaceText(0, 1, QStringLiteral("4"));
    // The range 0 to 1 covers just the "3", so "305" becomes "405".
    EXPECT_EQ(w.edtSpeed->text(), QStringLiteral("405"));
    clock->editableTextInterface()->insertText(0, QStringLiteral("9"));
    // The field keeps the 0 it has shown since the new game; an accepted insertion would have made
    // it "90".
    EXPECT_EQ(w.edtTimer->text(), QStringLiteral("0"));
}

TEST_F(AccessibilityTest, TheAboutDialogsLinksAreLinksThatOpenWhenPressed)
{
    QStringList opened;
    // The handler is shared by all the labels. This one records each address and reports success
    // by returning true.
    TRzURLLabel::SetURLHandler([&](const QString& url) {
        opened << url;
        return true;
    });
    TFormAbout about(&w);
    // Label 4 gets its caption and address here, while label 1 is tested with those the dialog
    // gave it.
    about.RzURLLabel4->SetCaption(HomePage);
    about.RzURLLabel4->SetURL(HomePage);
    for (TRzURLLabel* link : {about.RzURLLabel4, about.RzURLLabel1}) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(link);
        EXPECT_EQ(iface->role(), QAccessible::Link);
        EXPECT_EQ(iface->text(QAccessible::Name), link->Caption());
        QAccessibleActionInterface* actions = iface->actionInterface();
        ASSERT_NE(actions, nullptr);
        EXPECT_EQ(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        actions->doAction(QAccessibleActionInterface::pressAction());
        // Pressing through the accessibility action also has to mark the link as visited.
        EXPECT_TRUE(iface->state().traversed);
    }
    // Pressed in the loop's order, label 4 and then label 1, each opening its address exactly
    // once.
    EXPECT_EQ(opened, (QStringList{HomePage, about.RzURLLabel1->URL()}));
    // The handler refers to the local list, so it is taken out before that list goes away.
    TRzURLLabel::SetURLHandler(nullptr);
}

}  // namespace
