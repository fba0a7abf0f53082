// The printer device context: a QPrinter for a print queue (or a PDF file),
// with a painter on it while a document is open.
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include "dc_impl.h"

namespace qm::ui {

// documentOpen spans StartDoc to EndDoc or an abort, pageOpen spans StartPage to EndPage. The
// painter becomes active only with the first page, so an open document may have an idle painter.
// It is declared after the printer so that it is destroyed first, as a QPainter must not outlive
// its device.
struct PrinterTarget {
    QPrinter printer{QPrinter::HighResolution};
    QPainter painter;
    bool documentOpen = false;
    bool pageOpen = false;
    int pagesStarted = 0;

    ~PrinterTarget() { Abort(); }
    void Abort()
    {
        // Before the first page nothing has been painted, so there is no job to abort and no
        // output file to remove.
        if (documentOpen && painter.isActive()) {
            printer.abort();
            painter.end();
            // A PDF of an aborted document is not a print of it.
            if (!printer.outputFileName().isEmpty())
                QFile::remove(printer.outputFileName());
        }
        documentOpen = false;
        pageOpen = false;
    }
    // The printable area moved to the origin, because a painter on a QPrinter counts from the
    // corner of the printable area, not of the paper.
    QRect Area() const
    {
        const QRect page = printer.pageRect(QPrinter::DevicePixel).toAlignedRect();
        return QRect(0, 0, page.width(), page.height());
    }
};

}  // namespace qm::ui

void qm::platform::ui::ApplyPrinterSettings(QPrinter& printer, const OPPDeviceMode& mode)
{
    const auto id = static_cast<QPageSize::PageSizeId>(mode.pageSizeId);
    // The raw number is compared, so one beyond Qt's last size falls through to the millimetre
    // size. If that is out of bounds too, the printer keeps the page size it had.
    if (id != QPageSize::Custom && mode.pageSizeId <= QPageSize::LastPageSize)
        printer.setPageSize(QPageSize(id));
    else if (mode.pageWidthMm > 0 && mode.pageHeightMm > 0 && mode.pageWidthMm < 10000 && mode.pageHeightMm < 10000)
        printer.setPageSize(QPageSize(QSizeF(mode.pageWidthMm, mode.pageHeightMm), QPageSize::Millimeter));
    printer.setPageOrientation(mode.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Zero or absurd counts become one copy.
    printer.setCopyCount(mode.copies > 0 && mode.copies < 10000 ? static_cast<int>(mode.copies) : 1);
    printer.setDuplex(mode.duplex == 2   ? QPrinter::DuplexLongSide
                      : mode.duplex == 3 ? QPrinter::DuplexShortSide
                                         : QPrinter::DuplexNone);
    printer.setColorMode(mode.color == 1 ? QPrinter::GrayScale : QPrinter::Color);
    printer.setResolution(mode.resolution >= 72 && mode.resolution <= 2400 ? static_cast<int>(mode.resolution) : 300);
}

// Writes the same codes that ApplyPrinterSettings reads, so settings survive a round trip:
// orientation 2 is landscape, duplex 2 and 3 are the long and short side, color 1 is grey. Any
// other Qt duplex mode, automatic included, comes back as 1, one-sided.
OPPDeviceMode qm::platform::ui::PrinterSettingsOf(const QPrinter& printer)
{
    OPPDeviceMode mode;
    const QPageSize page = printer.pageLayout().pageSize();
    mode.pageSizeId = static_cast<uint32_t>(page.id());
    const QSizeF mm = page.size(QPageSize::Millimeter);
    mode.pageWidthMm = mm.width();
    mode.pageHeightMm = mm.height();
    mode.orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
    mode.copies = static_cast<uint32_t>(printer.copyCount() > 0 ? printer.copyCount() : 1);
    mode.duplex = printer.duplex() == QPrinter::DuplexLongSide    ? 2
                  : printer.duplex() == QPrinter::DuplexShortSide ? 3
                                                                 : 1;
    mode.color = printer.colorMode() == QPrinter::GrayScale ? 1 : 2;
    mode.resolution = static_cast<uint32_t>(printer.resolution());
    return mode;
}

// Null between pages as well as outside a document, so there is a painter only from StartPage to
// EndPage.
QPainter* CDC::Impl::PagePainter() const
{
    return printer && printer->pageOpen ? &printer->painter : nullptr;
}

QRect CDC::Impl::PrinterArea() const { return printer ? printer->Area() : QRect(); }

// With an output file the device name isn't looked up and a PDF is written. Otherwise the queue
// must be known to Qt, and an unknown one fails before this DC is touched.
BOOL CDC::CreatePrinterDC(LPCTSTR device, LPCTSTR output, const OPPDeviceMode* settings)
{
    auto target = std::make_shared<qm::ui::PrinterTarget>();
    const QString name = QString::fromUtf8(device);
    if (output && *output) {
        target->printer.setOutputFormat(QPrinter::PdfFormat);
        target->printer.setOutputFileName(QString::fromUtf8(output));
    } else {
        const QPrinterInfo info = QPrinterInfo::printerInfo(name);
        if (info.isNull())
            return FALSE;
        target->printer.setPrinterName(name);
    }
    target->printer.setResolution(300);
    // A structure of another size is ignored as a whole, which leaves the 300 dpi set above.
    if (settings && settings->size == OPPDeviceMode::kSize)
        qm::platform::ui::ApplyPrinterSettings(target->printer, *settings);
    // The DC is first set up as a memory DC and then stripped of its memory flag and bitmap. The
    // target is stored last, so a DC that failed on the way never reports itself as a printer.
    if (!CreateCompatibleDC(nullptr))
        return FALSE;
    m_impl->memory = false;
    m_impl->s.objects[qm::ui::kBitmap].reset();
    m_impl->ReleaseOwnBitmap();
    // Read after the settings are applied, since they may have changed the resolution.
    m_impl->dpi = target->printer.resolution();
    m_impl->printer = std::move(target);
    return TRUE;
}

BOOL CDC::IsPrinterDC() const { return m_impl->printer != nullptr; }

// Needs a printer DC, because the target is used without a test; IsPrinterDC tells. Sizes are in
// pixels at the current resolution.
int CDC::PrinterDeviceCaps(int index) const
{
    const qm::ui::PrinterTarget& t = *m_impl->printer;
    const int dpi = t.printer.resolution();
    const QRect paper = t.printer.paperRect(QPrinter::DevicePixel).toAlignedRect();
    const QRect page = t.printer.pageRect(QPrinter::DevicePixel).toAlignedRect();
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return dpi;
    case HORZRES: return page.width();
    case VERTRES: return page.height();
    case PHYSICALWIDTH: return paper.width();
    case PHYSICALHEIGHT: return paper.height();
    case PHYSICALOFFSETX: return page.left();
    case PHYSICALOFFSETY: return page.top();
    // Pixels to millimetres, with 25.4 mm to the inch scaled by ten to stay in integers: 2480
    // pixels at 300 dpi give 2480 * 254 / 3000, rounded to 210.
    case HORZSIZE: return MulDiv(page.width(), 254, dpi * 10);
    case VERTSIZE: return MulDiv(page.height(), 254, dpi * 10);
    case BITSPIXEL: return t.printer.colorMode() == QPrinter::GrayScale ? 8 : 24;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    default: return 0;
    }
}

