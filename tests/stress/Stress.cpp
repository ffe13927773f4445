// Randomized play on the real window: mouse events of every kind at points on, off and on the edges of the pegs,
// mixed with new games, colour changes and short demonstrations, with the board's invariants checked after each.
//
// Usage: stress_play [events] [seed]   (defaults: 1000000 events, seed from the clock)
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "MainfrmProbe.h"

namespace {

// Plays random events on one window and checks the whole board after each of them. Run draws an
// action, carries it out and calls Check, which compares the stacks and the step count with those
// that Remember stored after the previous event. Actions that may replace the board call Remember
// themselves, since otherwise Check would take the new board for an illegal move. FByHand and
// FVictory record what kind of game is on the board and so which checks apply. Failures are
// counted rather than fatal, and the run stops once there are 20.
class TStress {
public:
    TStress(TMessageRecorder& messages, long events, unsigned seed)
        : FMessages(messages), FEvents(events), FRandom(seed), FSeed(seed)
    {
    }

    // The result is the exit code: 0 without failures, 1 with some, 2 if the window was never
    // shown.
    int Run()
    {
        // An empty handler takes the place of the pauses, so that demonstrations do not slow the
        // run.
        SetSleepHandler([](unsigned) {});
        w.show();
        if (!QTest::qWaitForWindowExposed(&w)) {
            std::printf("the window was never shown\n");
            return 2;
        }
        std::printf("device pixel ratio %g\n", w.PaintBoxRoverOriru->devicePixelRatioF());
        w.edtSpeed->setText(QStringLiteral("1"));
        // Gives the first Check its baseline: NewGame ends in Remember even when the count it drew
        // is refused.
        NewGame();
        const auto started = std::chrono::steady_clock::now();
        long driven = 0;
        for (FEvent = 1; FEvent <= FEvents; ++FEvent) {
            ++driven;
            // Of 1000 values two start a new game, one changes the colour, and one leads to a
            // demonstration in a quarter of its draws. A million events thus hold about 2000 new
            // games, 1000 colour changes, 250 demonstrations and 996750 mouse events.
            const int action = Pick(1000);
            if (action < 2)
                NewGame();
            else if (action < 3)
                ChangeColour();
            else if (action == 3 && Pick(4) == 0)
                Demonstration();
            else
                MouseEvent();
            // Mouse events are delivered directly and need no event loop; this lets posted events
            // and timers have their turn now and then.
            if (FEvent % 1000 == 0)
                QApplication::processEvents();
            Check();
            // One Check can add several failures, so the total may pass 20; Fail prints only the
            // first 20.
            if (FFailures >= 20)
                break;
        }
        SetSleepHandler(nullptr);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf("seed %u\n", FSeed);
        std::printf("events driven: %ld (mouse %ld, accepted moves %ld, victories %ld)\n", driven, FMouseEvents,
                    FMoves, FVictories);
        std::printf("games: %ld (refused counts %ld), colour changes: %ld, demonstrations: %ld\n", FGames,
                    FRefusedCounts, FColourChanges, FDemos);
        std::printf("disk pixels checked: %ld\n", FPixelsChecked);
        std::printf("failures: %ld\n", FFailures);
        std::printf("time: %.1f s\n", seconds);
        return FFailures == 0 ? 0 : 1;
    }

private:
    // Uniform over 0 to n - 1, so n must be at least 1. Every random choice draws from FRandom
    // here, so an added or removed call changes everything that follows for a given seed.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(FRandom); }

    void Fail(const std::string& what)
    {
        ++FFailures;
        if (FFailures <= 20)
            std::printf("FAIL at event %ld (seed %u): %s\n", FEvent, FSeed, what.c_str());
    }

    void NewGame()
    {
        // Mostly small games that random play can finish; now and then the largest, or a refused count.
        static const char* const Refused[] = {"0", "16", "", "x", "-3", "$F"};
        // One call in 20 types a refused count, one types 15, and the other 18 type 1 to 6.
        const int kind = Pick(20);
        QString text;
        if (kind == 0)
            text = QString::fromLatin1(Refused[Pick(6)]);
        else if (kind == 1)
            text = QStringLiteral("15");
        else
            text = QString::number(1 + Pick(6));
        w.edtCount->setText(text);
        const std::size_t messagesBefore = Messages().size();
        const THaulm* before = w.FPegs[1].get();
        w.btnSetClick(w.btnSet);
        // An accepted game builds new pegs, so a changed address of peg 1 stands for acceptance.
        const bool accepted = w.FPegs[1].get() != before;
        // Just two outcomes are right: a new board without a message, or the old board with one.
        if (accepted != (Messages().size() == messagesBefore))
            Fail("a new game was both refused and started, or neither");
        if (accepted) {
            ++FGames;
            FByHand = true;
            FVictory = false;
            if (w.edtStep->text() != QStringLiteral("0") || w.clbUser->Count() != 0 || w.Lifted() != 0)
                Fail("a new game did not start from zero");
        } else {
            ++FRefusedCounts;
        }
        Remember();
    }

