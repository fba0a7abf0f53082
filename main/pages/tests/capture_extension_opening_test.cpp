// Opening an image the capture extensions work on, by a double click on its
// thumbnail: an image with embedded files goes to the loaded test plug-in
// its embedded file is named after, a CT volume to the plug-in the CT
// settings name (forced, without embedded files of its own). The plug-in
// writes Image Comments; answered Yes the stored file holds them (pydicom),
// the image is queued and event 26 reaches the Python audit listener;
// answered No nothing is written or recorded.
#include <gtest/gtest.h>

#include "capture/ixdll_manager.h"
#include "capture_plugins.h"
#include "imaging_ui/thumbnail_button.h"
#include "page_test_files.h"
#include "saving_world.h"
#include "testsupport/peer.h"
#include "viewing_peers.h"

namespace qm::test {
namespace {

const std::string kCtScript = std::string(QM_CAPTURE_TEST_DATA_DIR) + "/ct_images.py";

std::string CommentsOf(const fs::path& file)
{
    const CommandResult read = RunCommand({SystemPython(), kCtScript, "read", file.string()});
    const size_t at = read.output.find("ImageComments=");
    if (read.exitCode != 0 || at == std::string::npos)
        return "<" + read.output + ">";
    return read.output.substr(at + 14, read.output.find('\n', at) - at - 14);
}

class CaptureExtensionOpening : public SavingWorld {
protected:
    void SetUp() override
    {
        SavingWorld::SetUp();
        QM_REQUIRE_PEER(HavePeer("python3") && RunCommand({SystemPython(), "-c", "import pydicom"}).exitCode == 0,
                        "python3-pydicom");
        setenv("CAPTURE_TEST_CT_CHANGE", "1", 1);
        InstallCapturePlugIns(root.path(), {"SensorA", "SensorB"});
        theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_showGhostedAndRetakes = (TRUE) ? 1 : 0; });
        ASSERT_NO_FATAL_FAILURE(MakeDialog());
    }
    void TearDown() override
    {
        qm::capture::GetIXDLLManager().UnloadAll();
        SavingWorld::TearDown();
    }
    // A CT slice written by pydicom with embedded files of those names,
    // stored in the image database and opened from there.
    CKoDicomImageWrapper* OpenStoredCt(const std::string& uid, const std::vector<std::string>& embedded)
    {
        const fs::path written = data / (uid + ".dcm");
        std::vector<std::string> argv{SystemPython(), kCtScript, "write", written.string(), uid};
        argv.insert(argv.end(), embedded.begin(), embedded.end());
        const CommandResult made = RunCommand(argv);
        EXPECT_EQ(made.exitCode, 0) << made.output;
        EXPECT_TRUE(theImageDatabase.AddImageFromFile(written.c_str()));
        stored = CKRMDatabase::GetImageFilePath(theImageDatabase.GetLocalImages(), uid.c_str()).GetString();
        EXPECT_TRUE(fs::exists(stored)) << uid;
        return Images().AddFromFile(stored.c_str());
    }
    void DoubleClickImage(CPageViewImages& page, const CKoDicomImageWrapper* wrapper)
    {
        COIPThumbnailCtrl& strip = page.GetThumbnails();
        int index = -1;
        for (int i = 0; i < strip.GetEntryCount(); ++i) {
            int32_t key1 = -1, key2 = 0;
            strip.GetEntryKeys(i, -1, 0, &key1, &key2);
            if (key1 >= 0 && key1 < Images().GetCount() && Images()[key1] == wrapper)
                index = i;
        }
        ASSERT_GE(index, 0);
        strip.EnsureVisible(index);
        strip.AssignEntriesToCells();
        int cell = -1;
        ASSERT_TRUE(strip.FindCell(index, &cell));
        CRect rect;
        strip.GetCell(cell)->GetClientRect(&rect);
        DoubleClick(*strip.GetCell(cell), rect.CenterPoint());
        Settle();
    }
    // The uids of the image modification events received, after a marker
    // event proved that everything recorded before it was sent.
    std::vector<std::string> ModifiedEvents(AuditPeer& audit)
    {
        theAuditTrail.RecordMessage(99, "marker");
        const size_t markers = ++m_markers;
        EXPECT_TRUE(RunUntil([&] { return audit.PacketsOfType(99).size() >= markers; }, 30000)) << audit.Output();
        std::vector<std::string> texts;
        for (const std::string& json : audit.PacketsOfType(26))
            texts.push_back(PacketField(json, "text"));
        return texts;
    }

    SavedEnvironment change{"CAPTURE_TEST_CT_CHANGE"};
    std::string stored;

private:
    size_t m_markers = 0;
};

