// The "Select Printer" dialog, driven by clicks offscreen, and the shell's
// column report printed through it to a private CUPS queue.
// QM_PRINTING_DOC_DIR=docs writes docs/select-printer-dialog.png.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "imaging/image.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "printing/print_dlg.h"
#include "printing/printer_list.h"
#include "printing/shell_printing.h"
#include "shell/patient_conflict_dlg.h"
#include "shell/patient_matcher.h"
#include "testsupport/cups_queue.h"
#include "testsupport/key_events.h"
#include "testsupport/modal_dialogs.h"
#include "testsupport/peer.h"
#include "testsupport/shell.h"

namespace print_dlg_test {
namespace {

// Drives the "Select Printer" dialog with synthetic clicks and follows what it prints through a
// CUPS server that the fixture starts for each test with three queues. A test either creates the
// dialog itself and presses its buttons, or calls the shell's printing, which opens it modally;
// then the handler that will press the button has to be registered with WhenModal before that
// call. Finished jobs are fetched from the queue and read back with the poppler tools. The printer
// list and the remembered printer outlive a dialog, so they are reset before each test.
void Click(QWidget* widget)
{
    const QPointF point(widget->rect().center());
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // In Qt the buttons state of a release no longer holds the button just let go, hence
        // NoButton there and LeftButton for the press.
        QMouseEvent event(type, point, widget->mapToGlobal(point), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers at once, so the button's handler has run by the time Click returns
        // and callers can check its effect on their next line.
        QCoreApplication::sendEvent(widget, &event);
    }
}

// Records the message boxes as "caption: text" instead of showing them. The hook keeps a pointer
// to this object, so it is taken out in the destructor, and one Boxes at a time is the limit: a
// second would replace the first one's hook.
class Boxes {
public:
    Boxes()
    {
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            shown.push_back(request.caption + ": " + request.text);
            return IDOK;
        });
    }
    ~Boxes() { qm::platform::ui::SetMessageBoxHook(nullptr); }
    std::vector<std::string> shown;
};

// The text of the selected entry. There must be a selection, since the index goes from GetCurSel
// to GetLBText unchecked.
std::string ComboText(COPPPrintDlg& dialog)
{
    CString text;
    dialog.GetPrinters().GetLBText(dialog.GetPrinters().GetCurSel(), text);
    return text.GetString();
}

class SelectPrinter : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        QM_REQUIRE_PEER(qm::test::CupsQueue::Available(), "cupsd and lpadmin");
        m_cups = std::make_unique<qm::test::CupsQueue>();
        // A fatal failure in SetUp keeps googletest from running the test body, so no test works
        // on a server that did not start.
        ASSERT_TRUE(m_cups->Started()) << m_cups->ErrorLog();
        for (const char* queue : {"Front_Desk", "Radiology", "Surgery"})
            ASSERT_TRUE(m_cups->AddQueue(queue));
        // The default is the middle queue of the three, so a dialog that merely took the first or
        // the last entry would fail.
        ASSERT_TRUE(m_cups->SetDefault("Radiology"));
        // Refreshed after the queues exist, because the list is shared by the whole process.
        // Emptying the static CurrentPrinter then lets the CUPS default decide, not the choice of
        // an earlier test.
        OPPPrinterList().Refresh();
        COPPPrintDlg::CurrentPrinter().Empty();
    }
    // Created in SetUp after the check for the tools, and gone with the fixture, which googletest
    // builds anew for each test.
    std::unique_ptr<qm::test::CupsQueue> m_cups;
};

TEST_F(SelectPrinter, PreselectsTheDefaultAndRemembersTheChoice)
{
    {
        // The block ends the first dialog before the second is made, so the static CurrentPrinter
        // is what carries the choice from one to the other.
        COPPPrintDlg dialog;
        ASSERT_TRUE(dialog.Create(COPPPrintDlg::IDD));
        EXPECT_EQ(dialog.GetPrinters().GetCount(), 3);
        EXPECT_EQ(ComboText(dialog), "Radiology");
        EXPECT_STREQ(COPPPrintDlg::CurrentPrinter().GetString(), "Radiology");  // taken at once
        if (const char* docs = std::getenv("QM_PRINTING_DOC_DIR")) {
            dialog.ShowWindow(SW_SHOW);
            EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&dialog, std::string(docs) + "/select-printer-dialog.png"));
        }
        // Choosing another printer and then cancelling keeps the choice.
        auto* combo = qobject_cast<QComboBox*>(dialog.GetPrinters().GetWidget());
        ASSERT_NE(combo, nullptr);
        qm::test::PressKey(combo, Qt::Key_Down);  // Radiology, then Surgery
        EXPECT_STREQ(COPPPrintDlg::CurrentPrinter().GetString(), "Surgery");
        Click(dialog.GetCancelButton().GetWidget());
        // The two results differ: CurrentPrinter follows the selection at once, while
        // m_printerName stays empty on Cancel and gets the name when Print is clicked.
        EXPECT_TRUE(dialog.m_printerName.IsEmpty());
    }
    COPPPrintDlg again;
    ASSERT_TRUE(again.Create(COPPPrintDlg::IDD));
    EXPECT_EQ(ComboText(again), "Surgery");
    Click(again.GetPrintButton().GetWidget());
    EXPECT_STREQ(again.m_printerName.GetString(), "Surgery");
}

