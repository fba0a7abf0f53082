// The DICOM printer list dialog driven by clicks and typing offscreen over
// the program's printer list in a scratch file, verification against
// DCMTK's storescp on 127.0.0.1. QM_UI_DOC_DIR=docs writes
// docs/dicom-print-servers-dialog.png.
#include "print_dialogs/print_servers_dlg.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <QTreeWidget>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../../databases/tests/login_test_support.h"
#include "../../../dicom_client/tests/peer_support.h"
#include "dicom_adapters/dicom_logging.h"
#include "dicom_client/print_server_definition_dlg.h"
#include "dicom_client/print_server_list.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_pump.h"
#include "platform/ui/ui_application.h"
#include "testsupport/isolated_folders.h"

namespace print_servers_dlg_test {
namespace {

namespace fs = std::filesystem;
using qm::test::ClickWindow;
using qm::test::DialogScript;

// Reads the whole file unchanged, in binary mode, so that two readings can be compared byte for
// byte. A file that cannot be opened gives an empty string.
std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A click that opens a modal dialog runs after the script's step returned.
void ClickLater(CWnd& button)
{
    // The zero timer fires when control is back in the event loop. The button is held by
    // reference, so its dialog must still exist then.
    QTimer::singleShot(0, [&button] { ClickWindow(button); });
}

// An enabled entry with fixed AE titles; tests vary just name, host and port. The server title
// FILMSCP is also the one the storescp peer is started with in the verification test.
CKoDicomPrintServerEntry Printer(const char* name, const char* host, int port = 104)
{
    CKoDicomPrintServerEntry printer;
    printer.m_name = name;
    printer.m_serverAeTitle = "FILMSCP";
    printer.m_clientAeTitle = "QMTEST";
    printer.m_host = host;
    printer.m_port = static_cast<uint32_t>(port);
    printer.m_enabled = TRUE;
    return printer;
}

void Retype(CWnd& edit, const std::string& text)
{
    ClickWindow(edit);
    QWidget* widget = edit.GetWidget();
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent all(type, Qt::Key_A, Qt::ControlModifier);
        QCoreApplication::sendEvent(widget, &all);
    }
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent erase(type, Qt::Key_Backspace, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &erase);
    }
    qm::test::TypeInto(edit, text);
}

// Real mouse events on the list's rows, where the user's mouse lands.
void MouseOnRows(CListCtrl& list, QPoint point, bool twice)
{
    auto* tree = qobject_cast<QTreeWidget*>(list.GetWidget());
    ASSERT_NE(tree, nullptr);
    // A double click reaches a Qt widget as press, release, double click, release; the second
    // press is replaced by the double click event, so the first pair is always sent.
    std::vector<QEvent::Type> types = {QEvent::MouseButtonPress, QEvent::MouseButtonRelease};
    if (twice)
        types.insert(types.end(), {QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease});
    for (QEvent::Type type : types) {
        // The buttons still held differ by event: none after a release, the left one otherwise.
        QMouseEvent event(type, QPointF(point), tree->viewport()->mapToGlobal(QPointF(point)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        // Item views take their mouse events at the viewport, and the point is in the viewport's
        // coordinates too.
        QCoreApplication::sendEvent(tree->viewport(), &event);
    }
}

// A point 10 pixels inside the row's left edge and halfway down its height, in viewport
// coordinates as MouseOnRows needs them. The row must exist.
QPoint RowPoint(CListCtrl& list, int row)
{
    auto* tree = qobject_cast<QTreeWidget*>(list.GetWidget());
    const QRect rect = tree->visualItemRect(tree->topLevelItem(row));
    return QPoint(rect.left() + 10, rect.center().y());
}

// Clicks and then checks that the first selected row is the one meant, so that later steps do not
// act on another printer.
void ClickRow(CPrintServersDlg& dialog, int row)
{
    MouseOnRows(dialog.m_list, RowPoint(dialog.m_list, row), false);
    ASSERT_EQ(dialog.m_list.GetNextItem(-1, LVNI_SELECTED), row);
}

class PrintServersDialog : public ::testing::Test {
protected:
    // The printer list is a single object shared by the process. It is loaded from the scratch
    // file first, so that changes made by the dialog end up there, where the tests read them back;
    // then it gets two known printers, Film at row 0 and Laser at row 1.
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        setenv("QUILLMOSS_DATA_ROOT", root.path().c_str(), 1);
        theDicomPrintServers().Load(file.c_str());
        theDicomPrintServers().Clear();
        ASSERT_TRUE(theDicomPrintServers().AddIfNew(Printer("Film", "10.0.0.1"), FALSE));
        ASSERT_TRUE(theDicomPrintServers().AddIfNew(Printer("Laser", "10.0.0.2"), TRUE));
    }
    // The hook goes first, because a test may have installed one that refers to its local
    // variables. The shared list is emptied so that no printer reaches the next test.
    void TearDown() override
    {
        qm::platform::ui::SetMessageBoxHook(nullptr);
        theDicomPrintServers().Clear();
        theDicomPrintServers().Load("");
    }
    // The names in list order, so a comparison also shows whether an entry was replaced in place
    // or appended.
    static std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (int i = 0; i < theDicomPrintServers().GetCount(); ++i)
            names.emplace_back(theDicomPrintServers().GetAt(i)->m_name.GetString());
        return names;
    }

    qm::test::SavedEnvironment environment{"QUILLMOSS_DATA_ROOT"};
    qm::test::TempFolder root{"qm-print-servers-dialog"};
    // Has to stay below root: members are initialised in the order of their declaration, and this
    // path is built from it.
    const fs::path file = root / "DICOMPrintServersV16.DAT";
};

