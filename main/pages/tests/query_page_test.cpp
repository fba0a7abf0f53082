// The query page against real peers, driven by typing and clicks: a
// dcmqrscp on 127.0.0.1 at a run-time port holding about 200 files stored by
// storescu, some of the same patients in the local image database; findscu
// and dcmqrscp's own log as the judges of what was sent; View through the
// program's real retrieval over C-GET and over C-MOVE, the local copies read
// back by dcmdump and pydicom.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <filesystem>
#include <regex>

#include "../../dicom_client/tests/peer_support.h"
#include "Ko/DicomFile.h"
#include "dicom_adapters/dicom_communication_log.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "import_export_interface/forwarded_image_purge_list.h"
#include "import_export_interface/image_retrieval.h"
#include "import_export/install.h"
#include "pages/page_view_images.h"
#include "query_page_fixture.h"
#include "layouts/layout_organizer.h"
#include "layouts/layout_view.h"
#include "imaging_ui/thumbnail_button.h"
#include "pages/query_page_settings.h"
#include "test_datasets.h"
#include "viewing_peers.h"
#include "dicom_client/full_images.h"
#include "pages/single_image_page.h"
#include "preferences/page_registry.h"
#include "preferences/pages/pref_page_images_general.h"
#include "preferences_driving.h"
#include "viewing_test_support.h"
#include "controls/on_the_fly_dialog.h"
#include "utility/installation_secrets.h"
#include "testsupport/peer.h"
#include "testsupport/peer_process.h"
#include "platform/ui/menu.h"
#include "databases/permissions.h"
#include "databases/storage_server_routing.h"
#include "capture/istdll_manager.h"
#include "import_export/edit_image_information_dlg.h"
#include "testsupport/modal_dialog_driving.h"
#include "shell/application_command_line.h"
#include "testsupport/mouse_events.h"
#include <fstream>
#include <QClipboard>
#include <QGuiApplication>

namespace qm::test {
namespace {

namespace fs = std::filesystem;

const char* const kPython = "/usr/bin/python3";
// Four images in two series; the other study of the same patient has one image. Several counts
// below rest on these numbers.
const std::string kLeeStudy = "1.2.826.0.1.3680043.10.1234.66.1";
const std::string kLeeSecondStudy = "1.2.826.0.1.3680043.10.1234.66.2";
const std::string kLeedsStudy = "1.2.826.0.1.3680043.10.1234.66.3";
// The page takes this study UID as the sign that a server cut its answer short, so the value
// cannot be changed freely. It is kept out of the shared archive, where it would raise the warning
// in other tests.
const std::string kMarkerStudy = "11.22.33.44.55.66.77.88.99.123456789";

// Looks up each tool and then imports pydicom, because finding the interpreter says nothing about
// the module. Nothing is cached: the import runs again on every call that gets past the tools.
bool HavePeers()
{
    for (const char* tool : {"dcmqrscp", "storescu", "findscu", "dump2dcm", "dcmdump", kPython})
        if (!HavePeer(tool))
            return false;
    return RunCommand({kPython, "-c", "import pydicom"}).exitCode == 0;
}

std::string Text(const CString& text) { return text.GetString(); }

// The archive's files: LEE^ANN with two studies, LEEDS^KAY, and enough
// other patients to make about 200 files.
struct ArchiveFiles {
    TempFolder folder{"qm-query-archive-files"};
    // The order matters, as tests pick files by index: 0 to 3 are the first LEE^ANN study, 4 is
    // her second study and 5 is LEEDS^KAY. New files belong at the end.
    std::vector<fs::path> files;
    std::vector<fs::path> leeStudy;
    ArchiveFiles()
    {
        // Original primary images: without an image type an image counts as ghosted.
        const std::string dated = "(0008,0008) CS [ORIGINAL\\PRIMARY]\n(0008,0023) DA [20260105]\n";
        // The series number is 1 + (i > 2), so images 1 and 2 go to series 1 and images 3 and 4 to
        // series 2.
        for (int i = 1; i <= 4; ++i)
            leeStudy.push_back(client_test::MakeImage(folder.path(), "LEE^ANN", kLeeStudy, 1 + (i > 2), i, dated));
        files = leeStudy;
        files.push_back(client_test::MakeImage(folder.path(), "LEE^ANN", kLeeSecondStudy, 1, 1, dated));
        files.push_back(client_test::MakeImage(folder.path(), "LEEDS^KAY", kLeedsStudy, 1, 1, dated));
        // 19 patients with 10 images each give 190 files, 196 with the six above. Each of these
        // patients has one study of one series.
        for (int patient = 0; patient < 19; ++patient)
            for (int image = 1; image <= 10; ++image)
                files.push_back(client_test::MakeImage(folder.path(), "OTHER" + std::to_string(patient) + "^PAT",
                                                       "1.2.826.0.1.3680043.10.1234.66.100." + std::to_string(patient),
                                                       1, image, dated));
    }
};

// Adds the shared archive, the import and export installation and lookups of rows by the text of
// their cells. SetUp and TearDown can also be called in the middle of a test to start again from
// an empty state.
class QueryPageTest : public QueryPageFixture {
protected:
    // Without the tools the pointers stay null and Ready reports false, so a test that asks it
    // first does not touch the archive.
    static void SetUpTestSuite()
    {
        if (!HavePeers())
            return;
        s_files = new ArchiveFiles;
        // Chosen before the archive starts, because the archive must be told where QMTEST listens:
        // for a C-MOVE it opens a connection of its own back to that port.
        s_clientPort = FreeLoopbackPort();
        // The -d switch turns on the toolkit's debug output. The tests search it for the requests
        // and identifiers the archive received.
        s_archive = new client_test::Archive(s_files->files, {{"QMTEST", s_clientPort}}, "-d");
    }
    static void TearDownTestSuite()
    {
        // The archive goes before the files it was filled from. Deleting null does nothing, which
        // covers a suite that was set up without the tools.
        delete s_archive;
        delete s_files;
        s_archive = nullptr;
        s_files = nullptr;
    }
    void SetUp() override
    {
        QueryPageFixture::SetUp();
        qm::import_export::InstallImportExport();
    }
    void TearDown() override
    {
        // The base class destroys the dialog first; after that the factory, the retrieval and the
        // purge list can be taken away without a page still using them.
        QueryPageFixture::TearDown();
        qm::printing::InstallLayoutFactory({});
        InstallImageRetrieval(nullptr);
        InstallForwardedImagePurgeList(nullptr);
    }
    bool Ready()
    {
        // The pointer is tested before Running is called, since the suite's set-up may have
        // returned early.
        return HavePeers() && s_archive && s_archive->Running();
    }
    void AddArchive(BOOL moveOnly = FALSE)
    {
        CKoDicomServerEntry server = client_test::ServerAt(s_archive->Port(), "QRSCP", "QMTEST");
        // The name shown in the sources column of the results; tests compare that column with
        // "Archive".
        server.m_name = "Archive";
        // Must be the port the archive was started with, or its C-MOVE connection would go to a
        // port where the program does not listen.
        server.m_clientPort = static_cast<uint32_t>(s_clientPort);
        if (moveOnly)
            server.m_options |= CKoDicomServerEntry::MoveOnly;
        AddServer(server);
    }
    // Begins with Show, so it works from whichever page is open, and ends with the button, which
    // makes it an interactive query. Options that shape the query have to be set before the call.
    void QueryLastName(const std::string& name)
    {
        Show();
        Type(Demographics().GetLastNameEdit(), name);
        Press(Page().GetQueryButton());
    }
    // Column 0 of a patient row holds the patient ID. The order is the one on the screen, which
    // the sorting check relies on.
    std::vector<std::string> PatientIds()
    {
        std::vector<std::string> ids;
        for (HTREEITEM row : Children(TVI_ROOT))
            ids.push_back(Text(Page().GetResults().GetItemText(row, 0)));
        return ids;
    }
    // Compares the whole text, so "ID-LEE" does not find the row of "ID-LEEDS". Returns null when
    // no row matches.
    HTREEITEM PatientRow(const std::string& id)
    {
        for (HTREEITEM row : Children(TVI_ROOT))
            if (Text(Page().GetResults().GetItemText(row, 0)) == id)
                return row;
        return nullptr;
    }
    // Column 6 of a study row holds the Study Instance UID. The row is found even under a
    // collapsed patient, but it can be clicked just when the patient is expanded.
    HTREEITEM StudyRow(HTREEITEM patient, const std::string& uid)
    {
        for (HTREEITEM row : Children(patient))
            if (Text(Page().GetResults().GetItemText(row, 6)) == uid)
                return row;
        return nullptr;
    }
    static int Count(const std::string& text, const std::string& what)
    {
        int count = 0;
        // The search goes on one character after each hit, so overlapping hits count too: "aa" is
        // found twice in "aaa".
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++count;
        return count;
    }
    // Puts a file into the local image database. A description is written into the loaded dataset
    // and not into the source file, so a test can tell the local copy from the one the archive
    // holds.
    void AddLocalCopy(const fs::path& file, const std::string& description = {})
    {
        Ko::Dicom::Dataset dataset{Ko::Path(file.c_str())};
        ASSERT_TRUE(!!dataset);
        if (!description.empty())
            SetDicomString(dataset, 0x00081030, description.c_str(), TRUE);
        ASSERT_TRUE(theImageDatabase.AddImage(dataset));
    }
    // The image database names a file after its SOP Instance UID: "1.2.3" becomes
    // Database/Images/1.2.3.DIC. The path is built without looking whether the file exists.
    std::string LocalFile(const std::string& sop) const { return (Database() / "Images" / (sop + ".DIC")).string(); }

