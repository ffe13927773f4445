// The board's own surface on a headless weston that stops answering: every showing returns (at once, once a wait
// has run out), a change that did not reach the surface is kept, and when weston answers again the surface shows
// the whole latest picture, on the screen as on the canvas. And the drawing surface in a window hidden and shown
// again: a new subsurface over the window's new Wayland surface, read from this process's own protocol log. And a
// control shown apart: its changes on the screen as the toolkit paints them, with no repaint of the window, and
// handed back to the toolkit when weston stops answering.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include "Processes.h"
#include "ProtocolLog.h"
#include "canvas/ControlSurface.h"
#include "canvas/PaintBox.h"
#include "canvas/Refresh.h"
#include "canvas/Subsurface.h"
#include "canvas/WaylandConnection.h"
#include "platform/Colors.h"
#include "platform/DisplayExit.h"
#include "platform/CheckListBox.h"
#include "platform/Edit.h"
#include "platform/PendingFrame.h"

namespace {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

TWaylandServer* Server = nullptr;
// This process's protocol log (WAYLAND_DEBUG=client), its standard error.
std::string ProtocolLogPath;

const QRgb Magenta = qRgb(255, 0, 255);
// Where the subsurface stands in the window, and its size.
const QPoint Offset(10, 12);
const QSize PictureSize(200, 100);

// A frameless window of 300 x 200 (its surface starts at its inside), whose face, in a colour no picture here has,
// marks where it lies on the screen.
void FaceWindow(QWidget& window, QRgb face)
{
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(face));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.resize(300, 200);
}

