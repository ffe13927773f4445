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

class HideCycles : public testing::TestWithParam<TKind> {
protected:
    static void SetUpTestSuite()
    {
        Server = std::make_unique<TWaylandServer>();
        std::string error;
        if (!Server->Start(1, error)) {
            StartError = error;
            return;
        }
        setenv("WAYLAND_DISPLAY", Server->Socket().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "wayland", 1);
    }
    static void TearDownTestSuite() { Server.reset(); }

    void SetUp() override
    {
        if (!StartError.empty())
            GTEST_FAIL() << "weston did not start: " << StartError;
    }

    // Runs the cycles; the output's last line is the count of cycles done.
    static TCommandResult Run(bool await)
    {
        std::vector<std::string> argv{ROVERORIRU_HIDE_CYCLES, "--kind", GetParam().Name, "--cycles",
                                      std::to_string(GetParam().Cycles), "--widen", Widen};
        if (await)
            argv.push_back("--await");
        return RunCommand(argv, 60s);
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

    static std::unique_ptr<TWaylandServer> Server;
    static std::string StartError;
};

std::unique_ptr<TWaylandServer> HideCycles::Server;
std::string HideCycles::StartError;

TEST_P(HideCycles, EveryCycleEndsWhenTheWindowWaitsForItsLastFrame)
{
    const TCommandResult result = Run(true);
    ASSERT_TRUE(result.Started);
    EXPECT_EQ(result.Signal, 0) << "ended on signal " << result.Signal << " after " << CyclesDone(result)
                                << " cycles";
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(CyclesDone(result), GetParam().Cycles);
}

// Shows that the cycles meet the fault at all: where the toolkit has it, the same cycles without the wait end
// early, on the Wayland library's abort, on a crash in what the double destruction broke, or on the plugin's exit
// over the connection it broke; where it was fixed, they end whole.
TEST_P(HideCycles, WithoutTheWaitQtBefore643Aborts)
{
    const TCommandResult result = Run(false);
    ASSERT_TRUE(result.Started);
    if (QVersionNumber::fromString(QLatin1String(qVersion())) >= QVersionNumber(6, 4, 3)) {
        EXPECT_EQ(result.Signal, 0) << "ended on signal " << result.Signal << " with Qt " << qVersion();
        EXPECT_EQ(CyclesDone(result), GetParam().Cycles);
        return;
    }
    EXPECT_NE(result.Signal, SIGKILL) << "outlasted its time";
    EXPECT_LT(CyclesDone(result), GetParam().Cycles)
        << "Qt " << qVersion() << ": every cycle done, exit code " << result.ExitCode;
}

INSTANTIATE_TEST_SUITE_P(Kinds, HideCycles,
                         testing::Values(TKind{"dialog", 300}, TKind{"about", 300}, TKind{"remap", 60}),
                         [](const testing::TestParamInfo<TKind>& info) { return std::string(info.param.Name); });

}  // namespace
