// The program under the colour schemes that desktops hand the toolkit through their platform themes, at the start
// and changed while it runs: every window drawn as on a plain desktop, pixel for pixel, and the colour picker's
// names legible on its ground.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QLibraryInfo>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <sys/stat.h>

#include "Contrast.h"
#include "XSuite.h"

namespace {

using namespace std::chrono_literals;

// The clock field, relative to the client area's top left corner below the menu bar: it counts on.
const QRect ClockField(617, 44, 110, 20);
// Places in the main window, relative to its top left corner with the menu bar: the colour picker, the menu bar's
// About item, the speed field and the demonstration button.
const QPoint Picker(672, 180);
const QPoint AboutItem(20, 8);
const QPoint SpeedField(660, 271);
const QPoint DemoButton(671, 296);
// The picker's name field (right of its swatch, left of its arrow) and the open list's lines.
const QRect PickerName(642, 174, 56, 12);
constexpr int ListLine = 14;

// A desktop session of the test's own: home and configuration folders, a runtime folder, and on demand a session
// bus, an XSETTINGS manager and GNOME's settings, all in a temporary folder that goes with it.
class TSession {
public:
    TSession()
    {
        char dir[] = "/tmp/roveroriru-scheme-XXXXXX";
        if (!mkdtemp(dir))
            return;
        FRoot = dir;
        mkdir((FRoot + "/config").c_str(), 0700);
        mkdir((FRoot + "/run").c_str(), 0700);
    }
    ~TSession()
    {
        FXSettings.Stop();
        // The services the bus started end with it.
        FBus.Stop();
        if (Made())
            RunCommand({"rm", "-rf", "--one-file-system", FRoot});
    }

    bool Made() const { return !FRoot.empty(); }

    void WriteFile(const std::string& path, const std::string& text) const
    {
        RunCommand({"mkdir", "-p", FRoot + "/" + path.substr(0, path.rfind('/'))});
        std::ofstream(FRoot + "/" + path) << text;
    }

    // The settings every process of the session gets, before the case's own.
    std::vector<std::string> Environment(const std::vector<std::string>& more) const
    {
        std::vector<std::string> env = {"PATH=" + std::string(getenv("PATH")), "HOME=" + FRoot,
                                        "XDG_CONFIG_HOME=" + FRoot + "/config", "XDG_RUNTIME_DIR=" + FRoot + "/run",
                                        "DISPLAY=" + std::string(getenv("DISPLAY")), "LANG=C.UTF-8"};
        if (FBus.Pid() > 0)
            env.push_back("DBUS_SESSION_BUS_ADDRESS=" + BusAddress());
        env.insert(env.end(), more.begin(), more.end());
        return env;
    }

    // Runs a command in the session with settings; true when it succeeds.
    bool Run(const std::vector<std::string>& settings, const std::vector<std::string>& command) const
    {
        std::vector<std::string> argv = {"env", "-i"};
        for (const std::string& s : Environment(settings))
            argv.push_back(s);
        argv.insert(argv.end(), command.begin(), command.end());
        return RunCommand(argv).ExitCode == 0;
    }

    // A session bus that starts these services when first asked for, which get the session's settings with these.
    bool StartBus(const std::vector<std::string>& settings, const std::vector<std::string>& services,
                  std::string& error)
    {
        std::vector<std::string> argv = {"env", "-i"};
        for (const std::string& s : Environment(settings))
            argv.push_back(s);
        const std::vector<std::string> bus = SessionBusCommand(FRoot, BusSocket(), services);
        argv.insert(argv.end(), bus.begin(), bus.end());
        if (!FBus.Start(argv, error))
            return false;
        if (!PollUntil(
                [&] {
                    return RunCommand({"dbus-send", "--bus=" + BusAddress(), "--print-reply", "--dest=org.freedesktop.DBus",
                                       "/org/freedesktop/DBus", "org.freedesktop.DBus.GetId"})
                               .ExitCode == 0;
                },
                10s)) {
            error = "the session bus takes no connections";
            return false;
        }
        return true;
    }
    std::string BusSocket() const { return FRoot + "/run/bus"; }
    std::string BusAddress() const { return "unix:path=" + BusSocket(); }