    // Does not call Remember, so a colour change that moved a disk would be reported by CheckMove.
    void ChangeColour()
    {
        ++FColourChanges;
        w.ColorBoxTray->setCurrentIndex(Pick(w.ColorBoxTray->count()));
    }

    // The click returns only when the demonstration is over, so its result can be checked at once:
    // 1 to 4 disks give 1, 3, 7 or 15 lines. Clearing FByHand makes Check demand, until the next
    // accepted new game, that later mouse events leave the step count and the player's list alone.
    void Demonstration()
    {
        const int n = 1 + Pick(4);
        w.edtCount->setText(QString::number(n));
        w.btnStarClick(w.btnStar);
        ++FDemos;
        ++FGames;
        FByHand = false;
        FVictory = false;
        if (w.clbRecord->Count() != (1 << n) - 1 || w.Peg(3).FDisks.size() != static_cast<std::size_t>(n))
            Fail("a demonstration of " + std::to_string(n) + " disks did not end with all of them on Z");
        Remember();
    }

    // A point on, just inside, just outside or exactly on an edge of a peg, or anywhere, also off the surface.
    QPoint RandomPoint()
    {
        const TRect r = w.Peg(1 + Pick(3)).BoundsRect();
        // Both ends are included, and b must not be below a.
        auto between = [this](int a, int b) { return a + Pick(b - a + 1); };
        // One pixel before the edge, the edge itself or one pixel past it.
        auto near = [this, &between](int edge) { return edge + between(-1, 1); };
        switch (Pick(6)) {
        case 0: return {between(r.Left + 1, r.Right - 1), between(r.Top + 1, r.Bottom - 1)};
        case 1: return {near(Pick(2) ? r.Left : r.Right), between(r.Top, r.Bottom)};
        case 2: return {between(r.Left, r.Right), near(Pick(2) ? r.Top : r.Bottom)};
        // Near both a vertical and a horizontal edge, which means around a corner.
        case 3: return {near(Pick(2) ? r.Left : r.Right), near(Pick(2) ? r.Top : r.Bottom)};
        case 4: return {between(0, w.PaintBoxRoverOriru->width()), between(0, w.PaintBoxRoverOriru->height())};
        default: return {between(-300, 1600), between(-300, 700)};
        }
    }

