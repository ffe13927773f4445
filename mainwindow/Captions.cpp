// The captions of the window's controls and the texts of the About dialog, the names a screen reader gives the
// controls that no caption names, and the hint box that reports a rejected input.
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "about/UnitFormAbout.h"
#include "mainwindow/Main.h"
#include "platform/Application.h"

// Fills in the texts of controls that are created without them. SetChineseCaptions runs from
// FormCreate, once the controls exist; SetAccessibleNames must follow it, because it copies two of
// those captions. SetAboutCaptions does the same for each new About dialog before it is shown, and
// ShowHint reports input that was turned down.
void TMainfrm::SetChineseCaptions()
{
    // Mainfrm is already this window, as the constructor sets it before anything else.
    Mainfrm->setWindowTitle(QStringLiteral("汉诺塔益智游戏(简洁版)"));
    NAbout->setText(QStringLiteral("关于"));
    NExit->setText(QStringLiteral("退出"));
    GroupBox1->setTitle(QStringLiteral("选项"));
    grpGame->setTitle(QStringLiteral("游戏状态"));
    StaticText3->setText(QStringLiteral("计时(s)"));
    StaticText4->setText(QStringLiteral("步数"));
    grpTray->setTitle(QStringLiteral("盘子"));
    StaticText1->setText(QStringLiteral("个数"));
    StaticText2->setText(QStringLiteral("颜色"));
    btnSet->setText(QStringLiteral("确定"));
    grpPlay->setTitle(QStringLiteral("自动演示"));
    StaticText5->setText(QStringLiteral("速度"));
    btnStar->setText(QStringLiteral("演示"));
}

void TMainfrm::SetAccessibleNames()
{
    PaintBoxRoverOriru->setAccessibleName(QStringLiteral("棋盘"));
    clbUser->setAccessibleName(QStringLiteral("我的步骤"));
    clbRecord->setAccessibleName(QStringLiteral("演示步骤"));
    // The group box would otherwise be named by its parent's title.
    grpPlay->setAccessibleName(grpPlay->title());
}

void TMainfrm::SetAboutCaptions(TFormAbout& about)
{
    about.setWindowTitle(QStringLiteral("关于"));
    about.Label1->SetCaption(QStringLiteral("汉诺塔益智游戏(简洁版)"));
    about.Label2->SetCaption(QStringLiteral("(Ver 2.5)"));
    about.Label5->SetCaption(QStringLiteral("主页:"));
    about.Label6->SetCaption(QStringLiteral("邮箱:"));
    // Caption, hint and target share one constant, so the address shown is the one opened.
    about.RzURLLabel4->SetCaption(HomePage);
    about.RzURLLabel4->SetHint(HomePage);
    about.RzURLLabel4->SetURL(HomePage);
    about.Memo2->setPlainText(QStringLiteral("汉诺塔游戏: \n"
                                             "\u3000\u30001.有三根杆子X,Y,Z。X杆上有若干盘子 \n"
                                             "\u3000\u30002.每次移动一个盘子,小的只能叠在大的上面 \n"
                                             "\u3000\u30003.把所有盘子从X杆全部移到Z杆上,Y杆做中转。"));
    about.Button1->setText(QStringLiteral("关闭"));
}

// Callers pass only the message; the title and the information icon are the same for every hint.
void TMainfrm::ShowHint(const QString& text)
{
    Application->MessageBox(text, QStringLiteral("提示"), MB_ICONINFORMATION);
}
