// The main window on an X server of its own, in a window widened to show the whole board: after every move by
// hand and at every pause of a demonstration, and where another window went from over the board, what the server
// shows equals a whole fresh redraw.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "MainfrmProbe.h"
#include "canvas/ControlSurface.h"
#include "canvas/Refresh.h"
#include "platform/Edit.h"
#include "Processes.h"

namespace {

using namespace std::chrono_literals;

// The surface that shows the whole fifteen-disk board: three pegs of 15 * 24 + 28 pixels, 15 pixels around each.
constexpr int WholeBoardWidth = 3 * (15 * 24 + 28) + 4 * 15;

// The board as a fresh redraw makes it: the same drawing on a canvas that holds no earlier picture, with the
// attributes the surface's canvas holds now.
QImage FreshBoard(TMainfrmProbe& w)
{
    TPaintBox* shown = w.PaintBoxRoverOriru;
    TPaintBox fresh;  // never shown, so its Present leaves the screen alone
    fresh.SetBounds(0, 0, shown->width(), shown->height());
    fresh.Canvas.Pen = shown->Canvas.Pen;
    fresh.Canvas.Brush = shown->Canvas.Brush;
    fresh.Canvas.Font = shown->Canvas.Font;
    w.PaintBoxRoverOriru = &fresh;
    w.DrawBoard();
    w.PaintBoxRoverOriru = shown;
    return fresh.Canvas.Image().copy();
}

QImage ServerShot(TMainfrmProbe& w)
{
    return w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// Rows of the surface on the server that differ from a fresh redraw; the player's list lies in front of the
// surface and is left out here.
int WrongBoardPixels(TMainfrmProbe& w, const QImage& shot, QPoint& first)
{
    const QImage board = FreshBoard(w);
    const QPoint origin = w.PaintBoxRoverOriru->mapTo(&w, QPoint(0, 0));
    const QRect user(w.clbUser->mapTo(&w, QPoint(0, 0)) - origin, w.clbUser->size());
    int wrong = 0;
    for (int y = 0; y < board.height(); ++y) {
        const QRgb* fresh = reinterpret_cast<const QRgb*>(board.constScanLine(y));
        const QRgb* shown = reinterpret_cast<const QRgb*>(shot.constScanLine(origin.y() + y)) + origin.x();
        if (std::equal(fresh, fresh + board.width(), shown))
            continue;
        for (int x = 0; x < board.width(); ++x)
            if (fresh[x] != shown[x] && !user.contains(x, y) && wrong++ == 0)
                first = QPoint(x, y);
    }
    return wrong;
}

// A fresh rendering of a part of the window. A rendering leaves out the controls whose updates are off, as those
// shown apart from the toolkit's repaint have them during a demonstration: for the rendering they are on, by their
// attribute alone, which asks the toolkit for no repaint.
QImage Rendered(TMainfrmProbe& w, QWidget* part)
{
    std::vector<QWidget*> off;
    QList<QWidget*> widgets = part->findChildren<QWidget*>();
    widgets.prepend(part);
    for (QWidget* widget : widgets)
        if (widget->testAttribute(Qt::WA_UpdatesDisabled)) {
            widget->setAttribute(Qt::WA_UpdatesDisabled, false);
            off.push_back(widget);
        }
    const QImage rendered =
        w.grab(QRect(part->mapTo(&w, QPoint(0, 0)), part->size())).toImage().convertToFormat(QImage::Format_RGB32);
    for (QWidget* widget : off)
        widget->setAttribute(Qt::WA_UpdatesDisabled, true);
    return rendered;
}

// The server's picture of the window against a fresh redraw: the board pixel for pixel, and the Steps field and
// both lists against a fresh rendering of their part of the window.
void ExpectServerShowsAFreshRedraw(TMainfrmProbe& w, const std::string& when)
{
    const QImage shot = ServerShot(w);
    QPoint first;
    const int wrong = WrongBoardPixels(w, shot, first);
    EXPECT_EQ(wrong, 0) << when << ": the board differs from a fresh redraw, first at " << first.x() << ","
                        << first.y();
    for (QWidget* part : {static_cast<QWidget*>(w.edtStep), static_cast<QWidget*>(w.clbRecord),
                          static_cast<QWidget*>(w.clbUser)}) {
        const QRect r(part->mapTo(&w, QPoint(0, 0)), part->size());
        EXPECT_EQ(shot.copy(r), Rendered(w, part))
            << when << ": " << part->objectName().toStdString() << part->metaObject()->className();
    }
}

TEST(ScreenTest, WhatTheServerShowsEqualsAFreshRedrawThroughARandomMixOfPlay)
{
    TMainfrmProbe w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const int side = w.width() - w.PaintBoxRoverOriru->width();
    w.resize(WholeBoardWidth + side, w.height());
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.PaintBoxRoverOriru->width() == WholeBoardWidth; }, 5000));
    QPoint first;
    ASSERT_TRUE(QTest::qWaitFor([&] { return WrongBoardPixels(w, ServerShot(w), first) == 0; }, 5000))
        << "the widened board never reached the server, first wrong at " << first.x() << "," << first.y();
    w.btnStar->setFocus();

    std::mt19937 random(20261216);
    bool demonstrating = false;
    bool victory = false;
    int pause = 0;
    int lastPause = 0;
    int checked = 0;
    std::string when;
    // Every pause of a demonstration is checked; of the fifteen-disk one the first and last three hundred and
    // every 499th between, to keep the run short (the sanitizer build takes minutes over it).
    const TSleepHandler previous = SetSleepHandler([&](unsigned) {
        if (!demonstrating) {
            victory = true;  // the victory text is drawn over the board and stays until the next redraw
            return;
        }
        ++pause;
        if (lastPause < 3000 || pause <= 300 || pause > lastPause - 300 || pause % 499 == 0) {
            ExpectServerShowsAFreshRedraw(w, when + ", pause " + std::to_string(pause));
            ++checked;
        }
    });

    bool fifteenShown = false;
    for (int action = 0; action < 70 && !testing::Test::HasFailure(); ++action) {
        const int kind = action == 35 ? 1 : static_cast<int>(random() % 6);
        switch (kind) {
        case 0: {
            const int count = 1 + static_cast<int>(random() % 15);
            w.StartGame(count);
            victory = false;
            ExpectServerShowsAFreshRedraw(w, "new game of " + std::to_string(count));
            break;
        }
        case 1: {
            // One demonstration of fifteen disks, the others short.
            const int count = action == 35 ? 15 : 1 + static_cast<int>(random() % 6);
            fifteenShown = fifteenShown || count == 15;
            static const char* const Speeds[] = {"1", "2", "30"};
            w.edtCount->setText(QString::number(count));
            w.edtSpeed->setText(QString::fromLatin1(Speeds[random() % 3]));
            when = "demonstration of " + std::to_string(count) + " at action " + std::to_string(action);
            pause = 0;
            lastPause = ((1 << count) - 1) * 3;
            demonstrating = true;
            w.btnStarClick(w.btnStar);
            demonstrating = false;
            victory = false;
            EXPECT_EQ(pause, lastPause) << when;
            break;
        }
        case 2: {
            // Another window over part of the board, then gone: the server asks for the part it uncovers.
            QWidget cover;
            cover.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
            cover.setAutoFillBackground(true);
            QPalette p = cover.palette();
            p.setColor(QPalette::Window, Qt::magenta);
            cover.setPalette(p);
            const QPoint board = w.PaintBoxRoverOriru->mapToGlobal(QPoint(0, 0));
            cover.setGeometry(board.x() + static_cast<int>(random() % (WholeBoardWidth - 300)),
                              board.y() + static_cast<int>(random() % 200), 300, 150);
            cover.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&cover));
            cover.hide();
            QPoint first;
            // The uncovered part is drawn once the server's request has come in; a fresh redraw replaces any
            // victory text.
            ASSERT_TRUE(QTest::qWaitFor([&] { return WrongBoardPixels(w, ServerShot(w), first) == 0; }, 5000))
                << "the uncovered board never matched a fresh redraw, first at " << first.x() << "," << first.y();
            victory = false;
            ExpectServerShowsAFreshRedraw(w, "expose at action " + std::to_string(action));
            break;
        }
        default: {
            // A move by hand: press on one peg, carry over another, release; refused moves included.
            const THaulm& from = w.Peg(1 + static_cast<int>(random() % 3));
            const THaulm& to = w.Peg(1 + static_cast<int>(random() % 3));
            w.Press(from.CenterX(), from.FTop + from.FHeight / 2);
            if (!victory)
                ExpectServerShowsAFreshRedraw(w, "press at action " + std::to_string(action));
            w.Move(to.CenterX(), to.FTop + 10);
            if (!victory)
                ExpectServerShowsAFreshRedraw(w, "carry at action " + std::to_string(action));
            w.Release();
            if (!victory)
                ExpectServerShowsAFreshRedraw(w, "drop at action " + std::to_string(action));
            break;
        }
        }
    }
    SetSleepHandler(previous);
    EXPECT_TRUE(fifteenShown);
    EXPECT_GT(checked, 1000);
}

