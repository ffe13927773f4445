// Nothing outlives its use: About dialogs opened a hundred times, memory over a soak of demonstrations, and the
// window closed at the moments where a game ends.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <functional>
#include <unistd.h>

#include "WindowChecks.h"

namespace {

[[maybe_unused]] long ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// Closes whatever modal window is open once the event loop runs, and answers through closed whether there
// was one of the kind asked for.
template <class TModal>
void CloseModalSoon(QObject* context, bool& closed)
{
    closed = false;
    QTimer::singleShot(0, context, [&closed] {
        QWidget* modal = QApplication::activeModalWidget();
        closed = qobject_cast<TModal*>(modal) != nullptr;
        if (modal)
            modal->close();
    });
}

TEST(LifetimeTest, AHundredAboutDialogsLeaveNoneBehind)
{
    TMainfrmProbe w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const qsizetype widgetsBefore = QApplication::allWidgets().size();
    for (int i = 0; i < 100; ++i) {
        bool closed = false;
        CloseModalSoon<TFormAbout>(&w, closed);
        w.NAbout->trigger();
        ASSERT_TRUE(closed) << "opening " << i << " showed no About dialog";
        ASSERT_EQ(FormAbout, nullptr);
        ASSERT_TRUE(w.findChildren<TFormAbout*>().isEmpty()) << "opening " << i;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(QApplication::allWidgets().size(), widgetsBefore) << "widgets of a dialog outlived it";
}

// The address sanitizer holds released memory back in quarantine, so there the resident size grows by design;
// that build's leak check stands in for this test.
#if !defined(__SANITIZE_ADDRESS__)
TEST(LifetimeTest, ResidentMemoryStaysFlatOverRoundsOfDemonstrations)
{
    constexpr int Rounds = 4;
    constexpr long Allowance = 2 * 1024 * 1024;
    TPauseRecorder pauses;
    TMainfrmProbe w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.edtSpeed->setText(QStringLiteral("1"));
    const long start = ResidentBytes();
    long afterFirst = 0, highest = 0;
    for (int round = 1; round <= Rounds; ++round) {
        for (int n = 1; n <= 12; ++n) {
            w.edtCount->setText(QString::number(n));
            w.btnStarClick(w.btnStar);
            ASSERT_EQ(w.clbRecord->Count(), (1 << n) - 1);
            ASSERT_EQ(w.Peg(3).FDisks.size(), static_cast<std::size_t>(n));
            QApplication::processEvents();
            pauses.Pauses.clear();
        }
        const long now = ResidentBytes();
        std::printf("[ figures  ] round %d of demonstrations of 1 to 12 disks: resident %ld KiB\n", round,
                    now / 1024);
        if (round == 1)
            afterFirst = now;
        else
            highest = std::max(highest, now);
    }
    RecordProperty("resident_kib_start", static_cast<int>(start / 1024));
    RecordProperty("resident_kib_after_first_round", static_cast<int>(afterFirst / 1024));
    RecordProperty("resident_kib_highest_later", static_cast<int>(highest / 1024));
    EXPECT_LE(highest - afterFirst, Allowance) << "grew from " << afterFirst / 1024 << " KiB to " << highest / 1024
                                               << " KiB";
}
#endif

// The moments at which the window may be closed, each reached on a fresh window.
struct TMoment {
    const char* Name;
    std::function<void(TMainfrmProbe&)> Reach;
};

// Closes through the menu or the close box, possibly from inside a modal loop, and expects the window gone once
// the deferred deletions have run.
void ExpectClosesCleanly(const TMoment& moment, bool viaMenu)
{
    SCOPED_TRACE(testing::Message() << moment.Name << (viaMenu ? ", Exit in the menu" : ", the close box"));
    TPauseRecorder pauses;
    QPointer<TMainfrmProbe> w = new TMainfrmProbe;
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    moment.Reach(*w);
    CloseAndExpectReleased(w, viaMenu);
}

TEST(LifetimeTest, ClosesCleanlyWhenAGameHasJustEnded)
{
    const TMoment moments[] = {
        {"right after a victory",
         [](TMainfrmProbe& w) {
             w.StartGame(1);
             w.Press(w.Peg(1).CenterX(), w.Peg(1).FTop + 5);
             w.Move(w.Peg(3).FLeft + 1);
             w.Release();
             ASSERT_EQ(w.Peg(3).FDisks.size(), 1u);
             ASSERT_FALSE(w.Timer1->Enabled());
         }},
        {"after a finished demonstration",
         [](TMainfrmProbe& w) {
             w.edtCount->setText(QStringLiteral("4"));
             w.btnStarClick(w.btnStar);
             ASSERT_EQ(w.clbRecord->Count(), 15);
         }},
    };
    for (const TMoment& m : moments)
        for (const bool viaMenu : {true, false})
            ExpectClosesCleanly(m, viaMenu);
}

// A close that arrives while a modal box or dialog runs its own loop: the window goes once that loop has ended.
TEST(LifetimeTest, ClosesCleanlyWhenClosedFromInsideAModalLoop)
{
    const TMoment moments[] = {
        {"while a message box is open",
         [](TMainfrmProbe& w) {
             w.edtSpeed->setText(QStringLiteral("abc"));
             bool boxShown = false;
             QTimer::singleShot(0, &w, [&w, &boxShown] {
                 auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                 boxShown = box != nullptr;
                 w.close();
                 if (box)
                     box->close();
             });
             w.btnStarClick(w.btnStar);
             EXPECT_TRUE(boxShown);
             EXPECT_FALSE(w.isVisible());
         }},
        {"while the About dialog is open",
         [](TMainfrmProbe& w) {
             bool dialogShown = false;
             QTimer::singleShot(0, &w, [&w, &dialogShown] {
                 auto* dialog = qobject_cast<TFormAbout*>(QApplication::activeModalWidget());
                 dialogShown = dialog != nullptr;
                 w.NExit->trigger();
                 if (dialog)
                     dialog->close();
             });
             w.NAbout->trigger();
             EXPECT_TRUE(dialogShown);
             EXPECT_EQ(FormAbout, nullptr);
             EXPECT_FALSE(w.isVisible());
         }},
    };
    for (const TMoment& m : moments) {
        SCOPED_TRACE(m.Name);
        QPointer<TMainfrmProbe> w = new TMainfrmProbe;
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        m.Reach(*w);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w.isNull());
        EXPECT_EQ(Mainfrm, nullptr);
    }
}

}  // namespace
