#include "utility_ui/font_sizes.h"

#include <cstdlib>
#include <cstring>

namespace {

// The display's resolution, from a context made for it.
int DisplayDpi()
{
    CDC display;
    display.CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    return display.GetDeviceCaps(LOGPIXELSY);
}

}  // namespace

void OSPFontPointsToHeight(LOGFONT& font, CDC* dc)
{
    if (dc)
        OSPFontPointsToHeightAtDpi(font, dc->GetDeviceCaps(LOGPIXELSY));
}

void OSPFontPointsToHeightAtDpi(LOGFONT& font, int dpi)
{
    if (dpi == 0)
        return;
    font.lfHeight = -dpi * font.lfWidth / 720;
    font.lfWidth = 0;
}

void OSPFontPointsToHeightScaled(LOGFONT& font, int dpi, int unitsPerInch)
{
    if (dpi == 0 || unitsPerInch == 0)
        return;
    font.lfHeight = dpi * font.lfWidth / (-10 * unitsPerInch);
    font.lfWidth = 0;
}

void OSPFontPointsToHeightForDisplay(LOGFONT& font)
{
    OSPFontPointsToHeightAtDpi(font, DisplayDpi());
}

void OSPFontHeightToPoints(LOGFONT& font, CDC* dc)
{
    if (!dc)
        return;
    int dpi = dc->GetDeviceCaps(LOGPIXELSY);
    if (dpi == 0)
        return;
    font.lfWidth = std::abs(font.lfHeight) * 720 / dpi;
    font.lfHeight = 0;
}

void OSPFontHeightToPointsForDisplay(LOGFONT& font)
{
    CDC display;
    display.CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    OSPFontHeightToPoints(font, &display);
}

std::unique_ptr<CFont> OSPCreateFontFromLogFont(const LOGFONT& font)
{
    auto result = std::make_unique<CFont>();
    if (!result->CreateFontIndirect(&font))
        return nullptr;
    return result;
}

LOGFONT OSPMakeLogFont(const char* face, int size, BOOL bold, BOOL italic, BYTE quality)
{
    LOGFONT lf{};
    lf.lfWidth = size;
    lf.lfWeight = bold ? 800 : 400;
    lf.lfItalic = italic ? 1 : 0;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = 4;
    if (face)
        std::strncpy(lf.lfFaceName, face, 31);
    return lf;
}

std::unique_ptr<CFont> OSPCreateFont(const char* face, int size, BOOL bold, BOOL italic, BYTE quality)
{
    if (size < 30)
        return nullptr;
    LOGFONT lf = OSPMakeLogFont(face, size, bold, italic, quality);
    OSPFontPointsToHeightForDisplay(lf);
    return OSPCreateFontFromLogFont(lf);
}

int OSPInchesToPixels(double inches, CDC* dc, BOOL horizontal)
{
    if (!dc)
        return 0;
    int dpi = dc->GetDeviceCaps(horizontal ? LOGPIXELSX : LOGPIXELSY);
    return static_cast<int>(inches * dpi + 0.5);
}
