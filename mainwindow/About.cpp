// The About menu entry: a fresh dialog at every showing, filled in, shown modally and released.
#include <QPlainTextEdit>
#include <QPushButton>

#include "about/UnitFormAbout.h"
#include "mainwindow/Main.h"

void TMainfrm::NAboutClick(TObject*)
{
    FormAbout = new TFormAbout(this);
    FormAbout->setWindowTitle(QStringLiteral("关于"));
    FormAbout->Label1->SetCaption(QStringLiteral("汉诺塔益智游戏(简洁版)"));
    FormAbout->Label5->SetCaption(QStringLiteral("主页:"));
    FormAbout->Label6->SetCaption(QStringLiteral("邮箱:"));
    FormAbout->RzURLLabel4->SetCaption(HomePage);
    FormAbout->RzURLLabel4->SetHint(HomePage);
    FormAbout->RzURLLabel4->SetURL(HomePage);
    FormAbout->Memo2->show();
    FormAbout->Button1->setText(QStringLiteral("关闭"));
    FormAbout->exec();
    delete FormAbout;
    FormAbout = nullptr;
}
