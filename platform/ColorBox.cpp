// The colour list in the order the standard, extended and system colours are numbered.
#include "platform/ColorBox.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include "platform/Accessible.h"
#include "platform/Bevel.h"
#include "platform/Colors.h"

namespace {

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
    QPixmap pixmap(16, 12);
    pixmap.fill(c);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    p.drawRect(0, 0, pixmap.width() - 1, pixmap.height() - 1);
    return pixmap;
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
    return static_cast<TColor>(currentData().toInt());
}

void TColorBox::SetSelected(TColor color)
{
    const int index = findData(QVariant(static_cast<int>(color)));
    if (index >= 0)
        setCurrentIndex(index);
}

void TColorBox::SetColor(TColor background)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, ColorToQColor(background));
    p.setColor(QPalette::Button, ColorToQColor(background));
    setPalette(p);
}

void TColorBox::SetItemHeight(int pixels)
{
    FItemHeight = pixels;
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
