// What View leaves of the clinic's images when the patient is left and when
// the program closes, driven through the real pages: the query page over the
// local database and a dcmqrscp on 127.0.0.1 as the archive, View, the
// single-image page's labels saved by Go Back, "Forward Selected Images Now"
// to a storescp, Go Back. The copies made only for viewing go; an image the
// clinic had before the View, or one that became the operator's since, stays
// (its file, its entry); the entries are judged against the files by the
// databases' own pydicom reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "annotations/install.h"
#include "imaging_ui/current_tool.h"
#include "imaging_ui/thumbnail_button.h"
#include "import_export/install.h"
#include "import_export_interface/forwarded_image_purge_list.h"
#include "import_export_interface/image_retrieval.h"
#include "pages/page_view_images.h"
#include "pages/retrieved_images_commands.h"
#include "pages/retrieved_images_settings.h"
#include "pages/single_image_commands.h"
#include "pages/single_image_page.h"
#include "peer_support.h"
#include "query_page_fixture.h"
#include "testsupport/dump_to_dicom.h"
#include "testsupport/mouse_events.h"
#include "testsupport/peer.h"
#include "testsupport/peer_process.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

const char* const kPython = "/usr/bin/python3";
const std::string kOtherStudy = "1.2.826.0.1.3680043.10.1234.115.2";
const std::string kLocalStudy = "1.2.826.0.1.3680043.10.1234.115.1";
const std::string kLaterStudy = "1.2.826.0.1.3680043.10.1234.115.3";
constexpr UINT kRectangleTool = 32842;

bool HavePeers()
{
    for (const char* tool : {"dcmqrscp", "storescu", "storescp", "dump2dcm", kPython})
        if (!HavePeer(tool))
            return false;
    return RunCommand({kPython, "-c", "import pydicom"}).exitCode == 0;
}

// A 64 by 64 secondary capture of the patient, big enough to draw a label
// on; `contentDate` is its (0008,0023).
fs::path MakeLocalImage(const fs::path& folder, const std::string& name, const std::string& patientId,
                        const std::string& study, int number, const std::string& contentDate)
{
    std::string pixels;
    for (int i = 0; i < 64 * 64; ++i)
        pixels += (i ? "\\" : "") + std::to_string((i * 7) % 256);
    const std::string sop = study + ".1." + std::to_string(number);
    const std::string dump = "(0008,0005) CS [ISO_IR 100]\n(0008,0008) CS [ORIGINAL\\PRIMARY]\n"
                             "(0008,0016) UI [1.2.840.10008.5.1.4.1.1.7]\n(0008,0018) UI [" + sop + "]\n"
                             "(0008,0020) DA [20251201]\n(0008,0023) DA [" + contentDate + "]\n"
                             "(0008,0033) TM [101500]\n(0008,0060) CS [OT]\n"
                             "(0010,0010) PN [" + name + "]\n(0010,0020) LO [" + patientId + "]\n"
                             "(0020,000d) UI [" + study + "]\n(0020,000e) UI [" + study + ".1]\n"
                             "(0020,0011) IS [1]\n(0020,0013) IS [" + std::to_string(number) + "]\n"
                             "(0028,0002) US 1\n(0028,0004) CS [MONOCHROME2]\n(0028,0010) US 64\n"
                             "(0028,0011) US 64\n(0028,0100) US 8\n(0028,0101) US 8\n(0028,0102) US 7\n"
                             "(0028,0103) US 0\n(7fe0,0010) OB " + pixels + "\n";
    const fs::path file = folder / (patientId + "-" + std::to_string(number) + "-" + contentDate + ".dcm");
    const auto made = DumpToDicom(dump, {"+te", "+l", "32768"}, file);
    EXPECT_EQ(made.exitCode, 0) << made.output;
    return file;
}

std::string SopOf(const fs::path& file)
{
    const Ko::Dicom::Dataset dataset{Ko::Path(file.c_str())};
    return GetDicomString(dataset, 0x00080018).GetString();
}

