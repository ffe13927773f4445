// The About menu entry: a fresh dialog at every showing, given its texts, shown modally and released.
#include <QMenuBar>
#include <QPlainTextEdit>

#include "about/UnitFormAbout.h"
#include "mainwindow/Main.h"

void TMainfrm::NAboutClick(TObject*)
{
    FormAbout = new TFormAbout(this);
    SetAboutCaptions(*FormAbout);
    FormAbout->Memo2->show();
    FormAbout->exec();
    delete FormAbout;
    FormAbout = nullptr;
    // Opened from the menu by the keys, the box would hand the focus back to the menu bar; the player goes on
    // where they were before the menu.
    if (QWidget* before = *FFocusBeforeMenu; before && (!focusWidget() || focusWidget() == MainMenu1))
        before->setFocus(Qt::OtherFocusReason);
}
