// Canalite's settings: one reserved 4-byte value in
// "<configuration>_Canalite_IADLL.DAT", kept so that the file is what other
// installations read and write.
#pragma once

#include <cstdint>

#include "plugin_frame/configuration.h"

namespace canalite {

class CConfiguration : public qm::plugin_frame::CConfiguration {
public:
    CConfiguration();

    BOOL Read(COSPBufferedFile& file) override;
    BOOL Write(COSPBufferedFile& file) override;

    int32_t reserved = 0;
};

}  // namespace canalite
