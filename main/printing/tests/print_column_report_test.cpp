// The column report printed into PDF files through the printer device
// context and read back with poppler.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/dc.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "printing/print_column_report.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"
#include "testsupport/shell.h"

namespace print_column_report_test {
namespace {

std::string Output(const std::string& command) { return qm::test::Shell("(" + command + " 2>/dev/null)").output; }

class MessageBoxes {
public:
    MessageBoxes()
    {
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            shown.push_back(request.caption + ": " + request.text);
            return qm::platform::ui::DefaultMessageBoxButton(request.type);
        });
    }
    ~MessageBoxes() { qm::platform::ui::SetMessageBoxHook(nullptr); }
    std::vector<std::string> shown;
};

class ColumnReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        QM_REQUIRE_PEER(qm::test::HaveTool("pdftotext") && qm::test::HaveTool("pdfinfo"), "poppler-utils");
    }
    // Prints the report as one document; the PDF's text, empty when nothing was printed.
    std::string Print(COPPPrintColumnReport& report, BOOL* result, int orientation = 1)
    {
        const std::string pdf = (m_folder.path() / ("report" + std::to_string(++m_count) + ".pdf")).string();
        OPPDeviceMode mode;
        mode.orientation = static_cast<uint32_t>(orientation);
        CDC dc;
        EXPECT_TRUE(dc.CreateDC("WINSPOOL", "Any", pdf.c_str(), &mode));
        EXPECT_GT(dc.StartDoc("QuillmossKRM"), 0);
        EXPECT_GT(dc.StartPage(), 0);
        *result = report.PrintReport(&dc);
        dc.EndPage();
        dc.EndDoc();
        m_pages = Output("pdfinfo " + pdf);
        return Output("pdftotext -layout " + pdf + " -");
    }
    int Pages() const
    {
        const size_t at = m_pages.find("Pages:");
        return at == std::string::npos ? 0 : std::stoi(m_pages.substr(at + 6));
    }
    qm::test::TempFolder m_folder{"qm-report"};
    int m_count = 0;
    std::string m_pages;
};

void Fill(COPPPrintColumnReport& report, int rows)
{
    report.AddColumn(0, "Patient", 0);
    report.AddColumn(1, "Reason", 0);
    for (int r = 0; r < rows; ++r) {
        report.SetCell(0, r, ("Doe^Jane " + std::to_string(r)).c_str());
        report.SetCell(1, r, r % 2 ? "Same birth date" : "");
    }
}

TEST(ColumnReportCells, ColumnsAndCells)
{
    COPPPrintColumnReport report;
    EXPECT_EQ(report.GetRowCount(), 0);
    report.AddColumn(0, "B", 0);
    report.SetCell(0, 2, "third");
    EXPECT_EQ(report.GetRowCount(), 3);
    report.AddColumn(0, "A", 1);  // inserted first, with as many empty cells as the first column has rows
    EXPECT_EQ(report.GetRowCount(), 3);
    report.AddColumn(9, "C", 2);  // appended
    EXPECT_EQ(report.GetColumnCount(), 3);
    report.SetCell(7, 0, "ignored");
    report.MaxCellLength = 4;
    report.SetCell(2, 5, "truncated");
    EXPECT_EQ(report.GetRowCount(), 3);  // rows are counted by the first column
}

