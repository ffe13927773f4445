// The canvas's raster convention, persistent attributes and text cells, checked on the real image.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QSet>
#include <iterator>
#include <random>
#include <vector>

#include "canvas/Canvas.h"
#include "platform/Colors.h"

namespace {

// Reads one pixel of the canvas's image as it stands at the time of the call. QColor built from a
// QRgb drops the alpha and counts as opaque, so results compare equal to the constants below.
QColor At(TCanvas& c, int x, int y)
{
    return QColor(c.Image().pixel(x, y));
}

// The default pen draws in Black and an untouched canvas reads as White; many tests rely on both
// without setting them. Green is what clGreen resolves to, with 128 and not 255 in its middle
// channel.
const QColor Black(0, 0, 0);
const QColor White(255, 255, 255);
const QColor Green(0, 128, 0);

TEST(CanvasTest, ColorsAreBlueGreenRedFromHighToLow)
{
    EXPECT_EQ(ColorToQColor(clGreen), QColor(0, 128, 0));
    EXPECT_EQ(ColorToQColor(clBlue), QColor(0, 0, 255));
    // The lowest byte is red: 0x00123456 splits into blue 0x12, green 0x34 and red 0x56, which
    // QColor takes in the opposite order.
    EXPECT_EQ(ColorToQColor(0x00123456), QColor(0x56, 0x34, 0x12));
    // A system colour carries 0xFF in its high byte, which sets it apart from plain colours such
    // as 0x00123456. The cast to unsigned lets the whole bit pattern be compared.
    EXPECT_EQ(static_cast<std::uint32_t>(clBtnFace), 0xFF00000Fu);
}

// A dark palette handed to the toolkit leaves the board's system colours light.
TEST(CanvasTest, SystemColorsResolveInTheProgramsPaletteWhenDrawn)
{
    // The palette belongs to the whole application, so the old one is kept and put back at the
    // end; otherwise later tests would run under the dark one. The check between uses EXPECT,
    // which carries on after a failure, so the palette is restored either way.
    const QPalette before = QGuiApplication::palette();
    QPalette dark = before;
    dark.setColor(QPalette::Window, QColor(50, 50, 50));
    QGuiApplication::setPalette(dark);
    TCanvas canvas(10, 10);
    canvas.Brush.Color = clBtnFace;
    canvas.Rectangle(0, 0, 10, 10);
    EXPECT_EQ(At(canvas, 5, 5), QColor(239, 239, 239));
    QGuiApplication::setPalette(before);
}

// The right and bottom arguments are exclusive: Rectangle(3, 4, 13, 10) covers columns 3 to 12 and
// rows 4 to 9. The outline lies inside those bounds, and the fill starts one pixel further in.
TEST(CanvasTest, RectangleCoversColumnsX1ToX2MinusOneWithItsOutlineOutermost)
{
    TCanvas canvas(20, 20);
    canvas.Brush.Color = clGreen;
    canvas.Rectangle(3, 4, 13, 10);
    for (int x = 3; x <= 12; ++x) {
        EXPECT_EQ(At(canvas, x, 4), Black) << x;
        EXPECT_EQ(At(canvas, x, 9), Black) << x;
    }
    for (int y = 4; y <= 9; ++y) {
        EXPECT_EQ(At(canvas, 3, y), Black) << y;
        EXPECT_EQ(At(canvas, 12, y), Black) << y;
    }
    // The fill is probed at two opposite inner corners, then one pixel just outside each of the
    // four sides, so an outline shifted or grown by one pixel shows up.
    EXPECT_EQ(At(canvas, 4, 5), Green);
    EXPECT_EQ(At(canvas, 11, 8), Green);
    EXPECT_EQ(At(canvas, 13, 6), White);
    EXPECT_EQ(At(canvas, 2, 6), White);
    EXPECT_EQ(At(canvas, 6, 10), White);
    EXPECT_EQ(At(canvas, 6, 3), White);
}

// With the same exclusive bounds as Rectangle, the figure covers columns 10 to 37 and rows 5 to
// 11. The last two arguments are the corner ellipse; at 5 by 5 it takes away a single pixel per
// corner.
TEST(CanvasTest, RoundRectCutsOneCornerPixelSymmetrically)
{
    TCanvas canvas(40, 20);
    canvas.Brush.Color = clGreen;
    canvas.RoundRect(10, 5, 38, 12, 5, 5);
    // The four corner pixels stay background; their neighbours carry the outline.
    for (const QPoint corner : {QPoint(10, 5), QPoint(37, 5), QPoint(10, 11), QPoint(37, 11)})
        EXPECT_EQ(At(canvas, corner.x(), corner.y()), White) << corner.x() << "," << corner.y();
    // Both neighbours of each cut corner are listed, followed by the middle of the top and bottom
    // edges, so a cut larger than one pixel or a lopsided one fails.
    for (const QPoint edge : {QPoint(11, 5), QPoint(10, 6), QPoint(36, 5), QPoint(37, 6), QPoint(11, 11),
                              QPoint(10, 10), QPoint(36, 11), QPoint(37, 10), QPoint(20, 5), QPoint(20, 11)})
        EXPECT_EQ(At(canvas, edge.x(), edge.y()), Black) << edge.x() << "," << edge.y();
    for (int y = 6; y <= 10; ++y) {
        EXPECT_EQ(At(canvas, 11, y), Green) << y;
        EXPECT_EQ(At(canvas, 36, y), Green) << y;
    }
    EXPECT_EQ(At(canvas, 38, 8), White);
    EXPECT_EQ(At(canvas, 20, 12), White);
}

// A line includes its start and leaves out its end, in whichever direction it runs: 10 to 30
// paints columns 10 to 29, while 30 to 10 paints 30 down to 11. A pen of width 3 adds one pixel on
// each side, so a line on row 20 covers rows 19 to 21, and it does not reach beyond its start.
TEST(CanvasTest, LinesLeaveOutTheirEndPointAndCentreAWidePen)
{
    struct Case {
        QPoint from, to;
        int width;
        // Built from two corner points, a QRect includes both of them, so these are the first and
        // last covered pixels.
        QRect covered;
    };
    const Case cases[] = {
        {{10, 20}, {30, 20}, 3, QRect(QPoint(10, 19), QPoint(29, 21))},
        {{30, 20}, {10, 20}, 1, QRect(QPoint(11, 20), QPoint(30, 20))},
        {{15, 5}, {15, 25}, 3, QRect(QPoint(14, 5), QPoint(16, 24))},
        {{15, 25}, {15, 5}, 1, QRect(QPoint(15, 6), QPoint(15, 25))},
    };
    for (const Case& c : cases) {
        TCanvas canvas(40, 30);
        canvas.Pen.Width = c.width;
        canvas.MoveTo(c.from.x(), c.from.y());
        canvas.LineTo(c.to.x(), c.to.y());
        // The whole canvas is compared, so stray pixels count as well as absent ones. ASSERT stops
        // at the first difference instead of reporting up to 1200 of them.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(At(canvas, x, y), c.covered.contains(x, y) ? Black : White)
                    << "line from " << c.from.x() << "," << c.from.y() << " at " << x << "," << y;
    }
}

TEST(CanvasTest, LineToMovesTheCurrentPosition)
{
    TCanvas canvas(20, 20);
    canvas.MoveTo(2, 2);
    canvas.LineTo(10, 2);
    canvas.LineTo(10, 10);
    EXPECT_EQ(At(canvas, 10, 2), Black);  // the first line's end is where the second starts
    EXPECT_EQ(At(canvas, 10, 9), Black);
    // The last end point stays unpainted until a further line starts from it.
    EXPECT_EQ(At(canvas, 10, 10), White);
    // A slanted line moves it too, and draws nothing.
    canvas.LineTo(15, 15);
    // This line can only begin at (15, 15) if the slanted call moved the position there. The two
    // white pixels checked next lie on the slanted path itself.
    canvas.LineTo(15, 18);
    EXPECT_EQ(At(canvas, 12, 12), White);
    EXPECT_EQ(At(canvas, 13, 13), White);
    EXPECT_EQ(At(canvas, 15, 15), Black);
    EXPECT_EQ(At(canvas, 15, 17), Black);
}

TEST(CanvasTest, AttributesPersistBetweenCalls)
{
    TCanvas canvas(30, 10);
    canvas.Pen.Color = clRed;
    canvas.Brush.Color = clBlue;
    canvas.Rectangle(0, 0, 10, 10);
    canvas.Rectangle(15, 0, 25, 10);
    // The second rectangle was drawn without setting anything again, so its red outline and blue
    // fill come from the attributes left by the first.
    EXPECT_EQ(At(canvas, 15, 0), QColor(255, 0, 0));
    EXPECT_EQ(At(canvas, 20, 5), QColor(0, 0, 255));
}

TEST(CanvasTest, FontSizeInPointsBecomesARoundedPixelHeight)
{
    struct Case {
        int points, pixels;
    };
    // The heights are the points times 4/3, rounded to nearest: 8 gives 10.67 and so 11, 10 gives
    // 13.33 and so 13, and 80 gives 106.67 and so 107.
    for (const Case c : {Case{1, 1}, Case{8, 11}, Case{9, 12}, Case{10, 13}, Case{80, 107}}) {
        TFont f;
        f.Size = c.points;
        EXPECT_EQ(f.Height(), c.pixels) << c.points;
    }
}

TEST(CanvasTest, TextOutFillsItsCellWithTheBrushFirst)
{
    TCanvas canvas(60, 40);
    canvas.Brush.Color = clGreen;
    canvas.Font.Color = clBlack;
    canvas.Font.Size = 10;
    canvas.Font.Style = fsBold;
    // The width depends on the current font, so it is measured after size and style are set. It is
    // also the width of the cell that TextOut fills: from x = 10 and with w = 9, columns 10 to 18.
    const int w = canvas.TextWidth(QStringLiteral("X"));
    EXPECT_EQ(w, 9);  // Arial's metrics, bold, 13 pixels
    canvas.TextOut(10, 5, QStringLiteral("X"));
    EXPECT_EQ(At(canvas, 10, 5), Green);
    EXPECT_EQ(At(canvas, 10 + w - 1, 5), Green);
    EXPECT_EQ(At(canvas, 10 + w, 5), White);
    EXPECT_EQ(At(canvas, 9, 5), White);
    // Dark pixels are counted rather than compared with a fixed glyph shape. The limit of 60 keeps
    // the background out of the count, as the green brush has a lightness of 64.
    int dark = 0;
    for (int y = 5; y < 25; ++y)
        for (int x = 10; x < 10 + w; ++x)
            dark += At(canvas, x, y).lightness() < 60;
    EXPECT_GT(dark, 10);
}

TEST(CanvasTest, RepeatedTextLooksTheSameAndFollowsColourChanges)
{
    TCanvas canvas(120, 30);
    canvas.Font.Size = 10;
    canvas.Font.Style = fsBold;
    canvas.Brush.Color = clGreen;
    canvas.TextOut(0, 0, QStringLiteral("Y"));
    canvas.TextOut(40, 0, QStringLiteral("Y"));
    const int w = canvas.TextWidth(QStringLiteral("Y"));
    // The two cells are compared pixel for pixel; the copies have the same size, so only their
    // contents can differ.
    const QImage first = canvas.Image().copy(0, 0, w, 15);
    EXPECT_EQ(canvas.Image().copy(40, 0, w, 15), first);

    // The same letter is drawn again in other colours, so a picture kept from the earlier calls
    // with the old brush or font colour would fail here.
    canvas.Brush.Color = clBlue;
    canvas.Font.Color = clRed;
    canvas.TextOut(80, 0, QStringLiteral("Y"));
    EXPECT_EQ(At(canvas, 80, 0), QColor(0, 0, 255));
    int red = 0;
    for (int y = 0; y < 15; ++y)
        for (int x = 80; x < 80 + w; ++x)
            red += At(canvas, x, y) == QColor(255, 0, 0);
    EXPECT_GT(red, 5);
    EXPECT_EQ(At(canvas, 80 + w, 0), White);
}

// A board-like picture: cleared, then a few figures; `moved` shifts one of them, `extra` adds one.
void DrawPicture(TCanvas& c, int moved, bool extra)
{
    // Attributes persist, so each one this picture changes along the way is set again before it is
    // used. Without that, a second picture on the same canvas would start with the state the first
    // one ended with and would differ from a fresh drawing.
    c.Pen.Color = clBlack;
    c.Pen.Width = 1;
    c.Brush.Color = clSilver;
    // Covering the whole canvas erases the previous picture, so a redraw issues every call again
    // and leaves it to the canvas to find out what differs.
    c.Rectangle(0, 0, c.Width(), c.Height());
    c.Pen.Width = 3;
    c.MoveTo(10, 50);
    c.LineTo(90, 50);
    c.Pen.Width = 1;
    c.Brush.Color = clGreen;
    c.RoundRect(10 + moved, 10, 38 + moved, 17, 5, 5);
    c.RoundRect(50, 30, 78, 37, 5, 5);
    if (extra)
        c.RoundRect(60, 5, 88, 12, 5, 5);
    c.Brush.Color = clSilver;
    c.Font.Size = 10;
    c.Font.Style = fsBold;
    c.TextOut(40, 55, QStringLiteral("Z"));
}

TEST(CanvasTest, ARedrawChangesOnlyWhereItsCallsDiffer)
{
    TCanvas canvas(100, 80);
    DrawPicture(canvas, 0, false);
    // Taking the region also empties it, so the first picture does not count towards the first
    // case.
    canvas.TakeChanged();

    struct Case {
        int moved;
        bool extra;
        QRegion changed;
    };
    // Each case is drawn over the one before it, so its region is the difference from that
    // picture. Moving the disk by 20 takes it from columns 10 to 37 to columns 30 to 57, and the
    // two places together make 10 to 57.
    const Case cases[] = {
        {0, false, QRegion()},                                      // the same calls again
        {20, false, QRegion(QRect(QPoint(10, 10), QPoint(57, 16)))},  // one disk moved
        {20, true, QRegion(QRect(QPoint(60, 5), QPoint(87, 11)))},    // one added
        // both undone; the call between them stays as it was
        {0, false, QRegion(QRect(QPoint(10, 10), QPoint(57, 16))) | QRect(QPoint(60, 5), QPoint(87, 11))},
    };
    for (const Case& c : cases) {
        DrawPicture(canvas, c.moved, c.extra);
        EXPECT_EQ(canvas.TakeChanged(), c.changed) << c.moved << " " << c.extra;
        // A canvas without earlier drawing serves as the reference: a small region is only right
        // if the resulting image is the same as when everything is drawn from nothing.
        TCanvas fresh(100, 80);
        DrawPicture(fresh, c.moved, c.extra);
        EXPECT_EQ(canvas.Image(), fresh.Image()) << c.moved << " " << c.extra;
    }
}

TEST(CanvasTest, ReportsTheBoundsOfWhatWasDrawn)
{
    TCanvas canvas(50, 50);
    canvas.TakeChanged();
    canvas.RoundRect(10, 10, 20, 17, 5, 5);
    canvas.MoveTo(30, 40);
    canvas.LineTo(40, 40);
    // The region is made of bounding rectangles: the cut corner pixels of the round rectangle are
    // included, and the end points of both figures are left out. The second call finds nothing,
    // because the first one emptied the record.
    EXPECT_EQ(canvas.TakeChanged(), QRegion(QRect(QPoint(10, 10), QPoint(19, 16))) | QRect(QPoint(30, 40), QPoint(39, 40)));
    EXPECT_TRUE(canvas.TakeChanged().isEmpty());
}

// Three disks and a label; the first disk leaves and a new one comes last, so the calls between them only
// move up in the list.
TEST(CanvasTest, CallsThatOnlyMoveInTheListChangeNothing)
{
    // The flags add or drop a call at either end of the list. Without the first disk, the two
    // disks and the label after it each stand one place earlier, though their arguments are
    // unchanged.
    auto draw = [](TCanvas& c, bool first, bool last) {
        c.Pen.Color = clBlack;
        c.Brush.Color = clSilver;
        c.Rectangle(0, 0, c.Width(), c.Height());
        c.Brush.Color = clGreen;
        if (first)
            c.RoundRect(10, 60, 38, 67, 5, 5);
        c.RoundRect(50, 60, 78, 67, 5, 5);
        c.RoundRect(90, 60, 118, 67, 5, 5);
        c.TextOut(60, 70, QStringLiteral("Y"));
        if (last)
            c.RoundRect(90, 20, 118, 27, 5, 5);
    };
    TCanvas canvas(130, 90);
    draw(canvas, true, false);
    canvas.TakeChanged();
    draw(canvas, false, true);
    // Only the disk that left and the one that came are reported, each 28 by 7 pixels. Comparing
    // the calls by their place in the list would also report the figures in between.
    EXPECT_EQ(canvas.TakeChanged(), QRegion(QRect(10, 60, 28, 7)) | QRect(90, 20, 28, 7));
    // Going back moves the same calls down the list instead, and the same two places must be
    // reported.
    draw(canvas, true, false);
    EXPECT_EQ(canvas.TakeChanged(), QRegion(QRect(10, 60, 28, 7)) | QRect(90, 20, 28, 7));
    TCanvas fresh(130, 90);
    draw(fresh, true, false);
    EXPECT_EQ(canvas.Image(), fresh.Image());
}

// One drawing call of a random picture, with every attribute it is drawn with.
struct TRandomCall {
    // For a Label, X1 and Y1 give the cell's corner, Pen is the text colour, and X2 and Y2 are not
    // used; FontSize and Text matter for Labels alone.
    enum TKind { Rect, Round, Line, Label } Kind;
    int X1, Y1, X2, Y2;
    TColor Pen, Brush;
    int Width;
    int FontSize;
    QString Text;
};

TRandomCall RandomCall(std::mt19937& random, int width, int height)
{
    // Yields -10 to range + 9, so figures may lie partly or wholly outside the canvas, and the
    // second corner may come before the first. The cast to int precedes the subtraction, since the
    // generator's unsigned result could not go below zero.
    auto coordinate = [&](int range) { return static_cast<int>(random() % (range + 20)) - 10; };
    static const TColor Colors[] = {clBlack, clGreen, clRed, clBlue, clSilver, clYellow};
    static const QString Texts[] = {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"),
                                    QStringLiteral("赢了")};
    // Values in braces are evaluated from left to right, so the draws from the generator have a
    // fixed order. Widths run from 1 to 3, and font sizes are 8, 14 or 20.
    TRandomCall c{static_cast<TRandomCall::TKind>(random() % 4), coordinate(width), coordinate(height),
                  coordinate(width), coordinate(height), Colors[random() % 6], Colors[random() % 6],
                  1 + static_cast<int>(random() % 3), 8 + static_cast<int>(random() % 3) * 6, Texts[random() % 4]};
    // Lines along a row or a column, as the board draws them.
    if (c.Kind == TRandomCall::Line) {
        if (random() % 2)
            c.X2 = c.X1;
        else
            c.Y2 = c.Y1;
    }
    return c;
}

// Sets the attributes each call depends on before making it, so nothing left over from the
// previous picture shows. The pen goes back to black and width 1 first, because the background
// rectangle has an outline too and the last call may have left a wide pen.
void DrawCalls(TCanvas& c, TColor background, const std::vector<TRandomCall>& calls)
{
    c.Pen.Color = clBlack;
    c.Pen.Width = 1;
    c.Brush.Color = background;
    c.Rectangle(0, 0, c.Width(), c.Height());
    for (const TRandomCall& call : calls) {
        c.Pen.Color = call.Pen;
        c.Pen.Width = call.Width;
        c.Brush.Color = call.Brush;
        switch (call.Kind) {
        case TRandomCall::Rect: c.Rectangle(call.X1, call.Y1, call.X2, call.Y2); break;
        case TRandomCall::Round: c.RoundRect(call.X1, call.Y1, call.X2, call.Y2, 5, 5); break;
        case TRandomCall::Line:
            c.MoveTo(call.X1, call.Y1);
            c.LineTo(call.X2, call.Y2);
            break;
        case TRandomCall::Label:
            c.Font.Color = call.Pen;
            c.Font.Size = call.FontSize;
            c.TextOut(call.X1, call.Y1, call.Text);
            break;
        }
    }
}

// Pictures redrawn from one another with calls dropped, added, changed and moved in the list, and now and then
// a new background: the canvas always equals a fresh drawing of the same calls, and every pixel that changed
// lies in the region it reports.
TEST(CanvasTest, RandomRedrawsEqualAFreshDrawingAndReportEveryChangedPixel)
{
    constexpr int W = 140;
    constexpr int H = 100;
    // The seed is fixed, so every run of the program goes through the same pictures, and a failure
    // can be found again by the round number the trace prints.
    std::mt19937 random(20261216);
    TCanvas canvas(W, H);
    std::vector<TRandomCall> calls;
    TColor background = clSilver;
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        const int edits = 1 + static_cast<int>(random() % 3);
        for (int e = 0; e < edits; ++e) {
            // The index is drawn before the kind of edit is known. For an empty list it is 0,
            // which is no valid element, so each edit that uses it checks for an empty list first.
            const std::size_t at = calls.empty() ? 0 : random() % calls.size();
            switch (random() % 6) {
            case 0:
                if (!calls.empty())
                    calls.erase(calls.begin() + static_cast<long>(at));
                break;
            case 1:
                if (!calls.empty()) {
                    // The call is copied because erasing ends the element's life. The new place is
                    // drawn after the erase, from the shorter list's size plus one, so the end of
                    // the list is possible too.
                    const TRandomCall moved = calls[at];
                    calls.erase(calls.begin() + static_cast<long>(at));
                    calls.insert(calls.begin() + static_cast<long>(random() % (calls.size() + 1)), moved);
                }
                break;
            case 2:
                if (!calls.empty()) {
                    // Both x values shift together, so the figure keeps its size and overlaps its
                    // old place in most cases.
                    calls[at].X1 += 3;
                    calls[at].X2 += 3;
                }
                break;
            case 3:
                // One in ten of these edits changes the background, about one in sixty of all
                // edits, so most rounds test small differences rather than a picture that changes
                // everywhere.
                if (random() % 10 == 0)
                    background = background == clSilver ? clWhite : clSilver;
                break;
            default:
                // Two of the six outcomes insert and only one erases, so the list tends to grow;
                // the limit keeps it at 30 calls.
                if (calls.size() < 30)
                    calls.insert(calls.begin() + static_cast<long>(calls.empty() ? 0 : random() % (calls.size() + 1)),
                                 RandomCall(random, W, H));
            }
        }
        // A real copy is needed: the image is about to be drawn over, and the comparison below
        // needs the old pixels.
        const QImage before = canvas.Image().copy();
        DrawCalls(canvas, background, calls);
        const QRegion changed = canvas.TakeChanged();
        const QImage& after = canvas.Image();
        TCanvas fresh(W, H);
        DrawCalls(fresh, background, calls);
        ASSERT_EQ(after, fresh.Image());
        // The check goes one way. A changed pixel outside the region would be left stale on a
        // screen refreshed from it, while an unchanged pixel inside the region costs only a little
        // extra painting.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (before.pixel(x, y) != after.pixel(x, y)) {
                    ASSERT_TRUE(changed.contains(QPoint(x, y))) << x << "," << y;
                }
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// On a scaled display the canvas draws in the same logical coordinates at `ratio` device pixels per pixel.

// The widths of the runs of `colour` along one row or column of the image.
std::vector<int> Runs(const QImage& image, bool row, int at, QRgb colour)
{
    // Pixels of 0, 1, 1, 0, 1, where 1 is the colour sought, give {2, 1}. The loop goes one step
    // past the end, where `on` is false without reading a pixel, so a run that touches the edge is
    // recorded as well.
    std::vector<int> runs;
    const int length = row ? image.width() : image.height();
    int run = 0;
    for (int i = 0; i <= length; ++i) {
        const bool on = i < length && (row ? image.pixel(i, at) : image.pixel(at, i)) == colour;
        if (on) {
            ++run;
        } else if (run > 0) {
            runs.push_back(run);
            run = 0;
        }
    }
    return runs;
}

// Where a logical edge falls on the device, rounded to nearest: at 1.25, 5 becomes 6.25 and so 6,
// while 10 becomes 12.5 and so 13.
int Device(qreal ratio, int logical)
{
    return qRound(logical * ratio);
}

// These three ratios are exact in binary, so products with whole numbers carry no rounding error
// and the ratio can be compared with ==.
const qreal Ratios[] = {1.25, 1.5, 2.0};

TEST(CanvasScaledTest, ImageHoldsTheDisplaysPixels)
{
    for (const qreal ratio : Ratios) {
        TCanvas canvas;
        canvas.SetSize(530, 337, ratio);
        EXPECT_EQ(canvas.Width(), 530) << "logical width at " << ratio;
        EXPECT_EQ(canvas.Height(), 337);
        EXPECT_EQ(canvas.Ratio(), ratio);
        // Each side is rounded by itself: at 1.25, 530 by 337 becomes 662.5 by 421.25, so the
        // image is 663 by 421.
        EXPECT_EQ(canvas.Image().size(), QSize(Device(ratio, 530), Device(ratio, 337))) << ratio;
    }
}

TEST(CanvasScaledTest, LinesOfOneWidthAreEquallyWideWhereverTheyStand)
{
    for (const qreal ratio : Ratios) {
        TCanvas canvas;
        canvas.SetSize(530, 337, ratio);
        canvas.Pen.Width = 3;
        // The poles and base lines of a board, at its three pegs and at other places.
        const int poles[] = {89, 120, 125, 131, 138, 252, 415};
        for (const int c : poles) {
            canvas.MoveTo(c, 200);
            canvas.LineTo(c, 292);
        }
        const int rows[] = {292, 296, 300, 305, 311};
        for (const int y : rows) {
            canvas.MoveTo(15, y);
            canvas.LineTo(163, y);
        }
        const QImage& image = canvas.Image();
        // The width is rounded once, not derived from two rounded edges. At 1.25 the width is 3.75
        // and so 4 everywhere; for the pole at 131, edges 130 and 133 rounded separately would
        // give 163 and 166, a pole only 3 wide.
        const int wide = qRound(3 * ratio);
        // Row 250 crosses the poles above the topmost base line, and column 50 below crosses the
        // base lines left of the first pole, so each count sees one kind of line only.
        EXPECT_EQ(Runs(image, true, Device(ratio, 250), qRgb(0, 0, 0)), std::vector<int>(std::size(poles), wide))
            << "pole widths at ratio " << ratio;
        EXPECT_EQ(Runs(image, false, Device(ratio, 50), qRgb(0, 0, 0)), std::vector<int>(std::size(rows), wide))
            << "line widths at ratio " << ratio;
        // Each line's first row or column is where its logical one starts.
        for (const int c : poles) {
            // With a pen of 3 the line at c starts at logical column c - 1, so that is the edge to
            // be rounded; the device column before it must still be white.
            EXPECT_EQ(QColor(image.pixel(Device(ratio, c - 1), Device(ratio, 250))), Black) << c << " at " << ratio;
            EXPECT_EQ(QColor(image.pixel(Device(ratio, c - 1) - 1, Device(ratio, 250))), White) << c << " at " << ratio;
        }
    }
}

TEST(CanvasScaledTest, DiskOutlinesAreEvenAndEdgesFallOnWholePixels)
{
    for (const qreal ratio : Ratios) {
        TCanvas canvas;
        canvas.SetSize(530, 337, ratio);
        canvas.Brush.Color = clGreen;
        // Five disks of a stack and the same disk at other places.
        const QRect disks[] = {{27, 283, 124, 7}, {39, 274, 100, 7}, {51, 265, 76, 7}, {63, 256, 52, 7},
                               {75, 247, 28, 7},  {238, 202, 28, 7}, {401, 203, 28, 7}, {200, 30, 29, 7}};
        for (const QRect& d : disks)
            canvas.RoundRect(d.left(), d.top(), d.left() + d.width(), d.top() + d.height(), 5, 5);
        const QImage& image = canvas.Image();
        // The outline is the logical width 1 scaled and rounded: 1 device pixel at 1.25, and 2 at
        // both 1.5 and 2.
        const int outline = qRound(ratio);
        for (const QRect& d : disks) {
            // Unlike a line's width, a disk's size follows from its two rounded edges. The right
            // and bottom values are exclusive: the first disk at 1.25 runs from 33.75, so 34, up
            // to but not including 188.75, so 189.
            const int l = Device(ratio, d.left()), r = Device(ratio, d.left() + d.width());
            const int t = Device(ratio, d.top()), b = Device(ratio, d.top() + d.height());
            const int cy = (t + b) / 2, cx = (l + r) / 2;
            // Across the middle row: white, the outline, green, the outline, white; nothing blended.
            for (int x = l - 2; x < r + 2; ++x) {
                // The scan starts two pixels before the disk and ends two pixels after it. Disks
                // of the stack are two logical pixels apart, so those pixels are background, not
                // the next disk.
                const QColor want = x < l || x >= r ? White : (x < l + outline || x >= r - outline) ? Black : Green;
                ASSERT_EQ(QColor(image.pixel(x, cy)), want) << "column " << x << " of " << d.left() << "," << d.top()
                                                            << " at " << ratio;
            }
            for (int y = t - 2; y < b + 2; ++y) {
                const QColor want = y < t || y >= b ? White : (y < t + outline || y >= b - outline) ? Black : Green;
                ASSERT_EQ(QColor(image.pixel(cx, y)), want) << "row " << y << " of " << d.left() << "," << d.top()
                                                            << " at " << ratio;
            }
            // The corners are cut, at the display's resolution: the corner pixel is background.
            EXPECT_EQ(QColor(image.pixel(l, t)), White) << ratio;
            EXPECT_EQ(QColor(image.pixel(r - 1, b - 1)), White) << ratio;
        }
        // The picture holds no colour but the three drawn: no half-covered pixel anywhere.
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                colours.insert(image.pixel(x, y));
        // An edge between two device pixels would have produced shades in between, and any such
        // colour makes the set larger than three.
        EXPECT_EQ(colours, (QSet<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(0, 128, 0)})) << ratio;
    }
}

