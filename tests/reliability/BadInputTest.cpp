// Everything a user may type into the count and speed fields: the message each gets, or its acceptance, and a
// window left exactly as it was after every rejection.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "MainfrmProbe.h"

namespace {

// Types each text of one shared table into the count or the speed field of a fresh window, clicks,
// and compares the outcome with the table's verdict. SetUpGameInProgress first puts the window in
// the middle of a carry, and a TSnapshot is taken after typing but before the click. An accepted
// text is then checked by the board and lists it leads to, a refused one by its single message and
// by a second snapshot equal to the first. The last test works without a message recorder, so that
// the real modal box opens and has to be closed from a timer.
const QString NotAnInteger = QStringLiteral("不是一个整数!");
const QString OutOfRange = QStringLiteral("盘子个数在1-15之间");
const QString NotPositive = QStringLiteral("速度必须大于0!");

// The typed text goes into the message unchanged, markup included: abc gives 'abc' 不是一个整数类型!.
QString SpeedNotAnInteger(const QString& text)
{
    return QStringLiteral("'") + text + QStringLiteral("' 不是一个整数类型!");
}

// Everything a rejected input must leave alone.
struct TSnapshot {
    // Addresses to compare, never dereferenced: a board rebuilt with the same disks has equal
    // Sizes, so only these can give it away.
    std::vector<THaulm*> Pegs;
    std::vector<std::vector<int>> Sizes;
    std::vector<bool> Lifted;
    int TargetPeg;
    int DiskCount;
    TColor TrayColor;
    QString Step, Timer, Speed;
    bool ClockRunning;
    QStringList User, Record;
    // QImage shares its pixels until one side is modified, so later drawing on the canvas does not
    // reach this copy.
    QImage Board;

