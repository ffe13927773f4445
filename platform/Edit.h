// The edit field in its flat look: a plain line border instead of the style's frame. It paints all of its
// pixels itself, and a run of changes made in one go reaches a screen reader as one.
#pragma once

#include <QLineEdit>

class TEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TEdit(const QString& text, QWidget* parent = nullptr);
    ~TEdit() override;

    // Between these, a screen reader hears of the text's changes once, at the end, not at every change.
    void BeginUpdate();
    void EndUpdate();
    // Shows text without telling a screen reader, which reads the field when it comes to it or is asked: for a
    // value that changes by itself, as a clock does every second.
    void SetTextQuietly(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int FUpdating = 0;
    QString FTextBeforeUpdate;
};