// The archive: KRM^ANN (P7002) with a study of two images, and a later
// version (Content Date 2026-01-05) of an image KRM^CAL (P7003) keeps
// locally with an earlier one.
struct ArchiveFiles {
    TempFolder folder{"qm-view-clean-up-archive"};
    std::vector<fs::path> other;
    fs::path later;
    std::vector<fs::path> All() const
    {
        std::vector<fs::path> files = other;
        files.push_back(later);
        return files;
    }
    ArchiveFiles()
    {
        for (int i = 1; i <= 2; ++i)
            other.push_back(MakeLocalImage(folder.path(), "KRM^ANN", "P7002", kOtherStudy, i, "20260105"));
        later = MakeLocalImage(folder.path(), "KRM^CAL", "P7003", kLaterStudy, 1, "20260105");
    }
};

class ViewCleanUp : public QueryPageFixture {
protected:
    static void SetUpTestSuite()
    {
        if (!HavePeers())
            return;
        s_files = new ArchiveFiles;
        s_clientPort = FreeLoopbackPort();
        s_archive = new client_test::Archive(s_files->All(), {{"QMTEST", s_clientPort}});
    }
    static void TearDownTestSuite()
    {
        delete s_archive;
        delete s_files;
        s_archive = nullptr;
        s_files = nullptr;
    }
    void SetUp() override
    {
        QueryPageFixture::SetUp();
        qm::import_export::InstallImportExport();
        qm::annotations::InstallAnnotations();
        QM_REQUIRE_PEER(HavePeers() && s_archive && s_archive->Running(),
                        "dcmqrscp, storescu, storescp, dump2dcm and pydicom");
        SelectLocalDatabase();
        CKoDicomServerEntry archive = client_test::ServerAt(s_archive->Port(), "QRSCP", "QMTEST");
        archive.m_name = "Archive";
        archive.m_clientPort = static_cast<uint32_t>(s_clientPort);
        AddServer(archive);
        const auto peer = [&](int p) {
            return std::vector<std::string>{"storescp", "-od", received.path().string(), std::to_string(p)};
        };
        forwarding = StartListener(peer, forwardingPort);
        ASSERT_TRUE(forwarding) << "storescp did not start";
        CKoDicomServerEntry store = client_test::ServerAt(forwardingPort);
        store.m_name = "Forwarder";
        store.m_serverType = CKoDicomServerEntry::DataStorage;
        store.m_forwardingTarget = TRUE;
        ASSERT_TRUE(theDicomServers().Add(store, FALSE, TRUE));
        MakeDialog();
        // Making the dialog reads the per-computer settings: these go in after it.
        theConfiguration.Change([](CProgramConfigurationFields& f) {
            f.m_keepRetrievedImages = 0;
            f.m_addRetrievedToStore = 0;
            f.m_confirmLeavingView = 0;
            f.m_retrievedImagesPageOption = 0;
            f.m_retrievedImagesPageValue = qm::pages::ViewThumbnails;
            f.m_useToolbarStyleViewing = 0;
            f.m_modifiedImageSaving = 1;
            f.m_imageLabelSaving = 2;
            f.m_forwardingInImageMenu = 1;
            f.m_enableImageForwarding = 1;
            f.m_continuouslyForwardImages = 0;
        });
    }
    void TearDown() override
    {
        QueryPageFixture::TearDown();
        InstallImageRetrieval(nullptr);
        InstallForwardedImagePurgeList(nullptr);
        oipCurrentTool.SetTool(kLabelToolSelect);
    }

