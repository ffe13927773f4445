// A status line that no one sees, through which the program speaks to a screen reader.
#pragma once

#include <QString>
#include <QWidget>

class QAccessibleInterface;

// A screen reader speaks each message the line announces at once, wherever the keyboard's focus is, and finds
// the last one in it when asked to read the window's status bar.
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

// The line's interface, for the platform's factory.
QAccessibleInterface* NewStatusLineAccessible(TStatusLine* line);
