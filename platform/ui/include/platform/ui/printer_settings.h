// The settings block of a printer (what a device mode is to a Windows
// driver): page size, orientation, copies, duplex, colour and resolution,
// handed from the printer set-up to the printer device context. A plain
// record of fixed layout, so that a copy is a copy of every setting.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

struct OPPDeviceMode {
    static constexpr uint32_t kSize = 48;
    uint32_t size = kSize;
    uint32_t pageSizeId = 0;  // QPageSize::PageSizeId
    double pageWidthMm = 0;   // the page's size, for sizes without an id
    double pageHeightMm = 0;
    uint32_t orientation = 1;  // DMORIENT_PORTRAIT 1, DMORIENT_LANDSCAPE 2
    uint32_t copies = 1;
    uint32_t duplex = 1;  // DMDUP_SIMPLEX 1, DMDUP_VERTICAL 2, DMDUP_HORIZONTAL 3
    uint32_t color = 2;   // DMCOLOR_MONOCHROME 1, DMCOLOR_COLOR 2
    uint32_t resolution = 300;  // dots per inch
    uint32_t reserved = 0;
};
static_assert(sizeof(OPPDeviceMode) == OPPDeviceMode::kSize);

class QPrinter;

namespace qm::platform::ui {

// The block put on a printer and read back from one (after its dialog).
void ApplyPrinterSettings(QPrinter& printer, const OPPDeviceMode& mode);
OPPDeviceMode PrinterSettingsOf(const QPrinter& printer);

}  // namespace qm::platform::ui

// The failure answer of the printing calls.
constexpr int SP_ERROR = -1;

// StartDoc's document: its name, and the file a PDF of it goes to instead of
// the printer (null: the printer).
struct DOCINFO {
    int cbSize = sizeof(DOCINFO);
    LPCTSTR lpszDocName = nullptr;
    LPCTSTR lpszOutput = nullptr;
    LPCTSTR lpszDatatype = nullptr;
    DWORD fwType = 0;
};