    // An XSETTINGS manager on the display that names the GTK theme; SetGtkTheme changes it while it runs.
    bool StartXSettings(const std::string& theme, std::string& error)
    {
        WriteXSettings(theme);
        // GTK reads the settings whenever the manager takes the screen, before the program's window or after.
        return FXSettings.Start({"xsettingsd", "-c", FRoot + "/xsettingsd.conf"}, error);
    }
    void SetGtkTheme(const std::string& theme)
    {
        WriteXSettings(theme);
        kill(FXSettings.Pid(), SIGHUP);
    }

private:
    void WriteXSettings(const std::string& theme) const
    {
        std::ofstream(FRoot + "/xsettingsd.conf") << "Net/ThemeName \"" << theme << "\"\n";
    }

    std::string FRoot;
    TChild FBus;
    TChild FXSettings;
};

// KDE's colour scheme files as kdeglobals holds them.
std::string KdeGlobals(const std::string& scheme)
{
    std::ifstream colors("/usr/share/color-schemes/" + scheme + ".colors");
    std::stringstream text;
    text << colors.rdbuf();
    return text.str() + "\n[General]\nColorScheme=" + scheme + "\n";
}

bool KdeThemeInstalled()
{
    return std::ifstream(QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString() +
                         "/platformthemes/KDEPlasmaPlatformTheme6.so")
        .good();
}

struct TSchemeCase {
    const char* Name;
    // Sets the session up before the program starts; false with the reason in error when it cannot.
    std::function<bool(TSession&, std::string& error)> Prepare;
    // The program's own settings.
    std::vector<std::string> Settings;
    // Changes the scheme while the program runs; none where empty.
    std::function<void(TSession&)> Change;
    bool Kde = false;
};

void PrintTo(const TSchemeCase& c, std::ostream* os)
{
    *os << c.Name;
}

// GNOME's settings as the portal's GTK backend reads them, in a key file of the session's.
const std::vector<std::string> GnomeSettings = {"XDG_CURRENT_DESKTOP=GNOME", "GSETTINGS_BACKEND=keyfile"};

bool SetGnomeColorScheme(TSession& session, const char* scheme)
{
    return session.Run(GnomeSettings,
                       {"gsettings", "set", "org.gnome.desktop.interface", "color-scheme", scheme});
}

// GNOME's dark style through xdg-desktop-portal with its GTK backend on the session's own bus.
bool PrepareGnomeDark(TSession& session, std::string& error)
{
    if (!SetGnomeColorScheme(session, "prefer-dark")) {
        error = "gsettings cannot set GNOME's colour scheme";
        return false;
    }
    // The portal with its GTK backend; neither its document portal nor its permission store.
    if (!session.StartBus(GnomeSettings, {"org.freedesktop.portal.Desktop", "org.freedesktop.impl.portal.desktop.gtk"},
                          error))
        return false;
    // The portal answers once its backend has read the setting: 1 is dark.
    std::vector<std::string> read = {"env", "-i"};
    for (const std::string& s : session.Environment(GnomeSettings))
        read.push_back(s);
    read.insert(read.end(), {"gdbus", "call", "--session", "--dest", "org.freedesktop.portal.Desktop", "--object-path",
                             "/org/freedesktop/portal/desktop", "--method", "org.freedesktop.portal.Settings.Read",
                             "org.freedesktop.appearance", "color-scheme"});
    const std::string answer = RunCommand(read, 30s).Output;
    if (answer.find("uint32 1") == std::string::npos) {
        error = "xdg-desktop-portal does not hand out GNOME's dark style: " + answer;
        return false;
    }
    return true;
}

const TSchemeCase Schemes[] = {
    {"Gtk3ThemeWithAdwaitaDark", [](TSession&, std::string&) { return true; },
     {"QT_QPA_PLATFORMTHEME=gtk3", "GTK_THEME=Adwaita:dark"}, {}},
    // A dark GTK theme as gnome-themes-extra installs it, chosen by the desktop's XSETTINGS manager while the
    // program runs; Qt 6.4's theme reads it at the start only, later ones follow it.
    {"Gtk3ThemeChangedToAdwaitaDarkWhileRunning",
     [](TSession& session, std::string& error) {
         session.WriteFile(".themes/Adwaita-dark/gtk-3.0/gtk.css",
                           "@import url(\"resource:///org/gtk/libgtk/theme/Adwaita/gtk-contained-dark.css\");\n");
         return session.StartXSettings("Adwaita", error);
     },
     {"QT_QPA_PLATFORMTHEME=gtk3"}, [](TSession& session) { session.SetGtkTheme("Adwaita-dark"); }},
    // KDE Plasma's platform theme with Breeze Dark, then Breeze as the desktop's colour settings tell their
    // applications over the session bus.
    {"KdeThemeWithBreezeDarkChangedWhileRunning",
     [](TSession& session, std::string& error) {
         if (!KdeThemeInstalled()) {
             error = "KDE's platform theme for Qt 6 is not installed (plasma-integration, Debian 13)";
             return false;
         }
         session.WriteFile("config/kdeglobals", KdeGlobals("BreezeDark"));
         return session.StartBus({}, {}, error);
     },
     {"QT_QPA_PLATFORMTHEME=kde"},
     [](TSession& session) {
         session.WriteFile("config/kdeglobals", KdeGlobals("BreezeLight"));
         session.Run({}, {"dbus-send", "--session", "--type=signal", "/KGlobalSettings",
                          "org.kde.KGlobalSettings.notifyChange", "int32:0", "int32:0"});
     },
     true},
    // On GNOME the toolkit takes GTK's theme where it is installed, else its own GNOME theme; both read the
    // style from the portal, which tells of its change while the program runs.
    {"GnomeDarkStyleThroughThePortalWithGtk3Theme", PrepareGnomeDark, GnomeSettings,
     [](TSession& session) { SetGnomeColorScheme(session, "default"); }},
    {"GnomeDarkStyleThroughThePortalWithGnomeTheme", PrepareGnomeDark,
     {"XDG_CURRENT_DESKTOP=GNOME", "GSETTINGS_BACKEND=keyfile", "QT_QPA_PLATFORMTHEME=gnome"},
     [](TSession& session) { SetGnomeColorScheme(session, "default"); }},
};

// What a player sees in turn: named screen shots of the whole screen, the clock field blanked, and the contrast
// of the picker's names, closed and in its open list.
struct TScene {
    std::string Name;
    QImage Shot;
    // A part whose pixels follow the desktop by more than colour, compared by its ground and text colours alone.
    QRect Own;
    TTextColours OwnColours;
};

struct TPlay {
    std::vector<TScene> Scenes;
    double ClosedContrast = 0;
    double OpenContrast = 0;  // the least of the lines shown, the highlighted one aside
    QColor Board;
};

class ColorSchemeTest : public ::testing::TestWithParam<TSchemeCase> {
protected:
    static void SetUpTestSuite()
    {
        ClearLocaleEnvironment();
        FSuite.Start("scheme_e2e_tests");
    }
    static void TearDownTestSuite() { FSuite.Stop(); }