TEST_F(SelectPrinter, TheShellsReportPrintsOnTheChosenQueue)
{
    QM_REQUIRE_PEER(qm::test::HaveTool("pdftotext"), "poppler-utils");
    CShellColumnReport report;
    report.documentName = "Potential Patient Conflicts";
    report.title = "Potential Patient Conflicts";
    report.headerLines = {"Workstation WS-7", "Patients that may be the same person:"};
    report.headings[0] = "Patient";
    report.headings[1] = "Conflict";
    report.rows = {{"Doe^Jane (123456789)", "Same name and birth date"}, {"Roe^John (987654321)", "Same ID"}};
    COPPShellPrinting printing;
    // Registered first because PrintColumnReport does not return until its dialog is closed.
    qm::test::WhenModal([](QWidget* dialog) {
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
            if (button->text() == "Print") {
                Click(button);
                // Leaving here keeps the failure below for a dialog that has no such button.
                return;
            }
        }
        ADD_FAILURE() << "no Print button";
    });
    ASSERT_TRUE(printing.PrintColumnReport(nullptr, report));
    const std::string job = m_cups->WaitForJob("Radiology");
    // substr from position 0 is valid on an empty string too, so a job without data fails here
    // with the server's log instead of throwing.
    ASSERT_EQ(job.substr(0, 5), "%PDF-") << m_cups->ErrorLog();
    const std::string text =
        qm::test::Shell("(pdftotext -layout " + qm::test::Quote(m_cups->JobFile("Radiology")) + " - 2>/dev/null)")
            .output;
    for (const char* expected : {"Potential Patient Con", "Page #1", "Workstation WS-7",
                                 "Patients that may be the same person:", "Doe^Jane (123456789)", "Same ID"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;

    // Cancelled: nothing printed.
    qm::test::WhenModal([](QWidget* dialog) {
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
            if (button->text() == "Cancel")
                Click(button);
        }
    });
    // Same printing object and same report as above, so the Cancel click alone accounts for the
    // different result.
    EXPECT_FALSE(printing.PrintColumnReport(nullptr, report));
}

// The shell's conflict list with this library's printing installed: its Print
// button, then Print in "Select Printer", puts the list on the default queue.
TEST_F(SelectPrinter, TheConflictListsPrintButtonPrintsItOnTheChosenQueue)
{
    QM_REQUIRE_PEER(qm::test::HaveTool("pdftotext"), "poppler-utils");
    CArray<tagPatientMatcherConflict> conflicts;
    tagPatientMatcherConflict conflict{};
    SetPatientEntryFields(&conflict.record.entry, "A1", "SMITH^JOHN", 25569.0, "M", "", "", "");
    // The text expected in the PDF is GetPatientConflictText(1), so this number and that argument
    // must change together.
    conflict.kind = 1;
    conflicts.Add(conflict);
    _KRMPatientEntry entered{};
    SetPatientEntryFields(&entered, "A1", "SMYTHE^JANE", 25569.0, "F", "", "", "");
    COPPShellPrinting printing;
    InstallShellPrinting(&printing);
    CPatientConflictListDlg dialog;
    dialog.SetConflicts(conflicts);
    dialog.SetEnteredPatient(entered);
    ASSERT_TRUE(dialog.Create(CPatientConflictListDlg::IDD));
    dialog.ShowWindow(SW_SHOW);
    std::string title;
    // The title is copied out while the chooser is open, as it cannot be asked for after the click
    // has closed it.
    qm::test::WhenModal([&title](QWidget* chooser) {
        title = chooser->windowTitle().toStdString();
        for (QAbstractButton* button : chooser->findChildren<QAbstractButton*>())
            if (button->text() == "Print") {
                Click(button);
                return;
            }
        ADD_FAILURE() << "no Print button";
    });
    // Two dialogs nest here: this click opens the chooser, whose handler above clicks its Print
    // button, and control comes back after both.
    Click(dialog.GetPrintButton().GetWidget());
    // Taken out while the local `printing` is still alive, and ahead of the ASSERT below, which
    // may leave the function early.
    InstallShellPrinting(nullptr);
    EXPECT_EQ(title, "Select Printer");
    const std::string job = m_cups->WaitForJob("Radiology");
    ASSERT_EQ(job.substr(0, 5), "%PDF-") << m_cups->ErrorLog();
    const std::string text =
        qm::test::Shell("(pdftotext -layout " + qm::test::Quote(m_cups->JobFile("Radiology")) + " - 2>/dev/null)")
            .output;
    // Of this line and of `entry` the first twenty characters are looked for, so a line that the
    // column wraps or cuts later on still matches.
    const std::string summary = GetPatientRecordSummaryLine(&conflict.record).GetString();
    std::string entry = GetPatientSummaryText(&entered).GetString();
    // Keeps the first line of the summary; without a line break find_first_of gives npos and the
    // whole text stays.
    entry = entry.substr(0, entry.find_first_of("\r\n"));
    // (The PDF's text joins "fl" into one ligature.)
    for (const std::string& expected : {std::string("Potential Patient Con"), std::string("With Patient"),
                                        std::string(GetPatientConflictText(1)), summary.substr(0, 20),
                                        entry.substr(0, 20)})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    dialog.DestroyWindow();
}

