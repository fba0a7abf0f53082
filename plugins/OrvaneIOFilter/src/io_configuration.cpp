/*
 * Stores the filter's settings as one fixed sequence of values and restores them with a default
 * for each field that can't be read. Read and Write carry no field names, so both must list the
 * same fields in the same order and types. Read takes its fallbacks from Settings::Defaults and
 * replaces fields one by one, so one failed read doesn't discard the values already restored.
 */
#include "orvane_io_filter/io_configuration.h"

#include <cmath>
#include <limits>

namespace orvane_io_filter {

namespace {

template <typename T>
void ReadOr(COSPBufferedFile& file, T& value, const T& fallback)
{
    // The open test comes first, so a file not open for reading is never read and the field takes
    // its fallback.
    if (!file.IsOpenForReading() || !file.Read(value))
        value = fallback;
}

void ReadPair(COSPBufferedFile& file, SIZE& value, const SIZE& fallback)
{
    if (!file.IsOpenForReading() || !file.Read(value))
        value = fallback;
}

// Files come from other workstations; a value that is not a number would
// spread through every pixel.
template <typename T>
void ReadFinite(COSPBufferedFile& file, T& value, T fallback)
{
    ReadOr(file, value, fallback);
    // Runs after ReadOr because a read can succeed and still deliver a NaN or an infinity.
    if (!std::isfinite(value))
        value = fallback;
}

}  // namespace

Settings Settings::Defaults()
{
    Settings s;
    s.loadCount = 0;
    s.blackCompression = 3;
    s.whiteCompression = 0;
    // The mask sizes below are odd, so size / 2 is the exact middle tap: 21 / 2 = 10, with ten on
    // either side.
    s.operationSections = {15, 15};
    s.histogramFactor = 1.25f;
    s.definitionMask = {21, 21};
    s.definitionFactor = 15;
    s.noiseMask = {5, 5};
    s.gamma = 1.0;
    s.preprocessingGamma = 0.7;
    s.postSharpeningMask = {9, 9};
    s.postSharpeningFactor = 0;
    return s;
}

CConfiguration::CConfiguration(const char* pluginName)
    : qm::plugin_frame::CConfiguration(Naming::Named, pluginName)
{
}

BOOL CConfiguration::Read(COSPBufferedFile& file)
{
    const Settings d = Settings::Defaults();
    Settings& s = settings;
    // With no readable file the count falls back to 0 and leaves this method as 1.
    ReadOr(file, s.loadCount, d.loadCount);
    ReadOr(file, s.blackCompression, d.blackCompression);
    ReadOr(file, s.whiteCompression, d.whiteCompression);
    ReadPair(file, s.operationSections, d.operationSections);
    ReadFinite(file, s.histogramFactor, d.histogramFactor);
    ReadPair(file, s.definitionMask, d.definitionMask);
    ReadOr(file, s.definitionFactor, d.definitionFactor);
    ReadPair(file, s.noiseMask, d.noiseMask);
    ReadFinite(file, s.gamma, d.gamma);
    ReadFinite(file, s.preprocessingGamma, d.preprocessingGamma);
    ReadPair(file, s.postSharpeningMask, d.postSharpeningMask);
    ReadOr(file, s.postSharpeningFactor, d.postSharpeningFactor);
    // A damaged or foreign file may hold the largest count: it stays there.
    if (s.loadCount < std::numeric_limits<int32_t>::max())
        ++s.loadCount;
    // Reports success even when every field fell back to its default.
    return TRUE;
}

BOOL CConfiguration::Write(COSPBufferedFile& file)
{
    const Settings& s = settings;
    // The chain stops at the first failed write and returns false, leaving later fields unwritten.
    return file.Write(s.loadCount) && file.Write(s.blackCompression) && file.Write(s.whiteCompression) &&
           file.Write(s.operationSections) && file.Write(s.histogramFactor) && file.Write(s.definitionMask) &&
           file.Write(s.definitionFactor) && file.Write(s.noiseMask) && file.Write(s.gamma) &&
           file.Write(s.preprocessingGamma) && file.Write(s.postSharpeningMask) &&
           file.Write(s.postSharpeningFactor);
}

}  // namespace orvane_io_filter
