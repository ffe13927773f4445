// What a screen reader reads of the window, through the toolkit's accessibility interfaces: names, roles,
// labels, the board's words after every kind of move, and the events that announce a change.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QGroupBox>
#include <QTest>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <vector>

#include "MainfrmProbe.h"
#include "about/UnitFormAbout.h"

namespace {

struct TEventSeen {
    QAccessible::Event Type;
    QAccessible::Role Role;
    QString Name;
    QString Description;
};

std::vector<TEventSeen>* Seen = nullptr;

// What a screen reader's arrival does on a desktop: the platform turns the toolkit's accessibility on.
void SetReaderPresent(bool present)
{
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(present);
}

// Records every event as the reader would see it at that moment.
void RecordEvent(QAccessibleEvent* event)
{
    QAccessibleInterface* iface = event->accessibleInterface();
    if (!Seen || !iface)
        return;
    TEventSeen seen{event->type(), iface->role(), iface->text(QAccessible::Name), iface->text(QAccessible::Description)};
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (event->type() == QAccessible::Announcement)
        seen.Name = static_cast<QAccessibleAnnouncementEvent*>(event)->message();
#endif
    Seen->push_back(seen);
}

class AccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetReaderPresent(true);
        ASSERT_TRUE(QAccessible::isActive());
        FPrevious = QAccessible::installUpdateHandler(RecordEvent);
        Seen = &events;
        w.StartGame(3);
        events.clear();
    }
    void TearDown() override
    {
        Seen = nullptr;
        QAccessible::installUpdateHandler(FPrevious);
        SetReaderPresent(false);
    }
    QAccessibleInterface* Board() { return QAccessible::queryAccessibleInterface(w.PaintBoxRoverOriru); }
    // The board's description and its three pegs', as a reader finds them.
    QStringList Read()
    {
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
        for (const TEventSeen& e : events)
            if (e.Role == QAccessible::Canvas && e.Type == QAccessible::DescriptionChanged)
                texts << e.Description;
        return texts;
    }
    // What a reader speaks of itself, wherever the focus is: the messages announced.
    QStringList Heard() const
    {
        QStringList texts;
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
        for (const TEventSeen& e : events)
            if (e.Type == QAccessible::Focus && e.Role == QAccessible::ListItem)
                names << e.Name;
        return names;
    }
    void Keys(const std::vector<Qt::Key>& keys)
    {
        for (const Qt::Key k : keys)
            QTest::keyClick(w.PaintBoxRoverOriru, k);
    }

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
    struct Case {
        const char* what;
        std::vector<Qt::Key> keys;
        QStringList read;
        QStringList heard;
        QStringList focused;
        bool stepsChecked = true;
    };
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
         {}},
        {"a disk carried",
         {K::Key_X, K::Key_Right},
         {QStringLiteral("选中Y杆：空；盘子1在上方"), QStringLiteral("X杆 2个盘子，从下到上：3、2；拿起了盘子1"),
          QStringLiteral("Y杆 空；盘子1在上方"), emptyZ},
         {lift1},
         {QStringLiteral("Y杆")}},
        {"a move",
         {K::Key_X, K::Key_Z},
         {QStringLiteral("选中Z杆：1个盘子，从下到上：1"), QStringLiteral("X杆 2个盘子，从下到上：3、2"), emptyY,
          QStringLiteral("Z杆 1个盘子，从下到上：1")},
         {lift1, QStringLiteral("步数 1:   X -> Z")},
         {QStringLiteral("Z杆")}},
        {"a refused drop",
         {K::Key_X, K::Key_Z, K::Key_X, K::Key_Z},
         {QStringLiteral("选中Z杆：1个盘子，从下到上：1"), QStringLiteral("X杆 2个盘子，从下到上：3、2"), emptyY,
          QStringLiteral("Z杆 1个盘子，从下到上：1")},
         {lift1, QStringLiteral("步数 1:   X -> Z"), QStringLiteral("从X杆拿起盘子2"),
          QStringLiteral("盘子2放回X杆：盘子不能放在比它小的盘子上")},
         {QStringLiteral("Z杆"), QStringLiteral("X杆"), QStringLiteral("Z杆")}},
        {"a drop on its own peg", {K::Key_X, K::Key_X}, {QStringLiteral("选中X杆：3个盘子，从下到上：3、2、1"), startX, emptyY, emptyZ},
         {lift1, QStringLiteral("盘子1放回X杆")}, {}},
        {"a carry put back",
         {K::Key_X, K::Key_Right, K::Key_Escape},
         {QStringLiteral("选中X杆：3个盘子，从下到上：3、2、1"), startX, emptyY, emptyZ},
         {lift1, QStringLiteral("盘子1放回X杆")},
         {QStringLiteral("Y杆"), QStringLiteral("X杆")}},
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
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.StartGame(3);
        w.PaintBoxRoverOriru->setFocus();
        events.clear();
        Keys(c.keys);
        EXPECT_EQ(Read(), c.read);
        if (c.stepsChecked) {
            EXPECT_EQ(Heard(), c.heard);
            EXPECT_EQ(Focused(), c.focused);
        }
        // Every key that changed the board told the reader at once, with the new words.
        if (!c.keys.empty()) {
            ASSERT_FALSE(BoardEvents().isEmpty());
            EXPECT_EQ(BoardEvents().back(), c.read[0]);
        }
    }
    // The winning move is heard once, with the win and the number of moves.
    ASSERT_FALSE(Heard().isEmpty());
    EXPECT_EQ(Heard().back(), QStringLiteral("步数 7:   X -> Z，赢了，共7步"));
    EXPECT_EQ(Heard().filter(QStringLiteral("赢了")).size(), 1);
}

