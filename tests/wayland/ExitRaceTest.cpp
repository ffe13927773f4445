// A Wayland program ended right after drawing, on a headless weston, the toolkit's reader thread slowed as it wakes
// so that its stop meets the read the main thread prepared for it: with the program's preparation for the end of
// the connection every run ends; without it the teardown hangs on that read.
#include <gtest/gtest.h>
#include <chrono>
#include <memory>
#include <string>

#include "OnWeston.h"
#include "Processes.h"

namespace {

using namespace std::chrono_literals;

// The reader thread's pause after each wake-up once the program is on its way out, in milliseconds: longer than
// the teardown takes, shorter than the preparation's own bound of a second.
constexpr const char* Widen = "200";
constexpr int Runs = 20;

class ExitRace : public TOnWeston<testing::Test> {
protected:
    static TCommandResult Run(bool prepared)
    {
        std::vector<std::string> argv{ROVERORIRU_EXIT_RACE, "--widen", Widen};
        if (!prepared)
            argv.push_back("--raw-exit");
        // Its own watchdog ends a hung teardown after five seconds.
        return RunCommand(argv, 30s);
    }

    static bool Has(const TCommandResult& result, const std::string& line)
    {
        return ("\n" + result.Output).find("\n" + line) != std::string::npos;
    }
};

TEST_F(ExitRace, EveryRunEndsWithThePreparationForTheEnd)
{
    for (int run = 1; run <= Runs; ++run) {
        const TCommandResult result = Run(true);
        ASSERT_TRUE(result.Started);
        ASSERT_TRUE(Has(result, "ready\n")) << "run " << run << ": the window never drew; output:\n" << result.Output;
        ASSERT_TRUE(Has(result, "ended\n") && result.Signal == 0 && result.ExitCode == 0)
            << "run " << run << ": signal " << result.Signal << ", exit code " << result.ExitCode << "; output:\n"
            << result.Output;
    }
}

// Shows that the runs meet the fault: without the preparation a teardown hangs, and what hangs it is a read the
// main thread prepared for the toolkit's reader thread (in QWaylandDisplay::flushRequests) that was never read
// nor cancelled, while another reader waits in wl_display_read_events. Should a later toolkit no longer hang,
// this fails, and the preparation may be kept to the versions that need it.
TEST_F(ExitRace, WithoutItATeardownHangsOnAReadTheMainThreadPrepared)
{
    // The race needs the reader thread waiting to be woken as the program ends; a loaded machine, whose weston
    // answers late, keeps it reading instead for a while. So the runs go on until one hangs, for a minute.
    const auto until = std::chrono::steady_clock::now() + 60s;
    TCommandResult hung;
    int run = 1;
    for (; !hung.Started && std::chrono::steady_clock::now() < until; ++run) {
        TCommandResult result = Run(false);
        ASSERT_TRUE(result.Started);
        ASSERT_TRUE(Has(result, "ready\n")) << "run " << run << ": the window never drew; output:\n" << result.Output;
        if (result.ExitCode == 3)
            hung = std::move(result);
        else
            ASSERT_TRUE(Has(result, "ended\n") && result.Signal == 0 && result.ExitCode == 0)
                << "run " << run << ": signal " << result.Signal << ", exit code " << result.ExitCode;
    }
    ASSERT_TRUE(hung.Started) << "no teardown of " << run - 1 << " in a minute hung";
    EXPECT_TRUE(Has(hung, "hang\n"));
    EXPECT_TRUE(Has(hung, "prepared and never read or cancelled, by main thread:\n")) << hung.Output;
    EXPECT_NE(hung.Output.find("QWaylandDisplay13flushRequests"), std::string::npos) << hung.Output;
    EXPECT_TRUE(Has(hung, "waiting in wl_display_read_events: ")) << hung.Output;
    EXPECT_FALSE(Has(hung, "ended\n"));
}

}  // namespace
