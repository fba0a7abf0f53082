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

void ApplyDeviceMode(QPrinter& printer, const OPPDeviceMode& mode)
{
    const auto id = static_cast<QPageSize::PageSizeId>(mode.pageSizeId);
    if (id != QPageSize::Custom && mode.pageSizeId <= QPageSize::LastPageSize)
        printer.setPageSize(QPageSize(id));
    else if (mode.pageWidthMm > 0 && mode.pageHeightMm > 0)
        printer.setPageSize(QPageSize(QSizeF(mode.pageWidthMm, mode.pageHeightMm), QPageSize::Millimeter));
    printer.setPageOrientation(mode.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setCopyCount(mode.copies > 0 && mode.copies < 10000 ? static_cast<int>(mode.copies) : 1);
    printer.setDuplex(mode.duplex == 2 ? QPrinter::DuplexLongSide
                      : mode.duplex == 3 ? QPrinter::DuplexShortSide
                                         : QPrinter::DuplexNone);
    printer.setColorMode(mode.color == 1 ? QPrinter::GrayScale : QPrinter::Color);
    if (mode.resolution >= 72 && mode.resolution <= 2400)
        printer.setResolution(static_cast<int>(mode.resolution));
}

OPPDeviceMode DeviceModeOf(const QPrinter& printer)
{
    OPPDeviceMode mode;
    const QPageSize page = printer.pageLayout().pageSize();
    mode.pageSizeId = static_cast<uint32_t>(page.id());
    const QSizeF mm = page.size(QPageSize::Millimeter);
    mode.pageWidthMm = mm.width();
    mode.pageHeightMm = mm.height();
    mode.orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
    mode.copies = static_cast<uint32_t>(printer.copyCount() > 0 ? printer.copyCount() : 1);
    mode.duplex = printer.duplex() == QPrinter::DuplexLongSide ? 2 : printer.duplex() == QPrinter::DuplexShortSide ? 3 : 1;
    mode.color = printer.colorMode() == QPrinter::GrayScale ? 1 : 2;
    mode.resolution = static_cast<uint32_t>(printer.resolution());
    return mode;
}

}  // namespace qm::printing
