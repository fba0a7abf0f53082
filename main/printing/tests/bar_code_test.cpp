// Bar codes drawn into an image the way they are drawn on a printer page, then
// read back by outside readers: zbarimg for Code 39, ZXingReader for PDF417.
#include <QImage>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/dc.h"
#include "platform/ui/ui_application.h"
#include "printing/bar_code_39.h"
#include "printing/bar_code_pdf417.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"
#include "testsupport/shell.h"
#include "utility/last_error.h"

namespace {

struct Canvas {
    QImage image;
    CDC dc;
    Canvas(int width, int height, int dpi = 300) : image(width, height, QImage::Format_RGB32)
    {
        image.fill(0xFFFF00FF);  // neither bar nor background: shows what was painted
        dc.AttachImage(&image, dpi);
    }
    bool Bar(int x, int y) const { return (image.pixel(x, y) & 0xFFFFFF) == 0; }
    bool White(int x, int y) const { return (image.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF; }
};

std::string Read(const char* tool, const Canvas& canvas, const std::string& arguments)
{
    qm::test::TempFolder folder("qm-barcode");
    const std::filesystem::path png = folder.path() / "code.png";
    canvas.image.save(QString::fromStdString(png.string()));
    // Only the reader's answer: zbarimg also warns on standard error when it finds no session bus.
    return qm::test::Shell("(" + std::string(tool) + " " + arguments + " " + qm::test::Quote(png) + " 2>/dev/null)")
        .output;
}

}  // namespace

TEST(BarCode39, RoundsAndMeasuresWithoutCountingStarsTwice)
{
    EXPECT_EQ(COPPBarCode39::RoundCharacterWidth(44), 30);
    EXPECT_EQ(COPPBarCode39::RoundCharacterWidth(45), 45);
    EXPECT_EQ(COPPBarCode39::RoundCharacterWidth(14), 0);
    EXPECT_EQ(COPPBarCode39::GetWidth("*abc*", 30), 150);
    EXPECT_EQ(COPPBarCode39::GetWidth("abc", 30), 150);
    // The bounds take the text exactly as passed.
    EXPECT_EQ(COPPBarCode39::GetSymbolBounds(10, 20, "*abc*", 30, 100, 0), CRect(10, 20, 220, 120));
    EXPECT_EQ(COPPBarCode39::GetSymbolBounds(10, 20, "abc", 30, 100, 2), CRect(10, 20, 110, 170));
}

TEST(BarCode39, EncodesUpperCaseAndReplacesOutsideCharacters)
{
    COPPBarCode39 code;
    struct Case {
        const char* text;
        const char* encoded;
    } cases[] = {{"*abc*", "ABC"}, {"A_B", "A-B"}, {"**12 x/+%**", "12 X/+%"}, {"é", "--"}, {"", ""}};
    for (const Case& c : cases)
        EXPECT_STREQ(code.EncodedText(c.text).GetString(), c.encoded) << c.text;
}

TEST(BarCode39, RefusesMissingContextAndZeroSizes)
{
    Canvas canvas(50, 50);
    COPPBarCode39 code;
    EXPECT_FALSE(code.Draw("A", nullptr, 0, 0, 30, 10, 0));
    EXPECT_FALSE(code.Draw("A", &canvas.dc, 0, 0, 0, 10, 0));
    EXPECT_FALSE(code.Draw("A", &canvas.dc, 0, 0, 30, 0, 0));
    EXPECT_FALSE(canvas.dc.HasDrawn());
}

// At 30 pixels a character the 16 modules are 1 or 2 pixels wide: pixel i of
// the cell belongs to module floor(i × 16 / 30).
TEST(BarCode39, ModulesFollowTheFloorRule)
{
    Canvas canvas(400, 40);
    COPPBarCode39 code;
    ASSERT_TRUE(code.Draw("", &canvas.dc, 20, 10, 30, 20, 0));
    const char* star = "100010111011101";  // '*': narrow bar, wide space, narrow bar ...
    for (int cell = 0; cell < 2; ++cell) {
        for (int i = 0; i < 30; ++i) {
            const int module = i * 16 / 30;
            const bool bar = module < 15 && star[module] == '1';
            EXPECT_EQ(canvas.Bar(20 + cell * 30 + i, 15), bar) << "cell " << cell << " pixel " << i;
        }
    }
    // Bars are exactly the bar height long; the background reaches a third of
    // a character beyond the symbol.
    EXPECT_TRUE(canvas.Bar(20, 10));
    EXPECT_TRUE(canvas.Bar(20, 29));
    EXPECT_TRUE(canvas.White(20, 30));
    EXPECT_TRUE(canvas.White(11, 1));
    EXPECT_FALSE(canvas.White(10, 10));
    EXPECT_TRUE(canvas.White(88, 38));
    EXPECT_FALSE(canvas.White(89, 39));
}

TEST(BarCode39, ZbarReadsBothOrientations)
{
    QM_REQUIRE_PEER(qm::test::HaveTool("zbarimg"), "zbarimg");
    struct Case {
        const char* text;
        const char* read;
        int orientation;
    } cases[] = {{"*abc*", "ABC", 0}, {"A_B", "A-B", 0}, {"PID 12345", "PID 12345", 2}, {"X-RAY/7", "X-RAY/7", 2}};
    for (const Case& c : cases) {
        const int width = COPPBarCode39::GetWidth(c.text, 45) + 200;
        Canvas canvas(c.orientation == 2 ? 300 : width, c.orientation == 2 ? width : 300);
        canvas.image.fill(0xFFFFFFFF);  // the paper around the symbol
        COPPBarCode39 code;
        ASSERT_TRUE(code.Draw(c.text, &canvas.dc, 100, 100, 45, 100, c.orientation));
        const std::string out = Read("zbarimg", canvas, "-q --raw -Sdisable -Scode39.enable");
        EXPECT_EQ(out, std::string(c.read) + "\n") << c.text << " orientation " << c.orientation;
    }
}

TEST(BarCodePDF417, TextCompaction)
{
    struct Case {
        const char* text;
        std::vector<int> codewords;
    } cases[] = {
        {"Ab", {27, 59}},            // A, lower latch, b, pad
        {"a1", {810, 841}},          // lower latch, a, mixed latch, 1
        {"AB", {1}},                 // A, B
        {"A;", {29, 29}},            // A, punctuation shift, ';' (0), pad
        {"aBc", {27 * 30, 27 * 30 + 1, 2 * 30 + 29}},  // alpha shift lasts one character
        {"1A", {28 * 30 + 1, 28 * 30 + 0}},            // mixed latch, 1, alpha latch, A
        {"A\x01" "B", {1}},          // no text compaction value: dropped
    };
    for (const Case& c : cases) {
        COPPBarCodePDF417 code;
        code.SetText(c.text);
        EXPECT_EQ(code.GetTextCodewords(), c.codewords) << c.text;
    }
}

// A second SetText continues the first, in its sub-mode and with its half
// codeword: the pad that completed the first must not stay in the stream,
// where it would shift the next value into punctuation.
TEST(BarCodePDF417, SecondTextContinuesTheFirst)
{
    COPPBarCodePDF417 whole;
    whole.SetText("Ab9c");
    COPPBarCodePDF417 parts;
    parts.SetText("A");
    EXPECT_EQ(parts.GetTextCodewords(), std::vector<int>({29}));
    parts.SetText("b");
    parts.SetText("9c");
    EXPECT_EQ(parts.GetTextCodewords(), whole.GetTextCodewords());
    parts.Reset();
    EXPECT_TRUE(parts.GetTextCodewords().empty());
}

TEST(BarCodePDF417, BuildsLengthPadsAndErrorCorrection)
{
    COPPBarCodePDF417 code;
    code.SetText("Ab");
    code.SetColumns(2);
    Canvas canvas(400, 200);
    EXPECT_EQ(code.GetModuleWidth(400), 3);  // 400 / (34 + 73)
    EXPECT_EQ(code.GetErrorCorrectionLevel(), 1);
    EXPECT_EQ(code.GetErrorCorrectionCount(), 4);
    EXPECT_EQ(code.GetRows(), 4);
    EXPECT_EQ(code.GetPadCount(), 1);
    const std::vector<int>& symbol = code.GetSymbolCodewords();
    ASSERT_EQ(symbol.size(), 8u);
    EXPECT_EQ(std::vector<int>(symbol.begin(), symbol.begin() + 4), std::vector<int>({4, 27, 59, 900}));
    EXPECT_EQ(code.GetSize(400), CSize(3 * (34 + 74), 4 * 10 + 12));

    // The error correction codewords make every syndrome of the whole codeword
    // sequence zero: the sequence read as a polynomial vanishes at 3^1 ... 3^4.
    for (int power = 1; power <= 4; ++power) {
        long long root = 1;
        for (int i = 0; i < power; ++i)
            root = root * 3 % 929;
        long long value = 0;
        for (int c : symbol)
            value = (value * root + c) % 929;
        EXPECT_EQ(value, 0) << "syndrome " << power;
    }
}

TEST(BarCodePDF417, LevelsFollowTheTextLength)
{
    struct Case {
        int letters;
        int level;
    } cases[] = {{40, 1}, {42, 2}, {80, 2}, {82, 3}, {320, 3}, {322, 4}, {640, 4}, {642, 5}};
    for (const Case& c : cases) {
        COPPBarCodePDF417 code;
        code.SetText(CString(std::string(static_cast<size_t>(c.letters), 'A').c_str()));
        code.SetColumns(30);
        code.GetModuleWidth(1000);
        EXPECT_EQ(code.GetErrorCorrectionLevel(), c.level) << c.letters;
        EXPECT_EQ(code.GetErrorCorrectionCount(), 2 << c.level) << c.letters;
        EXPECT_EQ(static_cast<int>(code.GetSymbolCodewords().size()) % 30, 0);
    }
}

TEST(BarCodePDF417, Failures)
{
    Canvas canvas(2000, 2000);
    struct Case {
        int letters;
        int columns;
        const char* message;  // null: draws
    } cases[] = {
        {2, 0, "The bar code contained fewer than 3 rows of data."},
        // 30 columns × 31 rows: 930 codewords.
        {2 * (930 - 1 - 64), 30, "More than the maximum number of code words (929) existed in the bar code.  "
                                 "The bar code contained 930 code words"},
        // 29 columns × 32 rows: 928 codewords, the largest below the limit.
        {2 * (928 - 1 - 64), 29, nullptr},
        // 7 columns and a long text: more than 90 rows.
        {2 * 700, 7, "The bar code contained more than 90 rows of data (110 rows)."},
        {2, 31, "The bar code contained more than 30 columns of data (31 columns)."},
    };
    for (const Case& c : cases) {
        COPPBarCodePDF417 code;
        code.SetText(CString(std::string(static_cast<size_t>(c.letters), 'A').c_str()));
        code.SetColumns(c.columns);
        code.SetRowHeight(&canvas.dc, 0.01);
        OSPLastError = "";
        const BOOL drawn = code.Draw(&canvas.dc, 0, 0, 2000);
        if (c.message == nullptr) {
            EXPECT_TRUE(drawn) << OSPLastError.GetString();
        } else {
            EXPECT_FALSE(drawn);
            EXPECT_STREQ(OSPLastError.GetString(), c.message);
        }
    }
    COPPBarCodePDF417 code;
    code.SetText("A");
    code.SetColumns(2);
    EXPECT_FALSE(code.Draw(nullptr, 0, 0, 100));
    EXPECT_FALSE(code.Draw(&canvas.dc, 0, 0, 0));
}

TEST(BarCodePDF417, ZXingReadsTheText)
{
    QM_REQUIRE_PEER(qm::test::HaveTool("ZXingReader"), "ZXingReader");
    struct Case {
        const char* text;
        int columns;
    } cases[] = {
        {"Ab", 2},
        {"Patient: DOE^JANE, ID 00012345-7 (born 1961/04/02) <X-RAY> 'IO' ~ {7}", 6},
        {"lower UPPER 0123 mixed;punct!\"#$%&'()*+,-./:<=>?@[\\]^_`{|}~", 10},
    };
    for (const Case& c : cases) {
        COPPBarCodePDF417 code;
        code.SetText(c.text);
        code.SetColumns(c.columns);
        Canvas canvas(1400, 700);
        code.SetRowHeight(&canvas.dc, 0.04);  // 12 pixels at 300 dpi
        canvas.image.fill(0xFFFFFFFF);
        ASSERT_TRUE(code.Draw(&canvas.dc, 50, 50, 1300)) << OSPLastError.GetString();
        const std::string out = Read("ZXingReader", canvas, "-format PDF417 -1");
        EXPECT_NE(out.find(std::string(" PDF417 \"") + c.text + "\"\n"), std::string::npos) << out;
    }
}

// Both symbols printed on a page through the printer context, the PDF
// rasterised at 300 dpi, and each read back from the page image.
TEST(BarCodesOnThePage, ReadFromThePrintedPdf)
{
    QM_REQUIRE_PEER(qm::test::HaveTool("pdftoppm") && qm::test::HaveTool("zbarimg") &&
                        qm::test::HaveTool("ZXingReader"),
                    "poppler-utils, zbarimg and ZXingReader");
    qm::platform::ui::EnsureApplication();
    qm::test::TempFolder folder("qm-barcode-page");
    const std::string pdf = (folder.path() / "page.pdf").string();
    const char* id = "PID-0012345/7";
    {
        OPPDeviceMode mode;  // Letter, portrait, 300 dpi
        CDC dc;
        ASSERT_TRUE(dc.CreateDC("WINSPOOL", "Any", pdf.c_str(), &mode));
        ASSERT_GT(dc.StartDoc("QuillmossKRM"), 0);
        ASSERT_GT(dc.StartPage(), 0);
        COPPBarCode39 code39;
        ASSERT_TRUE(code39.Draw(id, &dc, 150, 150, COPPBarCode39::RoundCharacterWidth(30), 150, 0));
        COPPBarCodePDF417 pdf417;
        pdf417.SetText((std::string("Patient ID: ") + id).c_str());
        pdf417.SetColumns(4);
        pdf417.SetRowHeight(&dc, 0.03);
        ASSERT_TRUE(pdf417.Draw(&dc, 150, 900, 1000)) << OSPLastError.GetString();
        ASSERT_GT(dc.EndPage(), 0);
        ASSERT_GT(dc.EndDoc(), 0);
    }
    const std::string png = (folder.path() / "page").string();
    ASSERT_EQ(qm::test::Shell("pdftoppm -r 300 -png -singlefile " + qm::test::Quote(pdf) + " " + qm::test::Quote(png)).status,
              0);
    const std::string image = qm::test::Quote(png + ".png");
    const std::string code39 = qm::test::Shell("(zbarimg -q --raw -Sdisable -Scode39.enable " + image + " 2>/dev/null)").output;
    EXPECT_EQ(code39, std::string(id) + "\n");
    const std::string pdf417 = qm::test::Shell("(ZXingReader -format PDF417 -1 " + image + " 2>/dev/null)").output;
    EXPECT_NE(pdf417.find(std::string("\"Patient ID: ") + id + "\""), std::string::npos) << pdf417;
}