    static ArchiveFiles* s_files;
    static client_test::Archive* s_archive;
    // Shared by the archive's configuration and the server entry made in AddArchive; the two must
    // agree.
    static int s_clientPort;
};

ArchiveFiles* QueryPageTest::s_files = nullptr;
client_test::Archive* QueryPageTest::s_archive = nullptr;
int QueryPageTest::s_clientPort = 0;

// Reads the SOP Instance UID (0008,0018) from the file itself, so tests need not know how the
// generated UIDs are formed.
std::string SopOf(const fs::path& file)
{
    Ko::Dicom::Dataset dataset{Ko::Path(file.c_str())};
    return GetDicomString(dataset, 0x00080018).GetString();
}

// The fixture turns on upper case for names and this test the wildcard option, so the typed "lee"
// goes out as "LEE*^*". That pattern matches both LEE^ANN and LEEDS^KAY.
TEST_F(QueryPageTest, FamilyNameWithTheEndOptionSendsLeeStarCaretStarAndMatchesFindscu)
{
    QM_REQUIRE_PEER(Ready(), "dcmqrscp, storescu, findscu, dcmdump and pydicom");
    theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_autoWildcards = 2; });  // "Automatically wildcard end of patient names"
    AddArchive();
    // Everything beyond this length belongs to the query that follows; earlier tests have written
    // to the same output.
    const size_t logBefore = s_archive->Output().size();
    QueryLastName("lee");
    EXPECT_EQ(std::string(GetDicomString(Page().GetIdentifier(), 0x00100010).GetString()), "LEE*^*");
    // The output comes from another process and can arrive after the query has returned, hence the
    // wait for it to grow.
    ASSERT_TRUE(RunUntil([&] { return s_archive->Output().size() > logBefore; }, 5000));
    const std::string log = s_archive->Output().substr(logBefore);
    EXPECT_NE(log.find("(0010,0010) PN [LEE*^*]"), std::string::npos) << log;

    // The same Patient Root identifier through findscu: the same studies.
    const auto found = RunCommand({"findscu", "-P", "-aet", "PEERQ", "-aec", "QRSCP", "-k", "QueryRetrieveLevel=STUDY",
                                   "-k", "PatientName=LEE*^*", "-k", "PatientID", "-k", "StudyInstanceUID", "127.0.0.1",
                                   std::to_string(s_archive->Port())});
    ASSERT_EQ(found.exitCode, 0) << found.output;
    // An answer prints its Study Instance UID in brackets. The request's empty key is printed
    // without them, so just the answers are counted.
    const int findscuStudies = Count(found.output, "(0020,000d) UI [");
    // Two studies of LEE^ANN and one of LEEDS^KAY.
    EXPECT_GE(findscuStudies, 3) << found.output;
    // Summed over the patients, because the tree nests studies under patients while findscu gives
    // a flat list.
    int studies = 0;
    for (HTREEITEM patient : Children(TVI_ROOT))
        studies += static_cast<int>(Children(patient).size());
    EXPECT_EQ(studies, findscuStudies);
    // Patients by ID text whatever the saved sort: ID-LEE before ID-LEEDS, ID-OTHER10 before ID-OTHER9.
    const std::vector<std::string> ids = PatientIds();
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end())) << ids.size();
    // Guards the two index accesses below. "ID-LEE" is the beginning of "ID-LEEDS" and therefore
    // sorts before it.
    ASSERT_GE(ids.size(), 2u);
    EXPECT_EQ(ids[0], "ID-LEE");
    EXPECT_EQ(ids[1], "ID-LEEDS");
    // The streamed part is evaluated just when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// With "Log DICOM communications" on, the program's communication log, as
// start-up opens it, holds the query of a server and what it returned.
TEST_F(QueryPageTest, TheServerQueryIsWrittenToTheDicomCommunicationLog)
{
    QM_REQUIRE_PEER(Ready(), "dcmqrscp, storescu, findscu, dcmdump and pydicom");
    AddArchive();
    CKoDicomLogging& log = theDicomCommunicationLog();
    // Uses the folder and file name the configuration gives; the same two calls build the path
    // that is read back below.
    log.OpenFile(theConfiguration.GetLogsFolder(), theConfiguration.GetDicomLogFileName());
    QueryLastName("lee");
    // Closed before reading, so that nothing is still held back in the log's buffer.
    log.Close();
    std::ifstream in(fs::path(theConfiguration.GetLogsFolder().GetString()) /
                         theConfiguration.GetDicomLogFileName().GetString(),
                     std::ios::binary);
    // The empty braces make a default stream iterator, which marks the end of the file.
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    for (const char* expected : {"Find Data", "Find Data Service State: OK", "Find Data Reply", "QRSCP",
                                 "Query Returned", "ID-LEE"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

// One study is known to both sources and one to the archive alone, which shows the merging of rows
// and the choice of the source asked for the series.
TEST_F(QueryPageTest, LocalAndServerAnswersMergeAndTheSeriesQueryRunsOnceOnADoubleClick)
{
    QM_REQUIRE_PEER(Ready(), "dcmqrscp, storescu, findscu, dcmdump and pydicom");
    AddArchive();
    SelectLocalDatabase();
    // Just one of the four images. The local database thus knows one series of this study and the
    // archive two, so the series count at the end tells which source answered.
    AddLocalCopy(s_files->leeStudy[0]);
    QueryLastName("LEE");
    // The fixture has automatic wildcards off: the typed family name stays exact and just the
    // given name is open, so LEEDS^KAY is not among the answers.
    EXPECT_EQ(std::string(GetDicomString(Page().GetIdentifier(), 0x00100010).GetString()), "LEE^*");
    HTREEITEM patient = PatientRow("ID-LEE");
    ASSERT_NE(patient, nullptr);
    const std::vector<std::string> ids = PatientIds();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "ID-LEE"), 1);  // one row for both sources
    // The study rows have to be on the screen before they can be clicked.
    Page().GetResults().Expand(patient, FALSE);
    SettleQuery();
    HTREEITEM merged = StudyRow(patient, kLeeStudy);
    HTREEITEM remote = StudyRow(patient, kLeeSecondStudy);
    ASSERT_NE(merged, nullptr);
    ASSERT_NE(remote, nullptr);
    // Column 7 names the sources of a study, the local database before the server.
    EXPECT_EQ(Text(Page().GetResults().GetItemText(merged, 7)), "<Local Database>, Archive");
    EXPECT_EQ(Text(Page().GetResults().GetItemText(remote, 7)), "Archive");

    // A double click on the text of the server-only study asks for its series once.
    const size_t before = s_archive->Output().size();
    ClickRow(remote);
    DoubleClickRow(remote);
    // The second study holds a single series.
    EXPECT_EQ(Children(remote).size(), 1u);
    // Repeated on purpose: the log taken below covers both double clicks and must still show one
    // request.
    DoubleClickRow(remote);
    EXPECT_EQ(Children(remote).size(), 1u);
    const std::string log = s_archive->Output().substr(before);
    // One C-FIND request; its identifier and the one answer each name the level.
    EXPECT_EQ(Count(log, "Message Type                  : C-FIND RQ"), 1) << log;
    EXPECT_EQ(Count(log, "(0008,0052) CS [SERIES]"), 2) << log;
    // The merged study's series come from the local database: the one local series.
    ClickRow(merged);
    DoubleClickRow(merged);
    // One series and not two: the answer came from the local database, although the archive holds
    // this study as well.
    EXPECT_EQ(Children(merged).size(), 1u);
    EXPECT_EQ(Text(Page().GetViewCaption()), "View Study");
}

// The server's image-level answers become the series' rows as they come;
// the rows, their cells and the fitted columns are those of the whole list.
TEST_F(QueryPageTest, ADoubleClickOnASeriesShowsEachImageTheServerHoldsWithItsCells)
{
    QM_REQUIRE_PEER(Ready(), "dcmqrscp, storescu, findscu, dcmdump and pydicom");
    AddArchive();
    QueryLastName("LEE");
    HTREEITEM patient = PatientRow("ID-LEE");
    ASSERT_NE(patient, nullptr);
    Page().GetResults().Expand(patient, FALSE);
    SettleQuery();
    HTREEITEM study = StudyRow(patient, kLeeStudy);
    ASSERT_NE(study, nullptr);
    ClickRow(study);
    DoubleClickRow(study);
    const std::vector<HTREEITEM> series = Children(study);
    // Images 1 and 2 form one series, images 3 and 4 the other.
    ASSERT_EQ(series.size(), 2u);
    for (HTREEITEM row : series) {
        // Column 5 holds the UID of the row's own level: the Series Instance UID here, the SOP
        // Instance UID on the image rows further down.
        const std::string seriesUid = Text(Page().GetResults().GetItemText(row, 5));
        // SOP Instance UID and Instance Number of each file of the series.
        std::set<std::pair<std::string, std::string>> expected;
        // The expected pairs are read from the files the archive was filled with, so they do not
        // depend on anything the page did.
        for (const fs::path& file : s_files->leeStudy) {
            Ko::Dicom::Dataset dataset{Ko::Path(file.c_str())};
            if (Text(GetDicomString(dataset, 0x0020000E)) == seriesUid)
                expected.emplace(Text(GetDicomString(dataset, 0x00080018)), Text(GetDicomString(dataset, 0x00200013)));
        }
        // Guards against an empty comparison: if the series UID matched no file, an empty list of
        // rows would otherwise pass.
        ASSERT_EQ(expected.size(), 2u) << seriesUid;
        ClickRow(row);
        DoubleClickRow(row);
        std::set<std::pair<std::string, std::string>> shown;
        for (HTREEITEM image : Children(row))
            shown.emplace(Text(Page().GetResults().GetItemText(image, 5)),
                          Text(Page().GetResults().GetItemText(image, 0)));
        // The number of rows is compared too, because the set would hide an image listed twice.
        EXPECT_EQ(Children(row).size(), expected.size()) << seriesUid;
        EXPECT_EQ(shown, expected) << seriesUid;
        // The columns were fitted to the texts on expanding: the SOP
        // Instance UID column is as wide as its widest text.
        COCTRLPTreeCtrl& body = Page().GetResults().GetBodyTree();
        // The column widths of the child rows sit on the cell item of their parent row, so they
        // are looked up there and not on an image row.
        COCTRLPTreeItem* header = body.Find(Page().GetResults().GetCellItem(row));
        ASSERT_NE(header, nullptr);
        COCTRLPTreeSubItem* column = header->FindCell(5);
        ASSERT_NE(column, nullptr);
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        // Measured in the tree's own font; another font would give widths that say nothing about
        // the column.
        CFont* previous = dc.SelectObject(body.GetTreeFont());
        // The column has to hold the text and 12 units more: a text 300 wide asks for at least
        // 312.
        for (HTREEITEM image : Children(row))
            EXPECT_GE(column->width, dc.GetTextExtent(Page().GetResults().GetItemText(image, 5)).cx + 12);
        // The font belongs to the tree, so the earlier one is selected back before the device
        // context is destroyed.
        dc.SelectObject(previous);
    }
}

TEST_F(QueryPageTest, TheRecordLimitMarkerIsReportedAndGivesNoRow)
{
    QM_REQUIRE_PEER(Ready(), "dcmqrscp, storescu, findscu, dcmdump and pydicom");
    // An archive of its own: the marker study and one ordinary study.
    TempFolder marker{"qm-query-marker"};
    // Both studies are in this archive alone, so the answers cannot mix with the shared archive's
    // patients.
    client_test::Archive limited({client_test::MakeImage(marker.path(), "MARKER^ROW", kMarkerStudy, 1, 1),
                                  client_test::MakeImage(marker.path(), "KEPT^ROW", "1.2.826.0.1.3680043.10.1234.66.9",
                                                         1, 1)});
    ASSERT_TRUE(limited.Running());
    // Reuses the application titles of the shared archive; the port is what leads to this one.
    CKoDicomServerEntry server = client_test::ServerAt(limited.Port(), "QRSCP", "QMTEST");
    server.m_name = "Limited";
    AddServer(server);
    QueryLastName("MARKER");
    // The marker turns into a message to the user, matched here by its caption.
    EXPECT_TRUE(Saw("Not All Records Were Returned"));
    EXPECT_EQ(PatientIds(), (std::vector<std::string>{"ID-KEPT"}));
    // The marker must be absent from the study map behind the rows as well, not just from the
    // screen.
    EXPECT_EQ(FindStudy(&Page().GetStudyMap(), kMarkerStudy.c_str()), nullptr);
}

// The same query is started twice without a usable source: by the message a field page sends,
// which has to stay silent, and by the button, which has to warn. No outside tools are needed.
TEST_F(QueryPageTest, NoSelectedSourceWarnsOnlyAnInteractiveQuery)
{
    // A selection that names only a server that is not defined.
    theDataSources.AddServer("Gone");
    // The selection is not empty, but the name in it has no server definition, since the fixture
    // cleared the list.
    theDataSources.Save();
    Show();
    Type(Demographics().GetLastNameEdit(), "LEE");
    // SendMessage returns after the message has been handled, so the check for boxes can follow at
    // once.
    Page().SendMessage(CPageViewQuery::kRunQueryMessage, 0, 0);  // as a field page posts it
    EXPECT_TRUE(boxes.empty()) << boxes.front() << ": " << texts.front();
    // The button is the interactive way in, and now the missing source has to be reported.
    Press(Page().GetQueryButton());
    EXPECT_TRUE(Saw("No Data Sources Or DICOM Data Server Selected"));
}

// The query page's picture buttons beside the fields show their pictures and tips.
TEST_F(QueryPageTest, TheClearAndRecentButtonsShowPicturesAndTips)
{
    Show();
    const std::pair<COCTRLPBitmapButton*, std::string> buttons[] = {
        {&Page().GetClearButton(), "Clear: empties every typed field and the results."},
        {&Page().GetRecentButton(), "Recently used patients: choose one to fill in the fields."},
    };
    for (const auto& [button, tip] : buttons) {
        SCOPED_TRACE(tip);
        EXPECT_TRUE(button->image) << "no picture";
        // Takes down a tip left from the button before, which could otherwise be mistaken for this
        // one's.
        Page().GetToolTip().Pop();
        // Two slightly different points make the mouse move over the button and not just appear on
        // it.
        qm::test::Hover(*button, CPoint(10, 10));
        qm::test::Hover(*button, CPoint(12, 12));
        // The timer message is sent directly, so the test does not have to wait for the tip's
        // delay.
        Page().GetToolTip().SendMessage(WM_TIMER, CToolTipCtrl::kShowTimer);
        EXPECT_EQ(std::string(Page().GetToolTip().GetShownText()), tip);
    }
}

// The data correction icon says what it does while tool-tips are allowed.
TEST_F(QueryPageTest, TheDataCorrectionIconExplainsItselfWhileTipsAreAllowed)
{
    const std::string tip = "Clicking on this icon will perform a data correction on the selected patients, studies, "
                            "series and/or images.";
    // Allowed comes first, so the second round also shows that no tip is left from the first.
    for (const int allowed : {1, 0}) {
        SCOPED_TRACE(testing::Message() << "tips allowed " << allowed);
        theConfiguration.Change([allowed](CProgramConfigurationFields& f) {
            f.m_displayDataCorrection = 1;
            f.m_allowToolTips = allowed;
        });
        // Called after the options are set, so that the page is shown with them.
        Show();
        CWnd& icon = Page().GetDataCorrectionButton();
        ASSERT_TRUE(icon.IsWindowVisible());
        Page().GetToolTip().Pop();
        qm::test::Hover(icon, CPoint(10, 10));
        qm::test::Hover(icon, CPoint(12, 12));
        Page().GetToolTip().SendMessage(WM_TIMER, CToolTipCtrl::kShowTimer);
        // With tips switched off the shown text has to be empty, although the mouse moves and the
        // timer are the same.
        EXPECT_EQ(std::string(Page().GetToolTip().GetShownText()), allowed ? tip : "");
        if (allowed) {
            // Checked just in the round that shows a tip; the long text needs a width limit to be
            // wrapped.
            EXPECT_EQ(Page().GetToolTip().GetMaxTipWidth(), 600);
        }
    }
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_allowToolTips = 1; });
}

