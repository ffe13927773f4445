// The accessible interfaces of the lists, the links, the colour picker and the edit fields, created for a
// screen reader when it first asks.
#include "platform/Accessible.h"

#include <QAccessible>
#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QCompleter>
#include <QFontMetrics>
#include <QHash>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <vector>

#include "platform/CheckListBox.h"
#include "platform/ColorBox.h"
#include "platform/Edit.h"
#include "platform/URLLabel.h"

namespace {

// One line of a list, named by its text.
class TLineAccessible : public QAccessibleInterface {
public:
    TLineAccessible(TCheckListBox* list, int index) : FList(list), FIndex(index) {}

    bool isValid() const override { return FList && FIndex < FList->Count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return FList ? FList->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(FList); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    void setText(QAccessible::Text, const QString&) override {}
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? FList->Item(FIndex) : QString();
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid())
            return s;
        s.selectable = true;
        s.checkable = true;
        s.checked = FList->Checked(FIndex);
        s.selected = FList->ItemIndex() == FIndex;
        s.focused = s.selected && FList->hasFocus();
        const QRect row = FList->ItemRect(FIndex);
        s.invisible = !row.intersects(FList->rect());
        s.offscreen = s.invisible;
        return s;
    }
    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        const QRect row = FList->ItemRect(FIndex);
        return QRect(FList->mapToGlobal(row.topLeft()), row.size());
    }

private:
    QPointer<TCheckListBox> FList;
    int FIndex;
};

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
using TListAttributes = QAccessibleAttributesInterface;
#else
// This toolkit has no attributes for an interface to give.
struct TListAttributes {};
#endif

// A list whose children are its lines. A line's interface stands for whatever line has its index, so the
// interfaces made once serve every later game.
class TListAccessible : public QAccessibleWidget, public TListAttributes {
public:
    explicit TListAccessible(TCheckListBox* list) : QAccessibleWidget(list, QAccessible::List) {}
    ~TListAccessible() override
    {
        for (const QAccessible::Id id : FLines)
            QAccessible::deleteAccessibleInterface(id);
    }

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Readers that count only the lines on the screen (Orca 48 says "List with 3 items" of a short list of 7)
    // take the list's size from its set size when it has one.
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::AttributesInterface)
            return static_cast<QAccessibleAttributesInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QList<QAccessible::Attribute> attributeKeys() const override { return {QAccessible::Attribute::Custom}; }
    QVariant attributeValue(QAccessible::Attribute key) const override
    {
        if (key != QAccessible::Attribute::Custom)
            return {};
        const QHash<QString, QString> custom{{QStringLiteral("setsize"), QString::number(List()->Count())}};
        return QVariant::fromValue(custom);
    }
#endif

    int childCount() const override { return List()->Count(); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= List()->Count())
            return nullptr;
        while (FLines.size() <= static_cast<std::size_t>(index))
            FLines.push_back(QAccessible::registerAccessibleInterface(
                new TLineAccessible(List(), static_cast<int>(FLines.size()))));
        return QAccessible::accessibleInterface(FLines[index]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (std::size_t i = 0; i < FLines.size(); ++i)
            if (QAccessible::accessibleInterface(FLines[i]) == child)
                return static_cast<int>(i) < List()->Count() ? static_cast<int>(i) : -1;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint local = List()->mapFromGlobal(QPoint(x, y));
        for (int i = List()->TopIndex(); i < List()->Count(); ++i) {
            const QRect row = List()->ItemRect(i);
            if (row.top() > List()->height())
                break;
            if (row.contains(local))
                return child(i);
        }
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        return List()->hasFocus() && List()->ItemIndex() >= 0 ? child(List()->ItemIndex()) : nullptr;
    }

private:
    TCheckListBox* List() const { return static_cast<TCheckListBox*>(widget()); }

    mutable std::vector<QAccessible::Id> FLines;
};

// A link: named by its caption, its address as its value, opened by the press action.
class TLinkAccessible : public QAccessibleWidget {
public:
    explicit TLinkAccessible(TRzURLLabel* link) : QAccessibleWidget(link, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name: return Link()->Caption();
        case QAccessible::Value: return Link()->URL();
        default: return QAccessibleWidget::text(t);
        }
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.linked = true;
        s.traversed = Link()->Visited();
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override
    {
        if (action == pressAction())
            Link()->Click();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    TRzURLLabel* Link() const { return static_cast<TRzURLLabel*>(widget()); }
};

// The colour picker, named by its label as every other field is; the colour chosen is its value.
class TColorBoxAccessible : public QAccessibleWidget {
public:
    explicit TColorBoxAccessible(TColorBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Value:
        case QAccessible::Description: return Box()->currentText();
        default: return QAccessibleWidget::text(t);
        }
    }
    // The drop-down list, while it is shown.
    int childCount() const override { return Box()->view() && Box()->view()->isVisible() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 && childCount() == 1 ? QAccessible::queryAccessibleInterface(Box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return childCount() == 1 && child && child->object() == Box()->view() ? 0 : -1;
    }
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& action) override
    {
        if (action == showMenuAction() || action == pressAction())
            Box()->showPopup();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    TColorBox* Box() const { return static_cast<TColorBox*>(widget()); }
};

// The status line: a status bar whose one child, a notification, carries the message.
class TStatusLineAccessible : public QAccessibleWidget {
public:
    explicit TStatusLineAccessible(TStatusLine* line);
    ~TStatusLineAccessible() override { QAccessible::deleteAccessibleInterface(FNotification); }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? Line()->Message() : QString();
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invisible = !Line()->window()->isVisible();
        return s;
    }
    QRect rect() const override { return QRect(Line()->window()->mapToGlobal(QPoint(0, 0)), QSize(0, 0)); }
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 ? QAccessible::accessibleInterface(FNotification) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child == QAccessible::accessibleInterface(FNotification) ? 0 : -1;
    }

    TStatusLine* Line() const { return static_cast<TStatusLine*>(widget()); }

