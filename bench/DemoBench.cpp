// The demonstration in the shown main window on a real X server, at the design size and in a window widened to
// show the whole board: at full speed with fifteen disks, or at the start speed with ten, timed from the click
// on the demonstration button to the last move.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cctype>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>
#include <qpa/qplatformnativeinterface.h>
#include <sys/resource.h>
#include <wayland-client.h>
#include <xcb/xcb.h>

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

// The resident memory at the end of a run by what is mapped, largest first: which buffers, libraries and heaps make
// up the peak. Mappings of one name are summed, with their count (a pool's buffers are mappings of one name).
void PrintResidentByMapping()
{
    std::ifstream smaps("/proc/self/smaps");
    std::map<std::string, std::pair<long, int>> byName;
    std::string line;
    std::string name;
    while (std::getline(smaps, line)) {
        const bool header = !line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) &&
                            line.find('-') < line.find(' ');
        if (header) {
            // address perms offset dev inode [name]
            std::size_t at = 0;
            for (int field = 0; field < 5 && at != std::string::npos; ++field)
                at = line.find_first_not_of(' ', line.find(' ', at));
            name = at == std::string::npos ? std::string("[anonymous]") : line.substr(at);
            const std::size_t slash = name.rfind('/');
            if (slash != std::string::npos && name.compare(0, 6, "/memfd") != 0)
                name = name.substr(slash + 1);
            ++byName[name].second;
        } else if (line.compare(0, 4, "Rss:") == 0) {
            byName[name].first += std::atol(line.c_str() + 4);
        }
    }
    std::vector<std::pair<long, std::string>> sorted;
    for (const auto& [n, v] : byName)
        sorted.emplace_back(v.first, n + " x" + std::to_string(v.second));
    std::sort(sorted.rbegin(), sorted.rend());
    std::printf("  resident at the end by mapping (MB):");
    for (std::size_t i = 0; i < sorted.size() && i < 10; ++i)
        std::printf(" %s %.1f;", sorted[i].second.c_str(), sorted[i].first / 1024.0);
    std::printf("\n");
}

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void Settle(int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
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
    Settle(300);
    return form.windowHandle() && form.windowHandle()->isExposed();
}

struct TWindowSize {
    const char* Name;
    int SurfaceWidth;  // 0: the design size
};

// The surface a player widens the window to for a count: the three pegs with the margin left of X repeated
// right of Z (the pegs are laid out as the board does: 15 pixels apart, each count * 24 + 28 wide, at least 130).
int WholeBoardWidth(int count)
{
    return 3 * std::max(count * 24 + 28, 130) + 4 * 15;
}

