// The vendor filter's settings: ten 4-byte values in
// "<configuration>_Tintgeneral_IADLL.DAT", no DEFAULT file.
#pragma once

#include <cstdint>

#include "plugin_frame/configuration.h"
#include "tintfilter/vendor_sdk_iface.h"

namespace tintfilter {

struct VendorSettings {
    int32_t reserved = 0;
    int32_t panoLevel = 1;
    int32_t panoSharpen = 1;
    int32_t panoAccentuate = 1;
    int32_t ioLevel = 0;
    int32_t ioSharpen = 1;
    int32_t cephLevel = 8;
    int32_t cephSharpen = 1;
    int32_t stampNoteShown = 0;
    int32_t filterStamps = 0;

    FilterSettings Filter() const;
};

inline constexpr const char* kVendorSettingsFile = "Tintgeneral_IADLL.DAT";

class CConfiguration : public qm::plugin_frame::CConfiguration {
public:
    CConfiguration();

    BOOL Read(COSPBufferedFile& file) override;
    BOOL Write(COSPBufferedFile& file) override;

    VendorSettings settings;
};

}  // namespace tintfilter