// The same text drawn at scale 1 and enlarged would be made of ratio x ratio blocks; drawn at the display's
// resolution it has edges inside them, and it still starts at its logical position.
TEST(CanvasScaledTest, TextsAreDrawnAtTheDisplaysResolution)
{
    TCanvas canvas;
    canvas.SetSize(200, 100, 2);
    canvas.Brush.Color = clGreen;
    canvas.Font.Size = 10;
    canvas.Font.Style = fsBold;
    const int w = canvas.TextWidth(QStringLiteral("X"));
    // At ratio 2 the width is the same 9 as on an unscaled canvas, so a layout computed from text
    // widths does not depend on the display.
    EXPECT_EQ(w, 9) << "text widths stay logical";
    canvas.TextOut(10, 5, QStringLiteral("X"));
    canvas.Font.Size = 40;
    canvas.TextOut(60, 20, QStringLiteral("赢了"));
    const QImage& image = canvas.Image();
    EXPECT_EQ(QColor(image.pixel(20, 10)), Green) << "the cell starts at (10, 5), device (20, 10)";
    EXPECT_EQ(QColor(image.pixel(19, 10)), White);
    EXPECT_EQ(QColor(image.pixel(2 * (10 + w) - 1, 10)), Green);
    EXPECT_EQ(QColor(image.pixel(2 * (10 + w), 10)), White);
    for (const QRect logical : {QRect(10, 5, w, 16), QRect(60, 20, 120, 60)}) {
        int mixed = 0, dark = 0;
        for (int y = logical.top(); y <= logical.bottom(); ++y)
            for (int x = logical.left(); x <= logical.right(); ++x) {
                // At ratio 2 each logical pixel is a block of 2 by 2 device pixels. Enlarging a
                // small picture would make all four equal and leave `mixed` at 0; a glyph drawn at
                // full resolution has edges that run through blocks.
                const QRgb a = image.pixel(2 * x, 2 * y);
                mixed += a != image.pixel(2 * x + 1, 2 * y) || a != image.pixel(2 * x, 2 * y + 1) ||
                         a != image.pixel(2 * x + 1, 2 * y + 1);
                // The green background has a gray value of 64, just above the limit, so only the
                // text counts as dark.
                dark += qGray(a) < 60;
            }
        EXPECT_GT(dark, 10) << "no text drawn at " << logical.x();
        EXPECT_GT(mixed, 8) << "the text at " << logical.x() << " is an enlarged picture";
    }
}