TEST_F(AccessibilityTest, MouseMovesAnnounceEachChangeInTheSameTurn)
{
    w.MoveByHand(1, 3);
    EXPECT_EQ(BoardEvents(), (QStringList{QStringLiteral("选中X杆：2个盘子，从下到上：3、2；拿起了盘子1；盘子1在上方"),
                                          QStringLiteral("选中Z杆：空；盘子1在上方"),
                                          QStringLiteral("选中Z杆：1个盘子，从下到上：1")}));
    EXPECT_EQ(Heard(), (QStringList{QStringLiteral("从X杆拿起盘子1"), QStringLiteral("步数 1:   X -> Z")}));
    // The pegs told theirs with each change too.
    int pegEvents = 0;
    for (const TEventSeen& e : events)
        pegEvents += e.Role == QAccessible::ListItem && e.Type == QAccessible::DescriptionChanged;
    EXPECT_EQ(pegEvents, 9);
    // The player's list announced its new line, read as one item.
    bool lineAnnounced = false;
    for (const TEventSeen& e : events)
        lineAnnounced |= e.Type == QAccessible::ObjectCreated && e.Role == QAccessible::ListItem &&
                         e.Name == QStringLiteral("步数 1:   X -> Z");
    EXPECT_TRUE(lineAnnounced);
}

TEST_F(AccessibilityTest, ANewGameAndTheEndOfADemonstrationAreHeard)
{
    w.edtCount->setText(QStringLiteral("3"));
    w.btnSetClick(w.btnSet);
    EXPECT_EQ(Heard(), QStringList{QStringLiteral("新游戏，3个盘子")});
    events.clear();
    w.edtSpeed->setText(QStringLiteral("3"));
    w.btnStarClick(w.btnStar);
    // Nothing while it runs, the end once.
    EXPECT_EQ(BoardEvents(), QStringList{QStringLiteral("演示结束，共7步")});
    EXPECT_EQ(Heard(), QStringList{QStringLiteral("演示结束，共7步")});
    EXPECT_EQ(Board()->text(QAccessible::Description), QStringLiteral("演示结束，共7步"));
}

TEST_F(AccessibilityTest, BothListsHaveOneItemALineNamedByItsText)
{
    w.MoveByHand(1, 3);
    w.MoveByHand(1, 2);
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
        ASSERT_EQ(list->childCount(), c.lines.size());
        for (int i = 0; i < c.lines.size(); ++i) {
            QAccessibleInterface* item = list->child(i);
            EXPECT_EQ(item->role(), QAccessible::ListItem);
            EXPECT_EQ(item->text(QAccessible::Name), c.lines[i]);
            EXPECT_EQ(item->parent(), list);
            EXPECT_EQ(list->indexOfChild(item), i);
        }
    }
    // A new game empties the player's list, and its items with it.
    w.StartGame(3);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(w.clbUser)->childCount(), 0);
}

TEST_F(AccessibilityTest, TheAboutDialogsLinksAreLinksThatOpenWhenPressed)
{
    QStringList opened;
    TRzURLLabel::SetURLHandler([&](const QString& url) {
        opened << url;
        return true;
    });
    TFormAbout about(&w);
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
        EXPECT_TRUE(iface->state().traversed);
    }
    EXPECT_EQ(opened, (QStringList{HomePage, about.RzURLLabel1->URL()}));
    TRzURLLabel::SetURLHandler(nullptr);
}

}  // namespace
