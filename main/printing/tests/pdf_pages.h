// What the page tests share: pages printed into PDF files through the
// printer device context (Letter, 300 dpi) and read back with poppler:
// pdftotext for the texts, pdfinfo for the pages, pdftoppm rasters for what
// is where.
#pragma once

#include <QImage>

#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "imaging/image.h"
#include "platform/ui/dc.h"
#include "platform/ui/ui_application.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"
#include "testsupport/shell.h"

namespace print_test {

inline std::string Output(const std::string& command) { return qm::test::Shell("(" + command + " 2>/dev/null)").output; }

inline bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

inline size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// What a pixel of the raster is, within the rounding of rasterising: Red,
// Green, Blue, White, blacK, Silver (the title box fill) or '?'.
inline char Colour(QRgb pixel)
{
    const struct {
        char name;
        int r, g, b;
    } known[] = {{'R', 255, 0, 0}, {'G', 0, 255, 0}, {'B', 0, 0, 255}, {'W', 255, 255, 255}, {'K', 0, 0, 0},
                 {'S', 192, 192, 192}};
    for (const auto& k : known)
        if (std::abs(qRed(pixel) - k.r) <= 8 && std::abs(qGreen(pixel) - k.g) <= 8 && std::abs(qBlue(pixel) - k.b) <= 8)
            return k.name;
    return '?';
}

// An image of three bands from top to bottom: red, green, blue rows (the
// first and last tenth red and blue).
inline std::unique_ptr<COIPImage> Bands(int width, int height, int dpi)
{
    auto image = std::make_unique<COIPImage>();
    EXPECT_TRUE(image->Create(static_cast<DWORD>(width), static_cast<DWORD>(height), dpi, dpi, 24));
    for (int y = 0; y < height; ++y) {
        const bool top = y < height / 10;
        const bool bottom = y >= height - height / 10;
        for (int x = 0; x < width; ++x)
            image->SetPixelRGB(static_cast<DWORD>(x), static_cast<DWORD>(y), top ? 255 : 0, !top && !bottom ? 255 : 0,
                               bottom ? 255 : 0);
    }
    return image;
}

class PdfPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        QM_REQUIRE_PEER(qm::test::HaveTool("pdftotext") && qm::test::HaveTool("pdfinfo") &&
                            qm::test::HaveTool("pdfimages") && qm::test::HaveTool("pdftoppm"),
                        "poppler-utils");
    }
    std::string NewPdf() { return (m_folder.path() / ("page" + std::to_string(++m_count) + ".pdf")).string(); }
    // One print of any page object into a new PDF; the result of Print.
    template <typename Page>
    BOOL Print(Page& page, std::string* pdf)
    {
        *pdf = NewPdf();
        OPPDeviceMode mode;
        CDC dc;
        EXPECT_TRUE(dc.CreateDC("WINSPOOL", "Any", pdf->c_str(), &mode));
        m_offsetX = dc.GetDeviceCaps(PHYSICALOFFSETX);
        m_offsetY = dc.GetDeviceCaps(PHYSICALOFFSETY);
        return page.Print(&dc, "QuillmossKRM");
    }
    static int Pages(const std::string& pdf)
    {
        const std::string info = Output("pdfinfo " + qm::test::Quote(pdf));
        const size_t at = info.find("Pages:");
        return at == std::string::npos ? 0 : std::stoi(info.substr(at + 6));
    }
    static std::string Text(const std::string& pdf, int pageNumber = 0)
    {
        const std::string range =
            pageNumber > 0 ? " -f " + std::to_string(pageNumber) + " -l " + std::to_string(pageNumber) : "";
        return Output("pdftotext -layout" + range + " " + qm::test::Quote(pdf) + " -");
    }
    QImage Raster(const std::string& pdf, int pageNumber = 1)
    {
        const std::string png = pdf + "-raster" + std::to_string(pageNumber);
        const std::string page = std::to_string(pageNumber);
        qm::test::Shell("pdftoppm -r 300 -png -singlefile -f " + page + " -l " + page + " " + qm::test::Quote(pdf) +
                        " " + qm::test::Quote(png));
        return QImage(QString::fromStdString(png + ".png"));
    }
    // The raster's pixel at a point of the printable area (device units).
    char At(const QImage& raster, int x, int y) const { return Colour(raster.pixel(x + m_offsetX, y + m_offsetY)); }
    qm::test::TempFolder m_folder{"qm-print-page"};
    int m_count = 0;
    int m_offsetX = 0;
    int m_offsetY = 0;
};

}  // namespace print_test