// One window for the suite: a window closed on weston fades out and would be found again in the next shots.
class OwnSurface : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        FWindow = new QWidget;
        FaceWindow(*FWindow, Magenta);
        FWindow->show();
        if (!QTest::qWaitForWindowExposed(FWindow))
            return;
        QWindow* handle = FWindow->windowHandle();
        FConnection = TWaylandConnection::Of(handle, TClock::now() + 10s).release();
        if (!FConnection || !FConnection->Answered() || !FConnection->Offers())
            return;
        FSurface = TSubsurface::Over(*FConnection, handle).release();
        if (!FSurface)
            return;
        FSurface->Place(Offset, 1);
        FPicture = QImage(PictureSize, QImage::Format_RGB32);
        FPicture.fill(qRgb(0, 0, 128));
        FSurface->Show(FPicture, FPicture.rect(), {});
        // The window's next commit puts the subsurface in place, as the drawing surface has the toolkit make one.
        FWindow->repaint();
    }

    static void TearDownTestSuite()
    {
        delete FSurface;
        delete FConnection;
        delete FWindow;
    }

    void SetUp() override
    {
        ASSERT_TRUE(FConnection && FSurface) << "weston did not offer a compositor, subcompositor and shared memory";
        ASSERT_TRUE(FSurface->Covers(FWindow->windowHandle())) << "the toolkit made the window a new surface";
        // The window's first picture, then the subsurface over it.
        // The toolkit's loop runs meanwhile, as the program's does: it hands the window's frames over as the
        // compositor asks for them.
        ASSERT_TRUE(PollUntil([&] { return QCoreApplication::processEvents(), FindWindow(); }, 10s, 100ms))
            << "the window is not on the screen";
        ASSERT_TRUE(PollUntil([&] { return QCoreApplication::processEvents(), Wrong(Shot()).isEmpty(); }, 10s, 100ms))
            << "the picture is not on the screen: " << Wrong(Shot()).toStdString();
    }

    void TearDown() override { Server->Continue(); }

    static QImage Shot()
    {
        std::string error;
        const std::string path = Server->Screenshot(error);
        EXPECT_FALSE(path.empty()) << error;
        QImage shot(QString::fromStdString(path));
        std::remove(path.c_str());
        return shot.convertToFormat(QImage::Format_RGB32);
    }

    // The window's top left corner on the screen: the first magenta pixel.
    static bool FindWindow()
    {
        const QImage shot = Shot();
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixel(x, y) == Magenta) {
                    FCorner = QPoint(x, y);
                    return true;
                }
        return false;
    }

    // Where the screen differs from what it should show at the subsurface's place: the picture, or the window's
    // face when hidden; empty when it shows it exactly.
    static QString Wrong(const QImage& shot, bool hidden = false)
    {
        int wrong = 0;
        QPoint first;
        QRgb seen = 0, wanted = 0;
        for (int y = 0; y < PictureSize.height(); ++y)
            for (int x = 0; x < PictureSize.width(); ++x) {
                const QPoint at = FCorner + Offset + QPoint(x, y);
                const QRgb want = hidden ? Magenta : FPicture.pixel(x, y);
                const QRgb is = shot.rect().contains(at) ? shot.pixel(at) : 0;
                if (is != want && wrong++ == 0) {
                    first = QPoint(x, y);
                    seen = is;
                    wanted = want;
                }
            }
        if (wrong == 0)
            return {};
        return QString("%1 pixels, the first at (%2, %3): #%4 for #%5; the window's corner at (%6, %7)")
            .arg(wrong)
            .arg(first.x())
            .arg(first.y())
            .arg(seen & 0xffffff, 6, 16, QChar('0'))
            .arg(wanted & 0xffffff, 6, 16, QChar('0'))
            .arg(FCorner.x())
            .arg(FCorner.y());
    }

    // A change of the picture: a bar of its own colour at column 4 i, lower in each test, over part of the bar
    // before it, as a disk's places on the board overlap.
    static QRect Change(int i)
    {
        const QRect bar(4 * i, 10 + i % 7 + 20 * FTest, 6, 20);
        for (int y = bar.top(); y <= bar.bottom(); ++y)
            for (int x = bar.left(); x <= bar.right(); ++x)
                FPicture.setPixel(x, y, qRgb(40 + 4 * i, 200, 255 - 3 * i));
        return bar;
    }

    // Shows changes while weston is stopped, until one does not reach the surface and a few after it; notes what
    // each showing cost. Expects every showing after the first that fails to fail too, without waiting.
    void ShowChangesWhileStopped()
    {
        ++FTest;
        Server->Stop();
        bool failed = false;
        int shown = 0;
        std::string costs;
        for (int i = 0; i < 40 && (!failed || i < shown + 10); ++i) {
            const QRect bar = Change(i);
            const auto started = TClock::now();
            const bool reached = FSurface->Show(FPicture, bar, {});
            const auto took = std::chrono::duration_cast<std::chrono::microseconds>(TClock::now() - started);
            costs += " " + std::to_string(took.count());
            if (failed) {
                EXPECT_FALSE(reached) << "change " << i << " reached the surface of a stopped compositor";
            }
            if (!reached && !failed) {
                failed = true;
                shown = i;
            }
        }
        std::cout << "[ stopped ] showings, us each:" << costs << "\n";
        EXPECT_TRUE(failed) << "every change reached the surface of a stopped compositor";
        EXPECT_GE(shown, 2) << "a showing failed while free buffers were left";
    }

    // Shows the picture again until it reaches the surface, as the next changes of the board would.
    void ShowAgain()
    {
        EXPECT_TRUE(PollUntil([&] { return FSurface->Show(FPicture, QRegion(), {}); }, 10s, 10ms))
            << "the surface never showed again after the compositor went on";
    }

    static QWidget* FWindow;
    static TWaylandConnection* FConnection;
    static TSubsurface* FSurface;
    static QImage FPicture;
    static QPoint FCorner;
    static int FTest;
};

QWidget* OwnSurface::FWindow = nullptr;
TWaylandConnection* OwnSurface::FConnection = nullptr;
TSubsurface* OwnSurface::FSurface = nullptr;
QImage OwnSurface::FPicture;
QPoint OwnSurface::FCorner;
int OwnSurface::FTest = 0;

TEST_F(OwnSurface, ChangesNotShownWhileTheCompositorStoodStillAreShownOnceItGoesOn)
{
    ShowChangesWhileStopped();
    Server->Continue();
    ShowAgain();
    QString wrong;
    EXPECT_TRUE(PollUntil(
        [&] {
            wrong = Wrong(Shot());
            return wrong.isEmpty();
        },
        10s, 100ms))
        << "the screen lacks changes: " << wrong.toStdString();
}

