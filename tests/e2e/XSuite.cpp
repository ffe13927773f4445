// One X server and toolkit connection per suite, and windows found and measured with xdotool.
#include "XSuite.h"

#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <cstdio>
#include <cstdlib>
#include <sstream>

// Gives a suite its X server and toolkit connection, and turns the text printed by xdotool,
// xwininfo and xprop into window ids, positions and frame extents. Start creates the server before
// the application that connects to it, and Stop takes them down in reverse. The free functions run
// a tool for each question and keep no state between calls.
TXSuite::TXSuite() = default;
TXSuite::~TXSuite() = default;

void TXSuite::Start(const char* name, const std::string& screen)
{
    FServer = std::make_unique<TXServer>();
    // A failed start leaves FApp null, which is what Ready() tests.
    if (!StartSuiteServer(*FServer, FError, screen))
        return;
    FName = name;
    // QGuiApplication needs argc and argv valid for as long as it lives, so they are members and
    // the name is copied.
    FArgv[0] = FName.data();
    FApp = std::make_unique<QGuiApplication>(FArgc, FArgv);
}

void TXSuite::Stop()
{
    FApp.reset();
    FServer.reset();
}

std::string WaitForWindow(const std::vector<std::string>& query, TChild& program, std::chrono::milliseconds timeout)
{
    std::vector<std::string> argv = {"xdotool", "search", "--onlyvisible"};
    argv.insert(argv.end(), query.begin(), query.end());
    std::string found;
    PollUntil(
        [&] {
            // The search also ends once the program has exited, so a crash does not cost the whole
            // timeout.
            found = RunCommand(argv).Output;
            return !found.empty() || !program.Running();
        },
        timeout);
    // xdotool prints one id a line; without a newline, find gives npos and the whole string is
    // kept.
    return found.substr(0, found.find('\n'));
}

std::map<std::string, int> WindowGeometry(const std::string& window)
{
    std::map<std::string, int> g{{"X", 0}, {"Y", 0}, {"WIDTH", 0}, {"HEIGHT", 0}};
    std::istringstream geometry(RunCommand({"xdotool", "getwindowgeometry", "--shell", window}).Output);
    // A line such as WIDTH=351 sets g["WIDTH"] to 351, and lines without an equals sign are
    // skipped.
    for (std::string line; std::getline(geometry, line);)
        if (const auto eq = line.find('='); eq != std::string::npos)
            g[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    return g;
}

std::vector<std::pair<int, int>> MenuItems(const QImage& shot, const QRect& bar, int gap)
{
    std::vector<std::pair<int, int>> items;
    for (int x = bar.left(); x <= bar.right(); ++x) {
        bool ink = false;
        for (int y = bar.top(); y <= bar.bottom() && !ink; ++y)
            ink = qGray(shot.pixel(x, y)) < 100;
        if (!ink)
            continue;
        // With gap 5, dark columns 10 and 15 join into one item, while 10 and 16 make two.
        if (!items.empty() && x - items.back().second <= gap)
            items.back().second = x;
        else
            items.push_back({x, x});
    }
    return items;
}

std::ostream& operator<<(std::ostream& os, const TFramedWindow& w)
{
    const QRect f = w.Frame();
    return os << "inside " << w.Inside.width() << "x" << w.Inside.height() << " at (" << w.Inside.x() << ","
              << w.Inside.y() << "), frame extents " << w.Left << "," << w.Right << "," << w.Top << "," << w.Bottom
              << (w.Framed ? "" : " (none published)") << ", frame " << f.width() << "x" << f.height() << " at ("
              << f.x() << "," << f.y() << ")";
}

namespace {

// The number after `label` in xwininfo's report.
int InfoValue(const std::string& info, const std::string& label)
{
    const std::size_t at = info.find(label);
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + label.size());
}

}  // namespace

TFramedWindow Measure(const std::string& window)
{
    TFramedWindow w;
    const std::string info = RunCommand({"xwininfo", "-id", window}).Output;
    w.Inside = QRect(InfoValue(info, "Absolute upper-left X:"), InfoValue(info, "Absolute upper-left Y:"),
                     InfoValue(info, "Width:"), InfoValue(info, "Height:"));
    // `_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom`
    const std::string extents = RunCommand({"xprop", "-id", window, "_NET_FRAME_EXTENTS"}).Output;
    // Framed needs all four numbers, so a window without the property stays unframed.
    const std::size_t eq = extents.find("= ");
    w.Framed = eq != std::string::npos &&
               std::sscanf(extents.c_str() + eq + 2, "%d, %d, %d, %d", &w.Left, &w.Right, &w.Top, &w.Bottom) == 4;
    return w;
}
