// The printer device context: pages drawn straight to a QPrinter, read back
// from the PDF with poppler's tools, and a job sent through a private CUPS
// queue.
#include <QImage>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/ui/dc.h"
#include "platform/ui/gdi_pen.h"
#include "platform/ui/ui_application.h"
#include "testsupport/cups_queue.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"
#include "testsupport/shell.h"

namespace printer_dc_test {

// The parentheses make the stderr redirection cover the whole command, so a tool's warnings stay
// out of the text the tests search. The exit status is dropped: a tool that fails shows up only as
// expected words that find() does not meet.
std::string Output(const std::string& command) { return qm::test::Shell("(" + command + " 2>/dev/null)").output; }

bool HavePoppler() { return qm::test::HaveTool("pdfinfo") && qm::test::HaveTool("pdftotext"); }

TEST(PrinterDC, PagesGoIntoThePdfWithTheirTextAndImages)
{
    qm::platform::ui::EnsureApplication();
    // pdfimages is asked for by name because HavePoppler() checks just pdfinfo and pdftotext.
    QM_REQUIRE_PEER(HavePoppler() && qm::test::HaveTool("pdfimages"), "poppler-utils");
    qm::test::TempFolder folder("qm-printer-dc");
    const std::string pdf = (folder.path() / "out.pdf").string();

    OPPDeviceMode mode;
    mode.pageSizeId = 0;  // QPageSize::Letter
    // The resolution fixes the numbers that follow: 8.5 by 11 inches at 300 dpi is 2550 by 3300
    // device pixels.
    mode.resolution = 300;
    CDC dc;
    // The third argument names an output file, so the job goes there and no print queue is
    // involved.
    ASSERT_TRUE(dc.CreateDC("WINSPOOL", "Any", pdf.c_str(), &mode));
    EXPECT_TRUE(dc.IsPrinterDC());
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 300);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 300);
    EXPECT_EQ(dc.GetDeviceCaps(PHYSICALWIDTH), 2550);  // 8.5 inches
    EXPECT_EQ(dc.GetDeviceCaps(PHYSICALHEIGHT), 3300);
    // HORZRES and VERTRES measure the printable area, which starts PHYSICALOFFSETX in from the
    // paper's edge. Offset plus width may therefore not pass 2550; the lower bounds are loose so
    // that the margins may vary.
    const int width = dc.GetDeviceCaps(HORZRES);
    const int height = dc.GetDeviceCaps(VERTRES);
    EXPECT_GT(width, 2000);
    EXPECT_LE(width + dc.GetDeviceCaps(PHYSICALOFFSETX), 2550);
    EXPECT_GT(height, 2800);

    EXPECT_EQ(dc.StartPage(), SP_ERROR);  // no document yet
    DOCINFO document;
    document.lpszDocName = "QuillmossKRM";
    ASSERT_GT(dc.StartDoc(&document), 0);
    ASSERT_GT(dc.StartPage(), 0);
    CFont font;
    // The size is in tenths of a point: 120 is 12 points, or 50 device pixels at 300 dpi (12 * 300
    // / 72). The context is passed so that the font is scaled for the printer and not for the
    // screen.
    ASSERT_TRUE(font.CreatePointFont(120, "DejaVu Sans", &dc));
    // The font stays selected over both pages, so the second page's text uses it without a new
    // SelectObject.
    CFont* oldFont = dc.SelectObject(&font);
    EXPECT_TRUE(dc.TextOut(300, 300, "Printed row one"));
    CRect box(300, 600, 2000, 800);
    dc.DrawText("Page 1 of 2", &box, DT_LEFT | DT_SINGLELINE);
    CPen pen(PS_SOLID, 3, RGB(0, 0, 0));
    CPen* oldPen = dc.SelectObject(&pen);
    dc.Rectangle(200, 200, 2200, 1000);
    // The pen is a local declared after the context and so is destroyed before it; the old pen
    // goes back first so that the context does not keep a dead one selected.
    dc.SelectObject(oldPen);
    QImage picture(300, 300, QImage::Format_RGB32);
    picture.fill(qRgb(200, 30, 30));
    EXPECT_TRUE(dc.StretchImage(300, 1200, 300, 300, picture, FALSE, SRCCOPY));
    // (310, 1210) lies ten pixels inside the picture just drawn, so a surface that could be read
    // would answer with its red.
    EXPECT_EQ(dc.GetPixel(310, 1210), CLR_INVALID);  // the page is never read back
    EXPECT_GT(dc.EndPage(), 0);
    ASSERT_GT(dc.StartPage(), 0);
    EXPECT_TRUE(dc.TextOut(300, 300, "Second page"));
    EXPECT_GT(dc.EndPage(), 0);
    dc.SelectObject(oldFont);
    EXPECT_GT(dc.EndDoc(), 0);
    // The context is given up before poppler's tools open the file.
    dc.DeleteDC();

    // pdfinfo pads its labels to a fixed column, so the run of blanks is part of the match.
    EXPECT_NE(Output("pdfinfo " + pdf).find("Pages:           2"), std::string::npos) << Output("pdfinfo " + pdf);
    const std::string text = Output("pdftotext -layout " + pdf + " -");
    EXPECT_NE(text.find("Printed row one"), std::string::npos) << text;
    EXPECT_NE(text.find("Page 1 of 2"), std::string::npos);
    EXPECT_NE(text.find("Second page"), std::string::npos);
    // The 300-pixel image printed 300 device pixels wide at 300 dpi: one inch, 300 ppi.
    const std::string images = Output("pdfimages -list " + pdf);
    EXPECT_NE(images.find(" 300   300 "), std::string::npos) << images;
    EXPECT_NE(images.find("   300   300 "), std::string::npos) << images;
}