    // An image imported from a folder, as the clinic's own.
    void Import(const fs::path& file) { ASSERT_TRUE(theImageDatabase.AddImageFromFile(file.c_str())); }
    std::string LocalFile(const std::string& sop) const { return (Database() / "Images" / (sop + ".DIC")).string(); }
    // The image's file and its database entry are both there.
    bool Kept(const std::string& sop)
    {
        return fs::exists(LocalFile(sop)) && theImageDatabase.FindImage(sop.c_str(), nullptr);
    }
    bool Gone(const std::string& sop)
    {
        return !fs::exists(LocalFile(sop)) && !theImageDatabase.FindImage(sop.c_str(), nullptr);
    }
    // The entries of the database file agree with pydicom's reading of the files.
    std::string CompareEntries(const std::vector<std::string>& sops)
    {
        std::vector<std::string> command{kPython, std::string(QM_SOURCE_DIR) + "/main/databases/tests/data/image_entries.py",
                                         "compare", (Database() / "KRMDatabase.KRMDB").string()};
        for (const std::string& sop : sops)
            command.push_back(LocalFile(sop));
        return RunCommand(command).output;
    }

    void QueryPatients()
    {
        Show();
        Type(Demographics().GetLastNameEdit(), "KRM");
        Press(Page().GetQueryButton());
    }
    HTREEITEM PatientRow(const std::string& id)
    {
        for (HTREEITEM row : Children(TVI_ROOT))
            if (std::string(Page().GetResults().GetItemText(row, 0).GetString()) == id)
                return row;
        return nullptr;
    }
    // View of the patient's first study, from the result list as it stands.
    void ViewStudyOf(const std::string& patientId)
    {
        HTREEITEM patient = PatientRow(patientId);
        ASSERT_NE(patient, nullptr) << patientId << ::testing::PrintToString(texts);
        Page().GetResults().Expand(patient, FALSE);
        SettleQuery();
        const std::vector<HTREEITEM> studies = Children(patient);
        ASSERT_FALSE(studies.empty()) << patientId;
        ClickRow(studies.front());
        Press(Page().GetViewButton());
        ASSERT_EQ(dialog->GetCurrentPageId(), CPageViewImages::IDD) << ::testing::PrintToString(texts);
    }
    CPageViewImages& Images() { return *dynamic_cast<CPageViewImages*>(dialog->GetSheet().GetActivePage()); }
    CPageViewImage& Single() { return *dynamic_cast<CPageViewImage*>(dialog->GetSheet().GetActivePage()); }
    std::vector<std::string> ShownSops()
    {
        std::vector<std::string> sops;
        CKoDicomImageWrapperList& list = dialog->GetCurrentImages();
        for (INT_PTR i = 0; i < list.GetCount(); ++i)
            sops.push_back(GetDicomString(*list[i], 0x00080018).GetString());
        return sops;
    }
    // The thumbnail of the image at index, clicked once or twice.
    void ClickThumbnail(CPageViewImages& page, int index, bool twice)
    {
        COIPThumbnailCtrl& strip = page.GetThumbnails();
        const int entry = strip.FindEntry(index, 0);
        ASSERT_GE(entry, 0);
        strip.EnsureVisible(entry);
        strip.AssignEntriesToCells();
        int cell = -1;
        ASSERT_TRUE(strip.FindCell(entry, &cell));
        CRect rect;
        strip.GetCell(cell)->GetClientRect(&rect);
        if (twice)
            DoubleClick(*strip.GetCell(cell), rect.CenterPoint());
        else
            Click(*strip.GetCell(cell), rect.CenterPoint());
        SettleQuery();
    }
    void ClickCommand(COCTRLPGraphicButtonListCtrl& list, UINT id)
    {
        int index = -1;
        for (int i = 0; i < list.GetCount(); ++i)
            if (list.GetIdAt(i) == id)
                index = i;
        ASSERT_GE(index, 0) << "command " << id;
        CRect rect = list.GetEntryScreenRect(index);
        list.ScreenToClient(&rect);
        Click(list, rect.CenterPoint());
        SettleQuery();
    }
    void ClickWindow(CWnd& window)
    {
        CRect rect;
        window.GetClientRect(&rect);
        Click(window, rect.CenterPoint());
        SettleQuery();
    }
    // The shown image opened by a double click, a rectangle drawn on it, and
    // Go Back saving the labels.
    void SaveALabelOn(int index)
    {
        ASSERT_EQ(dialog->GetCurrentPageId(), CPageViewImages::IDD);
        ASSERT_NO_FATAL_FAILURE(ClickThumbnail(Images(), index, true));
        ASSERT_EQ(dialog->GetCurrentPageId(), CPageViewImage::IDD);
        CPageViewImage& page = Single();
        ASSERT_NO_FATAL_FAILURE(ClickCommand(page.GetCommands(), qm::pages::kSingleLabels));
        COCTRLPGraphicButtonListCtrl* labels = page.GetCommands().GetSubList(qm::pages::kSingleLabels);
        ASSERT_NE(labels, nullptr);
        ASSERT_NO_FATAL_FAILURE(ClickCommand(*labels, kRectangleTool));
        CLabelViewerControl& viewer = page.GetViewer();
        Drag(viewer, viewer.ImageToClient(8, 6), viewer.ImageToClient(40, 30));
        SettleQuery();
        ASSERT_NE(page.GetLabelManager(), nullptr);
        ASSERT_EQ(page.GetLabelManager()->GetCount(), 1) << "the drag drew a rectangle";
        answers = {IDYES};
        ClickWindow(page.GetGoBack());
        ASSERT_EQ(dialog->GetCurrentPageId(), CPageViewImages::IDD);
        ASSERT_TRUE(Saw("The Image Was Modified")) << ::testing::PrintToString(boxes);
    }
    // The selected images forwarded at once (all of them after Yes when none is).
    void ForwardNow(CPageViewImages& page)
    {
        ASSERT_NO_FATAL_FAILURE(ClickCommand(page.GetCommands(), qm::pages::kCommandImageOperations));
        COCTRLPGraphicButtonListCtrl* operations = page.GetCommands().GetSubList(qm::pages::kCommandImageOperations);
        ASSERT_NE(operations, nullptr);
        answers = {IDYES};
        ASSERT_NO_FATAL_FAILURE(ClickCommand(*operations, qm::pages::kCommandForwardNow));
    }
    void GoBack()
    {
        ASSERT_EQ(dialog->GetCurrentPageId(), CPageViewImages::IDD);
        Press(Images().GetLeaveButton());
        ASSERT_EQ(dialog->GetCurrentPageId(), CPageViewQuery::IDD);
    }
    // The program closes: the main dialog's teardown.
    void Close()
    {
        dialog->DestroyWindow();
        dialog.reset();
    }
    bool Arrived(const std::string& sop)
    {
        return RunUntil(
            [&] {
                for (const auto& entry : fs::directory_iterator(received.path()))
                    if (SopOf(entry.path()) == sop)
                        return true;
                return false;
            },
            5000);
    }