// Finding nothing is a normal answer, so neither a row nor a message box may appear. Needs no
// outside tools, because just the local database is asked.
TEST_F(QueryPageTest, AnEmptyLocalDatabaseAnswersWithNoRows)
{
    SelectLocalDatabase();
    QueryLastName("NOBODY");
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_TRUE(Children(TVI_ROOT).empty());
}

// A patient handed over with /B while the page shows another patient's
// answers: the fields take the new patient and, without the automatic query,
// the old answers go; with it, the query runs for the new patient.
TEST_F(QueryPageTest, APatientHandedOverReplacesTheAnswersOfTheLastQuery)
{
    QM_REQUIRE_PEER(Ready(), "dcmqrscp, storescu, findscu, dcmdump and pydicom");
    SelectLocalDatabase();
    // The database holds LEE^ANN alone, so a query for the patient handed over finds nothing
    // there.
    AddLocalCopy(s_files->leeStudy[0]);
    for (const int automatic : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "automatic query " << automatic);
        theConfiguration.Change([automatic](CProgramConfigurationFields& f) {
            f.m_autoImageQueryOnBridge = automatic;
            f.m_bridgedQueryIdOnly = 0;
        });
        Show();
        // Empties the fields the first round filled. A remaining "D100" in the ID field would
        // restrict the next query and LEE would not be found.
        Press(Page().GetClearButton());
        QueryLastName("LEE");
        // The old answers have to be there first, or their disappearance below would prove
        // nothing.
        ASSERT_NE(PatientRow("ID-LEE"), nullptr);
        // The first element stands for the program name. "DOE, JANE::D100" is split into the name
        // before the two colons and the patient ID after them.
        ASSERT_TRUE(theCommandLine.Parse({CString("QuillmossKRM"), CString("/B"), CString("DOE, JANE::D100")}));
        ASSERT_TRUE(theCommandLine.RunCommands(TRUE));
        SettleQuery();
        EXPECT_EQ(dialog->GetCurrentPageId(), static_cast<UINT>(CPageViewQuery::IDD));
        EXPECT_EQ(Text(FieldListGetLastName(&Page().GetFieldList())), "DOE");
        EXPECT_EQ(Text(FieldListGetPatientID(&Page().GetFieldList())), "D100");
        if (automatic)
            qm::test::RunUntil([&] { return !boxes.empty() || Children(TVI_ROOT).empty(); }, 5000);
        // Searched by name as well as through the empty tree, so that a failure says whose answers
        // were left.
        EXPECT_EQ(PatientRow("ID-LEE"), nullptr) << "LEE's answers still on the page";
        EXPECT_TRUE(Children(TVI_ROOT).empty());
    }
}