private:
    QAccessible::Id FNotification;
};

class TNotificationAccessible : public QAccessibleInterface {
public:
    explicit TNotificationAccessible(TStatusLineAccessible* line) : FLine(line) {}

    bool isValid() const override { return FLine->isValid(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return FLine->window(); }
    QAccessibleInterface* parent() const override { return FLine; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QString text(QAccessible::Text t) const override { return FLine->text(t); }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::State state() const override { return FLine->state(); }
    QRect rect() const override { return FLine->rect(); }

private:
    TStatusLineAccessible* FLine;
};

TStatusLineAccessible::TStatusLineAccessible(TStatusLine* line)
    : QAccessibleWidget(line, QAccessible::StatusBar),
      FNotification(QAccessible::registerAccessibleInterface(new TNotificationAccessible(this)))
{
}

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

// The controls whose events are held back, and the handler that was in place before the first was held.
struct THeldEvents {
    std::vector<QObject*> Objects;
    QAccessible::UpdateHandler Previous = nullptr;
};

THeldEvents& Held()
{
    static THeldEvents held;
    return held;
}

void PassOnUnlessHeld(QAccessibleEvent* event)
{
    THeldEvents& held = Held();
    if (std::find(held.Objects.begin(), held.Objects.end(), event->object()) != held.Objects.end())
        return;
    if (held.Previous) {
        held.Previous(event);
        return;
    }
    // Without a handler the toolkit hands an event to the platform itself: for this one, ours steps aside.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(PassOnUnlessHeld);
}

QAccessibleInterface* PlatformFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("TCheckListBox"))
        return new TListAccessible(static_cast<TCheckListBox*>(object));
    if (className == QLatin1String("TColorBox"))
        return new TColorBoxAccessible(static_cast<TColorBox*>(object));
    if (className == QLatin1String("TStatusLine"))
        return new TStatusLineAccessible(static_cast<TStatusLine*>(object));
    if (className == QLatin1String("TEdit"))
        return new TEditAccessible(static_cast<TEdit*>(object));
    if (className == QLatin1String("TRzURLLabel"))
        return new TLinkAccessible(static_cast<TRzURLLabel*>(object));
    return nullptr;
}

}  // namespace

void InstallPlatformAccessibility()
{
    QAccessible::installFactory(PlatformFactory);
}

namespace {
// The interface of a list's line while a reader listens, else none.
QAccessibleInterface* ListLine(QWidget* list, int index)
{
    if (!QAccessible::isActive())
        return nullptr;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list);
    return iface ? iface->child(index) : nullptr;
}
}  // namespace

void AnnounceLineAdded(QWidget* list, int index)
{
    QAccessibleInterface* line = ListLine(list, index);
    if (!line)
        return;
    QAccessibleEvent created(line, QAccessible::ObjectCreated);
    QAccessible::updateAccessibility(&created);
}

void AnnounceCurrentLine(QWidget* list, int index)
{
    QAccessibleInterface* line = list->hasFocus() ? ListLine(list, index) : nullptr;
    if (!line)
        return;
    QAccessibleEvent focus(line, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}

void AnnounceLineChecked(QWidget* list, int index)
{
    QAccessibleInterface* line = ListLine(list, index);
    if (!line)
        return;
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent ticked(line, changed);
    QAccessible::updateAccessibility(&ticked);
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    // Orca 43, the reader beside this toolkit on Debian 12, speaks nothing of a tick on the item that has its
    // focus, only its expanded state; Orca 48, beside Qt 6.8, speaks the tick itself.
    if (list->hasFocus())
        Announce(list, line->state().checked ? QStringLiteral("已勾选") : QStringLiteral("未勾选"));
#endif
}

TStatusLine::TStatusLine(QWidget* parent) : QWidget(parent)
{
    hide();
}

void TStatusLine::Announce(const QString& message)
{
    FMessage = message;
    if (!QAccessible::isActive() || message.isEmpty())
        return;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent announced(this, message);
    QAccessible::updateAccessibility(&announced);
#else
    // This toolkit has no announcement event, and its name and description change events carry the object
    // instead of the text, which readers cannot speak. Readers speak a notification inside a status bar as it
    // is shown, by its name alone, wherever the focus is.
    QAccessibleInterface* line = QAccessible::queryAccessibleInterface(this);
    QAccessibleEvent shown(line->child(0), QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
#endif
}

void Announce(QWidget* from, const QString& message)
{
    if (auto* line = from->window()->findChild<TStatusLine*>())
        line->Announce(message);
}

void HoldAccessibilityEvents(QObject* object)
{
    THeldEvents& held = Held();
    if (held.Objects.empty())
        held.Previous = QAccessible::installUpdateHandler(PassOnUnlessHeld);
    held.Objects.push_back(object);
}

void ReleaseAccessibilityEvents(QObject* object)
{
    THeldEvents& held = Held();
    const auto it = std::find(held.Objects.begin(), held.Objects.end(), object);
    if (it == held.Objects.end())
        return;
    held.Objects.erase(it);
    if (held.Objects.empty())
        QAccessible::installUpdateHandler(held.Previous);
}
