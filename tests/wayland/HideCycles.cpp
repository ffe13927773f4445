// Opens and closes a modal window over a main window many times on a Wayland compositor, both drawing all the
// while, as the program's dialogs are opened and closed while the board moves; prints the count of cycles done
// after each, and "started" once the main window has drawn. The toolkit's Wayland plugin before 6.4.3 may abort in
// it when a window is hidden just as its frame callback comes back.
//
//   hide_cycles [--cycles N] [--kind dialog|about|remap] [--await] [--widen MICROSECONDS] [--raw-exit]
//
// dialog: a plain modal dialog, a new one each time, closed; about: the program's About box, a new one each time,
// closed by its button and deleted at once, as the menu entry does; remap: a dialog's platform window taken down and
// made again while the dialog stays open, as the About box does when it comes back from being minimised.
// --await: the program's wait for the last frame before a window is hidden. --widen: the frame thread pauses
// before it takes a callback down, so that a hiding meets it far more often than by chance. --raw-exit: the
// application is destroyed without the program's preparation for the end of the connection.
#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <qpa/qplatformwindow.h>
#include <unistd.h>
#include <wayland-client.h>

#include "Busy.h"
#include "about/UnitFormAbout.h"
#include "platform/DisplayExit.h"
#include "platform/PendingFrame.h"

namespace {

unsigned WidenUs = 0;

int Random(int below)
{
    return static_cast<int>(QRandomGenerator::global()->bounded(below));
}

}  // namespace

// Every proxy the toolkit destroys passes here (the executable's symbol comes before the Wayland library's).
extern "C" void wl_proxy_destroy(wl_proxy* proxy)
{
    using TDestroy = void (*)(wl_proxy*);
    static const auto real = reinterpret_cast<TDestroy>(dlsym(RTLD_NEXT, "wl_proxy_destroy"));
    if (WidenUs && gettid() != getpid() && std::strcmp(wl_proxy_get_class(proxy), "wl_callback") == 0)
        usleep(WidenUs);
    real(proxy);
}

int main(int argc, char** argv)
{
    // As the program runs on Wayland: every frame handed over, however late the compositor.
    qputenv("QT_WAYLAND_FRAME_CALLBACK_TIMEOUT", "0");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption cyclesOption("cycles", "Cycles to run.", "N", "1000");
    const QCommandLineOption kindOption("kind", "dialog, about or remap.", "KIND", "dialog");
    const QCommandLineOption awaitOption("await", "Wait for the last frame before a window is hidden.");
    const QCommandLineOption widenOption("widen", "Pause of the frame thread before a callback goes.", "US", "0");
    const QCommandLineOption rawOption("raw-exit", "No preparation for the end of the connection.");
    parser.addOptions({cyclesOption, kindOption, awaitOption, widenOption, rawOption});
    parser.addHelpOption();
    parser.process(app);
    const int cycles = parser.value(cyclesOption).toInt();
    const QString kind = parser.value(kindOption);
    const bool await = parser.isSet(awaitOption);
    WidenUs = parser.value(widenOption).toUInt();
    if (cycles <= 0 || (kind != "dialog" && kind != "about" && kind != "remap"))
        parser.showHelp(2);
    if (await)
        AwaitFramesBeforeHiding();

    TBusy main;
    main.resize(480, 320);
    main.setWindowTitle("hide_cycles");
    main.show();

    QPointer<QDialog> dialog;
    TBusy* inside = nullptr;
    int done = 0;
    QTimer drive;
    drive.setTimerType(Qt::PreciseTimer);
    QObject::connect(&drive, &QTimer::timeout, [&] {
        main.update();
        if (inside)
            inside->update();
    });
    drive.start(4);

    std::function<void()> open;
    std::function<void()> close = [&] {
        if (kind == "remap") {
            QWindow* w = dialog->windowHandle();
            if (await)
                AwaitPendingFrame(w);
            w->handle()->setVisible(false);
            w->handle()->setVisible(true);
        } else if (kind == "about") {
            // As the menu entry does: closed by its button, then deleted at once.
            static_cast<TFormAbout*>(dialog.data())->Button1->click();
            delete dialog;
            inside = nullptr;
        } else {
            dialog->done(QDialog::Accepted);
            dialog->deleteLater();
            inside = nullptr;
        }
        std::printf("%d\n", ++done);
        std::fflush(stdout);
        if (done == cycles)
            app.quit();
        else
            QTimer::singleShot(Random(4), Qt::PreciseTimer, open);
    };
    // Once the window has drawn a frame or two, it goes at a random moment within a refresh or so.
    int paintsBefore = 0;
    int paintsWanted = 0;
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!dialog || !inside || inside->Paints < paintsBefore + paintsWanted)
            return;
        watch.stop();
        QTimer::singleShot(Random(20), Qt::PreciseTimer, close);
    });
    QTimer started;
    started.setInterval(1);
    QObject::connect(&started, &QTimer::timeout, [&] {
        if (main.Paints == 0)
            return;
        started.stop();
        std::printf("started\n");
        std::fflush(stdout);
    });
    started.start();
    const auto closeSoon = [&] {
        paintsBefore = inside->Paints;
        paintsWanted = 1 + Random(2);
        watch.start();
    };
    open = [&] {
        if (!dialog) {
            if (kind == "about") {
                dialog = new TFormAbout(&main);
            } else {
                dialog = new QDialog(&main);
                dialog->resize(240, 160);
            }
            inside = new TBusy(dialog);
            inside->setGeometry(0, 0, 60, 40);
        }
        if (!dialog->isVisible())
            dialog->open();
        closeSoon();
    };
    QTimer::singleShot(0, open);
    const int result = app.exec();
    // As the program ends: the toolkit's teardown could otherwise wait for ever on its reader thread.
    delete dialog;
    if (!parser.isSet(rawOption))
        PrepareDisplayExit();
    return result;
}