// "Use stamps as much as possible in the application to speed up image
// display", ticked or cleared on the images page of the preferences: ticked,
// View and a stamp's double click open the study as image stamps, and the
// single-image page fetches the full image of the one it opens; cleared,
// the full images come at once.
TEST_F(QueryPageTest, UsingStampsViewAndAStampsDoubleClickOpenStampsAndTheFullImagesFollow)
{
    QM_REQUIRE_PEER(Ready(), "dcmqrscp, storescu, findscu, dcmdump and pydicom");
    // The preferences dialog opened below needs its pages registered.
    qm::preferences::RegisterPreferencePages();
    theConfiguration.Change([this](CProgramConfigurationFields& f) {
        f.m_imageDatabaseFolder = Database().string().c_str();
        // Starts cleared, matching the first rounds of the loop, so the preference is first ticked
        // when the rounds with stamps begin.
        f.m_useImageStamps = 0;
        // With the background download off, a full image can replace a stamp just because the
        // single-image page asked for it.
        f.m_downloadFullImagesInBackground = 0;
    });
    // Images larger than a stamp (a smaller one is its own stamp), of one series.
    const std::string study = "1.2.826.0.1.3680043.10.1234.66.70";
    std::vector<std::string> sops;
    for (int i = 1; i <= 2; ++i) {
        // 400 by 300 is above the stamp limit of 192, so a stamp and its full image can be told
        // apart by size.
        std::unique_ptr<CKoDicomImageWrapper> image(
            MakeImageWrapper(i, 400, 300, {{0x00100010, "BIG^BEN"}, {0x00100020, "ID-BIG"}, {0x0020000D, study.c_str()},
                                           {0x0020000E, (study + ".1").c_str()}}));
        sops.push_back(GetDicomString(*image, 0x00080018).GetString());
        ASSERT_TRUE(theImageDatabase.AddImage(*image));
    }
    SelectLocalDatabase();
    // The full image is the database file's, a stamp is no larger than 192.
    const auto side = [](const CKoDicomImageWrapper& image, uint32_t tag) {
        int64_t value = 0;
        return image.GetElement(tag).TryGetInt64(0, value) ? value : int64_t{-1};
    };
    // An image counts as full when it has the 300 rows it was made with and its pixel data equals
    // that of the database file.
    const auto full = [this, side](const CKoDicomImageWrapper& image) {
        const Ko::Dicom::Dataset stored{Ko::Path(LocalFile(GetDicomString(image, 0x00080018).GetString()).c_str())};
        return side(image, 0x00280010) == 300 &&
               stored.GetElement(0x7FE00010).Equals(image.GetElement(0x7FE00010));
    };
    // Needs the stamp mark and a plausible width: the columns (0028,0011) must lie between 1 and
    // 192.
    const auto stamp = [side](const CKoDicomImageWrapper& image) {
        return IsImageStamp(image) && side(image, 0x00280011) > 0 && side(image, 0x00280011) <= 192;
    };
    // Four rounds, each option value with both ways to open the study. The option changes once, on
    // entering the third round.
    for (const bool stamps : {false, true}) {
        for (const bool byStamp : {false, true}) {
            SCOPED_TRACE(testing::Message() << (stamps ? "stamps used, " : "stamps not used, ")
                                            << (byStamp ? "a stamp's double click" : "View"));
            Show();
            // Skipped while the option already has the wanted value: the click toggles the check
            // box, so a second one would undo the first.
            if ((theConfiguration.m_useImageStamps != 0) != stamps) {
                ChangeInPreferences(
                    [](CPreferencesDlg& shown) {
                        ClickButton(PreferenceItem(shown, CPrefPageImagesGeneral::IDD,
                                                   CPrefPageImagesGeneral::IDC_USE_STAMPS));
                    },
                    boxes, texts);
                ASSERT_EQ(theConfiguration.m_useImageStamps != 0, stamps);
                // As the next start reads it.
                theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_useImageStamps = 2; });
                // The value 2 set just before is neither state of the check box, so a Load that
                // left the field alone would be noticed.
                ASSERT_TRUE(theConfiguration.Load());
                ASSERT_EQ(theConfiguration.m_useImageStamps, stamps ? 1 : 0);
            }
            // Asked anew in each round, because the page was left for the start page in between.
            QueryLastName("BIG");
            HTREEITEM patient = PatientRow("ID-BIG");
            ASSERT_NE(patient, nullptr);
            Page().GetResults().Expand(patient, FALSE);
            SettleQuery();
            HTREEITEM row = StudyRow(patient, study);
            ASSERT_NE(row, nullptr);
            if (byStamp) {
                if (!Page().AreStampsShown())
                    Press(Page().GetShowStampsButton());
                ClickRow(row);
                COIPThumbnailCtrl& shown = Page().GetStamps();
                // Both images are of one series, and each has its own stamp as grouping is off.
                ASSERT_EQ(shown.GetEntryCount(), 2);
                // The control shows its entries through a limited number of cells. The entry is
                // brought into view, the cells are assigned, and then the cell that holds entry 0
                // can be found and clicked.
                shown.EnsureVisible(0);
                shown.AssignEntriesToCells();
                int cell = -1;
                ASSERT_TRUE(shown.FindCell(0, &cell));
                CRect rect;
                shown.GetCell(cell)->GetClientRect(&rect);
                DoubleClick(*shown.GetCell(cell), rect.CenterPoint());
                SettleQuery();
            } else {
                if (Page().AreStampsShown())
                    Press(Page().GetShowStampsButton());
                ClickRow(row);
                Press(Page().GetViewButton());
            }
            // The streamed text helps when the page did not change: the last message box usually
            // tells why.
            ASSERT_EQ(dialog->GetCurrentPageId(), CPageViewImages::IDD) << (boxes.empty() ? "" : texts.back());
            CKoDicomImageWrapperList& images = dialog->GetCurrentImages();
            ASSERT_EQ(images.GetCount(), 2);
            for (INT_PTR i = 0; i < images.GetCount(); ++i)
                EXPECT_TRUE(stamps ? stamp(*images[i]) : full(*images[i])) << i;
            // The image opened on the single-image page is the full one.
            auto* viewImages = dynamic_cast<CPageViewImages*>(dialog->GetSheet().GetActivePage());
            // The cast gives null when another page is active, so this also confirms the page
            // before its thumbnails are used.
            ASSERT_NE(viewImages, nullptr);
            COIPThumbnailCtrl& strip = viewImages->GetThumbnails();
            strip.EnsureVisible(0);
            strip.AssignEntriesToCells();
            int cell = -1;
            ASSERT_TRUE(strip.FindCell(0, &cell));
            CRect rect;
            strip.GetCell(cell)->GetClientRect(&rect);
            DoubleClick(*strip.GetCell(cell), rect.CenterPoint());
            SettleQuery();
            ASSERT_EQ(dialog->GetCurrentPageId(), CPageViewImage::IDD);
            auto* single = dynamic_cast<CPageViewImage*>(dialog->GetSheet().GetActivePage());
            ASSERT_NE(single, nullptr);
            const CKoDicomImageWrapper* opened = single->GetCurrentWrapper();
            ASSERT_NE(opened, nullptr);
            // The same expectation in all four rounds: with stamps in use the full image has to be
            // fetched on opening, otherwise it is there already.
            EXPECT_FALSE(IsImageStamp(*opened));
            EXPECT_TRUE(full(*opened));
            // Back to the start page, so that the next round enters the query page anew.
            ASSERT_TRUE(dialog->ShowPage(kPageMain));
            // Cleared so that a failure in a later round does not print a message from this one.
            boxes.clear();
            texts.clear();
        }
    }
    // From a DICOM server the retrieve asks for stamps by the private key
    // while the option is ticked; an archive that does not know the key
    // sends its full images, and nothing is left to fetch.
    AddArchive();
    // Each a study not yet copied here, so that the archive is asked.
    const struct {
        bool stamps;
        const char* name;
        const char* id;
        // The two references point to the constants above and into s_files, both of which outlive
        // this table.
        const std::string& study;
        const fs::path& file;
    } served[] = {{true, "LEE", "ID-LEE", kLeeSecondStudy, s_files->files[4]},
                  {false, "LEEDS", "ID-LEEDS", kLeedsStudy, s_files->files[5]}};
    for (const auto& c : served) {
        const bool stamps = c.stamps;
        SCOPED_TRACE(stamps ? "stamps used, from the archive" : "stamps not used, from the archive");
        theConfiguration.Change([stamps](CProgramConfigurationFields& f) { f.m_useImageStamps = stamps; });
        QueryLastName(c.name);
        HTREEITEM patient = PatientRow(c.id);
        ASSERT_NE(patient, nullptr);
        Page().GetResults().Expand(patient, FALSE);
        SettleQuery();
        HTREEITEM row = StudyRow(patient, c.study);
        ASSERT_NE(row, nullptr);
        ClickRow(row);
        // Taken after the click on the row, so that the text read below starts with what the
        // button caused.
        const size_t before = s_archive->Output().size();
        Press(Page().GetViewButton());
        ASSERT_EQ(dialog->GetCurrentPageId(), CPageViewImages::IDD) << (boxes.empty() ? "" : texts.back());
        const std::string log = s_archive->Output().substr(before);
        const size_t get = log.find("C-GET RQ");
        ASSERT_NE(get, std::string::npos) << log;
        // The search starts at the C-GET request, so a key sent in an earlier query cannot be
        // mistaken for the one in the retrieval. The key has to appear exactly when stamps are in
        // use.
        EXPECT_EQ(log.find("(c000,000e) SL 1", get) != std::string::npos, stamps) << log.substr(get, 2000);
        CKoDicomImageWrapperList& images = dialog->GetCurrentImages();
        ASSERT_EQ(images.GetCount(), 1);
        // Holds for both entries: this archive answers with full images even when stamps were
        // asked for.
        EXPECT_FALSE(IsImageStamp(*images[0]));
        const Ko::Dicom::Dataset sent{Ko::Path(c.file.c_str())};
        EXPECT_TRUE(sent.GetElement(0x7FE00010).Equals(images[0]->GetElement(0x7FE00010)));
        ASSERT_TRUE(dialog->ShowPage(kPageMain));
    }
}

// Goes through the same retrieval twice, first over C-GET and then over C-MOVE, starting the
// second time from an empty data root so that the first round's copies cannot stand in for
// retrieved ones.
TEST_F(QueryPageTest, ViewRetrievesByGetAndByMoveAndKeepsCopiesThatPassDcmdumpAndPydicom)
{
    QM_REQUIRE_PEER(Ready(), "dcmqrscp, storescu, findscu, dcmdump and pydicom");
    for (BOOL moveOnly : {FALSE, TRUE}) {
        SCOPED_TRACE(moveOnly ? "C-MOVE" : "C-GET");
        if (moveOnly) {
            // Closes the dialog and the databases before their files are removed. The root folder
            // itself is a member of the fixture and stays, so it is emptied by hand.
            TearDown();
            for (const auto& entry : fs::directory_iterator(root.path()))
                fs::remove_all(entry.path());
            // Makes the folders and databases again; the server added in the first round is gone
            // with the cleared list.
            SetUp();
        }
        AddArchive(moveOnly);
        QueryLastName("LEE");
        HTREEITEM study = StudyRow(PatientRow("ID-LEE"), kLeeStudy);
        ASSERT_NE(study, nullptr);
        // Study rows can be looked up in a collapsed tree, but the click below needs the row on
        // the screen.
        Page().GetResults().Expand(PatientRow("ID-LEE"), FALSE);
        SettleQuery();
        ClickRow(study);
        Press(Page().GetViewButton());
        ASSERT_EQ(dialog->GetCurrentPageId(), CPageViewImages::IDD) << (boxes.empty() ? "" : texts.front());
        CKoDicomImageWrapperList& images = dialog->GetCurrentImages();
        // The whole study, two series of two images.
        ASSERT_EQ(images.GetCount(), 4);
        // A folder with just this study's files, because the script below compares the number of
        // files in both folders.
        TempFolder server{"qm-query-served"};
        for (const fs::path& file : s_files->leeStudy)
            fs::copy(file, server / file.filename());
        for (INT_PTR i = 0; i < images.GetCount(); ++i) {
            const std::string sop = GetDicomString(*images[i], 0x00080018).GetString();
            // The image in the viewer refers to its local copy, so the path has to be the one the
            // database uses.
            EXPECT_EQ(std::string(images[i]->fileName.GetString()), LocalFile(sop));
            // The dump serves as an outside reader: an exit code of 0 means that it could parse
            // the stored file.
            const auto dumped = RunCommand({"dcmdump", "-q", LocalFile(sop)});
            EXPECT_EQ(dumped.exitCode, 0) << dumped.output;
        }
        // The images shown hold the pixels the server sent (held through
        // the local copies once those are written).
        for (const fs::path& file : s_files->leeStudy) {
            const Ko::Dicom::Dataset served{Ko::Path(file.c_str())};
            // Matched by UID, since the order in which the images arrived is not fixed.
            CKoDicomImageWrapper* viewed = images.FindBySopInstanceUid(SopOf(file).c_str());
            ASSERT_NE(viewed, nullptr);
            // Makes sure there are pixels to compare; two absent elements would not show anything.
            ASSERT_TRUE(!!served.GetElement(0x7FE00010));
            EXPECT_TRUE(served.GetElement(0x7FE00010).Equals(viewed->GetElement(0x7FE00010))) << file;
        }
        // Takes the served folder and the database's image folder as arguments, pairs the files by
        // SOP Instance UID and compares name, study, series and pixels. A failed assertion makes
        // the interpreter end with an exit code other than 0.
        const std::string script =
            "import sys, os, pydicom\n"
            "served = {}\n"
            "for name in os.listdir(sys.argv[1]):\n"
            "    d = pydicom.dcmread(os.path.join(sys.argv[1], name))\n"
            "    served[d.SOPInstanceUID] = d\n"
            "copies = [f for f in os.listdir(sys.argv[2]) if f.endswith('.DIC')]\n"
            "assert len(copies) == len(served), (copies, list(served))\n"
            "for name in copies:\n"
            "    c = pydicom.dcmread(os.path.join(sys.argv[2], name))\n"
            "    s = served[c.SOPInstanceUID]\n"
            "    assert str(c.PatientName) == str(s.PatientName), c.PatientName\n"
            "    assert c.StudyInstanceUID == s.StudyInstanceUID\n"
            "    assert c.SeriesInstanceUID == s.SeriesInstanceUID\n"
            "    assert c.PixelData == s.PixelData\n"
            "print('same', len(copies))\n";
        const auto compared = RunCommand({kPython, "-c", script, server.path().string(), (Database() / "Images").string()});
        EXPECT_EQ(compared.exitCode, 0) << compared.output;
        // The count printed at the end shows that the loop went over all four copies.
        EXPECT_NE(compared.output.find("same 4"), std::string::npos) << compared.output;
    }
}