    explicit TSnapshot(TMainfrmProbe& w)
        : TargetPeg(w.FTargetPeg), DiskCount(w.FDiskCount), TrayColor(w.FTrayColor), Step(w.edtStep->text()),
          Timer(w.edtTimer->text()), Speed(w.edtSpeed->text()), ClockRunning(w.Timer1->Enabled()),
          User(Lines(*w.clbUser)), Record(Lines(*w.clbRecord)), Board(w.PaintBoxRoverOriru->Canvas.Image())
    {
        for (int i = 1; i <= 3; ++i) {
            Pegs.push_back(w.FPegs[i].get());
            std::vector<int> sizes;
            for (const TDisk& d : w.Peg(i).FDisks)
                sizes.push_back(d.Size);
            Sizes.push_back(sizes);
            Lifted.push_back(w.Peg(i).FLifted);
        }
    }
    // The count field is not compared here, because a count out of range resets it; the tests
    // check that field themselves. The checks are not fatal, so one run reports every part that
    // differs.
    void ExpectSame(const TSnapshot& o) const
    {
        EXPECT_EQ(Pegs, o.Pegs) << "a new board was built";
        EXPECT_EQ(Sizes, o.Sizes);
        EXPECT_EQ(Lifted, o.Lifted);
        EXPECT_EQ(TargetPeg, o.TargetPeg);
        EXPECT_EQ(DiskCount, o.DiskCount);
        EXPECT_EQ(TrayColor, o.TrayColor);
        EXPECT_EQ(Step, o.Step);
        EXPECT_EQ(Timer, o.Timer);
        EXPECT_EQ(Speed, o.Speed);
        EXPECT_EQ(ClockRunning, o.ClockRunning);
        EXPECT_EQ(User, o.User);
        EXPECT_EQ(Record, o.Record);
        EXPECT_TRUE(Board == o.Board) << "the board was drawn again differently";
    }
};

// One typed text and what each field makes of it. A null message means the input is accepted; value is then
// the number it stands for.
struct TInputCase {
    QString Text;
    QString CountMessage;
    QString SpeedMessage;
    // Read only where a field accepts the text, so rows refused by both fields carry 0, even
    // -2147483648.
    int Value;
};

// Both fields share these rows but may judge them differently: 16 is no valid count yet a valid
// speed, and -0 is an integer that both refuse by value. Leading spaces and a plus sign pass,
// while a trailing space, a tab, hexadecimal forms and the full-width digit do not. The rows
// around 2147483647 and -2147483648 mark the limits of a 32-bit integer.
std::vector<TInputCase> Inputs()
{
    const QString huge = QString(10000, QLatin1Char('9'));
    auto notInt = [](const QString& t) { return TInputCase{t, NotAnInteger, SpeedNotAnInteger(t), 0}; };
    return {
        notInt(QString()),
        notInt(QStringLiteral("   ")),
        {QStringLiteral("  7"), QString(), QString(), 7},
        notInt(QStringLiteral("7 ")),
        notInt(QStringLiteral("\t7")),
        notInt(QStringLiteral("abc")),
        notInt(QStringLiteral("2.5")),
        {QStringLiteral("+5"), QString(), QString(), 5},
        {QStringLiteral("-0"), OutOfRange, NotPositive, 0},
        notInt(QStringLiteral("0x10")),
        notInt(QStringLiteral("$F")),
        notInt(QStringLiteral("５")),
        notInt(QStringLiteral("+")),
        notInt(QStringLiteral("--5")),
        notInt(huge),
        {QStringLiteral("2147483647"), OutOfRange, QString(), 2147483647},
        notInt(QStringLiteral("2147483648")),
        {QStringLiteral("-2147483648"), OutOfRange, NotPositive, 0},
        notInt(QStringLiteral("-2147483649")),
        notInt(QStringLiteral("<b>x</b>")),
        notInt(QStringLiteral("<img src=x>")),
        {QStringLiteral("16"), OutOfRange, QString(), 16},
        {QStringLiteral("1"), QString(), QString(), 1},
    };
}

// A game in the middle of a carry after one accepted move, a demonstration list from before, and the clock
// running or stopped: a rejection must keep every part of it.
void SetUpGameInProgress(TMainfrmProbe& w, bool clockRunning)
{
    w.StartGame(3);
    // This is the probe's own member of the same name, not a recursive call.
    w.SetUpGameInProgress(clockRunning);
    // And a second disk in the air over Y.
    w.Press(w.Peg(1).CenterX(), w.Peg(1).FTop + 5);
    // The move ends just inside the left edge of Y, and no release follows, so the disk stays in
    // the air.
    w.Move(w.Peg(2).FLeft + 1);
    // Differs from the three disks on the board, so an accepted speed shows whether the
    // demonstration took its count from the field. The count test types over it.
    w.edtCount->setText(QStringLiteral("2"));
    ASSERT_EQ(w.Lifted(), 1);
    ASSERT_EQ(w.clbUser->Count(), 1);
}

void ExpectOneMessage(const TMessageRecorder& messages, const QString& text)
{
    // Fatal because the next lines read Messages[0]. It leaves only this helper, and the caller's
    // remaining checks still run.
    ASSERT_EQ(messages.Messages.size(), 1u);
    EXPECT_EQ(messages.Messages[0].Text, text);
    EXPECT_EQ(messages.Messages[0].Caption, QStringLiteral("提示"));
    EXPECT_EQ(messages.Messages[0].Flags, MB_ICONINFORMATION);
}

// The count is checked by the new-game button and, before anything changes, by the demonstration button.
TEST(BadInputTest, CountFieldGivesTheDesignedMessageAndChangesNothingElse)
{
    for (const TInputCase& c : Inputs()) {
        for (const bool demonstration : {false, true}) {
            for (const bool clockRunning : {true, false}) {
                SCOPED_TRACE(testing::Message() << "count '" << c.Text.left(20).toStdString() << "' "
                                                << (demonstration ? "demonstration" : "new game") << ", clock "
                                                << clockRunning);
                // Both recorders are declared before the window and are therefore destroyed after
                // it.
                TMessageRecorder messages;
                TPauseRecorder pauses;
                TMainfrmProbe w;
                SetUpGameInProgress(w, clockRunning);
                w.edtCount->setText(c.Text);
                const TSnapshot before(w);
                if (demonstration)
                    w.btnStarClick(w.btnStar);
                else
                    w.btnSetClick(w.btnSet);
                if (c.CountMessage.isNull()) {
                    EXPECT_TRUE(messages.Messages.empty());
                    EXPECT_EQ(w.FDiskCount, c.Value);
                    // A new game starts with all disks on peg 1, a demonstration ends with them on
                    // peg 3. Fatal because the next line reads the bottom disk, FDisks[0].
                    ASSERT_EQ(w.Peg(demonstration ? 3 : 1).FDisks.size(), static_cast<std::size_t>(c.Value));
                    EXPECT_EQ(w.Peg(demonstration ? 3 : 1).FDisks[0].Color, clRed);
                    EXPECT_EQ(w.Lifted(), 0);
                    EXPECT_EQ(w.clbUser->Count(), 0);
                    // Expected whether or not the clock ran before the click, and after a
                    // demonstration too.
                    EXPECT_TRUE(w.Timer1->Enabled());
                    if (demonstration) {
                        // n disks take 2^n - 1 moves, one line each: a count of 5 gives 31 lines,
                        // 7 gives 127.
                        EXPECT_EQ(w.clbRecord->Count(), (1 << c.Value) - 1);
                    } else {
                        EXPECT_EQ(w.edtStep->text(), QStringLiteral("0"));
                        EXPECT_EQ(w.edtTimer->text(), QStringLiteral("0"));
                        // A new game empties the player's list but keeps the lines of the last
                        // demonstration.
                        EXPECT_EQ(Lines(*w.clbRecord), before.Record);
                    }
                    continue;
                }
                ExpectOneMessage(messages, c.CountMessage);
                EXPECT_TRUE(pauses.Pauses.empty());
                // Only a count out of range is replaced, by 5: 16 becomes 5, while abc stays as
                // typed.
                EXPECT_EQ(w.edtCount->text(), c.CountMessage == OutOfRange ? QStringLiteral("5") : c.Text);
                before.ExpectSame(TSnapshot(w));
            }
        }
    }
}

TEST(BadInputTest, SpeedFieldGivesTheDesignedMessageAndChangesNothingElse)
{
    for (const TInputCase& c : Inputs()) {
        for (const bool clockRunning : {true, false}) {
            SCOPED_TRACE(testing::Message() << "speed '" << c.Text.left(20).toStdString() << "' clock "
                                            << clockRunning);
            TMessageRecorder messages;
            TPauseRecorder pauses;
            TMainfrmProbe w;
            SetUpGameInProgress(w, clockRunning);
            w.edtSpeed->setText(c.Text);
            // Taken after the text is set, so ExpectSame also demands that a refused speed stays
            // in its field.
            const TSnapshot before(w);
            w.btnStarClick(w.btnStar);
            if (c.SpeedMessage.isNull()) {
                EXPECT_TRUE(messages.Messages.empty());
                EXPECT_EQ(w.FSpeed, c.Value);
                EXPECT_EQ(w.clbRecord->Count(), 3) << "two disks take three moves";
                EXPECT_EQ(w.Peg(3).FDisks.size(), 2u);
                // Three moves with three pauses each, every pause a third of the speed in integer
                // division: 7 gives nine pauses of 2, and 1 gives nine of 0.
                EXPECT_EQ(pauses.Pauses, std::vector<unsigned>(9, static_cast<unsigned>(c.Value / 3)));
                EXPECT_EQ(w.edtCount->text(), QStringLiteral("2"));
                continue;
            }
            ExpectOneMessage(messages, c.SpeedMessage);
            EXPECT_TRUE(pauses.Pauses.empty());
            EXPECT_EQ(w.edtCount->text(), QStringLiteral("2"));
            before.ExpectSame(TSnapshot(w));
        }
    }
}

// The real message box, not a recorder: markup typed by the user is shown as the characters typed.
TEST(BadInputTest, TheRealMessageBoxShowsMarkupAsPlainText)
{
    for (const QString& typed : {QStringLiteral("<b>x</b>"), QStringLiteral("<img src=x>")}) {
        SCOPED_TRACE(typed.toStdString());
        TMainfrmProbe w;
        w.show();
        w.edtSpeed->setText(typed);
        bool inspected = false;
        // Queued before the click, because btnStarClick does not return while the box is open; the
        // timer fires inside the box's own event loop. The captured locals are still alive then.
        QTimer::singleShot(0, &w, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Without a box, inspected stays false and the check after the click fails.
            if (!box)
                return;
            inspected = true;
            // Under Qt's default, AutoText, text that looks like markup would be rendered as rich
            // text.
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            EXPECT_EQ(box->text(), SpeedNotAnInteger(typed));
            EXPECT_EQ(box->windowTitle(), QStringLiteral("提示"));
            EXPECT_EQ(box->icon(), QMessageBox::Information);
            EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
            box->close();
        });
        // Should the timer miss the box, it is closed anyway so that the test cannot hang.
        QTimer::singleShot(5000, &w, [] {
            // The window is the timer's context object, so its destruction at the end of this pass
            // cancels the timer before it could close the next pass's box.
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        w.btnStarClick(w.btnStar);
        EXPECT_TRUE(inspected);
    }
}

}  // namespace
