// The About menu entry: a fresh dialog at every showing, given its texts, shown modally and released.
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
}
