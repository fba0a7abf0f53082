/*
 * Builds the starting device mode for a printer from the defaults Qt reports, falling back to
 * Letter paper when the printer gives no valid page size.
 */
#include "printing/printer_qt.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

namespace qm::printing {

OPPDeviceMode DefaultDeviceMode(const QPrinterInfo& info)
{
    OPPDeviceMode mode;
    const QPageSize page = info.defaultPageSize().isValid() ? info.defaultPageSize() : QPageSize(QPageSize::Letter);
    mode.pageSizeId = static_cast<uint32_t>(page.id());
    const QSizeF mm = page.size(QPageSize::Millimeter);
    mode.pageWidthMm = mm.width();
    mode.pageHeightMm = mm.height();
    mode.orientation = 1;
    mode.copies = 1;
    // Long-side duplex is stored as 2 and short-side as 3; any other Qt mode, automatic included,
    // becomes 1.
    switch (info.defaultDuplexMode()) {
    case QPrinter::DuplexLongSide:
        mode.duplex = 2;
        break;
    case QPrinter::DuplexShortSide:
        mode.duplex = 3;
        break;
    default:
        mode.duplex = 1;
    }
    mode.color = info.defaultColorMode() == QPrinter::GrayScale ? 1 : 2;
    mode.resolution = 300;
    return mode;
}

}  // namespace qm::printing
