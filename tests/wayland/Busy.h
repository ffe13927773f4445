// A widget for the Wayland programs of the suite that hands the compositor a new frame at every update.
#pragma once

#include <QColor>
#include <QPainter>
#include <QWidget>

// Fills itself with a new shade at every paint; with Again set, every paint asks for the next.
class TBusy : public QWidget {
public:
    using QWidget::QWidget;
    int Paints = 0;
    bool Again = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++Paints;
        QPainter(this).fillRect(rect(), QColor::fromHsv((Paints * 7) % 360, 160, 220));
        if (Again)
            update();
    }
};
