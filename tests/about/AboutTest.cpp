// The About dialog as the menu entry shows it: layout, texts, links, the keys that close it or not, and
// the main window left as it was.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <ostream>
#include <vector>

#include "MainfrmProbe.h"
#include "about/Icon.h"
#include "about/UnitFormAbout.h"
#include "mainwindow/Main.h"
#include "platform/TitleBar.h"

// Readable failure messages for the toolkit's value types.
void PrintTo(const QPoint& p, std::ostream* os) { *os << "(" << p.x() << "," << p.y() << ")"; }
// The test library finds these overloads through the namespace of the argument's type. The
// toolkit's types are in the global one, so the overloads must stay outside the unnamed namespace
// below.
void PrintTo(const QSize& s, std::ostream* os) { *os << s.width() << "x" << s.height(); }
void PrintTo(const QRect& r, std::ostream* os)
{
    *os << "(" << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << ")";
}
void PrintTo(const QColor& c, std::ostream* os)
{
    *os << "rgb(" << c.red() << "," << c.green() << "," << c.blue() << ")";
}
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The home page serves unchanged as caption, hint and target; the mail address gets "mailto:" in
// front for its target only.
const QString HomePage = QStringLiteral("https://roveroriru.example.org/");
const QString MailAddress = QStringLiteral("roveroriru@example.org");

// Opens the dialog through the menu entry and runs whileShown inside its modal loop. whileShown is
// expected to close it; if it does not, the dialog is closed afterwards and the test fails, so no test
// can hang on an open dialog. Answers whether whileShown ran.
bool WithAboutShown(TMainfrm& mainfrm, const std::function<void(TFormAbout&)>& whileShown)
{
    bool ran = false;
    // Queued before the menu entry is triggered, because trigger() does not return while the
    // dialog is open: the timer fires inside the dialog's own loop. The lambda holds locals by
    // reference and so has to run before this function returns.
    QTimer::singleShot(0, &mainfrm, [&] {
        auto* dialog = qobject_cast<TFormAbout*>(QApplication::activeModalWidget());
        ran = dialog != nullptr;
        if (!dialog) {
            // A dialog that exists without being the active modal one is closed too, so that
            // trigger() can return; ran stays false and the caller's assertion reports it.
            if (FormAbout)
                FormAbout->close();
            return;
        }
        EXPECT_EQ(dialog, FormAbout);
        whileShown(*dialog);
        // Lets events posted by whileShown take effect before the check for a dialog left open.
        QCoreApplication::processEvents();
        // Only the pointer is compared, so the check does not touch a dialog that may have closed
        // already.
        if (QApplication::activeModalWidget() == dialog) {
            ADD_FAILURE() << "the dialog was still open";
            dialog->close();
        }
    });
    // Blocks until the dialog is closed, by whileShown or by the fallback above.
    mainfrm.NAbout->trigger();
    return ran;
}

// The actions that may or may not end the dialog, each starting from a freshly shown one.
struct TCloseCase {
    const char* Name;
    std::function<void(TFormAbout&)> Act;
    // Whether Act alone is expected to close the dialog.
    bool Closes;
};

void PressOn(QWidget* w, Qt::Key key)
{
    // The key is sent straight to w, but w is given the focus first so that it handles the key in
    // the state it has when a user types.
    w->setFocus();
    QTest::keyClick(w, key);
}

class AboutTest : public ::testing::Test {
protected:
    // The handler is one static for all labels of the program. Resetting it after each test keeps
    // a lambda that captured a test's locals from being called once those are gone.
    void TearDown() override { TRzURLLabel::SetURLHandler(nullptr); }

    TMainfrmProbe Mainfrm;
};