    TempFolder local{"qm-view-clean-up-local"};
    TempFolder received{"qm-view-clean-up-received"};
    std::unique_ptr<PeerProcess> forwarding;
    int forwardingPort = 0;

    static ArchiveFiles* s_files;
    static client_test::Archive* s_archive;
    static int s_clientPort;
};

ArchiveFiles* ViewCleanUp::s_files = nullptr;
client_test::Archive* ViewCleanUp::s_archive = nullptr;
int ViewCleanUp::s_clientPort = 0;

// An image imported with a Content Date of an earlier day, its labels saved
// after a View, and the study viewed again from the same result list: the
// clinic's image outlives both Go Backs and the program's close.
TEST_F(ViewCleanUp, AnImportedImageWithSavedLabelsOutlivesASecondView)
{
    const fs::path file = MakeLocalImage(local.path(), "KRM^BOB", "P7001", kLocalStudy, 1, "20251201");
    ASSERT_NO_FATAL_FAILURE(Import(file));
    const std::string sop = SopOf(file);
    QueryPatients();
    ASSERT_NO_FATAL_FAILURE(ViewStudyOf("P7001"));
    ASSERT_EQ(ShownSops(), std::vector<std::string>{sop});
    ASSERT_NO_FATAL_FAILURE(SaveALabelOn(0));
    ASSERT_NO_FATAL_FAILURE(GoBack());
    EXPECT_TRUE(Kept(sop));

    ASSERT_NO_FATAL_FAILURE(ViewStudyOf("P7001"));
    ASSERT_NO_FATAL_FAILURE(GoBack());
    EXPECT_TRUE(Kept(sop)) << "the second Go Back";
    Close();
    EXPECT_TRUE(Kept(sop)) << "the program's close";
}

