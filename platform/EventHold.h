// The hold on the accessibility events that the toolkit sends of a control by itself.
#pragma once

class QObject;

// Holds back those events until the control is released: for a stretch in which the program keeps the thread
// to itself and changes the control many times over, which a reader cannot act on but would be sent every one
// of. Whoever holds a control tells its change once after.
void HoldAccessibilityEvents(QObject* object);
void ReleaseAccessibilityEvents(QObject* object);