// Runs through the menu entry, so it checks what the main window sets, such as captions and
// addresses, together with the dialog's own layout.
TEST_F(AboutTest, ShowsTheDesignedDialogCentredOnTheDesktop)
{
    ASSERT_TRUE(WithAboutShown(Mainfrm, [this](TFormAbout& d) {
        EXPECT_EQ(d.parentWidget(), &Mainfrm);
        EXPECT_TRUE(d.isModal());
        EXPECT_EQ(d.windowTitle(), QStringLiteral("关于"));
        EXPECT_EQ(d.size(), QSize(351, 308));
        // Equal minimum, maximum and current sizes are what make the dialog impossible to resize.
        EXPECT_EQ(d.minimumSize(), QSize(351, 308));
        EXPECT_EQ(d.maximumSize(), QSize(351, 308));
        const Qt::WindowFlags flags = d.windowFlags();
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
        EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
        EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                              Qt::WindowContextHelpButtonHint));

        const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
        // Integer division drops a half pixel: on an available area of 800 by 600 at the origin
        // the corner is (449 / 2, 292 / 2) = (224, 146). The offset of the area is added, so a
        // desktop panel at the top or left shifts the dialog.
        EXPECT_EQ(d.geometry().topLeft(), QPoint(desktop.x() + (desktop.width() - 351) / 2,
                                                 desktop.y() + (desktop.height() - 308) / 2));

        EXPECT_EQ(d.Image1->geometry(), QRect(136, 8, 32, 32));
        // Images compare equal only in the same pixel format, hence the conversion before the
        // comparison.
        EXPECT_EQ(d.Image1->pixmap().toImage().convertToFormat(QImage::Format_ARGB32), ProgramIconImage());
        EXPECT_EQ(d.Label1->Caption(), QStringLiteral("汉诺塔益智游戏(简洁版)"));
        EXPECT_TRUE(d.Label1->font().bold());
        EXPECT_EQ(d.Label1->font().pixelSize(), 13);
        EXPECT_EQ(d.Label1->pos(), QPoint(72, 50));
        // The width depends on the font found on the machine, so it is compared with the size hint
        // rather than with a number.
        EXPECT_EQ(d.Label1->width(), d.Label1->sizeHint().width()) << "sizes itself to its text";
        EXPECT_EQ(d.Label2->Caption(), QStringLiteral("(Ver 2.5)"));
        EXPECT_EQ(d.Label2->geometry(), QRect(127, 70, 46, 15));
        EXPECT_EQ(d.font().pixelSize(), 12);
        EXPECT_EQ(d.Label2->font().pixelSize(), 12);

        // Both captions end where the links begin: at x = 96.
        EXPECT_EQ(d.Label5->Caption(), QStringLiteral("主页:"));
        // Only the right edge is fixed here, since the width follows the font; Label6 has a fixed
        // box that reaches the same edge, 8 + 88 = 96.
        EXPECT_EQ(d.Label5->x() + d.Label5->width(), 96);
        EXPECT_EQ(d.Label5->width(), d.Label5->sizeHint().width());
        EXPECT_EQ(d.Label6->Caption(), QStringLiteral("邮箱:"));
        EXPECT_EQ(d.Label6->geometry(), QRect(8, 114, 88, 13));
        EXPECT_TRUE(d.Label5->alignment() & Qt::AlignRight);
        EXPECT_TRUE(d.Label6->alignment() & Qt::AlignRight);

        EXPECT_EQ(d.RzURLLabel4->Caption(), HomePage);
        EXPECT_EQ(d.RzURLLabel4->Hint(), HomePage);
        EXPECT_EQ(d.RzURLLabel4->URL(), HomePage);
        EXPECT_TRUE(d.RzURLLabel4->toolTip().isEmpty()) << "the dialog shows no hints";
        EXPECT_EQ(d.RzURLLabel4->pos(), QPoint(101, 89));
        EXPECT_EQ(d.RzURLLabel1->Caption(), MailAddress);
        EXPECT_EQ(d.RzURLLabel1->URL(), QStringLiteral("mailto:") + MailAddress);
        EXPECT_EQ(d.RzURLLabel1->pos(), QPoint(100, 113));
        EXPECT_LE(d.RzURLLabel4->geometry().right(), 351) << "the address fits the dialog";

        EXPECT_TRUE(d.Memo2->isVisible());
        EXPECT_TRUE(d.Memo2->isReadOnly());
        EXPECT_EQ(d.Memo2->geometry(), QRect(19, 136, 294, 129));

        EXPECT_EQ(d.Button1->text(), QStringLiteral("关闭"));
        EXPECT_EQ(d.Button1->geometry(), QRect(248, 272, 75, 25));
        // With either flag set, Enter pressed elsewhere in the dialog could press this button; the
        // test of the closing keys relies on both being off.
        EXPECT_FALSE(d.Button1->isDefault());
        EXPECT_FALSE(d.Button1->autoDefault());
        // Ends the modal loop, as WithAboutShown expects of its callback.
        d.Button1->click();
    }));
    // The global pointer must be cleared once the dialog has closed, not left pointing at the old
    // one.
    EXPECT_EQ(FormAbout, nullptr);
}

