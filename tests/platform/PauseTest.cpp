// The real pause: each one lasts its whole length from its own call, whatever came before it; while a screen
// reader listens, its questions are answered during the pause, and nothing else is.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <thread>

#include "platform/Pause.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Busy for d, as drawing a frame between two pauses is.
void Work(Clock::duration d)
{
    const Clock::time_point end = Clock::now() + d;
    while (Clock::now() < end) {
    }
}

TEST(PauseTest, EveryPauseLastsItsLengthFromItsCall)
{
    struct Case {
        int workBefore;  // milliseconds of work since the previous pause ended
        int length;
    };
    // Pauses straight after one another, and after drawing that took part of a pause, all of it, or more.
    const Case cases[] = {{0, 40}, {0, 20}, {8, 20}, {15, 20}, {20, 20}, {30, 10}, {2, 5}};
    for (const Case& c : cases) {
        Work(milliseconds(c.workBefore));
        const Clock::time_point start = Clock::now();
        HoldThread(c.length);
        EXPECT_GE(Clock::now() - start, milliseconds(c.length)) << c.workBefore << " ms of work, then " << c.length;
    }
}

// A widget that counts the keys it gets.
class TKeyCounter : public QWidget {
public:
    int Keys = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++Keys; }
};

// The reader's questions come from the toolkit's D-Bus thread, which waits for this thread's answer: a blocking
// queued call from another thread. Timers and input wait for the end of the hold either way; the question is
// answered during it only while a reader listens (as are the toolkit's other queued calls, its zero timers too).
TEST(PauseTest, AReadersQuestionsAreAnsweredDuringAHoldAndNothingElseIs)
{
    for (const bool reader : {true, false}) {
        SCOPED_TRACE(reader ? "a reader listens" : "no reader");
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(reader);
        ASSERT_EQ(QAccessible::isActive(), reader);

        QObject answerer;
        TKeyCounter keys;
        bool timerFired = false;
        QTimer::singleShot(milliseconds(10), &answerer, [&] { timerFired = true; });
        QCoreApplication::postEvent(&keys, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));

        std::atomic<bool> holding{false};
        bool answeredDuringHold = false;
        bool answered = false;
        std::thread asker([&] {
            while (!holding)
                std::this_thread::yield();
            QMetaObject::invokeMethod(
                &answerer,
                [&] {
                    answered = true;
                    answeredDuringHold = holding;
                },
                Qt::BlockingQueuedConnection);
        });
        holding = true;
        HoldThread(300);
        holding = false;
        EXPECT_FALSE(timerFired) << "a timer ran during the hold";
        EXPECT_EQ(keys.Keys, 0) << "a key was handled during the hold";
        EXPECT_EQ(answeredDuringHold, reader);

        // Afterwards the event loop hands out everything that waited.
        const Clock::time_point end = Clock::now() + std::chrono::seconds(5);
        while ((!answered || !timerFired || keys.Keys == 0) && Clock::now() < end)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_TRUE(answered && timerFired && keys.Keys == 1) << "what waited for the hold was lost";
        asker.join();
    }
}

}  // namespace
