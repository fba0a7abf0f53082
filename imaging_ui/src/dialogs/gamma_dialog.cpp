/*
 * Builds the gamma page, with three sliders beside a control that plots the resulting curves. The
 * sliders hold integers, and GetGammas is the one place that turns them into gamma factors, for
 * both the curves and Preview. A change in any slider rereads all three, redraws the curves and
 * restarts the host's countdown. For a single channel the red slider stands for all three and the
 * other two stay hidden.
 */
#include "imaging/point_tone.h"
#include "imaging_ui/tone_parameter_dialogs.h"
#include "utility_ui/drawing_helpers.h"
#include "utility/translator.h"

namespace {

// The sliders take this id and the next two, which is why the curve's id is 103.
constexpr UINT kFirstSliderId = 100;
constexpr UINT kGammaCurveId = 103;
constexpr UINT kGammaAllParts = COCTRLPSliderValueEntry::kLabel | COCTRLPSliderValueEntry::kSlider |
                           COCTRLPSliderValueEntry::kValueEdit | COCTRLPSliderValueEntry::kRangeText;
constexpr DWORD kGammaControlStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
constexpr int kIdentity = 100;  // a slider reads gamma times 100

}  // namespace

CString COIPImageOperationParameterDialog_GAMMA::GetTitle()
{
    return OSPTranslate("Gamma Correction");
}

BOOL COIPImageOperationParameterDialog_GAMMA::Create(CWnd* parent)
{
    const int inch = OSPInchesToPixels(1.0, parent, TRUE);
    CRect units(0, 0, 100, 100);
    MapDialogRect(units);
    if (!CreateChildWindow(parent, units.Width(), units.Height()))
        return FALSE;
    // The order red, green, blue fixes each slider's id, vertical place and message, as the loops
    // below go by index.
    COCTRLPSliderValueEntry* sliders[] = {&redSlider, &greenSlider, &blueSlider};
    for (UINT i = 0; i < 3; ++i)
        if (!sliders[i]->Create(0, 0, 4 * inch, inch, this, kFirstSliderId + i, kGammaControlStyle, 0, kGammaAllParts))
            return FALSE;
    const int curveSide = 3 * inch + 8;
    if (!curve.Create("", kGammaControlStyle, CRect(0, 0, curveSide, curveSide), this, kGammaCurveId))
        return FALSE;

    const int sliderHeight = inch;
    SetWindowPos(nullptr, 0, 0, inch / 2 + curveSide + 4 * inch, 3 * sliderHeight + 8,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // With 96 pixels to the inch the second and third sliders start at 100 and 200, and the third
    // ends at 296, exactly the height given to the page.
    for (int i = 1; i < 3; ++i)
        sliders[i]->SetWindowPos(nullptr, 0, i * (sliderHeight + 4), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    CRect client;
    GetClientRect(client);
    curve.SetWindowPos(nullptr, client.right - curveSide, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

    const UINT messages[] = {OIP_MSG_PARAMETER_CHANGED, OIP_MSG_PARAMETER_CHANGED_2, OIP_MSG_PARAMETER_CHANGED_3};
    for (int i = 0; i < 3; ++i) {
        sliders[i]->SetNotify(this, messages[i]);
        // Positions 0 to 500 stand for gammas 0.00 to 5.00, in steps of 0.01.
        sliders[i]->SetRange(0, 500);
        sliders[i]->SetPosition(kIdentity);
    }
    // singleChannel must be set before Create, because labels and visibility are decided only
    // here. The hidden sliders still exist and keep their starting position.
    if (singleChannel) {
        redSlider.SetLabel(OSPTranslate("Gamma"));
        greenSlider.ShowWindow(SW_HIDE);
        blueSlider.ShowWindow(SW_HIDE);
    } else {
        redSlider.SetLabel(OSPTranslate("Red    "));
        greenSlider.SetLabel(OSPTranslate("Green"));
        blueSlider.SetLabel(OSPTranslate("Blue  "));
    }
    // Matches the sliders' starting position of 100, which GetGammas reads as 1.0.
    curve.SetGammas(1.0, 1.0, 1.0);
    return TRUE;
}

void COIPImageOperationParameterDialog_GAMMA::GetGammas(double* red, double* green, double* blue) const
{
    // A position of 220 gives 2.2. For a single channel this one value is copied to green and
    // blue, so equal gammas reach the curve control and it draws one white curve.
    const double r = redSlider.GetPosition(kIdentity) / 100.0;
    *red = r;
    *green = singleChannel ? r : greenSlider.GetPosition(kIdentity) / 100.0;
    *blue = singleChannel ? r : blueSlider.GetPosition(kIdentity) / 100.0;
}

BOOL COIPImageOperationParameterDialog_GAMMA::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message != OIP_MSG_PARAMETER_CHANGED && message != OIP_MSG_PARAMETER_CHANGED_2 &&
        message != OIP_MSG_PARAMETER_CHANGED_3)
        return COIPImageOperationParameterDialogBASE::OnWndMsg(message, wParam, lParam, result);
    // Which slider moved does not matter, since all three are read again.
    double red = 1, green = 1, blue = 1;
    GetGammas(&red, &green, &blue);
    curve.SetGammas(red, green, blue);
    RestartHostCountdown();
    *result = 0;
    return TRUE;
}

COIPImage* COIPImageOperationParameterDialog_GAMMA::Preview(const COIPImage* image, OSPPositionCallback progress)
{
    if (!image)
        return nullptr;
    double red = 1, green = 1, blue = 1;
    GetGammas(&red, &green, &blue);
    // The colour argument has all bits set, a value that RGB() cannot produce.
    return OIPGamma(image, red, green, blue, static_cast<COLORREF>(-1), progress);
}

BOOL COIPImageOperationParameterDialog_GAMMA::Apply(COIPImagePair* sourcePair, COIPImagePair* resultPair,
                                                    OSPPositionCallback progress)
{
    return ApplyThroughPreview(sourcePair, resultPair, progress);
}
