// A list of lines, each with a check box the user may tick. Rows have one height, so adding a line costs
// the same however long the list is.
#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <vector>

#include "platform/Bevel.h"
#include "platform/FocusMark.h"
#include "platform/Graphics.h"

class TCheckListBox : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TCheckListBox(QWidget* parent = nullptr);

    // Appends one line at the end; a screen reader is told of it. Answers whether the list looks different now
    // (the line in view, or the scroll bar shown or its handle changed), for a caller that shows it apart from the
    // toolkit and need not draw it when it does not.
    bool Add(const QString& line);
    // Removes every line. A reader asks a list for its lines when it comes to it, so a change of them all is
    // not sent: the toolkit's bridge would send one signal a line, in a form readers reject.
    void Clear();
    // Between these, lines added are not told to a screen reader one by one; it reads them when it comes to
    // the list.
    void BeginUpdate();
    void EndUpdate();
    int Count() const { return static_cast<int>(FLines.size()); }
    QString Item(int index) const { return FLines[index].Text; }
    bool Checked(int index) const { return FLines[index].Checked; }
    void SetChecked(int index, bool checked);

    void SetItemHeight(int pixels);
    int ItemHeight() const { return FItemHeight; }
    void SetColor(TColor color);
    // A flat bevel around the list, inside its bounds; the lines keep clear of it.
    void SetBevel(TBevelCut inner, TBevelCut outer);
    int ItemIndex() const { return FCurrent; }
    void SetItemIndex(int index);
    int TopIndex() const;
    // Where line index lies, in the list's own coordinates (outside them when scrolled out of view).
    QRect ItemRect(int index) const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct TLine {
        QString Text;
        bool Checked = false;
    };

    QRect RowRect(int index) const;
    QRect BoxRect(const QRect& row) const;
    // Answers whether the scroll bar looks different now: shown, hidden, or its handle changed while shown.
    bool UpdateScrollRange();
    int RowsVisible() const;

    std::vector<TLine> FLines;
    int FItemHeight = 14;
    int FCurrent = -1;
    int FUpdating = 0;
    TColor FColor = clWindow;
    TBevelCut FBevelInner = TBevelCut::bvNone;
    TBevelCut FBevelOuter = TBevelCut::bvNone;
    // A dotted mark inside the lines' area while the keyboard's focus is on the list.
    TFocusMark FFocusMark;
};