// The local copies View makes are queued for forwarding only where the site
// keeps retrieved images and adds them to the to-store queue; a copy kept only
// for viewing is never queued, and leaving the patient deletes it (file and
// database entry). A forwarding storage server and automatic storing are set,
// so any copy not held back would be queued.
TEST_F(QueryPageTest, CopiesMadeOnlyForViewingAreNotQueuedAndGoWithThePatient)
{
    QM_REQUIRE_PEER(Ready(), "dcmqrscp, storescu, findscu, dcmdump and pydicom");
    // One row for each combination of the two options. Queued is expected just with both set;
    // keptAfterLeaving follows keep alone.
    struct Case {
        const char* name;
        int keep, addToStore;
        bool queued, keptAfterLeaving;
    } cases[] = {
        {"neither kept nor added", 0, 0, false, false},
        {"added but not kept", 0, 1, false, false},
        {"kept but not added", 1, 0, false, true},
        {"kept and added", 1, 1, true, true},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each later case starts from an empty data root, so a file or queue entry from the case
        // before cannot affect the checks. The first case has the state SetUp made.
        if (!first) {
            TearDown();
            for (const auto& entry : fs::directory_iterator(root.path()))
                fs::remove_all(entry.path());
            SetUp();
        }
        first = false;
        // Makes this list the one the storage routing looks at; the check for a forwarding server
        // below depends on it.
        theDicomServers().Install();
        theConfiguration.Change([&](CProgramConfigurationFields& f) {
            f.m_autoAddToStore = 1;
            f.m_keepRetrievedImages = c.keep;
            f.m_addRetrievedToStore = c.addToStore;
            // Leaving the images must not stop at a question, since the test gives no answer for
            // one.
            f.m_confirmLeavingView = 0;
        });
        AddArchive();
        CKoDicomServerEntry forwarder = client_test::ServerAt(1, "FORWARD", "QMTEST");
        forwarder.m_name = "Forwarder";
        forwarder.m_serverType = CKoDicomServerEntry::DataStorage;
        forwarder.m_forwardingTarget = TRUE;
        // Added directly, because AddServer does not carry over the forwarding mark and would also
        // select the server as a source of the query.
        ASSERT_TRUE(theDicomServers().Add(forwarder, FALSE, TRUE));
        // Without a forwarding server an unqueued copy would prove nothing, so the precondition is
        // checked before the retrieval.
        ASSERT_TRUE(GetStorageServerRouting().HasForwardingStorageServer());
        QueryLastName("LEE");
        HTREEITEM study = StudyRow(PatientRow("ID-LEE"), kLeeStudy);
        ASSERT_NE(study, nullptr);
        Page().GetResults().Expand(PatientRow("ID-LEE"), FALSE);
        SettleQuery();
        ClickRow(study);
        Press(Page().GetViewButton());
        ASSERT_EQ(dialog->GetCurrentPageId(), CPageViewImages::IDD) << (boxes.empty() ? "" : texts.front());
        CKoDicomImageWrapperList& images = dialog->GetCurrentImages();
        ASSERT_EQ(images.GetCount(), 4);
        // Collected now, because the files are checked again after the patient has been left and
        // the images are no longer shown.
        std::vector<std::string> sops;
        for (INT_PTR i = 0; i < images.GetCount(); ++i)
            sops.push_back(GetDicomString(*images[i], 0x00080018).GetString());
        for (const std::string& sop : sops) {
            // The copy exists in all four cases while the images are viewed; the options decide
            // about the queue and about what remains afterwards.
            EXPECT_TRUE(fs::exists(LocalFile(sop))) << sop;
            // FindRecord gives a negative number when the queue has no entry for the image.
            EXPECT_EQ(theToStoreDatabase.FindRecord(sop.c_str()) >= 0, c.queued) << sop;
        }
        auto* retrieved = dynamic_cast<CPageViewImages*>(dialog->GetSheet().GetActivePage());
        ASSERT_NE(retrieved, nullptr);
        // Leaving through the page's own button triggers the removal of copies that were made for
        // viewing.
        Press(retrieved->GetLeaveButton());
        EXPECT_EQ(dialog->GetCurrentPageId(), CPageViewQuery::IDD);
        for (const std::string& sop : sops) {
            // File and database entry are checked apart, so that one left without the other is
            // noticed.
            EXPECT_EQ(fs::exists(LocalFile(sop)), c.keptAfterLeaving) << sop;
            EXPECT_EQ(theImageDatabase.FindImage(sop.c_str(), nullptr) != FALSE, c.keptAfterLeaving) << sop;
        }
    }
    // Both are global and would otherwise reach into the next test.
    InstallStorageServerRouting(nullptr);
    InstallDicomServerList(nullptr);
}

// Two local copies differ from the archive's in their description alone or in description and
// Content Date. After View, the description left in each file tells whether it was replaced.
TEST_F(QueryPageTest, ALaterContentDateIsStoredAgainAnEqualOneIsNot)
{
    QM_REQUIRE_PEER(Ready(), "dcmqrscp, storescu, findscu, dcmdump and pydicom");
    AddArchive();
    // The local copies: the first with an earlier Content Date, the second with the server's.
    TempFolder earlier{"qm-query-earlier"};
    // Made with the same study, series and image number as leeStudy[0], so it stands for the same
    // image. Its date, 20251201, lies before the archive's 20260105.
    const fs::path older = client_test::MakeImage(earlier.path(), "LEE^ANN", kLeeStudy, 1, 1,
                                                  "(0008,0023) DA [20251201]\n");
    AddLocalCopy(older, "OLDER LOCAL COPY");
    // Has the archive's date, so the copy already here is good enough and must not be overwritten.
    AddLocalCopy(s_files->leeStudy[1], "SAME DATE LOCAL COPY");
    QueryLastName("LEE");
    HTREEITEM study = StudyRow(PatientRow("ID-LEE"), kLeeStudy);
    ASSERT_NE(study, nullptr);
    Page().GetResults().Expand(PatientRow("ID-LEE"), FALSE);
    SettleQuery();
    ClickRow(study);
    Press(Page().GetViewButton());
    ASSERT_EQ(dialog->GetCurrentPageId(), CPageViewImages::IDD);
    // Reads the Study Description (0008,1030) from the stored file and not from the list in
    // memory, as the file is what may have been replaced.
    auto description = [&](const fs::path& file) {
        Ko::Dicom::Dataset stored{Ko::Path(LocalFile(SopOf(file)).c_str())};
        return std::string(GetDicomString(stored, 0x00081030).GetString());
    };
    EXPECT_EQ(description(s_files->leeStudy[0]), "Study of LEE^ANN");      // stored again
    EXPECT_EQ(description(s_files->leeStudy[1]), "SAME DATE LOCAL COPY");  // kept
    CKoDicomImageWrapper* kept = dialog->GetCurrentImages().FindBySopInstanceUid(SopOf(s_files->leeStudy[1]).c_str());
    ASSERT_NE(kept, nullptr);
    // The image that was not stored again must still be tied to its local file.
    EXPECT_EQ(std::string(kept->fileName.GetString()), LocalFile(SopOf(s_files->leeStudy[1])));
}

// Selecting a patient with two studies raises a question before anything is retrieved. With No the
// page stays open and no image may have reached the dialog's list.
TEST_F(QueryPageTest, DecliningTheMultipleSelectionQuestionLeavesThePageAndAnEmptyList)
{
    QM_REQUIRE_PEER(Ready(), "dcmqrscp, storescu, findscu, dcmdump and pydicom");
    AddArchive();
    Show();  // the start page reloads a changed configuration file: the option goes in after it
    theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_allowQueryWarnings = 1; });
    QueryLastName("LEE");
    HTREEITEM patient = PatientRow("ID-LEE");
    ASSERT_NE(patient, nullptr);
    ClickRow(patient);  // a patient of two studies
    // Placed just before the press, so that the reply goes to this question and not to an earlier
    // box.
    answers = {IDNO};
    Press(Page().GetViewButton());
    EXPECT_TRUE(Saw("Multiple Image Selection Warning"));
    EXPECT_EQ(dialog->GetCurrentPageId(), CPageViewQuery::IDD);
    // An empty list shows that the refusal came before the retrieval and did not leave part of it
    // behind.
    EXPECT_EQ(dialog->GetCurrentImages().GetCount(), 0);
}

