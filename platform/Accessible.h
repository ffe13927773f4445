// How a screen reader sees the platform's own controls: a check-list box as a list with one item a line,
// the colour picker named by its label, a link label as a link that can be pressed, an edit field as text
// that answers every request for its characters, words, sentences and lines.
#pragma once

#include <QWidget>

class QObject;
class QString;

// Registers the accessible interfaces of the platform's controls; later calls change nothing.
void InstallPlatformAccessibility();

// Tells a screen reader that a list has a new line at index (ObjectCreated). Nothing is sent while no reader is
// listening.
void AnnounceLineAdded(QWidget* list, int index);
// Tells a screen reader that the list's current line is now index (its focus follows it while the list has the
// keyboard's focus), or that the line's tick changed, which is spoken too.
void AnnounceCurrentLine(QWidget* list, int index);
void AnnounceLineChecked(QWidget* list, int index);

// A status line that no one sees: a screen reader speaks each message it announces at once, wherever the
// keyboard's focus is, and finds the last one in it when asked to read the window's status bar.
class TStatusLine : public QWidget {
    Q_OBJECT
public:
    explicit TStatusLine(QWidget* parent = nullptr);

    const QString& Message() const { return FMessage; }
    // Nothing is sent while no reader is listening.
    void Announce(const QString& message);

private:
    QString FMessage;
};

// Speaks message through the status line of from's window, if it has one.
void Announce(QWidget* from, const QString& message);

// Holds back the accessibility events of a control that the toolkit sends by itself, until it is released: for
// a stretch in which the program keeps the thread to itself and changes the control many times over, which a
// reader cannot act on but would be sent every one of. Whoever holds a control tells its change once after.
void HoldAccessibilityEvents(QObject* object);
void ReleaseAccessibilityEvents(QObject* object);
