// The colour list in the order the standard, extended and system colours are numbered.
#include "platform/ColorBox.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <cmath>

#include "platform/Accessible.h"
#include "platform/Bevel.h"
#include "platform/Colors.h"

namespace {

// Fills a combo box from a fixed colour table, one entry per row with a painted swatch, the name
// and the colour number as item data. Selected and SetSelected work through that number, never
// through the position, so the table's order matters only to what the user sees. Swatches are
// painted once, in the constructor, with system colours resolved through the palette of that
// moment. Painting is taken over to put the styled box inside a bevel.
struct TNamedColor {
    TColor Color;
    const char* Name;
};

const TNamedColor Colors[] = {
    {clBlack, "clBlack"}, {clMaroon, "clMaroon"}, {clGreen, "clGreen"}, {clOlive, "clOlive"},
    {clNavy, "clNavy"}, {clPurple, "clPurple"}, {clTeal, "clTeal"}, {clGray, "clGray"},
    {clSilver, "clSilver"}, {clRed, "clRed"}, {clLime, "clLime"}, {clYellow, "clYellow"},
    {clBlue, "clBlue"}, {clFuchsia, "clFuchsia"}, {clAqua, "clAqua"}, {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"}, {clSkyBlue, "clSkyBlue"}, {clCream, "clCream"}, {clMedGray, "clMedGray"},
    {clScrollBar, "clScrollBar"}, {clBackground, "clBackground"}, {clActiveCaption, "clActiveCaption"},
    {clInactiveCaption, "clInactiveCaption"}, {clMenu, "clMenu"}, {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"}, {clMenuText, "clMenuText"}, {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"}, {clActiveBorder, "clActiveBorder"}, {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"}, {clHighlight, "clHighlight"}, {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"}, {clBtnShadow, "clBtnShadow"}, {clGrayText, "clGrayText"}, {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"}, {clBtnHighlight, "clBtnHighlight"},
    {cl3DDkShadow, "cl3DDkShadow"}, {cl3DLight, "cl3DLight"}, {clInfoText, "clInfoText"}, {clInfoBk, "clInfoBk"},
    {clHotLight, "clHotLight"}, {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"}, {clMenuHighlight, "clMenuHighlight"},
    {clMenuBar, "clMenuBar"},
};

QPixmap Swatch(const QColor& c)
{
    // A one-pixel pen makes drawRect cover one pixel more than the size it is given, so 15 by 11
    // puts the frame on the last column and row of the 16 by 12 swatch.
    QPixmap pixmap(16, 12);
    pixmap.fill(c);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    p.drawRect(0, 0, pixmap.width() - 1, pixmap.height() - 1);
    return pixmap;
}

// Black or white, whichever stands out more against ground by the relative luminance of WCAG: (L + 0.05) / 0.05
// against black, 1.05 / (L + 0.05) against white, the two equal where L is about 0.179.
QColor InkOn(const QColor& ground)
{
    const auto linear = [](qreal c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const qreal luminance =
        0.2126 * linear(ground.redF()) + 0.7152 * linear(ground.greenF()) + 0.0722 * linear(ground.blueF());
    return (luminance + 0.05) * (luminance + 0.05) > 0.05 * 1.05 ? QColor(Qt::black) : QColor(Qt::white);
}

// Lines of one fixed height, whatever the style would give them.
class TFixedRowDelegate : public QStyledItemDelegate {
public:
    TFixedRowDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), FHeight(height) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), FHeight);
    }

private:
    int FHeight;
};

}  // namespace

TColorBox::TColorBox(QWidget* parent) : QComboBox(parent)
{
    InstallPlatformAccessibility();
    for (const TNamedColor& c : Colors)
        addItem(QIcon(Swatch(ColorToQColor(c.Color))), QString::fromLatin1(c.Name),
                QVariant(static_cast<int>(c.Color)));
    setMaxVisibleItems(16);
    SetSelected(clBlack);
}

TColor TColorBox::Selected() const
{
    // Without a current entry the data is invalid and toInt gives 0, which equals clBlack.
    return static_cast<TColor>(currentData().toInt());
}

void TColorBox::SetSelected(TColor color)
{
    // The search value is an int just as the constructor stored it; clBtnFace, 0xFF00000F, is
    // looked up as -16777201.
    const int index = findData(QVariant(static_cast<int>(color)));
    // findData answers -1 for a missing colour, and passing that on would clear the selection.
    if (index >= 0)
        setCurrentIndex(index);
}

void TColorBox::SetColor(TColor background)
{
    // The box and its open list lie on the background, their entries' names in whichever of black and white
    // stands out on it: the names are not to take a text colour of the palette that may be as light as the
    // ground. A disabled box keeps the palette's grey.
    const QColor ground = ColorToQColor(background);
    const QColor ink = InkOn(ground);
    QPalette p = palette();
    p.setColor(QPalette::Base, ground);
    p.setColor(QPalette::Button, ground);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        for (const QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
            p.setColor(group, role, ink);
    // The open list takes the box's palette along.
    setPalette(p);
}

void TColorBox::SetItemHeight(int pixels)
{
    FItemHeight = pixels;
    // The box is the delegate's parent, so the delegate cannot outlive it.
    setItemDelegate(new TFixedRowDelegate(pixels, this));
}

void TColorBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    const int edge = DrawFlatBevel(painter, rect(), TBevelCut::bvRaised, TBevelCut::bvLowered);
    // The style draws the box and its current entry inside the bevel, whatever style it is.
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.rect = rect().adjusted(edge, edge, -edge, -edge);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
