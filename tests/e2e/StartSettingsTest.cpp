// The program under every locale and widget style a system may give it: the title right in both of its X
// properties, and the window drawn the same as under C.UTF-8 with no style asked for.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <fstream>
#include <map>
#include <sstream>

#include "XSuite.h"

namespace {

using namespace std::chrono_literals;

const char* const Title = "汉诺塔益智游戏(简洁版)";
const char* const TitlePattern = "^汉诺塔益智游戏\\(简洁版\\)$";
// The clock field, relative to the client area's top left corner: it counts on and is left out of comparisons.
const QRect ClockField(617, 44, 110, 20);

struct TStartCase {
    const char* Name;
    std::vector<std::string> Settings;
};

const TStartCase Locales[] = {
    {"C.UTF-8", {"LANG=C.UTF-8"}},
    {"none", {}},
    {"C", {"LANG=C"}},
    {"POSIX", {"LC_ALL=POSIX"}},
    {"LC_ALL=C over a UTF-8 LANG", {"LANG=C.UTF-8", "LC_ALL=C"}},
    {"LC_CTYPE=C alone", {"LC_CTYPE=C"}},
    {"a UTF-8 locale that is not installed", {"LANG=zh_CN.UTF-8", "LANGUAGE=zh_CN:zh"}},
};

// A user's or a desktop's choice of widget style changes no frame, row or spacing of the window.
const TStartCase Styles[] = {
    {"Windows style", {"LANG=C.UTF-8", "QT_STYLE_OVERRIDE=windows"}},
    {"Fusion style", {"LANG=C.UTF-8", "QT_STYLE_OVERRIDE=fusion"}},
};

void PrintTo(const TStartCase& c, std::ostream* os)
{
    *os << c.Name;
}

// The value of one property as xprop prints it, type included: `WM_NAME(COMPOUND_TEXT) = "..."`.
std::string PropertyLine(const std::string& window, const char* property)
{
    // The reader's own locale is fixed, so that it decodes the property the same for every case.
    const std::string output =
        RunCommand({"env", "-i", "LC_ALL=C.UTF-8", "DISPLAY=" + std::string(getenv("DISPLAY")), "xprop", "-id",
                    window, property})
            .Output;
    return output.substr(0, output.find('\n'));
}

// One key's value in the installed menu entry.
std::string DesktopEntryValue(const std::string& key)
{
    std::ifstream entry(ROVERORIRU_DESKTOP_ENTRY);
    for (std::string line; std::getline(entry, line);)
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    return {};
}

class StartSettingsTest : public ::testing::TestWithParam<TStartCase> {
protected:
    static void SetUpTestSuite()
    {
        ClearLocaleEnvironment();
        FSuite.Start("e2e_settings_tests");
    }

    static void TearDownTestSuite() { FSuite.Stop(); }

    // Starts the program with nothing in its environment but the display, the path, the home folder and the
    // case's locale settings; answers its window, found by its class so that the title can be checked after.
    std::string StartProgram(const std::vector<std::string>& settings)
    {
        std::vector<std::string> argv = {"env", "-i", "PATH=" + std::string(getenv("PATH")),
                                         "HOME=" + std::string(getenv("HOME") ? getenv("HOME") : "/"),
                                         "DISPLAY=" + FSuite.Display(), "QT_QPA_PLATFORM=xcb"};
        argv.insert(argv.end(), settings.begin(), settings.end());
        argv.push_back(ROVERORIRU_PROGRAM);
        std::string error;
        if (!FProgram.Start(argv, error)) {
            ADD_FAILURE() << error;
            return {};
        }
        return WaitForWindow({"--class", "^RoverOriru$"}, FProgram, 20s);
    }