TEST_F(AboutTest, WithItsOwnTitleBarItIsFramelessAndKeepsItsInsideAndKeys)
{
    // Built directly rather than through the menu entry, so that the title bar can be asked for
    // whatever the platform. The captions and the memo's visibility therefore have to be set here
    // by hand.
    TFormAbout d(&Mainfrm, true);
    Mainfrm.SetAboutCaptions(d);
    d.Memo2->show();
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));

    EXPECT_TRUE(d.windowFlags() & Qt::FramelessWindowHint);
    const int b = TTitleBar::Border;
    // That is 353 by 340: one pixel of border on each side and 30 for the bar.
    EXPECT_EQ(d.size(), QSize(351 + 2 * b, 308 + TTitleBar::Height + 2 * b));
    EXPECT_EQ(d.minimumSize(), d.maximumSize());
    // With the bar the controls sit in an inner widget instead of the dialog itself. Their
    // positions are relative to it, which is why the designed coordinates below are the same as
    // without the bar.
    QWidget* inside = d.Button1->parentWidget();
    ASSERT_NE(inside, &d);
    EXPECT_EQ(inside->geometry(), QRect(b, b + TTitleBar::Height, 351, 308));
    EXPECT_EQ(d.Button1->geometry(), QRect(248, 272, 75, 25));
    EXPECT_EQ(d.Memo2->geometry(), QRect(19, 136, 294, 129));
    EXPECT_EQ(d.Label1->pos(), QPoint(72, 50));

    auto* bar = d.findChild<TTitleBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->geometry(), QRect(b, b, 351, TTitleBar::Height));
    EXPECT_EQ(bar->window()->windowTitle(), QStringLiteral("关于"));
    // The title drawn: dark pixels in the bar's middle.
    const QImage image = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Counts dark pixels in columns 120 to 230 only, around the middle of the 351-pixel bar and
    // well away from the cross, which would otherwise count as text. More than 20 are asked for,
    // so the test does not depend on the exact font.
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 120; x < 231; ++x)
            dark += qGray(image.pixel(x, y)) < 100;
    EXPECT_GT(dark, 20) << "no title on the bar";

    // Tab leads from the button to the memo and back, never to the bar; Escape leaves the dialog open.
    d.Button1->setFocus();
    QTest::keyClick(d.Button1, Qt::Key_Tab);
    EXPECT_EQ(d.focusWidget(), d.Memo2);
    QTest::keyClick(d.Memo2, Qt::Key_Tab);
    EXPECT_EQ(d.focusWidget(), d.Button1);
    QTest::keyClick(d.Button1, Qt::Key_Escape);
    EXPECT_TRUE(d.isVisible()) << "Escape closed it";

    // Exercises the connection from the bar's button to the window's close().
    QTest::mouseClick(bar->CloseButton(), Qt::LeftButton);
    EXPECT_FALSE(d.isVisible()) << "the bar's close button left it open";
}

