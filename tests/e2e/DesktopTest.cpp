// The built program on the desktops most players use: GNOME's mutter and KDE Plasma's KWin, each as a Wayland
// compositor and as an X11 window manager. Each runs on an Xvfb of the suite's own (the Wayland ones in a window
// there, mutter --nested and KWin's X11 backend), so that xdotool's pointer and keys reach the program as real
// input through the compositor, and the X screen shows what the compositor shows. Window places come from the
// window manager's properties under X, from KWin's own scripting, and for mutter under Wayland, which offers
// neither, from the screen and from the program's protocol log.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPixmap>
#include <QRasterWindow>
#include <QRect>
#include <QScreen>
#include <QString>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

#include "Processes.h"
#include "ProtocolLog.h"
#include "ScaledBoard.h"
#include "TitleBar.h"
#include "XSuite.h"

namespace {

using namespace std::chrono_literals;

const char* const Title = "汉诺塔益智游戏(简洁版)";
const char* const TitlePattern = "^汉诺塔益智游戏\\(简洁版\\)$";
const char* const AboutTitle = "关于";
constexpr int SurfaceHeight = 337;
// The main window's smallest inside: the board for three pegs of five disks beside the side panel.
constexpr int MinimumWidth = 504 + 216;
const QSize AboutSize(351, 308);

enum class TKind { MutterWayland, MutterX11, KWinWayland, KWinX11 };

struct TDesktop {
    const char* Name;
    TKind Kind;
};

const TDesktop Desktops[] = {
    {"MutterWayland", TKind::MutterWayland},
    {"MutterX11", TKind::MutterX11},
    {"KWinWayland", TKind::KWinWayland},
    {"KWinX11", TKind::KWinX11},
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class Desktop : public ::testing::TestWithParam<TDesktop> {
protected:
    static void SetUpTestSuite()
    {
        ClearLocaleEnvironment();
        FSuite.Start("desktop_e2e_tests");
    }
    static void TearDownTestSuite() { FSuite.Stop(); }

    void SetUp() override
    {
        ASSERT_TRUE(FSuite.Ready()) << "no X server for the test: " << FSuite.Error();
        K = GetParam().Kind;
        char dir[] = "/tmp/roveroriru-desktop-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr) << std::strerror(errno);
        FDir = dir;
        chmod(dir, 0700);
        // Settings the program makes for itself: none may come from here.
        unsetenv("QT_WAYLAND_FRAME_CALLBACK_TIMEOUT");
        unsetenv("QT_WAYLAND_DISABLE_WINDOWDECORATION");
        unsetenv("QT_XCB_NO_MITSHM");
        ASSERT_NO_FATAL_FAILURE(StartBus());
        ASSERT_NO_FATAL_FAILURE(StartCompositor());
        ASSERT_NO_FATAL_FAILURE(StartProgram());
    }

    void TearDown() override
    {
        FProgram.Stop();
        FCompositor.Stop();
        FBus.Stop();
        if (HasFailure() && !FDir.empty()) {
            std::cerr << "compositor's log:\n" << ReadFile(FDir + "/compositor.log").substr(0, 4000) << "\n";
            // The program's own messages (a sanitizer's report among them), without its protocol log's lines.
            std::istringstream log(ReadFile(FDir + "/program.log"));
            std::string messages;
            for (std::string line; std::getline(log, line);)
                if (line.rfind("[", 0) != 0)
                    messages += line + "\n";
            std::cerr << "program's messages:\n" << messages.substr(messages.size() > 8000 ? messages.size() - 8000 : 0);
        }
        RunCommand({"rm", "-rf", "--one-file-system", FDir});
    }

    bool Wayland() const { return K == TKind::MutterWayland || K == TKind::KWinWayland; }
    bool KWin() const { return K == TKind::KWinWayland || K == TKind::KWinX11; }

    // mutter and KWin take their settings and KWin its scripts over a session bus, one of the test's own.
    void StartBus()
    {
        const std::string socket = FDir + "/bus";
        // A bus that starts no services: KWin asks for the desktop portal too, and the windows' places need none.
        std::string error;
        ASSERT_TRUE(FBus.Start(SessionBusCommand(FDir, socket), error))
            << error << " (make test installs dbus)";
        struct stat st {};
        ASSERT_TRUE(PollUntil([&] { return stat(socket.c_str(), &st) == 0 || !FBus.Running(); }, 10s) &&
                    FBus.Running())
            << "the session bus did not start";
        setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socket).c_str(), 1);
    }