TEST_F(OwnSurface, HiddenItShowsTheWindowBelowUntilItShowsTheWholePictureAgain)
{
    ShowChangesWhileStopped();
    FSurface->Hide();
    EXPECT_FALSE(FSurface->Shown());
    Server->Continue();
    QString wrong;
    EXPECT_TRUE(PollUntil(
        [&] {
            wrong = Wrong(Shot(), true);
            return wrong.isEmpty();
        },
        10s, 100ms))
        << "the hidden surface still covers the window: " << wrong.toStdString();
    ShowAgain();
    EXPECT_TRUE(FSurface->Shown());
    EXPECT_TRUE(PollUntil(
        [&] {
            wrong = Wrong(Shot());
            return wrong.isEmpty();
        },
        10s, 100ms))
        << "shown again, the surface lacks part of the picture: " << wrong.toStdString();
}

// The window's place on the screen, found by its face's colour, and whether the drawing surface's canvas is
// shown there exactly.
bool CanvasShownIn(const QImage& shot, QRgb face, QPoint offset, const QImage& canvas, std::string& why)
{
    QPoint corner(-1, -1);
    for (int y = 0; y < shot.height() && corner.y() < 0; ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, y) == face) {
                corner = QPoint(x, y);
                break;
            }
    if (corner.y() < 0) {
        why = "the window is not on the screen";
        return false;
    }
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (shot.pixel(corner + offset + QPoint(x, y)) != canvas.pixel(x, y)) {
                why = "the screen differs from the canvas at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
                return false;
            }
    return true;
}

// A silver board with a green disk at `disk`.
void DrawBoardWithDisk(TCanvas& c, int disk)
{
    c.Pen.Color = clBlack;
    c.Brush.Color = clSilver;
    c.Rectangle(0, 0, c.Width(), c.Height());
    c.Brush.Color = clGreen;
    c.RoundRect(disk, 60, disk + 52, 67, 5, 5);
}

// Waits, with the toolkit's loop running as the program's does (unless `loop` is false), until the screen shows the
// picture at that offset in the window of that face; empty then, else why not.
std::string ShownOnScreen(QRgb face, QPoint offset, const std::function<QImage()>& picture,
                          std::chrono::milliseconds every = 100ms, bool loop = true)
{
    std::string why;
    return PollUntil(
               [&] {
                   if (loop)
                       QCoreApplication::processEvents();
                   std::string error;
                   const std::string path = Server->Screenshot(error);
                   const QImage shot = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
                   std::remove(path.c_str());
                   return CanvasShownIn(shot, face, offset, picture(), why);
               },
               10s, every)
               ? std::string()
               : why;
}

std::string CanvasShownOnScreen(QRgb face, QPoint offset, TPaintBox& box)
{
    return ShownOnScreen(face, offset, [&] { return box.Canvas.Image(); });
}

// A frameless window of that face with a drawing surface of 200 x 100 at (10, 12), a silver board with a disk.
struct TBoardWindow {
    explicit TBoardWindow(QRgb face) : Face(face)
    {
        FaceWindow(Window, face);
        Box.SetBounds(Offset.x(), Offset.y(), 200, 100);
        Box.OnPaint = [this](TObject*) { DrawBoardWithDisk(Box.Canvas, Disk); };
    }

    void MoveDisk(int to)
    {
        Disk = to;
        DrawBoardWithDisk(Box.Canvas, Disk);
        Box.Present();
    }

    std::string Shown() { return CanvasShownOnScreen(Face, Offset, Box); }

    const QRgb Face;
    const QPoint Offset{10, 12};
    QWidget Window;
    TPaintBox Box{&Window};
    int Disk = 20;
};

TEST(PaintBoxOnWeston, HiddenAndShownAgainItShowsItsChangesOnANewOwnSurface)
{
    TBoardWindow board(qRgb(0, 255, 255));
    const std::size_t start = ReadWholeFile(ProtocolLogPath).size();
    board.Window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&board.Window));
    board.MoveDisk(60);
    EXPECT_EQ(board.Shown(), "");
    const TOwnSurfaceLog first = ReadOwnSurfaceLog(ReadWholeFile(ProtocolLogPath), start);
    EXPECT_EQ(first.Made, 1) << "the drawing surface made no subsurface of its own";
    EXPECT_TRUE(first.ShowsNow);

    const std::size_t hidden = ReadWholeFile(ProtocolLogPath).size();
    board.Window.hide();
    QCoreApplication::processEvents();
    board.Window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&board.Window));
    board.MoveDisk(100);
    EXPECT_EQ(board.Shown(), "");
    const TOwnSurfaceLog again = ReadOwnSurfaceLog(ReadWholeFile(ProtocolLogPath), hidden);
    EXPECT_EQ(again.Made, 1) << "no subsurface over the window's new surface";
    EXPECT_GE(again.Shown, 1);
    EXPECT_EQ(again.Hidden, 0);
    EXPECT_TRUE(again.ShowsNow) << "the change did not reach the new subsurface";
}

