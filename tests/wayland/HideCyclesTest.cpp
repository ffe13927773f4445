// Windows hidden on a headless weston while their frame callbacks come back, the toolkit's frame thread slowed just
// before it takes a callback down, so that a hiding meets it within a few cycles instead of once in many
// thousands: the program's wait for the last frame keeps every cycle whole; without it, Qt's Wayland plugin before
// 6.4.3 aborts.
#include <QLatin1String>
#include <QVersionNumber>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>

#include "OnWeston.h"
#include "Processes.h"

namespace {

using namespace std::chrono_literals;

// The frame thread's pause before it takes a callback down, in microseconds.
constexpr const char* Widen = "8000";

struct TKind {
    const char* Name;
    // Cycles to run: the platform window made again and again wears out the plugin's buffers after a hundred or
    // so, which would stall the run on its own.
    int Cycles;
};

void PrintTo(const TKind& kind, std::ostream* out)
{
    *out << kind.Name;
}

class HideCycles : public TOnWeston<testing::TestWithParam<TKind>> {
protected:
    // Runs the cycles; the output's last line is the count of cycles done.
    static TCommandResult Run(bool await)
    {
        std::vector<std::string> argv{ROVERORIRU_HIDE_CYCLES, "--kind", GetParam().Name, "--cycles",
                                      std::to_string(GetParam().Cycles), "--widen", Widen};
        if (await)
            argv.push_back("--await");
        return RunCommand(argv, 60s);
    }

    static bool Started(const TCommandResult& result)
    {
        return result.Started && ("\n" + result.Output).find("\nstarted\n") != std::string::npos;
    }

    static int CyclesDone(const TCommandResult& result)
    {
        const std::string& out = result.Output;
        const std::size_t end = out.find_last_not_of('\n');
        if (end == std::string::npos)
            return 0;
        const std::size_t begin = out.find_last_of('\n', end);
        return std::atoi(out.substr(begin == std::string::npos ? 0 : begin + 1).c_str());
    }

    static std::string HowItEnded(const TCommandResult& result)
    {
        return result.Signal ? "signal " + std::to_string(result.Signal)
                             : "exit code " + std::to_string(result.ExitCode);
    }
};

TEST_P(HideCycles, EveryCycleEndsWhenTheWindowWaitsForItsLastFrame)
{
    const TCommandResult result = Run(true);
    ASSERT_TRUE(Started(result)) << "the main window never drew; output: " << result.Output;
    EXPECT_EQ(CyclesDone(result), GetParam().Cycles) << "ended on " << HowItEnded(result);
    EXPECT_EQ(result.Signal, 0) << "ended on signal " << result.Signal << " after " << CyclesDone(result)
                                << " cycles" << (result.Signal == SIGKILL ? ", its time run out" : "");
    EXPECT_EQ(result.ExitCode, 0);
}

// Shows that the cycles meet the fault at all: where the toolkit has it, the same cycles without the wait end
// early, on the Wayland library's abort, on a crash in what the double destruction broke, or on the plugin's exit
// over the connection it broke (code 1, or 255 from a blocking read); where it was fixed, they all end whole.
TEST_P(HideCycles, WithoutTheWaitOnlyQtBefore643EndsEarly)
{
    const TCommandResult result = Run(false);
    ASSERT_TRUE(Started(result)) << "the main window never drew; output: " << result.Output;
    EXPECT_NE(result.Signal, SIGKILL) << "outlasted its time after " << CyclesDone(result) << " cycles";
    if (QVersionNumber::fromString(QLatin1String(qVersion())) >= QVersionNumber(6, 4, 3)) {
        EXPECT_EQ(CyclesDone(result), GetParam().Cycles) << "Qt " << qVersion() << ": ended on " << HowItEnded(result);
        EXPECT_EQ(result.Signal, 0);
        EXPECT_EQ(result.ExitCode, 0);
        return;
    }
    EXPECT_LT(CyclesDone(result), GetParam().Cycles)
        << "Qt " << qVersion() << ": every cycle done, " << HowItEnded(result);
    const bool broke = result.Signal == SIGABRT || result.Signal == SIGSEGV || result.Signal == SIGBUS ||
                       (result.Signal == 0 && (result.ExitCode == 1 || result.ExitCode == 255));
    EXPECT_TRUE(broke) << "Qt " << qVersion() << ": ended on " << HowItEnded(result) << " after "
                       << CyclesDone(result) << " cycles";
}

INSTANTIATE_TEST_SUITE_P(Kinds, HideCycles,
                         testing::Values(TKind{"dialog", 300}, TKind{"about", 300}, TKind{"remap", 60}),
                         [](const testing::TestParamInfo<TKind>& info) { return std::string(info.param.Name); });

}  // namespace
