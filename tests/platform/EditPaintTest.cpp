// A read-only field out of the user's hands paints the short way with exactly the pixels of the toolkit's own
// painting, for every text that fits, both palettes, enabled or not, at the display's scale (QT_SCALE_FACTOR).
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QStyle>

#include "platform/Edit.h"

namespace {

// A field that always takes the long way: what the short way must match.
class TFullEdit : public TEdit {
public:
    using TEdit::TEdit;

protected:
    void paintEvent(QPaintEvent* event) override { PaintInFull(event); }
};

// A window holding the field where the main window holds its step field, off the device pixel grid at
// fractional scales.
struct TFieldWindow {
    explicit TFieldWindow(TEdit* edit) : Edit(edit)
    {
        Window.resize(260, 90);
        Edit->setParent(&Window);
        Edit->setGeometry(75, 44, 110, 20);
        Edit->setReadOnly(true);
        Window.show();
    }
    QImage Picture() { return Window.grab().toImage().convertToFormat(QImage::Format_ARGB32); }

    QWidget Window;
    TEdit* Edit;
};

QPalette DarkPalette()
{
    QPalette dark(QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x24));
    dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xe8));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xe8));
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    dark.setColor(QPalette::Shadow, QColor(0x10, 0x10, 0x10));
    return dark;
}

int DifferingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y);
    return differing;
}

TEST(EditPaintTest, ShortWayPaintsThePixelsOfTheToolkit)
{
    QApplication::setStyle(QStringLiteral("Fusion"));
    const QPalette light = QApplication::style()->standardPalette();
    struct TLook {
        const char* Name;
        QPalette Palette;
        bool Enabled;
    } const looks[] = {{"light", light, true}, {"light, disabled", light, false},
                       {"dark", DarkPalette(), true}, {"dark, disabled", DarkPalette(), false}};
    const char* const texts[] = {"0", "1", "7", "99", "511", "4095", "32767", "1048575", ""};
    // One pair of fields through every case, so that the short way's kept panel must follow each change.
    TFieldWindow quick(new TEdit(QString()));
    TFieldWindow full(new TFullEdit(QString()));
    for (const TLook& look : looks) {
        QApplication::setPalette(look.Palette);
        for (const char* text : texts) {
            SCOPED_TRACE(testing::Message() << look.Name << ", \"" << text << "\" at scale "
                                            << quick.Window.devicePixelRatioF());
            for (TFieldWindow* field : {&quick, &full}) {
                field->Edit->setEnabled(look.Enabled);
                field->Edit->setText(QString::fromLatin1(text));
            }
            ASSERT_TRUE(quick.Edit->PaintsQuickly());
            const QImage expected = full.Picture();
            EXPECT_EQ(DifferingPixels(quick.Picture(), expected), 0) << "the short way differs from the toolkit's";
            // The comparison sees the text: moved by one pixel, it differs.
            if (*text != '\0') {
                full.Edit->setTextMargins(3, 1, 2, 1);
                EXPECT_GT(DifferingPixels(full.Picture(), expected), 0) << "a text one pixel over looks the same";
                full.Edit->setTextMargins(2, 1, 2, 1);
            }
        }
    }
    QApplication::setPalette(light);
}

TEST(EditPaintTest, TakesTheLongWayWhileInTheUsersHandsOrNotWhole)
{
    QApplication::setStyle(QStringLiteral("Fusion"));
    struct TCase {
        const char* Name;
        void (*Set)(TEdit&);
    } const cases[] = {
        {"editable", [](TEdit& e) { e.setReadOnly(false); }},
        {"selected", [](TEdit& e) { e.selectAll(); }},
        {"with a placeholder", [](TEdit& e) { e.setText(QString()); e.setPlaceholderText(QStringLiteral("0")); }},
        {"wider than the field", [](TEdit& e) { e.setText(QString(40, QLatin1Char('8'))); }},
        {"right to left", [](TEdit& e) { e.setLayoutDirection(Qt::RightToLeft); }},
        {"right-to-left text", [](TEdit& e) { e.setText(QStringLiteral("\u05d0\u05d1 12")); }},
        {"aligned right", [](TEdit& e) { e.setAlignment(Qt::AlignRight | Qt::AlignVCenter); }},
        {"with focus", [](TEdit& e) {
             e.window()->activateWindow();
             e.setFocus();
             QApplication::processEvents();
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFieldWindow field(new TEdit(QStringLiteral("32767")));
        ASSERT_TRUE(field.Edit->PaintsQuickly());
        c.Set(*field.Edit);
        EXPECT_FALSE(field.Edit->PaintsQuickly());
    }
}

}  // namespace
