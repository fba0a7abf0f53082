// The worklist page inside a real main dialog, against DCMTK's wlmscpfs on
// 127.0.0.1 at ports picked at run time: criteria typed into the field
// pages, "Query For Orders" clicked, the rows compared with the items the
// server holds; the server failures; the query that is built from typing;
// and going on to capture with a chosen entry or typed data.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include <QAbstractButton>
#include <QClipboard>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <set>
#include <sstream>

#include "capture/bcdll_manager.h"
#include "capture/install.h"
#include "capture/progression_manager.h"
#include "capture/wkldll_manager.h"
#include "controls/tooth_progression.h"
#include "shell/start_page_tools.h"
#include "capture/capture_road.h"
#include "capture/host_callbacks.h"
#include "capture/worklist_server_list.h"
#include "capture_plugins.h"
#include "databases/to_store_queue.h"
#include "import_export/install.h"
#include "pages/page_view_images.h"
#include "pages/retrieved_images_commands.h"
#include "testsupport/modal_dialog_driving.h"
#include "databases/bcdll_manager.h"
#include "databases/record_text.h"
#include "platform/ui/menu.h"
#include "dicom_adapters/current_study_context.h"
#include "dicom_adapters/dicom_communication_log.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_adapters/patient_codes.h"
#include "pages/field_page_modalities.h"
#include "pages/field_page_settings.h"
#include "pages/field_page_text_and_dates.h"
#include "pages/page_worklist.h"
#include "pages/worklist_result_cells.h"
#include "platform/ui/ui_application.h"
#include "preferences/page_registry.h"
#include "preferences/pages/pref_page_data_entry_scanning.h"
#include "preferences_driving.h"
#include "shell/page_main.h"
#include "query_page_fixture.h"
#include "testsupport/peer.h"
#include "testsupport/peer_process.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

// What wlmscpfs needs of an item before it offers it: the step sequence.
std::string Step(const char* modality)
{
    // The text is in the dump form that dump2dcm reads. The modality goes inside the item of the
    // (0040,0100) sequence, not at the top level, so a page that shows it has to look into the
    // sequence. RP1 lies at the top level and SPS1 inside, which is why the tests expect the
    // procedure cell "R(RP1) S(SPS1)".
    return std::string("(0032,1060) LO [Bitewings]\n(0040,1001) SH [RP1]\n"
                       "(0040,0100) SQ (Sequence with undefined length #=1)\n"
                       "(fffe,e000) na (Item with undefined length #=3)\n(0008,0060) CS [") +
           modality +
           "]\n(0040,0001) AE [STATION1]\n(0040,0002) DA [20260105]\n(0040,0003) TM [101500]\n"
           "(0040,0006) PN [DR^NO]\n(0040,0007) LO [Four bitewings]\n(0040,0009) SH [SPS1]\n"
           "(fffe,e00d) na (ItemDelimitationItem)\n(fffe,e0dd) na (SequenceDelimitationItem)\n";
}

// One order as StartServer writes it. The pointers refer to string literals. An empty accession
// still writes the attribute, as "(0008,0050) SH []", so the page has to treat a present but empty
// value like a missing one: W2's cell reads "Not Provided".
struct Item {
    const char* patientId;
    const char* name;
    const char* accession;
    const char* studyUid;
    const char* modality;
    // The text goes between the study UID and the output of Step, with nothing put in between, so
    // each line of it must end with its own line break. An empty string adds nothing.
    const char* extra;  // more attributes, dump form
};

// The tests rely on both the order and the values. Index 0 is the order that the capture test
// follows to the storage server, and index 2 supplies the dog's attributes to the cell test. The
// four names all begin with SMITH, so one query for "smith*" matches the three orders and the
// marker. A new SMITH item would change the row counts expected in several tests.
const Item kItems[] = {
    {"W1", "SMITH^ANN", "ACC-1", "1.2.826.0.1.3680043.2.1143.61", "IO", ""},
    {"W2", "SMITH^BOB", "", "1.2.826.0.1.3680043.2.1143.62", "PX", "(0010,0040) CS [M]\n"},
    // A veterinary patient: a dog.
    {"V7", "SMITH^REX", "ACC-7", "1.2.826.0.1.3680043.2.1143.67", "IO",
     "(0010,2201) LO [Canine]\n(0010,2202) SQ (Sequence with undefined length #=1)\n"
     "(fffe,e000) na (Item with undefined length #=3)\n(0008,0100) SH [L-80700]\n(0008,0102) SH [SRT]\n"
     "(0008,0104) LO [Canine species]\n(fffe,e00d) na (ItemDelimitationItem)\n"
     "(fffe,e0dd) na (SequenceDelimitationItem)\n"},
    // The marker of an answer cut short at the record limit.
    {"W9", "SMITH^MARK", "ACC-9", "11.22.33.44.55.66.77.88.99.123456789", "IO", ""},
};

// The fixture joins a page in a real dialog to server processes. A test usually starts a server,
// registers it with AddWorklistServer, calls ShowWorklist, types criteria and presses the query
// button, then reads the tree through Rows and RowOf. ShowWorklist sets the page pointer that
// those helpers use, so it has to come first. The dialog, the temporary root folder, the recorded
// message boxes and the queued answers come from the base fixture.
class WorklistPageTest : public QueryPageFixture {
protected:
    void SetUp() override
    {
        QueryPageFixture::SetUp();
        // These settings would change what a query contains or how the page behaves, so they start
        // from fixed values here and a test changes just what it is about. The mask 0x1 | 0x200 is
        // enough for the demographics and accession fields; tests that need the modality and
        // progression choice add 0x100, and the one with other patient IDs adds 0x40.
        theConfiguration.Change([](CProgramConfigurationFields& f) {
            f.m_fieldPageMask = 0x1 | 0x200;
            f.m_worklistDefaultFocus = 0;
            f.m_displayQueryForOrders = 1;
            f.m_autoClearWorklistQuery = 0;
            f.m_autoClearQueryResults = 0;
            f.m_autoWildcards = 0;
            f.m_worklistManualEntryFields = 0;
            f.m_worklistOptionMask = 0;
            f.m_requireSpecies = 0;
        });
        // The list is emptied in memory and then saved, so a later load can't bring back server
        // names left by an earlier test.
        qm::capture::theWorklistServerList().Clear();
        qm::capture::theWorklistServerList().Save();
    }
    void TearDown() override
    {
        // The server list and the study context are reached through functions outside the fixture,
        // so what a test leaves in them would still be there for the next one. The capture tests
        // do leave a patient in the context. Both are emptied while the base fixture is still set
        // up.
        qm::capture::theWorklistServerList().Clear();
        theCurrentStudyContext().Reset();
        QueryPageFixture::TearDown();
    }
    bool HaveWorklistPeer()
    {
        // Both tools are needed, because StartServer makes the item files with dump2dcm before
        // wlmscpfs can serve them.
        return HavePeer("dump2dcm") && HavePeer("wlmscpfs");
    }
    // A worklist folder with the items, served by wlmscpfs.
    int StartServer()
    {
        // The server looks for its items in a subfolder named after the called AE title, so
        // "WLSCP" here has to match the server title set in AddWorklistServer. With different
        // names the server would not find the items for the query.
        const fs::path folder = root.path() / "worklists";
        fs::create_directories(folder / "WLSCP");
        // An empty file is enough: wlmscpfs wants a file of this name in the folder it serves. The
        // temporary stream creates the file and closes it at the end of the statement.
        std::ofstream(folder / "WLSCP" / "lockfile");
        int n = 0;
        for (const Item& item : kItems) {
            // The parts are joined in the order character set, name, patient ID, accession, study
            // UID, extra attributes, step. For W1 the text starts with the character set line,
            // then "(0010,0010) PN [SMITH^ANN]" and "(0010,0020) LO [W1]".
            std::string dump = std::string("(0008,0005) CS [ISO_IR 100]\n(0010,0010) PN [") + item.name +
                               "]\n(0010,0020) LO [" + item.patientId + "]\n(0008,0050) SH [" + item.accession +
                               "]\n(0020,000d) UI [" + item.studyUid + "]\n" + item.extra + Step(item.modality);
            // The counter is raised here and read again for the output name, so the first item
            // becomes item1.txt and then WLSCP/item1.wl. The text stays one level above the served
            // folder, and the extension .wl is what marks a file as a worklist item for wlmscpfs.
            const fs::path text = folder / ("item" + std::to_string(++n) + ".txt");
            // The stream is a temporary, so the file is flushed and closed before the next
            // statement runs dump2dcm on it. A named stream would still be open then, and the tool
            // could read a partial file.
            std::ofstream(text) << dump;
            const CommandResult made =
                RunCommand({"dump2dcm", text.string(), (folder / "WLSCP" / ("item" + std::to_string(n) + ".wl")).string()});
            // This is an expectation and not an assertion, because a fatal assertion returns
            // without a value and can't be used in a function that returns int.
            EXPECT_EQ(made.exitCode, 0) << made.output;
        }
        // A port that was free when it was picked can be taken before the server binds it, so up
        // to five ports are tried. A process that does not start listening is dropped with its
        // pointer at the end of the pass.
        for (int attempt = 0; attempt < 5; ++attempt) {
            const int port = FreeLoopbackPort();
            auto peer = std::make_unique<PeerProcess>(
                std::vector<std::string>{"wlmscpfs", "-dfp", folder.string(), std::to_string(port)});
            if (peer->WaitForPort(port)) {
                // The process is handed to the fixture, so it outlives this function and can
                // answer queries for the rest of the test.
                peers.push_back(std::move(peer));
                return port;
            }
        }
        // Zero is returned with a recorded failure, so a test that goes on is already marked as
        // failed.
        ADD_FAILURE() << "wlmscpfs did not listen";
        return 0;
    }
    // Registers a server in the two places the page needs: the entry with host, port and titles
    // goes to the server list, and its name goes to the worklist server list. The name is the link
    // between them, so both calls use the same one. The port may be one where nothing listens,
    // which is how the failure test makes a closed server.
    void AddWorklistServer(const char* name, int port)
    {
        CKoDicomServerEntry server;
        server.m_name = name;
        server.m_host = "127.0.0.1";
        server.m_port = static_cast<uint32_t>(port);
        server.m_serverAeTitle = "WLSCP";
        server.m_clientAeTitle = "QMTEST";
        server.m_enabled = TRUE;
        server.m_serverType = CKoDicomServerEntry::Worklist;
        AddServer(server, FALSE);
        qm::capture::theWorklistServerList().Add(name);
        qm::capture::theWorklistServerList().Save();
    }
    // The dialog is made at the first call and reused later, so a test can call this again after
    // it has left the page. The page pointer is fetched anew each time. A test that needs the
    // dialog before the page, for example to fill in a request, calls MakeDialog itself.
    CPageWorklist& ShowWorklist()
    {
        if (!dialog)
            MakeDialog();
        EXPECT_TRUE(dialog->ShowPage(CPageWorklist::IDD));
        SettleQuery();
        worklist = dynamic_cast<CPageWorklist*>(dialog->GetSheet().GetActivePage());
        EXPECT_NE(worklist, nullptr);
        return *worklist;
    }
    // Finds the demographics fields in the page's field list. It reads the page pointer, so
    // ShowWorklist has to run before it, and the field mask has to include these fields.
    CFieldPage_PatientDemographics& WorklistDemographics()
    {
        return *dynamic_cast<CFieldPage_PatientDemographics*>(
            FieldListFindPage(&worklist->GetFieldList(), kPatientDemographicsPage));
    }
    // Collects the rows under the root in the order shown, which is what the sort test compares.
    // Cell items can stand in the same chain of siblings and are skipped, so the size of the
    // result is the number of answers. The handles are read anew at each call, because a new query
    // replaces the rows.
    std::vector<HTREEITEM> Rows()
    {
        std::vector<HTREEITEM> rows;
        COCTRLPTreeViewCtrl& tree = worklist->GetResults();
        for (HTREEITEM row = tree.GetChildItem(TVI_ROOT); row; row = tree.GetNextSiblingItem(row))
            if (!tree.IsCellItem(row))
                rows.push_back(row);
        return rows;
    }
    // Compares the whole text of column 0, the patient ID. Null means there is no such row, and a
    // test uses that to show that the marker W9 stays out of the results.
    HTREEITEM RowOf(const char* patientId)
    {
        for (HTREEITEM row : Rows())
            if (worklist->GetResults().GetItemText(row, 0) == patientId)
                return row;
        return nullptr;
    }
    // Goes down the body at a fixed x and takes the first y whose hit test gives the row, so the
    // point lies on the row's top edge. The default x of 40 is good for choosing a row; the copy
    // test passes 10 to land in the first column. A row outside the client area gives (-1, -1).
    CPoint PointOf(HTREEITEM row, int x = 40)
    {
        COCTRLPTreeCtrl& body = worklist->GetResults().GetBodyTree();
        CRect client;
        body.GetClientRect(client);
        for (int y = 1; y < client.bottom; ++y) {
            tagOCTRLPTreeHitInfo hit;
            if (body.HitTest(x, y, &hit) == row)
                return CPoint(x, y);
        }
        return CPoint(-1, -1);
    }
    // Counts the message boxes recorded with exactly this caption. Tests empty the record just
    // before pressing a button, so that the count speaks for that press alone.
    int Count(const std::string& caption) const { return static_cast<int>(std::count(boxes.begin(), boxes.end(), caption)); }