// Phases without pause, as a demonstration at full speed runs them. Beside the toolkit repainting a label at every
// phase, the board changing only at every tenth: the toolkit's window buffers run out long before the board's, so
// its repaints need what the compositor gives back read before they start. The board alone changing at every phase:
// its own buffers run out again and again, and what the compositor gives back is read while the read held for the
// run stands; its phases reach the screen with no help from the toolkit's loop. The last phase is the board's
// alone, as a demonstration's is. The toolkit's loop then shows both as they ended.
TEST(PaintBoxOnWeston, PhasesWithoutPauseEndWithTheBoardAndTheToolkitsRepaintsOnTheScreen)
{
    struct TCase {
        const char* Name;
        QRgb Face;  // each its own: a window closed on weston fades out and could be found by the next case
        int BoardEvery;
        bool LabelEveryPhase;
    };
    for (const TCase& c : {TCase{"beside the toolkit's repaints", qRgb(255, 128, 0), 10, true},
                           TCase{"the board alone", qRgb(128, 0, 255), 1, false}}) {
        SCOPED_TRACE(c.Name);
        TBoardWindow board(c.Face);
        QLabel label(QStringLiteral("0"), &board.Window);
        label.setGeometry(10, 130, 120, 30);
        board.Window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&board.Window));
        board.MoveDisk(20);
        ASSERT_EQ(board.Shown(), "");
        const auto canvas = [&] { return board.Box.Canvas.Image(); };

        {
            const TUnpausedPhases unpaused(true);
            for (int phase = 1; phase <= 300; ++phase) {
                if (phase % c.BoardEvery == 0)
                    board.MoveDisk(20 + phase % 30 * 4);
                if (c.LabelEveryPhase)
                    label.setText(QString::number(phase));
                Refresh(&board.Window);
                // While the run goes on the toolkit's loop does not: the screen alone is looked at.
                if (!c.LabelEveryPhase && phase % 100 == 0) {
                    EXPECT_EQ(ShownOnScreen(board.Face, board.Offset, canvas, 20ms, false), "")
                        << "phase " << phase << " is not on the screen during the run";
                }
            }
            board.MoveDisk(10);
            Refresh(&board.Window);
        }
        EXPECT_EQ(board.Shown(), "");
        // And the toolkit's own loop goes on reading: each of several repaints after the run, more than its window
        // buffers, reaches the screen.
        for (int after = 1; after <= 8; ++after) {
            label.setText(QStringLiteral("after %1").arg(after));
            const std::string why = ShownOnScreen(
                board.Face, label.pos(), [&] { return label.grab().toImage().convertToFormat(QImage::Format_RGB32); },
                20ms);
            EXPECT_EQ(why, "") << "repaint " << after << " after the run is not on the screen";
        }
    }
}

