// Held for the duration of every export that touches windows, resources or
// images: the plug-in's own resource table is current, so templates,
// bitmaps and strings come from the plug-in and not from the host, and the
// host's is current again on every way out.
#pragma once

#include "platform/resources.h"
#include "utility/module_state.h"

namespace qm::plugin_frame {

class ExportGuard {
public:
    // Inline so that ThisModuleResources is the plug-in's own.
    ExportGuard() : m_switch(qm::platform::ThisModuleResources()) {}
    ExportGuard(const ExportGuard&) = delete;
    ExportGuard& operator=(const ExportGuard&) = delete;

private:
    COSPResourceHandleSwitch m_switch;
};

}  // namespace qm::plugin_frame
