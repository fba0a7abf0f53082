#include "utility_ui/tracker_draw.h"

#include <cstdint>

#include "platform/ui/dc.h"

namespace {

// 8 by 8, one bit per pixel: four set pixels moving one place per row.
constexpr BYTE kStripeRows[8] = {0x0F, 0x1E, 0x3C, 0x78, 0xF0, 0xE1, 0xC3, 0x87};

uint32_t Pixel(COLORREF color)
{
    return (static_cast<uint32_t>(GetRValue(color)) << 16) | (static_cast<uint32_t>(GetGValue(color)) << 8) |
           GetBValue(color);
}

}  // namespace

COSPPatternFrame::COSPPatternFrame()
{
    Create(RGB(0, 0, 0), RGB(255, 255, 255));
}

COSPPatternFrame::~COSPPatternFrame() = default;

BOOL COSPPatternFrame::Create(COLORREF foreground, COLORREF background)
{
    Free();
    m_foreground = foreground;
    m_background = background;
    // The pattern is made in its two colours (clear bits in the foreground,
    // set bits in the background, as a one-bit pattern is drawn), so the
    // frame looks the same whatever the context's colours are.
    uint32_t bits[64];
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            const bool set = (kStripeRows[row] >> (7 - column)) & 1;
            bits[row * 8 + column] = Pixel(set ? background : foreground);
        }
    }
    auto pattern = std::make_unique<CBitmap>();
    auto brush = std::make_unique<CBrush>();
    if (!pattern->CreateBitmap(8, 8, 1, 32, bits) || !brush->CreatePatternBrush(pattern.get()))
        return FALSE;
    m_pattern = std::move(pattern);
    m_brush = std::move(brush);
    return TRUE;
}

void COSPPatternFrame::Free()
{
    m_brush.reset();
    m_pattern.reset();
}

void COSPPatternFrame::DrawFrame(CDC* dc, const RECT& rect)
{
    if (dc == nullptr || !m_brush)
        return;
    // A one-bit pattern draws in the text and background colours.
    const COLORREF previousText = dc->SetTextColor(m_foreground);
    const COLORREF previousBack = dc->SetBkColor(m_background);
    const CPoint previousOrigin = dc->SetBrushOrg(0, m_offsetY);
    dc->FrameRect(&rect, m_brush.get());
    dc->SetBrushOrg(previousOrigin.x, previousOrigin.y);
    dc->SetTextColor(previousText);
    dc->SetBkColor(previousBack);
}