// Only records the document. The painter starts with the first StartPage, so the name and output
// file set here are in place before printing begins.
int CDC::StartDoc(const DOCINFO* document)
{
    qm::ui::PrinterTarget* t = m_impl->printer.get();
    if (!t || t->documentOpen)
        return SP_ERROR;
    if (document && document->lpszDocName)
        t->printer.setDocName(QString::fromUtf8(document->lpszDocName));
    if (document && document->lpszOutput && *document->lpszOutput) {
        t->printer.setOutputFormat(QPrinter::PdfFormat);
        t->printer.setOutputFileName(QString::fromUtf8(document->lpszOutput));
    }
    t->pagesStarted = 0;
    t->pageOpen = false;
    t->documentOpen = true;
    return 1;
}

int CDC::StartDoc(LPCTSTR documentName)
{
    DOCINFO document;
    document.lpszDocName = documentName;
    return StartDoc(&document);
}

int CDC::StartPage()
{
    qm::ui::PrinterTarget* t = m_impl->printer.get();
    if (!t || !t->documentOpen || t->pageOpen)
        return SP_ERROR;
    // The painter starts the first page; every later page is a new one.
    if (t->pagesStarted == 0) {
        if (!t->painter.begin(&t->printer)) {
            // Without a painter there is nothing to go on with, so the document is closed and a
            // new StartDoc is possible. A failed newPage below leaves it open, and AbortDoc can
            // still end it.
            t->documentOpen = false;
            return SP_ERROR;
        }
    } else if (!t->printer.newPage()) {
        return SP_ERROR;
    }
    ++t->pagesStarted;
    t->pageOpen = true;
    m_impl->s.position = POINT{0, 0};
    return 1;
}

int CDC::EndPage()
{
    qm::ui::PrinterTarget* t = m_impl->printer.get();
    if (!t || !t->pageOpen)
        return SP_ERROR;
    // Only closes the page to drawing; the printer moves on when the next StartPage calls newPage
    // or EndDoc ends the painter.
    t->pageOpen = false;
    return 1;
}

int CDC::EndDoc()
{
    qm::ui::PrinterTarget* t = m_impl->printer.get();
    if (!t || !t->documentOpen)
        return SP_ERROR;
    // Cleared before the outcome is known, so the DC is ready for another StartDoc even when this
    // one fails.
    t->pageOpen = false;
    t->documentOpen = false;
    if (t->pagesStarted == 0)
        return SP_ERROR;  // a document without pages prints nothing
    return t->painter.end() ? 1 : SP_ERROR;
}

int CDC::AbortDoc()
{
    qm::ui::PrinterTarget* t = m_impl->printer.get();
    if (!t || !t->documentOpen)
        return SP_ERROR;
    t->Abort();
    return 1;
}