    QImage Screen() const
    {
        QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        QPainter(&shot).fillRect(ClockField.translated(FWindow.topLeft() + QPoint(0, FWindow.height() - 337)),
                                 Qt::black);
        return shot;
    }

    // The screen once it stands still for two looks in a row and condition holds on it.
    QImage Settled(const std::function<bool(const QImage&)>& condition, const char* what)
    {
        QImage before = Screen();
        QImage now;
        const bool settled = PollUntil(
            [&] {
                now = Screen();
                const bool still = now == before && condition(now);
                before = now;
                return still;
            },
            20s, 300ms);
        EXPECT_TRUE(settled) << what << " never showed, or never stood still";
        return now;
    }

    void Click(QPoint at, const char* button = "1")
    {
        Xdo({"mousemove", std::to_string(at.x()), std::to_string(at.y())});
        Xdo({"click", button});
    }

    // Starts the program in session with settings, plays it through and answers what it showed; change, when
    // given, is made once the window stands at rest.
    TPlay Play(TSession& session, const std::vector<std::string>& settings, const std::function<void(TSession&)>& change)
    {
        TPlay play;
        std::vector<std::string> argv = {"env", "-i"};
        for (const std::string& s : session.Environment(settings))
            argv.push_back(s);
        argv.insert(argv.end(), {"QT_QPA_PLATFORM=xcb", ROVERORIRU_PROGRAM});
        // The pointer starts away from every window.
        Xdo({"mousemove", "1270", "790"});
        std::string error;
        TChild program;
        if (!program.Start(argv, error)) {
            ADD_FAILURE() << error;
            return play;
        }
        const std::string window = WaitForWindow({"--class", "^RoverOriru$"}, program, 30s);
        if (window.empty()) {
            ADD_FAILURE() << "no window of the program appeared";
            return play;
        }
        std::map<std::string, int> g = WindowGeometry(window);
        FWindow = QRect(g["X"], g["Y"], g["WIDTH"], g["HEIGHT"]);
        const QPoint origin = FWindow.topLeft();
        const auto pixelAt = [&](const QImage& shot, QPoint p) { return shot.pixel(origin + p); };

        // At rest, once the start's green disks show.
        QImage rest = Settled(
            [&](const QImage& shot) {
                for (int x = 20; x < 160; ++x)
                    if (pixelAt(shot, {x, 305}) == qRgb(0, 128, 0))
                        return true;
                return false;
            },
            "the window with its disks");
        play.Scenes.push_back({"the window at rest", rest, {}, {}});
        play.ClosedContrast = TextColoursIn(rest, PickerName.translated(origin)).Contrast();
        play.Board = QColor(pixelAt(rest, {300, 100}));
        if (change) {
            change(session);
            // What the change could alter shows in the scenes that follow, each after real input.
        }

        // The picker's list, opened by a click.
        Click(origin + Picker);
        const QImage open = Settled([&](const QImage& shot) { return shot != rest; }, "the picker's open list");
        play.Scenes.push_back({"the picker's open list", open, {}, {}});
        QRect list;
        for (int y = FWindow.top(); y < open.height(); ++y)
            for (int x = FWindow.left() + 600; x < FWindow.right(); ++x)
                if (y > origin.y() + Picker.y() + 8 && open.pixel(x, y) != rest.pixel(x, y))
                    list |= QRect(x, y, 1, 1);
        play.OpenContrast = 21;
        int lines = 0;
        for (int top = list.top() + 1; top + ListLine <= list.bottom(); top += ListLine) {
            const QRect line(list.left() + 24, top + 1, list.width() - 30, ListLine - 2);
            const TTextColours colours = TextColoursIn(open, line);
            if (colours.Ground == QColor(Qt::white)) {
                play.OpenContrast = std::min(play.OpenContrast, colours.Contrast());
                ++lines;
            }
        }
        if (lines == 0)
            play.OpenContrast = 0;
        EXPECT_GE(lines, 10) << "lines of the open list found on its white ground in " << list.width() << " x "
                             << list.height() << " at (" << list.x() << "," << list.y() << ")";
        Xdo({"key", "Escape"});
        Settled([&](const QImage& shot) { return pixelAt(shot, Picker + QPoint(0, 40)) == rest.pixel(origin + Picker + QPoint(0, 40)); },
                "the window after the list closed");

        // A message box: a speed that is no number.
        Xdo({"mousemove", std::to_string(origin.x() + SpeedField.x()), std::to_string(origin.y() + SpeedField.y())});
        Xdo({"click", "--repeat", "3", "1"});
        Xdo({"type", "x"});
        Click(origin + DemoButton);
        const std::string box = WaitForWindow({"--name", "^提示$"}, program, 20s);
        EXPECT_FALSE(box.empty()) << "no message box appeared";
        // Its icon is the desktop's icon theme's, and GNOME's themes give its button a caption with a mnemonic; the
        // box's text moves with the icon's size. The box is held to its colours: ground and text.
        const QImage message = Settled([&](const QImage& shot) { return shot != rest; }, "the message box");
        std::map<std::string, int> b = WindowGeometry(box);
        const QRect boxRect(b["X"], b["Y"], b["WIDTH"], b["HEIGHT"]);
        const QRect text = boxRect.adjusted(boxRect.width() / 4, 0, 0, -boxRect.height() / 2);
        play.Scenes.push_back({"the message box", message, boxRect, TextColoursIn(message, text)});
        Xdo({"key", "Return"});

        // The menu bar's About item under the pointer, then the About box.
        Xdo({"mousemove", std::to_string(origin.x() + AboutItem.x()), std::to_string(origin.y() + AboutItem.y())});
        Click(origin + AboutItem);
        const std::string about = WaitForWindow({"--name", "^关于$"}, program, 20s);
        if (about.empty()) {
            ADD_FAILURE() << "no About box appeared";
            return play;
        }
        play.Scenes.push_back({"the About box", Settled([](const QImage&) { return true; }, "the About box"), {}, {}});
        return play;
    }