// Puts the window at its design size or widens it for the whole board, and waits until the server shows it so.
bool Resize(TMainfrm& form, int surfaceWidth)
{
    const int side = form.width() - form.PaintBoxRoverOriru->width();
    const int width = surfaceWidth > 0 ? surfaceWidth + side : 746;
    form.resize(std::max(width, 746), form.height());
    QElapsedTimer waited;
    waited.start();
    while (form.PaintBoxRoverOriru->width() + side != form.width() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    Settle(300);
    return form.windowHandle() && form.windowHandle()->isExposed();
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
    const int count = 15;
    const int moves = 32767;
    const TWindowSize sizes[] = {{"design size", 0}, {"whole board", WholeBoardWidth(count)}};
    double phase[2] = {};
    int result = 0;
    const long rssBefore = PeakResidentKilobytes();
    std::printf("Demonstration at full speed (%d disks, speed 1, on X server %s):\n", count,
                qgetenv("DISPLAY").constData());
    for (int s = 0; s < 2; ++s) {
        if (!Resize(form, sizes[s].SurfaceWidth)) {
            std::fprintf(stderr, "DemoBench: the window was not shown after resizing\n");
            return 1;
        }
        // One bare repaint of the whole window, for comparison with one phase of a move; taken before and
        // after the demonstration, as the machine's load drifts over a run this long.
        const int repaints = 200;
        const auto bareRepaint = [&] {
            const auto r0 = std::chrono::steady_clock::now();
            for (int i = 0; i < repaints; ++i)
                form.repaint();
            return Seconds(std::chrono::steady_clock::now() - r0) / repaints;
        };
        const double repaintBefore = bareRepaint();
        form.edtCount->setText(QString::number(count));
        form.edtSpeed->setText(QStringLiteral("1"));
        const auto t0 = std::chrono::steady_clock::now();
        form.btnStar->click();
        const double total = Seconds(std::chrono::steady_clock::now() - t0);
        const double repaint = (repaintBefore + bareRepaint()) / 2;
        phase[s] = total / (moves * 3);
        std::printf("  %s, window %dx%d, surface %dx%d:\n", sizes[s].Name, form.width(), form.height(),
                    form.PaintBoxRoverOriru->width(), form.PaintBoxRoverOriru->height());
        std::printf("    moves made: %s (steps field), expected %d\n", form.edtStep->text().toUtf8().constData(),
                    moves);
        std::printf("    total: %.2f s%s\n", total, s == 1 ? " (target at most 8 s)" : "");
        std::printf("    per phase: %.1f us over %d phases; one bare repaint of the whole window %.1f us\n",
                    phase[s] * 1e6, moves * 3, repaint * 1e6);
        if (form.edtStep->text() != QString::number(moves))
            result = 1;
    }
    std::printf("  cost of a phase, whole board over design size: %.2f (target at most 1.2)\n", phase[1] / phase[0]);
    std::printf("  peak resident memory: %.1f MB (before the first click %.1f MB; target at most 60 MB)\n",
                PeakResidentKilobytes() / 1024.0, rssBefore / 1024.0);
    return result;
}

int StartSpeed(TMainfrm& form)
{
    const int count = 10;
    const int moves = 1023;
    const TWindowSize sizes[] = {{"design size", 0}, {"whole board", WholeBoardWidth(count)}};
    // The real pause, timed: what was asked for and what the sleeps actually took.
    double asked = 0;
    double slept = 0;
    SetSleepHandler([&](unsigned ms) {
        asked += ms / 1000.0;
        const auto s0 = std::chrono::steady_clock::now();
        HoldThread(ms);
        slept += Seconds(std::chrono::steady_clock::now() - s0);
    });
    std::printf("Demonstration at the start speed (%d disks, speed 30, on X server %s):\n", count,
                qgetenv("DISPLAY").constData());
    double phase[2] = {};
    int result = 0;
    for (int s = 0; s < 2; ++s) {
        if (!Resize(form, sizes[s].SurfaceWidth)) {
            std::fprintf(stderr, "DemoBench: the window was not shown after resizing\n");
            return 1;
        }
        asked = 0;
        slept = 0;
        form.edtCount->setText(QString::number(count));
        form.edtSpeed->setText(QStringLiteral("30"));
        const auto t0 = std::chrono::steady_clock::now();
        form.btnStar->click();
        const double total = Seconds(std::chrono::steady_clock::now() - t0);
        const double pauses = moves * 3 * 0.010;
        phase[s] = (total - slept) / (moves * 3);
        std::printf("  %s, window %dx%d, surface %dx%d:\n", sizes[s].Name, form.width(), form.height(),
                    form.PaintBoxRoverOriru->width(), form.PaintBoxRoverOriru->height());
        std::printf("    moves made: %s (steps field), expected %d\n", form.edtStep->text().toUtf8().constData(),
                    moves);
        std::printf("    total: %.3f s; sum of the pauses %.2f s (asked for %.2f s)\n", total, pauses, asked);
        std::printf("    beyond the pauses: %.3f s = %.2f %%%s\n", total - pauses, (total - pauses) / pauses * 100,
                    s == 1 ? " (target at most 1 %)" : "");
        std::printf("      drawing and showing took %.3f s (%.1f us a phase, each right after a pause); the pauses\n"
                    "      slept %.3f s of the %.2f s asked\n",
                    total - slept, phase[s] * 1e6, slept, asked);
        if (form.edtStep->text() != QString::number(moves))
            result = 1;
    }
    SetSleepHandler({});
    std::printf("  cost of a phase after a pause, whole board over design size: %.2f\n", phase[1] / phase[0]);
    return result;
}

// The process's CPU time (every thread: the toolkit's readers of the display connection too) and context switches
// so far, for the share of a phase spent here rather than waiting.
struct TProcessUse {
    double Seconds;
    long Switches;
};
TProcessUse ProcessUse()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return {usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6,
            usage.ru_nvcsw + usage.ru_nivcsw};
}

// Waits for the display server's answer to a request sent after everything the program sent before: once it
// comes, the server has handled every phase. On Wayland the request goes on an event queue of its own, so the
// wait dispatches nothing of the toolkit's.
void ServerRoundTrip()
{
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        auto* c = static_cast<xcb_connection_t*>(native->nativeResourceForIntegration("connection"));
        if (c)
            std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        return;
    }
    auto* display = static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
    if (!display)
        return;
    wl_event_queue* queue = wl_display_create_queue(display);
    wl_display_roundtrip_queue(display, queue);
    wl_event_queue_destroy(queue);
}

