/*
 * Builds the parameter panel for a levels operation from three sliders and two histograms, one of
 * the source and one of the expected result. The sliders hold the settings; the markers under the
 * input histogram are a second way to move them. Slider changes come back through OnWndMsg, which
 * keeps minimum <= level <= maximum, redraws both histograms and restarts the host's preview
 * countdown. Preview reads the sliders when it is called and has OIPLevels do the pixel work;
 * Apply goes through ApplyThroughPreview.
 */
#include <cstring>

#include "imaging/image_pair.h"
#include "imaging/point_tone.h"
#include "imaging_ui/tone_parameter_dialogs.h"
#include "utility_ui/drawing_helpers.h"
#include "utility_ui/status_indicator.h"
#include "utility/translator.h"

namespace {

constexpr UINT kMinimumId = 100;
constexpr UINT kLevelId = 101;
constexpr UINT kMaximumId = 102;
constexpr UINT kOutputId = 103;
constexpr UINT kInputId = 104;
constexpr UINT kLevelsAllParts = COCTRLPSliderValueEntry::kLabel | COCTRLPSliderValueEntry::kSlider |
                           COCTRLPSliderValueEntry::kValueEdit | COCTRLPSliderValueEntry::kRangeText;
constexpr DWORD kLevelsControlStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
constexpr COLORREF kLevelsPlotBackground = 0xC0C0C0;
constexpr COLORREF kBarsByValue = static_cast<COLORREF>(-1);

}  // namespace

COIPImageOperationParameterDialog_LEVELADJUSTEMENT::COIPImageOperationParameterDialog_LEVELADJUSTEMENT()
{
    std::memset(paletteCopy, 0, sizeof paletteCopy);
}

CString COIPImageOperationParameterDialog_LEVELADJUSTEMENT::GetTitle()
{
    return OSPTranslate("Level Adjustment");
}