    // Holds the server processes for as long as the test object lives; without it, a server would
    // be gone once the function that started it returned.
    std::vector<std::unique_ptr<PeerProcess>> peers;
    // Null until ShowWorklist or the test itself sets it. A test that destroys the dialog has to
    // call ShowWorklist again before using a helper that reads this pointer.
    CPageWorklist* worklist = nullptr;
};

TEST_F(WorklistPageTest, QueryForOrdersShowsTheItemsButNotTheMarker)
{
    QM_REQUIRE_PEER(HaveWorklistPeer(), "DCMTK's wlmscpfs and dump2dcm");
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_discipline = 3; });
    AddWorklistServer("Orders", StartServer());
    CPageWorklist& page = ShowWorklist();
    // The criterion is in lower case while the items hold upper case, so the three rows also show
    // that the name matches regardless of case.
    Type(WorklistDemographics().GetLastNameEdit(), "smith*");
    boxes.clear();
    Press(page.GetQueryButton());
    // Four items match. The one with the marker's study UID is not listed but raises the "Not All
    // Records Were Returned" box once, which leaves three rows. If the marker were shown as an
    // order, there would be four rows and no box.
    ASSERT_EQ(Rows().size(), 3u) << (boxes.empty() ? "" : boxes[0]);
    EXPECT_EQ(Count("Not All Records Were Returned"), 1);
    EXPECT_EQ(Count("Server Communcation Error"), 0);
    EXPECT_EQ(RowOf("W9"), nullptr);
    // Lists the cells to compare for each order, including the texts that stand in for missing
    // values. W1 has no sex attribute and shows "Not Provided", W2 gets the same text for its
    // empty accession, and a missing species or breed gives "-".
    struct Expected {
        const char* id;
        std::vector<std::pair<int, const char*>> cells;
    } expected[] = {
        {"W1",
         {{qm::pages::kWorklistName, "SMITH^ANN"},
          {qm::pages::kWorklistGender, "Not Provided"},
          {qm::pages::kWorklistAccession, "ACC-1"},
          {qm::pages::kWorklistModality, "IO"},
          {qm::pages::kWorklistProcedureId, "R(RP1) S(SPS1)"},
          {qm::pages::kWorklistProcedureDescription, "R(Bitewings) S(Four bitewings)"},
          {qm::pages::kWorklistStationAe, "STATION1"},
          {qm::pages::kWorklistStudyUid, "1.2.826.0.1.3680043.2.1143.61"},
          {qm::pages::kWorklistSpecies, "-"},
          {qm::pages::kWorklistBreed, "-"}}},
        {"W2",
         {{qm::pages::kWorklistGender, "M"},
          {qm::pages::kWorklistAccession, "Not Provided"},
          {qm::pages::kWorklistModality, "PX"}}},
        // wlmscpfs answers no species keys: the column shows "-".
        {"V7", {{qm::pages::kWorklistName, "SMITH^REX"}, {qm::pages::kWorklistSpecies, "-"}}},
    };
    for (const Expected& e : expected) {
        // A missing row stops the test here, before its handle is used to read cells.
        HTREEITEM row = RowOf(e.id);
        ASSERT_NE(row, nullptr) << e.id;
        for (const auto& [column, text] : e.cells)
            EXPECT_EQ(std::string(page.GetResults().GetItemText(row, column).GetString()), text)
                << e.id << " column " << column;
    }
    // An answer alone is not enough to go on: the button is disabled while no row is chosen and
    // becomes enabled after the click on W1.
    EXPECT_FALSE(page.GetContinueButton().IsWindowEnabled());
    Click(page.GetResults().GetBodyTree(), PointOf(RowOf("W1")));
    SettleQuery();
    EXPECT_TRUE(page.GetContinueButton().IsWindowEnabled());
    // Writes a picture of the dialog when the variable names a folder. Without it the test runs
    // the same and leaves no picture.
    if (const char* docs = std::getenv("QM_PAGES_DOC_DIR")) {
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(dialog.get(), std::string(docs) + "/worklist-page.png"));
    }
}

