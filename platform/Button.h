// The push button, with a dotted mark inside its edge while the keyboard's focus is on it: the style's own
// sign of focus is lost on a default button, whose frame always looks focused.
#pragma once

#include <QPushButton>

#include "platform/FocusMark.h"

class TButton : public QPushButton {
    Q_OBJECT
public:
    explicit TButton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    TFocusMark FFocusMark;
};
