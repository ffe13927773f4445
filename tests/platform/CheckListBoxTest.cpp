// The check-list box: lines in order, ticks, and a long list that stays scrollable.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QScrollBar>

#include "platform/CheckListBox.h"

namespace {

// Shown, with room for five lines of 14 pixels.
void ShowFiveLines(TCheckListBox& list)
{
    list.setFrameStyle(QFrame::NoFrame);
    list.SetItemHeight(14);
    list.resize(200, 14 * 5);
    list.show();
}

TEST(CheckListBoxTest, AppendsLinesInOrderAndClears)
{
    TCheckListBox list;
    list.Add(QStringLiteral("a"));
    list.Add(QStringLiteral("b"));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Item(0), QStringLiteral("a"));
    EXPECT_EQ(list.Item(1), QStringLiteral("b"));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(CheckListBoxTest, SpaceTicksTheCurrentLine)
{
    TCheckListBox list;
    list.resize(100, 50);
    list.Add(QStringLiteral("a"));
    list.Add(QStringLiteral("b"));
    list.SetItemIndex(1);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(&list, &space);
    EXPECT_FALSE(list.Checked(0));
    EXPECT_TRUE(list.Checked(1));
}

TEST(CheckListBoxTest, ThirtyTwoThousandLinesScrollToTheEnd)
{
    TCheckListBox list;
    ShowFiveLines(list);
    for (int i = 1; i <= 32767; ++i)
        list.Add(QStringLiteral("Step %1").arg(i));
    ASSERT_EQ(list.Count(), 32767);
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QCoreApplication::sendEvent(&list, &end);
    EXPECT_EQ(list.ItemIndex(), 32766);
    EXPECT_EQ(list.TopIndex() + 5, 32767);
    EXPECT_EQ(list.verticalScrollBar()->maximum(), list.TopIndex());
}

// A demonstration adds its lines without the event loop running in between: the bar must come and go at once.
TEST(CheckListBoxTest, TheScrollBarComesAndGoesAtOnceWithoutTheEventLoop)
{
    TCheckListBox list;
    ShowFiveLines(list);
    QCoreApplication::processEvents();
    for (int i = 1; i <= 5; ++i)
        list.Add(QStringLiteral("Step %1").arg(i));
    EXPECT_FALSE(list.verticalScrollBar()->isVisible());
    list.Add(QStringLiteral("Step 6"));
    EXPECT_TRUE(list.verticalScrollBar()->isVisible());
    EXPECT_LT(list.viewport()->width(), 200);
    list.Clear();
    EXPECT_FALSE(list.verticalScrollBar()->isVisible());
    EXPECT_EQ(list.viewport()->width(), 200);
}

// A demonstration draws the list apart from the toolkit only when a line says the list looks different: a line
// that answers no must leave the picture as it was, and once the bar's handle is at its shortest the lines answer
// no, else the list would be drawn at every move.
TEST(CheckListBoxTest, AddAnswersWhetherTheListLooksDifferent)
{
    TCheckListBox list;
    ShowFiveLines(list);
    QCoreApplication::processEvents();
    QImage before = list.grab().toImage();
    int lastChange = 0;
    for (int i = 1; i <= 300; ++i) {
        const bool changed = list.Add(QStringLiteral("Step %1").arg(i));
        const QImage after = list.grab().toImage();
        EXPECT_EQ(changed, after != before) << "line " << i;
        if (changed)
            lastChange = i;
        before = after;
    }
    // The five lines in view, the bar shown with the sixth, its handle shrinking for some lines after.
    EXPECT_GT(lastChange, 6);
    EXPECT_LT(lastChange, 300);
}

// The lines of a demonstration are added while the event loop waits: nothing may pile up in the toolkit's queue
// of posted events meanwhile, as every event posted later is compared with that whole queue.
TEST(CheckListBoxTest, AddingLinesQueuesNothingPerLine)
{
    struct TQueuedCalls : QObject {
        int Count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            Count += event->type() == QEvent::MetaCall;
            return false;
        }
    } queued;
    TCheckListBox list;
    ShowFiveLines(list);
    QCoreApplication::processEvents();
    list.installEventFilter(&queued);
    for (int i = 1; i <= 1000; ++i)
        list.Add(QStringLiteral("Step %1").arg(i));
    QCoreApplication::sendPostedEvents(&list, QEvent::MetaCall);
    // At most the call that comes with the bar's first showing.
    EXPECT_LE(queued.Count, 1);
    EXPECT_TRUE(list.verticalScrollBar()->isVisible());
    EXPECT_EQ(list.verticalScrollBar()->maximum(), 995);
}

}  // namespace
