#include <array>
#include <mutex>

#include "gdi_object_data.h"
#include "platform/ui/gdi_sys_colors.h"

namespace {

constexpr int kColorCount = COLOR_MENUBAR + 1;

constexpr std::array<COLORREF, kColorCount> kColors = {
    RGB(200, 200, 200),  // scroll bar
    RGB(0, 0, 0),        // desktop
    RGB(153, 180, 209),  // active caption
    RGB(191, 205, 219),  // inactive caption
    RGB(240, 240, 240),  // menu
    RGB(255, 255, 255),  // window
    RGB(100, 100, 100),  // window frame
    RGB(0, 0, 0),        // menu text
    RGB(0, 0, 0),        // window text
    RGB(0, 0, 0),        // caption text
    RGB(180, 180, 180),  // active border
    RGB(244, 247, 252),  // inactive border
    RGB(171, 171, 171),  // application workspace
    RGB(0, 120, 215),    // highlight
    RGB(255, 255, 255),  // highlight text
    RGB(240, 240, 240),  // button face
    RGB(160, 160, 160),  // button shadow
    RGB(109, 109, 109),  // grey text
    RGB(0, 0, 0),        // button text
    RGB(0, 0, 0),        // inactive caption text
    RGB(255, 255, 255),  // button highlight
    RGB(105, 105, 105),  // 3D dark shadow
    RGB(227, 227, 227),  // 3D light
    RGB(0, 0, 0),        // info text
    RGB(255, 255, 225),  // info background
    RGB(0, 0, 0),        // (unused)
    RGB(0, 102, 204),    // hot light
    RGB(185, 209, 234),  // gradient active caption
    RGB(215, 228, 242),  // gradient inactive caption
    RGB(0, 120, 215),    // menu highlight
    RGB(240, 240, 240),  // menu bar
};

}  // namespace

COLORREF GetSysColor(int index)
{
    if (index < 0 || index >= kColorCount)
        return 0;
    return kColors[static_cast<size_t>(index)];
}

std::shared_ptr<qm::ui::GdiObjectData> qm::ui::SysColorBrushData(int index)
{
    if (index < 0 || index >= kColorCount)
        return nullptr;
    static std::array<std::shared_ptr<qm::ui::GdiObjectData>, kColorCount> brushes;
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    auto& b = brushes[static_cast<size_t>(index)];
    if (!b) {
        b = std::make_shared<qm::ui::GdiObjectData>(qm::ui::GdiKind::Brush);
        b->brushColor = GetSysColor(index);
        b->stockIndex = qm::ui::kSysColorBrushBase + index;  // never freed
    }
    return b;
}

HBRUSH GetSysColorBrush(int index)
{
    return qm::ui::SysColorBrushData(index).get();
}
