// The program: the application object, the main window and the message loop.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "mainwindow/Main.h"
#include "platform/Application.h"

namespace {

// Without a display Qt aborts with a plugin error; say plainly what is missing instead.
bool DisplayReachable()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform)
        return true;
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

}  // namespace

int main(int argc, char** argv)
{
    if (!DisplayReachable()) {
        std::fprintf(stderr,
                     "RoverOriru: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); run it on a "
                     "desktop session, or start a virtual one with: Xvfb :99 & DISPLAY=:99 RoverOriru\n");
        return 1;
    }
    PrepareDisplayConnection();
    QApplication qt(argc, argv);
    Application->Initialize();
    Application->HelpFile = QStringLiteral("RoverOriru");
    Application->CreateForm(Mainfrm);
    return Application->Run();
}
