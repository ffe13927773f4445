// A title bar of the program's own, for a window shown without the toolkit's frame: its title and a close button.
#pragma once

#include <QAbstractButton>
#include <QWidget>

class TTitleBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int Height = 30;
    // The line drawn round the whole window, so that it stands out from what lies behind it.
    static constexpr int Border = 1;

    // A bar along the top of window, as wide as its inside; the window's title is shown as it changes.
    explicit TTitleBar(QWidget* window);

    QAbstractButton* CloseButton() const { return FClose; }

    // Frames window: a border round it and this bar above client, which keeps its size and place within the
    // border; the window takes the size of both. The window is to be shown without the toolkit's frame.
    static TTitleBar* Frame(QWidget* window, QWidget* client);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // A press on the bar hands the move to the compositor, the only one that may move a Wayland window.
    void mousePressEvent(QMouseEvent* event) override;
    // Nothing to maximise: the windows that take this bar have one size.
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QAbstractButton* FClose;
};