    // The window's client area below the menu bar as the screen shows it, the clock field blanked.
    QImage ClientArea(const std::string& window) const
    {
        std::map<std::string, int> g = WindowGeometry(window);
        QImage shot = QGuiApplication::primaryScreen()
                          ->grabWindow(0, g["X"], g["Y"], g["WIDTH"], g["HEIGHT"])
                          .toImage()
                          .convertToFormat(QImage::Format_RGB32);
        QPainter(&shot).fillRect(ClockField.translated(0, g["HEIGHT"] - 337), Qt::black);
        return shot;
    }

    static TXSuite FSuite;

    TChild FProgram;
};

TXSuite StartSettingsTest::FSuite;

TEST_P(StartSettingsTest, TitleInBothPropertiesAndTheWindowDrawnAsUnderUtf8)
{
    ASSERT_TRUE(FSuite.Ready()) << "no X server for the test: " << FSuite.Error();

    // The picture under C.UTF-8 first; the first paint may come long after the window is mapped (a slow
    // build), and a window not yet painted stands still too, so it is taken once it shows the start's green
    // disks and stands still.
    std::string window = StartProgram({"LANG=C.UTF-8"});
    ASSERT_FALSE(window.empty()) << "no window of the program appeared under C.UTF-8";
    const auto painted = [](const QImage& image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == qRgb(0, 128, 0))
                    return true;
        return false;
    };
    QImage reference = ClientArea(window);
    ASSERT_TRUE(PollUntil(
        [&] {
            const QImage now = ClientArea(window);
            const bool still = now == reference && painted(now);
            reference = now;
            return still;
        },
        20s, 300ms))
        << "the window under C.UTF-8 was never drawn, or never stood still";
    FProgram.Stop();

    window = StartProgram(GetParam().Settings);
    ASSERT_FALSE(window.empty()) << "no window of the program appeared";

    // WM_NAME in a type that can hold Chinese, decoded to the title; a Latin-1 STRING would hold mojibake.
    const std::string wmName = PropertyLine(window, "WM_NAME");
    EXPECT_TRUE(wmName == std::string("WM_NAME(COMPOUND_TEXT) = \"") + Title + "\"" ||
                wmName == std::string("WM_NAME(UTF8_STRING) = \"") + Title + "\"")
        << wmName;
    EXPECT_EQ(PropertyLine(window, "_NET_WM_NAME"), std::string("_NET_WM_NAME(UTF8_STRING) = \"") + Title + "\"");
    // Docks and task switchers match the window to its menu entry by the class the entry names.
    EXPECT_EQ(PropertyLine(window, "WM_CLASS"),
              "WM_CLASS(STRING) = \"RoverOriru\", \"" + DesktopEntryValue("StartupWMClass") + "\"");
    // Window lists that read WM_NAME find it by its title, as the end-to-end tests do.
    EXPECT_EQ(RunCommand({"xdotool", "search", "--onlyvisible", "--name", TitlePattern}).Output, window + "\n");

    // Every caption drawn as under C.UTF-8: same fonts, same glyphs, same places.
    QImage shot;
    if (!PollUntil([&] { return (shot = ClientArea(window)) == reference; }, 10s, 100ms)) {
        int differ = 0;
        for (int y = 0; y < std::min(shot.height(), reference.height()); ++y)
            for (int x = 0; x < std::min(shot.width(), reference.width()); ++x)
                differ += shot.pixel(x, y) != reference.pixel(x, y);
        ADD_FAILURE() << "the window differs from the one under C.UTF-8 in " << differ << " pixels; sizes "
                      << shot.width() << " x " << shot.height() << " and " << reference.width() << " x "
                      << reference.height();
    }
}

std::string CaseName(const ::testing::TestParamInfo<TStartCase>& info)
{
    std::string name;
    for (const char* c = info.param.Name; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryLocale, StartSettingsTest, ::testing::ValuesIn(Locales), CaseName);
INSTANTIATE_TEST_SUITE_P(EveryStyle, StartSettingsTest, ::testing::ValuesIn(Styles), CaseName);

}  // namespace
