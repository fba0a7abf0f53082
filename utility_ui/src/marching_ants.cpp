#include "utility_ui/marching_ants.h"

#include <array>

#include "platform/ui/dc.h"

namespace {

// One row a byte, most significant bit first: a set bit takes the foreground.
constexpr std::array<BYTE, 8> kStripes = {0x0F, 0x1E, 0x3C, 0x78, 0xF0, 0xE1, 0xC3, 0x87};

}  // namespace

COSPMarchingAnts::COSPMarchingAnts() : m_foreground(RGB(0, 0, 0)), m_background(RGB(255, 255, 255)) {}

COSPMarchingAnts::~COSPMarchingAnts() = default;

void COSPMarchingAnts::SetColors(COLORREF foreground, COLORREF background)
{
    m_foreground = foreground;
    m_background = background;
    m_brush.reset();
}

void COSPMarchingAnts::MakeBrush()
{
    // The two colours go into the pattern itself, so the frame does not
    // depend on the device context's text and background colours.
    BYTE bits[8 * 8 * 4];
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const COLORREF c = (kStripes[static_cast<size_t>(y)] & (0x80 >> x)) ? m_foreground : m_background;
            BYTE* p = bits + (y * 8 + x) * 4;
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
            p[3] = 0;
        }
    }
    CBitmap pattern;
    if (!pattern.CreateBitmap(8, 8, 1, 32, bits))
        return;
    auto brush = std::make_unique<CBrush>();
    if (brush->CreatePatternBrush(&pattern))
        m_brush = std::move(brush);
}

void COSPMarchingAnts::Draw(CDC* dc, int left, int top, int right, int bottom)
{
    if (dc == nullptr)
        return;
    if (!m_brush)
        MakeBrush();
    if (!m_brush)
        return;
    const CPoint origin = dc->SetBrushOrg(0, m_phase);
    const RECT frame{left, top, right, bottom};
    dc->FrameRect(&frame, m_brush.get());
    dc->SetBrushOrg(origin.x, origin.y);
}