    void StartCompositor()
    {
        const std::string log = FDir + "/compositor.log";
        std::vector<std::string> argv{"env", "-u", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR=" + FDir};
        std::string program;
        switch (K) {
        case TKind::MutterWayland:
            // The nested output fills the X screen; no Xwayland, so every window is a Wayland one.
            argv.push_back("MUTTER_DEBUG_DUMMY_MODE_SPECS=1280x800");
            program = "exec mutter --nested --wayland --no-x11 --wayland-display=wayland-e2e";
            break;
        case TKind::MutterX11: program = "exec mutter --x11 --replace"; break;
        case TKind::KWinWayland: {
            // KWin draws in memory (no GL on Xvfb). Its installed binary carries a file capability, which some
            // sandboxes refuse to run; a plain copy, of the same name (KWin looks for it), runs everywhere.
            argv.push_back("KWIN_COMPOSE=Q");
            std::string kwin = "kwin_wayland";
            if (RunCommand({"kwin_wayland", "--version"}).ExitCode != 0) {
                mkdir((FDir + "/kwin").c_str(), 0700);
                const std::string path = RunCommand({"sh", "-c", "command -v kwin_wayland"}).Output;
                ASSERT_EQ(RunCommand({"cp", path.substr(0, path.find('\n')), FDir + "/kwin/kwin_wayland"}).ExitCode, 0)
                    << "kwin_wayland is needed: make test installs it";
                kwin = FDir + "/kwin/kwin_wayland";
            }
            program = "exec " + kwin +
                      " --x11-display \"$DISPLAY\" --width 1280 --height 800 --socket wayland-e2e --no-lockscreen"
                      " --no-global-shortcuts";
            break;
        }
        case TKind::KWinX11:
            // Without compositing: KWin 6 composites X only with GL, which Xvfb lacks.
            argv.push_back("KWIN_COMPOSE=N");
            program = "exec kwin_x11 --replace";
            break;
        }
        // KWin's scripts print into its log. Its settings are the test's own: Alt with the right button resizes a
        // window (KWin 6 would take Meta, which xdotool's X server may not map).
        argv.push_back("QT_LOGGING_RULES=kwin_scripting=true");
        mkdir((FDir + "/config").c_str(), 0700);
        argv.push_back("XDG_CONFIG_HOME=" + FDir + "/config");
        if (KWin()) {
            std::ofstream(FDir + "/config/kwinrc") << "[MouseBindings]\nCommandAllKey=Alt\nCommandAll3=Resize\n";
        } else {
            // mutter's settings from a file of the test's own, without animations: alone, without GNOME Shell, mutter
            // animates windows with effects of its own, which on a loaded machine may stop half-way and leave a window
            // half drawn on the screen.
            mkdir((FDir + "/config/glib-2.0").c_str(), 0700);
            mkdir((FDir + "/config/glib-2.0/settings").c_str(), 0700);
            std::ofstream(FDir + "/config/glib-2.0/settings/keyfile")
                << "[org/gnome/desktop/interface]\nenable-animations=false\n";
            argv.push_back("GSETTINGS_BACKEND=keyfile");
        }
        argv.insert(argv.end(), {"sh", "-c", program + " >\"$0\" 2>&1", log});
        std::string error;
        ASSERT_TRUE(FCompositor.Start(argv, error)) << error;
        if (Wayland()) {
            const std::string socket = FDir + "/wayland-e2e";
            struct stat st {};
            ASSERT_TRUE(PollUntil([&] { return stat(socket.c_str(), &st) == 0 || !FCompositor.Running(); }, 20s) &&
                        FCompositor.Running())
                << GetParam().Name << " made no Wayland socket (make test installs it)";
        } else {
            // A window manager announces itself on the root window once it manages the screen.
            ASSERT_TRUE(PollUntil(
                [&] {
                    return RunCommand({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).Output.find("window id") !=
                               std::string::npos ||
                           !FCompositor.Running();
                },
                20s) &&
                        FCompositor.Running())
                << GetParam().Name << " did not take over the screen (make test installs it)";
        }
    }

    void StartProgram()
    {
        // The test's own opener of links, first in the program's PATH: it notes the environment
        // that the program hands on.
        mkdir((FDir + "/bin").c_str(), 0700);
        {
            std::ofstream opener(FDir + "/bin/xdg-open");
            opener << "#!/bin/sh\n{ echo \"opened $1\"; env; } >\"" << FDir << "/opened\"\n";
        }
        chmod((FDir + "/bin/xdg-open").c_str(), 0700);
        std::vector<std::string> argv{"env", "PATH=" + FDir + "/bin:" + std::getenv("PATH")};
        if (Wayland()) {
            argv.insert(argv.end(), {"XDG_RUNTIME_DIR=" + FDir, "WAYLAND_DISPLAY=wayland-e2e", "QT_QPA_PLATFORM=wayland"});
            // The session's desktop, which a toolkit may choose its title bar by.
            argv.push_back(std::string("XDG_CURRENT_DESKTOP=") + (KWin() ? "KDE" : "GNOME"));
            // KDE's platform theme, where it is installed (Plasma 6), opens a GL context at every program's start to
            // try Qt Quick, unless Plasma's own renderer setting says software. That probe is the desktop's, not the
            // game's, and would hide whether the game itself loads GL; so the program reads the test's settings.
            if (KWin()) {
                std::ofstream(FDir + "/config/kdeglobals") << "[QtQuickRendererSettings]\nSceneGraphBackend=software\n";
                argv.push_back("XDG_CONFIG_HOME=" + FDir + "/config");
            }
            // mutter tells nobody what its windows are; the program's own log of its requests does, and on both
            // desktops it tells whether the board is on a surface of its own.
            argv.push_back("WAYLAND_DEBUG=client");
        }
        argv.insert(argv.end(), {"sh", "-c", "exec \"$0\" 2>\"$1\"", ROVERORIRU_PROGRAM, FDir + "/program.log"});
        std::string error;
        ASSERT_TRUE(FProgram.Start(argv, error)) << error;

        // mutter 43 as an X11 compositor now and then never puts a new window's first picture on the screen when
        // the program draws it late, as a sanitizer build on a loaded two-core machine does: the screen keeps the
        // window black inside its frame, while the window itself holds the whole picture, and whatever makes
        // mutter redraw that part of the screen shows it. A window of the test's own then passes over the screen once, as another window
        // would for a player, and that is told; a program that has drawn nothing still shows nothing after it.
        // On Wayland the board shows from a surface of its own, which may reach the screen before the window
        // round it has its first size; the window counts as shown once board and inside stand still between shots.
        QImage shot;
        QRect last;
        bool passedOver = false;
        const auto started = std::chrono::steady_clock::now();
        const bool shown = PollUntil(
            [&] {
                shot = Shot();
                TScaledBoard board(shot, 1);
                if (!board.Locate()) {
                    last = QRect();
                    if (!Wayland() && !passedOver && std::chrono::steady_clock::now() - started > 15s &&
                        !RunCommand({"xdotool", "search", "--onlyvisible", "--name", TitlePattern}).Output.empty()) {
                        passedOver = true;
                        std::cout << "[ " << GetParam().Name
                                  << " ] the window was mapped but the screen showed no board after 15 s; a window"
                                     " passes over it\n";
                        PassOver();
                    }
                    return !FProgram.Running();
                }
                FSurface = QPoint(board.Left(), board.Top());
                const QRect now = Client(shot);
                const bool still = now == last;
                last = now;
                return still;
            },
            60s, 200ms);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        if (took > 10s)
            std::cout << "[ " << GetParam().Name << " ] the board showed after " << took.count() << " ms\n";
        if (!shown) {
            const std::string mapped = RunCommand({"xdotool", "search", "--onlyvisible", "--name", TitlePattern}).Output;
            FAIL() << "the board never showed on " << GetParam().Name << "; the program's mapped windows:\n"
                   << mapped << "--\n"
                   << (mapped.empty() ? std::string()
                                      : RunCommand({"xwininfo", "-id", mapped.substr(0, mapped.find('\n'))}).Output);
        }
        ASSERT_TRUE(FProgram.Running()) << "the program ended: " << ReadFile(FDir + "/program.log").substr(0, 2000);
        if (Wayland()) {
            const TOwnSurfaceLog own = ReadOwnSurfaceLog(ReadFile(FDir + "/program.log"));
            ASSERT_EQ(own.Made, 1) << "the board is not on a subsurface of its own on " << GetParam().Name;
            EXPECT_TRUE(own.ShowsNow) << "the board's own surface does not show the board";
        } else {
            FWindow = WaitForWindow({"--name", TitlePattern}, FProgram, 10s);
            ASSERT_FALSE(FWindow.empty()) << "no window titled " << Title;
            // A window manager may keep a new window from the keyboard until it is clicked, as a player does
            // (on the bare board, where a click does nothing).
            const std::string id = std::to_string(std::stoul(FWindow));
            const auto active = [&] {
                const std::string window = RunCommand({"xdotool", "getactivewindow"}).Output;
                return window.substr(0, window.find('\n')) == id;
            };
            ASSERT_TRUE(PollUntil(
                [&] {
                    ClickAt(300, 100);
                    return PollUntil(active, 300ms);
                },
                10s, 200ms))
                << "the window manager never made the main window active";
        }
    }

    // A plain window over the whole screen for a moment, above every other (no window manager places it), then
    // gone again: what the screen showed under it is drawn anew.
    static void PassOver()
    {
        class TCover : public QRasterWindow {
        protected:
            void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(), size()), Qt::white); }
        } cover;
        cover.setFlags(Qt::BypassWindowManagerHint | Qt::FramelessWindowHint);
        cover.setGeometry(QGuiApplication::primaryScreen()->geometry());
        cover.show();
        PollUntil(
            [&] {
                QCoreApplication::processEvents();
                return cover.isExposed();
            },
            5s);
        const auto shown = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - shown < 300ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        cover.hide();
        QCoreApplication::processEvents();
    }

    static QImage Shot()
    {
        return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    }

    void ClickAtScreen(int x, int y) const
    {
        Xdo({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
        Xdo({"click", "1"});
    }
    // A point of the drawing surface, in its own coordinates.
    void ClickAt(int x, int y) const { ClickAtScreen(FSurface.x() + x, FSurface.y() + y); }
    QRgb At(const QImage& shot, int x, int y) const { return shot.pixel(FSurface.x() + x, FSurface.y() + y); }

    // The window's inside below the menu bar as the screen shows it: the board is drawn with a black edge all
    // round, and the side panel beside it is as wide as designed.
    QSize ClientSize(const QImage& shot) const
    {
        const int row = FSurface.y() + 150;
        int right = FSurface.x() + 100;
        while (right + 1 < shot.width() && shot.pixel(right, row) != Black)
            ++right;
        const int column = FSurface.x() + 5;
        int bottom = FSurface.y() + 100;
        while (bottom + 1 < shot.height() && shot.pixel(column, bottom) != Black)
            ++bottom;
        return QSize(right + 1 - FSurface.x() + 216, bottom + 1 - FSurface.y());
    }
    QRect Client(const QImage& shot) const { return QRect(FSurface, ClientSize(shot)); }

    // The menu bar's items on the screen: 0 is About, 1 is Exit.
    QPoint MenuItem(std::size_t index) const
    {
        // The menu bar's text lies in the rows just above the board.
        const QRect bar(FSurface.x(), FSurface.y() - 15, 200, 12);
        const auto items = MenuItems(Shot(), bar, 5);
        EXPECT_EQ(items.size(), 2u) << "the menu bar should show two items";
        if (items.size() != 2)
            return {};
        return QPoint((items[index].first + items[index].second) / 2, bar.center().y());
    }

    // The About box's inside on the screen, found by its text box: 294 x 129 with a black edge, at (19, 136);
    // an empty rectangle when it is not shown.
    static QRect AboutOnScreen(const QImage& shot)
    {
        for (int y = 0; y + 129 <= shot.height(); ++y)
            for (int x = 0; x + 294 <= shot.width(); ++x) {
                if (shot.pixel(x, y) != Black || shot.pixel(x + 293, y) != Black ||
                    shot.pixel(x, y + 128) != Black || shot.pixel(x + 293, y + 128) != Black)
                    continue;
                bool edge = true;
                for (int i = 0; i < 294 && edge; ++i)
                    edge = shot.pixel(x + i, y) == Black && shot.pixel(x + i, y + 128) == Black;
                for (int j = 0; j < 129 && edge; ++j)
                    edge = shot.pixel(x, y + j) == Black && shot.pixel(x + 293, y + j) == Black;
                if (edge && shot.pixel(x + 1, y + 1) != Black)
                    return QRect(QPoint(x - 19, y - 136), AboutSize);
            }
        return {};
    }

    // The About box's inside once the screen has settled on it: two looks 300 ms apart find it at the same place
    // (a window coming or going may be seen half drawn in between); empty when that never happens within 10 s.
    static QRect SettledAbout()
    {
        QRect last;
        bool settled = PollUntil(
            [&] {
                const QRect now = AboutOnScreen(Shot());
                const bool same = !now.isEmpty() && now == last;
                last = now;
                return same;
            },
            10s, 300ms);
        return settled ? last : QRect();
    }
    // Whether the About box is gone from the screen for good: six looks in a row over 1.5 s miss it.
    static bool AboutGone()
    {
        int missing = 0;
        return PollUntil(
            [&] {
                missing = AboutOnScreen(Shot()).isEmpty() ? missing + 1 : 0;
                return missing >= 6;
            },
            10s, 300ms);
    }

    // A place's middle on the screen: 0 close, 1 maximise, 2 minimise.
    static QPoint TitleBarButton(const QRect& inside, int place)
    {
        return QPoint(inside.right() + 3 - 8 - 9 - place * 23, inside.y() - 15);
    }

    // Runs a script in KWin and answers what it printed, one JSON object a line. KWin runs scripts it loaded
    // when asked to start them.
    std::vector<QJsonObject> KWinScript(const std::string& body)
    {
        const std::string name = "roveroriru" + std::to_string(++FScripts);
        const std::string path = FDir + "/" + name + ".js";
        {
            std::ofstream script(path);
            script << "const windows = workspace.windowList ? workspace.windowList() : workspace.clientList();\n"
                   << "function report(w) { const g = w.frameGeometry; print('" << name
                   << " ' + JSON.stringify({caption: w.caption, appId: w.desktopFileName, frame: [g.x, g.y, "
                      "g.width, g.height], minimizable: w.minimizable, maximizable: w.maximizable, minimized: "
                      "w.minimized, transient: w.transient})); }\n"
                   << body << "\nprint('" << name << " end');\n";
        }
        const std::string log = FDir + "/compositor.log";
        std::vector<QJsonObject> printed;
        const auto gdbus = [](const std::string& method, const std::vector<std::string>& args) {
            std::vector<std::string> argv{"gdbus", "call", "--session", "--dest", "org.kde.KWin", "--object-path",
                                          "/Scripting", "--method", "org.kde.kwin.Scripting." + method};
            argv.insert(argv.end(), args.begin(), args.end());
            return RunCommand(argv);
        };
        EXPECT_EQ(gdbus("loadScript", {path, name}).ExitCode, 0) << "KWin took no script (gdbus: libglib2.0-bin)";
        EXPECT_EQ(gdbus("start", {}).ExitCode, 0);
        const bool ended = PollUntil([&] { return ReadFile(log).find("js: " + name + " end") != std::string::npos; }, 5s);
        EXPECT_TRUE(ended) << "the script printed nothing";
        std::istringstream lines(ReadFile(log));
        for (std::string line; std::getline(lines, line);)
            if (const auto at = line.find("js: " + name + " {"); at != std::string::npos)
                printed.push_back(
                    QJsonDocument::fromJson(QByteArray::fromStdString(line.substr(at + 5 + name.size()))).object());
        gdbus("unloadScript", {name});
        return printed;
    }
    QJsonObject KWinWindow(const char* title)
    {
        for (const QJsonObject& w : KWinScript("windows.forEach(report);"))
            if (w.value("caption").toString() == QString::fromUtf8(title))
                return w;
        return {};
    }
    static QRect Frame(const QJsonObject& w)
    {
        const auto f = w.value("frame").toVariant().toList();
        return f.size() == 4 ? QRect(f[0].toInt(), f[1].toInt(), f[2].toInt(), f[3].toInt()) : QRect();
    }

    // The program's requests of its toplevel windows from its protocol log (mutter under Wayland), by the
    // window's title: the text of every request made of it. The log names an object interface@id, or since
    // Wayland 1.23 interface#id.
    std::string RequestsOf(const char* title) const
    {
        const std::string log = ReadFile(FDir + "/program.log");
        const auto at = log.find(".set_title(\"" + std::string(title) + "\")");
        if (at == std::string::npos)
            return {};
        const auto start = log.rfind("xdg_toplevel", at);
        if (start == std::string::npos)
            return {};
        const std::string object = log.substr(start, at - start) + ".";
        std::string requests;
        for (std::size_t p = log.find(object); p != std::string::npos; p = log.find(object, p + 1))
            requests += log.substr(p, log.find('\n', p) - p) + "\n";
        return requests;
    }

    // Whether the About box is on the screen now, by the desktop's own account where it gives one.
    bool AboutShown()
    {
        switch (K) {
        case TKind::KWinWayland: {
            const QJsonObject about = KWinWindow(AboutTitle);
            return !about.isEmpty() && !about.value("minimized").toBool();
        }
        case TKind::MutterWayland: return !AboutOnScreen(Shot()).isEmpty();
        default:
            return !RunCommand({"xdotool", "search", "--onlyvisible", "--name", "^关于$"}).Output.empty();
        }
    }

    void ExitThroughMenu()
    {
        const QPoint exit = MenuItem(1);
        ClickAtScreen(exit.x(), exit.y());
        int status = 0;
        ASSERT_TRUE(FProgram.WaitExit(10s, status))
            << "the program still runs 10 s after Exit in the menu; its threads:" << FProgram.Threads();
        ASSERT_TRUE(WIFEXITED(status)) << "the program ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }

    // linked: a library that another one loaded here links with, not loaded for GL.
    void ExpectNoGlMapped(const std::string& linked = std::string())
    {
        std::string list;
        for (const std::string& path : GlLibrariesMapped(FProgram.Pid()))
            if (linked.empty() || path.find(linked) == std::string::npos)
                list += "\n  " + path;
        EXPECT_TRUE(list.empty()) << "GL libraries mapped into the program:" << list;
    }

    static TXSuite FSuite;
    TKind K = TKind::MutterWayland;
    std::string FDir;
    TChild FBus, FCompositor, FProgram;
    std::string FWindow;  // under X
    QPoint FSurface;
    int FScripts = 0;
};

TXSuite Desktop::FSuite;

TEST_P(Desktop, WindowShowsItsTitleAndAppIdAndKeepsItsMinimumSize)
{
    const QString entry = QFileInfo(ROVERORIRU_DESKTOP_ENTRY).completeBaseName();
    const QRect client = Client(Shot());
    EXPECT_EQ(client.size(), QSize(746, SurfaceHeight)) << "the design size";
    std::cout << "[ " << GetParam().Name << " ] main window below its menu bar " << client.width() << "x"
              << client.height() << " at (" << client.x() << "," << client.y() << ")\n";

    // Title, and the name docks and task switchers find the menu entry by: the app id under Wayland, the window
    // class (the entry's StartupWMClass) under X.
    switch (K) {
    case TKind::KWinWayland: {
        const QJsonObject w = KWinWindow(Title);
        ASSERT_FALSE(w.isEmpty()) << "KWin knows no window titled " << Title;
        EXPECT_EQ(w.value("appId").toString(), entry);
        ExpectNoGlMapped();
        break;
    }
    case TKind::MutterWayland: {
        const std::string requests = RequestsOf(Title);
        ASSERT_FALSE(requests.empty()) << "no window was given the title " << Title;
        EXPECT_NE(requests.find(".set_app_id(\"" + entry.toStdString() + "\")"), std::string::npos) << requests;
        // mutter leaves the frame to the window, which the toolkit draws in shared memory without GL. On GNOME
        // the toolkit loads its GTK platform theme, and GTK links with Wayland's small EGL window library.
        ExpectNoGlMapped("/libwayland-egl.so");
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
        {
            // The main window's title bar offers all three buttons. Its inside's top is found by the close
            // glyph's crossing, 15 pixels below the bar's top, above the menu bar's empty right end.
            const QImage shot = Shot();
            const int crossing = TitleBarCloseCrossing(shot, client.right(), FSurface.y() - 3);
            const auto glyphs = TitleBarGlyphs(shot, client.right(), crossing + 15);
            std::cout << "[ " << GetParam().Name << " ] main window's title bar, pixels of close, maximise, minimise: "
                      << glyphs[0] << ", " << glyphs[1] << ", " << glyphs[2] << "\n";
            for (const int pixels : glyphs)
                EXPECT_GE(pixels, 10) << "a button is missing from the main window's title bar";
            // Its maximise button maximises it, and again restores it.
            const auto countOf = [&](const char* request) {
                const std::string all = RequestsOf(Title);
                std::size_t n = 0;
                for (std::size_t p = all.find(request); p != std::string::npos; p = all.find(request, p + 1))
                    ++n;
                return n;
            };
            // Maximised, the window's frame fills the 1280 pixels wide screen and its title bar lies along the top.
            const QPoint maximise(client.right() + 3 - 8 - 9 - 23, crossing);
            const QPoint restore(1280 - 1 - 8 - 9 - 23, 15);
            const std::pair<const char*, QPoint> clicks[] = {{".set_maximized()", maximise},
                                                              {".unset_maximized()", restore}};
            for (const auto& [request, at] : clicks) {
                ClickAtScreen(at.x(), at.y());
                EXPECT_TRUE(PollUntil([&] { return countOf(request) == 1; }, 5s, 100ms))
                    << "no " << request << " after a click on the maximise button";
                // mutter shows the new frame some time after the request, and nothing the test can read says
                // when; the next click needs the button where the new frame puts it.
                std::this_thread::sleep_for(500ms);
            }
            EXPECT_TRUE(PollUntil([&] { return Client(Shot()) == client; }, 5s, 200ms))
                << "the main window did not come back to its place and size";
        }
#endif
        break;
    }
    default: {
        const std::string wmClass = RunCommand({"xprop", "-id", FWindow, "WM_CLASS"}).Output;
        EXPECT_NE(wmClass.find("\"RoverOriru\""), std::string::npos) << wmClass;
        EXPECT_NE(ReadFile(ROVERORIRU_DESKTOP_ENTRY).find("StartupWMClass=RoverOriru\n"), std::string::npos);
        // Under X the window opens at its designed place, frame included.
        EXPECT_EQ(Measure(FWindow).Frame().topLeft(), QPoint(304, 174)) << Measure(FWindow);
    }
    }

    // Shrunk far below its minimum as a player would, by the window manager's own means: the window stays at
    // its minimum.
    switch (K) {
    case TKind::MutterWayland:
        // The bottom right corner of the title bar's frame, which the toolkit draws here, 3 pixels wide.
        Xdo({"mousemove", "--sync", std::to_string(client.right() + 2), std::to_string(client.bottom() + 2)});
        Xdo({"mousedown", "1"});
        Xdo({"mousemove", "--sync", std::to_string(client.x() + 150), std::to_string(client.y() + 60)});
        // Held a moment at its end, as a player's drag is: the compositor takes a resize's pointer on its own
        // frames, which say nothing to the test.
        std::this_thread::sleep_for(300ms);
        Xdo({"mouseup", "1"});
        break;
    case TKind::KWinWayland:
        // KWin's own resize: Alt with the right button pressed near the bottom right corner, dragged up left.
        Xdo({"mousemove", "--sync", std::to_string(client.right() - 20), std::to_string(client.bottom() - 20)});
        Xdo({"keydown", "alt"});
        Xdo({"mousedown", "3"});
        Xdo({"mousemove", "--sync", std::to_string(client.x() + 150), std::to_string(client.y() + 60)});
        std::this_thread::sleep_for(300ms);  // held, as above
        Xdo({"mouseup", "3"});
        Xdo({"keyup", "alt"});
        break;
    default:
        Xdo({"windowsize", FWindow, "150", "60"});
        break;
    }
    const QSize minimum(MinimumWidth, SurfaceHeight);
    QSize now;
    EXPECT_TRUE(PollUntil(
        [&] {
            now = ClientSize(Shot());
            return now == minimum;
        },
        5s, 200ms))
        << "the inside is " << now.width() << "x" << now.height() << ", its minimum " << minimum.width() << "x"
        << minimum.height();
    if (!Wayland()) {
        EXPECT_EQ(Measure(FWindow).Inside.width(), MinimumWidth) << Measure(FWindow);
    }
    // Whether it stays: a change that does not come has no moment to wait for, so the test gives it half a second.
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(ClientSize(Shot()), minimum) << "the window did not stay at its minimum";
    ExitThroughMenu();
}

TEST_P(Desktop, AboutChosenDuringADemonstrationOpensAfterItAndCannotBeLeftMinimised)
{
    const QImage start = Shot();
    const QRect client = Client(start);
    const QRgb face = At(start, 300, 100);
    // A game of three disks, and a slow demonstration of it (400 ms a move, seven moves).
    ClickAt(672, 136);
    Xdo({"key", "End", "BackSpace", "BackSpace", "BackSpace"});
    Xdo({"type", "3"});
    Xdo({"key", "Return"});
    ASSERT_TRUE(PollUntil([&] { return At(Shot(), 80, 268) == Green; }, 5s, 100ms))
        << "Enter in the count field did not start a three-disk game";
    ClickAt(672, 253);
    Xdo({"key", "End", "BackSpace", "BackSpace", "BackSpace"});
    Xdo({"type", "400"});
    const QPoint about = MenuItem(0);
    const std::size_t demonstration = ReadFile(FDir + "/program.log").size();
    ClickAt(671, 278);

    // About is chosen while the demonstration runs: a disk is carried or lies on Z, and X is not yet bare.
    ASSERT_TRUE(PollUntil(
        [&] {
            const QImage s = Shot();
            return At(s, 80, 268) != Green && At(s, 80, 286) == Green;
        },
        5s, 50ms))
        << "the demonstration did not start";
    ClickAtScreen(about.x(), about.y());
    ASSERT_TRUE(PollUntil([&] { return AboutShown(); }, 15s, 200ms)) << "the About box never opened";
    // It opened once the demonstration had moved every disk off X, long after the click (the box may cover Y
    // and Z): X's pole stands bare. A loaded compositor may show the box a moment before the main window's last
    // frames; a box opened in the middle of the demonstration would hold it, and X would stay as it is.
    QImage shot;
    EXPECT_TRUE(PollUntil(
        [&] {
            shot = Shot();
            return At(shot, 80, 286) == Black && At(shot, 70, 286) == face;
        },
        3s, 100ms))
        << "a disk is left on X while the About box is open: " << Describe(At(shot, 80, 286)) << " on the pole, "
        << Describe(At(shot, 70, 286)) << " beside it";
    if (Wayland()) {
        // Seven moves of three phases, each a commit of the board's own surface; the main window's turn from active
        // to inactive as the box opens may repaint the board once more (mutter's does).
        const TOwnSurfaceLog own = ReadOwnSurfaceLog(ReadFile(FDir + "/program.log"), demonstration);
        std::cout << "[ " << GetParam().Name << " ] pictures on the board's own surface from the demonstration's start: "
                  << own.Shown << "\n";
        EXPECT_GE(own.Shown, 21) << "phases of the demonstration went the toolkit's way";
        EXPECT_LE(own.Shown, 22) << "more pictures than phases";
        EXPECT_EQ(own.Hidden, 0) << "the board's own surface was taken off";
        EXPECT_EQ(own.Made, 0) << "a new subsurface was made";
    }

    // Where the box is, and what the desktop offers to do with it.
    QRect box;
    switch (K) {
    case TKind::KWinWayland:
    case TKind::KWinX11: {
        const QJsonObject w = KWinWindow(AboutTitle);
        // KWin offers to minimise a modal dialog (with its main window, under X): the box must then come back,
        // as checked below.
        EXPECT_FALSE(w.value("maximizable").toBool(true)) << "KWin offers to maximise the About box";
        std::cout << "[ " << GetParam().Name << " ] About box minimisable: " << w.value("minimizable").toBool()
                  << "\n";
        EXPECT_TRUE(w.value("transient").toBool()) << "KWin does not know the box as the main window's dialog";
        box = Frame(w);
        std::cout << "[ " << GetParam().Name << " ] About frame " << box.width() << "x" << box.height() << " at ("
                  << box.x() << "," << box.y() << "), main window frame at " << Frame(KWinWindow(Title)).x() << ","
                  << Frame(KWinWindow(Title)).y() << "\n";
        if (K == TKind::KWinWayland) {
            // KWin puts a dialog over the middle of its main window.
            const QRect main = Frame(KWinWindow(Title));
            EXPECT_LE((box.center() - main.center()).manhattanLength(), 2)
                << "the About box is not centred over the main window";
            break;
        }
        [[fallthrough]];
    }
    default:
        if (!Wayland()) {
            const std::string dialog = WaitForWindow({"--name", "^关于$"}, FProgram, 5s);
            const TFramedWindow framed = Measure(dialog);
            const QRect f = framed.Frame();
            std::cout << "[ " << GetParam().Name << " ] About: " << framed << "\n";
            EXPECT_LE(std::abs(2 * f.x() + f.width() - 1280), 2) << "not centred on the screen: " << framed;
            EXPECT_LE(std::abs(2 * f.y() + f.height() - 800), 2) << "not centred on the screen: " << framed;
            EXPECT_EQ(framed.Inside.size(), AboutSize);
            const std::string actions = RunCommand({"xprop", "-id", dialog, "_NET_WM_ALLOWED_ACTIONS"}).Output;
            EXPECT_NE(actions.find("_NET_WM_ACTION_CLOSE"), std::string::npos) << actions;
            for (const char* action : {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"})
                EXPECT_EQ(actions.find(action), std::string::npos) << action << " in " << actions;
            std::cout << "[ " << GetParam().Name << " ] " << actions;
            box = framed.Inside;
        } else {
            box = SettledAbout();
            const std::string requests = RequestsOf(AboutTitle);
            EXPECT_NE(requests.find(".set_parent(xdg_toplevel"), std::string::npos)
                << "the box is not announced as the main window's dialog:\n" << requests;
            std::cout << "[ " << GetParam().Name << " ] About inside at (" << box.x() << "," << box.y()
                      << "), main window inside at (" << client.x() << "," << client.y() << ")"
                      << (ReadFile(FDir + "/program.log").find(".set_modal()") != std::string::npos
                              ? ", made modal through xdg-dialog"
                              : "") << "\n";
        }
    }
    ASSERT_FALSE(box.isEmpty());

    if (KWin())
        ExpectNoGlMapped();

    // The home page's link starts the desktop's opener, without the settings the program made for itself.
    const QRect inside = K == TKind::MutterWayland || !Wayland() ? box : AboutOnScreen(Shot());
    ClickAtScreen(inside.x() + 110, inside.y() + 95);
    ASSERT_TRUE(PollUntil([&] { return !ReadFile(FDir + "/opened").empty(); }, 10s)) << "the link started nothing";
    const std::string opened = ReadFile(FDir + "/opened");
    EXPECT_EQ(opened.rfind("opened https://roveroriru.example.org/\n", 0), 0u) << opened.substr(0, 200);
    EXPECT_EQ(opened.find("QT_WAYLAND_"), std::string::npos) << opened;
    EXPECT_EQ(opened.find("QT_XCB_NO_MITSHM"), std::string::npos) << opened;

    // Minimised by the desktop's own means, the box comes back once the player turns to the main window.
    switch (K) {
    case TKind::KWinWayland:
        KWinScript(std::string("windows.filter(w => w.caption == '") + AboutTitle + "').forEach(w => { w.minimized = true; });");
        break;
    case TKind::MutterWayland: {
        // The box goes without Qt's frame and draws a bar of its own, 30 pixels high, with a 1 pixel border round
        // both: close alone, where Qt's bar had maximise and minimise the bar is bare, and a click there does
        // nothing, as a double click on the bar does not.
        const QImage shot = Shot();
        const QRgb border = shot.pixel(box.x() - 1, box.y() + 100);
        std::cout << "[ " << GetParam().Name << " ] About box's border " << Describe(border) << ", face "
                  << Describe(shot.pixel(box.x() + 100, box.y() - 20)) << "\n";
        for (const QPoint p : {QPoint(box.right() + 1, box.y() + 100), QPoint(box.x() + 100, box.bottom() + 1),
                               QPoint(box.x() + 100, box.y() - 31)})
            EXPECT_EQ(Describe(shot.pixel(p)), Describe(border)) << "no border at " << p.x() << "," << p.y();
        EXPECT_NE(Describe(shot.pixel(box.x() + 100, box.y() - 20)), Describe(border)) << "no bar above the inside";
        const auto glyphs = TitleBarGlyphs(shot, box.right(), box.y());
        std::cout << "[ " << GetParam().Name << " ] About box's title bar, pixels of close, maximise, minimise: "
                  << glyphs[0] << ", " << glyphs[1] << ", " << glyphs[2] << "\n";
        EXPECT_GE(glyphs[0], 10) << "no close button";
        EXPECT_EQ(glyphs[1], 0) << "something drawn where maximise was";
        EXPECT_EQ(glyphs[2], 0) << "something drawn where minimise was";
        for (const int place : {2, 1}) {
            const QPoint at = TitleBarButton(box, place);
            ClickAtScreen(at.x(), at.y());
            // A click that is to do nothing: half a second for a change that must not come.
            std::this_thread::sleep_for(500ms);
            EXPECT_EQ(SettledAbout(), box) << "a click at the title bar's place " << place << " moved, resized or hid it";
        }
        Xdo({"mousemove", "--sync", std::to_string(box.x() + 150), std::to_string(box.y() - 15)});
        Xdo({"click", "--repeat", "2", "--delay", "80", "1"});
        std::this_thread::sleep_for(500ms);  // likewise
        EXPECT_EQ(SettledAbout(), box) << "a double click on the title bar moved or resized the About box";
        const std::string requests = RequestsOf(AboutTitle);
        for (const char* request : {".set_minimized()", ".set_maximized()"})
            EXPECT_EQ(requests.find(request), std::string::npos) << request << " asked of the About box";

        // Dragged by its bar, the box follows the pointer: the compositor moves it.
        const QPoint from(box.x() + 100, box.y() - 15);
        const QPoint by(-150, -40);
        Xdo({"mousemove", "--sync", std::to_string(from.x()), std::to_string(from.y())});
        Xdo({"mousedown", "1"});
        for (int step = 1; step <= 10; ++step) {
            const QPoint at = from + by * step / 10;
            Xdo({"mousemove", "--sync", std::to_string(at.x()), std::to_string(at.y())});
            std::this_thread::sleep_for(30ms);  // a player's pace
        }
        Xdo({"mouseup", "1"});
        const QRect moved = SettledAbout();
        std::cout << "[ " << GetParam().Name << " ] About inside dragged from (" << box.x() << "," << box.y()
                  << ") to (" << moved.x() << "," << moved.y() << ")\n";
        EXPECT_NE(RequestsOf(AboutTitle).find(".move(wl_seat"), std::string::npos) << "no move asked of mutter";
        EXPECT_EQ(moved, box.translated(by)) << "the box did not follow the drag of its bar";
        if (!moved.isEmpty())
            box = moved;
        // mutter's key for minimising the active window, given to the box once a click has made it active.
        ClickAtScreen(box.x() + 60, box.y() + 20);
        // mutter tells no client which window is active; the box is given a moment to become it.
        std::this_thread::sleep_for(300ms);
        Xdo({"key", "super+h"});
        break;
    }
    default:
        Xdo({"windowminimize", "--sync", WaitForWindow({"--name", "^关于$"}, FProgram, 5s)});
        break;
    }
    // Not every desktop lets the box go (mutter under X offers no minimise), so its going is no condition to
    // await: the desktop is given half a second before the main window is turned to.
    std::this_thread::sleep_for(500ms);
    // KWin may minimise a modal dialog's main window with it, and shows both again when the main window is
    // activated, as a task bar does; a main window still on the screen is clicked.
    // (Not awaited with --sync: kwin_x11 may take its time to map both windows again, and the box's return is
    // awaited below.)
    if (!Wayland() && RunCommand({"xdotool", "search", "--onlyvisible", "--name", TitlePattern}).Output.empty())
        Xdo({"windowactivate", FWindow});
    else if (K == TKind::KWinWayland && KWinWindow(Title).value("minimized").toBool())
        KWinScript(std::string("windows.filter(w => w.caption == '") + Title +
                   "').forEach(w => { if (workspace.activeWindow !== undefined) workspace.activeWindow = w; "
                   "else workspace.activeClient = w; });");
    else
        ClickAt(300, 100);
    EXPECT_TRUE(PollUntil([&] { return AboutShown(); }, 5s, 200ms))
        << "the About box stays minimised and the main window blocked";

    // Its close button, 关闭, at (248, 272) and 75 x 25 inside.
    const QRect now = SettledAbout();
    ASSERT_FALSE(now.isEmpty()) << "the About box is not on the screen";
    ClickAtScreen(now.x() + 248 + 37, now.y() + 272 + 12);
    EXPECT_TRUE(AboutGone()) << "the About box is still open after a click on its button";
    if (K == TKind::MutterWayland) {
        // Opened again, it closes by its title bar's close button too.
        const QPoint about = MenuItem(0);
        ClickAtScreen(about.x(), about.y());
        const QRect again = SettledAbout();
        ASSERT_FALSE(again.isEmpty()) << "the About box did not open again";
        const QPoint close = TitleBarButton(again, 0);
        ClickAtScreen(close.x(), close.y());
        EXPECT_TRUE(AboutGone()) << "the About box is still open after a click on its title bar's close button";
    }
    ExitThroughMenu();
}

INSTANTIATE_TEST_SUITE_P(Desktops, Desktop, ::testing::ValuesIn(Desktops),
                         [](const ::testing::TestParamInfo<TDesktop>& info) { return std::string(info.param.Name); });

}  // namespace
