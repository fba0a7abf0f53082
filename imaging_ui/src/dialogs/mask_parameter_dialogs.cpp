/*
 * Serves seven mask filters with one dialog class, told apart by m_kind. Create shows a mask size
 * control, plus a factor slider for the kinds that have one. Run reads the settings back, builds
 * the kernel the kind needs and calls the matching filter; Preview calls it directly, and Apply
 * goes through ApplyThroughPreview.
 */
#include "imaging_ui/mask_parameter_dialogs.h"

#include "imaging/convolution.h"
#include "imaging/image_pair.h"
#include "imaging/kernel.h"
#include "imaging/noise_filters.h"
#include "utility_ui/drawing_helpers.h"
#include "utility/translator.h"

namespace {

constexpr UINT kMaskControlId = 100;
constexpr int kDefaultMaskSize = 3;

// The kinds with zeros in all three numbers are the ones for which Run never reads a factor.
struct KindTraits {
    const char* title;
    int factorMinimum;
    int factorMaximum;
    int factorPosition;  // 0: the control's own default
};

KindTraits TraitsOf(COIPMaskParameterDialog::Kind kind)
{
    switch (kind) {
    case COIPMaskParameterDialog::kSharpen: return {"Sharpen", 1, 100, 0};
    case COIPMaskParameterDialog::kSmooth: return {"Smooth", 1, 100, 0};
    case COIPMaskParameterDialog::kLaplace: return {"Laplace Edge Enhancement", 1, 100, 3};
    case COIPMaskParameterDialog::kMedian: return {"Median Noise Removal", 0, 0, 0};
    case COIPMaskParameterDialog::kDespeckle: return {"Despeckle Noise Removal", 0, 0, 0};
    case COIPMaskParameterDialog::kGaussianBlur: return {"Gaussian Blur", 0, 0, 0};
    case COIPMaskParameterDialog::kUnsharpMask: return {"Gaussian Edge Enhancement", 1, 200, 100};
    }
    // Covers a value that matches no kind; with no default label above, a compiler can still warn
    // about a kind left out.
    return {"", 0, 0, 0};
}

}  // namespace

COIPMaskParameterDialog::COIPMaskParameterDialog(Kind kind) : m_kind(kind) {}

CString COIPMaskParameterDialog::GetTitle()
{
    return OSPTranslate(TraitsOf(m_kind).title);
}

BOOL COIPMaskParameterDialog::Create(CWnd* parent)
{
    const int inch = OSPInchesToPixels(1.0, parent, TRUE);
    // Gaussian blur also runs without a factor but keeps the four inch width.
    const bool narrow = m_kind == kMedian || m_kind == kDespeckle;
    if (!CreateChildWindow(parent, (narrow ? 2 : 4) * inch, inch))
        return FALSE;
    CRect client;
    GetClientRect(client);
    const DWORD parts = HasFactor() ? (OCTRLP_MASK_SIZE_LABEL | OCTRLP_MASK_SIZE_BOX | OCTRLP_MASK_FACTOR_LABEL |
                                       OCTRLP_MASK_FACTOR_SLIDER | OCTRLP_MASK_FACTOR_VALUE)
                                    : (OCTRLP_MASK_SIZE_LABEL | OCTRLP_MASK_SIZE_BOX);
    if (!maskControl.Create(client.left, client.top, client.right, client.bottom, this, kMaskControlId,
                            WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, parts))
        return FALSE;
    maskControl.SetNotify(this, OIP_MSG_PARAMETER_CHANGED);
    maskControl.SetMaskSizeEditable(TakesTypedSizes() ? TRUE : FALSE);
    maskControl.SetMaskSize(kDefaultMaskSize, kDefaultMaskSize);
    const KindTraits traits = TraitsOf(m_kind);
    if (HasFactor()) {
        // The range is set before the position, so that the position falls inside it: 100 within 1
        // to 200 for the unsharp mask, 3 within 1 to 100 for Laplace.
        maskControl.SetFactorRange(traits.factorMinimum, traits.factorMaximum);
        if (traits.factorPosition)
            maskControl.SetFactor(traits.factorPosition);
    }
    return TRUE;
}

// One negative side discards both, so -5 by 7 becomes 3 by 3. After this the casts to unsigned in
// Run cannot wrap.
CSize COIPMaskParameterDialog::GetMaskSize()
{
    int width = kDefaultMaskSize;
    int height = kDefaultMaskSize;
    maskControl.GetMaskSize(&width, &height, kDefaultMaskSize, kDefaultMaskSize, nullptr);
    // A typed negative size would reach the kernel builders as a huge
    // unsigned one; it counts as text that is not a size.
    if (width < 0 || height < 0)
        width = height = kDefaultMaskSize;
    return CSize(width, height);
}

// Hands the control a default that fits the kind: 3 for Laplace, 100 for the unsharp mask, and 50
// for sharpen and smooth.
int COIPMaskParameterDialog::GetFactor()
{
    return maskControl.GetFactor(TraitsOf(m_kind).factorPosition ? TraitsOf(m_kind).factorPosition : 50);
}

COIPImage* COIPMaskParameterDialog::Run(const COIPImage* image, OSPPositionCallback progress)
{
    if (!image)
        return nullptr;
    const CSize size = GetMaskSize();
    const auto w = static_cast<uint32_t>(size.cx);
    const auto h = static_cast<uint32_t>(size.cy);
    COIPKernel kernel;
    switch (m_kind) {
    case kSharpen:
        kernel.SetSharpen(w, h, static_cast<uint32_t>(GetFactor()));
        return OIPConvolve(image, &kernel, progress);
    case kSmooth:
        kernel.SetSmooth(w, h, static_cast<uint32_t>(GetFactor()));
        return OIPConvolve(image, &kernel, progress);
    case kLaplace:
        kernel.SetLaplace(w, h, static_cast<double>(GetFactor()));
        return OIPLaplaceEdge(image, &kernel, progress);
    case kMedian:
        // Median and despeckle get no separate size argument; the kernel is what carries width and
        // height to them.
        kernel.SetIdentity(w, h);
        return OIPMedian(image, &kernel, progress);
    case kDespeckle:
        kernel.SetIdentity(w, h);
        return OIPDespeckle(image, &kernel, progress);
    case kGaussianBlur:
        kernel.SetGaussian(w, h);
        return OIPConvolve(image, &kernel, progress);
    case kUnsharpMask:
        // The slider counts in hundredths: 100 becomes 1.0 and 1 becomes 0.01. The size goes in
        // directly, and the local kernel stays unused.
        return OIPUnsharpMask(image, GetFactor() / 100.0, size.cx, size.cy, progress);
    }
    return nullptr;
}

// The choice of filter is made in Run alone, so a new kind needs a case there and one in TraitsOf.
COIPImage* COIPMaskParameterDialog::Preview(const COIPImage* image, OSPPositionCallback progress)
{
    return Run(image, progress);
}

BOOL COIPMaskParameterDialog::Apply(COIPImagePair* sourcePair, COIPImagePair* resultPair,
                                    OSPPositionCallback progress)
{
    return ApplyThroughPreview(sourcePair, resultPair, progress);
}