    void MouseEvent()
    {
        static const Qt::MouseButton Buttons[] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton,
                                                  Qt::BackButton, Qt::ForwardButton};
        // MouseMove stands twice and so makes up two fifths of the events.
        static const QEvent::Type Types[] = {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                             QEvent::MouseMove, QEvent::MouseMove, QEvent::MouseButtonDblClick};
        const QEvent::Type type = Types[Pick(5)];
        Qt::KeyboardModifiers modifiers;
        for (const Qt::KeyboardModifier m : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier,
                                             Qt::MetaModifier, Qt::KeypadModifier})
            if (Pick(4) == 0)
                modifiers |= m;
        // FHeld changes before the event is built, because Qt counts the pressed button among the
        // held ones on a press and no longer on a release. A move carries NoButton.
        Qt::MouseButton button = Buttons[Pick(5)];
        // Usually the held buttons follow the presses and releases; now and then they contradict them.
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
            FHeld |= button;
        else if (type == QEvent::MouseButtonRelease)
            FHeld &= ~Qt::MouseButtons(button);
        else
            button = Qt::NoButton;
        Qt::MouseButtons held = FHeld;
        // The 32 values are all combinations of the five buttons' bits. Only the local copy is
        // replaced, so the contradiction lasts for one event.
        if (Pick(50) == 0)
            held = Qt::MouseButtons::fromInt(Pick(32));
        const QPoint p = RandomPoint();
        const QPointF global = w.PaintBoxRoverOriru->mapToGlobal(QPointF(p));
        QMouseEvent event(type, QPointF(p), QPointF(p), global, button, held, modifiers);
        // Sent straight to the board and handled before the call returns, so points outside the
        // surface arrive too.
        QApplication::sendEvent(w.PaintBoxRoverOriru, &event);
        ++FMouseEvents;
    }

    std::vector<TMessage>& Messages() { return FMessages.Messages; }

    // The stacks as they were after the last event, to see what an event moved.
    void Remember()
    {
        for (int i = 1; i <= 3; ++i)
            FSizes[i] = w.Peg(i).FDisks.size();
        FSteps = w.edtStep->text().toInt();
    }

    void Check()
    {
        int lifted = 0, source = 0;
        std::size_t total = 0;
        for (int i = 1; i <= 3; ++i) {
            const THaulm& peg = w.Peg(i);
            if (peg.FLifted) {
                ++lifted;
                source = i;
            }
            // A carried disk stays in its peg's stack until it is dropped, so the total must match
            // FDiskCount during a carry as well.
            total += peg.FDisks.size();
            // Sizes must fall strictly from the bottom up: 5, 3, 1 passes, 3, 3 fails. Pegs with
            // no disk or one have nothing to compare.
            for (std::size_t k = 1; k < peg.FDisks.size(); ++k)
                if (peg.FDisks[k].Size >= peg.FDisks[k - 1].Size)
                    Fail("peg " + std::to_string(i) + " has a disk on a smaller or equal one");
        }
        if (lifted > 1)
            Fail(std::to_string(lifted) + " pegs are marked lifted");
        if (lifted == 1) {
            const THaulm& peg = w.Peg(source);
            if (peg.FDisks.empty()) {
                Fail("an empty peg is marked lifted");
            } else {
                const TDisk& top = peg.FDisks.back();
                if (top.Size != w.FLiftedDisk.Size || top.Color != w.FLiftedDisk.Color ||
                    top.Width != w.FLiftedDisk.Width)
                    Fail("the carried disk is not the top disk of its peg");
            }
            if (w.FTargetPeg < 1 || w.FTargetPeg > 3)
                Fail("a disk is carried with target " + std::to_string(w.FTargetPeg));
        }
        if (total != static_cast<std::size_t>(w.FDiskCount))
            Fail(std::to_string(total) + " disks on a board of " + std::to_string(w.FDiskCount));

        const int steps = w.edtStep->text().toInt();
        if (FByHand) {
            if (steps != w.clbUser->Count())
                Fail("Steps reads " + std::to_string(steps) + " with " + std::to_string(w.clbUser->Count()) +
                     " lines in the player's list");
            CheckMove(steps);
        } else if (steps != w.clbRecord->Count() || w.clbUser->Count() != 0) {
            Fail("after a demonstration the Steps field or a list changed");
        }
        CheckPixels(source);
        // Must come last, as CheckMove needs the state from before this event.
        Remember();
    }

    // An accepted move moved exactly one disk, as its line says; any other event moved none.
    void CheckMove(int steps)
    {
        int from = 0, to = 0, changed = 0;
        for (int i = 1; i <= 3; ++i) {
            const std::size_t now = w.Peg(i).FDisks.size();
            if (now != FSizes[i])
                ++changed;
            // The one is added rather than subtracted because the sizes are unsigned. Going from
            // 3, 0, 0 to 2, 1, 0 gives from = 1, to = 2 and changed = 2.
            if (now + 1 == FSizes[i])
                from = i;
            if (now == FSizes[i] + 1)
                to = i;
        }
        if (steps == FSteps) {
            if (changed != 0)
                Fail("the stacks changed without a counted move");
            return;
        }
        if (steps != FSteps + 1 || changed != 2 || from == 0 || to == 0) {
            Fail("an event counted " + std::to_string(steps - FSteps) + " moves and changed " +
                 std::to_string(changed) + " stacks");
            return;
        }
        ++FMoves;
        static const char* const Names[] = {"", "X", "Y", "Z"};
        // The first step from X to Y must read "步数 1:   X -> Y".
        const QString expected = QStringLiteral("步数 %1:   %2 -> %3").arg(steps).arg(Names[from], Names[to]);
        if (w.clbUser->Item(w.clbUser->Count() - 1) != expected)
            Fail("the player's line reads " + w.clbUser->Item(w.clbUser->Count() - 1).toStdString());
        // With X and Y empty, this move has brought the last disk to Z. FVictory then holds off
        // the pixel checks until the next game or demonstration.
        if (w.Peg(1).FDisks.empty() && w.Peg(2).FDisks.empty()) {
            ++FVictories;
            FVictory = true;
            if (w.Timer1->Enabled())
                Fail("the clock runs after a victory");
        }
    }

    // One pixel inside every stacked disk has its colour, the slot of a carried disk is empty, and the carried
    // disk hovers over its target. The victory text is drawn over the board, so a won board is not sampled.
    void CheckPixels(int source)
    {
        if (FVictory)
            return;
        const QImage& image = w.PaintBoxRoverOriru->Canvas.Image();
        const QColor background = w.Background();
        // On a scaled display the image holds device pixels: a logical pixel starts at the rounded product.
        const qreal ratio = w.PaintBoxRoverOriru->Canvas.Ratio();
        auto sample = [&](int x, int y, const QColor& expected, bool equal, const char* what) {
            // At a ratio of 1.5, x = 101 becomes 151.5 and rounds to 152. A point outside the
            // image is skipped and not counted.
            const QPoint device(qRound(x * ratio), qRound(y * ratio));
            if (!image.rect().contains(device))
                return;
            ++FPixelsChecked;
            const QColor seen(image.pixel(device));
            // By value: a palette's colour and a pixel's colour may differ in how they are specified.
            if ((seen.rgb() == expected.rgb()) != equal)
                Fail(std::string(what) + " at " + std::to_string(x) + "," + std::to_string(y) + ": " +
                     seen.name().toStdString() + " where " + expected.name().toStdString() + " was expected");
        };
        for (int i = 1; i <= 3; ++i) {
            const THaulm& peg = w.Peg(i);
            for (std::size_t k = 0; k < peg.FDisks.size(); ++k) {
                const TRect r = peg.DiskRect(k);
                const QColor fill = w.PaintBoxRoverOriru->Canvas.Resolve(peg.FDisks[k].Color);
                if (i == source && k + 1 == peg.FDisks.size()) {
                    // A disk in the background's own colour would look the same drawn or not, so
                    // its slot proves nothing.
                    if (fill != background)
                        sample(r.Left + 3, r.Top + 3, background, true, "the carried disk's slot is not empty");
                } else {
                    sample(r.Left + 3, r.Top + 3, fill, true, "a stacked disk is not drawn");
                }
            }
        }
        // Check has already reported a target outside 1 to 3; here it must not be used as a peg
        // number.
        if (source != 0 && w.FTargetPeg >= 1 && w.FTargetPeg <= 3) {
            const THaulm& target = w.Peg(w.FTargetPeg);
            const QColor fill = w.PaintBoxRoverOriru->Canvas.Resolve(w.FLiftedDisk.Color);
            // The carried disk is centred on the target, its top 25 above the peg's, and is
            // sampled 3 pixels in from its corner. With a centre of 200, a width of 60 and FTop
            // 100, that is the point 173,78.
            sample(target.CenterX() - w.FLiftedDisk.Width / 2 + 3, target.FTop - 25 + 3, fill, true,
                   "the carried disk does not hover over its target");
        }
    }

    TMessageRecorder& FMessages;
    TMainfrmProbe w;
    long FEvents;
    std::mt19937 FRandom;
    unsigned FSeed;
    long FEvent = 0;
    long FFailures = 0;
    long FMouseEvents = 0, FMoves = 0, FVictories = 0, FGames = 0, FRefusedCounts = 0, FColourChanges = 0,
         FDemos = 0, FPixelsChecked = 0;
    bool FByHand = true;
    bool FVictory = false;
    Qt::MouseButtons FHeld;
    // Indexed by peg number, so element 0 is unused.
    std::size_t FSizes[4] = {};
    int FSteps = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    // Must precede QApplication, which picks its platform when constructed. A value already set is
    // kept, so the run can also be watched on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Failures are on the terminal even if a later event crashes the program.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    const long events = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000000;
    // Without a second argument the seed comes from std::random_device. Run prints it, and passing
    // it back with the same number of events repeats the draws.
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10))
                                   : static_cast<unsigned>(std::random_device{}());
    // Declared before the driver, which keeps a reference to it, and so destroyed after it.
    TMessageRecorder messages;
    TStress stress(messages, events, seed);
    return stress.Run();
}
