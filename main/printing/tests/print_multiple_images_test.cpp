// The pages of several images and the contact sheet, printed into PDF files
// and read back with poppler.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pdf_pages.h"
#include "printing/print_contact_sheet.h"
#include "platform/ui/gdi_bitmap.h"
#include "printing/print_multiple_images.h"
#include "utility/last_error.h"

namespace print_multiple_images_test {
namespace {

using namespace print_test;

// The caller owns the image. The tests hand its raw pointer to the pages, often the same pointer
// for several entries, so the returned unique_ptr has to outlive the pages that print it.
std::unique_ptr<COIPImage> Solid(int width, int height, int r, int g, int b)
{
    auto image = std::make_unique<COIPImage>();
    // EXPECT rather than ASSERT, since a fatal gtest assertion returns without a value and so
    // compiles only in a void function.
    EXPECT_TRUE(image->Create(static_cast<DWORD>(width), static_cast<DWORD>(height), 72, 72, 24));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image->SetPixelRGB(static_cast<DWORD>(x), static_cast<DWORD>(y), r, g, b);
    return image;
}

// The two fixtures add nothing to PdfPages. TEST_F takes the class name as the suite name, so each
// kind of page gets tests that can be listed and filtered on their own.
class MultipleImagesPage : public PdfPages {};
class ContactSheetPage : public PdfPages {};

// Runs one page object per table row. 7 images at 3 per page give 3 pages with 1 image on the
// last, 0 per page counts as 1, and no images at all still give one page, without cells.
TEST_F(MultipleImagesPage, PagesFollowTheImagesPerPage)
{
    struct Case {
        int images;
        unsigned long perPage;
        int pages;
        int lastPageCells;
        // What the IMAGECOUNT tag has to turn into: the singular for 1, and a bracketed text of
        // its own for 0.
        const char* count;
    } cases[] = {{7, 3, 3, 1, "7 Images"}, {7, 0, 7, 1, "7 Images"}, {6, 3, 2, 3, "6 Images"},
                 {1, 4, 1, 1, "1 Image"},  {0, 3, 1, 0, "<No Images>"}};
    auto image = Solid(40, 30, 255, 0, 0);
    for (const Case& c : cases) {
        COPPPrintMultipleImages page;
        page.SetTitleLeft("Several");
        page.SetTitleRight("<PAGEOFPAGE>");
        page.SetSubtitleLeft("<IMAGECOUNT>");
        page.SetImagesPerPage(c.perPage);
        page.AddTaggedText("Patient Name", "Doe^Jane");
        for (int i = 0; i < c.images; ++i)
            page.AddImage(image.get(), ("Caption-" + std::to_string(i)).c_str(), FALSE);
        std::string pdf;
        // The same object prints for real on the next line, so a refused print must leave it fit
        // for use.
        ASSERT_TRUE(page.Print(nullptr, "x") == FALSE);  // no context
        ASSERT_TRUE(Print(page, &pdf)) << OSPLastError.GetString();
        // Fatal, because the loop below reads the text of each expected page.
        ASSERT_EQ(Pages(pdf), c.pages) << c.images << " " << c.perPage;
        EXPECT_EQ(page.GetPageCount(), static_cast<unsigned long>(c.pages));
        EXPECT_FALSE(page.IsDocumentStarted());  // every print ends its document
        // Mirrors the rule that 0 means one image per page, and keeps the division below from
        // dividing by zero.
        const unsigned long perPage = c.perPage == 0 ? 1 : c.perPage;
        for (int p = 1; p <= c.pages; ++p) {
            const std::string text = Text(pdf, p);
            EXPECT_TRUE(Has(text, "Page " + std::to_string(p) + " of " + std::to_string(c.pages))) << text;
            EXPECT_TRUE(Has(text, c.count)) << text;
            EXPECT_TRUE(Has(text, "Doe^Jane")) << text;  // the page rows repeat on every page
            // Comparing two truth values checks both that a caption is on its own page and that it
            // is missing from the others. At 3 per page, image 5 gives 5 / 3 = 1 and belongs to p
            // - 1 = 1, page 2. The newline or space after the number keeps Caption-1 from matching
            // a longer number such as Caption-10.
            for (int i = 0; i < c.images; ++i)
                EXPECT_EQ(Has(text, "Caption-" + std::to_string(i) + "\n") ||
                              Has(text, "Caption-" + std::to_string(i) + " "),
                          static_cast<unsigned long>(i) / perPage == static_cast<unsigned long>(p - 1))
                    << "image " << i << " page " << p << "\n"
                    << text;
        }
        // The last page's cells share the whole image area.
        const auto& cells = page.GetLastPageCells();
        ASSERT_EQ(cells.GetSize(), c.lastPageCells);
        // The row without images has no first or last cell to index.
        if (c.lastPageCells > 0) {
            EXPECT_EQ(cells[0].top, page.GetImageArea().top);
            // The area's height need not divide evenly by the number of cells, so the last bottom
            // edge may miss the area's by one unit per cell: up to 3 units for 3 cells.
            EXPECT_NEAR(cells[cells.GetSize() - 1].bottom, page.GetImageArea().bottom, c.lastPageCells);
        }
    }
}

// Checks the inside of a cell in two ways: the order and the cutting of the texts from the PDF's
// text, and the place of the image from the colours of the rendered page.
TEST_F(MultipleImagesPage, ImageOnTheLeftListsOnTheRightCutAtTheCell)
{
    COPPPrintMultipleImages page;
    // Two images at two per page fill a single page, so the cells of the last page are all the
    // cells there are.
    page.SetImagesPerPage(2);
    auto red = Solid(100, 100, 255, 0, 0);
    auto blue = Solid(100, 100, 0, 0, 255);
    // The returned entry is the handle that ties the tagged rows below to this image. The second
    // image gets none, so its cell holds only a caption.
    COPPPrintMultipleImagesImageEntry* first =
        page.AddImage(red.get(), "A caption long enough to wrap over several lines of the narrow text part of the "
                                 "cell, pushing both lists of this image further down the cell",
                      FALSE);
    page.AddImageTaggedText(first, "Study Date", "2026/12/17 10:00");
    page.AddImageTaggedText2(first, "Body Part", "JAW");
    // Far more rows than half a page can hold, so that the second list has to run into the bottom
    // of its cell.
    for (int i = 0; i < 300; ++i)
        page.AddImageTaggedText2(first, ("Row-" + std::to_string(i)).c_str(), "value");
    page.AddImage(blue.get(), "Second", FALSE);
    std::string pdf;
    ASSERT_TRUE(Print(page, &pdf));
    const std::string text = Text(pdf);
    // The caption comes first, then list 1, then list 2.
    const size_t caption = text.find("A caption");
    const size_t list1 = text.find("Study Date");
    const size_t list2 = text.find("Body Part");
    // npos is the largest size_t, so without these checks a missing second list would still
    // satisfy the comparison list1 < list2.
    ASSERT_NE(caption, std::string::npos) << text;
    ASSERT_NE(list1, std::string::npos) << text;
    ASSERT_NE(list2, std::string::npos) << text;
    EXPECT_LT(caption, list1);
    EXPECT_LT(list1, list2);
    // Shows that the second list was begun at all. Without it the absence of Row-299 would prove
    // nothing.
    EXPECT_TRUE(Has(text, "Row-0"));
    EXPECT_FALSE(Has(text, "Row-299")) << "the rows that no longer fit are cut";

    const QImage raster = Raster(pdf);
    ASSERT_FALSE(raster.isNull());
    const auto& cells = page.GetLastPageCells();
    ASSERT_EQ(cells.GetSize(), 2);
    const struct {
        CRect cell;
        char colour;
    } expected[] = {{cells[0], 'R'}, {cells[1], 'B'}};
    for (const auto& e : expected) {
        // The image part is the left 60 percent of the cell. A cell from 100 to 1100 has its image
        // part end at 700, so the probes fall at x = 400, the middle of the image part, and x =
        // 760, inside the text part.
        const int imagePartRight = e.cell.left + e.cell.Width() * 60 / 100;
        const int middleY = (e.cell.top + e.cell.bottom) / 2;
        EXPECT_EQ(At(raster, (e.cell.left + imagePartRight) / 2, middleY), e.colour);
        EXPECT_NE(At(raster, imagePartRight + 60, middleY), e.colour);  // the text part holds no image
    }
}

// Margins that leave too little height must make the print fail with its message, write no page
// and leave no document open.
TEST_F(MultipleImagesPage, FailuresPrintNothing)
{
    COPPPrintMultipleImages page;
    auto image = Solid(10, 10, 255, 0, 0);
    page.AddImage(image.get(), "x", FALSE);
    // Together the margins take 10.1 inches, which leaves 0.9 inch of an 11 inch high sheet.
    page.SetTopMargin(5.0);
    page.SetBottomMargin(5.1);  // 0.9 inch at 85 percent
    std::string pdf;
    // The error text is shared by the whole program, so it is emptied first. Otherwise a message
    // from an earlier print could satisfy the comparison below.
    OSPLastError = "";
    EXPECT_FALSE(Print(page, &pdf));
    EXPECT_STREQ(OSPLastError.GetString(), "Image could not fit on the page!");
    EXPECT_EQ(Pages(pdf), 0);
    EXPECT_FALSE(page.IsDocumentStarted());
}

// However many images are added, from 0 to 30, the sheet stays a single page that carries each
// caption and the patient row.
TEST_F(ContactSheetPage, AllImagesOnOnePage)
{
    struct Case {
        int images;
        const char* count;
    } cases[] = {{0, "<No Images>"}, {1, "1 Image"}, {5, "5 Images"}, {30, "30 Images"}};
    auto image = Solid(60, 40, 0, 255, 0);
    for (const Case& c : cases) {
        COPPPrintContactSheet page;
        page.SetTitleLeft("Sheet");
        // The tags must come out as plain text, character for character, which the text check
        // below relies on.
        page.SetFooterLeft("<PAGEOFPAGE> <PAGE>");  // no page tags on a contact sheet
        page.AddTaggedText("Patient ID", "PID-7");
        for (int i = 0; i < c.images; ++i)
            page.AddImage(image.get(), ("IMG" + std::to_string(i)).c_str(), FALSE);
        std::string pdf;
        ASSERT_TRUE(Print(page, &pdf)) << OSPLastError.GetString();
        EXPECT_EQ(Pages(pdf), 1) << c.images;
        const std::string text = Text(pdf);
        EXPECT_TRUE(Has(text, c.count)) << text;  // the subtitle's default
        EXPECT_TRUE(Has(text, "<PAGEOFPAGE> <PAGE>")) << text;
        EXPECT_TRUE(Has(text, "PID-7")) << text;
        for (int i = 0; i < c.images; ++i)
            EXPECT_TRUE(Has(text, "IMG" + std::to_string(i))) << i << "\n" << text;
        // The grid counts one cell per image, so 5 images give 5 cells and an empty sheet gives 0.
        EXPECT_EQ(page.GetGrid().GetCellCount(), c.images);
        // A single image takes the whole image area, with no gap around its cell.
        if (c.images == 1) {
            EXPECT_EQ(page.GetGrid().GetCell(0), page.GetImageArea());
        }
    }
}

// Looks at the colour in the middle of each cell. Reversed entries would read R, B, G, R and fail
// at the second cell.
TEST_F(ContactSheetPage, ImagesInTheirCellsInEntryOrder)
{
    COPPPrintContactSheet page;
    auto red = Solid(50, 50, 255, 0, 0);
    auto green = Solid(50, 50, 0, 255, 0);
    auto blue = Solid(50, 50, 0, 0, 255);
    // Red is entered twice through the same pointer, so an image may appear in more than one
    // entry.
    COIPImage* order[] = {red.get(), green.get(), blue.get(), red.get()};
    for (COIPImage* image : order)
        page.AddImage(image, "", FALSE);
    std::string pdf;
    ASSERT_TRUE(Print(page, &pdf));
    const QImage raster = Raster(pdf);
    ASSERT_FALSE(raster.isNull());
    const char expected[] = {'R', 'G', 'B', 'R'};
    for (int i = 0; i < 4; ++i) {
        const CRect cell = page.GetGrid().GetCell(i);
        // An empty rectangle still has a centre point, so the cell must be shown to have a size
        // before its centre means anything.
        ASSERT_FALSE(cell.IsRectEmpty());
        EXPECT_EQ(At(raster, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2), expected[i]) << i;
        EXPECT_TRUE(page.GetImageArea().PtInRect(cell.CenterPoint())) << i;
    }
}

// Sizes are in tenths of a point: a short caption keeps 80, which is 8 points, while one that
// cannot fit stops at 30, the lower limit of 3 points.
TEST_F(ContactSheetPage, WideCaptionsShrinkTheirFontDownToThreePoints)
{
    struct Case {
        const char* caption;
        int size;
    } cases[] = {{"Short", 80},
                 {"A caption far wider than any cell of a grid of twelve thumbnails on one Letter page, "
                  "even at the smallest size the caption font may take",
                  30}};
    auto image = Solid(20, 20, 0, 0, 255);
    for (const Case& c : cases) {
        COPPPrintContactSheet page;
        for (int i = 0; i < 12; ++i)
            page.AddImage(image.get(), c.caption, FALSE);
        std::string pdf;
        ASSERT_TRUE(Print(page, &pdf));
        // Read after Print, when the font has been fitted to the cells of this sheet.
        EXPECT_EQ(page.GetFontSize(COPPPrintContactSheet::kCaptionFont), c.size) << c.caption;
    }
}

// Smooth ramps, across in red and down in green (in the palette's entries
// for 8 bits), so that the page's JPEG coding changes them little while an
// image upside down, mirrored or in the wrong colours changes them much.
std::unique_ptr<COIPImage> Ramps(int width, int height, int bits, bool flipped, int seed)
{
    auto image = std::make_unique<COIPImage>();
    EXPECT_TRUE(image->Create(static_cast<DWORD>(width), static_cast<DWORD>(height), 300, 300,
                              static_cast<DWORD>(bits)));
    if (bits == 8) {
        // RGBQUAD lists blue, green, red and a reserved byte. Index 200 with seed 3 therefore
        // shows as red 200, green 55 and blue 120, so a higher index means more red and less
        // green.
        RGBQUAD* palette = new RGBQUAD[256];
        for (int i = 0; i < 256; ++i)
            palette[i] = RGBQUAD{static_cast<BYTE>(seed * 40), static_cast<BYTE>(255 - i), static_cast<BYTE>(i), 0};
        image->SetPalette(256, palette);
        image->UpdateColorTable();
    }
    // y counts rows in the buffer and shown counts rows from the top of the picture. In an
    // unflipped image of 1200 rows, buffer row 0 is shown row 1199, the bottom one.
    for (int y = 0; y < height; ++y) {
        // Buffer rows go from the bottom up, or from the top down when flipped.
        const int shown = flipped ? y : height - 1 - y;
        BYTE* row = image->GetBufferRow(static_cast<DWORD>(y));
        for (int x = 0; x < width; ++x) {
            if (bits == 8) {
                // The index only grows from left to right, so the upper half is halved to make top
                // and bottom differ. At width 640, x = 320 gives 127 in the lower half and 63 in
                // the upper.
                row[x] = static_cast<BYTE>(x * 255 / width);
                if (shown < height / 2)
                    row[x] = static_cast<BYTE>(row[x] / 2);
                continue;
            }
            // The bytes of a 24 bit pixel are blue, green, red. The constant blue tells the images
            // apart, and seeds up to 6 keep seed * 40 within a byte.
            row[3 * x] = static_cast<BYTE>(seed * 40);
            row[3 * x + 1] = static_cast<BYTE>(shown * 255 / height);
            row[3 * x + 2] = static_cast<BYTE>(x * 255 / width);
        }
    }
    // Must agree with the row order chosen above. Flipped and unflipped images then show the same
    // upright ramps, and only their storage differs.
    image->SetFlipped(flipped);
    return image;
}

// The mean difference of the two pictures' channels.
double MeanDifference(const QImage& a, const QImage& b)
{
    // The result lies between 0 and 255: pictures that differ by 3 in red alone give 1. The loops
    // follow the size of a, so b must have the same size.
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

// The image as its own drawing shows it at a size: stretched by the image
// library onto a memory context, as on screen.
QImage DrawnAt(const COIPImage& image, int width, int height)
{
    CDC memory;
    EXPECT_TRUE(memory.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    EXPECT_TRUE(bitmap.CreateCompatibleBitmap(&memory, width, height));
    CBitmap* previous = memory.SelectObject(&bitmap);
    // Asks for stretching that drops surplus rows and columns instead of blending them.
    memory.SetStretchBltMode(COLORONCOLOR);
    image.StretchDIBits(&memory, 0, 0, width, height, 0, 0, static_cast<int>(image.GetWidth()),
                        static_cast<int>(image.GetHeight()));
    QImage out(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // COLORREF and QRgb keep red and blue in opposite places, so the colour is taken apart
            // and rebuilt channel by channel.
            const COLORREF c = memory.GetPixel(x, y);
            out.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    // The bitmap is destroyed before the context, being declared after it, so it must be
    // deselected first.
    memory.SelectObject(previous);
    return out;
}

// Every page of a job carries each of its images at the size it is printed
// at, with the pixels the image's own drawing gives at that size (within the
// page's JPEG coding): colour and palette images, upright and flipped,
// larger and smaller than their cells.
TEST_F(MultipleImagesPage, EveryPageCarriesItsImagesAsTheirOwnDrawingAtThePrintedSize)
{
    // The seeds 1 to 5 give each image its own blue, so images printed in the wrong order would
    // not match.
    std::vector<std::unique_ptr<COIPImage>> images;
    images.push_back(Ramps(1600, 1200, 24, false, 1));
    images.push_back(Ramps(300, 420, 24, true, 2));
    images.push_back(Ramps(640, 480, 8, false, 3));
    images.push_back(Ramps(250, 170, 8, true, 4));
    images.push_back(Ramps(900, 500, 24, false, 5));
    COPPPrintMultipleImages page;
    page.SetImagesPerPage(2);
    for (size_t i = 0; i < images.size(); ++i)
        page.AddImage(images[i].get(), ("Image " + std::to_string(i + 1)).c_str(), FALSE);
    std::string pdf;
    ASSERT_TRUE(Print(page, &pdf)) << OSPLastError.GetString();
    ASSERT_EQ(Pages(pdf), 3);

    // page num type width height color comp bpc enc interp object ID x-ppi y-ppi ...
    const std::string list = Output("pdfimages -list " + qm::test::Quote(pdf));
    std::istringstream lines(list);
    std::string line;
    // The first two lines of the listing are the column titles and a rule of dashes.
    std::getline(lines, line);
    std::getline(lines, line);
    struct Embedded {
        int page;
        int width;
        int height;
    };
    std::vector<Embedded> embedded;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string type;
        Embedded e{};
        int number = 0;
        // Keeps only rows of type image, so that other entries such as masks are not counted. The
        // number column is read just to reach the type.
        if (fields >> e.page >> number >> type >> e.width >> e.height && type == "image")
            embedded.push_back(e);
    }
    // Each image must be embedded exactly once. The loop below also relies on this count when it
    // indexes both lists with i.
    ASSERT_EQ(embedded.size(), images.size()) << list;
    const std::string prefix = pdf + "-image";
    qm::test::Shell("pdfimages -png " + qm::test::Quote(pdf) + " " + qm::test::Quote(prefix));
    for (size_t i = 0; i < images.size(); ++i) {
        // With two images per page, i = 4 gives 4 / 2 + 1 = 3, the last page.
        EXPECT_EQ(embedded[i].page, static_cast<int>(i / 2 + 1)) << list;
        char name[32];
        // pdfimages numbers its files from 000, so image 4 is read from the name ending in
        // -004.png.
        std::snprintf(name, sizeof name, "-%03zu.png", i);
        // Converting a null image gives a null image, so a file that could not be read is still
        // caught by the next check.
        const QImage printed = QImage(QString::fromStdString(prefix + name)).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(printed.isNull()) << i;
        // Drawn at the size of the embedded picture, so that the two can be compared pixel by
        // pixel.
        const QImage expected = DrawnAt(*images[i], printed.width(), printed.height());
        EXPECT_LT(MeanDifference(printed, expected), 1.5) << "image " << i;
        // Proves that the measure notices an image upside down. Mirroring the green ramp changes
        // it by about 127 on average, or 42 over three channels. In a palette image the halved
        // indices swap places, which shifts red and green by about 64 each and again gives about
        // 42.
        EXPECT_GT(MeanDifference(printed, expected.mirrored(false, true)), 20) << "image " << i;
    }
    // The large picture goes onto the page at the size it prints at.
    EXPECT_LT(embedded[0].width, 1600) << list;
}

}  // namespace
}  // namespace print_multiple_images_test