// With "Log DICOM communications" on, the program's communication log, as
// start-up opens it, holds the worklist query: the server, the association
// with the peer and the answers.
TEST_F(WorklistPageTest, TheWorklistQueryIsWrittenToTheDicomCommunicationLog)
{
    QM_REQUIRE_PEER(HaveWorklistPeer(), "DCMTK's wlmscpfs and dump2dcm");
    AddWorklistServer("Orders", StartServer());
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_logDicomCommunications = 1; });
    CKoDicomLogging& log = theDicomCommunicationLog();
    // The test opens the log itself, with the folder and file name taken from the configuration,
    // and builds the path it reads later from the same two values.
    log.OpenFile(theConfiguration.GetLogsFolder(), theConfiguration.GetDicomLogFileName());
    CPageWorklist& page = ShowWorklist();
    Type(WorklistDemographics().GetLastNameEdit(), "smith*");
    Press(page.GetQueryButton());
    ASSERT_EQ(Rows().size(), 3u) << (boxes.empty() ? "" : boxes[0]);
    // The log is closed before the file is read, so that what was logged is in the file by then.
    log.Close();
    std::ifstream in(fs::path(theConfiguration.GetLogsFolder().GetString()) /
                         theConfiguration.GetDicomLogFileName().GetString(),
                     std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    // The texts cover different stages of the query: its start, the service state, the replies,
    // the called AE title and a patient name from an answer. A failure prints the whole log.
    for (const char* expected : {"Find Worklist", "Find Worklist Service State: OK", "Find Worklist Reply",
                                 "Find Worklist Reply DS", "WLSCP", "SMITH^ANN"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

// A sort chosen by the column captions is the configuration's: after the
// files are written and read again, the next answers come in that order.
TEST_F(WorklistPageTest, TheSortByACaptionHoldsAfterTheFilesAreReadAgain)
{
    QM_REQUIRE_PEER(HaveWorklistPeer(), "DCMTK's wlmscpfs and dump2dcm");
    AddWorklistServer("Orders", StartServer());
    auto names = [&] {
        std::vector<std::string> shown;
        for (HTREEITEM row : Rows())
            shown.emplace_back(worklist->GetResults().GetItemText(row, qm::pages::kWorklistName).GetString());
        return shown;
    };
    // Set after the first query, so that later calls of the lambda press the button without typing
    // the criterion a second time.
    bool typed = false;
    auto query = [&] {
        CPageWorklist& page = ShowWorklist();
        // The criteria stay while the page is left and shown again.
        if (!typed)
            Type(WorklistDemographics().GetLastNameEdit(), "smith*");
        typed = true;
        Press(page.GetQueryButton());
        SettleQuery();
    };
    query();
    ASSERT_EQ(Rows().size(), 3u);
    // Twice on the "Name" caption: descending by name.
    COCTRLPTreeCtrl& header = worklist->GetResults().GetHeaderTree();
    // The header's item holds the captions. Column 0 belongs to the item itself, with its own
    // width, and the other columns follow as a chain of cells.
    COCTRLPTreeItem* captions = header.GetRoot()->firstChild;
    ASSERT_NE(captions, nullptr);
    // Works out where the "Name" caption begins: the width of the first column plus the widths of
    // the shown cells before it. Hidden cells take no room and must not be added, or the click
    // would land on another caption.
    int left = captions->firstColumnWidth;
    for (COCTRLPTreeSubItem* cell = captions->firstCell; cell && cell->column != qm::pages::kWorklistName;
         cell = cell->next)
        if (cell->state & OCTRLP_TREE_CELL_SHOWN)
            left += cell->width;
    // Twelve pixels to the right of the caption's left edge and half-way down the row, so the
    // click falls inside the caption and not on the border between two columns.
    const CPoint caption(left + 12, captions->rowHeight / 2);
    // The first click sorts upwards by name and the second turns the order round, so the expected
    // list starts with REX and ends with ANN.
    Click(header, caption);
    Click(header, caption);
    SettleQuery();
    const std::vector<std::string> descending = {"SMITH^REX", "SMITH^BOB", "SMITH^ANN"};
    ASSERT_EQ(names(), descending);
    // Left for the start page: the sort goes into the configuration.
    ASSERT_TRUE(dialog->ShowPage(kPageMain));
    ASSERT_TRUE(theConfiguration.Save());
    // Wipes the sort order in memory after the save, so a value other than zero after the load can
    // have come only from the files.
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_worklistColumnOrder = 0; });
    ASSERT_TRUE(theConfiguration.Load());
    EXPECT_NE(theConfiguration.m_worklistColumnOrder, 0);
    query();
    EXPECT_EQ(names(), descending);
    // Back to ascending, kept the same way.
    Click(header, caption);
    // A third click on the same caption turns the order back to ascending. It then goes through
    // the same leaving, saving and loading, which shows that both directions are kept.
    SettleQuery();
    ASSERT_TRUE(dialog->ShowPage(kPageMain));
    ASSERT_TRUE(theConfiguration.Save());
    ASSERT_TRUE(theConfiguration.Load());
    query();
    // The reversed list is ANN, BOB, REX.
    EXPECT_EQ(names(), std::vector<std::string>(descending.rbegin(), descending.rend()));
}

// The start page's activation scans the program folder again: a worklist
// plug-in copied there while another page showed is offered as "Import
// Worklist" when the start page comes back, and a progression file copied
// there joins the worklist page's capture choice from then on.
TEST_F(WorklistPageTest, TheStartPagesActivationFindsNewImportPlugInsAndProgressions)
{
    // A copy of the tools is kept because installing the capture part changes them for the whole
    // process. The copy is put back at the end, so later tests see the start page as it was.
    const qm::shell::StartPageTools kept = qm::shell::GetStartPageTools();
    qm::capture::InstallCapture();
    theConfiguration.Change([](CProgramConfigurationFields& f) {
        f.m_fieldPageMask = 0x1 | 0x100 | 0x200;
        f.m_captureDropListContents = qm::pages::kDropDownModalities | qm::pages::kDropDownProgressions;
    });
    // Looks for the button by its text, not by an ID. A start page without a tools list counts as
    // offering nothing.
    const auto offersImport = [this] {
        CPageMain& start = dialog->GetStartPage();
        COCTRLPGraphicButtonListCtrl* tools = start.GetToolsList();
        if (!tools)
            return false;
        for (int i = 0; i < tools->GetCount(); ++i)
            if (tools->GetButtonName(tools->GetIdAt(i)) == "Import Worklist")
                return true;
        return false;
    };
    // This check also switches the dialog to the worklist page. That matters for the order of the
    // steps: after it runs, showing the start page is a real activation, and the activation is
    // what scans the folder.
    const auto offersProgression = [this] {
        ShowWorklist();
        auto* choice = dynamic_cast<CFieldPage_ModalityProgressionLayout*>(
            FieldListFindPage(&worklist->GetFieldList(), kModalityProgressionLayoutPage));
        return choice && choice->GetCombo().FindText(0, "Spot Check") >= 0;
    };
    MakeDialog();
    ASSERT_TRUE(dialog->ShowPage(kPageMain));
    // Both must be missing at first; otherwise finding them later would prove nothing.
    EXPECT_FALSE(offersImport());
    EXPECT_FALSE(offersProgression());

    // Copied in while the worklist page shows.
    fs::copy_file(fs::path(CAPTURE_TEST_PLUGIN_DIR) / "WorklistA.WKLDLL", root.path() / "Bin" / "WorklistA.WKLDLL");
    // The progression is written by its own class, so the file has the form that the program
    // reads. Its name "Spot Check" is what the capture choice is searched for, while the file is
    // called SpotCheck.Progression.
    COSPToothProgression progression;
    progression.name = "Spot Check";
    ASSERT_TRUE(progression.Write((root.path() / "Bin" / "SpotCheck.Progression").string().c_str()));
    ASSERT_TRUE(dialog->ShowPage(kPageMain));
    EXPECT_TRUE(offersImport());
    EXPECT_TRUE(offersProgression());

    // The managers are shared by the whole process, so the plug-in and the progression are taken
    // out again before the next test.
    qm::capture::GetWKLDLLManager().UnloadAll();
    qm::capture::GetProgressionManager().RemoveAll();
    qm::shell::GetStartPageTools() = kept;
}

// "Include In Drop-Down Lists:" and "Limit IXDLLs To:" as the configuration
// files hold them: the capture choice offers the plug-ins the limit names,
// every switched-on one when it names none.
TEST_F(WorklistPageTest, TheCaptureChoiceOffersThePlugInsTheLimitNames)
{
    InstallCapturePlugIns(root.path(), {"SensorA", "SensorB"});
    const qm::capture::CIXDLLManager& manager = qm::capture::GetIXDLLManager();
    qm::capture::CIXDLLObject* a = manager.FindByFileName("SensorA.IXDLL");
    qm::capture::CIXDLLObject* b = manager.FindByFileName("SensorB.IXDLL");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // An empty limit offers both plug-ins. A limit holding B's file title hides A, and one holding
    // A's hides B. The limit is compared by file title, while the drop-down list is searched by
    // descriptive name.
    const struct {
        std::vector<CString> limit;
        bool offersA, offersB;
    } cases[] = {{{}, true, true}, {{b->GetFileTitle()}, false, true}, {{a->GetFileTitle()}, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit.size());
        theConfiguration.Change([&](CProgramConfigurationFields& f) {
            f.m_fieldPageMask = 0x1 | 0x100 | 0x200;
            f.m_captureDropListContents = qm::pages::kDropDownCaptureExtensions;
            f.m_captureExtensionLimit.RemoveAll();
            for (const CString& title : c.limit)
                f.m_captureExtensionLimit.Add(title);
        });
        ASSERT_TRUE(theConfiguration.Save());
        // Overwrites both settings after they are saved, so the page can show the expected choice
        // only if the load brings them back from the files.
        theConfiguration.Change([](CProgramConfigurationFields& f) {
            f.m_captureDropListContents = 0;
            f.m_captureExtensionLimit.RemoveAll();
        });
        ASSERT_TRUE(theConfiguration.Load());
        // There is no dialog in the first case. Later the worklist page is still showing, so the
        // start page comes first and the worklist page is then entered afresh with the new
        // settings.
        if (dialog) {
            ASSERT_TRUE(dialog->ShowPage(kPageMain));
        }
        ShowWorklist();
        auto* choice = dynamic_cast<CFieldPage_ModalityProgressionLayout*>(
            FieldListFindPage(&worklist->GetFieldList(), kModalityProgressionLayoutPage));
        ASSERT_NE(choice, nullptr);
        COCTRLPComboBox& combo = choice->GetCombo();
        EXPECT_EQ(combo.FindText(0, a->GetDescriptiveName()) >= 0, c.offersA);
        EXPECT_EQ(combo.FindText(0, b->GetDescriptiveName()) >= 0, c.offersB);
    }
}

TEST_F(WorklistPageTest, CellsOfAnswersMadeByDump2dcm)
{
    // One tool is enough here: the cell text is worked out straight from a dataset read from a
    // file, with no server or page involved. That also allows attributes which wlmscpfs does not
    // return, such as the species.
    QM_REQUIRE_PEER(HavePeer("dump2dcm"), "DCMTK's dump2dcm");
    const std::string dog = kItems[2].extra;
    // The cases fix which text stands for a missing value, and it differs by column: "Not
    // Provided" for the location, an empty cell for the notes and "-" for species and breed. They
    // also fix precedence: with PX at the top level and IO inside the step sequence, the cell
    // shows PX. In the case with two modalities, the doubled backslash is one character in the
    // file, the separator of DICOM values, and the cell joins them as "IO; PX".
    struct Case {
        const char* name;
        std::string dump;
        int column;
        const char* cell;
    } cases[] = {
        {"both procedure IDs", Step("IO"), qm::pages::kWorklistProcedureId, "R(RP1) S(SPS1)"},
        {"the requested ID alone", "(0040,1001) SH [RP1]\n", qm::pages::kWorklistProcedureId, "RP1"},
        {"the step ID alone, inside its sequence",
         "(0040,0100) SQ (Sequence with undefined length #=1)\n(fffe,e000) na (Item with undefined length #=1)\n"
         "(0040,0009) SH [SPS4]\n(fffe,e00d) na (ItemDelimitationItem)\n(fffe,e0dd) na (SequenceDelimitationItem)\n",
         qm::pages::kWorklistProcedureId, "SPS4"},
        {"the top level before the sequence",
         "(0008,0060) CS [PX]\n" + Step("IO"), qm::pages::kWorklistModality, "PX"},
        {"every modality value", "(0008,0060) CS [IO\\PX]\n", qm::pages::kWorklistModality, "IO; PX"},
        {"no location", "", qm::pages::kWorklistLocation, "Not Provided"},
        {"no notes", "", qm::pages::kWorklistNotes, ""},
        {"a dog", dog, qm::pages::kWorklistSpecies, "Canine"},
        {"no species", "", qm::pages::kWorklistSpecies, "-"},
        {"no breed", dog, qm::pages::kWorklistBreed, "-"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const fs::path text = root.path() / ("cell" + std::to_string(++n) + ".txt");
        const fs::path file = root.path() / ("cell" + std::to_string(n) + ".dcm");
        // The character set line comes first in every case, so a case with an empty dump still
        // makes a file with one attribute.
        std::ofstream(text) << "(0008,0005) CS [ISO_IR 100]\n" << c.dump;
        const CommandResult made = RunCommand({"dump2dcm", text.string(), file.string()});
        ASSERT_EQ(made.exitCode, 0) << made.output;
        Ko::Dicom::Dataset answer(Ko::Path(file.string().c_str()));
        ASSERT_TRUE(!!answer) << c.name;
        EXPECT_EQ(std::string(qm::pages::WorklistCellText(answer, c.column).GetString()), c.cell) << c.name;
    }
}

TEST_F(WorklistPageTest, ServerFailuresAndNoServer)
{
    QM_REQUIRE_PEER(HaveWorklistPeer(), "DCMTK's wlmscpfs and dump2dcm");
    // The first case shows that a server which can't be reached does not stop the query: the
    // second one answers with three rows and no error box appears. When both are closed, there is
    // one box for the whole query, not one for each server.
    struct Case {
        const char* name;
        bool firstOpen, secondOpen;
        int rows;
        bool error;
    } cases[] = {
        {"a closed first server and an answering second", false, true, 3, false},
        {"both closed", false, false, 0, true},
    };
    // One server process serves the whole test. The closed ones are free ports on which nothing
    // listens, so no second process is needed.
    const int open = StartServer();
    CPageWorklist* page = nullptr;
    int index = 0;
    for (const Case& c : cases) {
        // Empties the list of worklist servers for this case. The server entries of earlier cases
        // are not removed here, so each case uses new names.
        qm::capture::theWorklistServerList().Clear();
        // The first name reads the index and the second reads and then raises it, so both names of
        // a case get the same number: First0 with Second0, then First1 with Second1.
        const std::string first = "First" + std::to_string(index), second = "Second" + std::to_string(index++);
        AddWorklistServer(first.c_str(), c.firstOpen ? open : FreeLoopbackPort());
        AddWorklistServer(second.c_str(), c.secondOpen ? open : FreeLoopbackPort());
        page = &ShowWorklist();
        Type(WorklistDemographics().GetLastNameEdit(), "SMITH*");
        boxes.clear();
        Press(page->GetQueryButton());
        // In the second case the rows left by the first must be gone as well, since zero is
        // expected after three were shown.
        EXPECT_EQ(static_cast<int>(Rows().size()), c.rows) << c.name;
        EXPECT_EQ(Count("Server Communcation Error"), c.error ? 1 : 0) << c.name;
    }
    // No server selected: the warning, nothing asked.
    qm::capture::theWorklistServerList().Clear();
    qm::capture::theWorklistServerList().Save();
    boxes.clear();
    Press(page->GetQueryButton());
    EXPECT_TRUE(Saw("No DICOM Worklist Server Selected"));
    EXPECT_TRUE(Rows().empty());
}

TEST_F(WorklistPageTest, TypedCriteriaMakeTheQuery)
{
    // Each case gives the typed fields and the wildcard setting, with the values the query must
    // hold. A name part that is left empty becomes an asterisk when the other part is given, so
    // ANN alone makes "*^ANN". With 1 | 2 the family name is wrapped as "*SMITH*" and "^*" follows
    // for the given name. With 4 | 8 the ID "P1*" gains an asterisk in front, but the one at its
    // end is not doubled.
    struct Case {
        const char* name;
        const char* first;
        const char* last;
        const char* id;
        int wildcards;
        const char* expectedName;  // nullptr: no name attribute
        const char* expectedId;
    } cases[] = {
        {"given only", "ANN", "", "", 0, "*^ANN", nullptr},
        {"family only", "", "SMITH", "", 0, "SMITH^*", nullptr},
        {"neither", "", "", "P1", 0, nullptr, "P1"},
        {"both wildcards on the names", "", "SMITH", "", 1 | 2, "*SMITH*^*", nullptr},
        {"an ID that ends with an asterisk", "", "", "P1*", 4 | 8, nullptr, "*P1*"},
    };
    // No server is registered, since the test calls the function that builds the query and sends
    // nothing.
    CPageWorklist& page = ShowWorklist();
    for (const Case& c : cases) {
        theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_autoWildcards = c.wildcards; });
        Type(WorklistDemographics().GetFirstNameEdit(), c.first);
        Type(WorklistDemographics().GetLastNameEdit(), c.last);
        Type(WorklistDemographics().GetIdEdit(), c.id);
        Ko::Dicom::Dataset query;
        ASSERT_TRUE(page.BuildWorklistQuery(query, true, true)) << c.name;
        // A name that was not typed must be absent from the query, not present with an empty
        // value. The ID is compared only in the cases that name one.
        EXPECT_EQ(query.Contains(0x00100010), c.expectedName != nullptr) << c.name;
        if (c.expectedName) {
            EXPECT_EQ(std::string(GetDicomString(query, 0x00100010).GetString()), c.expectedName) << c.name;
        }
        if (c.expectedId) {
            EXPECT_EQ(std::string(GetDicomString(query, 0x00100020).GetString()), c.expectedId) << c.name;
        }
    }
    // A blank query asks first; No sends nothing.
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_allowQueryWarnings = 1; });
    FieldListClear(&page.GetFieldList(), FALSE);
    boxes.clear();
    // The answer is queued before the call, because the box is answered while the function runs.
    // After No the function returns false, which tells the caller not to go on.
    answers.push_back(IDNO);
    Ko::Dicom::Dataset blank;
    EXPECT_FALSE(page.BuildWorklistQuery(blank, true, true));
    EXPECT_TRUE(Saw("Blank Query Specified"));
    // With the warnings off, the same blank query is built without a question, so it is the
    // setting that decides and not the empty fields.
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_allowQueryWarnings = 0; });
    boxes.clear();
    EXPECT_TRUE(page.BuildWorklistQuery(blank, true, true));
    EXPECT_FALSE(Saw("Blank Query Specified"));
    // Typed data for a capture is always family^given.
    Type(WorklistDemographics().GetLastNameEdit(), "LEE");
    Ko::Dicom::Dataset typed;
    // With both flags false the missing given name stays empty and gives "LEE^", where a query
    // would hold "LEE^*". An asterisk in a record meant for capture would become part of the
    // patient's name.
    ASSERT_TRUE(page.BuildWorklistQuery(typed, false, false));
    EXPECT_EQ(std::string(GetDicomString(typed, 0x00100010).GetString()), "LEE^");
}

