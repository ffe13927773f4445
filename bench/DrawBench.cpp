// One DrawBoard of a fifteen-disk board with a carried disk, beside one bare fill of the same canvas, at the
// design size and on a surface wide enough for the whole board; and the redraws the game makes most, of a
// picture that changed a little or not at all.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <map>
#include <string>

#include "mainwindow/Main.h"

namespace {

// Reaches the board and the drawing, which the window keeps to itself.
class TBenchMainfrm : public TMainfrm {
public:
    // Fifteen disks on X, the top one carried over Y, on a surface of the given width: every drawing step has
    // work to do.
    void SetUpCarriedBoard(int width)
    {
        PaintBoxRoverOriru->SetBounds(0, 0, width, PaintBoxRoverOriru->height());
        FDiskCount = 15;
        ResetPegs();
        LayoutPegs();
        FPegs[1]->LiftDisk(FLiftedDisk);
        FTargetPeg = 2;
    }
    TCanvas& Canvas() { return PaintBoxRoverOriru->Canvas; }
    // A canvas that knows nothing of what it shows, so the next picture is drawn whole.
    void ForgetPicture() { Canvas().SetSize(PaintBoxRoverOriru->width(), PaintBoxRoverOriru->height()); }
    // Reading the image puts every recorded call on it.
    void Draw()
    {
        DrawBoard();
        benchmark::DoNotOptimize(Canvas().Image().constBits());
    }
    // The first step of every DrawBoard on its own: the fill of the whole canvas.
    void BareFill()
    {
        Canvas().Pen.Color = clBlack;
        Canvas().Brush.Color = Color;
        Canvas().Rectangle(0, 0, PaintBoxRoverOriru->width(), PaintBoxRoverOriru->height());
        benchmark::DoNotOptimize(Canvas().Image().constBits());
    }
    // The carried disk goes from one peg to the next, as during a carry or a demonstration.
    void Retarget() { FTargetPeg = FTargetPeg % 3 + 1; }
};

TBenchMainfrm* Form = nullptr;

// The surface at the design size, and wide enough to show the whole fifteen-disk board: three pegs of
// 15 * 24 + 28 pixels with 15 pixels before, between and after them.
constexpr int DesignWidth = 530;
constexpr int WholeBoardWidth = 3 * (15 * 24 + 28) + 4 * 15;

// Both drawn whole, on a canvas that has forgotten its picture (the forgetting is not timed).
void BM_BareFill(benchmark::State& state)
{
    Form->SetUpCarriedBoard(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        Form->ForgetPicture();
        state.ResumeTiming();
        Form->BareFill();
    }
}
BENCHMARK(BM_BareFill)->Arg(DesignWidth)->Arg(WholeBoardWidth)->MinTime(1.0);

void BM_DrawBoard(benchmark::State& state)
{
    Form->SetUpCarriedBoard(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        Form->ForgetPicture();
        state.ResumeTiming();
        Form->Draw();
    }
}
BENCHMARK(BM_DrawBoard)->Arg(DesignWidth)->Arg(WholeBoardWidth)->MinTime(1.0);

// The usual redraw: the picture on the canvas differs from the new one by the carried disk's place.
void BM_RedrawAfterRetarget(benchmark::State& state)
{
    Form->SetUpCarriedBoard(static_cast<int>(state.range(0)));
    Form->Draw();
    for (auto _ : state) {
        Form->Retarget();
        Form->Draw();
    }
}
BENCHMARK(BM_RedrawAfterRetarget)->Arg(DesignWidth)->Arg(WholeBoardWidth)->MinTime(0.5);

// A redraw of the picture already on the canvas, as the paint handler makes after each demonstration step.
void BM_RedrawUnchanged(benchmark::State& state)
{
    Form->SetUpCarriedBoard(static_cast<int>(state.range(0)));
    Form->Draw();
    for (auto _ : state)
        Form->Draw();
}
BENCHMARK(BM_RedrawUnchanged)->Arg(DesignWidth)->Arg(WholeBoardWidth)->MinTime(0.5);

// Keeps each benchmark's time per iteration so the ratio can be printed after the table.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    // Plain text: the figures are read in logs as often as on a terminal.
    TRatioReporter() : ConsoleReporter(OO_Tabular) {}
    std::map<std::string, double> Nanoseconds;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                Nanoseconds[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    // Drawing only: the window is never shown, so Present has nothing to put on a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TBenchMainfrm form;
    Form = &form;
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const int width : {DesignWidth, WholeBoardWidth}) {
        const std::string suffix = "/" + std::to_string(width) + "/min_time:1.000";
        const double fill = reporter.Nanoseconds["BM_BareFill" + suffix];
        const double draw = reporter.Nanoseconds["BM_DrawBoard" + suffix];
        if (fill > 0 && draw > 0)
            std::printf("\nDrawing (window hidden, %dx%d canvas, 15 disks, one carried): DrawBoard %.1f us, bare fill "
                        "%.1f us, ratio %.2f (target at most 1.5), both drawn whole",
                        width, form.PaintBoxRoverOriru->height(), draw / 1000, fill / 1000, draw / fill);
    }
    std::printf("\n");
    benchmark::Shutdown();
    return 0;
}