// A window with an edit field and a list in a group box, as the step field and the demonstration's list are, each
// shown apart; the window found on the screen by its face.
class ControlsApart : public ::testing::Test {
protected:
    void SetUp() override
    {
        FaceWindow(FWindow, Face);
        FField.setGeometry(20, 30, 110, 21);
        // As the step field: no cursor blinks in it.
        FField.setReadOnly(true);
        // The twin lies just below the window's bottom edge, where nothing of it is seen or repainted.
        for (auto [box, list, top] : {std::tuple(&FBox, &FList, 10), std::tuple(&FTwinBox, &FTwin, 200)}) {
            box->setGeometry(140, top, 150, 180);
            list->setGeometry(2, 16, 140, 120);
            list->setFrameStyle(QFrame::NoFrame);
            list->SetColor(clAppWorkSpace);
            list->SetItemHeight(14);
            list->SetBevel(TBevelCut::bvLowered, TBevelCut::bvRaised);
        }
        FWindow.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&FWindow));
        ASSERT_EQ(Wrong(), "");
    }

    void TearDown() override { Server->Continue(); }

    // A step of a demonstration: the count and a line more, the list drawn apart only when the line changed its
    // picture, as a demonstration does. Answers whether it did.
    bool Step(int step)
    {
        FField.setText(QString::number(step * 111));
        FTwin.Add(QStringLiteral("Step %1: X -> Z").arg(step));
        const bool listChanged = FList.Add(QStringLiteral("Step %1: X -> Z").arg(step));
        FFieldApart.Changed();
        if (listChanged)
            FListApart.Changed();
        Refresh(&FWindow);
        return listChanged;
    }

    // Where the screen differs from the controls as the toolkit paints them (the list as its twin, never apart, is
    // painted: a control apart leaves its children out of a grab); empty once it shows them exactly. While
    // they are apart the toolkit's loop does not run, as in a demonstration: what it would change of them of its own
    // (a scroll bar shown later) is shown with their next change.
    std::string Wrong(bool loop = true)
    {
        std::string why;
        const bool shown = PollUntil(
            [&] {
                if (loop)
                    QCoreApplication::processEvents();
                std::string error;
                const std::string path = Server->Screenshot(error);
                const QImage shot = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
                std::remove(path.c_str());
                for (auto [control, painter] : {std::pair<QWidget*, QWidget*>(&FField, &FField),
                                                std::pair<QWidget*, QWidget*>(&FList, &FTwin)}) {
                    const QImage painted = painter->grab().toImage().convertToFormat(QImage::Format_RGB32);
                    if (!CanvasShownIn(shot, Face, control->mapTo(&FWindow, QPoint(0, 0)), painted, why)) {
                        why = control->metaObject()->className() + (": " + why);
                        return false;
                    }
                }
                return true;
            },
            10s, 100ms);
        return shown ? std::string() : why;
    }

    // The commits of the window's own Wayland surface in the protocol log from byte `from` on, that surface being
    // the parent of the subsurfaces made there: the last object a get_subsurface request names.
    static int WindowCommits(std::size_t from)
    {
        const std::string log = ReadWholeFile(ProtocolLogPath).substr(from);
        const std::size_t made = log.find("get_subsurface(");
        const std::size_t end = log.find(')', made);
        if (made == std::string::npos || end == std::string::npos)
            return -1;
        const std::string request = log.substr(made, end - made);
        const std::size_t id = request.find_last_of("@#");
        if (id == std::string::npos)
            return -1;
        int commits = 0;
        for (const char* mark : {"@", "#"}) {
            const std::string commit = " -> wl_surface" + (mark + request.substr(id + 1)) + ".commit(";
            for (std::size_t at = log.find(commit); at != std::string::npos; at = log.find(commit, at + 1))
                ++commits;
        }
        return commits;
    }

    static constexpr QRgb Face = qRgb(255, 255, 0);
    QWidget FWindow;
    TEdit FField{QStringLiteral("0"), &FWindow};
    QGroupBox FBox{&FWindow};
    TCheckListBox FList{&FBox};
    QGroupBox FTwinBox{&FWindow};
    TCheckListBox FTwin{&FTwinBox};
    TControlSurface FFieldApart{&FField};
    TControlSurface FListApart{&FList};
};

TEST_F(ControlsApart, TheirChangesReachTheScreenWithoutARepaintOfTheWindowAndStayThereAfterTheEnd)
{
    const std::size_t before = ReadWholeFile(ProtocolLogPath).size();
    for (TControlSurface* apart : {&FFieldApart, &FListApart}) {
        apart->Begin();
        ASSERT_TRUE(apart->Apart()) << "a control was not shown on a surface of its own";
    }
    // More lines than the list shows: its scroll bar changes too, until its handle is at its shortest and the lines
    // after leave the list's picture as it was.
    int unchanged = 0;
    for (int step = 1; step <= 400 && unchanged < 3; ++step)
        unchanged += !Step(step);
    ASSERT_EQ(unchanged, 3) << "every line changed the list's picture";
    EXPECT_EQ(Wrong(false), "") << "on their own surfaces";
    // One commit puts the subsurfaces in place; the changes need none.
    EXPECT_EQ(WindowCommits(before), 1) << "the toolkit repainted the window for the controls' changes";
    FFieldApart.End();
    FListApart.End();
    Refresh(&FWindow);
    EXPECT_FALSE(FFieldApart.Apart() || FListApart.Apart());
    EXPECT_EQ(Wrong(), "") << "shown by the toolkit again";
}

