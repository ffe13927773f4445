// The About dialog: its controls in their places and its keys; the main window that shows it sets its texts.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QMargins>

#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/URLLabel.h"

class QPlainTextEdit;
class QWindow;
class QPushButton;

// A label that may fit its size to its caption, keeping the edge its alignment names.
class TLabel : public QLabel {
public:
    TLabel(QWidget* parent, const QRect& bounds, Qt::Alignment alignment, bool autoSize);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);

private:
    bool FAutoSize;
};

class TFormAbout : public QDialog {
    Q_OBJECT
public:
    // With ownTitleBar the dialog goes without the toolkit's frame and shows a title bar of its own above the
    // designed inside.
    explicit TFormAbout(QWidget* owner, bool ownTitleBar = FixedDialogsDrawTheirTitleBar());
    ~TFormAbout() override;

    // Controls, in the design's order.
    TLabel* Label5;
    TRzURLLabel* RzURLLabel4;
    TLabel* Label6;
    TRzURLLabel* RzURLLabel1;
    QLabel* Image1;
    TLabel* Label1;
    TLabel* Label2;
    QPushButton* Button1;
    QPlainTextEdit* Memo2;

    void Button1Click(TObject* Sender);

protected:
    bool event(QEvent* event) override;
    // Enter acts only on a focused button and Escape on nothing: the dialog has no default or cancel button.
    void keyPressEvent(QKeyEvent* event) override;
    // Centred on the desktop, frame included, wherever the owner is.
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The blocked owner became the active window: the dialog is shown again and activated.
    void FocusWindowChanged(QWindow* focus);
    void ShowIcon();
    // Puts the outer frame, taken to be FFrame around the dialog, in the middle of the desktop.
    void PlaceCentred();

    QMargins FFrame;
    // Shown and not yet framed: the first frame the window manager gives settles the place.
    bool FAwaitingFrame = false;
};

// The dialog while it is shown; null otherwise.
extern TFormAbout* FormAbout;
// The maker's home page: the link's design text and the address put in at every showing.
extern const QString HomePage;