// The counterpart of the test above: the controls are direct children of the dialog, and no space
// is added for a bar or border.
TEST_F(AboutTest, WithoutItsOwnTitleBarItIsTheDesignedDialogAlone)
{
    TFormAbout d(&Mainfrm, false);
    EXPECT_FALSE(d.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(d.size(), QSize(351, 308));
    EXPECT_EQ(d.findChild<TTitleBar*>(), nullptr);
    EXPECT_EQ(d.Button1->parentWidget(), &d);
    EXPECT_EQ(d.Button1->geometry(), QRect(248, 272, 75, 25));
}

TEST_F(AboutTest, MemoHoldsTheFourRuleLinesToTheCharacter)
{
    // The ideographic space and full stop are written by code point, because in the source they
    // are easily mistaken for their ASCII counterparts. The ordinary spaces that end the first
    // three lines are part of the expected text as well.
    const QString indent(2, QChar(0x3000));
    const QString fullStop(1, QChar(0x3002));
    const QStringList expected = {
        QStringLiteral("汉诺塔游戏: "),
        indent + QStringLiteral("1.有三根杆子X,Y,Z") + fullStop + QStringLiteral("X杆上有若干盘子 "),
        indent + QStringLiteral("2.每次移动一个盘子,小的只能叠在大的上面 "),
        indent + QStringLiteral("3.把所有盘子从X杆全部移到Z杆上,Y杆做中转") + fullStop,
    };
    ASSERT_TRUE(WithAboutShown(Mainfrm, [&](TFormAbout& d) {
        const QStringList lines = d.Memo2->toPlainText().split(QLatin1Char('\n'));
        // A failed assertion leaves only this lambda, without reaching close(); WithAboutShown
        // then closes the dialog. Checking the count first also keeps the loop from indexing past
        // the end.
        ASSERT_EQ(lines.size(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
        d.close();
    }));
}

TEST_F(AboutTest, OnlyTheButtonAndTheMemoTakeTheFocusAndTabLeadsFromButtonToMemo)
{
    ASSERT_TRUE(WithAboutShown(Mainfrm, [](TFormAbout& d) {
        // The failure message gives only the class name, so two labels of the same class look
        // alike in it.
        for (QWidget* w : std::vector<QWidget*>{d.Label1, d.Label2, d.Label5, d.Label6, d.Image1, d.RzURLLabel1,
                                                d.RzURLLabel4})
            EXPECT_EQ(w->focusPolicy(), Qt::NoFocus) << w->metaObject()->className();
        d.Button1->setFocus();
        QTest::keyClick(d.Button1, Qt::Key_Tab);
        EXPECT_EQ(d.focusWidget(), d.Memo2);
        d.close();
    }));
}

TEST_F(AboutTest, ClosesByItsButtonOrCloseBoxButNotByEnterOrEscapeElsewhere)
{
    // Each entry names the action for the failure trace, performs it, and says whether it should
    // close the dialog. Enter, keypad Enter and Space count only on the button; Escape closes
    // nothing, even there.
    const std::vector<TCloseCase> cases = {
        {"button clicked", [](TFormAbout& d) { QTest::mouseClick(d.Button1, Qt::LeftButton); }, true},
        {"Enter on the button", [](TFormAbout& d) { PressOn(d.Button1, Qt::Key_Return); }, true},
        {"keypad Enter on the button", [](TFormAbout& d) { PressOn(d.Button1, Qt::Key_Enter); }, true},
        {"Space on the button", [](TFormAbout& d) { PressOn(d.Button1, Qt::Key_Space); }, true},
        {"close box", [](TFormAbout& d) { d.close(); }, true},
        {"Enter on the memo", [](TFormAbout& d) { PressOn(d.Memo2, Qt::Key_Return); }, false},
        {"Escape on the memo", [](TFormAbout& d) { PressOn(d.Memo2, Qt::Key_Escape); }, false},
        {"Escape on the button", [](TFormAbout& d) { PressOn(d.Button1, Qt::Key_Escape); }, false},
    };
    for (const TCloseCase& c : cases) {
        SCOPED_TRACE(c.Name);
        bool closedByAct = false;
        // Each case opens a dialog of its own, so an earlier action cannot influence a later one.
        ASSERT_TRUE(WithAboutShown(Mainfrm, [&](TFormAbout& d) {
            c.Act(d);
            QCoreApplication::processEvents();
            // Recorded before the cleanup below, which would otherwise make every case look
            // closed.
            closedByAct = !d.isVisible();
            // The cases that should leave the dialog open still have to end it here, or
            // WithAboutShown would report it as a failure.
            if (!closedByAct)
                d.close();
        }));
        EXPECT_EQ(closedByAct, c.Closes);
        EXPECT_EQ(FormAbout, nullptr);
    }
}

TEST_F(AboutTest, MinimisedItComesBackWhenTheBlockedMainWindowIsActivatedAndAMaximiseIsUndone)
{
    // The main window has to be on screen: its native window is activated further down, and
    // without show() there might be none.
    Mainfrm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Mainfrm));
    ASSERT_TRUE(WithAboutShown(Mainfrm, [this](TFormAbout& d) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        // Taken before maximising, so that the later comparison shows the dialog back in its old
        // place as well as at its old size.
        const QPoint place = d.pos();
        d.showMaximized();
        QCoreApplication::processEvents();
        EXPECT_FALSE(d.isMaximized());
        EXPECT_EQ(d.size(), QSize(351, 308));
        EXPECT_EQ(d.pos(), place);

        // Starts from the normal state that the checks above have established, so the two halves
        // of the test do not mix.
        d.showMinimized();
        QCoreApplication::processEvents();
        ASSERT_TRUE(d.isMinimized());
        // The player turns to the main window the dialog blocks.
        Mainfrm.windowHandle()->requestActivate();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !d.isMinimized(); }, 2000))
            << "the dialog stays minimised with the main window blocked";
        EXPECT_TRUE(d.isVisible());
        // Being visible again is not enough: the same dialog must still block the main window,
        // without its modal loop having ended in between.
        EXPECT_EQ(QApplication::activeModalWidget(), &d) << "the modal session ended";
        d.close();
    }));
}