// The two picture buttons beside the fields show their pictures and say
// what they do; Clear empties what was typed.
TEST_F(WorklistPageTest, TheClearAndRecentButtonsShowPicturesAndTips)
{
    CPageWorklist& page = ShowWorklist();
    const std::pair<COCTRLPBitmapButton*, std::string> buttons[] = {
        {&page.GetClearButton(), "Clear: empties every typed field and the results."},
        {&page.GetRecentButton(), "Recently used patients: choose one to fill in the fields."},
    };
    // Both settings run on the same page, so the second pass shows that switching tips off takes
    // effect without opening the page again.
    for (const int allowed : {1, 0}) {
        theConfiguration.Change([allowed](CProgramConfigurationFields& f) { f.m_allowToolTips = allowed; });
        for (const auto& [button, tip] : buttons) {
            SCOPED_TRACE(testing::Message() << tip << ", tips allowed " << allowed);
            ASSERT_TRUE(button->image) << "no picture";
            EXPECT_EQ(button->imageInfo.bmWidth, 24);
            // Takes down a tip that an earlier button may have left, so the text read below
            // belongs to this button.
            page.GetToolTip().Pop();
            // The pointer enters the button and then moves within it. The timer message is sent by
            // hand afterwards, so the test does not wait for the real delay before a tip shows.
            qm::test::Hover(*button, CPoint(10, 10));
            qm::test::Hover(*button, CPoint(12, 12));
            page.GetToolTip().SendMessage(WM_TIMER, CToolTipCtrl::kShowTimer);
            EXPECT_EQ(std::string(page.GetToolTip().GetShownText()), allowed ? tip : "");
        }
    }
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_allowToolTips = 1; });
    Type(WorklistDemographics().GetLastNameEdit(), "LEE");
    Type(WorklistDemographics().GetIdEdit(), "P1");
    // Two fields are filled first, so the empty texts below are the work of the button and not the
    // state in which the page opened.
    Press(page.GetClearButton());
    EXPECT_EQ(std::string(FieldListGetLastName(&page.GetFieldList()).GetString()), "");
    EXPECT_EQ(std::string(FieldListGetPatientID(&page.GetFieldList()).GetString()), "");
}

