// The colour picker: a drop-down list of swatches named by their colour identifiers.
#pragma once

#include <QComboBox>

#include "platform/Graphics.h"

class TColorBox : public QComboBox {
    Q_OBJECT
public:
    // Offers the standard, the extended and the system colours; no custom, none or default entry.
    explicit TColorBox(QWidget* parent = nullptr);

    TColor Selected() const;
    // Selects the entry of that colour; a colour the list lacks leaves the selection as it is.
    void SetSelected(TColor color);
    void SetColor(TColor background);
    // The height of each line of the drop-down list.
    void SetItemHeight(int pixels);
    int ItemHeight() const { return FItemHeight; }

protected:
    // The drop-down box inside a flat bevel, raised inner and lowered outer edge.
    void paintEvent(QPaintEvent* event) override;

private:
    int FItemHeight = 0;
};