// Under X the demonstration's pixels go straight to the window, so the toolkit's own copy of it, which the toolkit
// shows again where another window went from over it, still holds the board as the toolkit last painted it.
TEST(ScreenTest, ABoardUncoveredAfterADemonstrationShowsItsLastMove)
{
    TMainfrmProbe w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.btnStar->setFocus();
    w.edtCount->setText(QStringLiteral("5"));
    w.edtSpeed->setText(QStringLiteral("1"));
    w.btnStar->click();
    ASSERT_EQ(w.edtStep->text(), QStringLiteral("31"));
    QPoint first;
    ASSERT_TRUE(QTest::qWaitFor([&] { return WrongBoardPixels(w, ServerShot(w), first) == 0; }, 5000))
        << "the demonstration's end never reached the server, first wrong at " << first.x() << "," << first.y();

    QWidget cover;
    cover.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    cover.setGeometry(QRect(w.PaintBoxRoverOriru->mapToGlobal(QPoint(0, 0)), w.PaintBoxRoverOriru->size()));
    cover.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cover));
    cover.hide();
    EXPECT_TRUE(QTest::qWaitFor([&] { return WrongBoardPixels(w, ServerShot(w), first) == 0; }, 5000))
        << "the uncovered board differs from a fresh redraw, first at " << first.x() << "," << first.y();
}