TEST_F(WorklistPageTest, EntryOrTypedDataGoOnToCapture)
{
    QM_REQUIRE_PEER(HaveWorklistPeer(), "DCMTK's wlmscpfs and dump2dcm");
    AddWorklistServer("Orders", StartServer());
    CPageWorklist& page = ShowWorklist();
    Type(WorklistDemographics().GetLastNameEdit(), "SMITH*");
    Press(page.GetQueryButton());
    HTREEITEM row = RowOf("W2");
    ASSERT_NE(row, nullptr);
    // A double click on a row chooses it and goes on in one step, without the continue button.
    DoubleClick(page.GetResults().GetBodyTree(), PointOf(row));
    SettleQuery();
    EXPECT_EQ(dialog->GetCurrentPageId(), 156u);
    // The study UID must be the order's own, so that the images join the study the worklist
    // announced and not a new one.
    EXPECT_EQ(std::string(theCurrentStudyContext().GetStudyInstanceUid().GetString()), "1.2.826.0.1.3680043.2.1143.62");
    EXPECT_EQ(std::string(GetDicomString(theCurrentStudyContext(), 0x00100020).GetString()), "W2");
    // Back on the page the open patient is closed.
    ShowWorklist();
    EXPECT_FALSE(theCurrentStudyContext().HasTemplate());
    // Typed data: family^given in the context.
    FieldListClear(&page.GetFieldList(), FALSE);
    Type(WorklistDemographics().GetLastNameEdit(), "LEE");
    Type(WorklistDemographics().GetFirstNameEdit(), "KIM");
    Type(WorklistDemographics().GetIdEdit(), "T1");
    // This is the way on without an order: the context is filled from the typed fields, with the
    // family name first, as "LEE^KIM".
    Press(page.GetCaptureButton());
    EXPECT_EQ(dialog->GetCurrentPageId(), 156u);
    EXPECT_EQ(std::string(GetDicomString(theCurrentStudyContext(), 0x00100010).GetString()), "LEE^KIM");
    EXPECT_EQ(std::string(GetDicomString(theCurrentStudyContext(), 0x00100020).GetString()), "T1");
}

TEST_F(WorklistPageTest, BridgedCaptureRequestCapturesWithTheTypedPatient)
{
    MakeDialog();
    // The call takes the given name before the family name, so "KIM", "LEE" has to come out as
    // "LEE^KIM" in the study context. The request is made before the page is shown, because
    // showing the page is what fills in the fields and arms the timer.
    dialog->SetPatientFields(CPageWorklist::IDD, "KIM", "LEE", "B1", 0, "F", "", "");
    dialog->SetModalityProgressionField(CPageWorklist::IDD, "");
    // The page is looked at before any event is pumped: the armed timer may
    // fire as soon as the loop runs, and the capture leaves the page.
    ASSERT_TRUE(dialog->ShowPage(CPageWorklist::IDD));
    // The pointer is set here and not through ShowWorklist, which settles the page and could let
    // the timer fire before it is checked.
    worklist = dynamic_cast<CPageWorklist*>(dialog->GetSheet().GetActivePage());
    ASSERT_NE(worklist, nullptr);
    CPageWorklist& page = *worklist;
    ASSERT_TRUE(page.GetAutoCaptureTimer().IsRunning());
    EXPECT_EQ(std::string(FieldListGetPatientID(&page.GetFieldList()).GetString()), "B1");
    // The timer itself starts the capture, however late the loop gets to it.
    qm::test::RunUntil([this] { return dialog->GetCurrentPageId() == 156u; }, 20000);
    // The timer must have stopped once it has started the capture; a running one would start
    // another.
    EXPECT_FALSE(page.GetAutoCaptureTimer().IsRunning());
    EXPECT_EQ(dialog->GetCurrentPageId(), 156u);
    EXPECT_EQ(std::string(GetDicomString(theCurrentStudyContext(), 0x00100010).GetString()), "LEE^KIM");
    // Shown again without a request, nothing is armed.
    ShowWorklist();
    // The request is used up by the first showing, so coming back to the page does not start a
    // capture by itself.
    EXPECT_FALSE(page.GetAutoCaptureTimer().IsRunning());
}

TEST_F(WorklistPageTest, TheStartPagesCaptureButtonOpensThePageAndGoBackReturns)
{
    MakeDialog();
    ASSERT_TRUE(dialog->ShowPage(129));
    SettleQuery();
    auto* start = dynamic_cast<CPageMain*>(dialog->GetSheet().GetActivePage());
    ASSERT_NE(start, nullptr);
    // The start page offers capture although this test has registered no worklist server.
    ASSERT_TRUE(start->GetCaptureButton().IsWindowEnabled());
    Press(start->GetCaptureButton());
    ASSERT_EQ(dialog->GetCurrentPageId(), static_cast<UINT>(CPageWorklist::IDD));
    worklist = dynamic_cast<CPageWorklist*>(dialog->GetSheet().GetActivePage());
    ASSERT_NE(worklist, nullptr);
    Press(worklist->GetGoBackButton());
    // The button leads back to the page from which the worklist page was opened, here the start
    // page.
    EXPECT_EQ(dialog->GetCurrentPageId(), 129u);
}

TEST_F(WorklistPageTest, ScannedAccessionRunsTheQuery)
{
    QM_REQUIRE_PEER(HaveWorklistPeer(), "DCMTK's wlmscpfs and dump2dcm");
    // The accession typed below, "ACC-1", has five characters, which is exactly the minimum set
    // here, so the test also covers the edge of the range.
    theConfiguration.Change([](CProgramConfigurationFields& f) {
        f.m_autoQueryOnAccession = 1;
        f.m_minimumAccessionLength = 5;
    });
    AddWorklistServer("Orders", StartServer());
    CPageWorklist& page = ShowWorklist();
    auto* accession = dynamic_cast<CFieldPage_Accession*>(FieldListFindPage(&page.GetFieldList(), kAccessionPage));
    ASSERT_NE(accession, nullptr);
    // The edit needs the focus before the keys are sent, as it would have when a scanner types.
    accession->GetEdit().SetFocus();
    TypeText(accession->GetEdit().GetWidget(), "ACC-1");
    SettleQuery();
    // Typing starts a timer and does not query at once. The timer message is then sent by hand, so
    // the test does not depend on the length of the delay.
    ASSERT_TRUE(accession->GetQueryTimer().IsRunning());
    accession->SendMessage(WM_TIMER, accession->GetQueryTimer().GetTimerID(), 0);
    RunUntil([&] { return !Rows().empty(); }, 10000);
    // The accession alone selects the order: of the four items just W1 holds ACC-1, so one row
    // comes back.
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_NE(RowOf("W1"), nullptr);
}

