// Paints only the rows in view; the scroll bar counts rows, not pixels.
#include "platform/CheckListBox.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>
#include <algorithm>
#include <tuple>
#include <utility>

#include "platform/Accessible.h"
#include "platform/Colors.h"
#include "platform/ListAccessible.h"

namespace {

// A scroll bar that repaints on a change of its range only when its picture changes: once a long list's
// handle is at its shortest, a line added at the end leaves the bar as it was, and only the line is painted.
class TRowScrollBar : public QScrollBar {
public:
    TRowScrollBar() : QScrollBar(Qt::Vertical) {}

protected:
    void sliderChange(SliderChange change) override
    {
        if (change == SliderRangeChange && FPainted && Look() == FLook)
            return;
        FRepaintAsked = FRepaintAsked || isVisible();
        QScrollBar::sliderChange(change);
    }

    void paintEvent(QPaintEvent* event) override
    {
        FLook = Look();
        FPainted = true;
        QScrollBar::paintEvent(event);
    }

public:
    // Whether a change since the last call asked for the bar, shown, to be painted again.
    bool TakeRepaintAsked() { return std::exchange(FRepaintAsked, false); }

private:
    // What the range decides of the picture: the handle's place and size, and whether the handle stands at
    // either end (the arrows there look disabled).
    using TLook = std::tuple<QRect, bool, bool, bool>;

    TLook Look() const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect handle = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
        return {handle, option.sliderPosition == option.minimum, option.sliderPosition == option.maximum,
                option.minimum == option.maximum};
    }

    TLook FLook;
    bool FPainted = false;
    bool FRepaintAsked = false;
};

}  // namespace

TCheckListBox::TCheckListBox(QWidget* parent) : QAbstractScrollArea(parent)
{
    InstallPlatformAccessibility();
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBar(new TRowScrollBar);
    verticalScrollBar()->setSingleStep(1);
    UpdateScrollRange();
}

bool TCheckListBox::Add(const QString& line)
{
    FLines.push_back(TLine{line, false});
    const int index = Count() - 1;
    const bool bar = UpdateScrollRange();
    const QRect r = RowRect(index);
    const bool inView = r.intersects(viewport()->rect());
    if (inView)
        viewport()->update(r);
    if (FUpdating == 0)
        AnnounceLineAdded(this, index);
    return bar || inView;
}

void TCheckListBox::Clear()
{
    FLines.clear();
    FCurrent = -1;
    UpdateScrollRange();
    viewport()->update();
}

void TCheckListBox::BeginUpdate()
{
    ++FUpdating;
}

void TCheckListBox::EndUpdate()
{
    if (FUpdating > 0)
        --FUpdating;
}

void TCheckListBox::SetChecked(int index, bool checked)
{
    if (index < 0 || index >= Count() || FLines[index].Checked == checked)
        return;
    FLines[index].Checked = checked;
    viewport()->update(RowRect(index));
    AnnounceLineChecked(this, index);
}

void TCheckListBox::SetItemHeight(int pixels)
{
    FItemHeight = std::max(pixels, 1);
    UpdateScrollRange();
    viewport()->update();
}

void TCheckListBox::SetColor(TColor color)
{
    FColor = color;
    viewport()->update();
}

