// Moving disks by hand, the end of a game and the victory text, driven through the surface's handlers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <random>

#include "MainfrmProbe.h"
#include "platform/Conversions.h"

namespace {

const QColor Black(0, 0, 0);
const QColor Green(0, 128, 0);
const QColor Blue(0, 0, 255);

class InputTest : public ::testing::Test {
protected:
    // Puts a mark in the surface's corner that only a redraw, which clears the whole surface, removes.
    void Mark()
    {
        TCanvas& c = w.PaintBoxRoverOriru->Canvas;
        c.Pen.Color = clRed;
        c.Brush.Color = clRed;
        c.Rectangle(2, 2, 4, 4);
    }
    // 1 when the board was redrawn since the last call, else 0.
    int Redraws()
    {
        const int redrawn = w.Pixel(3, 3) != QColor(255, 0, 0) ? 1 : 0;
        Mark();
        return redrawn;
    }

    TPauseRecorder pauses;
    TMainfrmProbe w;
};

TEST_F(InputTest, APressOnAnEdgeLiftsNothingOnePixelInsideLiftsTheTop)
{
    // Peg X of the start position spans (15, 227) to (163, 292).
    struct Case {
        int x, y;
        bool lifts;
    };
    const Case cases[] = {{15, 260, false}, {163, 260, false}, {89, 227, false}, {89, 292, false},
                          {16, 260, true},  {162, 260, true},  {89, 228, true},  {89, 291, true},
                          {20, 230, true},  {170, 260, false}};
    for (const Case& c : cases) {
        w.StartGame(5);
        w.Press(c.x, c.y);
        EXPECT_EQ(w.Peg(1).FLifted, c.lifts) << c.x << "," << c.y;
        if (c.lifts) {
            EXPECT_EQ(w.FLiftedDisk.Size, 1);
            EXPECT_EQ(w.FTargetPeg, 1);
        }
        w.Release();
    }
}

TEST_F(InputTest, EveryButtonAndModifierPressesAndReleasesAlike)
{
    const TMouseButton buttons[] = {TMouseButton::mbLeft, TMouseButton::mbRight, TMouseButton::mbMiddle};
    for (const TMouseButton b : buttons) {
        for (const TShiftState s : {0u, unsigned(ssShift | ssCtrl), unsigned(ssAlt)}) {
            w.StartGame(3);
            w.Press(50, 280, b, s);
            EXPECT_EQ(w.Lifted(), 1);
            w.PaintBoxRoverOriruMouseMove(w.PaintBoxRoverOriru, s, 400, 10);
            w.PaintBoxRoverOriruMouseUp(w.PaintBoxRoverOriru, b, s, 0, 0);
            EXPECT_EQ(w.Peg(3).FDisks.size(), 1u);
            EXPECT_EQ(w.edtStep->text(), QStringLiteral("1"));
        }
    }
}

TEST_F(InputTest, APressOnAnEmptyPegOrOutsideLiftsNothingAndLaterEventsDoNothing)
{
    for (const QPoint p : {QPoint(250, 280), QPoint(170, 280), QPoint(250, 20)}) {
        w.Press(p.x(), p.y());
        EXPECT_EQ(w.Lifted(), 0);
        Redraws();
        w.Move(500);
        w.Release();
        EXPECT_EQ(Redraws(), 0);
        EXPECT_EQ(w.edtStep->text(), QStringLiteral("0"));
        EXPECT_EQ(w.clbUser->Count(), 0);
    }
}

TEST_F(InputTest, MovesRetargetByTheLeftEdgesOfThePegsAndRedrawOnlyOnAChange)
{
    // Left edges: X 15, Y 178, Z 341.
    w.Press(89, 280);
    struct Step {
        int x;
        int target;
        bool redraw;
    };
    const Step steps[] = {{178, 1, false}, {179, 2, true}, {300, 2, false}, {170, 1, true},  {2000, 3, true},
                          {342, 3, false}, {341, 2, true}, {15, 1, true},   {-50, 1, false}, {16, 1, false}};
    for (const Step& s : steps) {
        Redraws();
        w.Move(s.x, -500);
        EXPECT_EQ(w.FTargetPeg, s.target) << s.x;
        EXPECT_EQ(Redraws(), s.redraw ? 1 : 0) << s.x;
    }
    w.Release();
    Redraws();
    for (const int x : {15, 200, 400})
        w.Move(x);
    EXPECT_EQ(Redraws(), 0) << "moves without a carry never redraw";
}

TEST_F(InputTest, RefusedDropsCountNothingAndShowTheDiskBackOnItsSource)
{
    // Make Y hold the smallest disk, then try the next one onto it, and the smallest back onto Y.
    w.Press(89, 280);
    w.Move(200);
    w.Release();
    ASSERT_EQ(w.clbUser->Count(), 1);

    struct Case {
        QPoint press;
        int moveTo;
    };
    const Case cases[] = {{{89, 280}, 200}, {{250, 280}, 250}};
    for (const Case& c : cases) {
        w.Press(c.press.x(), c.press.y());
        ASSERT_EQ(w.Lifted(), 1);
        w.Move(c.moveTo);
        w.Release();
        EXPECT_EQ(w.Lifted(), 0);
        EXPECT_EQ(w.FTargetPeg, 0);
        EXPECT_EQ(w.edtStep->text(), QStringLiteral("1"));
        EXPECT_EQ(w.clbUser->Count(), 1);
        EXPECT_EQ(w.Peg(1).FDisks.size(), 4u);
        EXPECT_EQ(w.Peg(2).FDisks.size(), 1u);
    }
    // X's top disk (size 2, width 52) is drawn back in its place, nothing hovers.
    EXPECT_EQ(w.Pixel(64, 257), Green);
    EXPECT_EQ(w.Pixel(64, 203), w.Background());
}

TEST_F(InputTest, AcceptedMovesAreCountedAndListed)
{
    w.Press(89, 280);
    w.Move(400);
    w.Release();
    w.Press(89, 280);
    w.Move(200);
    w.Release();
    EXPECT_EQ(w.edtStep->text(), QStringLiteral("2"));
    EXPECT_EQ(Lines(*w.clbUser), (QStringList{QStringLiteral("步数 1:   X -> Z"), QStringLiteral("步数 2:   X -> Y")}));

    // An unreadable count counts as 0.
    w.edtStep->setText(QStringLiteral("abc"));
    w.Press(420, 280);
    w.Move(200);
    w.Release();
    EXPECT_EQ(w.edtStep->text(), QStringLiteral("1"));
    EXPECT_EQ(w.clbUser->Item(2), QStringLiteral("步数 1:   Z -> Y"));
}

TEST_F(InputTest, ASecondPressDuringACarryIsIgnored)
{
    w.StartGame(3);
    w.Press(89, 280);
    w.Move(400);
    w.Press(250, 280, TMouseButton::mbRight);
    EXPECT_EQ(w.Lifted(), 1);
    EXPECT_TRUE(w.Peg(1).FLifted);
    EXPECT_EQ(w.FTargetPeg, 3);
    w.Release(TMouseButton::mbRight);
    EXPECT_EQ(w.Lifted(), 0);
    w.Release();
    EXPECT_EQ(w.clbUser->Count(), 1);
}

// No input marks two pegs lifted; were two marked, the carry would be the higher one's, for the drawing and
// for the drop alike.
TEST_F(InputTest, WithTwoPegsMarkedLiftedTheHigherOneIsCarried)
{
    w.StartGame(3);
    w.MoveByHand(1, 3);
    // X holds disks 3 and 2, Z disk 1. Both marked, Z's top carried over Y; X's disks made taller, so that
    // the carried disk's height tells whose it is.
    THaulm& x = w.Peg(1);
    const THaulm& y = w.Peg(2);
    x.FDiskHeight = 12;
    x.FLifted = true;
    w.Peg(3).FLifted = true;
    w.FLiftedDisk = w.Peg(3).FDisks.back();
    w.FTargetPeg = 2;
    w.DrawBoard();
    const int top = y.FTop - 25;
    EXPECT_EQ(w.Pixel(y.CenterX(), top), Black);
    EXPECT_EQ(w.Pixel(y.CenterX(), top + 3), Green);
    EXPECT_EQ(w.Pixel(y.CenterX(), top + 6), Black) << "the carried disk is as high as Z's disks";
    EXPECT_EQ(w.Pixel(y.CenterX(), top + 9), w.Background());

    w.SettleLiftedDisk();
    EXPECT_EQ(w.Peg(3).FDisks.size(), 0u);
    ASSERT_EQ(y.FDisks.size(), 1u);
    EXPECT_EQ(y.FDisks[0].Size, 1);
    EXPECT_EQ(x.FDisks.size(), 2u);
    EXPECT_FALSE(w.Peg(3).FLifted);
    EXPECT_TRUE(x.FLifted) << "only the source's mark is cleared";
    EXPECT_EQ(w.clbUser->Item(1), QStringLiteral("步数 2:   Z -> Y"));
    x.FLifted = false;
}

TEST_F(InputTest, FinishingAOneDiskGameStopsTheClockAndShowsTheVictory)
{
    w.StartGame(1);
    // Snapshot the canvas at every pause: each frame must be drawn before its pause.
    std::vector<QImage> frames;
    SetSleepHandler([&](unsigned ms) {
        pauses.Pauses.push_back(ms);
        frames.push_back(w.PaintBoxRoverOriru->Canvas.Image().copy());
    });

    w.Press(80, 280);
    w.Move(306);
    w.Release();
    EXPECT_EQ(w.edtStep->text(), QStringLiteral("1"));
    EXPECT_EQ(w.clbUser->Item(0), QStringLiteral("步数 1:   X -> Z"));
    EXPECT_FALSE(w.Timer1->Enabled());

    std::vector<unsigned> expected(80, 3);
    expected.insert(expected.end(), 12, 30);
    EXPECT_EQ(pauses.Pauses, expected);
    ASSERT_EQ(frames.size(), 92u);

    // Each frame: blue text only inside its cell, whose top is at 100 and whose left edge is the
    // reference 210 less half the text's width.
    TCanvas measure(1, 1);
    measure.Font.Size = 80;
    measure.Font.Style = fsBold;
    const QString text = QStringLiteral("赢了");
    for (int f = 0; f < 92; ++f) {
        measure.Font.Size = f < 80 ? f + 1 : 80;
        const int width = measure.TextWidth(text);
        int left = 210 - width / 2;
        if (f >= 80 && (f - 80) % 2 == 0)
            left += 20;
        const QImage& img = frames[f];
        int minX = 9999, maxX = -1, minY = 9999, blue = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (QColor(img.pixel(x, y)) == Blue) {
                    ++blue;
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                }
        SCOPED_TRACE(testing::Message() << "frame " << f);
        if (f >= 8) {
            ASSERT_GT(blue, 0);
        }
        if (blue == 0)
            continue;
        EXPECT_GE(minY, 100);
        if (f < 80) {
            EXPECT_GE(minX, left);
            EXPECT_LT(maxX, left + width);
        } else {
            // The previous frame stays visible in the 20-pixel strip the text moved away from.
            EXPECT_GE(minX, std::min(left, 210 - width / 2));
            EXPECT_LT(maxX, 210 - width / 2 + 20 + width);
        }
    }
    // The last frame sits at the 80-point position; the strip right of it still shows the eleventh frame.
    measure.Font.Size = 80;
    const int x80 = 210 - measure.TextWidth(text) / 2;
    EXPECT_NE(frames.back(), frames[frames.size() - 2]);
    EXPECT_EQ(frames[79].copy(x80, 100, measure.TextWidth(text), 107),
              frames.back().copy(x80, 100, measure.TextWidth(text), 107));

    // Later presses only stop the clock: nothing lifts, no frame is drawn.
    pauses.Pauses.clear();
    w.Timer1->SetEnabled(true);
    w.Press(370, 280);
    EXPECT_EQ(w.Lifted(), 0);
    EXPECT_FALSE(w.Timer1->Enabled());
    w.Release();
    EXPECT_TRUE(pauses.Pauses.empty());
}

TEST_F(InputTest, TheVictoryTextStaysUntilTheBoardIsRedrawn)
{
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.StartGame(1);
    w.Press(80, 280);
    w.Move(400);
    w.Release();
    auto screenHasBlue = [&] {
        const QPoint origin = w.PaintBoxRoverOriru->mapTo(&w, QPoint(0, 0));
        const QImage shot = w.screen()->grabWindow(w.winId(), origin.x(), origin.y(), 530, 337).toImage();
        for (int y = 100; y < 207; ++y)
            for (int x = 150; x < 270; ++x)
                if (QColor(shot.pixel(x, y)) == Blue)
                    return true;
        return false;
    };
    EXPECT_TRUE(screenHasBlue());
    // Repaints of Qt's own: the list and the fields changing, the whole window updated.
    w.clbUser->Add(QStringLiteral("line"));
    w.edtTimer->setText(QStringLiteral("77"));
    w.update();
    QApplication::processEvents();
    // Painted now, if the loop has left any of it.
    w.repaint();
    EXPECT_TRUE(screenHasBlue());
    // A new game redraws the board.
    w.StartGame(1);
    QApplication::processEvents();
    EXPECT_FALSE(screenHasBlue());
}

TEST_F(InputTest, ARandomPlayKeepsTheBoardConsistent)
{
    std::mt19937 random(20261215);
    const TMouseButton buttons[] = {TMouseButton::mbLeft, TMouseButton::mbRight, TMouseButton::mbMiddle};
    // Points on, just inside and just outside the pegs' edges, and anywhere.
    auto pick = [&](int pegs) {
        const THaulm& p = w.Peg(1 + random() % 3);
        const TRect r = p.BoundsRect();
        switch (random() % 4) {
        case 0: return QPoint(r.Left + static_cast<int>(random() % 3), r.Top + 1 + static_cast<int>(random() % 50));
        case 1: return QPoint(r.Right - static_cast<int>(random() % 3), r.Bottom - static_cast<int>(random() % 3));
        case 2: return QPoint(p.CenterX(), r.Top + static_cast<int>(random() % (r.Bottom - r.Top + 1)));
        default: return QPoint(static_cast<int>(random() % (pegs * 200)) - 20, static_cast<int>(random() % 360) - 10);
        }
    };
    for (int game = 0; game < 30; ++game) {
        const int n = 1 + static_cast<int>(random() % 6);
        w.StartGame(n);
        for (int event = 0; event < 400; ++event) {
            const QPoint p = pick(3);
            const TMouseButton b = buttons[random() % 3];
            switch (random() % 3) {
            case 0: w.Press(p.x(), p.y(), b, random() % 8); break;
            case 1: w.Move(p.x(), p.y()); break;
            default: w.Release(b); break;
            }
            ASSERT_LE(w.Lifted(), 1);
            std::size_t total = 0;
            for (int i = 1; i <= 3; ++i) {
                const THaulm& peg = w.Peg(i);
                total += peg.FDisks.size();
                for (std::size_t k = 1; k < peg.FDisks.size(); ++k)
                    ASSERT_LT(peg.FDisks[k].Size, peg.FDisks[k - 1].Size);
                if (peg.FLifted) {
                    ASSERT_FALSE(peg.FDisks.empty());
                    ASSERT_EQ(w.FLiftedDisk.Size, peg.FDisks.back().Size);
                    ASSERT_GE(w.FTargetPeg, 1);
                    ASSERT_LE(w.FTargetPeg, 3);
                }
            }
            ASSERT_EQ(total, static_cast<std::size_t>(n));
            ASSERT_EQ(StrToInt(w.edtStep->text()), w.clbUser->Count());
            // The picture shows the state: each stacked disk where it belongs, unless it is the carried one.
            if (w.Peg(3).FDisks.size() == static_cast<std::size_t>(n))
                continue;  // a won game shows the victory text over the board
            for (int i = 1; i <= 3; ++i) {
                const THaulm& peg = w.Peg(i);
                for (std::size_t k = 0; k < peg.FDisks.size(); ++k) {
                    if (peg.FLifted && k + 1 == peg.FDisks.size())
                        continue;
                    const TRect r = peg.DiskRect(k);
                    ASSERT_EQ(w.Pixel(r.Left + 1, r.Top + 1), Green) << "peg " << i << " disk " << k;
                }
            }
        }
    }
}

}  // namespace
