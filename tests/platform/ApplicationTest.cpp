// The application object's settings of the environment: made for the toolkit, never handed on.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QTest>

#include "platform/Application.h"

TEST(ApplicationTest, OwnSettingsAreLeftOutOfWhatItStartsAndTheUsersAreHandedOn)
{
    qunsetenv("QT_WAYLAND_FRAME_CALLBACK_TIMEOUT");
    qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "7");
    Application->Initialize();
    ASSERT_EQ(qgetenv("QT_WAYLAND_FRAME_CALLBACK_TIMEOUT"), "0") << "the program's own setting for the toolkit";
    EXPECT_FALSE(FixedDialogsDrawTheirTitleBar()) << "away from Wayland the toolkit's frame is kept";

    bool ran = false;
    WithUserEnvironment([&] {
        ran = true;
        EXPECT_FALSE(qEnvironmentVariableIsSet("QT_WAYLAND_FRAME_CALLBACK_TIMEOUT"));
        EXPECT_EQ(qgetenv("QT_WAYLAND_DISABLE_WINDOWDECORATION"), "7") << "the user's own value";
    });
    EXPECT_TRUE(ran);
    // Still out while the toolkit may be waiting for the compositor to start the program, then back, since the
    // toolkit reads them for every new window.
    EXPECT_FALSE(qEnvironmentVariableIsSet("QT_WAYLAND_FRAME_CALLBACK_TIMEOUT"));
    EXPECT_TRUE(QTest::qWaitFor([] { return qEnvironmentVariableIsSet("QT_WAYLAND_FRAME_CALLBACK_TIMEOUT"); }, 10000));
    EXPECT_EQ(qgetenv("QT_WAYLAND_FRAME_CALLBACK_TIMEOUT"), "0");
    EXPECT_EQ(qgetenv("QT_WAYLAND_DISABLE_WINDOWDECORATION"), "7");
    qunsetenv("QT_WAYLAND_DISABLE_WINDOWDECORATION");
}
