// The demonstration in the shown main window on a real X server: at full speed with fifteen disks, or at the
// start speed with ten, timed from the click on the demonstration button to the last move.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <thread>

#include "mainwindow/Main.h"
#include "platform/Application.h"
#include "platform/Pause.h"

namespace {

long PeakResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Shows the window at its design size and waits until the X server has mapped and exposed it.
bool ShowAndWait(TMainfrm& form)
{
    form.show();
    QElapsedTimer waited;
    waited.start();
    while (!(form.windowHandle() && form.windowHandle()->isExposed()) && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Let the first paint and the first clock tick settle before measuring.
    while (waited.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return form.windowHandle() && form.windowHandle()->isExposed();
}

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Measured here: the first client window on a freshly started Xvfb is drawn two to three times slower, for
// its whole life, than any later one. A desktop's X server has long been running, so the figures are taken
// after a first client has drawn.
int WarmUp(TMainfrm& form)
{
    for (int i = 0; i < 100; ++i)
        form.repaint();
    form.edtCount->setText(QStringLiteral("10"));
    form.edtSpeed->setText(QStringLiteral("1"));
    form.btnStar->click();
    return form.edtStep->text() == QStringLiteral("1023") ? 0 : 1;
}

int FullSpeed(TMainfrm& form)
{
    // One bare repaint of the whole window, for comparison with one phase of a move; taken before and after
    // the demonstration, as the machine's load drifts over a run this long.
    const int repaints = 500;
    const auto bareRepaint = [&] {
        const auto r0 = std::chrono::steady_clock::now();
        for (int i = 0; i < repaints; ++i)
            form.repaint();
        return Seconds(std::chrono::steady_clock::now() - r0) / repaints;
    };
    const double repaintBefore = bareRepaint();

    form.edtCount->setText(QStringLiteral("15"));
    form.edtSpeed->setText(QStringLiteral("1"));
    const long rssBefore = PeakResidentKilobytes();
    const auto t0 = std::chrono::steady_clock::now();
    form.btnStar->click();
    const double total = Seconds(std::chrono::steady_clock::now() - t0);
    const long rss = PeakResidentKilobytes();
    const double repaintAfter = bareRepaint();
    const double repaint = (repaintBefore + repaintAfter) / 2;

    const int moves = 32767;
    const double phase = total / (moves * 3);
    std::printf("Demonstration at full speed (15 disks, speed 1, window %dx%d shown on X server %s):\n",
                form.width(), form.height(), qgetenv("DISPLAY").constData());
    std::printf("  moves made: %s (steps field), expected %d\n", form.edtStep->text().toUtf8().constData(), moves);
    std::printf("  total: %.2f s (target at most 20 s)\n", total);
    std::printf("  per phase: %.1f us over %d phases\n", phase * 1e6, moves * 3);
    std::printf("  one bare repaint of the whole window: %.1f us (%.1f us before, %.1f us after; %d each)\n",
                repaint * 1e6, repaintBefore * 1e6, repaintAfter * 1e6, repaints);
    std::printf("  phase / bare repaint: %.2f (target at most 1.0)\n", phase / repaint);
    std::printf("  peak resident memory: %.1f MB (before the click %.1f MB; target at most 100 MB)\n", rss / 1024.0,
                rssBefore / 1024.0);
    return form.edtStep->text() == QString::number(moves) ? 0 : 1;
}

int StartSpeed(TMainfrm& form)
{
    // The real pause, timed: what was asked for and what the sleeps actually took.
    double asked = 0;
    double slept = 0;
    SetSleepHandler([&](unsigned ms) {
        asked += ms / 1000.0;
        const auto s0 = std::chrono::steady_clock::now();
        HoldThread(ms);
        slept += Seconds(std::chrono::steady_clock::now() - s0);
    });
    form.edtCount->setText(QStringLiteral("10"));
    form.edtSpeed->setText(QStringLiteral("30"));
    const auto t0 = std::chrono::steady_clock::now();
    form.btnStar->click();
    const double total = Seconds(std::chrono::steady_clock::now() - t0);
    SetSleepHandler({});

    const int moves = 1023;
    const double pauses = moves * 3 * 0.010;
    std::printf("Demonstration at the start speed (10 disks, speed 30, window shown on X server %s):\n",
                qgetenv("DISPLAY").constData());
    std::printf("  moves made: %s (steps field), expected %d\n", form.edtStep->text().toUtf8().constData(), moves);
    std::printf("  total: %.3f s; sum of the pauses %.2f s (asked for %.2f s)\n", total, pauses, asked);
    std::printf("  beyond the pauses: %.3f s = %.2f %% (target at most 3 %%)\n", total - pauses,
                (total - pauses) / pauses * 100);
    std::printf("    of which the sleeps overslept %.3f s, and drawing and showing took %.3f s (%.1f us per phase)\n",
                slept - asked, total - slept, (total - slept) / (moves * 3) * 1e6);
    return form.edtStep->text() == QString::number(moves) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool full = argc > 1 && std::strcmp(argv[1], "full") == 0;
    const bool start = argc > 1 && std::strcmp(argv[1], "start") == 0;
    const bool warm = argc > 1 && std::strcmp(argv[1], "warm") == 0;
    if (!full && !start && !warm) {
        std::fprintf(stderr, "usage: DemoBench full|start|warm   (on an X server: DISPLAY must be set)\n");
        return 2;
    }
    PrepareDisplayConnection();  // as the program does
    QApplication app(argc, argv);
    TMainfrm form;
    if (!ShowAndWait(form)) {
        std::fprintf(stderr, "DemoBench: the window was never exposed\n");
        return 1;
    }
    if (warm)
        return WarmUp(form);
    return full ? FullSpeed(form) : StartSpeed(form);
}
