// The application object's settings of the environment: made for the toolkit, never handed on.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QTest>

#include "platform/Application.h"

TEST(ApplicationTest, OwnSettingsAreLeftOutOfWhatItStartsAndTheUsersAreHandedOn)
{
    // The settings the program makes for the toolkit, the X connection's before the toolkit's application.
    const struct {
        const char* Name;
        QByteArray Value;
    } own[] = {{"QT_XCB_NO_MITSHM", "1"}, {"QT_WAYLAND_FRAME_CALLBACK_TIMEOUT", "0"}};
    for (const auto& setting : own)
        qunsetenv(setting.Name);
    qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "7");
    PrepareDisplayConnection();
    Application->Initialize();
    for (const auto& setting : own)
        ASSERT_EQ(qgetenv(setting.Name), setting.Value) << setting.Name << ", the program's own setting for the toolkit";
    EXPECT_FALSE(FixedDialogsDrawTheirTitleBar()) << "away from Wayland the toolkit's frame is kept";

    bool ran = false;
    WithUserEnvironment([&] {
        ran = true;
        for (const auto& setting : own)
            EXPECT_FALSE(qEnvironmentVariableIsSet(setting.Name)) << setting.Name << " handed on";
        EXPECT_EQ(qgetenv("QT_WAYLAND_DISABLE_WINDOWDECORATION"), "7") << "the user's own value";
    });
    EXPECT_TRUE(ran);
    // Still out while the toolkit may be waiting for the compositor to start the program, then back, since the
    // toolkit reads them for every new window.
    for (const auto& setting : own)
        EXPECT_FALSE(qEnvironmentVariableIsSet(setting.Name)) << setting.Name;
    for (const auto& setting : own) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return qEnvironmentVariableIsSet(setting.Name); }, 10000)) << setting.Name;
        EXPECT_EQ(qgetenv(setting.Name), setting.Value);
    }
    EXPECT_EQ(qgetenv("QT_WAYLAND_DISABLE_WINDOWDECORATION"), "7");
    qunsetenv("QT_WAYLAND_DISABLE_WINDOWDECORATION");
}
