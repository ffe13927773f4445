// The program's palette, kept as the application's whatever the desktop's scheme, and the system colour slots
// mapped onto its nearest roles.
#include "platform/Colors.h"

#include <array>

#include <QApplication>
#include <QEvent>
#include <QPointer>

namespace {

// The shades come from the face as the toolkit derives them, so that they match its own to the last bit of their
// 16-bit channels: the style shades its gradients from them.
QPalette LightFusionPalette()
{
    const QColor face(239, 239, 239);
    const QColor mid = face.darker(130);
    const QColor dark = face.darker(150);
    const QColor shadow = dark.darker(135);
    const QColor disabledText(190, 190, 190);
    const QColor highlight(48, 140, 198);
    const QColor disabledHighlight(145, 145, 145);
    QPalette p(Qt::black, face, face.lighter(150), dark, mid, Qt::black, Qt::white);
    p.setColor(QPalette::Midlight, mid.lighter(110));
    p.setColor(QPalette::Shadow, shadow);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::PlaceholderText, QColor(0, 0, 0, 128));
    p.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Base, face);
    p.setColor(QPalette::Disabled, QPalette::Dark, QColor(209, 209, 209).darker(110));
    p.setColor(QPalette::Disabled, QPalette::Shadow, shadow.lighter(150));
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Highlight, highlight);
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
        p.setColor(group, QPalette::Accent, highlight);
#endif
    }
    p.setColor(QPalette::Disabled, QPalette::Highlight, disabledHighlight);
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    p.setColor(QPalette::Disabled, QPalette::Accent, disabledHighlight);
#endif
    return p;
}

QColor SystemSlotColor(int index)
{
    const QPalette& p = ProgramPalette();
    switch (index) {
    case 0: return p.color(QPalette::Midlight);           // scroll bar
    case 1: return p.color(QPalette::Dark);               // desktop
    case 2: return p.color(QPalette::Highlight);          // active caption
    case 3: return p.color(QPalette::Mid);                // inactive caption
    case 4: return p.color(QPalette::Window);             // menu
    case 5: return p.color(QPalette::Base);               // window
    case 6: return p.color(QPalette::Shadow);             // window frame
    case 7: return p.color(QPalette::WindowText);         // menu text
    case 8: return p.color(QPalette::WindowText);         // window text
    case 9: return p.color(QPalette::HighlightedText);    // caption text
    case 10: return p.color(QPalette::Button);            // active border
    case 11: return p.color(QPalette::Button);            // inactive border
    case 12: return p.color(QPalette::Mid);               // application work space
    case 13: return p.color(QPalette::Highlight);
    case 14: return p.color(QPalette::HighlightedText);
    case 15: return p.color(QPalette::Window);            // button face: the face of windows and dialogs
    case 16: return p.color(QPalette::Dark);              // button shadow
    case 17: return p.color(QPalette::Disabled, QPalette::WindowText);  // grey text
    case 18: return p.color(QPalette::ButtonText);
    case 19: return p.color(QPalette::Disabled, QPalette::WindowText);  // inactive caption text
    case 20: return p.color(QPalette::Light);             // button highlight
    case 21: return p.color(QPalette::Shadow);            // 3D dark shadow
    case 22: return p.color(QPalette::Midlight);          // 3D light
    case 23: return p.color(QPalette::ToolTipText);
    case 24: return p.color(QPalette::ToolTipBase);
    case 26: return p.color(QPalette::Link);              // hot-tracked item
    case 27: return p.color(QPalette::Highlight);         // gradient of the active caption
    case 28: return p.color(QPalette::Mid);               // gradient of the inactive caption
    case 29: return p.color(QPalette::Highlight);         // menu highlight
    case 30: return p.color(QPalette::Window);            // menu bar
    default: return p.color(QPalette::WindowText);
    }
}

// Every window of the program is drawn in the program's palette (ProgramPalette says why). The application
// palette, set by us, is the one every widget resolves against: setting it drops the palettes a platform theme
// gave single kinds of widget (menus, lists, fields, labels, message texts), and the toolkit keeps a palette set by
// the program when the desktop's scheme changes. What it does not keep is a new application palette itself, which
// KDE's platform theme sets when the desktop's colours change: ours is put back at once, before anything is
// repainted. (The toolkit gives tool tips a palette of the theme's, but the program shows none.)
class TPaletteKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ApplicationPaletteChange && watched == qApp &&
            QApplication::palette() != ProgramPalette())
            QApplication::setPalette(ProgramPalette());
        return false;
    }
};

}  // namespace

// The design keeps its pens black and its victory text blue, which only a light palette carries; on the desktop it
// was made for, a dark application mode leaves the system colours light, and only a high-contrast theme changes
// them. So the program's picture is the light one on every desktop: a dark scheme of the desktop's would leave
// black poles and labels on a dark board, and the colour picker's text on its white ground unreadable.
const QPalette& ProgramPalette()
{
    static const QPalette palette = LightFusionPalette();
    return palette;
}

QColor ColorToQColor(TColor c)
{
    const auto v = static_cast<std::uint32_t>(c);
    if (IsSystemColor(c))
        return SystemSlotColor(static_cast<int>(v & 0xFFu));
    return QColor(static_cast<int>(v & 0xFFu), static_cast<int>((v >> 8) & 0xFFu), static_cast<int>((v >> 16) & 0xFFu));
}

namespace {

// The program's palette never changes, and the canvas asks for a system colour with every call it records. Out of
// line, so that a plain colour's path stays a few instructions.
[[gnu::noinline]] QRgb SystemSlotRgb(std::uint32_t index)
{
    static const std::array<QRgb, 32> slotRgb = [] {
        std::array<QRgb, 32> rgb{};
        for (std::size_t i = 0; i < rgb.size(); ++i)
            rgb[i] = SystemSlotColor(static_cast<int>(i)).rgb();
        return rgb;
    }();
    return index < slotRgb.size() ? slotRgb[index] : SystemSlotColor(static_cast<int>(index)).rgb();
}

}  // namespace

QRgb ColorToRgb(TColor c)
{
    const auto v = static_cast<std::uint32_t>(c);
    if (IsSystemColor(c))
        return SystemSlotRgb(v & 0xFFu);
    return qRgb(static_cast<int>(v & 0xFFu), static_cast<int>((v >> 8) & 0xFFu), static_cast<int>((v >> 16) & 0xFFu));
}

void PinProgramPalette()
{
    // Set even where the colours are the same already: only a palette the program set outlasts a theme change.
    QApplication::setPalette(ProgramPalette());
    static QPointer<TPaletteKeeper> keeper;
    if (!keeper) {
        keeper = new TPaletteKeeper(qApp);
        qApp->installEventFilter(keeper);
    }
}