// Creates the children at the origin, then sizes the panel and moves them into place. At 96 pixels
// an inch the panel becomes 48 + 384 + 384 = 816 wide and 4 * 96 + 12 = 396 high, with the sliders
// at 0, 100 and 200.
BOOL COIPImageOperationParameterDialog_LEVELADJUSTEMENT::Create(CWnd* parent)
{
    const int inch = OSPInchesToPixels(1.0, parent, TRUE);
    CRect units(0, 0, 100, 100);
    MapDialogRect(units);
    if (!CreateChildWindow(parent, units.Width(), units.Height()))
        return FALSE;
    COCTRLPSliderValueEntry* sliders[] = {&minimumSlider, &levelSlider, &maximumSlider};
    const UINT ids[] = {kMinimumId, kLevelId, kMaximumId};
    for (int i = 0; i < 3; ++i)
        if (!sliders[i]->Create(0, 0, 4 * inch, inch, this, ids[i], kLevelsControlStyle, 0, kLevelsAllParts))
            return FALSE;
    const CRect histogramRect(0, 0, 4 * inch, 2 * inch + 4);
    if (!outputHistogram.Create("", kLevelsControlStyle | SS_NOTIFY, histogramRect, this, kOutputId) ||
        !inputHistogram.Create("", kLevelsControlStyle | SS_NOTIFY, histogramRect, this, kInputId))
        return FALSE;

    const int sliderHeight = inch;
    SetWindowPos(nullptr, 0, 0, inch / 2 + histogramRect.Width() + 4 * inch, 4 * sliderHeight + 12,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (int i = 1; i < 3; ++i)
        sliders[i]->SetWindowPos(nullptr, 0, i * (sliderHeight + 4), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Read only after the resize above, because both histograms align to the right edge and the
    // output one to the bottom: with a client height of 396 and a plot 196 high, it starts at 200.
    CRect client;
    GetClientRect(client);
    inputHistogram.SetWindowPos(nullptr, client.right - histogramRect.Width(), 0, 0, 0,
                                SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    outputHistogram.SetWindowPos(nullptr, client.right - histogramRect.Width(), client.bottom - histogramRect.Height(),
                                 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

    // Each slider gets its own message, which is how OnWndMsg tells which one moved and so which
    // one has to give way.
    const struct {
        COCTRLPSliderValueEntry* slider;
        UINT message;
        int value;
        const char* label;
    } setups[] = {{&minimumSlider, OIP_MSG_PARAMETER_CHANGED, 0, "Min Level"},
                  {&levelSlider, OIP_MSG_PARAMETER_CHANGED_2, 128, "Level   "},
                  {&maximumSlider, OIP_MSG_PARAMETER_CHANGED_3, 255, "Max Level"}};
    for (const auto& s : setups) {
        s.slider->SetNotify(this, s.message);
        s.slider->SetRange(0, 255);
        s.slider->SetPosition(s.value);
        s.slider->SetLabel(OSPTranslate(s.label));
    }

    {
        COSPStatusIndicator indicator(OSPTranslate("Generating Original Histogram ..."));
        // Cleared again so that entries beyond the image's palette, or all of them when it has
        // none, read as 0.
        std::memset(paletteCopy, 0, sizeof paletteCopy);
        if (source && source->EnsureImage()) {
            inputHistogram.histogram.BuildFromImage(source->image,
                                                    COSPStatus::GetPositionCallback(indicator.GetLevel()));
            // RefreshLevelDisplay reads exactly 256 entries, and the cap keeps a longer palette
            // from running past the copy.
            const DWORD count = std::min<DWORD>(source->image->GetPaletteCount(), 256);
            if (source->image->GetPalette() && count)
                std::memcpy(paletteCopy, source->image->GetPalette(), count * sizeof(RGBQUAD));
        }
    }
    for (COIPHistogramControl* plot : {static_cast<COIPHistogramControl*>(&inputHistogram), &outputHistogram}) {
        plot->plotBackground = kLevelsPlotBackground;
        plot->penColor = kBarsByValue;
        plot->showSelection = 0;
    }
    inputHistogram.notifyWindow = this;
    inputHistogram.levelMessage = static_cast<int>(OIP_MSG_LEVEL_MARKER);
    inputHistogram.levelWParam = OIP_LEVEL_MARKER_LEVEL;
    inputHistogram.minimumWParam = OIP_LEVEL_MARKER_MINIMUM;
    inputHistogram.maximumWParam = OIP_LEVEL_MARKER_MAXIMUM;
    inputHistogram.histogram.EnsureSize(255);
    RefreshLevelDisplay();
    return TRUE;
}

// Carries the slider values into the markers and rebuilds the output histogram from the input
// counts and the palette copy, without reading any pixels.
void COIPImageOperationParameterDialog_LEVELADJUSTEMENT::RefreshLevelDisplay()
{
    const int minimum = minimumSlider.GetPosition(0);
    const int level = levelSlider.GetPosition(128);
    const int maximum = maximumSlider.GetPosition(255);
    // Level goes first because the other two setters clamp against it. With markers at 0/50/255
    // and sliders at 100/120/255, setting the minimum first would cut it to 50.
    inputHistogram.SetLevel(level);
    inputHistogram.SetMinimum(minimum);
    inputHistogram.SetMaximum(maximum);
    COIPHistogram& output = outputHistogram.histogram;
    output.Clear();
    output.EnsureSize(255);
    const unsigned bins = inputHistogram.histogram.GetCount();
    for (unsigned i = 0; i < 256; ++i) {
        // The bin number is a palette index, and the red part stands for the entry's value. If
        // entry 10 has red 40 and OIPLevelsValue turns 40 into 20, the 7 pixels counted at 10 are
        // added to bin 20. Several entries may meet in one bin, so counts add up.
        const unsigned value = paletteCopy[i].rgbRed;
        const unsigned mapped = OIPLevelsValue(value, static_cast<unsigned>(minimum), static_cast<unsigned>(level),
                                               static_cast<unsigned>(maximum));
        const int count = i < bins ? inputHistogram.histogram.GetRed(i) : 0;
        if (count == 0)
            continue;
        output.AddRed(mapped, count);
        output.AddGreen(mapped, count);
        output.AddBlue(mapped, count);
    }
    outputHistogram.Repaint();
}

// Decides who yields when the sliders would cross: minimum and maximum stop at level, but level
// pushes them along. From 100/128/255, moving level to 60 takes the minimum to 60, while moving
// the minimum to 200 puts it back to 128.
BOOL COIPImageOperationParameterDialog_LEVELADJUSTEMENT::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam,
                                                                  LRESULT* result)
{
    const int minimum = minimumSlider.GetPosition(0);
    const int level = levelSlider.GetPosition(128);
    const int maximum = maximumSlider.GetPosition(255);
    switch (message) {
    case OIP_MSG_PARAMETER_CHANGED:
        if (minimum > 255)
            minimumSlider.SetPosition(255);
        else if (minimum > level)
            minimumSlider.SetPosition(level);
        break;
    case OIP_MSG_PARAMETER_CHANGED_2:
        if (level > 255)
            levelSlider.SetPosition(255);
        if (minimum > level)
            minimumSlider.SetPosition(level);
        if (maximum < level)
            maximumSlider.SetPosition(level);
        break;
    case OIP_MSG_PARAMETER_CHANGED_3:
        if (maximum > 255)
            maximumSlider.SetPosition(255);
        else if (maximum < level)
            maximumSlider.SetPosition(level);
        break;
    case OIP_MSG_LEVEL_MARKER: {
        // Setting a slider notifies again, and the clamping follows there.
        const int value = static_cast<int>(lParam);
        if (wParam == OIP_LEVEL_MARKER_LEVEL)
            levelSlider.SetPosition(value);
        else if (wParam == OIP_LEVEL_MARKER_MINIMUM)
            minimumSlider.SetPosition(value);
        else if (wParam == OIP_LEVEL_MARKER_MAXIMUM)
            maximumSlider.SetPosition(value);
        RestartHostCountdown();
        *result = 0;
        return TRUE;
    }
    default:
        return COIPImageOperationParameterDialogBASE::OnWndMsg(message, wParam, lParam, result);
    }
    RefreshLevelDisplay();
    RestartHostCountdown();
    *result = 0;
    return TRUE;
}

// Takes the slider positions at call time, so a preview that was held back uses the newest
// settings. A null image gives null back.
COIPImage* COIPImageOperationParameterDialog_LEVELADJUSTEMENT::Preview(const COIPImage* image,
                                                                      OSPPositionCallback progress)
{
    if (!image)
        return nullptr;
    return OIPLevels(image, minimumSlider.GetPosition(0), levelSlider.GetPosition(128),
                     maximumSlider.GetPosition(255), progress);
}

// Leaves the work to the shared helper, so a change to the levels call belongs in Preview.
BOOL COIPImageOperationParameterDialog_LEVELADJUSTEMENT::Apply(COIPImagePair* sourcePair, COIPImagePair* resultPair,
                                                               OSPPositionCallback progress)
{
    return ApplyThroughPreview(sourcePair, resultPair, progress);
}
