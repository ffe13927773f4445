// A suite whose programs run on a headless weston of its own, started once for the suite.
#pragma once

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "Processes.h"

// TBase: testing::Test or a testing::TestWithParam.
template <class TBase>
class TOnWeston : public TBase {
protected:
    static void SetUpTestSuite()
    {
        Server = std::make_unique<TWaylandServer>();
        if (!Server->Start(1, StartError))
            return;
        setenv("WAYLAND_DISPLAY", Server->Socket().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "wayland", 1);
    }
    static void TearDownTestSuite() { Server.reset(); }

    void SetUp() override
    {
        if (!StartError.empty())
            GTEST_FAIL() << "weston did not start: " << StartError;
    }

    static inline std::unique_ptr<TWaylandServer> Server;
    static inline std::string StartError;
};