    static TXSuite FSuite;
    QRect FWindow;
};

TXSuite ColorSchemeTest::FSuite;

TEST_P(ColorSchemeTest, EveryWindowAsOnAPlainDesktopAndThePickersNamesLegible)
{
    ASSERT_TRUE(FSuite.Ready()) << "no X server for the test: " << FSuite.Error();
    if (GetParam().Kde && !KdeThemeInstalled() && QT_VERSION < QT_VERSION_CHECK(6, 5, 0))
        GTEST_SKIP() << "Debian 12 builds KDE's platform theme (plasma-integration) for Qt 5 only";

    TSession plain;
    ASSERT_TRUE(plain.Made());
    const TPlay reference = Play(plain, {}, {});
    ASSERT_FALSE(HasFailure()) << "the program on a plain desktop";

    TSession session;
    ASSERT_TRUE(session.Made());
    std::string error;
    ASSERT_TRUE(GetParam().Prepare(session, error)) << error;
    const TPlay play = Play(session, GetParam().Settings, GetParam().Change);
    ASSERT_EQ(play.Scenes.size(), reference.Scenes.size());
    for (std::size_t i = 0; i < play.Scenes.size(); ++i) {
        const TScene& scene = play.Scenes[i];
        const TScene& expected = reference.Scenes[i];
        // The box's size follows its icon.
        const QRect own = scene.Own | expected.Own;
        if (!own.isNull()) {
            EXPECT_EQ(scene.OwnColours.Ground, expected.OwnColours.Ground) << scene.Name << ": the ground";
            EXPECT_EQ(scene.OwnColours.Ink, expected.OwnColours.Ink) << scene.Name << ": the text";
        }
        int differ = 0;
        QRect where;
        for (int y = 0; y < std::min(scene.Shot.height(), expected.Shot.height()); ++y)
            for (int x = 0; x < std::min(scene.Shot.width(), expected.Shot.width()); ++x)
                if (!own.contains(x, y) && scene.Shot.pixel(x, y) != expected.Shot.pixel(x, y)) {
                    ++differ;
                    where |= QRect(x, y, 1, 1);
                }
        if (differ == 0)
            continue;
        const std::string file = "/tmp/scheme-" + std::string(GetParam().Name) + "-" + std::to_string(i) + ".png";
        scene.Shot.save(QString::fromStdString(file));
        ADD_FAILURE() << scene.Name << " differs from the plain desktop's in " << differ << " pixels within "
                      << where.width() << " x " << where.height() << " at (" << where.x() << "," << where.y()
                      << "); shown in " << file;
    }
    EXPECT_GE(play.ClosedContrast, 4.5) << "the picker's name in the closed box";
    EXPECT_GE(play.OpenContrast, 4.5) << "the names in the picker's open list";
    RecordProperty("ClosedPickerContrast", std::to_string(play.ClosedContrast));
    RecordProperty("OpenListContrast", std::to_string(play.OpenContrast));
    std::cout << GetParam().Name << ": board " << play.Board.name().toStdString() << ", black on it "
              << ContrastRatio(Qt::black, play.Board) << ":1, blue " << ContrastRatio(Qt::blue, play.Board)
              << ":1; the picker's names " << play.ClosedContrast << ":1 closed, " << play.OpenContrast << ":1 open\n";
}

INSTANTIATE_TEST_SUITE_P(EveryDesktopScheme, ColorSchemeTest, ::testing::ValuesIn(Schemes),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
