// The flat edit field paints every pixel of its own in each of its states: what lies behind it never shows
// through, so it need not be painted when the field's text changes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include "platform/Edit.h"

namespace {

// The field's pixels that differ when it is painted over red and over blue: the ones it leaves to its parent.
int PixelsShowingThrough(TEdit& edit)
{
    QImage overRed(edit.size(), QImage::Format_ARGB32_Premultiplied);
    QImage overBlue(edit.size(), QImage::Format_ARGB32_Premultiplied);
    overRed.fill(Qt::red);
    overBlue.fill(Qt::blue);
    // Without DrawWindowBackground: only what the field's own paint event puts there.
    edit.render(&overRed, QPoint(), QRegion(), QWidget::RenderFlags());
    edit.render(&overBlue, QPoint(), QRegion(), QWidget::RenderFlags());
    int differing = 0;
    for (int y = 0; y < overRed.height(); ++y)
        for (int x = 0; x < overRed.width(); ++x)
            differing += overRed.pixel(x, y) != overBlue.pixel(x, y);
    return differing;
}

struct TEditState {
    const char* Name;
    bool ReadOnly;
    bool Enabled;
    bool Focused;
};

TEST(EditTest, PaintsEveryPixelOfItsOwnInEachState)
{
    const TEditState states[] = {{"read-only", true, true, false},
                                 {"editable", false, true, false},
                                 {"editable with focus", false, true, true},
                                 {"read-only with focus", true, true, true},
                                 {"disabled", false, false, false}};
    QApplication::setStyle(QStringLiteral("Fusion"));
    for (const TEditState& state : states) {
        SCOPED_TRACE(state.Name);
        TEdit edit(QStringLiteral("32767"));
        edit.setGeometry(0, 0, 110, 20);
        edit.setReadOnly(state.ReadOnly);
        edit.setEnabled(state.Enabled);
        if (state.Focused) {
            edit.show();
            edit.activateWindow();
            edit.setFocus();
            QApplication::processEvents();
            ASSERT_TRUE(edit.hasFocus());
        }
        EXPECT_TRUE(edit.testAttribute(Qt::WA_OpaquePaintEvent));
        EXPECT_EQ(PixelsShowingThrough(edit), 0) << "the field leaves pixels to what lies behind it";
    }
}

}  // namespace