TEST_F(ColumnReport, RowsTitleHeaderAndIntroduction)
{
    COPPPrintColumnReport report;
    report.Title = "Potential Patient Conflicts";
    report.HeaderLeft = "Station: WS-1";
    report.HeaderRight = "December 18, 2026";
    report.Introduction = "These patients may be the same person.";
    Fill(report, 3);
    BOOL printed = FALSE;
    const std::string text = Print(report, &printed);
    ASSERT_TRUE(printed);
    // The printed "fl" may come back as its ligature.
    for (const char* expected : {"Potential Patient Con", "Page #1", "Station: WS-1", "December 18, 2026",
                                 "These patients may be the same person.", "Patient", "Reason", "Doe^Jane 0",
                                 "Doe^Jane 2", "Same birth date"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    EXPECT_EQ(Pages(), 1);
    EXPECT_EQ(report.PageNumber, 2u);  // one page printed
    // Dot leaders follow a first column whose row has a second column.
    EXPECT_NE(text.find("Doe^Jane 1 ."), std::string::npos) << text;
    EXPECT_EQ(text.find("Doe^Jane 0 ."), std::string::npos) << text;
}

TEST_F(ColumnReport, PagesBreakAndTheIntroductionIsOnTheFirstOnly)
{
    COPPPrintColumnReport report;
    report.Title = "Long list";
    report.HeaderLeft = "Every page";
    report.Introduction = "First page only";
    Fill(report, 150);
    BOOL printed = FALSE;
    const std::string text = Print(report, &printed);
    ASSERT_TRUE(printed);
    EXPECT_GE(Pages(), 2);
    EXPECT_NE(text.find("Page #2"), std::string::npos);
    EXPECT_NE(text.find("Doe^Jane 149"), std::string::npos);
    size_t count = 0;
    for (size_t at = text.find("Every page"); at != std::string::npos; at = text.find("Every page", at + 1))
        ++count;
    EXPECT_EQ(count, static_cast<size_t>(Pages()));
    EXPECT_EQ(text.find("First page only"), text.rfind("First page only"));
    EXPECT_EQ(report.PageNumber, static_cast<unsigned long>(Pages() + 1));

    // A second print goes on numbering from there when asked to.
    report.ContinuePageNumbers = TRUE;
    const unsigned long next = report.PageNumber;
    const std::string again = Print(report, &printed);
    EXPECT_NE(again.find("Page #" + std::to_string(next)), std::string::npos);
}

TEST_F(ColumnReport, NothingToPrintAndColumnsTooWide)
{
    MessageBoxes boxes;
    COPPPrintColumnReport empty;
    empty.Title = "Nothing";
    empty.AddColumn(0, "Only a header", 0);
    BOOL printed = TRUE;
    Print(empty, &printed);
    EXPECT_FALSE(printed);
    EXPECT_EQ(boxes.shown, std::vector<std::string>({"Print Report: There is nothing to print in the report 'Nothing'"}));
    boxes.shown.clear();
    empty.Quiet = TRUE;
    Print(empty, &printed);
    EXPECT_TRUE(boxes.shown.empty());

    // The page is 7.5 inches wide inside its margins; a W of the 8-point cell
    // font is about a tenth of an inch.
    struct Case {
        int letters;
        bool printed;
        const char* box;
    } cases[] = {
        {60, true, "Printable Area Warning"},  // over by less than the last column
        {120, false, "Printable Area Error"},  // the first column alone is wider than the page
    };
    for (const Case& c : cases) {
        COPPPrintColumnReport report;
        report.NoFit = FALSE;
        report.AddColumn(0, "Wide", 0);
        report.AddColumn(1, "Second", 0);
        report.SetCell(0, 0, std::string(static_cast<size_t>(c.letters), 'W').c_str());
        report.SetCell(1, 0, "short text beyond the margin");
        boxes.shown.clear();
        Print(report, &printed);
        EXPECT_EQ(printed, c.printed) << c.box;
        ASSERT_EQ(boxes.shown.size(), 1u) << c.box;
        EXPECT_EQ(boxes.shown[0].substr(0, std::string(c.box).size()), c.box);
        if (c.printed) {
            // The last column gave up the excess: the columns end at the margin.
            int total = 0;
            for (INT_PTR i = 0; i < report.GetColumnWidths().GetSize(); ++i)
                total += report.GetColumnWidths()[i];
            CDC probe;
            OPPDeviceMode mode;
            ASSERT_TRUE(probe.CreateDC("WINSPOOL", "Any", (m_folder.path() / "probe.pdf").c_str(), &mode));
            EXPECT_EQ(total, probe.GetDeviceCaps(HORZRES) - 2 * 150);  // half an inch each side at 300 dpi
        }
    }
    // With NoFit (the default) nothing is checked: the columns run past the margin.
    COPPPrintColumnReport unfitted;
    unfitted.AddColumn(0, "Wide", 0);
    unfitted.SetCell(0, 0, std::string(120, 'W').c_str());
    boxes.shown.clear();
    Print(unfitted, &printed);
    EXPECT_TRUE(printed);
    EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace
}  // namespace print_column_report_test