// Follows the stamps from one selected study to two, including the question asked each time, and
// then opens the studies from the selected stamps. Five stamps of two studies must lead to two
// retrievals, not five.
TEST_F(QueryPageTest, StampsOfTwoStudiesAskShowAndDisplayBothStudiesOnce)
{
    QM_REQUIRE_PEER(Ready(), "dcmqrscp, storescu, findscu, dcmdump and pydicom");
    // Stamps ask for the private stamp key, which dcmqrscp matches as an
    // ordinary key and so answers nothing: the studies come from the local
    // database, which answers the stamp request with its files.
    for (size_t i = 0; i < 5; ++i)
        AddLocalCopy(s_files->files[i]);
    SelectLocalDatabase();
    Show();  // the start page reloads a changed configuration file: the option goes in after it
    theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_allowQueryWarnings = 1; });
    QueryLastName("LEE");
    // The stamps are switched on before a row is clicked, so that each later click fills them.
    Press(Page().GetShowStampsButton());
    ASSERT_TRUE(Page().AreStampsShown());
    HTREEITEM patient = PatientRow("ID-LEE");
    HTREEITEM first = StudyRow(patient, kLeeStudy);
    HTREEITEM second = StudyRow(patient, kLeeSecondStudy);
    ASSERT_TRUE(first && second);
    Page().GetResults().Expand(patient, FALSE);
    SettleQuery();
    // The first study alone holds two series: that already asks.
    answers = {IDYES};
    ClickRow(first);
    EXPECT_TRUE(Saw("Multiple Image Selection Warning"));
    // The four images of the first study, ungrouped.
    EXPECT_EQ(Page().GetStamps().GetEntryCount(), 4);
    // Emptied so that the next check sees a question raised by the second click.
    boxes.clear();
    answers = {IDYES};
    // With the control key the second study joins the selection, so the stamps become 4 + 1 = 5.
    ClickRow(second, Qt::ControlModifier);
    EXPECT_TRUE(Saw("Multiple Image Selection Warning"));
    ASSERT_EQ(Page().GetStamps().GetEntryCount(), 5);
    // The same selection again does not rebuild (and does not ask again).
    boxes.clear();
    // Called directly with an unchanged selection. No reply is waiting either, so a question asked
    // here would show up in boxes.
    Page().RefreshStamps();
    EXPECT_TRUE(boxes.empty());
    // Optional: a picture of the page is written just when the variable names a folder.
    if (const char* docs = std::getenv("QM_PAGES_DOC_DIR")) {
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(dialog.get(), std::string(docs) + "/query-page.png"));
    }
    // Every stamp clicked: five stamps of two studies.
    COIPThumbnailCtrl& stamps = Page().GetStamps();
    // Selected through the control and not by clicks, because some of the stamps may lie outside
    // the visible part.
    for (int i = 0; i < stamps.GetEntryCount(); ++i)
        stamps.SetSelected(i, TRUE);
    Press(Page().GetDisplayStudiesButton());
    ASSERT_EQ(dialog->GetCurrentPageId(), CPageViewImages::IDD);
    CKoDicomImageWrapperList& images = dialog->GetCurrentImages();
    // 4 + 1 images. Opening the study once per stamp would give 4 x 4 + 1 = 17.
    EXPECT_EQ(images.GetCount(), 5);  // each study once
    CStringArray studies;
    images.GetStudyUids(studies);
    EXPECT_EQ(studies.GetSize(), 2);
}

// The copy menu of a row, by a right click: the clicked column's text, or
// every column of the row joined by ", ", reaches the clipboard.
TEST_F(QueryPageTest, TheCopyMenuPutsTheColumnOrTheWholeRowOnTheClipboard)
{
    QM_REQUIRE_PEER(Ready(), "dcmqrscp, storescu, findscu, dcmdump and pydicom");
    AddLocalCopy(s_files->files[0]);
    SelectLocalDatabase();
    QueryLastName("LEE");
    HTREEITEM patient = PatientRow("ID-LEE");
    ASSERT_NE(patient, nullptr);
    COCTRLPTreeViewCtrl& tree = Page().GetResults();
    std::vector<std::string> columns;
    // The number of columns is read from the cell item that belongs to the patient row, so the
    // test follows the table when columns are added.
    const int count = tree.GetBodyTree().GetColumnCount(tree.GetBodyTree().GetCellItem(patient));
    for (int column = 0; column < count; ++column)
        columns.push_back(Text(tree.GetItemText(patient, column)));
    ASSERT_GE(columns.size(), 3u);
    std::string row;
    // The separator goes before each column but the first. This works because the first column,
    // the patient ID, is not empty.
    for (const std::string& column : columns)
        row += (row.empty() ? "" : ", ") + column;
    // Choice 1 copies the clicked column, 2 the whole row, and 0 stands for a menu closed without
    // a choice, after which the clipboard keeps its text.
    struct Case {
        UINT choice;
        std::string clipboard;
    } const cases[] = {{1, "ID-LEE"}, {2, row}, {0, "untouched"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        // A known text, so that a case that copies nothing can be told from one that copies the
        // same text again.
        QGuiApplication::clipboard()->setText("untouched");
        std::vector<std::string> offered;
        // Answers the menu in place of the user and notes the entries offered. It captures local
        // variables by reference and is therefore removed again before this round ends.
        qm::platform::ui::SetMenuChoiceHook([&](CMenu& menu) -> UINT {
            for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
                CString text;
                menu.GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
                offered.push_back(Text(text));
            }
            return c.choice;
        });
        // The point at x = 40 lies in the first column, which is why choice 1 is expected to give
        // the patient ID.
        const CPoint at = RowPoint(patient, 40);
        // A row off the screen gives (-1, -1), and a click there would open no menu.
        ASSERT_GE(at.y, 0);
        Click(tree.GetBodyTree(), at, Qt::NoModifier, Qt::RightButton);
        SettleQuery();
        qm::platform::ui::SetMenuChoiceHook(nullptr);
        EXPECT_EQ(offered, (std::vector<std::string>{"Copy the column's text to the clipboard",
                                                     "Copy the entire row's text to the clipboard"}));
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), c.clipboard);
    }
}

// The local files of the selection for the operations on local images: the
// local study's files at once; a study only on the server after the
// question, pulled into the image database with Yes, nothing with No or
// Cancel; a patient row collects its studies.
TEST_F(QueryPageTest, SelectedLocalFilesComeFromTheDatabaseOrArePulledAfterTheQuestion)
{
    QM_REQUIRE_PEER(Ready(), "dcmqrscp, storescu, findscu, dcmdump and pydicom");
    AddArchive();
    SelectLocalDatabase();
    for (const fs::path& file : s_files->leeStudy)
        AddLocalCopy(file);
    QueryLastName("LEE");
    HTREEITEM patient = PatientRow("ID-LEE");
    ASSERT_NE(patient, nullptr);
    Page().GetResults().Expand(patient, FALSE);
    SettleQuery();
    HTREEITEM local = StudyRow(patient, kLeeStudy);
    HTREEITEM remote = StudyRow(patient, kLeeSecondStudy);
    ASSERT_TRUE(local && remote);
    std::vector<std::string> localFiles;
    for (const fs::path& file : s_files->leeStudy)
        localFiles.push_back(LocalFile(SopOf(file)));
    // Sorted on both sides of the comparison, as the order of collection is not part of what is
    // tested.
    std::sort(localFiles.begin(), localFiles.end());
    // The path where the second study's one image will be stored once it is pulled; nothing is
    // there yet.
    const std::string pulled = LocalFile(SopOf(s_files->files[4]));
    // The order of the cases matters: Cancel and No come first, while the remote study is still
    // just on the server. Cancel makes the collection fail, whereas No succeeds with an empty
    // list.
    struct Case {
        HTREEITEM row;
        int answer;  // 0: no question expected
        BOOL collected;
        std::vector<std::string> files;
    } const cases[] = {
        {local, 0, TRUE, localFiles},
        {remote, IDCANCEL, FALSE, {}},
        {remote, IDNO, TRUE, {}},
        {remote, IDYES, TRUE, {pulled}},
        // Pulled once already: collected from the image database again, not stored twice.
        {patient, IDYES, TRUE, [&] {
             // The four local files and the pulled one, five in all, since a patient row stands
             // for both its studies.
             std::vector<std::string> all = localFiles;
             all.push_back(pulled);
             std::sort(all.begin(), all.end());
             return all;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "answer " << c.answer);
        ClickRow(c.row);
        boxes.clear();
        // Drops a reply the case before may have left, which would otherwise answer this question.
        answers.clear();
        if (c.answer)
            answers = {c.answer};
        EXPECT_EQ(Page().CollectSelectedLocalFiles(), c.collected);
        // The question must appear exactly in the cases that supply an answer; the purely local
        // study must not ask.
        EXPECT_EQ(Saw("Non-Local Images Selected"), c.answer != 0);
        std::vector<std::string> files;
        for (INT_PTR i = 0; i < Page().GetLocalFiles().GetSize(); ++i)
            files.push_back(Page().GetLocalFiles()[i].GetString());
        std::sort(files.begin(), files.end());
        // Compared as a whole, so files left over from the case before would be noticed as well.
        EXPECT_EQ(files, c.files);
        for (const std::string& file : files)
            EXPECT_TRUE(fs::exists(file)) << file;
        // One patient even after No, where the list of files is empty; none after Cancel.
        EXPECT_EQ(Page().GetLocalFilePatients().GetCount(), c.collected ? 1 : 0);
    }
    EXPECT_TRUE(theImageDatabase.FindImage(SopOf(s_files->files[4]).c_str(), nullptr));
    // The pulled copy is the server's image.
    const CommandResult dump = RunCommand({"dcmdump", "+P", "0008,0018", pulled});
    EXPECT_EQ(dump.exitCode, 0) << dump.output;
    EXPECT_NE(dump.output.find(SopOf(s_files->files[4])), std::string::npos) << dump.output;
}

// View records "Open Patient Image" once per patient of the images shown,
// with that patient, on the audit trail server.
TEST_F(QueryPageTest, ViewRecordsOneOpenPatientImageEventPerPatient)
{
    QM_REQUIRE_PEER(Ready(), "dcmqrscp, storescu, findscu, dcmdump and pydicom");
    TempFolder cache{"qm-query-audit"};
    AuditPeer audit(cache.path().string());
    ASSERT_GT(audit.Port(), 0) << audit.Output();
    // Connected before View is pressed, so that the events have somewhere to go.
    ASSERT_TRUE(audit.Connect()) << audit.Output();
    SelectLocalDatabase();
    for (const fs::path& file : s_files->leeStudy)
        AddLocalCopy(file);
    AddLocalCopy(s_files->files[5]);  // LEEDS^KAY
    // "Automatically wildcard end of patient names": LEE finds LEEDS too.
    theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_autoWildcards = 2; });
    QueryLastName("LEE");
    const std::vector<HTREEITEM> patients = Children(TVI_ROOT);
    // Both patients have to be there, since the two clicks below use them by index.
    ASSERT_EQ(patients.size(), 2u);
    ClickRow(patients[0]);
    ClickRow(patients[1], Qt::ControlModifier);
    // Replies for questions that may come up; the hook takes one just when a box is shown, so
    // unused ones do no harm.
    answers = {IDYES, IDYES};
    Press(Page().GetViewButton());
    ASSERT_EQ(dialog->GetCurrentPageId(), CPageViewImages::IDD);
    EXPECT_EQ(dialog->GetCurrentImages().GetCount(), 5);
    // The events reach the peer asynchronously. The wait ends at two or more and the exact number
    // is checked afterwards, so a surplus event already received is noticed.
    ASSERT_TRUE(RunUntil([&] { return audit.PacketsOfType(1).size() >= 2; }, 30000)) << audit.Output();
    const std::vector<std::string> events = audit.PacketsOfType(1);
    // Five images but two patients, so two events: one for each patient and not for each image.
    ASSERT_EQ(events.size(), 2u) << audit.Output();
    std::vector<std::string> names;
    for (const std::string& event : events) {
        names.push_back(PacketField(event, "patient_name"));
        EXPECT_NE(PacketField(event, "text").find("Images viewed"), std::string::npos) << event;
    }
    // "LEEDS^KAY" comes before "LEE^ANN" here: the fourth characters are compared, and "D" has a
    // lower code than "^".
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"LEEDS^KAY", "LEE^ANN"}));
}