TEST_F(ControlsApart, WhileTheCompositorStandsStillTheirChangesGoToTheToolkitAfterABoundedWait)
{
    FFieldApart.Begin();
    FListApart.Begin();
    ASSERT_TRUE(FFieldApart.Apart() && FListApart.Apart());
    Server->Stop();
    // Once the buffers are out a change waits for one a bounded time, then goes the toolkit's way: the loop ends.
    int step = 0;
    while ((FFieldApart.Apart() || FListApart.Apart()) && step < 40)
        Step(++step);
    EXPECT_FALSE(FFieldApart.Apart() || FListApart.Apart()) << "every change reached a stopped compositor";
    EXPECT_GE(step, 2) << "a change went the toolkit's way while free buffers were left";
    EXPECT_TRUE(FField.updatesEnabled() && FList.updatesEnabled()) << "a control handed back is not the toolkit's";
    Step(++step);
    Server->Continue();
    EXPECT_EQ(Wrong(), "") << "the latest change is not on the screen";
}

// A compositor that lists its globals late (stopped here while the board is first drawn) gets the board on a
// surface of its own once it answers, with nothing on the board changed meanwhile.
TEST(PaintBoxOnWeston, AtTheStartACompositorThatListsItsGlobalsLateGetsTheBoardOnceItAnswers)
{
    TBoardWindow board(qRgb(255, 255, 0));
    board.Disk = 40;
    // The board's first paint, and its first try of a surface of its own, come while weston stands still.
    board.Box.hide();
    board.Window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&board.Window));
    const std::size_t start = ReadWholeFile(ProtocolLogPath).size();
    Server->Stop();
    board.Box.show();
    // Every paint asked for so far is done before weston goes on.
    const auto stopped = TClock::now();
    while (TClock::now() - stopped < 300ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    Server->Continue();
    EXPECT_EQ(ReadOwnSurfaceLog(ReadWholeFile(ProtocolLogPath), start).Made, 0)
        << "weston answered within the wait, so the late answer was not tried";

    TOwnSurfaceLog log;
    EXPECT_TRUE(PollUntil(
        [&] {
            QCoreApplication::processEvents();
            log = ReadOwnSurfaceLog(ReadWholeFile(ProtocolLogPath), start);
            return log.Made == 1 && log.ShowsNow;
        },
        10s, 100ms))
        << "no subsurface of its own after weston answered: made " << log.Made;
    EXPECT_EQ(board.Shown(), "");
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    TWaylandServer server;
    std::string error;
    if (!server.Start(1, error)) {
        std::cout << "weston did not start: " << error << "\n";
        return 1;
    }
    Server = &server;
    setenv("WAYLAND_DISPLAY", server.Socket().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "wayland", 1);
    // The toolkit's protocol log goes into weston's runtime directory; the tests' own output is on standard output.
    ProtocolLogPath = server.RuntimeDir() + "/protocol.log";
    setenv("WAYLAND_DEBUG", "client", 1);
    if (!std::freopen(ProtocolLogPath.c_str(), "w", stderr)) {
        std::cout << "cannot write " << ProtocolLogPath << "\n";
        return 1;
    }
    // Each line in the file as it is written, for the tests to read.
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    // As the program does: every frame handed over, however late the compositor.
    setenv("QT_WAYLAND_FRAME_CALLBACK_TIMEOUT", "0", 1);
    int result = 0;
    {
        QApplication app(argc, argv);
        // As the program does: a window hidden on Wayland waits for its last frame where the toolkit needs it,
        // and the connection is left ready for the toolkit's teardown.
        AwaitFramesBeforeHiding();
        result = RUN_ALL_TESTS();
        PrepareDisplayExit();
    }
    Server = nullptr;
    return result;
}