// The cost of one phase of the demonstration (12 disks at speed 1, or 15), timed from the click to the display
// server's answer after the last phase, for comparing the same run on displays of different scales, under X with
// natively on Wayland, and with the floor programs; bench/run starts it unscaled and with the toolkit scaled by 2,
// on each display server in turn.
int Phase(TMainfrm& form, int count = 12)
{
    form.edtCount->setText(QString::number(count));
    form.edtSpeed->setText(QStringLiteral("1"));
    const TProcessUse before = ProcessUse();
    const auto t0 = std::chrono::steady_clock::now();
    form.btnStar->click();
    ServerRoundTrip();
    const double total = Seconds(std::chrono::steady_clock::now() - t0);
    const TProcessUse after = ProcessUse();
    const int moves = (1 << count) - 1;
    std::printf("  device pixel ratio %g, window %dx%d (%dx%d device pixels), surface %dx%d, peak memory %.1f MB: "
                "%d moves in %.2f s, %.1f us per phase\n",
                form.devicePixelRatioF(), form.width(), form.height(), qRound(form.width() * form.devicePixelRatioF()),
                qRound(form.height() * form.devicePixelRatioF()), form.PaintBoxRoverOriru->width(),
                form.PaintBoxRoverOriru->height(), PeakResidentKilobytes() / 1024.0, moves, total,
                total / (moves * 3) * 1e6);
    std::printf("  of a phase here: %.1f us of CPU time, %.2f context switches (every thread)\n",
                (after.Seconds - before.Seconds) / (moves * 3) * 1e6,
                static_cast<double>(after.Switches - before.Switches) / (moves * 3));
    PrintResidentByMapping();
    return form.edtStep->text() == QString::number(moves) ? 0 : 1;
}

// The program's start as a player meets it: from the process's start to its window shown by the display
// server, and the peak resident memory once the first picture is drawn.
int WindowUp(TMainfrm& form, std::chrono::steady_clock::time_point started)
{
    form.show();
    QElapsedTimer waited;
    waited.start();
    while (!(form.windowHandle() && form.windowHandle()->isExposed()) && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const double up = Seconds(std::chrono::steady_clock::now() - started);
    if (!form.windowHandle() || !form.windowHandle()->isExposed()) {
        std::fprintf(stderr, "DemoBench: the window was never exposed\n");
        return 1;
    }
    Settle(300);
    std::printf("  on %s: window up after %.0f ms; peak resident memory %.1f MB\n",
                qPrintable(QGuiApplication::platformName()), up * 1000, PeakResidentKilobytes() / 1024.0);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const auto started = std::chrono::steady_clock::now();
    const bool full = argc > 1 && std::strcmp(argv[1], "full") == 0;
    const bool start = argc > 1 && std::strcmp(argv[1], "start") == 0;
    const bool warm = argc > 1 && std::strcmp(argv[1], "warm") == 0;
    const bool phase = argc > 1 && std::strcmp(argv[1], "phase") == 0;
    // The same phases in the window widened for the whole 12-disk board, where every move is seen: for a
    // profiler (valgrind --tool=callgrind --toggle-collect='TMainfrm::btnStarClick*').
    const bool wholePhase = argc > 1 && std::strcmp(argv[1], "wholephase") == 0;
    // The same phases in the window widened for the whole 15-disk board, beside X or on Wayland (QT_QPA_PLATFORM).
    const bool widePhase = argc > 1 && std::strcmp(argv[1], "widephase") == 0;
    // The 15-disk demonstration in the window widened for its whole board, timed as the phases above: beside the
    // floor program under X.
    const bool fullPhase = argc > 1 && std::strcmp(argv[1], "fullphase") == 0;
    // Started as the program starts, under X or on Wayland (QT_QPA_PLATFORM).
    const bool up = argc > 1 && std::strcmp(argv[1], "up") == 0;
    if (!full && !start && !warm && !phase && !wholePhase && !widePhase && !fullPhase && !up) {
        std::fprintf(stderr, "usage: DemoBench full|start|warm|phase|wholephase|widephase|fullphase|up   (DISPLAY or "
                             "WAYLAND_DISPLAY)\n");
        return 2;
    }
    PrepareDisplayConnection();  // as the program does
    QApplication app(argc, argv);
    if (up) {
        Application->Initialize();
        TMainfrm form;
        return WindowUp(form, started);
    }
    TMainfrm form;
    if (!ShowAndWait(form)) {
        std::fprintf(stderr, "DemoBench: the window was never exposed\n");
        return 1;
    }
    if (warm)
        return WarmUp(form);
    if (phase)
        return Phase(form);
    if (wholePhase || widePhase)
        return Resize(form, WholeBoardWidth(wholePhase ? 12 : 15)) ? Phase(form) : 1;
    if (fullPhase)
        return Resize(form, WholeBoardWidth(15)) ? Phase(form, 15) : 1;
    return full ? FullSpeed(form) : StartSpeed(form);
}