// Scanned data on the worklist screen: "Immediately proceed with scanned
// data" (with "Only use ID numbers from scanned data") clicked on the
// scanning page and OK, the files read again, then a card typed into the
// patient ID field as a scanner types it and decoded by a real barcode
// plug-in. With the option on, the worklist page runs its worklist query
// at once and shows the scanned patient's order; with it off, the ID waits
// for "Query For Orders".
TEST_F(WorklistPageTest, ScannedDataRunsTheWorklistQueryWhenToldToProceed)
{
    QM_REQUIRE_PEER(HaveWorklistPeer(), "DCMTK's wlmscpfs and dump2dcm");
    using Scanning = CPrefPageDataEntry_Scanning;
    constexpr UINT kDataEntryCategory = 1050;
    qm::preferences::RegisterPreferencePages();
    // The plug-in gets a folder of its own, so exactly one barcode reader is loaded and it must be
    // the one that decodes the card.
    const fs::path readers = root.path() / "Readers";
    fs::create_directories(readers);
    fs::copy_file(fs::path(QM_BARCODE_PLUGIN_DIR) / "BarcodeA.BCDLL", readers / "BarcodeA.BCDLL");
    qm::capture::GetBCDLLManager().LoadExtensionsFrom(readers.c_str());
    ASSERT_EQ(qm::capture::GetBCDLLManager().GetCount(), 1);
    // Makes the loaded manager the one that the fields ask to decode scanned text. It is taken out
    // again at the end of the test.
    KRMInstallBCDLLManager(&qm::capture::GetBCDLLManager());
    AddWorklistServer("Orders", StartServer());
    struct Case {
        const char* name;
        bool proceed;
        // The screen shows "Other Patient IDs", and its patient fields then
        // pop up the query screen's auto-matches.
        bool otherIds;
    } cases[] = {
        {"proceed immediately", true, false},
        {"proceed immediately, other patient IDs shown", true, true},
        {"wait for the operator", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both options start switched off, so the clicks in the preferences below are what turns
        // them on. The mask adds the other patient IDs in just the one case that needs them.
        theConfiguration.Change([&](CProgramConfigurationFields& f) {
            f.m_fieldPageMask = 0x1 | 0x200 | (c.otherIds ? 0x40 : 0);
            f.m_imageDatabaseFolder = Database().string().c_str();
            f.m_enableBarcodeScanning = 1;
            f.m_proceedImmediatelyWithScan = 0;
            f.m_onlyScannedIdNumbers = 0;
        });
        CPageWorklist& page = ShowWorklist();
        // The first callback runs while the preferences dialog is shown. The option to proceed is
        // clicked in just the cases that want it, and the option for ID numbers in all of them.
        ChangeInPreferences(
            [&](CPreferencesDlg& shown) {
                ShowPreferenceCategory(shown, kDataEntryCategory);
                if (c.proceed)
                    ClickButton(PreferenceItem(shown, Scanning::IDD, Scanning::IDC_PROCEED_IMMEDIATELY));
                ClickButton(PreferenceItem(shown, Scanning::IDD, Scanning::IDC_IDS_ONLY));
            },
            boxes, texts);
        // The next start reads the choice from the files.
        theConfiguration.Change([&](CProgramConfigurationFields& f) {
            // Puts the opposite of the chosen values into memory before the load. The checks that
            // follow then pass only if the dialog wrote the choice to the files.
            f.m_proceedImmediatelyWithScan = c.proceed ? 0 : 1;
            f.m_onlyScannedIdNumbers = 0;
        });
        ASSERT_TRUE(theConfiguration.Load());
        ASSERT_EQ(theConfiguration.m_proceedImmediatelyWithScan != 0, c.proceed);

        // There must be no rows before the card is typed, or the rows seen later could be old
        // ones.
        ASSERT_TRUE(Rows().empty());
        auto& id = WorklistDemographics().GetIdEdit();
        id.SetFocus();
        // The card carries an ID, a second number and a name, parted by slashes. The characters go
        // into the field one after another like keys, and the plug-in's result then replaces them,
        // so the test waits until the field holds just "W1".
        TypeText(id.GetWidget(), "ID:W1/987654321/Smith/Ann");
        ASSERT_TRUE(RunUntil(
            [&] {
                CString text;
                id.GetWindowText(text);
                return text == "W1";
            },
            10000))
            << "the plug-in decoded the card";
        SettleQuery();
        // When told to proceed, the rows must appear without a press. Otherwise the list has to
        // stay empty after the events have settled, and the query runs once the button is pressed.
        // Both ways end with the same single order.
        if (c.proceed) {
            ASSERT_TRUE(RunUntil([&] { return !Rows().empty(); }, 10000)) << "the worklist query ran";
        } else {
            EXPECT_TRUE(Rows().empty()) << "no query before the operator asks";
            Press(page.GetQueryButton());
        }
        ASSERT_EQ(Rows().size(), 1u);
        EXPECT_NE(RowOf("W1"), nullptr);
        // The card also names Smith, so an empty last name shows that the option for ID numbers
        // was obeyed and that the query matched by ID.
        EXPECT_EQ(FieldListGetLastName(&page.GetFieldList()), "") << "only the ID numbers were taken";
        // The dialog is ended with each case, so the next ShowWorklist makes a new one whose page
        // is laid out with that case's field mask.
        dialog->DestroyWindow();
        dialog.reset();
    }
    // The manager is taken out of use first and its plug-ins are unloaded after that, so nothing
    // can ask an unloaded plug-in to decode.
    KRMInstallBCDLLManager(nullptr);
    qm::capture::GetBCDLLManager().UnloadAll();
}

// The capture road end to end: an order chosen by a double click is captured
// 100 ms after page 156 shows, through the test plug-in chosen by a click,
// which writes the records it was handed; the two images it returns are
// saved at once, queued for the storage server ticked on the worklist page
// and delivered to storescp by "Forward Selected Images Now".
TEST_F(WorklistPageTest, AnOrderIsCapturedSavedAndForwardedToStorescp)
{
    QM_REQUIRE_PEER(HaveWorklistPeer() && HavePeer("storescp") && HavePeer("dcmdump") && HavePeer("dciodvfy"),
                    "DCMTK's wlmscpfs, dump2dcm, storescp and dcmdump, and dicom3tools' dciodvfy");
    SavedEnvironment environment{"CAPTURE_TEST_LOG", "CAPTURE_TEST_IMAGES", "CAPTURE_TEST_STATUS"};
    const fs::path log = root.path() / "plugin.log";
    // Tells the test plug-in where to write its records. It is set before the plug-ins are
    // installed and read back after the capture.
    setenv("CAPTURE_TEST_LOG", log.c_str(), 1);
    unsetenv("CAPTURE_TEST_STATUS");
    qm::import_export::InstallImportExport();
    qm::capture::InstallHostCallbacks();
    qm::capture::InstallCaptureSessionServices();
    InstallCapturePlugIns(root.path(), {"SensorA", "SensorB"});

    // storescp as the storage server the order's images go to.
    const fs::path received = root.path() / "received";
    fs::create_directories(received);
    int storePort = 0;
    // The same loop as for the worklist server: up to five ports, until a process listens. The
    // port stays zero when none does, which ends the test below.
    for (int attempt = 0; attempt < 5 && !storePort; ++attempt) {
        const int port = FreeLoopbackPort();
        auto peer = std::make_unique<PeerProcess>(
            std::vector<std::string>{"storescp", "-od", received.string(), std::to_string(port)});
        if (peer->WaitForPort(port)) {
            peers.push_back(std::move(peer));
            storePort = port;
        }
    }
    ASSERT_NE(storePort, 0) << "storescp did not listen";
    CKoDicomServerEntry archive;
    archive.m_name = "Archive";
    archive.m_host = "127.0.0.1";
    archive.m_port = static_cast<uint32_t>(storePort);
    archive.m_serverAeTitle = "STORESCP";
    archive.m_clientAeTitle = "QMTEST";
    archive.m_enabled = TRUE;
    archive.m_serverType = CKoDicomServerEntry::DataStorage;
    AddServer(archive, FALSE);
    AddWorklistServer("Orders", StartServer());
    MakeDialog();
    // Saving at once is on and continuous forwarding is off. The images must therefore reach the
    // database and the queue by themselves, but stay in the queue until the forward command is
    // clicked. With continuous forwarding they could leave before the queue is checked.
    theConfiguration.Change([](CProgramConfigurationFields& f) {
        f.m_requireLogin = 0;
        f.m_discipline = 3;
        f.m_displayOptionalServerList = 1;
        // The optional storage servers the forwarding preferences offer for newly acquired images.
        f.m_imageMenuServers.RemoveAll();
        f.m_imageMenuServers.Add("Archive");
        f.m_saveImagesImmediatelyAfterCapture = 1;
        f.m_autoSaveToFallBin = 0;
        f.m_newStudiesForExisting = 0;
        f.m_enableImageForwarding = 1;
        f.m_continuouslyForwardImages = 0;
        f.m_autoAddToStore = 0;
        f.m_externalUidGeneration = 0;
    });
    CPageWorklist& page = ShowWorklist();
    Type(WorklistDemographics().GetLastNameEdit(), "SMITH*");
    Press(page.GetQueryButton());
    HTREEITEM row = RowOf("W1");
    ASSERT_NE(row, nullptr);
    // Makes sure that row 0 is the archive before its box is clicked by position.
    ASSERT_EQ(page.GetStorageList().GetItemText(0, 0), "Archive");
    ClickListCheckBox(page.GetStorageList(), 0);
    SettleQuery();
    ASSERT_TRUE(page.GetStorageList().GetCheck(0));

    // Prepares the two images that the plug-in will hand back, with known UIDs, so that they can
    // be looked up later in the database and in the queue.
    const std::vector<fs::path> delivered = DeliverCaptureImages(
        root.path() / "delivered", {"1.2.826.0.1.3680043.10.1111.901", "1.2.826.0.1.3680043.10.1111.902"}, "sensor");
    CPageViewImages* images = nullptr;
    // The first callback starts the capture and waits for its images; the second runs when the
    // device dialog shows. The double click is inside the first because the dialog opens as a
    // result of it, and the choice of a device has to be made while that callback is still under
    // way.
    InDialog<qm::capture::CSelectCaptureDeviceDlg>(
        [&] {
            DoubleClick(page.GetResults().GetBodyTree(), PointOf(row));
            SettleQuery();
            images = dynamic_cast<CPageViewImages*>(dialog->GetSheet().GetActivePage());
            RunUntil([&] { return dialog->GetCurrentImages().GetCount() == 2; }, 15000);
        },
        [&](qm::capture::CSelectCaptureDeviceDlg& device) {
            EXPECT_EQ(dialog->GetCurrentPageId(), 156u);
            ChooseCaptureDevice(device, "Sensor A");
        });
    ASSERT_NE(images, nullptr);
    ASSERT_EQ(dialog->GetCurrentImages().GetCount(), 2);

    const std::vector<CaptureRecord> records = ReadCaptureRecords(log);
    // One record means that the plug-in was called once for the order, although it returned two
    // images.
    ASSERT_EQ(records.size(), 1u);
    const CaptureRecord& call = records[0];
    // These fields show that the order's data reached the plug-in unchanged: the study UID, name
    // and ID are those of the first item, and the discipline is the value set in the configuration
    // above.
    EXPECT_EQ(call.at("study"), kItems[0].studyUid);
    EXPECT_EQ(call.at("number"), std::to_string(theCurrentStudyContext().GetSeriesNumber()));
    EXPECT_EQ(call.at("next"), "1");
    EXPECT_EQ(call.at("discipline"), "3");
    EXPECT_EQ(call.at("name"), "SMITH^ANN");
    EXPECT_EQ(call.at("id"), "W1");
    EXPECT_EQ(call.at("modality"), std::string(GetDicomString(theCurrentStudyContext(), 0x00080060).GetString()))
        << "the automatic capture takes the order's modality";
    // Saved at once, and queued for the server ticked on the worklist page.
    for (const char* uid : {"1.2.826.0.1.3680043.10.1111.901", "1.2.826.0.1.3680043.10.1111.902"}) {
        EXPECT_TRUE(theImageDatabase.FindImage(uid, nullptr)) << uid;
        EXPECT_TRUE(theToStoreDatabase.IsImageQueued(uid)) << uid;
        std::vector<LONG> numbers;
        // Each image must be queued exactly once. A second record would send it to the server
        // twice. The record's server name ties it to the box ticked on the worklist page.
        ASSERT_EQ(theToStoreDatabase.FindRecordsOfImage(uid, numbers), 1) << uid;
        _KRMToStoreRecord record{};
        ASSERT_TRUE(theToStoreDatabase.ReadRecord(numbers[0], &record));
        EXPECT_STREQ(record.entry.serverNickname, "Archive") << uid;
    }
    EXPECT_FALSE(dialog->IsCaptureInProgress());

    // "Forward Selected Images Now" with nothing selected: all of them, after Yes.
    theConfiguration.Change([](CProgramConfigurationFields& f) {
        f.m_enableImageForwarding = 1;
        f.m_continuouslyForwardImages = 0;
    });
    // The command list is built again so that it follows the forwarding settings just made.
    images->BuildCommandList();
    // Finds the entry by its ID and clicks the middle of it. The list gives the entry's place in
    // screen coordinates, while the click takes client coordinates, hence the conversion. The
    // assertion inside leaves just the lambda, so the calls are wrapped in a check that stops the
    // test as well.
    auto clickCommand = [&](COCTRLPGraphicButtonListCtrl& list, UINT id) {
        int index = -1;
        for (int i = 0; i < list.GetCount(); ++i)
            if (list.GetIdAt(i) == id)
                index = i;
        ASSERT_GE(index, 0) << "command " << id;
        CRect rect = list.GetEntryScreenRect(index);
        list.ScreenToClient(&rect);
        Click(list, rect.CenterPoint());
        SettleQuery();
    };
    // The forward command lies in a list below this one, so the operations entry is clicked first
    // to open it.
    ASSERT_NO_FATAL_FAILURE(clickCommand(images->GetCommands(), qm::pages::kCommandImageOperations));
    COCTRLPGraphicButtonListCtrl* operations = images->GetCommands().GetSubList(qm::pages::kCommandImageOperations);
    ASSERT_NE(operations, nullptr);
    // Queued before the click, because the question comes up while the click is being handled.
    answers.push_back(IDYES);
    ASSERT_NO_FATAL_FAILURE(clickCommand(*operations, qm::pages::kCommandForwardNow));
    auto receivedFiles = [&] {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(received))
            files.push_back(entry.path());
        return files;
    };
    // Delivery runs on after the click, so the folder is watched until both files are there or the
    // time is up. The count is then checked again, and a failure prints the message boxes seen.
    RunUntil([&] { return receivedFiles().size() == 2; }, 20000);
    const std::vector<fs::path> files = receivedFiles();
    ASSERT_EQ(files.size(), 2u) << ::testing::PrintToString(boxes);
    // Keeps just the output lines that begin with "Error", as a set, so warnings are ignored and
    // repeated lines count once.
    auto errors = [](const fs::path& file) {
        const CommandResult result = RunCommand({"dciodvfy", file.string()});
        std::set<std::string> lines;
        std::istringstream text(result.output);
        for (std::string line; std::getline(text, line);)
            if (line.rfind("Error", 0) == 0)
                lines.insert(line);
        return lines;
    };
    // The errors of an image as the plug-in delivered it are the measure. A forwarded file may
    // still have those, but an error that is not among them must have come in on the way through
    // the program.
    const std::set<std::string> made = errors(delivered[0]);
    for (const fs::path& file : files) {
        // Limits the dump to the name, patient ID, accession and study UID. The values are
        // searched for with their brackets, so "[W1]" does not match a longer ID that merely
        // contains it.
        const CommandResult dump = RunCommand({"dcmdump", "+P", "0010,0010", "+P", "0010,0020", "+P", "0008,0050",
                                               "+P", "0020,000d", file.string()});
        EXPECT_NE(dump.output.find("[SMITH^ANN]"), std::string::npos) << dump.output;
        EXPECT_NE(dump.output.find("[W1]"), std::string::npos) << dump.output;
        EXPECT_NE(dump.output.find("[ACC-1]"), std::string::npos) << dump.output;
        EXPECT_NE(dump.output.find(std::string("[") + kItems[0].studyUid + "]"), std::string::npos) << dump.output;
        for (const std::string& error : errors(file))
            EXPECT_TRUE(made.count(error)) << file << ": " << error;

    }
}