TEST_F(CaptureExtensionOpening, TheExtensionOfTheEmbeddedFileChangesTheImageAndYesSavesIt)
{
    AuditPeer audit(data.path().string());
    ASSERT_TRUE(audit.Connect()) << audit.Output();
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_ctImageOption = 0; });
    // The second name is that of a loaded plug-in: the first one unknown is passed over.
    CKoDicomImageWrapper* image = OpenStoredCt("1.2.826.0.1.3680043.10.511.1", {"NOT-LOADED", "sensor-b"});
    ASSERT_NE(image, nullptr);
    CPageViewImages& page = Show(TRUE);
    const std::string before = CommentsOf(stored);

    answers = {IDNO};
    ASSERT_NO_FATAL_FAILURE(DoubleClickImage(page, image));
    EXPECT_TRUE(Saw("The Image Was Modified: You applied one or more changes to this image."));
    // Kept in memory only: the file, the queue and the audit trail are untouched.
    EXPECT_EQ(GetDicomString(*image, 0x00204000), "Processed by SENSOR-B");
    EXPECT_EQ(CommentsOf(stored), before);
    EXPECT_TRUE(Queue().empty());
    EXPECT_TRUE(ModifiedEvents(audit).empty());
    EXPECT_EQ(dialog->GetCurrentPageId(), CPageViewImages::IDD) << "an extension's image stays on the page";

    // Queued for every storage server once the image is written.
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_autoAddToStore = 1; });
    answers = {IDYES};
    texts.clear();
    ASSERT_NO_FATAL_FAILURE(DoubleClickImage(page, image));
    ASSERT_TRUE(Saw("The Image Was Modified: "));
    EXPECT_EQ(CommentsOf(stored), "Processed by SENSOR-B");
    const std::vector<std::pair<std::string, std::string>> queued = Queue();
    EXPECT_FALSE(queued.empty());
    for (const auto& entry : queued)
        EXPECT_EQ(entry.first, "1.2.826.0.1.3680043.10.511.1");
    EXPECT_EQ(ModifiedEvents(audit),
              std::vector<std::string>{"1.2.826.0.1.3680043.10.511.1; Save modified image"});
    EXPECT_EQ(dialog->GetCurrentPageId(), CPageViewImages::IDD);
}

TEST_F(CaptureExtensionOpening, CtDisplayThreeHandsTheVolumeToTheConfiguredExtension)
{
    const struct {
        const char* extension;
        const char* expectedBox;
        const char* comments;  // in the stored file afterwards
    } cases[] = {
        {"Missing.IXDLL",
         "View CT Volume Via IXDLL: Error!  The specified IXDLL 'Missing.IXDLL' that is to be used to view CTs is "
         "not available.  Please check your CT settings under the 'Image Handling' preferences.",
         ""},
        // Names compare ignoring case; the volume has no embedded file of that plug-in.
        {"sensora.ixdll", "The Image Was Modified: ", "Processed by SENSOR-A"},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        Images().DeleteAll();
        theConfiguration.Change([&](CProgramConfigurationFields& f) {
            f.m_ctImageOption = 3;
            f.m_ctCapturePlugin = c.extension;
        });
        CKoDicomImageWrapper* volume = OpenStoredCt("1.2.826.0.1.3680043.10.511.2" + std::to_string(++row), {});
        ASSERT_NE(volume, nullptr);
        CPageViewImages& page = Show(TRUE);
        texts.clear();
        answers = {IDYES};
        ASSERT_NO_FATAL_FAILURE(DoubleClickImage(page, volume));
        EXPECT_TRUE(Saw(c.expectedBox)) << ::testing::PrintToString(texts);
        EXPECT_EQ(CommentsOf(stored), c.comments);
        EXPECT_EQ(dialog->GetCurrentPageId(), CPageViewImages::IDD);
    }
}

TEST_F(CaptureExtensionOpening, OnlyRetrievedImagesNeedTheRightToSaveModifiedImages)
{
    // "tech" may export images but not save modified ones.
    CopyPermissionUsers users;
    ASSERT_TRUE(users.opened);
    ASSERT_TRUE(users.LogIn("tech", "Tech#1"));
    theConfiguration.Change([](CProgramConfigurationFields& f) {
        f.m_ctImageOption = 0;
        f.m_modifiedSavingNeedsPermission = 1;
    });
    const struct {
        BOOL retrieved;
        const char* comments;
        bool refused;
    } cases[] = {{TRUE, "", true}, {FALSE, "Processed by SENSOR-A", false}};
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.retrieved ? "retrieved" : "captured");
        Images().DeleteAll();
        CKoDicomImageWrapper* image = OpenStoredCt("1.2.826.0.1.3680043.10.511.3" + std::to_string(++row), {"SENSOR-A"});
        ASSERT_NE(image, nullptr);
        CPageViewImages& page = Show(c.retrieved);
        texts.clear();
        answers = {IDYES};
        ASSERT_NO_FATAL_FAILURE(DoubleClickImage(page, image));
        EXPECT_EQ(Saw("Invalid User ID Provided: "), c.refused);
        EXPECT_EQ(CommentsOf(stored), c.comments);
    }
}

}  // namespace
}  // namespace qm::test
