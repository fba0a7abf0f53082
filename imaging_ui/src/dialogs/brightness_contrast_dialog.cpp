/*
 * Builds the brightness and contrast page, where two sliders and a pad edit the same pair of
 * values. Create makes the three controls, sizes the page around them and gives each control its
 * own message. OnWndMsg uses those messages to keep the two views in step: a slider updates the
 * pad, the pad updates both sliders, and each of these restarts the host's countdown. Preview
 * reads the sliders and never the pad, so the sliders hold the values that reach the image.
 */
#include "imaging/point_tone.h"
#include "imaging_ui/tone_parameter_dialogs.h"
#include "utility_ui/drawing_helpers.h"
#include "utility/translator.h"
#include "utility_ui/window_class.h"

namespace {

constexpr UINT kBrightnessId = 100;
constexpr UINT kContrastId = 101;
constexpr UINT kCurveId = 102;
constexpr UINT kAllParts = COCTRLPSliderValueEntry::kLabel | COCTRLPSliderValueEntry::kSlider |
                           COCTRLPSliderValueEntry::kValueEdit | COCTRLPSliderValueEntry::kRangeText;
constexpr DWORD kControlStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
// All 32 bits are set. RGB() leaves the top byte zero, so no colour built with it can equal this
// value.
constexpr COLORREF kNoKeyColour = static_cast<COLORREF>(-1);

}  // namespace

CString COIPImageOperationParameterDialog_BRIGHTNESSCONTRAST::GetTitle()
{
    return OSPTranslate("Brightness / Contrast");
}

BOOL COIPImageOperationParameterDialog_BRIGHTNESSCONTRAST::Create(CWnd* parent)
{
    // Measured against the parent because this window does not exist yet. All later sizes derive
    // from it: with 96 pixels to the inch the pad is 196 wide and the page is 48 + 196 + 384 = 628
    // by 196.
    const int inch = OSPInchesToPixels(1.0, parent, TRUE);
    CRect units(0, 0, 100, 100);
    MapDialogRect(units);
    // The mapped 100 by 100 units are only a provisional size; SetWindowPos below sets the real
    // one once the controls exist.
    if (!CreateChildWindow(parent, units.Width(), units.Height()))
        return FALSE;
    if (!brightnessSlider.Create(0, 0, 4 * inch, inch, this, kBrightnessId, kControlStyle, 0, kAllParts) ||
        !contrastSlider.Create(0, 0, 4 * inch, inch, this, kContrastId, kControlStyle, 0, kAllParts))
        return FALSE;
    // The class must be registered before CreateEx can name it. CS_DBLCLKS is what makes Windows
    // deliver double-click messages to the pad.
    const char* curveClass = OWPRegisterWindowClass("COCTRLPBCAdjustControl", CS_DBLCLKS, nullptr, nullptr,
                                                    nullptr, nullptr);
    const int curveSide = 2 * inch + 4;
    if (!curve.CreateEx(0, curveClass, "", kControlStyle, CRect(0, 0, curveSide, curveSide), this, kCurveId))
        return FALSE;

    const int sliderWidth = 4 * inch;
    const int sliderHeight = inch;
    SetWindowPos(nullptr, 0, 0, inch / 2 + curveSide + sliderWidth, 2 * sliderHeight + 4,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    contrastSlider.SetWindowPos(nullptr, 0, sliderHeight + 4, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    CRect client;
    // Read after the page has been resized, so that the pad lines up with the final right edge.
    GetClientRect(client);
    curve.SetWindowPos(nullptr, client.right - curveSide, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

    brightnessSlider.SetNotify(this, OIP_MSG_PARAMETER_CHANGED);
    brightnessSlider.SetRange(-100, 100);
    brightnessSlider.SetPosition(0);
    brightnessSlider.SetLabel(OSPTranslate("Brightness"));
    contrastSlider.SetNotify(this, OIP_MSG_PARAMETER_CHANGED_2);
    contrastSlider.SetRange(-100, 100);
    contrastSlider.SetPosition(0);
    contrastSlider.SetLabel(OSPTranslate("Contrast   "));

    curve.m_notifyWindow = this;
    curve.m_notifyMessage = OIP_MSG_PARAMETER_CHANGED_3;
    curve.m_notifyWParam = 0;
    curve.m_thumbLength = 14;
    curve.m_thumbWidth = 6;
    curve.m_labelsShown = FALSE;
    curve.Layout();
    // Starts the pad at the same 0, 0 as the sliders; from here on OnWndMsg keeps them equal.
    curve.SetValues(0, 0, TRUE);
    return TRUE;
}

BOOL COIPImageOperationParameterDialog_BRIGHTNESSCONTRAST::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam,
                                                                    LRESULT* result)
{
    switch (message) {
    case OIP_MSG_PARAMETER_CHANGED:
        // Only the brightness is new here, so the pad's own contrast is passed back unchanged. The
        // next case does the reverse.
        curve.SetValues(brightnessSlider.GetPosition(0), curve.m_contrast, FALSE);
        break;
    case OIP_MSG_PARAMETER_CHANGED_2:
        curve.SetValues(curve.m_brightness, contrastSlider.GetPosition(0), FALSE);
        break;
    case OIP_MSG_PARAMETER_CHANGED_3: {
        // The pad packs 32 bits; read them signed so that a negative
        // brightness survives the wider lParam.
        const auto packed = static_cast<int32_t>(static_cast<uint32_t>(lParam & 0xFFFFFFFF));
        // Brightness is the signed high half and contrast the low half. For example 0xFFFBFFF6
        // gives -5 after the shift, and the low half 0xFFF6 gives -10 only because of the cast to
        // int16_t; without it the contrast would read 65526.
        brightnessSlider.SetPosition(packed >> 16);
        contrastSlider.SetPosition(static_cast<int16_t>(packed & 0xFFFF));
        break;
    }
    default:
        return COIPImageOperationParameterDialogBASE::OnWndMsg(message, wParam, lParam, result);
    }
    // Reached only by the three parameter messages, since the default case has already returned.
    RestartHostCountdown();
    *result = 0;
    return TRUE;
}

COIPImage* COIPImageOperationParameterDialog_BRIGHTNESSCONTRAST::Preview(const COIPImage* image,
                                                                        OSPPositionCallback progress)
{
    if (!image)
        return nullptr;
    return OIPBrightnessContrast(image, brightnessSlider.GetPosition(0), contrastSlider.GetPosition(0), kNoKeyColour,
                                 progress);
}

BOOL COIPImageOperationParameterDialog_BRIGHTNESSCONTRAST::Apply(COIPImagePair* sourcePair, COIPImagePair* resultPair,
                                                                 OSPPositionCallback progress)
{
    return ApplyThroughPreview(sourcePair, resultPair, progress);
}