// The newcomer's sitting: a patient with saved labels, another patient's
// study viewed from the archive and left, the first patient's image
// forwarded from the same result list, Go Back twice. The clinic's image is
// kept, the copies made to view the other study are not.
TEST_F(ViewCleanUp, TheNewcomersSittingKeepsTheLocalImageAndDropsTheViewingCopies)
{
    const fs::path file = MakeLocalImage(local.path(), "KRM^BOB", "P7001", kLocalStudy, 1, "20251201");
    ASSERT_NO_FATAL_FAILURE(Import(file));
    const std::string sop = SopOf(file);
    QueryPatients();
    ASSERT_NO_FATAL_FAILURE(ViewStudyOf("P7001"));
    ASSERT_NO_FATAL_FAILURE(SaveALabelOn(0));
    ASSERT_NO_FATAL_FAILURE(GoBack());

    ASSERT_NO_FATAL_FAILURE(ViewStudyOf("P7002"));
    const std::vector<std::string> copies = ShownSops();
    ASSERT_EQ(copies.size(), 2u);
    for (const std::string& copy : copies)
        EXPECT_TRUE(Kept(copy)) << "a local copy to view " << copy;
    ASSERT_NO_FATAL_FAILURE(GoBack());
    for (const std::string& copy : copies)
        EXPECT_TRUE(Gone(copy)) << copy;

    ASSERT_NO_FATAL_FAILURE(ViewStudyOf("P7001"));
    CPageViewImages& page = Images();
    ASSERT_NO_FATAL_FAILURE(ClickThumbnail(page, 0, false));
    ASSERT_NO_FATAL_FAILURE(ForwardNow(page));
    EXPECT_TRUE(Arrived(sop)) << forwarding->Output();
    ASSERT_NO_FATAL_FAILURE(GoBack());
    Press(Page().GetGoBackButton());
    EXPECT_TRUE(Kept(sop));
    std::vector<_KRMPatientRecord> patients;
    EXPECT_EQ(thePatientsDatabase.FindByIdPrefix("P7001", patients), 1) << "the patient record";
    Close();
    EXPECT_TRUE(Kept(sop)) << "the program's close";
    for (const std::string& copy : copies)
        EXPECT_TRUE(Gone(copy)) << copy;
}

// The label save writes the file and its entry: every field of the entry is
// what the rewritten file says, its new Content Date included.
TEST_F(ViewCleanUp, SavingLabelsBringsTheEntryUpToDateWithTheFile)
{
    const fs::path file = MakeLocalImage(local.path(), "KRM^BOB", "P7001", kLocalStudy, 1, "20251201");
    ASSERT_NO_FATAL_FAILURE(Import(file));
    const std::string sop = SopOf(file);
    EXPECT_EQ(CompareEntries({sop}), "ok 1\n");
    QueryPatients();
    ASSERT_NO_FATAL_FAILURE(ViewStudyOf("P7001"));
    ASSERT_NO_FATAL_FAILURE(SaveALabelOn(0));
    const Ko::Dicom::Dataset saved{Ko::Path(LocalFile(sop).c_str())};
    EXPECT_NE(std::string(GetDicomString(saved, 0x00080023).GetString()), "20251201") << "the save dated the file";
    EXPECT_EQ(CompareEntries({sop}), "ok 1\n");
}