void TCheckListBox::SetBevel(TBevelCut inner, TBevelCut outer)
{
    FBevelInner = inner;
    FBevelOuter = outer;
    // A plain frame of the bevel's width keeps the viewport and the scroll bar inside it on every style;
    // the bevel is painted over it.
    const int width = (inner != TBevelCut::bvNone) + (outer != TBevelCut::bvNone);
    setFrameStyle(width > 0 ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
    setLineWidth(width);
    update();
}

void TCheckListBox::SetItemIndex(int index)
{
    if (index < -1 || index >= Count())
        return;
    const int old = FCurrent;
    FCurrent = index;
    if (old >= 0)
        viewport()->update(RowRect(old));
    if (index >= 0) {
        QScrollBar* bar = verticalScrollBar();
        if (index < bar->value())
            bar->setValue(index);
        else if (index >= bar->value() + RowsVisible())
            bar->setValue(index - RowsVisible() + 1);
        viewport()->update(RowRect(index));
        if (index != old)
            AnnounceCurrentLine(this, index);
    }
}

int TCheckListBox::TopIndex() const
{
    return verticalScrollBar()->value();
}

int TCheckListBox::RowsVisible() const
{
    return std::max(1, viewport()->height() / FItemHeight);
}

bool TCheckListBox::UpdateScrollRange()
{
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(RowsVisible());
    const int maximum = std::max(0, Count() - RowsVisible());
    {
        // The scroll area hears of a new range through a queued call, which waits in the toolkit's queue of
        // posted events until the event loop runs again. A demonstration adds thousands of lines before it
        // does, and every event posted meanwhile is compared with the whole queue. While the list is shown and
        // its top line stays, the bar's visibility is settled below at once, so the call is left out.
        const QSignalBlocker quiet(isVisible() && bar->value() <= maximum ? bar : nullptr);
        bar->setRange(0, maximum);
    }
    // The toolkit shows or hides a bar kept as needed only once the event loop runs again, and a demonstration
    // keeps the loop waiting: the list is laid out at once, so that every picture has the bar it needs.
    const bool shownOrHidden = isVisible() && bar->isVisible() != (bar->maximum() > 0);
    if (shownOrHidden)
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return static_cast<TRowScrollBar*>(bar)->TakeRepaintAsked() || shownOrHidden;
}

QRect TCheckListBox::RowRect(int index) const
{
    return QRect(0, (index - TopIndex()) * FItemHeight, viewport()->width(), FItemHeight);
}

QRect TCheckListBox::ItemRect(int index) const
{
    return RowRect(index).translated(viewport()->pos());
}

QRect TCheckListBox::BoxRect(const QRect& row) const
{
    const int side = std::min(FItemHeight - 2, 13);
    return QRect(row.left() + 2, row.top() + (row.height() - side) / 2, side, side);
}

bool TCheckListBox::event(QEvent* event)
{
    const bool result = QAbstractScrollArea::event(event);
    // The bevel lies on the list's own edge, around the viewport and the scroll bar.
    if (event->type() == QEvent::Paint && (FBevelInner != TBevelCut::bvNone || FBevelOuter != TBevelCut::bvNone)) {
        QPainter painter(this);
        DrawFlatBevel(painter, rect(), FBevelInner, FBevelOuter);
    }
    return result;
}

void TCheckListBox::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    p.fillRect(event->rect(), ColorToQColor(FColor));
    const int first = std::max(0, TopIndex() + event->rect().top() / FItemHeight);
    const int last = std::min(Count() - 1, TopIndex() + event->rect().bottom() / FItemHeight);
    for (int i = first; i <= last; ++i) {
        const QRect row = RowRect(i);
        QStyleOptionButton box;
        box.initFrom(this);
        box.rect = BoxRect(row);
        box.state = (box.state & ~(QStyle::State_On | QStyle::State_Off)) |
                    (FLines[i].Checked ? QStyle::State_On : QStyle::State_Off);
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &p, this);
        const QRect text = row.adjusted(box.rect.right() + 4, 0, 0, 0);
        if (i == FCurrent) {
            p.fillRect(text, palette().color(hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight));
            p.setPen(palette().color(QPalette::HighlightedText));
        } else {
            p.setPen(palette().color(QPalette::WindowText));
        }
        p.drawText(text.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, FLines[i].Text);
    }
    if (FFocusMark.Shows(*this))
        DrawFocusMark(p, viewport()->rect(), palette());
}

void TCheckListBox::focusInEvent(QFocusEvent* event)
{
    FFocusMark.FocusIn(event->reason());
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void TCheckListBox::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void TCheckListBox::mousePressEvent(QMouseEvent* event)
{
    const int index = TopIndex() + event->position().toPoint().y() / FItemHeight;
    if (event->button() != Qt::LeftButton || index < 0 || index >= Count())
        return;
    SetItemIndex(index);
    if (BoxRect(RowRect(index)).adjusted(-1, -1, 1, 1).contains(event->position().toPoint()))
        SetChecked(index, !FLines[index].Checked);
}

void TCheckListBox::keyPressEvent(QKeyEvent* event)
{
    const int last = Count() - 1;
    int target = FCurrent;
    switch (event->key()) {
    case Qt::Key_Up: target = std::max(0, FCurrent - 1); break;
    case Qt::Key_Down: target = std::min(last, FCurrent + 1); break;
    case Qt::Key_PageUp: target = std::max(0, FCurrent - RowsVisible()); break;
    case Qt::Key_PageDown: target = std::min(last, std::max(FCurrent, 0) + RowsVisible()); break;
    case Qt::Key_Home: target = last >= 0 ? 0 : -1; break;
    case Qt::Key_End: target = last; break;
    case Qt::Key_Space:
        if (FCurrent >= 0)
            SetChecked(FCurrent, !FLines[FCurrent].Checked);
        return;
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    SetItemIndex(target);
}

void TCheckListBox::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRange();
}

void TCheckListBox::scrollContentsBy(int, int)
{
    viewport()->update();
}