// Checks the row texts straight from printer entries; RowTexts needs no open dialog. The four
// entries are copies of one another with a few fields changed, so a differing cell can be traced
// to those fields.
TEST(PrintServerRows, CellsOfEverySetting)
{
    CKoDicomPrintServerEntry plain = Printer("Plain", "10.0.0.5", 4242);
    plain.m_printableTypes = CKoDicomPrintServerEntry::Grayscale | CKoDicomPrintServerEntry::Color;
    plain.m_copies = 3;
    // A density of -1 is shown as None, while 0 is a real value and shown as 0; columns 22 and 23
    // keep the two apart.
    plain.m_minimumDensity = -1;
    plain.m_maximumDensity = 0;
    plain.m_borderDensity = "WHITE";
    // The value follows the name in brackets, as in WHITE (7). For the empty image density below
    // the value is -1, and the cell says None although a name is set.
    plain.m_borderDensityValue = 7;
    plain.m_emptyImageDensity = "BLACK";
    plain.m_emptyImageDensityValue = -1;
    // Annotation is on but has neither format nor position, so column 6 says just Printed, without
    // brackets.
    plain.m_annotationObject = 1;
    plain.m_annotationDisplayFormat = "";
    plain.m_annotationPosition = 0;

    // Copied only after plain is complete, so fields not set below keep plain's values.
    CKoDicomPrintServerEntry rich = plain;
    rich.m_printableTypes = CKoDicomPrintServerEntry::Color;
    rich.m_patientTextOnImage = 1;
    rich.m_informationAmount = CKoDicomPrintServerEntry::MinimumInformation;
    rich.m_textAtTop = 1;
    rich.m_textOverlay = 1;
    // With a format and a position set, the annotation cell gains both: Printed (Format = 'LABEL')
    // (Pos = 2).
    rich.m_annotationDisplayFormat = "LABEL";
    rich.m_annotationPosition = 2;
    rich.m_patientInFilmSession = 1;

    // Neither the top nor the overlay setting is touched here, so column 5 reads Bottom and
    // Margins, against Top and Overlayed for rich.
    CKoDicomPrintServerEntry all = plain;
    all.m_patientTextOnImage = 1;
    all.m_informationAmount = 7;
    all.m_annotationObject = 0;
    // Differs from all in the amount of information alone, which turns All into Standard in column
    // 5.
    CKoDicomPrintServerEntry standard = all;
    standard.m_informationAmount = CKoDicomPrintServerEntry::StandardInformation;

    // Columns count from 0. The table only points at the entries, so they must live as long as it
    // does.
    struct Case {
        const CKoDicomPrintServerEntry* printer;
        int column;
        const char* text;
    } const cases[] = {
        {&plain, 0, "Plain"},
        {&plain, 1, "Grayscale, Color"},
        {&rich, 1, "Color"},
        {&plain, 3, "10.0.0.5  (port 4242)"},
        {&plain, 4, "QMTEST"},
        {&plain, 5, "Omitted"},
        {&rich, 5, "Printed (Minimum, Top, Overlayed)"},
        {&standard, 5, "Printed (Standard, Bottom, Margins)"},
        {&all, 5, "Printed (All, Bottom, Margins)"},
        {&plain, 6, "Printed"},
        {&rich, 6, "Printed (Format = 'LABEL') (Pos = 2)"},
        {&all, 6, "Omitted"},
        {&plain, 7, "Omitted"},
        {&rich, 7, "Included"},
        {&plain, 11, "3"},
        {&plain, 22, "None"},
        {&plain, 23, "0"},
        {&plain, 24, "WHITE (7)"},
        {&plain, 25, "None"},
    };
    // One array serves all cases. The size is checked after each call, which would show texts
    // piling up from call to call and keeps the index, at most 25 here, inside the array.
    CStringArray cells;
    for (const Case& c : cases) {
        CPrintServersDlg::RowTexts(*c.printer, &cells);
        ASSERT_EQ(cells.GetSize(), 26);
        EXPECT_STREQ(cells[c.column], c.text) << c.printer->m_name.GetString() << " column " << c.column;
    }
}