// With a layout organizer, "Group Images" gives the single-frame images of
// each series one grouped stamp that tells its series, newest series first,
// and a double click on a grouped stamp opens the whole study.
TEST_F(QueryPageTest, GroupedStampsShowOneStampPerSeriesAndOpenTheirStudy)
{
    QM_REQUIRE_PEER(Ready(), "dcmqrscp, storescu, findscu, dcmdump and pydicom");
    // Grouping needs an organizer, which the page gets from this factory. It is installed before
    // the page is created, and TearDown puts an empty one back.
    qm::printing::LayoutFactory factory;
    factory.newOrganizer = [] { return std::make_unique<COLPLayoutOrganizer>(); };
    factory.newView = [] { return std::make_unique<COLPLayoutView>(); };
    qm::printing::InstallLayoutFactory(factory);
    for (const fs::path& file : s_files->leeStudy)
        AddLocalCopy(file);
    SelectLocalDatabase();
    QueryLastName("LEE");
    // Checks the precondition first: without grouping the button below would not be offered.
    ASSERT_TRUE(Page().CanGroupStamps());
    Press(Page().GetShowStampsButton());
    ASSERT_TRUE(Page().GetGroupButton().IsWindowVisible());
    CString caption;
    Page().GetGroupButton().GetWindowText(caption);
    EXPECT_EQ(Text(caption), "Group Images");
    HTREEITEM patient = PatientRow("ID-LEE");
    ASSERT_NE(patient, nullptr);
    Page().GetResults().Expand(patient, FALSE);
    SettleQuery();
    HTREEITEM study = StudyRow(patient, kLeeStudy);
    ASSERT_NE(study, nullptr);
    ClickRow(study);
    COIPThumbnailCtrl& stamps = Page().GetStamps();
    EXPECT_EQ(stamps.GetEntryCount(), 4) << "one stamp per image";

    Press(Page().GetGroupButton());
    // The caption names what the next press does, so it changes together with the stamps.
    Page().GetGroupButton().GetWindowText(caption);
    EXPECT_EQ(Text(caption), "Ungroup Images");
    // Four images in two series become two stamps.
    ASSERT_EQ(stamps.GetEntryCount(), 2) << "one grouped stamp per series";
    COLPLayoutOrganizer* groups = Page().GetStampGroups();
    ASSERT_NE(groups, nullptr);
    ASSERT_EQ(groups->GetEntryCount(), 2);
    for (int i = 0; i < stamps.GetEntryCount(); ++i) {
        // Set to -1 so that a key the call did not fill in is noticed.
        int32_t key1 = -1, key2 = -1;
        stamps.GetEntryKeys(i, -1, -1, &key1, &key2);
        EXPECT_EQ(key2, 1) << i;
        // For a grouped stamp the first key is the position of its group in the organizer.
        COLPLayoutOrganizerEntry* entry = groups->GetEntryAt(key1);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->Tracker.GetTotalImageCount(), 2) << "two images in each series";
        EXPECT_NE(std::string(entry->Description).find("Modality: "), std::string::npos) << entry->Description;
        EXPECT_EQ(Text(Page().StampStudyUid(i)), kLeeStudy);
    }
    EXPECT_GE(groups->GetEntryAt(0)->Date, groups->GetEntryAt(1)->Date) << "newest series first";

    // A double click on a grouped stamp opens its whole study.
    stamps.EnsureVisible(1);
    // The cell is looked up after the entry was brought into view and the cells were assigned; a
    // cell found earlier could show another entry by now.
    stamps.AssignEntriesToCells();
    int cell = -1;
    ASSERT_TRUE(stamps.FindCell(1, &cell));
    CRect rect;
    stamps.GetCell(cell)->GetClientRect(&rect);
    DoubleClick(*stamps.GetCell(cell), rect.CenterPoint());
    SettleQuery();
    ASSERT_EQ(dialog->GetCurrentPageId(), CPageViewImages::IDD);
    // All four images, although the clicked stamp stands for two: the study is opened, not the
    // series.
    EXPECT_EQ(dialog->GetCurrentImages().GetCount(), 4);
    qm::pages::SetQueryStampsGrouped(FALSE);
}

