// Ends a Wayland program right after its window has drawn a few frames, as the game ends when 退出 is chosen while
// it draws, and says whether the toolkit's teardown came to an end. Made to show a hang at exit: the toolkit's
// reader thread told to stop just after the main thread prepared a read for it, and a second reader then waiting
// for that read for ever.
//
//   exit_race [--frames N] [--widen MS] [--raw-exit]
//
// --widen: the toolkit's reader thread, once the program is on its way out, pauses this long after each wake-up,
// so that the stop meets it within one run instead of once in many. --raw-exit: the application is destroyed
// without the program's preparation for the end of the connection (PrepareDisplayExit).
// Prints "ready" once the window is up and "ended" once the application is gone. When the teardown takes more
// than five seconds it prints "hang", then every read prepared and never read or cancelled, with the thread that
// prepared it and where, and every thread waiting in wl_display_read_events, and exits with code 3.
#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <iterator>
#include <execinfo.h>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
#include <wayland-client.h>

#include "Busy.h"
#include "platform/DisplayExit.h"

namespace {

std::atomic<bool> Exiting{false};
unsigned WidenMs = 0;
// Told once the application is gone; the watchdog waits for it.
std::mutex EndLock;
std::condition_variable EndSeen;
bool Gone = false;

std::string ThreadName()
{
    char name[32] = "";
    pthread_getname_np(pthread_self(), name, sizeof name);
    return gettid() == getpid() ? std::string("main thread") : std::string(name);
}

// Every read prepared on the connection and not yet read or cancelled. The Wayland library counts readers, not
// which thread's read a read ends: a read ends the reader's own latest first, else the oldest of another's
// (the main thread prepares reads for the toolkit's reader thread).
struct TPrepared {
    pid_t Thread;
    std::string Name;
    std::vector<void*> Stack;
};

std::mutex LedgerLock;
std::vector<TPrepared> Open;
std::vector<std::string> InRead;

void Prepared()
{
    TPrepared p{gettid(), ThreadName(), std::vector<void*>(32)};
    p.Stack.resize(static_cast<std::size_t>(backtrace(p.Stack.data(), static_cast<int>(p.Stack.size()))));
    const std::lock_guard<std::mutex> lock(LedgerLock);
    Open.push_back(std::move(p));
}

void Ended()
{
    const std::lock_guard<std::mutex> lock(LedgerLock);
    if (Open.empty())
        return;
    auto it = Open.begin();
    for (auto own = Open.rbegin(); own != Open.rend(); ++own)
        if (own->Thread == gettid()) {
            it = std::next(own).base();
            break;
        }
    Open.erase(it);
}

// Set while one of the calls below runs: wl_display_prepare_read ends in a jump to wl_display_prepare_read_queue,
// which comes back here as if from the first caller.
thread_local bool InCall = false;

// The Wayland library's own calls pair up inside it, and not all of them pass through here: only calls from
// outside it are counted.
bool FromOutside(const void* caller)
{
    if (InCall)
        return false;
    Dl_info info;
    return !dladdr(caller, &info) || !info.dli_fname || !std::strstr(info.dli_fname, "libwayland-client");
}

template <class T>
T Real(const char* name)
{
    return reinterpret_cast<T>(dlsym(RTLD_NEXT, name));
}

void PrintLedger()
{
    const std::lock_guard<std::mutex> lock(LedgerLock);
    for (const TPrepared& p : Open) {
        std::printf("prepared and never read or cancelled, by %s:\n", p.Name.c_str());
        char** symbols = backtrace_symbols(p.Stack.data(), static_cast<int>(p.Stack.size()));
        for (std::size_t i = 0; i < p.Stack.size(); ++i)
            std::printf("  %s\n", symbols ? symbols[i] : "?");
        std::free(symbols);
    }
    for (const std::string& name : InRead)
        std::printf("waiting in wl_display_read_events: %s\n", name.c_str());
    std::fflush(stdout);
}

}  // namespace

// The toolkit's Wayland plugin calls these from the executable before the Wayland library.
extern "C" int wl_display_prepare_read_queue(wl_display* display, wl_event_queue* queue)
{
    static const auto real = Real<int (*)(wl_display*, wl_event_queue*)>("wl_display_prepare_read_queue");
    const int result = real(display, queue);
    if (result == 0 && FromOutside(__builtin_return_address(0)))
        Prepared();
    return result;
}

