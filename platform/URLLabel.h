// A link label: an underlined caption that opens its target on a click and then shows itself visited.
#pragma once

#include <QLabel>
#include <QString>
#include <functional>

#include "platform/Graphics.h"

// The colours of a link not yet opened and of one the desktop has opened.
constexpr TColor clLinkUnvisited = 7879740;  // red 60, green 60, blue 120
constexpr TColor clLinkVisited = 4611970;    // red 130, green 95, blue 70

// Hands a link target to the desktop; answers whether the desktop took it.
using TURLHandler = std::function<bool(const QString& url)>;

class TRzURLLabel : public QLabel {
    Q_OBJECT
public:
    explicit TRzURLLabel(QWidget* parent = nullptr);

    // Shown as plain text; the label fits its width to it, keeping its left edge.
    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);
    // Kept for the owner; never shown as a tool tip.
    QString Hint() const { return FHint; }
    void SetHint(const QString& hint) { FHint = hint; }
    QString URL() const { return FURL; }
    void SetURL(const QString& url) { FURL = url; }

    // The colour the caption is drawn in now.
    TColor TextColor() const { return FVisited ? clLinkVisited : clLinkUnvisited; }
    bool Visited() const { return FVisited; }

    // Opens the target; only when the desktop takes it does the label turn visited.
    void Click();

    // Replaces the desktop's handler; an empty handler restores the real one. Returns the previous handler.
    static TURLHandler SetURLHandler(TURLHandler handler);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ApplyColor();

    QString FHint;
    QString FURL;
    bool FVisited = false;
    bool FPressed = false;
};
