// How a screen reader reads an edit field: its text, answering every request for its characters, words,
// sentences and lines, and changed as the player's typing would change it.
#pragma once

class QAccessibleInterface;
class TEdit;

// The field's interface, for the platform's factory.
QAccessibleInterface* NewEditAccessible(TEdit* edit);