// The steps run in order, each on the dialog open at that time: the list, the definition form, the
// list, the form again, the list. A step that opens the form does so by ClickLater as its last
// act.
TEST_F(PrintServersDialog, RowsButtonsAndAnIdenticalAddLeavesTheFile)
{
    CPrintServersDlg dialog;
    DialogScript script;
    // Outlives the steps: one step stores the file's content here and a later one compares with
    // it.
    std::string before;
    script.Add([&](CDialog&) {
        ASSERT_EQ(dialog.m_list.GetItemCount(), 2);
        EXPECT_STREQ(dialog.m_list.GetItemText(1, 0), "Laser");
        EXPECT_EQ(dialog.m_list.GetItemData(1), 1u);
        EXPECT_STREQ(dialog.m_list.GetItemText(1, 3), "10.0.0.2  (port 104)");
        // Nothing is selected when the dialog opens, and these three buttons need a selected
        // printer.
        EXPECT_FALSE(dialog.m_update.IsWindowEnabled());
        EXPECT_FALSE(dialog.m_delete.IsWindowEnabled());
        EXPECT_FALSE(dialog.m_verify.IsWindowEnabled());
        // A double click below the rows selects nothing and opens nothing.
        auto* tree = qobject_cast<QTreeWidget*>(dialog.m_list.GetWidget());
        // The point lies 5 pixels above the bottom edge, below the two rows.
        const QRect empty = tree->viewport()->rect();
        MouseOnRows(dialog.m_list, QPoint(empty.center().x(), empty.bottom() - 5), true);
        EXPECT_FALSE(dialog.m_update.IsWindowEnabled());
        ClickRow(dialog, 0);
        EXPECT_TRUE(dialog.m_update.IsWindowEnabled());
        EXPECT_TRUE(dialog.m_delete.IsWindowEnabled());
        EXPECT_TRUE(dialog.m_verify.IsWindowEnabled());
        if (const char* docs = std::getenv("QM_UI_DOC_DIR"); docs && *docs) {
            EXPECT_TRUE(
                qm::platform::ui::RenderWindowToPng(&dialog, std::string(docs) + "/dicom-print-servers-dialog.png"));
        }
        ClickLater(dialog.m_add);
    });
    // Fills the definition form and accepts it. It captures nothing from the test, so the same
    // step can be added twice and types exactly the same printer both times. The cast is unchecked
    // and holds only because the step before clicked Add.
    const auto typeDry = [](CDialog& opened) {
        auto& definition = static_cast<CPrintServerDefinitionDlg&>(opened);
        // An empty name shows that the form starts fresh, the second time as well, and not with
        // the Dry typed before.
        EXPECT_STREQ(definition.m_printer.m_name, "");
        qm::test::TypeInto(definition.General().m_name, "Dry");
        qm::test::TypeInto(definition.General().m_serverAe, "DRYSCP");
        qm::test::TypeInto(definition.General().m_host, "10.0.0.3");
        // The port is retyped, not just typed, so that 11112 replaces whatever the field already
        // shows.
        Retype(definition.General().m_port, "11112");
        ClickWindow(definition.OkButton());
    };
    script.Add(typeDry);
    script.Add([&](CDialog&) {
        EXPECT_EQ(dialog.m_list.GetItemCount(), 3);
        EXPECT_STREQ(dialog.m_list.GetItemText(2, 2), "DRYSCP");
        // Taken once the first Dry is in the list, so the comparison after the second add covers
        // that add alone.
        before = Bytes(file);
        ClickLater(dialog.m_add);
    });
    // The same printer typed again: the list and its file stay as they were.
    script.Add(typeDry);
    script.Add([&](CDialog&) {
        EXPECT_EQ(dialog.m_list.GetItemCount(), 3);
        EXPECT_EQ(Bytes(file), before);
        ClickWindow(dialog.m_ok);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Film", "Laser", "Dry"}));
    // The file holds what the list shows.
    DicomPrintServerList reread;
    // A separate list object reads the file, so the checks below see what was stored and not what
    // the shared list holds in memory.
    ASSERT_TRUE(reread.Load(file.c_str()));
    ASSERT_EQ(reread.GetCount(), 3);
    EXPECT_STREQ(reread.GetAt(2)->m_host, "10.0.0.3");
    EXPECT_TRUE(reread.GetAt(2)->m_enabled);
}

// Edits Film without renaming it, renames Laser, then deletes the old Laser twice, answering No
// and then Yes. List order, row count and the reread file show the effect.
TEST_F(PrintServersDialog, UpdateReplacesByTheEditedNameAndDeleteAsks)
{
    CPrintServersDlg dialog;
    DialogScript script;
    // After the script, which answers message boxes itself.
    std::vector<std::string> boxes;
    // The hook refers to this variable, so a script step can change the reply to later message
    // boxes while the dialog is running.
    int answer = IDNO;
    qm::platform::ui::SetMessageBoxHook([&](const qm::platform::ui::MessageBoxRequest& request) {
        boxes.push_back(request.caption + ": " + request.text);
        return answer;
    });
    script.Add([&](CDialog&) {
        ClickRow(dialog, 0);
        ClickLater(dialog.m_update);
    });
    script.Add([&](CDialog& opened) {
        auto& definition = static_cast<CPrintServerDefinitionDlg&>(opened);
        EXPECT_STREQ(definition.m_printer.m_name, "Film");
        Retype(definition.General().m_host, "10.0.0.9");
        ClickWindow(definition.OkButton());
    });
    script.Add([&](CDialog&) {
        // The same name: replaced where it was.
        EXPECT_EQ(Names(), (std::vector<std::string>{"Film", "Laser"}));
        // The new host at index 0 shows that the entry kept its place.
        EXPECT_STREQ(theDicomPrintServers().GetAt(0)->m_host, "10.0.0.9");
        // A double click on a row opens it as Update does.
        const QPoint point = RowPoint(dialog.m_list, 1);
        // Deferred like ClickLater, because the double click opens a modal dialog. The point is
        // copied since it is local to this step, which has ended when the timer fires.
        QTimer::singleShot(0, [&dialog, point] { MouseOnRows(dialog.m_list, point, true); });
    });
    script.Add([&](CDialog& opened) {
        auto& definition = static_cast<CPrintServerDefinitionDlg&>(opened);
        EXPECT_STREQ(definition.m_printer.m_name, "Laser");
        Retype(definition.General().m_name, "Laser 2");
        ClickWindow(definition.OkButton());
    });
    script.Add([&](CDialog&) {
        // Renamed: appended, the old name stays.
        EXPECT_EQ(Names(), (std::vector<std::string>{"Film", "Laser", "Laser 2"}));
        ASSERT_EQ(dialog.m_list.GetItemCount(), 3);
        ClickRow(dialog, 1);
        ClickWindow(dialog.m_delete);  // answered No
        EXPECT_EQ(Names(), (std::vector<std::string>{"Film", "Laser", "Laser 2"}));
        // From here on the question is answered Yes; the next click on Delete repeats the same
        // steps with the other outcome.
        answer = IDYES;
        ClickRow(dialog, 1);
        ClickWindow(dialog.m_delete);
        // Only index 1 went, so the renamed copy moves up from 2 to 1.
        EXPECT_EQ(Names(), (std::vector<std::string>{"Film", "Laser 2"}));
        EXPECT_EQ(dialog.m_list.GetItemCount(), 2);
        // The deletion leaves no row selected, so Delete is disabled again.
        EXPECT_FALSE(dialog.m_delete.IsWindowEnabled());
        ClickWindow(dialog.m_ok);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    const std::string question = "Delete Print Server Entry: Are you sure you want to delete the 'Laser' entry?";
    // The question came exactly twice, once for each click on Delete, and neither the update nor
    // the rename raised a box.
    EXPECT_EQ(boxes, (std::vector<std::string>{question, question}));
    DicomPrintServerList reread;
    ASSERT_TRUE(reread.Load(file.c_str()));
    ASSERT_EQ(reread.GetCount(), 2);
    EXPECT_STREQ(reread.GetAt(1)->m_name, "Laser 2");
    EXPECT_STREQ(reread.GetAt(0)->m_host, "10.0.0.9");
}

// Verifies a printer entry against a running storescp and checks the result from both sides: the
// program's own log and the peer's output.
TEST_F(PrintServersDialog, VerifyIsAnsweredByThePeer)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("storescp"), "DCMTK's storescp");
    // Filled in by StartListener; the entry added below needs it to reach the peer.
    int port = 0;
    auto storescp = client_test::StartListener(
        [](int p) { return std::vector<std::string>{"storescp", "-d", "-aet", "FILMSCP", std::to_string(p)}; }, port);
    ASSERT_TRUE(storescp);
    // Added after Film and Laser, so it is row 2 in the dialog.
    ASSERT_TRUE(theDicomPrintServers().AddIfNew(Printer("Local", "127.0.0.1", port), TRUE));
    CKoDicomLogging log;
    log.OpenFile(root.path().c_str(), "comm.log");
    CPrintServersDlg dialog;
    // Only a pointer is handed over; the log is declared before the dialog and so outlives it.
    dialog.m_log = &log;
    DialogScript script;
    script.Add([&](CDialog&) {
        ClickRow(dialog, 2);
        ClickLater(dialog.m_verify);
    });
    // The verification's communication window: its OK once the echo is done.
    script.Add([&](CDialog& comm) {
        // This step must meet the communication window and not the list dialog that is still open
        // beneath it.
        ASSERT_NE(&comm, &dialog);
        CString caption;
        comm.GetWindowText(caption);
        EXPECT_NE(caption.Find("Verifying"), -1) << caption.GetString();
        CWnd* ok = comm.GetDlgItem(IDOK);
        ASSERT_NE(ok, nullptr);
        // The OK button exists from the start but is shown only later. The loop keeps handling
        // messages so that the verification can go on, and gives up after 20 seconds instead of
        // hanging; the steady clock is not affected by changes of the system time.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!ok->IsWindowVisible() && std::chrono::steady_clock::now() < end)
            qm::platform::ui::PumpMessagesWithoutPainting();
        ClickWindow(*ok);
    });
    script.Add([&](CDialog&) { ClickWindow(dialog.m_ok); });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // Closed before it is read, so that everything written is in the file.
    log.Close();
    const std::string text = Bytes(root / "comm.log");
    EXPECT_NE(text.find("Echo Service State: OK"), std::string::npos) << text;
    EXPECT_NE(text.find("Server AE: 'FILMSCP'"), std::string::npos);
    // The peer's own output confirms that the request really arrived; the log alone shows only the
    // client's view.
    EXPECT_TRUE(storescp->Expect("Received Echo Request", std::chrono::seconds(5)));
}

}  // namespace
}  // namespace print_servers_dlg_test