TEST_F(AboutTest, LinksLookLikeLinksAndTurnVisitedOnlyWhenTheDesktopOpensThem)
{
    ASSERT_TRUE(WithAboutShown(Mainfrm, [](TFormAbout& d) {
        struct TLink {
            TRzURLLabel* Label;
            QString Url;
        };
        // Both links go through the same steps from the unvisited state; the second is not
        // affected by the first, as each label keeps its own visited flag.
        for (const TLink& link : {TLink{d.RzURLLabel4, HomePage}, TLink{d.RzURLLabel1, "mailto:" + MailAddress}}) {
            TRzURLLabel* label = link.Label;
            SCOPED_TRACE(label->Caption().toStdString());
            EXPECT_TRUE(label->font().underline());
            EXPECT_EQ(label->font().pixelSize(), 11);
            EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
            // The colour has red in its lowest byte: 60 + 60 * 256 + 120 * 65536 = 7879740, the
            // same colour as the palette entry checked next.
            EXPECT_EQ(label->TextColor(), 7879740);
            EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(60, 60, 120));

            // Declared anew for each link, so the counts below start from zero. The handler
            // captures both locals by reference and is replaced on the next turn of the loop;
            // TearDown removes the last one.
            std::vector<QString> asked;
            bool desktopTakesIt = false;
            TRzURLLabel::SetURLHandler([&](const QString& url) {
                asked.push_back(url);
                return desktopTakesIt;
            });
            // The right click comes first, while the list is empty, so anything in it would have
            // come from that click.
            QTest::mouseClick(label, Qt::RightButton);
            EXPECT_TRUE(asked.empty()) << "only the left button opens a link";

            QTest::mouseClick(label, Qt::LeftButton);
            // The handler has been asked once and answered false: the click reached it, yet
            // Click() leaves the label's colour alone.
            EXPECT_EQ(asked, std::vector<QString>{link.Url});
            EXPECT_EQ(label->TextColor(), 7879740) << "a link the desktop refused stays unvisited";
            EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(60, 60, 120));

            // The handler reads this variable at the time of the call, so changing it is enough
            // and no new handler is needed.
            desktopTakesIt = true;
            QTest::mouseClick(label, Qt::LeftButton);
            // One refused and one accepted request; a refusal does not keep the link from being
            // tried again.
            EXPECT_EQ(asked.size(), 2u);
            // Here 130 + 95 * 256 + 70 * 65536 = 4611970.
            EXPECT_EQ(label->TextColor(), 4611970);
            EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(130, 95, 70));
        }
        d.close();
    }));
}

