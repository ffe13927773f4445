// The About dialog between two screens of different scales: its picture follows it at each one's resolution.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include "about/UnitFormAbout.h"
#include "TwoScreens.h"

namespace {

TEST(AboutScaleTest, PictureFollowsTheDialogToAScreenOfAnotherScale)
{
    const auto [plain, doubled] = FindTwoScreens();
    ASSERT_TRUE(plain && doubled) << "the offscreen platform should show two screens (TwoScreens.json)";
    ASSERT_EQ(plain->devicePixelRatio(), 1);
    ASSERT_EQ(doubled->devicePixelRatio(), 2);

    QWidget owner;
    TFormAbout dialog(&owner);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Moved onto a screen's area, as a user drags it there: it stays where it is put, and the toolkit versions
    // differ in which screen they make primary, where the dialog opens.
    const auto moveTo = [&](QScreen* screen) {
        const QPoint place = screen->geometry().topLeft() + QPoint(10, 10);
        dialog.move(place);
        dialog.windowHandle()->setScreen(screen);
        // Within the frame's width: the platform takes a move for the inside or the frame.
        EXPECT_TRUE(QTest::qWaitFor([&] { return (dialog.pos() - place).manhattanLength() <= 4; }, 5000))
            << "the dialog went to " << dialog.x() << ", " << dialog.y();
    };
    moveTo(plain);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.Image1->pixmap().devicePixelRatio() == 1; }, 5000));
    const QSize logical = dialog.Image1->pixmap().deviceIndependentSize().toSize();

    moveTo(doubled);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.Image1->pixmap().devicePixelRatio() == 2; }, 5000))
        << "the picture is still drawn at ratio " << dialog.Image1->pixmap().devicePixelRatio();
    EXPECT_EQ(dialog.Image1->pixmap().size(), logical * 2) << "drawn at the doubled screen's own pixels";
    EXPECT_EQ(dialog.Image1->pixmap().deviceIndependentSize().toSize(), logical);
    dialog.close();
}

}  // namespace