extern "C" int wl_display_prepare_read(wl_display* display)
{
    static const auto real = Real<int (*)(wl_display*)>("wl_display_prepare_read");
    const bool outside = FromOutside(__builtin_return_address(0));
    InCall = true;
    const int result = real(display);
    InCall = false;
    if (result == 0 && outside)
        Prepared();
    return result;
}

extern "C" int wl_display_read_events(wl_display* display)
{
    static const auto real = Real<int (*)(wl_display*)>("wl_display_read_events");
    if (!FromOutside(__builtin_return_address(0)))
        return real(display);
    const std::string name = ThreadName();
    {
        const std::lock_guard<std::mutex> lock(LedgerLock);
        InRead.push_back(name);
    }
    Ended();
    const int result = real(display);
    const std::lock_guard<std::mutex> lock(LedgerLock);
    for (auto it = InRead.begin(); it != InRead.end(); ++it)
        if (*it == name) {
            InRead.erase(it);
            break;
        }
    return result;
}

extern "C" void wl_display_cancel_read(wl_display* display)
{
    static const auto real = Real<void (*)(wl_display*)>("wl_display_cancel_read");
    if (FromOutside(__builtin_return_address(0)))
        Ended();
    real(display);
}

// The plugin's reader thread waits here for the main thread to prepare its read.
extern "C" int pthread_cond_wait(pthread_cond_t* cond, pthread_mutex_t* mutex)
{
    static const auto real = reinterpret_cast<int (*)(pthread_cond_t*, pthread_mutex_t*)>(
        dlvsym(RTLD_NEXT, "pthread_cond_wait", "GLIBC_2.3.2") ? dlvsym(RTLD_NEXT, "pthread_cond_wait", "GLIBC_2.3.2")
                                                               : dlsym(RTLD_NEXT, "pthread_cond_wait"));
    const int result = real(cond, mutex);
    if (WidenMs && Exiting.load() && ThreadName() == "WaylandEventThr") {
        // The caller holds the mutex again: let it go for the pause, as a thread not yet scheduled would hold
        // nothing.
        pthread_mutex_unlock(mutex);
        std::this_thread::sleep_for(std::chrono::milliseconds(WidenMs));
        pthread_mutex_lock(mutex);
    }
    return result;
}

int main(int argc, char** argv)
{
    qputenv("QT_WAYLAND_FRAME_CALLBACK_TIMEOUT", "0");
    bool rawExit = false;
    {
        QApplication app(argc, argv);
        QCommandLineParser parser;
        const QCommandLineOption framesOption("frames", "Frames drawn before the end.", "N", "4");
        const QCommandLineOption widenOption("widen", "Pause of the reader thread after a wake-up.", "MS", "0");
        const QCommandLineOption rawOption("raw-exit", "No preparation for the end of the connection.");
        parser.addOptions({framesOption, widenOption, rawOption});
        parser.addHelpOption();
        parser.process(app);
        const int frames = parser.value(framesOption).toInt();
        WidenMs = parser.value(widenOption).toUInt();
        rawExit = parser.isSet(rawOption);

        auto window = std::make_unique<TBusy>();
        window->Again = true;
        window->resize(320, 200);
        window->setWindowTitle("exit_race");
        window->show();
        bool ready = false;
        QTimer watch;
        watch.setInterval(1);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!ready && window->Paints > 0) {
                ready = true;
                std::printf("ready\n");
                std::fflush(stdout);
            }
            if (window->Paints < frames)
                return;
            watch.stop();
            Exiting = true;
            QApplication::quit();
        });
        watch.start();
        QApplication::exec();

        // From here on the teardown is watched: the window goes, as the game's main window goes once its loop has
        // ended, then the application at the end of this scope.
        std::thread([] {
            std::unique_lock<std::mutex> hold(EndLock);
            if (EndSeen.wait_for(hold, std::chrono::seconds(5), [] { return Gone; }))
                return;
            std::printf("hang\n");
            PrintLedger();
            _exit(3);
        }).detach();
        window.reset();
        if (!rawExit)
            PrepareDisplayExit();
    }
    {
        const std::lock_guard<std::mutex> hold(EndLock);
        Gone = true;
        EndSeen.notify_all();
    }
    std::printf("ended\n");
    std::fflush(stdout);
    return 0;
}