TEST_F(AboutTest, EveryShowingIsAFreshDialogWithUnvisitedLinks)
{
    // Accepts every target, so both links turn visited without the desktop being asked to open
    // anything.
    TRzURLLabel::SetURLHandler([](const QString&) { return true; });
    // A guarded pointer becomes null when its object is destroyed, so it can tell a released
    // dialog from one merely hidden.
    QPointer<TFormAbout> first;
    ASSERT_TRUE(WithAboutShown(Mainfrm, [&](TFormAbout& d) {
        first = &d;
        d.RzURLLabel4->Click();
        d.RzURLLabel1->Click();
        // Makes sure the first dialog really had visited links; otherwise the second showing would
        // prove nothing.
        ASSERT_TRUE(d.RzURLLabel4->Visited() && d.RzURLLabel1->Visited());
        d.close();
    }));
    EXPECT_TRUE(first.isNull()) << "the dialog is released when it closes";
    ASSERT_TRUE(WithAboutShown(Mainfrm, [](TFormAbout& d) {
        EXPECT_EQ(d.RzURLLabel4->TextColor(), clLinkUnvisited);
        EXPECT_EQ(d.RzURLLabel1->TextColor(), clLinkUnvisited);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("关于"));
        d.close();
    }));
}

// The clock keeps counting in the dialog's own loop; all else in the game stays as it was.
TEST_F(AboutTest, LeavesTheGameAsItWasExceptTheClock)
{
    // A game in progress: one disk moved from X to Z by hand.
    Mainfrm.MoveByHand(1, 3);
    // Confirms that the move was counted, so the state compared below is that of a game under way
    // and not an untouched one.
    ASSERT_EQ(Mainfrm.edtStep->text(), QStringLiteral("1"));

    // Flattens the state into one list of strings, so a single comparison covers it all and a
    // failure shows what differs. The clock's text is left out on purpose, as it is the one thing
    // expected to change.
    auto snapshot = [this] {
        QStringList s = {Mainfrm.edtCount->text(), Mainfrm.edtSpeed->text(), Mainfrm.edtStep->text(),
                         Mainfrm.windowTitle(), QString::number(Mainfrm.FDiskCount),
                         QString::number(Mainfrm.FTargetPeg), QString::number(Mainfrm.FTrayColor),
                         QString::number(Mainfrm.clbRecord->Count())};
        // The entries themselves go in, not just their number, so an altered line is noticed too.
        for (int i = 0; i < Mainfrm.clbUser->Count(); ++i)
            s << Mainfrm.clbUser->Item(i);
        // Pegs are numbered from 1. Each adds its lifted state and then its disks in order, so a
        // disk that changed peg, position, size, colour or width alters the list.
        for (int p = 1; p <= 3; ++p) {
            s << QString::number(Mainfrm.FPegs[p]->FLifted);
            for (const TDisk& disk : Mainfrm.FPegs[p]->FDisks)
                s << QStringLiteral("%1/%2/%3").arg(disk.Size).arg(disk.Color).arg(disk.Width);
        }
        return s;
    };
    const QStringList before = snapshot();
    // Read before the interval is shortened, so no fast tick can come in ahead of it.
    const QString clockBefore = Mainfrm.edtTimer->text();
    // A fast clock, so that it ticks while the dialog is open without the test waiting long.
    Mainfrm.Timer1->SetInterval(5);

    ASSERT_TRUE(WithAboutShown(Mainfrm, [&](TFormAbout& d) {
        // The wait handles events while the dialog is open, which lets the timer tick; it ends at
        // the first change of the clock and gives up after five seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return Mainfrm.edtTimer->text() != clockBefore; }, 5000))
            << "the clock stood still while the dialog was open";
        EXPECT_EQ(QApplication::activeModalWidget(), &d);
        d.Button1->click();
    }));
    EXPECT_EQ(snapshot(), before);
    // Compared as numbers, since as text "10" would sort before "9". The number of ticks varies
    // from run to run, so only an increase is required.
    EXPECT_GT(Mainfrm.edtTimer->text().toInt(), clockBefore.toInt());
}

}  // namespace