// A result missing the UID of its level (an empty UID reads as "any") opens
// and collects nothing, where the same result with its UIDs finds its images.
TEST_F(QueryPageTest, AResultMissingTheUidOfItsLevelRetrievesAndCollectsNothing)
{
    QM_REQUIRE_PEER(Ready(), "dcmqrscp, storescu, findscu, dcmdump and pydicom");
    for (const fs::path& file : s_files->leeStudy)
        AddLocalCopy(file);
    // With this fifth image in the database an empty study UID read as "any" would find five
    // images, which differs from the expected counts.
    AddLocalCopy(s_files->files[4]);  // another study of the same patient
    SelectLocalDatabase();
    Show();
    Ko::Dicom::Dataset first{Ko::Path(s_files->leeStudy[0].c_str())};
    const std::string series = GetDicomString(first, 0x0020000E).GetString();
    const std::string sop = GetDicomString(first, 0x00080018).GetString();
    // Each level appears with its UIDs and with one of them empty. The complete ones give 4, 2 and
    // 1 images and show that the retrieval works; the others must give 0.
    struct Case {
        const char* what;
        uint32_t kind;
        std::string study, series, sop;
        INT_PTR images;
    } const cases[] = {
        {"study", CKoDicomQueryRetrieveResults_BaseEntry::kStudyKind, kLeeStudy, "", "", 4},
        {"study without its UID", CKoDicomQueryRetrieveResults_BaseEntry::kStudyKind, "", "", "", 0},
        {"series", CKoDicomQueryRetrieveResults_BaseEntry::kSeriesKind, kLeeStudy, series, "", 2},
        {"series without its UID", CKoDicomQueryRetrieveResults_BaseEntry::kSeriesKind, kLeeStudy, "", "", 0},
        {"series without its study's", CKoDicomQueryRetrieveResults_BaseEntry::kSeriesKind, "", series, "", 0},
        {"image", CKoDicomQueryRetrieveResults_BaseEntry::kImageKind, kLeeStudy, series, sop, 1},
        {"image without its UID", CKoDicomQueryRetrieveResults_BaseEntry::kImageKind, kLeeStudy, series, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CKoDicomQueryRetrieveResults_BaseEntry> result;
        // Each kind has its own class, and a study entry is given just its study UID. Lower levels
        // also carry the UIDs of the levels above them.
        if (c.kind == CKoDicomQueryRetrieveResults_BaseEntry::kStudyKind) {
            auto study = std::make_unique<CKoDicomQueryRetrieveResults_StudyEntry>();
            study->m_studyUid = c.study.c_str();
            result = std::move(study);
        } else if (c.kind == CKoDicomQueryRetrieveResults_BaseEntry::kSeriesKind) {
            auto entry = std::make_unique<CKoDicomQueryRetrieveResults_SeriesEntry>();
            entry->m_studyUid = c.study.c_str();
            entry->m_seriesUid = c.series.c_str();
            result = std::move(entry);
        } else {
            auto image = std::make_unique<CKoDicomQueryRetrieveResults_ImageEntry>();
            image->m_studyUid = c.study.c_str();
            image->m_seriesUid = c.series.c_str();
            image->m_sopInstanceUid = c.sop.c_str();
            result = std::move(image);
        }
        // An empty dataset, so that the UIDs set above are the ones the page has to go by.
        result->m_dataset = Ko::Dicom::Dataset();
        result->AddServer(1, "<Local Database>", "");
        CKoDicomImageWrapperList retrieved;
        Page().RetrieveEntry(result.get(), retrieved, FALSE);
        EXPECT_EQ(retrieved.GetCount(), c.images);
        // Emptied before the second half of the check, which goes through the page's own list and
        // not this one.
        retrieved.DeleteAll();
        // The page's list keeps growing from case to case, so the number added is compared and not
        // the total.
        const INT_PTR before = Page().GetLocalFiles().GetSize();
        Page().CollectLocalFiles(result.get(), FALSE);
        EXPECT_EQ(Page().GetLocalFiles().GetSize() - before, c.images);
    }
}

// The data correction icon over the local files of the selected study: the
// real edit dialog typed into, the files read back by dcmdump, the rows
// marked; a selection with no local file gets the warning and no dialog.
TEST_F(QueryPageTest, DataCorrectionEditsTheLocalFilesOfTheSelectionAndMarksTheRows)
{
    QM_REQUIRE_PEER(Ready(), "dcmqrscp, storescu, findscu, dcmdump and pydicom");
    theConfiguration.Change([](CProgramConfigurationFields& f) {
        // Makes the correction icon visible; the next option lets it be used without asking for a
        // permission.
        f.m_displayDataCorrection = 1;
        f.m_dataCorrectionNeedsPermission = 0;
        f.m_worklistManualEntryFields = 0;
    });
    AddArchive();
    SelectLocalDatabase();
    for (const fs::path& file : s_files->leeStudy)
        AddLocalCopy(file);
    QueryLastName("LEE");
    ASSERT_TRUE(Page().GetDataCorrectionButton().IsWindowVisible());
    HTREEITEM patient = PatientRow("ID-LEE");
    ASSERT_NE(patient, nullptr);
    Page().GetResults().Expand(patient, FALSE);
    SettleQuery();
    HTREEITEM local = StudyRow(patient, kLeeStudy);
    HTREEITEM remote = StudyRow(patient, kLeeSecondStudy);
    ASSERT_TRUE(local && remote);

    // Only on the server, not pulled: nothing to correct.
    ClickRow(remote);
    // No to the question whether the remote study should be pulled. That leaves no local file, and
    // the warning follows.
    answers = {IDNO};
    Press(Page().GetDataCorrectionButton());
    EXPECT_TRUE(Saw("No Local Images Selected"));

    ClickRow(local);
    // Removes the question and the warning of the first part, so that the later checks see just
    // what the correction itself raised.
    boxes.clear();
    // Stays 0 when the dialog does not open, which the comparison with four below then reports.
    int listed = 0;
    // The first function opens the modal dialog and the second works inside it. Press returns just
    // after the dialog is closed, so the typing cannot simply follow it.
    InDialog<CEditImageInformationDlg>([&] { Press(Page().GetDataCorrectionButton()); },
                                       [&](CEditImageInformationDlg& dialog) {
                                           // Copied out here, because the dialog is gone once OK
                                           // has been clicked.
                                           listed = static_cast<int>(dialog.m_images.GetCount());
                                           CWnd* comments = dialog.GetDlgItem(CEditImageInformationDlg::IDC_STUDY_DESCRIPTION);
                                           ASSERT_NE(comments, nullptr);
                                           ClearAndType(*comments, "Corrected from the query");
                                           ClickButton(*dialog.GetDlgItem(IDOK));
                                       });
    SettleQuery();
    EXPECT_EQ(listed, static_cast<int>(s_files->leeStudy.size()));
    EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(texts);
    for (const fs::path& file : s_files->leeStudy) {
        // Limited to the Study Description. The brackets searched for below enclose the whole
        // value, so a text merely added to the old description would not match.
        const CommandResult dump = RunCommand({"dcmdump", "-q", "+P", "0008,1030", LocalFile(SopOf(file))});
        EXPECT_NE(dump.output.find("[Corrected from the query]"), std::string::npos) << dump.output;
    }
    EXPECT_FALSE(Saw("Unable To Save File"));
    EXPECT_FALSE(Saw("Unable To Update Database Entry"));
    // The corrected row shows this text in place of its first column, as its old cells no longer
    // match the files.
    EXPECT_EQ(Text(Page().GetResults().GetItemText(local, 0)), "<Item Changed>");
    EXPECT_EQ(Page().GetResults().GetFirstSelectedItem(), nullptr) << "nothing stays selected";
    // The server's copy is untouched: the query's other study is not a local file.
    EXPECT_NE(Text(Page().GetResults().GetItemText(remote, 0)), "<Item Changed>");
}

// The burn/export button lists the storage plug-ins; an entry hands the
// selection's local files to the plug-in, which logs them.
TEST_F(QueryPageTest, TheStoragePlugInGetsTheLocalFilesOfTheSelection)
{
    QM_REQUIRE_PEER(Ready(), "dcmqrscp, storescu, findscu, dcmdump and pydicom");
    TempFolder logs{"qm-query-plugin"};
    // Puts the variable back when the test ends, so that later tests do not write to a log in a
    // deleted folder.
    SavedEnvironment environment{"CAPTURE_TEST_LOG"};
    // Set before the plug-in is loaded, so that its log goes to this test's folder from the
    // beginning.
    setenv("CAPTURE_TEST_LOG", (logs.path() / "plugin.log").c_str(), 1);
    // The plug-ins are looked for in the Bin folder under the data root, so one is placed there
    // before the page is shown.
    fs::copy_file(fs::path(CAPTURE_TEST_PLUGIN_DIR) / "StorageA.ISTDLL", root.path() / "Bin" / "StorageA.ISTDLL",
                  fs::copy_options::overwrite_existing);
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_displayStorageAndTransfer = 1; });
    SelectLocalDatabase();
    for (const fs::path& file : s_files->leeStudy)
        AddLocalCopy(file);
    QueryLastName("LEE");
    ASSERT_TRUE(Page().GetBurnExportButton().IsWindowVisible());
    HTREEITEM patient = PatientRow("ID-LEE");
    ASSERT_NE(patient, nullptr);
    // The patient row stands for its studies; here that is one study of four files.
    ClickRow(patient);
    Press(Page().GetBurnExportButton());
    // The press opens a list of its own beside the button instead of a menu, so the menu hook is
    // of no use here.
    COCTRLPGraphicButtonPopup* popup = Page().GetExtensionPopup();
    ASSERT_NE(popup, nullptr);
    COCTRLPGraphicButtonListCtrl* list = popup->GetList();
    ASSERT_TRUE(list && list->IsWindowVisible());
    ASSERT_GE(list->GetCount(), 1);
    // The list assigns the numbers of its entries, so the number of the first one is asked for and
    // not assumed.
    const UINT id = list->GetIdAt(0);
    EXPECT_EQ(Text(list->GetButtonName(id)), "a");
    CRect rect = list->GetEntryScreenRect(0);
    // The rectangle comes in screen coordinates while Click expects a point inside the window.
    list->ScreenToClient(&rect);
    Click(*list, rect.CenterPoint());
    SettleQuery();
    std::vector<std::string> lines;
    std::ifstream log(logs.path() / "plugin.log");
    for (std::string line; std::getline(log, line);)
        lines.push_back(line);
    ASSERT_FALSE(lines.empty());
    // The first line gives the number of files handed over, here "files 4 1".
    EXPECT_EQ(lines[0], "files " + std::to_string(s_files->leeStudy.size()) + " 1");
    // One line with " present" for each file: the plug-in could find the files under the paths it
    // was given.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find(" present") != std::string::npos; }),
              static_cast<long>(s_files->leeStudy.size()));
    // The manager is global and the library lies in this test's folder, so it is unloaded before
    // the folder goes away.
    qm::capture::GetISTDLLManager().UnloadAll();
}

// "Prevent users from manually entering query data when viewing images"
// locks the field pages; "Allow Data Entry" unlocks them at once, or after
// the day's override code (a wrong one is refused).
TEST_F(QueryPageTest, AllowDataEntryUnlocksTheFieldPagesAfterTheOverrideCode)
{
    // The first case shows the page unlocked, without the button. The other two start locked and
    // differ in whether the button asks for a code.
    const struct {
        const char* name;
        int32_t prevent;
        int32_t overrideCode;
    } cases[] = {{"entry allowed", 0, 0}, {"unlocked at once", 1, 0}, {"unlocked by the code", 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        theConfiguration.Change([&](CProgramConfigurationFields& f) {
            f.m_preventManualEntryView = c.prevent;
            f.m_manualEntryNeedsPermission = 0;
            f.m_requireOverrideCode = c.overrideCode;
        });
        // Each case comes to the page afresh, from the start page.
        if (dialog)
            dialog->ShowPage(129);
        Show();
        // Taken after Show, in each round anew, because the page is entered again for every case.
        CWnd& lastName = Demographics().GetLastNameEdit();
        CWnd& allow = Page().GetAllowDataEntryButton();
        // The comparison turns a BOOL into a plain bool; comparing the number itself would fail
        // for a nonzero value other than 1.
        EXPECT_EQ(allow.IsWindowVisible() != FALSE, c.prevent != 0);
        EXPECT_EQ(lastName.IsWindowEnabled() != FALSE, c.prevent == 0);
        // With entry allowed there is nothing to unlock, so the case ends here.
        if (!c.prevent)
            continue;
        if (c.overrideCode) {
            boxes.clear();
            // The override prompt answered with a typed code and OK.
            auto answer = [](const std::string& typed) {
                // Has to be set up before the button is pressed, as Press does not return while
                // the prompt is open. The text is captured by value because the function runs
                // after answer has returned.
                WhenModalDialog<COCTRLPOnTheFlyDialog>([typed](COCTRLPOnTheFlyDialog& prompt) {
                    COCTRLPOnTheFlyDialogControlBASE* edit = prompt.FindControl(1000);
                    COCTRLPOnTheFlyDialogControlBASE* ok = prompt.FindControl(IDOK);
                    if (!edit || !ok) {
                        // The prompt is closed even when its controls are not found; otherwise the
                        // test would hang in the modal dialog.
                        ADD_FAILURE() << "no code field";
                        prompt.EndDialog(IDCANCEL);
                        return;
                    }
                    ClearAndType(*edit->GetWindow(), typed);
                    ClickButton(*ok->GetWindow());
                });
            };
            // The refused code comes first, while the fields are still locked, so that the check
            // after it has a meaning.
            answer("wrong");
            Press(allow);
            EXPECT_TRUE(Saw("Allow data entry"));
            EXPECT_FALSE(lastName.IsWindowEnabled());
            // The installation's constants, in the test's own data root.
            const DWORD constants[4] = {7, 31, 977, 3};
            // Written before the code is computed, so that the test and the program work from the
            // same constants.
            ASSERT_TRUE(OSPWriteInstallationSecret("OverrideCode.key", "override code",
                                                   reinterpret_cast<const BYTE*>(constants), sizeof constants));
            // The code depends on the date, so it is computed for today through the program's own
            // function.
            const COleDateTime today = COleDateTime::GetCurrentTime();
            CString code;
            ASSERT_TRUE(GetOverrideCodeOfDay(today.GetYear(), today.GetMonth(), today.GetDay(), code));
            answer(code.GetString());
            Press(allow);
        } else {
            Press(allow);
        }
        SettleQuery();
        // The fields must open at once, without leaving the page, and the button disappears as it
        // has nothing left to do.
        EXPECT_TRUE(lastName.IsWindowEnabled());
        EXPECT_FALSE(allow.IsWindowVisible());
    }
}

}  // namespace
}  // namespace qm::test
