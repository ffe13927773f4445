// The program's start-up on the toolkit's application object: a UTF-8 character type, style and palette, names,
// the settings it makes for the toolkit (and leaves out of what it starts), on Wayland the question whether the
// compositor draws frames, and the wait before hiding turned on; then its message loop, and the real modal box.
#include "platform/Application.h"

#include <QApplication>
#include <QByteArray>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>
#include <QVersionNumber>
#include <chrono>
#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <unistd.h>
#include <utility>
#include <vector>
#include <wayland-client.h>

#include "platform/Colors.h"
#include "platform/DisplayExit.h"
#include "platform/PendingFrame.h"

namespace {

TApplication TheApplication;

// Chosen once at start-up, before any window and before a launch takes the program's settings out for a while.
bool FixedDialogsFrameThemselves = false;

// The settings of the environment that the program made for the toolkit, with the values it gave them.
std::vector<std::pair<QByteArray, QByteArray>>& OwnSettings()
{
    static std::vector<std::pair<QByteArray, QByteArray>> settings;
    return settings;
}

// Gives the toolkit a setting of the program's own, unless the user has set it.
void SetOwnSetting(const char* name, const QByteArray& value)
{
    if (qEnvironmentVariableIsSet(name))
        return;
    qputenv(name, value);
    OwnSettings().emplace_back(name, value);
}

bool IsUtf8(const char* codeset)
{
    return codeset && (qstricmp(codeset, "UTF-8") == 0 || qstricmp(codeset, "utf8") == 0);
}

// The toolkit holds every text as UTF-8, whatever the locale says; the X library, though, converts the window
// title for WM_NAME from the character type of the locale. Under C or POSIX (a container, a service, env -i)
// it would store the UTF-8 bytes as a Latin-1 string, which window lists and tools show garbled. So the
// character type becomes UTF-8, the same language where it exists, else C.UTF-8; messages, numbers and
// collation stay as the user set them.
void UseUtf8CharacterType()
{
    if (IsUtf8(nl_langinfo(CODESET)))
        return;
    QByteArray name = std::setlocale(LC_CTYPE, nullptr);
    for (const char cut : {'.', '@'})
        if (const qsizetype at = name.indexOf(cut); at >= 0)
            name.truncate(at);
    for (const QByteArray& candidate : {name + ".UTF-8", QByteArray("C.UTF-8"), QByteArray("C.utf8")})
        if (std::setlocale(LC_CTYPE, candidate.constData()) && IsUtf8(nl_langinfo(CODESET)))
            return;
}

// True when the Wayland compositor offers to draw the frames of windows itself (the xdg decoration protocol),
// asked over a short connection of our own.
bool CompositorDrawsFrames()
{
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return false;
    bool offered = false;
    static const wl_registry_listener listener = {
        [](void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
            if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0)
                *static_cast<bool*>(data) = true;
        },
        [](void*, wl_registry*, uint32_t) {},
    };
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, &offered);
    wl_display_roundtrip(display);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return offered;
}

// Every picture of the program is painted in memory and handed to the compositor in shared memory. Qt 6.4's
// Wayland plugin, though, loads its GL buffer integration (EGL, the GL driver, and with Mesa LLVM: some 50 MB)
// merely to ask it whether a window may draw its own frame. Where the compositor draws the frames, the plugin
// would draw none anyway, so it is told to draw none and the question is never asked. Where the compositor
// leaves the frame to the window (GNOME, weston), the plugin's frame stays, and with it the integration.
// A value the user set stands, as does a shell other than xdg-shell, which has no such protocol.
void LeaveFramesToTheCompositor()
{
    if (!OnWayland() || qEnvironmentVariableIsSet("QT_WAYLAND_DISABLE_WINDOWDECORATION"))
        return;
    const QByteArray shell = qgetenv("QT_WAYLAND_SHELL_INTEGRATION");
    if (!shell.isEmpty() && shell != "xdg-shell")
        return;
    if (CompositorDrawsFrames())
        SetOwnSetting("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
}

#ifdef ROVERORIRU_PLUGINS_FROM_PROGRAM
// Takes back a setting of the program's own that turned out not to apply.
void ForgetOwnSetting(const char* name)
{
    auto& settings = OwnSettings();
    for (auto at = settings.begin(); at != settings.end(); ++at)
        if (at->first == name) {
            qunsetenv(name);
            settings.erase(at);
            return;
        }
}

const char* const FramesWithoutGl = "roveroriru-frames";

// Qt's Wayland plugin before 6.8 starts its GL buffer integration (EGL, the GL driver, with Mesa LLVM: some
// 50 MB) merely to ask it whether a window may draw its own title bar, though that bar is painted into the
// window's shared-memory buffer like the rest. So the program brings an integration of its own that answers
// yes and starts nothing (app/WaylandFrames.cpp), kept at the same place beside the program installed and in
// the build tree, and selects it where the toolkit may go to Wayland: only under the Qt minor version it was
// built against, whose interface it implements, and only when the user chose no integration. Read by the
// toolkit at the first question about GL or frames, after the application is made.
void DrawFramesWithoutGl()
{
    if (qEnvironmentVariableIsSet("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION"))
        return;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const bool wayland =
        platform.isEmpty() ? !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland"
                           : platform.contains("wayland");
    const QVersionNumber running = QVersionNumber::fromString(QLatin1String(qVersion()));
    if (!wayland || running.majorVersion() != QT_VERSION_MAJOR || running.minorVersion() != QT_VERSION_MINOR)
        return;
    char program[4096];
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    if (length <= 0)
        return;
    const QString folder = QFileInfo(QString::fromLocal8Bit(program, length)).path() +
                           QLatin1String("/" ROVERORIRU_PLUGINS_FROM_PROGRAM);
    if (!QFileInfo::exists(folder + QLatin1String("/wayland-graphics-integration-client/lib") +
                           QLatin1String(FramesWithoutGl) + QLatin1String(".so")))
        return;
    QCoreApplication::addLibraryPath(folder);
    SetOwnSetting("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", FramesWithoutGl);
}
#endif

}  // namespace

