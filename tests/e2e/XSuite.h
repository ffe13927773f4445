// What the cases of one end-to-end suite on X share: a server of its own, this process's connection to it for
// screen shots, and the program's windows found on it with xdotool.
#pragma once

#include <chrono>
#include <QRect>
#include <map>
#include <ostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Processes.h"

class QGuiApplication;
class QImage;

class TXSuite {
public:
    TXSuite();
    ~TXSuite();

    // From SetUpTestSuite: starts the server with one screen (width x height x depth) and points DISPLAY and the
    // toolkit of this process, and of everything it starts, at it. When that fails, Ready() is false and Error()
    // says why.
    void Start(const char* name, const std::string& screen = "1280x800x24");
    // From TearDownTestSuite: the toolkit's connection goes before the server.
    void Stop();
    bool Ready() const { return FApp != nullptr; }
    const std::string& Error() const { return FError; }
    const std::string& Display() const { return FServer->Display(); }

private:
    std::unique_ptr<TXServer> FServer;
    std::unique_ptr<QGuiApplication> FApp;
    std::string FError;
    std::string FName;
    int FArgc = 1;
    char* FArgv[2] = {nullptr, nullptr};
};

// The first window that `xdotool search --onlyvisible` finds with query, waiting while program runs, at most
// timeout; empty when none showed.
std::string WaitForWindow(const std::vector<std::string>& query, TChild& program, std::chrono::milliseconds timeout);

// The menu bar's items on a screen shot, left and right column of each: runs of dark text columns within bar,
// where columns at most gap apart belong to one item.
std::vector<std::pair<int, int>> MenuItems(const QImage& shot, const QRect& bar, int gap);

// X, Y, WIDTH and HEIGHT of a window as xdotool reports them; zeros for a window it does not know.
std::map<std::string, int> WindowGeometry(const std::string& window);

// A window's inside as the X server places it, and the frame the window manager drew around it.
struct TFramedWindow {
    QRect Inside;
    int Left = 0, Right = 0, Top = 0, Bottom = 0;  // _NET_FRAME_EXTENTS
    bool Framed = false;

    QRect Frame() const { return Inside.adjusted(-Left, -Top, Right, Bottom); }
};

std::ostream& operator<<(std::ostream& os, const TFramedWindow& w);

// The window's place (xwininfo) and the frame extents its window manager publishes (xprop).
TFramedWindow Measure(const std::string& window);
