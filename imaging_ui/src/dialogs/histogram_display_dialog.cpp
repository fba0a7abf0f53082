/*
 * Shows the histogram of the source image and, as the pointer moves over it, writes the value and
 * pixel count under it to the owner's status line. Create fills the histogram once from the
 * source; after that the control posts a hover message with a bin number, and OnWndMsg turns it
 * into text. The image itself is never changed: Preview yields no image and Apply only resets the
 * result pair.
 */
#include "imaging_ui/image_operation_dialog.h"
#include "imaging/image_pair.h"
#include "imaging_ui/tone_parameter_dialogs.h"
#include "utility_ui/drawing_helpers.h"
#include "utility/number_text.h"
#include "utility/translator.h"

namespace {

constexpr UINT kHistogramId = 103;
constexpr UINT kHoverMessage = 0x401;
constexpr WPARAM kHoverWParam = 1;
constexpr COLORREF kPlotBackground = 0xFF8080;

}  // namespace

CString COIPImageOperationParameterDialog_DISPLAYHISTOGRAM::GetTitle()
{
    return OSPTranslate("Histogram Display");
}

BOOL COIPImageOperationParameterDialog_DISPLAYHISTOGRAM::Create(CWnd* parent)
{
    const int inch = OSPInchesToPixels(1.0, parent, TRUE);
    CRect units(0, 0, 100, 100);
    MapDialogRect(units);
    if (!CreateChildWindow(parent, units.Width(), units.Height()))
        return FALSE;
    const CRect rect(0, 0, 6 * inch, 2 * inch + 4);
    if (!histogram.Create("", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | SS_NOTIFY, rect, this, kHistogramId))
        return FALSE;
    SetWindowPos(nullptr, 0, 0, inch / 2 + rect.Width(), rect.Height() + 4, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Taken after the page has its final size, so that the histogram sits in the bottom right
    // corner.
    CRect client;
    GetClientRect(client);
    histogram.SetWindowPos(nullptr, client.right - rect.Width(), client.bottom - rect.Height(), 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    histogram.plotBackground = kPlotBackground;
    // This value makes the control colour each bar from its bin number instead of using one fixed
    // pen.
    histogram.penColor = static_cast<COLORREF>(-1);
    histogram.showSelection = 0;
    histogram.histogram.EnsureSize(255);
    histogram.notifyWindow = this;
    // The control posts hover messages only when this is not zero and a notify window is set.
    histogram.hoverMessage = static_cast<int>(kHoverMessage);
    histogram.hoverWParam = kHoverWParam;
    // Without a source image the page still opens, with no counts built.
    if (source && source->image)
        histogram.histogram.BuildFromImage(source->image, nullptr);
    histogram.Repaint();
    return TRUE;
}

void COIPImageOperationParameterDialog_DISPLAYHISTOGRAM::OnHostReady()
{
    if (owner)
        owner->SetPreviewMode(1, 1);
}

uint64_t COIPImageOperationParameterDialog_DISPLAYHISTOGRAM::GetViewerToolbarButtons()
{
    // Sets all 64 button bits.
    return ~uint64_t{0};
}

COIPImage* COIPImageOperationParameterDialog_DISPLAYHISTOGRAM::Preview(const COIPImage*, OSPPositionCallback)
{
    return nullptr;
}

BOOL COIPImageOperationParameterDialog_DISPLAYHISTOGRAM::Apply(COIPImagePair* sourcePair, COIPImagePair* resultPair,
                                                               OSPPositionCallback)
{
    if (!sourcePair || !resultPair)
        return FALSE;
    // Reports success although the result pair is left reset, as there is no operation to carry
    // out.
    resultPair->Reset();
    return TRUE;
}

BOOL COIPImageOperationParameterDialog_DISPLAYHISTOGRAM::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam,
                                                                  LRESULT* result)
{
    if (message != kHoverMessage)
        return COIPImageOperationParameterDialogBASE::OnWndMsg(message, wParam, lParam, result);
    *result = 1;
    // The message counts as handled even when it is ignored here, so it does not go on to the base
    // class.
    if (!source || wParam != kHoverWParam || lParam < 0)
        return TRUE;
    const auto bin = static_cast<unsigned>(lParam);
    const unsigned maximum = source->GetMaxValue();
    // Stretches the bin from 0 to 255 onto the image's value range, rounding down: with a maximum
    // of 4095, bin 100 shows index 1605 and bin 255 shows 4095.
    const auto index = static_cast<unsigned long>(static_cast<double>(bin) / 255.0 * maximum);
    // A bin beyond the histogram counts as 0 instead of being looked up. The number shown is the
    // red count.
    const int count = bin < histogram.histogram.GetCount() ? histogram.histogram.GetRed(bin) : 0;
    CString text;
    // The cast is needed because Format takes variable arguments and %s expects a plain pointer;
    // the temporary string lives until the call ends.
    text.Format(OSPTranslateFormat("Index %lu (0x%04lX) = %s pixels"), index, index,
                static_cast<const char*>(OSPFormatThousands(static_cast<DWORD>(count))));
    if (owner)
        owner->GetStatusLine().SetTextNow(text);
    return TRUE;
}
