// The intraoral filter's settings: a 72-byte headerless record in
// "<configuration>_<module name>_IADLL.DAT", so the endodontic edition (the
// same file under another name) keeps a file of its own.
#pragma once

#include <cstdint>

#include "platform/geometry.h"
#include "plugin_frame/configuration.h"

namespace orvane_io_filter {

struct Settings {
    int32_t loadCount = 0;
    int32_t blackCompression = 0;
    int32_t whiteCompression = 0;
    SIZE operationSections{0, 0};
    float histogramFactor = 0.0f;
    SIZE definitionMask{0, 0};
    int32_t definitionFactor = 0;
    SIZE noiseMask{0, 0};
    double gamma = 0.0;
    double preprocessingGamma = 0.0;
    SIZE postSharpeningMask{0, 0};
    int32_t postSharpeningFactor = 0;

    // The values a missing file, or the missing part of a short one, gives.
    static Settings Defaults();
};

// The record's length on disk.
inline constexpr int kSettingsFileBytes = 72;

class CConfiguration : public qm::plugin_frame::CConfiguration {
public:
    explicit CConfiguration(const char* pluginName);

    // Every value that cannot be read (or is not a finite number) takes its
    // default; then the load count goes up by one (none beyond the largest
    // 32-bit count). Always TRUE.
    BOOL Read(COSPBufferedFile& file) override;
    BOOL Write(COSPBufferedFile& file) override;

    Settings settings;
};

}  // namespace orvane_io_filter