TEST_F(WorklistPageTest, TheKeyboardTabOpensTheKeyboardThatTypesIntoTheFields)
{
    MakeDialog();
    struct Case {
        const char* name;
        int keyboards;  // "Show on-screen keyboards"
        int clicks;     // on the tab
        bool tab, keyboard;
    } cases[] = {
        {"no on-screen keyboards", 0, 0, false, false},
        {"the tab alone", 1, 0, true, false},
        {"opened", 1, 1, true, true},
        {"closed again", 1, 2, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The setting is changed before the page is shown. The start page is shown in between,
        // because the worklist page lays itself out when it is entered.
        theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_showOnScreenKeyboards = c.keyboards; });
        // Shown afresh, the page lays itself out by the setting.
        dialog->ShowPage(129);
        CPageWorklist& page = ShowWorklist();
        // The area may still be open from the case before. It is closed first, so that the number
        // of clicks alone decides the outcome: one opens it and two leave it closed.
        if (page.IsKeyboardAreaOpen())
            page.ToggleKeyboardArea();
        for (int i = 0; i < c.clicks; ++i)
            Press(page.GetKeyboardTab());
        EXPECT_EQ(page.GetKeyboardTab().IsWindowVisible() != FALSE, c.tab);
        EXPECT_EQ(page.GetKeyboard().IsWindowVisible() != FALSE, c.keyboard);
        CRect client, tab, keyboard, back;
        page.GetClientRect(client);
        // Brings a control's place into the page's client coordinates, so that it can be compared
        // with the client rectangle.
        auto place = [&](CWnd& control, CRect& rect) {
            control.GetWindowRect(rect);
            page.ScreenToClient(rect);
        };
        place(page.GetKeyboardTab(), tab);
        place(page.GetKeyboard(), keyboard);
        place(page.GetGoBackButton(), back);
        if (c.keyboard) {
            // The open keyboard takes the bottom quarter of the page over its full width, with the
            // tab sitting on its upper edge. In a page 800 pixels high, the keyboard would start
            // 200 above the bottom.
            EXPECT_EQ(keyboard.top, client.bottom - client.Height() / 4);
            EXPECT_EQ(keyboard.Width(), client.Width());
            EXPECT_EQ(tab.bottom, keyboard.top);
        } else if (c.tab) {
            EXPECT_EQ(tab.bottom, client.bottom - 5);
        }
        // The button stands five pixels above whatever is lowest there: the tab when it shows,
        // otherwise the bottom of the page. It has to move up with the tab when the keyboard
        // opens, or the two would overlap.
        EXPECT_EQ(back.bottom, (c.tab ? tab.top : client.bottom) - 5);
    }
    // The open keyboard types into the focused field.
    CPageWorklist& page = ShowWorklist();
    CWnd& last = WorklistDemographics().GetLastNameEdit();
    last.SetFocus();
    last.SetWindowText("");
    // Works out the keys again, so that the rectangles clicked below fit the size the keyboard has
    // now.
    page.GetKeyboard().RebuildLayout();
    // The keys are found by their virtual key codes, which are the capital letters. No shift key
    // is pressed, so the text that arrives is "lee".
    for (int code : {'L', 'E', 'E'}) {
        const _OCTRLPOSK_KeyEntry* key = nullptr;
        for (INT_PTR i = 0; i < page.GetKeyboard().keys.GetSize() && !key; ++i)
            if (page.GetKeyboard().keys[i].virtualKey == code)
                key = &page.GetKeyboard().keys[i];
        ASSERT_NE(key, nullptr) << code;
        Click(page.GetKeyboard(), CRect(key->rectangle).CenterPoint());
        SettleQuery();
    }
    CString typed;
    last.GetWindowText(typed);
    EXPECT_EQ(std::string(typed.GetString()), "lee");
}