TApplication* const Application = &TheApplication;

bool FixedDialogsDrawTheirTitleBar()
{
    return FixedDialogsFrameThemselves;
}

void PrepareDisplayConnection()
{
    // Our updates to the screen are small and frequent (a disk moving); on X11, shared-memory images would
    // cost a round trip to the server before each one, so they go over the connection itself. Read when the
    // toolkit connects to the X server.
    SetOwnSetting("QT_XCB_NO_MITSHM", "1");
#ifdef ROVERORIRU_PLUGINS_FROM_PROGRAM
    DrawFramesWithoutGl();
#endif
}

bool OnWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void WithUserEnvironment(const std::function<void()>& launch)
{
    for (const auto& setting : OwnSettings())
        qunsetenv(setting.first.constData());
    launch();
    // On Wayland, Qt 6.8 first asks the compositor for a token that lets the started program raise its window,
    // and starts it with the environment of the moment the answer comes. The toolkit reads the settings again for
    // every new window it makes; one made meanwhile (a context menu) merely goes without them.
    static int pending = 0;
    ++pending;
    QTimer::singleShot(std::chrono::seconds(5), qApp, [] {
        if (--pending > 0)
            return;
        for (const auto& setting : OwnSettings())
            if (!qEnvironmentVariableIsSet(setting.first.constData()))
                qputenv(setting.first.constData(), setting.second);
    });
}

void TApplication::Initialize()
{
    // After the toolkit's application, which sets the locale from the environment, and before any window.
    UseUtf8CharacterType();
    // The window's frames, row heights and spacing are made for Fusion; a desktop theme or QT_STYLE_OVERRIDE
    // would change them, so every desktop gets the same.
    QApplication::setStyle(QStringLiteral("Fusion"));
    PinProgramPalette();
    QApplication::setApplicationName(QStringLiteral("RoverOriru"));
    // Docks and task switchers match a window to its menu entry by this name (the Wayland app id); under X by
    // the window class, the application name, which the entry names as its StartupWMClass.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.roveroriru"));
    // On Wayland the toolkit takes a window for hidden when the compositor is a tenth of a second late with a
    // frame callback, and then holds its repaints back until the event loop hears from the compositor again. The
    // animations hold the loop, so a late callback just before one would keep it off the screen to its end.
    // With no time limit every frame is handed over and the compositor shows it when it can. Read when a
    // window is made; a value the user set stands.
    SetOwnSetting("QT_WAYLAND_FRAME_CALLBACK_TIMEOUT", "0");
    LeaveFramesToTheCompositor();
    // The toolkit's own Wayland title bars do not go by a window's flags: Qt 6.4's offers minimise and maximise
    // on every window, and the GNOME bar of later Qt shows whichever buttons the desktop's button layout names.
    // A fixed-size modal dialog minimised there vanished while the main window it blocks stayed blocked; so
    // wherever such a bar would be drawn, the dialog goes without it and draws a bar of its own with close alone.
    // A compositor's frames are its own affair.
    FixedDialogsFrameThemselves =
        OnWayland() && qEnvironmentVariableIntValue("QT_WAYLAND_DISABLE_WINDOWDECORATION") == 0;
#ifdef ROVERORIRU_PLUGINS_FROM_PROGRAM
    // Where no window draws its frame, the frame question is never asked, and the toolkit's own integration
    // starts GL only for something that draws with it.
    if (!FixedDialogsFrameThemselves)
        ForgetOwnSetting("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION");
#endif
    // Qt 6.4.2's Wayland plugin may abort when a window is hidden just as its last frame comes back.
    AwaitFramesBeforeHiding();
    // The main form is released when it closes; the loop ends with it.
    QApplication::setQuitOnLastWindowClosed(true);
}

int TApplication::Run()
{
    if (!FMainForm)
        return 0;
    FMainForm->show();
    const int result = QApplication::exec();
    // A main form released at its closing is deleted after the loop has ended.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PrepareDisplayExit();
    return result;
}

int TApplication::MessageBox(const QString& text, const QString& caption, int flags)
{
    if (FHandler)
        return FHandler(text, caption, flags);
    QMessageBox box(QApplication::activeWindow() ? QApplication::activeWindow() : FMainForm);
    box.setWindowTitle(caption);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setIcon((flags & MB_ICONINFORMATION) ? QMessageBox::Information : QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return IDOK;
}

TMessageBoxHandler TApplication::SetMessageBoxHandler(TMessageBoxHandler handler)
{
    TMessageBoxHandler previous = std::move(FHandler);
    FHandler = std::move(handler);
    return previous;
}