TEST(CanvasScaledTest, ARedrawAtAFractionalRatioEqualsAFreshOneAndReportsItsDevicePixels)
{
    for (const qreal ratio : Ratios) {
        TCanvas canvas;
        canvas.SetSize(100, 80, ratio);
        DrawPicture(canvas, 0, false);
        canvas.TakeChanged();
        // Each picture is drawn over the one before. The shift of 7 puts the disk's left edge at
        // 17, which is 21.25 or 25.5 device pixels, so its edges need rounding differently from
        // those at 10 and 30.
        for (const auto& c : {std::pair{20, false}, std::pair{20, true}, std::pair{7, false}, std::pair{0, false}}) {
            const QImage before = canvas.Image().copy();
            DrawPicture(canvas, c.first, c.second);
            const QRegion changed = canvas.TakeChanged();
            TCanvas fresh;
            fresh.SetSize(100, 80, ratio);
            DrawPicture(fresh, c.first, c.second);
            ASSERT_EQ(canvas.Image(), fresh.Image()) << c.first << " " << c.second << " at " << ratio;
            // The toolkit turns a logical rectangle into device pixels by rounding its corner and its size;
            // every device pixel that changed must lie in what the reported rectangles become.
            QRegion device;
            // Rounding corner and size separately can fall short of the rounded far edge: at 1.25
            // a rectangle at 1 with width 1 becomes device column 1 alone, while its far edge 2.5
            // rounds to 3, so column 2 would be left out. The report has to be wide enough to make
            // up for that.
            for (const QRect& r : changed)
                device |= QRect(QPoint(qRound(r.x() * ratio), qRound(r.y() * ratio)),
                                QSize(qRound(r.width() * ratio), qRound(r.height() * ratio)));
            for (int y = 0; y < before.height(); ++y)
                for (int x = 0; x < before.width(); ++x) {
                    if (before.pixel(x, y) != canvas.Image().pixel(x, y)) {
                        // The region is in logical coordinates and the images are in device
                        // pixels, so the test uses the converted region, not `changed` itself.
                        ASSERT_TRUE(device.contains(QPoint(x, y)))
                            << "device pixel " << x << "," << y << " changed outside the report at " << ratio;
                    }
                }
        }
    }
}
