// The colour picker: every entry's name legible on the picker's ground, closed and open, whatever the palette.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QTest>

#include "Contrast.h"
#include "platform/ColorBox.h"
#include "platform/Colors.h"

namespace {

struct TPaletteCase {
    const char* Name;
    QPalette Palette;
};

// A dark scheme as the desktop's platform theme hands it: light text on dark grounds, light highlighted text.
QPalette DarkScheme()
{
    const QColor text(240, 240, 240);
    QPalette p(text, QColor(50, 50, 50), QColor(75, 75, 75), QColor(33, 33, 33), QColor(38, 38, 38), text,
               QColor(36, 36, 36));
    p.setColor(QPalette::HighlightedText, text);
    p.setColor(QPalette::ButtonText, text);
    return p;
}

// A scheme that makes every text white, the highlighted text too.
QPalette WhiteText()
{
    QPalette p = ProgramPalette();
    for (const QPalette::ColorRole role :
         {QPalette::Text, QPalette::WindowText, QPalette::ButtonText, QPalette::HighlightedText})
        p.setColor(role, Qt::white);
    return p;
}

void PrintTo(const TPaletteCase& c, std::ostream* os)
{
    *os << c.Name;
}

class ColorBoxTest : public ::testing::TestWithParam<TPaletteCase> {
protected:
    void SetUp() override { QApplication::setPalette(GetParam().Palette); }
    void TearDown() override { QApplication::setPalette(FBefore); }

    // The picker as the main window makes it.
    void Make(TColorBox& box)
    {
        box.resize(110, 20);
        box.SetSelected(clGreen);
        box.SetColor(clHighlightText);
        box.SetItemHeight(14);
    }

    // Where an entry's name lies in a line of the given rectangle: right of its swatch.
    QRect NameArea(const TColorBox& box, const QRect& line) const
    {
        return line.adjusted(box.iconSize().width() + 6, 1, -2, -1);
    }

    const QPalette FBefore = QApplication::palette();
};

TEST_P(ColorBoxTest, TheShownEntrysNameIsLegibleInTheClosedBox)
{
    TColorBox box;
    Make(box);
    for (int i = 0; i < box.count(); ++i) {
        box.setCurrentIndex(i);
        const QImage shot = box.grab().toImage();
        QStyleOptionComboBox option;
        option.initFrom(&box);
        option.rect = box.rect().adjusted(2, 2, -2, -2);
        const QRect field = box.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &box);
        // The style shades the closed box's ground a little.
        const TTextColours colours = TextColoursIn(shot, NameArea(box, field));
        EXPECT_GE(qGray(colours.Ground.rgb()), 245) << box.itemText(i).toStdString();
        EXPECT_GE(colours.Contrast(), 4.5) << box.itemText(i).toStdString() << ": " << colours.Ink.name().toStdString()
                                           << " on " << colours.Ground.name().toStdString();
    }
}

TEST_P(ColorBoxTest, EveryEntrysNameIsLegibleInTheOpenList)
{
    TColorBox box;
    Make(box);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    box.showPopup();
    QAbstractItemView* list = box.view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    int measured = 0;
    for (int i = 0; i < box.count(); ++i) {
        const QModelIndex entry = box.model()->index(i, 0);
        list->scrollTo(entry);
        // The current line is drawn in the palette's own highlight; the names on the picker's ground are checked.
        if (list->currentIndex() == entry)
            continue;
        const QImage shot = list->viewport()->grab().toImage();
        const TTextColours colours = TextColoursIn(shot, NameArea(box, list->visualRect(entry)));
        EXPECT_EQ(colours.Ground, QColor(255, 255, 255)) << box.itemText(i).toStdString();
        EXPECT_GE(colours.Contrast(), 4.5) << box.itemText(i).toStdString() << ": " << colours.Ink.name().toStdString()
                                           << " on " << colours.Ground.name().toStdString();
        ++measured;
    }
    EXPECT_EQ(measured, box.count() - 1);
    box.hidePopup();
}

const TPaletteCase Palettes[] = {
    {"ProgramPalette", ProgramPalette()},
    {"DarkScheme", DarkScheme()},
    {"WhiteText", WhiteText()},
};

INSTANTIATE_TEST_SUITE_P(AnyPalette, ColorBoxTest, ::testing::ValuesIn(Palettes),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