// An image the clinic had before the View and that the archive holds in a
// later version is stored again, as the later one, and still kept when the
// patient is left and the program closes.
TEST_F(ViewCleanUp, ALocalImageStoredAgainFromTheArchiveIsNeverTemporary)
{
    const fs::path earlier = MakeLocalImage(local.path(), "KRM^CAL", "P7003", kLaterStudy, 1, "20251201");
    ASSERT_NO_FATAL_FAILURE(Import(earlier));
    const std::string sop = SopOf(earlier);
    // "Always retrieve images from DICOM server if available".
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_databasePageOption = 1; });
    QueryPatients();
    ASSERT_NO_FATAL_FAILURE(ViewStudyOf("P7003"));
    const Ko::Dicom::Dataset stored{Ko::Path(LocalFile(sop).c_str())};
    EXPECT_EQ(std::string(GetDicomString(stored, 0x00080023).GetString()), "20260105") << "stored again";
    ASSERT_NO_FATAL_FAILURE(GoBack());
    EXPECT_TRUE(Kept(sop));
    Close();
    EXPECT_TRUE(Kept(sop));
}

// Of two copies made to view a study, the one forwarded becomes the
// operator's and stays; the other, only viewed, goes with the patient.
TEST_F(ViewCleanUp, AForwardedViewingCopyStaysAndTheOnlyViewedOneGoes)
{
    QueryPatients();
    ASSERT_NO_FATAL_FAILURE(ViewStudyOf("P7002"));
    CPageViewImages& page = Images();
    const std::vector<std::string> copies = ShownSops();
    ASSERT_EQ(copies.size(), 2u);
    ASSERT_NO_FATAL_FAILURE(ClickThumbnail(page, 0, false));
    ASSERT_NO_FATAL_FAILURE(ForwardNow(page));
    ASSERT_TRUE(Arrived(copies[0])) << forwarding->Output();
    ASSERT_NO_FATAL_FAILURE(GoBack());
    EXPECT_TRUE(Kept(copies[0])) << "forwarded";
    EXPECT_TRUE(Gone(copies[1])) << "only viewed";
    Close();
    EXPECT_TRUE(Kept(copies[0])) << "forwarded, after the close";
}

// A copy made to view a study whose labels the operator saves is the
// operator's from then on.
TEST_F(ViewCleanUp, AViewingCopyWithSavedLabelsStays)
{
    QueryPatients();
    ASSERT_NO_FATAL_FAILURE(ViewStudyOf("P7002"));
    const std::vector<std::string> copies = ShownSops();
    ASSERT_EQ(copies.size(), 2u);
    ASSERT_NO_FATAL_FAILURE(SaveALabelOn(1));
    ASSERT_NO_FATAL_FAILURE(GoBack());
    EXPECT_TRUE(Kept(copies[1])) << "labels saved";
    EXPECT_TRUE(Gone(copies[0])) << "only viewed";
    EXPECT_EQ(CompareEntries({copies[1]}), "ok 1\n");
}

// A copy made to view a study that the clinic stores itself meanwhile (the
// same file imported from a folder while the study is shown) is the
// clinic's image from then on; the other copy, untouched, goes.
TEST_F(ViewCleanUp, AViewingCopyStoredAgainMeanwhileStays)
{
    QueryPatients();
    ASSERT_NO_FATAL_FAILURE(ViewStudyOf("P7002"));
    const std::vector<std::string> copies = ShownSops();
    ASSERT_EQ(copies.size(), 2u);
    const std::string imported = SopOf(s_files->other[0]);
    const std::string untouched = copies[0] == imported ? copies[1] : copies[0];
    ASSERT_NO_FATAL_FAILURE(Import(s_files->other[0]));
    ASSERT_NO_FATAL_FAILURE(GoBack());
    EXPECT_TRUE(Kept(imported)) << "stored again";
    EXPECT_TRUE(Gone(untouched)) << "only viewed";
}

}  // namespace
}  // namespace qm::test
