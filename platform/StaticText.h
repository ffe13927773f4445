// The static text: a caption of fixed size inside a flat bevel.
#pragma once

#include <QLabel>

class TStaticText : public QLabel {
    Q_OBJECT
public:
    explicit TStaticText(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