TEST_F(WorklistPageTest, ARightClickCopiesTheCellOrTheRow)
{
    QM_REQUIRE_PEER(HaveWorklistPeer(), "DCMTK's wlmscpfs and dump2dcm");
    AddWorklistServer("Orders", StartServer());
    CPageWorklist& page = ShowWorklist();
    Type(WorklistDemographics().GetLastNameEdit(), "SMITH*");
    Press(page.GetQueryButton());
    HTREEITEM row = RowOf("W1");
    ASSERT_NE(row, nullptr);
    // Builds the text expected for the whole row from the cells themselves, joined by a comma and
    // a space, so it does not depend on how many columns there are.
    std::string row_text;
    ASSERT_GT(page.GetResults().GetColumnCount(TVI_ROOT), 1);
    for (int column = 0; column < page.GetResults().GetColumnCount(TVI_ROOT); ++column)
        row_text += (column ? ", " : "") + std::string(page.GetResults().GetItemText(row, column).GetString());
    std::vector<std::string> offered;
    std::string choice;
    // Stands in for the user at the pop-up menu: it notes every entry offered and picks the one
    // whose text equals the current choice. Zero means that nothing is chosen.
    qm::platform::ui::SetMenuChoiceHook([&](CMenu& menu) -> UINT {
        UINT picked = 0;
        for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
            CString text;
            menu.GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
            offered.push_back(text.GetString());
            if (choice == text.GetString())
                picked = menu.GetMenuItemID(i);
        }
        return picked;
    });
    std::vector<std::string> copied;
    for (const char* item : {"Copy the column's text to the clipboard", "Copy the entire row's text to the clipboard"}) {
        choice = item;
        // The clipboard is emptied before each click, so a copy that did nothing can't pass with
        // the text of the one before.
        QGuiApplication::clipboard()->clear();
        Click(page.GetResults().GetBodyTree(), PointOf(row, 10), Qt::NoModifier, Qt::RightButton);
        SettleQuery();
        copied.push_back(QGuiApplication::clipboard()->text().toStdString());
    }
    // The hook refers to local variables of this test, so it must be removed before they go out of
    // scope.
    qm::platform::ui::SetMenuChoiceHook(nullptr);
    // The menu opened twice with two entries each time, which makes four.
    ASSERT_EQ(offered.size(), 4u);
    EXPECT_EQ(copied, (std::vector<std::string>{"W1", row_text}));
    EXPECT_EQ(row_text.rfind("W1, SMITH^ANN", 0), 0u) << row_text;
}

TEST_F(WorklistPageTest, APatientLikeAStoredOneIsShownBeforeTheCapture)
{
    _KRMPatientEntry stored{};
    KRMSetFieldText(stored.patientId, "A1");
    KRMSetFieldText(stored.patientName, "SMITH^JOHN");
    ASSERT_TRUE(thePatientsDatabase.AddPatient(&stored));
    MakeDialog();
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_checkNewPatientConflicts = 1; });
    // The typed ID and given name are the stored patient's in each case, so the family name
    // decides. SMITH^JOHN is the stored patient and goes straight on; SMYTHE^JOHN with the same ID
    // brings up the conflict list. Cancel then stays on the worklist page, while OK goes on to
    // page 156.
    struct Case {
        const char* name;
        const char* family;
        const char* button;  // nullptr: no conflict list
        UINT next;
    } cases[] = {
        {"the stored patient itself", "SMITH", nullptr, 156},
        {"cancelled", "SMYTHE", "Cancel", CPageWorklist::IDD},
        {"accepted", "SMYTHE", "OK", 156},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPageWorklist& page = ShowWorklist();
        FieldListClear(&page.GetFieldList(), FALSE);
        Type(WorklistDemographics().GetLastNameEdit(), c.family);
        Type(WorklistDemographics().GetFirstNameEdit(), "JOHN");
        Type(WorklistDemographics().GetIdEdit(), "A1");
        bool listed = false;
        // Set up before the capture button is pressed, since that press does not return until the
        // modal window is closed. In the case with no button nothing is prepared, because no
        // window is expected.
        if (c.button)
            WhenModal([&](QWidget* modal) {
                listed = modal->windowTitle() == "Patient Conflict List";
                for (QAbstractButton* button : modal->findChildren<QAbstractButton*>())
                    if (button->text() == c.button) {
                        const QPoint at = button->rect().center();
                        // A press followed by a release makes a full click on the button. The
                        // release reports no button as still held, as a real mouse does.
                        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                            QMouseEvent event(type, QPointF(at), button->mapToGlobal(QPointF(at)), Qt::LeftButton,
                                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                                              Qt::NoModifier);
                            QCoreApplication::sendEvent(button, &event);
                        }
                        return;
                    }
                ADD_FAILURE() << "no button " << c.button;
            });
        Press(page.GetCaptureButton());
        EXPECT_EQ(listed, c.button != nullptr);
        EXPECT_EQ(dialog->GetCurrentPageId(), c.next);
        // Page 156 starts a capture shortly after it shows. The test ends at the page change, so
        // that capture is cancelled before it can ask for a device.
        if (dialog->GetCurrentPageId() == 156)
            dynamic_cast<CPageViewImages*>(dialog->GetSheet().GetActivePage())->Capture().CancelAutomaticCapture();
    }
}

// The keyboard opened by its tab and the configuration files written and
// read again (as at the next start): the page shows it open again; closed
// by the tab, it stays closed the same way.
TEST_F(WorklistPageTest, TheKeyboardAreaStaysAsLeftAfterTheFilesAreReadAgain)
{
    theConfiguration.Change([](CProgramConfigurationFields& f) {
        f.m_showOnScreenKeyboards = 1;
        f.m_worklistPageSwitch = 0;
    });
    for (bool open : {true, false}) {
        SCOPED_TRACE(open);
        CPageWorklist& page = ShowWorklist();
        // Before the press the keyboard must be in the other state: closed in the first pass, and
        // open in the second because the first left it so. The order of the two passes therefore
        // matters.
        ASSERT_NE(page.GetKeyboard().IsWindowVisible() != FALSE, open);
        Press(page.GetKeyboardTab());
        ASSERT_EQ(page.GetKeyboard().IsWindowVisible() != FALSE, open);
        ASSERT_TRUE(theConfiguration.Save());
        // Sets the switch to the opposite of what was just saved, so the state seen after the load
        // comes from the files and not from memory.
        theConfiguration.Change([open](CProgramConfigurationFields& f) { f.m_worklistPageSwitch = open ? 0 : 1; });
        ASSERT_TRUE(theConfiguration.Load());
        ASSERT_TRUE(dialog->ShowPage(kPageMain));
        ShowWorklist();
        // Read after the page was left and shown again, because the loaded setting takes effect
        // when the page is entered.
        EXPECT_EQ(page.GetKeyboard().IsWindowVisible() != FALSE, open);
    }
}

}  // namespace
}  // namespace qm::test
