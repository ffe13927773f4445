// How a screen reader sees a check-list box: a list with one item a line, and the events that tell it of a line
// added, reached or ticked.
#pragma once

class QAccessibleInterface;
class QWidget;
class TCheckListBox;

// The list's interface, for the platform's factory.
QAccessibleInterface* NewListAccessible(TCheckListBox* list);

// Tells a screen reader that a list has a new line at index (ObjectCreated). Nothing is sent while no reader is
// listening.
void AnnounceLineAdded(QWidget* list, int index);
// Tells a screen reader that the list's current line is now index (its focus follows it while the list has the
// keyboard's focus), or that the line's tick changed, which is spoken too.
void AnnounceCurrentLine(QWidget* list, int index);
void AnnounceLineChecked(QWidget* list, int index);