TEST(PrinterDC, DocumentsThatCannotPrint)
{
    qm::platform::ui::EnsureApplication();
    qm::test::TempFolder folder("qm-printer-dc");
    // No such queue and no output file: no context.
    CDC missing;
    EXPECT_FALSE(missing.CreateDC("WINSPOOL", "No such queue anywhere", nullptr, nullptr));
    EXPECT_FALSE(missing.CreateDC("WINSPOOL", nullptr, nullptr, nullptr));

    // A document without pages prints nothing and says so.
    const std::string empty = (folder.path() / "empty.pdf").string();
    {
        // The inner block destroys the context before the file is looked at, so anything its
        // destructor writes would count too.
        CDC dc;
        ASSERT_TRUE(dc.CreateDC("WINSPOOL", "Any", empty.c_str(), nullptr));
        ASSERT_GT(dc.StartDoc("QuillmossKRM"), 0);
        // A second StartDoc is refused while a document is open. The first one stays open, and its
        // EndDoc then fails because no page was ever started.
        EXPECT_EQ(dc.StartDoc("again"), SP_ERROR);
        EXPECT_EQ(dc.EndDoc(), SP_ERROR);
    }
    // Either outcome passes: no file at all, or one of zero bytes.
    EXPECT_FALSE(std::filesystem::exists(empty) && std::filesystem::file_size(empty) > 0);

    // Aborted, and destroyed with the document open: nothing is printed.
    for (bool destroy : {false, true}) {
        // Separate file names keep one pass from being judged by what the other left behind.
        const std::string pdf = (folder.path() / (destroy ? "destroyed.pdf" : "aborted.pdf")).string();
        {
            CDC dc;
            ASSERT_TRUE(dc.CreateDC("WINSPOOL", "Any", pdf.c_str(), nullptr));
            ASSERT_GT(dc.StartDoc("QuillmossKRM"), 0);
            ASSERT_GT(dc.StartPage(), 0);
            dc.TextOut(100, 100, "never printed");
            if (!destroy) {
                EXPECT_GT(dc.AbortDoc(), 0);
            }
        }
        // The file is tested first, so pdftotext runs only when there is something to read. A file
        // that exists passes as long as the text is not in it.
        const bool printed = std::filesystem::exists(pdf) &&
                             Output("pdftotext " + pdf + " -").find("never printed") != std::string::npos;
        EXPECT_FALSE(printed) << pdf;
    }
}

TEST(PrinterDC, AJobReachesThePrintQueue)
{
    qm::platform::ui::EnsureApplication();
    QM_REQUIRE_PEER(qm::test::CupsQueue::Available(), "cupsd and lpadmin");
    QM_REQUIRE_PEER(HavePoppler(), "poppler-utils");
    qm::test::CupsQueue cups;
    // The daemon's log goes with the failure, since a queue that did not start gives no other clue
    // here.
    ASSERT_TRUE(cups.Started()) << cups.ErrorLog();
    ASSERT_TRUE(cups.AddQueue("Ward"));
    OPPDeviceMode landscape;
    landscape.pageSizeId = 0;  // Letter
    // Landscape turns the sheet: Letter's 612 by 792 points (8.5 and 11 inches times 72) becomes
    // the 792 x 612 that pdfinfo must report at the end, and HORZRES becomes the larger extent.
    landscape.orientation = 2;
    {
        CDC dc;
        // With no output file given, the queue's name decides where the job goes; it must be the
        // one added above.
        ASSERT_TRUE(dc.CreateDC("WINSPOOL", "Ward", nullptr, &landscape));
        EXPECT_GT(dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
        ASSERT_GT(dc.StartDoc("QuillmossKRM"), 0);
        ASSERT_GT(dc.StartPage(), 0);
        dc.TextOut(300, 300, "Potential Patient Conflicts");
        dc.EndPage();
        ASSERT_GT(dc.EndDoc(), 0);
    }
    const std::string job = cups.WaitForJob("Ward");
    // On an empty job substr(0, 5) gives an empty string, so this fails with the log and does not
    // throw. The PDF mark also shows that poppler can be used on the job.
    ASSERT_EQ(job.substr(0, 5), "%PDF-") << cups.ErrorLog();
    const std::string pdf = cups.JobFile("Ward").string();
    // The printed "fl" may come back as its ligature.
    EXPECT_NE(Output("pdftotext " + pdf + " -").find("Potential Patient Con"), std::string::npos)
        << Output("pdftotext " + pdf + " -");
    EXPECT_NE(Output("pdfinfo " + pdf).find(" 792 x 612 pts"), std::string::npos) << Output("pdfinfo " + pdf);
}

}  // namespace printer_dc_test