// A read-only field apart from the toolkit's repaint, as the Steps field is during a demonstration: every change
// reaches the server as the toolkit paints the field, at the screen's own resolution, and after the end the
// toolkit's own copy of the window holds the last one, which an exposure shows.
TEST(ScreenTest, AFieldApartShowsEveryChangeAsTheToolkitPaintsIt)
{
    QWidget window;
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    window.setGeometry(40, 40, 200, 60);
    TEdit field(QStringLiteral("0"), &window);
    field.setGeometry(75, 20, 110, 20);
    field.setReadOnly(true);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const qreal ratio = window.devicePixelRatio();
    const QRect device(field.mapTo(&window, QPoint(0, 0)) * ratio, field.size() * ratio);
    // What the server shows of the field against the toolkit's painting of it, until they agree or a while passed.
    const auto shownAsPainted = [&] {
        return QTest::qWaitFor(
            [&] {
                const QImage shot = window.screen()->grabWindow(window.winId()).toImage();
                return shot.copy(device).convertToFormat(QImage::Format_RGB32) ==
                       field.grab().toImage().convertToFormat(QImage::Format_RGB32);
            },
            5000);
    };
    ASSERT_TRUE(shownAsPainted()) << "the field never reached the server";

    TControlSurface apart(&field);
    apart.Begin();
    ASSERT_TRUE(apart.Apart()) << "not apart at a device pixel ratio of " << ratio;
    // Longer and shorter texts, one digit changed or all of them.
    for (const int value : {1, 2, 10, 99, 100, 4095, 4096, 32767, 7, 1048575}) {
        field.setText(QString::number(value));
        apart.Changed();
        Refresh(&window);
        EXPECT_TRUE(shownAsPainted()) << "the server does not show " << value;
    }
    apart.End();
    Refresh(&window);
    EXPECT_FALSE(apart.Apart());
    EXPECT_TRUE(shownAsPainted()) << "the toolkit does not show the field again";

    QWidget cover;
    cover.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    cover.setGeometry(window.geometry());
    cover.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cover));
    cover.hide();
    EXPECT_TRUE(shownAsPainted()) << "uncovered, the window shows another value";
}

}  // namespace

// The X server is started before the toolkit connects to it; listing the tests needs neither.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    TXServer server;
    std::string error;
    if (!server.Start(error, "1920x1080x24")) {
        std::fprintf(stderr, "screen_tests: %s\n", error.c_str());
        return 1;
    }
    setenv("DISPLAY", server.Display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    if (!PollUntil([] { return RunCommand({"xdotool", "getdisplaygeometry"}).ExitCode == 0; }, 10s)) {
        std::fprintf(stderr, "screen_tests: the X server on %s takes no connections\n", server.Display().c_str());
        return 1;
    }
    PrepareDisplayConnection();
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
