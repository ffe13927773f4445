// The edit field's text interface, with the boundary rules by which it cuts its text into pieces.
#include "platform/EditAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCompleter>
#include <QFontMetrics>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <vector>

#include "platform/Edit.h"

namespace {

// Where a text splits into pieces of one kind: the offsets from 0 to the text's length at which a character, a
// word (or the gap between two words), a sentence, a line or a paragraph begins, the length last.
std::vector<int> PieceStarts(const QString& text, QAccessible::TextBoundaryType boundary)
{
    std::vector<int> starts{0};
    const int length = static_cast<int>(text.size());
    auto finder = [&](QTextBoundaryFinder::BoundaryType type, bool itemsOnly) {
        QTextBoundaryFinder f(type, text);
        for (int p = f.toNextBoundary(); p > 0 && p < length; p = f.toNextBoundary())
            if (!itemsOnly || (f.boundaryReasons() & (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem)))
                starts.push_back(p);
    };
    switch (boundary) {
    case QAccessible::CharBoundary: finder(QTextBoundaryFinder::Grapheme, false); break;
    // A word ends where letters or digits stop; what lies between two words is one piece.
    case QAccessible::WordBoundary: finder(QTextBoundaryFinder::Word, true); break;
    case QAccessible::SentenceBoundary: finder(QTextBoundaryFinder::Sentence, false); break;
    case QAccessible::LineBoundary:
    case QAccessible::ParagraphBoundary:
        for (int i = 0; i + 1 < length; ++i)
            if (text[i] == QLatin1Char('\n'))
                starts.push_back(i + 1);
        break;
    case QAccessible::NoBoundary: break;
    }
    if (length > 0)
        starts.push_back(length);
    return starts;
}

// The piece at, before or after an offset, for a text given whole. The end (or -1) counts as inside the last
// piece, except for characters: no character stands there. Offsets outside the text answer nothing.
enum class TPieceSide { Before, At, After };

QString Piece(const QString& text, int offset, QAccessible::TextBoundaryType boundary, TPieceSide side,
              int* startOffset, int* endOffset)
{
    *startOffset = *endOffset = -1;
    const int length = static_cast<int>(text.size());
    if (offset == -1)
        offset = length;
    if (offset < 0 || offset > length || length == 0)
        return QString();
    const std::vector<int> starts = PieceStarts(text, boundary);
    const int pieces = static_cast<int>(starts.size()) - 1;
    // The piece the offset lies in; at the end, one past the last character.
    int index = static_cast<int>(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin()) - 1;
    if (offset == length && boundary != QAccessible::CharBoundary)
        index = pieces - 1;
    if (side == TPieceSide::Before)
        --index;
    else if (side == TPieceSide::After)
        ++index;
    if (index < 0 || index >= pieces)
        return QString();
    *startOffset = starts[index];
    *endOffset = starts[index + 1];
    return text.mid(*startOffset, *endOffset - *startOffset);
}

// An edit field's text as a screen reader reads it. The toolkit's own interface for line edits (Qt 6.4) loops
// for ever when asked for the word or sentence at the end of the text, and a reader asks that whenever the
// caret stands behind the last character; so the fields answer from an interface of their own, built only on
// the field's public functions, and every request is answered from the text as shown.
class TEditAccessible : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface {
public:
    explicit TEditAccessible(TEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (t == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Value ? Edit()->displayText() : QAccessibleWidget::text(t);
    }
    void setText(QAccessible::Text t, const QString& text) override
    {
        if (t == QAccessible::Value)
            Edit()->setText(text);
        else
            QAccessibleWidget::setText(t, text);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = !Edit()->isReadOnly();
        s.readOnly = Edit()->isReadOnly();
        s.passwordEdit = Edit()->echoMode() != QLineEdit::Normal;
        s.selectableText = true;
        s.hasPopup = Edit()->completer() != nullptr;
        return s;
    }

    // The text interface.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0 || !Edit()->hasSelectedText())
            return;
        *startOffset = Edit()->selectionStart();
        *endOffset = Edit()->selectionEnd();
    }
    int selectionCount() const override { return Edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            Edit()->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex == 0)
            Edit()->setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return Edit()->cursorPosition(); }
    void setCursorPosition(int position) override { Edit()->setCursorPosition(position); }
    QString text(int startOffset, int endOffset) const override
    {
        if (startOffset > endOffset)
            return QString();
        return Edit()->displayText().mid(startOffset, endOffset - startOffset);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                             int* endOffset) const override
    {
        return Piece(Edit()->displayText(), offset, boundary, TPieceSide::Before, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                            int* endOffset) const override
    {
        return Piece(Edit()->displayText(), offset, boundary, TPieceSide::After, startOffset, endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                         int* endOffset) const override
    {
        return Piece(Edit()->displayText(), offset, boundary, TPieceSide::At, startOffset, endOffset);
    }
    int characterCount() const override { return static_cast<int>(Edit()->displayText().size()); }
    // The field tells only which caret position lies nearest a point; the first point nearest to the position
    // after the character is its middle, found by halving along the field's middle row.
    QRect characterRect(int offset) const override
    {
        const QString shown = Edit()->displayText();
        if (offset < 0 || offset >= shown.size())
            return QRect();
        const int y = Edit()->height() / 2;
        int low = 0;
        int high = Edit()->width();
        while (low < high) {
            const int mid = (low + high) / 2;
            if (Edit()->cursorPositionAt(QPoint(mid, y)) > offset)
                high = mid;
            else
                low = mid + 1;
        }
        if (low >= Edit()->width())
            return QRect();  // scrolled out of view
        const QFontMetrics metrics(Edit()->font());
        const int width = metrics.horizontalAdvance(shown.mid(offset, 1));
        const QRect r(low - width / 2, y - metrics.height() / 2, width, metrics.height());
        return QRect(Edit()->mapToGlobal(r.topLeft()), r.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint local = Edit()->mapFromGlobal(point);
        return Edit()->rect().contains(local) ? Edit()->cursorPositionAt(local) : -1;
    }
    void scrollToSubstring(int startIndex, int) override { Edit()->setCursorPosition(startIndex); }
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return QString();
    }

    // The editable text interface: changes as the player's typing makes them, so the field's checks apply.
    void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, QString()); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        if (Edit()->isReadOnly())
            return;
        Edit()->setSelection(startOffset, endOffset - startOffset);
        Edit()->insert(text);
    }

private:
    TEdit* Edit() const { return static_cast<TEdit*>(widget()); }
};

}  // namespace

QAccessibleInterface* NewEditAccessible(TEdit* edit)
{
    return new TEditAccessible(edit);
}
