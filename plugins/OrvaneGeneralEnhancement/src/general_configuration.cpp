/*
 * Loads and saves the settings as a bare run of values: the switches, the entry count, the entries
 * and the invert switch. Nothing in the file names a value, so Read and Write must keep the same
 * order and the same types. When no entry can be read, the switches are turned into a chain, and
 * if they give nothing the fallback chain steps in, so Read leaves at least one filter to run.
 */
#include "orvane_general_enhancement/general_configuration.h"

#include "orvane_general_enhancement/built_in_chains.h"

namespace orvane_general_enhancement {

namespace {

// Reads one value or gives it the fallback. The open check comes first, so once the file is no
// longer open the remaining values take their defaults without a further read.
template <typename T>
void ReadOr(COSPBufferedFile& file, T& value, const T& fallback)
{
    if (!file.IsOpenForReading() || !file.Read(value))
        value = fallback;
}

}  // namespace

// The default switches give Normalize from 0 to 1, then Sharpen with mask 21 and value 75, the
// same two filters as the built-in Sharpening chain.
FilterChain BuildFilterChainFromSwitches(const Switches& s)
{
    FilterChain c;
    if (s.normalizeOn)
        OSPAppendFilter(c, kNormalize, 0.0, 1.0);
    // The one level serves as both low and high: 0.02 is stored in A and in B.
    if (s.adaptiveNormalizeOn)
        OSPAppendFilter(c, kAdaptiveNormalize, s.adaptiveNormalizeLevel, s.adaptiveNormalizeLevel);
    // Masks are 32-bit in an entry; the width's bits are carried over as they are.
    auto mask = [](const SIZE& size) { return static_cast<uint32_t>(size.cx); };
    // Appends with A at 0 and then sets the mask, so the width never passes through a double. A
    // width of -1 stays 0xFFFFFFFF, whereas converting a negative double to uint32_t is undefined.
    auto appendMasked = [&c](uint32_t type, uint32_t width, double b) {
        const int index = OSPAppendFilter(c, type, 0.0, b);
        c[static_cast<size_t>(index)].SetMask(width);
    };
    if (s.medianBlurOn)
        appendMasked(kMedianBlur, mask(s.medianBlurMask), 0.0);
    if (s.gaussBlurOn)
        appendMasked(kGaussBlur, mask(s.gaussBlurMask), 0.0);
    if (s.sharpenOn)
        appendMasked(kSharpen, mask(s.sharpenMask), s.sharpenValue);
    if (s.unsharpMaskOn)
        appendMasked(kUnsharpMask, mask(s.unsharpMask), s.unsharpAmount);
    if (s.fftDenoiseOn)
        OSPAppendFilter(c, kFftDenoise, s.fftDenoiseThreshold);
    if (s.clameOn)
        OSPAppendFilter(c, kClame, s.clameSigma, s.clameNoise);
    if (s.waveletDenoiseOn)
        OSPAppendFilter(c, kWaveletDenoise, s.waveletDenoiseThreshold);
    // The median switch adds its entry a second time, after the denoising filters, so it accounts
    // for two entries in the chain.
    if (s.medianBlurOn)
        appendMasked(kMedianBlur, mask(s.medianBlurMask), 0.0);
    // One entry carries both values, so either being non-zero is enough: brightness 10 with
    // contrast 0 is stored as 10 and 0.
    if (s.brightness != 0 || s.contrast != 0)
        OSPAppendFilter(c, kBrightnessContrast, s.brightness, s.contrast);
    // A gamma of 1 would leave the picture as it is and 0 counts as not set; neither gets an
    // entry.
    if (s.gamma != 0.0 && s.gamma != 1.0)
        OSPAppendFilter(c, kGamma, s.gamma);
    if (c.empty())
        c = MakeBuiltInChain(BuiltInChain::Fallback);
    return c;
}

CConfiguration::CConfiguration(const char* pluginName)
    : qm::plugin_frame::CConfiguration(Naming::Named, pluginName)
{
}

BOOL CConfiguration::Read(COSPBufferedFile& file)
{
    // Entries are appended below, so a chain from an earlier read has to go first.
    chain.clear();
    const Switches d;
    Switches& s = switches;
    ReadOr(file, s.sharpenOn, d.sharpenOn);
    ReadOr(file, s.sharpenMask, d.sharpenMask);
    ReadOr(file, s.sharpenValue, d.sharpenValue);
    ReadOr(file, s.medianBlurOn, d.medianBlurOn);
    ReadOr(file, s.medianBlurMask, d.medianBlurMask);
    ReadOr(file, s.normalizeOn, d.normalizeOn);
    ReadOr(file, s.adaptiveNormalizeOn, d.adaptiveNormalizeOn);
    ReadOr(file, s.adaptiveNormalizeLevel, d.adaptiveNormalizeLevel);
    ReadOr(file, s.gaussBlurOn, d.gaussBlurOn);
    ReadOr(file, s.gaussBlurMask, d.gaussBlurMask);
    ReadOr(file, s.unsharpMaskOn, d.unsharpMaskOn);
    ReadOr(file, s.unsharpMask, d.unsharpMask);
    ReadOr(file, s.unsharpAmount, d.unsharpAmount);
    ReadOr(file, s.fftDenoiseOn, d.fftDenoiseOn);
    ReadOr(file, s.fftDenoiseThreshold, d.fftDenoiseThreshold);
    ReadOr(file, s.clameOn, d.clameOn);
    ReadOr(file, s.clameSigma, d.clameSigma);
    ReadOr(file, s.clameNoise, d.clameNoise);
    ReadOr(file, s.waveletDenoiseOn, d.waveletDenoiseOn);
    ReadOr(file, s.waveletDenoiseThreshold, d.waveletDenoiseThreshold);
    ReadOr(file, s.brightness, d.brightness);
    ReadOr(file, s.contrast, d.contrast);
    ReadOr(file, s.gamma, d.gamma);
    ReadOr(file, s.reserved1, d.reserved1);
    ReadOr(file, s.reserved2, d.reserved2);
    ReadOr(file, s.reserved3, d.reserved3);

    unsigned int count = 0;
    ReadOr(file, count, 0u);
    // The count comes from the file: entries are taken one at a time, so a
    // count larger than the file holds costs nothing.
    for (unsigned int i = 0; i < count && file.IsOpenForReading(); ++i) {
        tagFilterEntry entry;
        // An entry cut short by the end of the file is dropped, while the whole ones before it
        // stay: a count of 5 with two and a half entries behind it gives a chain of 2.
        if (file.ReadBytes(&entry, sizeof entry) != static_cast<int>(sizeof entry))
            break;
        chain.push_back(entry);
    }
    // Also reached with a stored count of 0, so a chain saved empty comes back as the one the
    // switches give.
    if (chain.empty())
        chain = BuildFilterChainFromSwitches(s);
    ReadOr(file, invert, 0);
    return TRUE;
}

BOOL CConfiguration::Write(COSPBufferedFile& file)
{
    const Switches& s = switches;
    // The && chain writes from left to right and stops at the first failure, so the order here is
    // the file's layout and must match the reads above.
    if (!(file.Write(s.sharpenOn) && file.Write(s.sharpenMask) && file.Write(s.sharpenValue) &&
          file.Write(s.medianBlurOn) && file.Write(s.medianBlurMask) && file.Write(s.normalizeOn) &&
          file.Write(s.adaptiveNormalizeOn) && file.Write(s.adaptiveNormalizeLevel) && file.Write(s.gaussBlurOn) &&
          file.Write(s.gaussBlurMask) && file.Write(s.unsharpMaskOn) && file.Write(s.unsharpMask) &&
          file.Write(s.unsharpAmount) && file.Write(s.fftDenoiseOn) && file.Write(s.fftDenoiseThreshold) &&
          file.Write(s.clameOn) && file.Write(s.clameSigma) && file.Write(s.clameNoise) &&
          file.Write(s.waveletDenoiseOn) && file.Write(s.waveletDenoiseThreshold) && file.Write(s.brightness) &&
          file.Write(s.contrast) && file.Write(s.gamma) && file.Write(s.reserved1) && file.Write(s.reserved2) &&
          file.Write(s.reserved3)))
        return FALSE;
    // The count goes ahead of the entries because Read uses it to tell where they end and the
    // invert switch begins.
    if (!file.Write(static_cast<unsigned int>(chain.size())))
        return FALSE;
    for (const tagFilterEntry& entry : chain)
        if (file.WriteBytes(&entry, sizeof entry) != static_cast<int>(sizeof entry))
            return FALSE;
    return file.Write(invert);
}

}  // namespace orvane_general_enhancement
