// The single image page printed into PDF files through the printer device
// context (Letter, 300 dpi) and read back with poppler: pdftotext for the
// texts, pdfinfo for the pages, pdfimages for the image's resolution and
// pdftoppm rasters for what is where.
#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <sstream>
#include <vector>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "imaging/image.h"
#include "platform/dib_section.h"
#include "platform/ui/dc.h"
#include "platform/ui/gdi_bitmap.h"
#include "platform/ui/ui_application.h"
#include "pdf_pages.h"
#include "printing/print_image.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"
#include "testsupport/shell.h"
#include "utility/last_error.h"

namespace print_image_test {
namespace {

using namespace print_test;

// Prints single image pages into PDFs and compares the rectangles the page object reports
// afterwards with the colours found there in a 300 dpi raster. Printer and raster have the same
// resolution, so one device unit is one pixel; Print stores the offsets of the printable area and
// At adds them, which is why At belongs after a Print. The test images have a red top tenth, a
// green middle and a blue bottom tenth, so a colour tells which part of the image lies at a point.
// Reasons for a failed print are read from the global OSPLastError.
class PrintImagePage : public PdfPages {};

TEST(PrintImageSettings, ClampsAndNormalises)
{
    COPPPrintImage page;
    struct Percent {
        // Values outside 25 to 90 go to the nearer limit: 10 becomes 25 and 95 becomes 90, while
        // the limits themselves are kept.
        uint32_t given, stored;
    } percents[] = {{10, 25}, {25, 25}, {50, 50}, {90, 90}, {95, 90}};
    for (const Percent& c : percents) {
        page.SetImageAreaPercent(c.given);
        EXPECT_EQ(page.GetImageAreaPercent(), c.stored) << c.given;
    }
    struct Alignment {
        // The bits form two groups, 1, 2, 4 and 8, 16, 32, and one of each is stored. An empty
        // group gets its highest bit, two bits in a group leave the lower one, and other bits are
        // dropped. So 8 + 16 has nothing in the first group, giving 4, and keeps 8 in the second:
        // 12.
        uint32_t given, stored;
    } alignments[] = {{0, 4 + 32}, {3, 1 + 32}, {2 + 16, 2 + 16}, {8 + 16, 4 + 8}, {0x100 | 1, 1 + 32}, {36, 36}};
    for (const Alignment& c : alignments) {
        page.SetImageAlignment(c.given);
        EXPECT_EQ(page.GetImageAlignment(), c.stored) << c.given;
    }
    page.SetImageAreaPercent(80);
    page.SetImageAlignment(2 + 16);
    page.Reset();
    EXPECT_EQ(page.GetImageAreaPercent(), 50u);
    EXPECT_EQ(page.GetImageAlignment(), 2u + 16u);  // the alignment outlives a reset
}

TEST_F(PrintImagePage, TextsRowsAndTags)
{
    COPPPrintImage page;
    page.SetTitleLeft("Doe, Jane");
    page.SetTitleRight("Bitewing Series");
    // The literal holds a backslash and an n as two characters, not a newline; the page makes the
    // line break from them.
    page.SetComment("First\\nSecond");
    // The tag is replaced by a sentence on the image's size: "Image printed to ..." for a fitted
    // image, "Image printed real size" in scale mode 1.
    page.SetFooterCenter("<IMAGEMAG>");
    page.SetFooterRight("<PAGE> %s %n");  // patient texts are never formats
    page.AddTaggedText("Patient ID:", "PID-0042", 0);
    page.AddTaggedText("Study Date:", "2026/12/17", 0);
    auto image = Bands(300, 200, 150);
    // The page gets a bare pointer and the test keeps ownership, so the image has to live until
    // Print is done.
    page.SetImage(image.get());
    std::string pdf;
    ASSERT_TRUE(Print(page, &pdf)) << OSPLastError.GetString();
    EXPECT_EQ(Pages(pdf), 1);
    const std::string text = Text(pdf);
    char today[32];
    // Neither the "Printed" date nor "Page 1 of 1" is set by a call above; the page supplies both
    // by itself, the date in local time.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(today, sizeof today, "Printed %Y/%m/%d", &local);
    for (const std::string& expected : std::vector<std::string>{"Doe, Jane", "Bitewing Series", "Patient ID:", "PID-0042", "Study Date:",
                                 "2026/12/17", "Page 1 of 1", "Image printed to ", "Page #1 %s %n", today})
        EXPECT_TRUE(Has(text, expected)) << expected << "\n" << text;
    // The backslash-n split the comment over two lines.
    const size_t first = text.find("First");
    // Needed before the substr below, which throws when its start is npos.
    ASSERT_NE(first, std::string::npos) << text;
    const size_t second = text.find("Second", first);
    ASSERT_NE(second, std::string::npos) << text;
    EXPECT_NE(text.substr(first, second - first).find('\n'), std::string::npos) << text;
}

TEST_F(PrintImagePage, ContinuationRowsGoOnFurtherPages)
{
    struct Case {
        int rows;
        // 0 stands for "more than two": the exact number for 400 rows depends on how many fit on a
        // page.
        int pages;
    } cases[] = {{0, 1}, {3, 2}, {400, 0}};
    for (const Case& c : cases) {
        COPPPrintImage page;
        page.SetTitleLeft("Continued");
        page.AddTaggedText("Main row", "on the image page", 0);
        // The last argument sorts the rows: 0 puts a row on the image page, 1 on the continuation
        // pages, even when the image page has room left.
        for (int i = 0; i < c.rows; ++i)
            page.AddTaggedText(("Extra " + std::to_string(i)).c_str(), "continued value", 1);
        std::string pdf;
        ASSERT_TRUE(Print(page, &pdf));
        const int pages = Pages(pdf);
        if (c.pages > 0)
            EXPECT_EQ(pages, c.pages) << c.rows;
        else
            EXPECT_GT(pages, 2) << c.rows;
        // After a print the count and the current number both stand at the last page.
        EXPECT_EQ(page.GetPageCount(), static_cast<unsigned long>(pages)) << c.rows;
        EXPECT_EQ(page.GetPageNumber(), static_cast<unsigned long>(pages)) << c.rows;
        const std::string first = Text(pdf, 1);
        // The total is already on the first page, so the page has to work out the continuation
        // pages before it prints anything.
        EXPECT_TRUE(Has(first, "Page 1 of " + std::to_string(pages))) << first;
        EXPECT_TRUE(Has(first, "Main row"));
        EXPECT_FALSE(Has(first, "Extra 0"));
        if (c.rows > 0) {
            const std::string second = Text(pdf, 2);
            EXPECT_TRUE(Has(second, "Continued")) << second;  // the title box repeats
            EXPECT_TRUE(Has(second, "Extra 0")) << second;
            EXPECT_FALSE(Has(second, "Main row"));
            // The last row belongs on the last page: for 400 rows that is "Extra 399".
            EXPECT_TRUE(Has(Text(pdf, pages), "Extra " + std::to_string(c.rows - 1)));
        }
    }
}

TEST_F(PrintImagePage, RealSizeKeepsTheResolution)
{
    COPPPrintImage page;
    // Mode 1 prints at the image's own resolution: 300 pixels at 300 dpi make one inch, or 300
    // device units.
    page.SetScaleMode(1);
    page.SetFooterLeft("<IMAGEMAG>");
    auto image = Bands(300, 300, 300);
    page.SetImage(image.get());
    std::string pdf;
    ASSERT_TRUE(Print(page, &pdf));
    EXPECT_TRUE(Has(Text(pdf), "Image printed real size"));
    // page num  type width height color comp bpc enc interp object ID x-ppi y-ppi ...
    const std::string list = Output("pdfimages -list " + qm::test::Quote(pdf));
    std::istringstream lines(list);
    std::string line;
    // pdfimages prints a heading and a row of dashes first, so the third line read is the first
    // image.
    std::getline(lines, line);
    std::getline(lines, line);
    std::getline(lines, line);
    std::istringstream fields(line);
    // Counted from 0, width and height are fields 3 and 4. "object ID" fills two fields, 10 and
    // 11, which puts the two resolutions at 12 and 13. With no image listed the fields stay empty
    // and the checks fail.
    std::string field[14];
    for (std::string& f : field)
        fields >> f;
    EXPECT_EQ(field[3], "300") << list;
    EXPECT_EQ(field[4], "300") << list;
    EXPECT_EQ(field[12], "300") << list;
    EXPECT_EQ(field[13], "300") << list;

    // On the page: one inch square, centred in the image area.
    const QImage raster = Raster(pdf);
    ASSERT_FALSE(raster.isNull());
    const CRect area = page.GetImageArea();
    // The bounds start inside out, so the first coloured pixel sets all four. If there is none,
    // the width comes out negative and the size checks fail.
    int left = raster.width(), right = -1, top = raster.height(), bottom = -1;
    for (int y = 0; y < raster.height(); ++y)
        for (int x = 0; x < raster.width(); ++x)
            if (const char c = Colour(raster.pixel(x, y)); c == 'R' || c == 'G' || c == 'B') {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_NEAR(right - left + 1, 300, 2);
    EXPECT_NEAR(bottom - top + 1, 300, 2);
    // Raster pixels count from the paper's edge and the image area from that of the printable
    // area, so the offset is taken off before comparing.
    EXPECT_NEAR((left + right + 1) / 2 - m_offsetX, (area.left + area.right) / 2, 2);
    EXPECT_NEAR((top + bottom + 1) / 2 - m_offsetY, (area.top + area.bottom) / 2, 2);
    EXPECT_EQ(Colour(raster.pixel((left + right) / 2, top + 5)), 'R');  // the top row prints at the top  // the top row prints at the top
}

TEST_F(PrintImagePage, TitleBoxFillAndFittedImage)
{
    COPPPrintImage page;
    page.SetTitleLeft("Fill");
    page.SetLeftMargin(0.5);
    page.SetRightMargin(0.5);
    page.SetTopMargin(0.5);
    page.SetBottomMargin(0.5);
    auto image = Bands(400, 100, 72);  // four times as wide as high: fitted to the width
    page.SetImage(image.get());
    std::string pdf;
    ASSERT_TRUE(Print(page, &pdf));
    const QImage raster = Raster(pdf);
    ASSERT_FALSE(raster.isNull());
    const CRect title = page.GetTitleBox();
    // Half an inch at 300 dpi is 150 units, counted from the edge of the printable area, not of
    // the paper.
    EXPECT_EQ(title.left, 150);
    EXPECT_EQ(title.top, 150);
    EXPECT_EQ(At(raster, title.right - 10, title.top + 10), 'S');
    EXPECT_EQ(At(raster, title.left, title.top + 10), 'K');     // the frame
    EXPECT_EQ(At(raster, title.left - 10, title.top + 10), 'W');
    const CRect area = page.GetImageArea();
    const int middle = (area.top + area.bottom) / 2;
    EXPECT_EQ(At(raster, area.left + 3, middle), 'G');
    // The right edge of a CRect lies outside it, so this is the fourth column from the right, as
    // the check above takes the fourth from the left.
    EXPECT_EQ(At(raster, area.right - 4, middle), 'G');
    // The image is four times as wide as high and fills the width, centred in height. An area 2000
    // wide would hold an image 500 high with a red band of 50, so four pixels above its top edge
    // are white and four below are red.
    const int height = area.Width() / 4;
    EXPECT_EQ(At(raster, area.left + 3, middle - height / 2 - 4), 'W');
    EXPECT_EQ(At(raster, area.left + 3, middle - height / 2 + 4), 'R');
    EXPECT_EQ(At(raster, area.left + 3, middle + height / 2 - 4), 'B');
}

// A printed image's pixels reach the page while the UI layer's 32-bit copy
// of its section, made for the transfer, goes again with it (pages of many
// large images would otherwise keep a copy of each); a copy the screen's
// drawing made stays for its repaints, and the page prints the same.
TEST_F(PrintImagePage, PrintingKeepsNoCopyOfTheImageButTheScreensCopyStays)
{
    auto image = Bands(400, 100, 72);
    // A set uiLink on the image's section means that the 32-bit copy exists.
    auto screenCopy = [&] { return qm::platform::DibSectionOf(image->GetBitmapHandle())->uiLink != nullptr; };
    // Each call uses a new page object with the same image, so whatever is left between the calls
    // hangs on the image. An ASSERT in here leaves the lambda, not the test.
    auto printAndCheck = [&](const char* when) {
        SCOPED_TRACE(when);
        COPPPrintImage page;
        page.SetTitleLeft("Copies");
        page.SetImage(image.get());
        std::string pdf;
        ASSERT_TRUE(Print(page, &pdf));
        const QImage raster = Raster(pdf);
        ASSERT_FALSE(raster.isNull());
        const CRect area = page.GetImageArea();
        const int middle = (area.top + area.bottom) / 2;
        const int height = area.Width() / 4;
        EXPECT_EQ(At(raster, area.left + 3, middle), 'G');
        EXPECT_EQ(At(raster, area.left + 3, middle - height / 2 + 4), 'R');
        EXPECT_EQ(At(raster, area.left + 3, middle + height / 2 - 4), 'B');
    };
    printAndCheck("first print");
    EXPECT_FALSE(screenCopy());

    // Stands in for the screen: drawing into a memory context goes the way that makes the lasting
    // copy.
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(nullptr));
    CBitmap target;
    ASSERT_TRUE(target.CreateCompatibleBitmap(&memory, 40, 10));
    CBitmap* previous = memory.SelectObject(&target);
    EXPECT_NE(image->StretchDIBits(&memory, 0, 0, 40, 10, 0, 0, 400, 100), 0);
    // A bitmap must not be destroyed while it is selected, and `target` goes before `memory` at
    // the end of the test.
    memory.SelectObject(previous);
    EXPECT_TRUE(screenCopy());

    printAndCheck("after the screen drew it");
    EXPECT_TRUE(screenCopy());
}

// A real-size image taller than the image area: the alignment chooses the
// part that stays.
TEST_F(PrintImagePage, AlignmentChoosesThePartOfAnOversizedImage)
{
    struct Case {
        uint32_t alignment;
        // 8 keeps the top of the image, 16 the bottom and 32 the middle. The red and blue bands
        // are a tenth of 40 inches, so 4 inches each; the area is taller than that, and the
        // opposite edge already shows green.
        char top, bottom;
    } cases[] = {{8, 'R', 'G'}, {16, 'G', 'B'}, {32, 'G', 'G'}};
    auto image = Bands(200, 4000, 100);  // 2 by 40 inches
    for (const Case& c : cases) {
        COPPPrintImage page;
        page.SetScaleMode(1);
        page.SetImageAlignment(c.alignment);
        page.SetImage(image.get());
        std::string pdf;
        ASSERT_TRUE(Print(page, &pdf));
        const QImage raster = Raster(pdf);
        ASSERT_FALSE(raster.isNull());
        const CRect area = page.GetImageArea();
        // The centre column is sure to hit the image: with no bit from 1, 2 and 4 given, it is
        // centred across.
        const int x = (area.left + area.right) / 2;
        EXPECT_EQ(At(raster, x, area.top + 4), c.top) << c.alignment;
        EXPECT_EQ(At(raster, x, area.bottom - 5), c.bottom) << c.alignment;
    }
}

TEST_F(PrintImagePage, FailuresPrintNothing)
{
    {
        COPPPrintImage page;
        // The message is global and stays from earlier prints, so it is emptied before each
        // attempt.
        OSPLastError = "";
        EXPECT_FALSE(page.Print(nullptr, "QuillmossKRM"));
        EXPECT_STREQ(OSPLastError.GetString(), "Invalid print DC specified.");
    }
    // A negative top margin stands for the full printable height, filled in below. The row with 25
    // percent is the one that must succeed, to show that the limit is on the resulting image
    // height and not on the percentage; its message is not used.
    struct Case {
        double top, bottom;
        uint32_t percent;
        const char* message;
    } cases[] = {
        {-1, 0, 50, "An empty printable area was specified."},  // the top margin takes the whole height
        {5.0, 5.1, 90, "Image could not fit on the page!"},        // 0.9 inch at 90 percent
        {3.0, 3.0, 25, "Image could not fit on the page!"},        // 5 inches at 25 percent is 1.25
    };
    CDC probe;
    OPPDeviceMode mode;
    ASSERT_TRUE(probe.CreateDC("WINSPOOL", "Any", NewPdf().c_str(), &mode));
    // VERTRES is in device units, and at 300 to the inch this gives the inches that SetTopMargin
    // takes.
    const double height = probe.GetDeviceCaps(VERTRES) / 300.0;
    for (const Case& c : cases) {
        COPPPrintImage page;
        page.SetTopMargin(c.top < 0 ? height : c.top);
        page.SetBottomMargin(c.bottom);
        page.SetImageAreaPercent(c.percent);
        page.SetTitleLeft("Nothing");
        std::string pdf;
        OSPLastError = "";
        const BOOL printed = Print(page, &pdf);
        if (c.percent == 25) {
            EXPECT_TRUE(printed) << OSPLastError.GetString();
            continue;
        }
        EXPECT_FALSE(printed);
        EXPECT_STREQ(OSPLastError.GetString(), c.message);
        // Pages gives 0 when pdfinfo reports no page count, which covers an absent PDF as well.
        EXPECT_EQ(Pages(pdf), 0);
        EXPECT_FALSE(page.IsDocumentStarted());
    }
}

TEST_F(PrintImagePage, KeptOpenTwoPrintsMakeOneDocument)
{
    const std::string pdf = NewPdf();
    {
        // Uses its own context rather than the fixture's Print, which would start a new PDF each
        // time. The block closes the context before the PDF is read.
        OPPDeviceMode mode;
        CDC dc;
        ASSERT_TRUE(dc.CreateDC("WINSPOOL", "Any", pdf.c_str(), &mode));
        COPPPrintImage page;
        page.SetKeepDocumentOpen();
        page.SetTitleLeft("First print");
        ASSERT_TRUE(page.Print(&dc, "QuillmossKRM"));
        EXPECT_TRUE(page.IsDocumentStarted());
        page.SetTitleLeft("Second print");
        ASSERT_TRUE(page.Print(&dc, "QuillmossKRM"));
        // With the document kept open Print does not end it, so that falls to the caller.
        ASSERT_GT(dc.EndDoc(), 0);
    }
    EXPECT_EQ(Pages(pdf), 2);
    EXPECT_TRUE(Has(Text(pdf, 1), "First print"));
    EXPECT_TRUE(Has(Text(pdf, 2), "Second print"));
}

// Shared by the two callbacks and the test, since plain functions have no other place to leave
// what they saw. DrawArea adds 1 and DrawOver 10, so one sum tells the calls apart.
int g_calls = 0;
CRect g_area;
void DrawArea(COPPPrintImage*, CDC* dc, const CRect& area, uint32_t value)
{
    ++g_calls;
    g_area = area;
    // Fills 50 units too far on both sides on purpose, to show that the page clips the callback to
    // the image area.
    dc->FillSolidRect(area.left - 50, area.top, area.Width() + 100, area.Height(), static_cast<COLORREF>(value));
}
void DrawOver(COPPPrintPageFrame*, CDC* dc, uint32_t value)
{
    g_calls += 10;
    dc->FillSolidRect(0, 0, 40, 40, static_cast<COLORREF>(value));
}

TEST_F(PrintImagePage, CallbacksDrawTheAreaAndOverThePage)
{
    COPPPrintImage page;
    // The margins leave 150 units beside the area, so an unclipped overrun of 50 would land on the
    // page and show.
    page.SetLeftMargin(0.5);
    page.SetRightMargin(0.5);
    page.SetImageCallback(DrawArea, RGB(0, 0, 255));
    page.SetPageCallback(DrawOver, RGB(255, 0, 0));
    std::string pdf;
    g_calls = 0;
    ASSERT_TRUE(Print(page, &pdf));
    // 1 + 10: each callback ran once.
    EXPECT_EQ(g_calls, 11);
    EXPECT_EQ(g_area, page.GetImageArea());
    const QImage raster = Raster(pdf);
    ASSERT_FALSE(raster.isNull());
    const int middle = (g_area.top + g_area.bottom) / 2;
    EXPECT_EQ(At(raster, g_area.left + 5, middle), 'B');
    EXPECT_EQ(At(raster, g_area.left - 5, middle), 'W');  // clipped to the area
    // The square lies inside the margins, so the page callback is not held to the image area.
    EXPECT_EQ(At(raster, 20, 20), 'R');
}

}  // namespace
}  // namespace print_image_test