TEST_F(SelectPrinter, AnImageReportChosenFirstPrintsLaterFourToAPage)
{
    QM_REQUIRE_PEER(qm::test::HaveTool("pdftotext") && qm::test::HaveTool("pdfinfo"), "poppler-utils");
    COPPShellPrinting printing;
    CString printer;
    qm::test::WhenModal([](QWidget* dialog) {
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
            if (button->text() == "Print") {
                Click(button);
                return;
            }
        ADD_FAILURE() << "no Print button";
    });
    // Choosing and printing are separate steps: this call shows the dialog and returns a name, and
    // PrintImageReport below takes that name with no dialog to answer.
    ASSERT_TRUE(printing.ChooseImageReportPrinter(nullptr, printer));
    EXPECT_STREQ(printer.GetString(), "Radiology");

    CShellImageReport report;
    report.documentName = "DICOM SDK Compression Test";
    report.headerLeft = "DICOM SDK Compression Test";
    report.headerRight = "<PAGEOFPAGE>";
    // Five entries at four to a page need two pages. The last has i = 4, which gives the caption
    // ending in 54 and "JPEG entry 5", both expected below.
    for (int i = 0; i < 5; ++i) {
        auto image = std::make_shared<COIPImage>();
        ASSERT_TRUE(image->Create(120, 80, 72, 72, 24));
        CShellImageReportEntry entry;
        entry.image = image;
        entry.caption.Format("1.2.840.10008.1.2.4.%d", 50 + i);
        entry.lines.emplace_back("Compression", "JPEG entry " + std::to_string(i + 1));
        report.entries.push_back(std::move(entry));
    }
    ASSERT_TRUE(printing.PrintImageReport(printer, report));
    const std::string job = m_cups->WaitForJob("Radiology");
    ASSERT_EQ(job.substr(0, 5), "%PDF-") << m_cups->ErrorLog();
    const std::string pdf = qm::test::Quote(m_cups->JobFile("Radiology"));
    const std::string info = qm::test::Shell("(pdfinfo " + pdf + " 2>/dev/null)").output;
    // The blanks are pdfinfo's own column padding and part of the match.
    EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
    const std::string text = qm::test::Shell("(pdftotext -layout " + pdf + " - 2>/dev/null)").output;
    for (const char* expected : {"DICOM SDK Compression Test", "Page 1 of 2", "Page 2 of 2", "1.2.840.10008.1.2.4.54",
                                 "JPEG entry 5"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;

    // Cancelled: no printer, nothing to print on.
    qm::test::WhenModal([](QWidget* dialog) {
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
            if (button->text() == "Cancel")
                Click(button);
    });
    CString none;
    EXPECT_FALSE(printing.ChooseImageReportPrinter(nullptr, none));
    // A cancelled choice leaves the caller's string empty.
    EXPECT_TRUE(none.IsEmpty());
}

// A plain TEST without the fixture, because here no CUPS server may answer: CUPS_SERVER points at
// a free local port.
TEST(SelectPrinterWithoutPrinters, PrintAsksForAPrinter)
{
    qm::platform::ui::EnsureApplication();
    qm::test::SavedEnvironment saved({"CUPS_SERVER"});
    ::setenv("CUPS_SERVER", ("127.0.0.1:" + std::to_string(qm::test::FreeLoopbackPort())).c_str(), 1);
    // The CUPS library keeps the server name it has once read, so changing the variable is not
    // enough by itself.
    qm::test::CupsQueue::ForgetServer();
    Boxes boxes;
    OPPPrinterList().Refresh();
    COPPPrintDlg::CurrentPrinter().Empty();
    COPPPrintDlg dialog;
    ASSERT_TRUE(dialog.Create(COPPPrintDlg::IDD));
    // Boxes that came up while the dialog opened without printers do not count; the comparison
    // below wants exactly the one from the click.
    boxes.shown.clear();
    Click(dialog.GetPrintButton().GetWidget());
    EXPECT_EQ(boxes.shown, std::vector<std::string>({"No Printer Selected: You must select a printer before continuing."}));
    EXPECT_TRUE(dialog.m_printerName.IsEmpty());
    // Once more at the end, so that later tests in this process do not go on with the dead port.
    qm::test::CupsQueue::ForgetServer();
}

}  // namespace
}  // namespace print_dlg_test
