// The edit field in its flat look: a plain line border instead of the style's frame. It paints all of its
// pixels itself, and a run of changes made in one go reaches a screen reader as one.
#pragma once

#include <array>
#include <utility>

#include <QFont>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QStyle>
#include <QTransform>

class QStyleOptionFrame;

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

    // Whether the field paints the short way, its panel from a picture kept from the last paint and only the
    // text drawn afresh: read-only, without focus, selection or placeholder, its text whole and left to right.
    // Its pixels are those of the long way, which takes every other case.
    bool PaintsQuickly() const;
    // Draws the field the short way onto a picture of its own size, at the device pixel ratio it is shown at, as a
    // drawing of it as a window of its own would; false where it does not paint the short way.
    bool DrawQuickly(QImage& picture);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The long way: the toolkit's own painting of the field, then the line border.
    void PaintInFull(QPaintEvent* event);

private:
    // The short way's paint, as a window of its own or in place; false, with nothing painted, where the painter's
    // transform is more than a scale.
    bool PaintQuickly(QPainter& painter, bool asWindow = false);
    // Where the toolkit puts the text: the style's contents rectangle less the text margins.
    QRect TextClip(const QStyleOptionFrame& panel) const;
    // The height of the text's glyphs together, as the toolkit measures it to place the text.
    int InkHeight(const QFontMetrics& metrics);
    // The panel and the line border in device pixels, for a painter whose device transform is deviceTransform.
    const QPixmap& Panel(const QStyleOptionFrame& panel, const QTransform& deviceTransform);

    int FUpdating = 0;
    QString FTextBeforeUpdate;
    // The extent up and down of each digit in the font they were measured in.
    QFont FDigitFont;
    std::array<std::pair<qreal, qreal>, 10> FDigitInk{};
    // What the kept panel was painted for.
    struct TPanelKey {
        QSize Size;
        QTransform Placement;
        qint64 Palette = 0;
        int Group = -1;
        const QStyle* Style = nullptr;
        QStyle::State State;
        bool operator==(const TPanelKey& other) const;
    };
    TPanelKey FPanelKey;
    QPixmap FPanel;
};
