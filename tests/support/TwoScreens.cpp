// The scales of the offscreen platform's two screens (TwoScreens.json): 1 and 2, given as the toolkit's own scale
// factor for each screen, as a desktop's setting gives it. Set before the application object reads them.
#include <QByteArray>

namespace {

[[maybe_unused]] const bool ScreenScales = qputenv("QT_SCREEN_SCALE_FACTORS", "plain=1;doubled=2");

}  // namespace
