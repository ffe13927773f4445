// The application object's settings of the environment, made for the toolkit and never handed on, and the one
// palette it keeps whatever the desktop hands the toolkit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QLineEdit>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <memory>
#include <qpa/qwindowsysteminterface.h>

#include "platform/Application.h"
#include "platform/Colors.h"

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

// A scheme of the desktop's as its platform theme hands it: light text on dark grounds.
QPalette DarkScheme()
{
    const QColor text(240, 240, 240);
    return QPalette(text, QColor(50, 50, 50), QColor(75, 75, 75), QColor(33, 33, 33), QColor(38, 38, 38), text,
                    QColor(36, 36, 36));
}

// Every colour of two palettes, each group and role named where they differ.
void ExpectSameColours(const QPalette& shown, const QPalette& expected)
{
    for (int group = 0; group < QPalette::NColorGroups; ++group)
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            if (role == QPalette::NoRole)
                continue;
            const auto g = static_cast<QPalette::ColorGroup>(group);
            const auto r = static_cast<QPalette::ColorRole>(role);
            EXPECT_EQ(shown.color(g, r), expected.color(g, r)) << "group " << group << ", role " << role;
        }
}

// The offscreen platform hands the toolkit no scheme, as a plain desktop does: the program's palette is the one
// the toolkit gives there, in every group and role, whichever Qt it is built with.
TEST(ApplicationTest, TheProgramsPaletteIsTheToolkitsOwnWhereTheDesktopHandsNoScheme)
{
    ExpectSameColours(ProgramPalette(), QApplication::palette());
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    ExpectSameColours(ProgramPalette(), fusion->standardPalette());
}

TEST(ApplicationTest, TheProgramsPaletteStaysWhateverPaletteOrThemeTheDesktopSetsLater)
{
    Application->Initialize();
    ExpectSameColours(QApplication::palette(), ProgramPalette());
    QLineEdit field;

    // KDE's platform theme sets the desktop's new colours as the application palette.
    QApplication::setPalette(DarkScheme());
    ExpectSameColours(QApplication::palette(), ProgramPalette());
    EXPECT_EQ(field.palette().color(QPalette::Base), QColor(Qt::white));

    // Qt's GTK theme tells of a change of the desktop's theme.
    QWindowSystemInterface::handleThemeChange();
    QCoreApplication::processEvents();
    ExpectSameColours(QApplication::palette(), ProgramPalette());
}
