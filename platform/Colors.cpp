// System colour slots mapped onto the nearest palette roles of the running desktop.
#include "platform/Colors.h"

namespace {

QColor SystemSlotColor(int index, const QPalette& p)
{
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

}  // namespace

QColor ColorToQColor(TColor c, const QPalette& palette)
{
    const auto v = static_cast<std::uint32_t>(c);
    if (IsSystemColor(c))
        return SystemSlotColor(static_cast<int>(v & 0xFFu), palette);
    return QColor(static_cast<int>(v & 0xFFu), static_cast<int>((v >> 8) & 0xFFu), static_cast<int>((v >> 16) & 0xFFu));
}
