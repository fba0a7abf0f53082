/*
 * Decodes a packed DIB, runs it through a fixed chain of enhancement steps and encodes the result
 * as a new block. ApplyCanalite picks the 16-bit or the 8-bit chain, and both keep their current
 * picture in a Working object. The steps build on each other, so their order is part of the
 * result. Stamps take a fixed small kernel with less strength and are not despeckled.
 */
#include "canalite/canalite_pipeline.h"

#include <memory>

#include "imaging/convolution.h"
#include "imaging/dib_conversions.h"
#include "imaging/filters16.h"
#include "imaging/global_dib.h"
#include "imaging/histogram_tone.h"
#include "imaging/image.h"
#include "imaging/image16.h"
#include "imaging/kernel.h"
#include "imaging/noise_filters.h"
#include "imaging/point_tone.h"
#include "imaging/tone16.h"
#include "plugin_frame/plugin_module.h"

namespace canalite {

namespace {

constexpr uint32_t kStampKernel = 3;
constexpr uint32_t kImageStrength = 75;
constexpr uint32_t kStampStrength = 50;

// The working picture of a run: each step's result replaces it, and a
// failed step leaves it; the decoded input is never released here.
template <typename Image>
class Working {
public:
    explicit Working(const Image* input) : m_input(input) {}
    const Image* get() const { return m_owned ? m_owned.get() : m_input; }
    // Takes ownership of next. The caller computes next from get() before the old picture is
    // released here, so a step may read the picture it replaces.
    void Step(Image* next)
    {
        if (next)
            m_owned.reset(next);
    }
    // A picture the caller owns: the last result, or a copy of the input.
    Image* Release()
    {
        if (m_owned)
            return m_owned.release();
        return nullptr;
    }

private:
    const Image* m_input;
    std::unique_ptr<Image> m_owned;
};

}  // namespace

uint32_t KernelSize(uint32_t width, uint32_t height)
{
    // One long side is enough: 1024 x 10 gives 7, 768 x 1 gives 5 and 767 x 767 stays at 3.
    if (width >= 1024 || height >= 1024)
        return 7;
    if (width >= 768 || height >= 768)
        return 5;
    return 3;
}

Levels16 LevelsFor(uint32_t bitsStored)
{
    // More than 16 bits count as 16, which also keeps the shift within range.
    const uint64_t range = uint64_t(1) << (bitsStored > 16 ? 16 : bitsStored);
    // Adding 0.5 rounds to the nearest whole number. For 12 bits the range is 4096, so the middle
    // is 2048 and white is 3614.1, stored as 3614.
    return {static_cast<uint32_t>(range / 2), static_cast<uint32_t>(double(range) * 0.8823529411 + 0.5)};
}

COIPImage* Enhance8(const COIPImage* input, bool stamp, OSPPositionCallback progress)
{
    if (!input)
        return nullptr;
    Working<COIPImage> working(input);
    if (input->GetBitsPerPixel() == 24)
        working.Step(OIPConvertTo8BitGray(input, progress));
    working.Step(OIPNormalizeAdaptivePercent(working.get(), 1, 1, nullptr, progress));
    // Measured on the input, so the kernel depends on the picture as it was handed in.
    const uint32_t size = stamp ? kStampKernel : KernelSize(input->GetWidth(), input->GetHeight());
    COIPKernel sharpen;
    // A kernel that cannot be built skips the sharpening, just like a failed operation.
    if (sharpen.SetSharpen(size, stamp ? kStampStrength : kImageStrength))
        working.Step(OIPConvolve(working.get(), &sharpen, progress));
    working.Step(OIPGamma(working.get(), 0.7, 0.7, 0.7, static_cast<COLORREF>(-1), progress));
    if (!stamp) {
        COIPKernel neighbourhood;
        if (neighbourhood.SetIdentity(3, 3))
            working.Step(OIPDespeckle(working.get(), &neighbourhood, progress));
    }
    working.Step(OIPLevels(working.get(), 0, 128, 225, progress));
    COIPImage* result = working.Release();
    // No result means that no step succeeded. The caller then gets a copy, so it can always delete
    // what it receives without touching the input.
    return result ? result : input->Clone(TRUE);
}

COIPImage16Bit* Enhance16(const COIPImage16Bit* input, bool stamp, OSPPositionCallback progress)
{
    if (!input)
        return nullptr;
    const Levels16 levels = LevelsFor(input->GetBitsStored());
    Working<COIPImage16Bit> working(input);
    working.Step(OIPNormalizePercent16(input, 1, 1, progress));
    const uint32_t size =
        stamp ? kStampKernel : KernelSize(input->GetWidth(), static_cast<uint32_t>(input->GetHeight()));
    working.Step(OIPSharpen16(working.get(), size, stamp ? kStampStrength : kImageStrength, progress));
    working.Step(OIPGamma16(working.get(), 0.7, progress));
    if (!stamp)
        working.Step(OIPDespeckle16(working.get(), 3, progress));
    working.Step(OIPLevels16(working.get(), 0, levels.middle, levels.white, progress));
    COIPImage16Bit* result = working.Release();
    return result ? result : input->Clone();
}

HGLOBAL ApplyCanalite(HGLOBAL dib, bool stamp, OSPPositionCallback progress)
{
    if (!dib) {
        qm::plugin_frame::PluginModule::SetError(qm::plugin_frame::kNullImageText);
        return nullptr;
    }
    // Kind 5 takes the 16-bit chain; every other kind goes to the 8-bit decoder below.
    if (OIPGetGlobalDIBKind(dib) == 5) {
        std::unique_ptr<COIPImage16Bit> input(OIPImage16FromGlobalDIB(dib));
        if (!input)
            return nullptr;
        std::unique_ptr<COIPImage16Bit> result(Enhance16(input.get(), stamp, progress));
        // The block is separate from the pictures, which are freed on return while the block
        // passes to the caller.
        HGLOBAL block = result ? result->CreateGlobalDIB() : nullptr;
        if (!block)
            qm::plugin_frame::PluginModule::SetError(qm::plugin_frame::kOutOfMemoryText);
        return block;
    }
    std::unique_ptr<COIPImage> input(OIPImageFromGlobalDIB(dib));
    if (!input)
        return nullptr;
    std::unique_ptr<COIPImage> result(Enhance8(input.get(), stamp, progress));
    HGLOBAL block = result ? result->CreateGlobalDIB(nullptr, 0) : nullptr;
    if (!block)
        qm::plugin_frame::PluginModule::SetError(qm::plugin_frame::kOutOfMemoryText);
    return block;
}

}  // namespace canalite
