// Storing the new and modified images of the open list through the real
// import and export services into a scratch image database, with the
// to-store queue, the fall bin and the server definitions of that folder.
#include <gtest/gtest.h>

#include "dicom_client/fall_bin.h"
#include "pages/retrieved_images_commands.h"
#include "saving_world.h"

namespace qm::test {
namespace {

using ModifiedImageSavingTest = SavingWorld;

TEST_F(ModifiedImageSavingTest, AFailedStoreStopsAtThatImageAndKeepsTheRestFlagged)
{
    CKoDicomImageWrapperList images;
    // A UID longer than the database's field is refused by it.
    const std::string refused = "1.2.3.4.5.6.7.8.9.10.11.12.13.14.15.16.17.18.19.20.21.22.23.24.25.26.27";
    // The refused UID stands third, with two images before it and two after it, so the test sees
    // both what was stored earlier and what was never tried. It has 71 characters, where DICOM
    // allows 64.
    const std::vector<std::string> uids = {"1.2.3.1.1.1", "1.2.3.1.1.2", refused, "1.2.3.1.1.4", "1.2.3.1.1.5"};
    for (const std::string& uid : uids)
        images.Add(MakeModified(uid));
    // The warning that no imaging path took it, then "discard?": Yes.
    answers = {IDOK, IDYES};

    EXPECT_FALSE(qm::pages::SaveModifiedImages(images, Saving()));

    EXPECT_EQ(fileDialogs, 1) << "the operator was offered a file and cancelled";
    EXPECT_TRUE(Saw("Unable To Save Images!!!: The acquired images could not be saved!  ")) << ::testing::PrintToString(texts);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const bool saved = i < 2;
        // Storing an image clears its modified flag and gives it a file name. The image that
        // failed and the ones after it keep the flag and stay without a file, so a later save can
        // still find them.
        EXPECT_EQ(images[i]->modified, !saved);
        EXPECT_EQ(images[i]->fileName.IsEmpty(), !saved);
        if (saved) {
            EXPECT_TRUE(fs::exists(images[i]->fileName.GetString()));
            EXPECT_TRUE(theImageDatabase.FindImage(uids[i].c_str(), nullptr));
        }
    }
    EXPECT_FALSE(theImageDatabase.FindImage("1.2.3.1.1.4", nullptr)) << "nothing after the failure is stored";
    // Each stored image is queued once for each of the two servers: 2 images and 2 servers make 4
    // entries, in image order.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {uids[0], "ALPHA"}, {uids[0], "BETA"}, {uids[1], "ALPHA"}, {uids[1], "BETA"}};
    EXPECT_EQ(Queue(), expected);
    EXPECT_EQ(cleared, 0) << "the unsaved flag stays, so leaving asks again";
}

TEST_F(ModifiedImageSavingTest, ForwardingPreventionAndStampsDecideWhatIsQueued)
{
    // Where prevention is off for the term under test, it is on for the other one: the ghosted
    // image with preventGhosted 0 runs with preventRetaken 1. A mix-up of the two settings would
    // therefore change the result.
    struct Case {
        const char* name;
        const char* term;  // set on the image: "", GHOSTED or RETAKEN
        int preventGhosted;
        int preventRetaken;
        bool stamp;
        bool saved;
        bool queued;
    } cases[] = {
        {"normal", "", 1, 1, false, true, true},
        {"ghosted, prevention on", "GHOSTED", 1, 0, false, true, false},
        {"ghosted, prevention off", "GHOSTED", 0, 1, false, true, true},
        {"retaken, prevention on", "RETAKEN", 0, 1, false, true, false},
        {"retaken, prevention off", "RETAKEN", 1, 0, false, true, true},
        {"stamp image", "", 0, 0, true, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theConfiguration.Change([&](CProgramConfigurationFields& f) {
            f.m_preventForwardingGhosted = c.preventGhosted;
            f.m_preventForwardingRetaken = c.preventRetaken;
        });
        // The databases keep their content from one round to the next, so each case needs a UID of
        // its own, from 1.2.3.1.2.1 to 1.2.3.1.2.6.
        const std::string uid = "1.2.3.1.2." + std::to_string(++n);
        CKoDicomImageWrapperList images;
        images.Add(MakeModified(uid));
        // Points at the wrapper held by the list, so the flag checked after the save is the one
        // the save worked on.
        CKoDicomImageWrapper* image = images[0];
        if (*c.term)
            SetImageTypeTerm(*image, c.term);
        if (c.stamp)
            SetStampOrThumbnail(*image, 1);
        // The result is TRUE for the stamp image too: it is skipped, not failed, and keeps its
        // modified flag.
        EXPECT_TRUE(qm::pages::SaveModifiedImages(images, Saving()));
        EXPECT_EQ(theImageDatabase.FindImage(uid.c_str(), nullptr) != FALSE, c.saved);
        EXPECT_EQ(image->modified, !c.saved);
        // Preventing forwarding affects the queue only: a ghosted image is still stored in the
        // database.
        EXPECT_EQ(theToStoreDatabase.IsImageQueued(uid.c_str()) != FALSE, c.queued);
    }
    // Skipping a stamp or holding back an image from the queue is silent, with no message in any
    // of the cases.
    EXPECT_TRUE(texts.empty()) << ::testing::PrintToString(texts);
}

TEST_F(ModifiedImageSavingTest, AServerThatRefusesTheImageIsNamedInOneWarning)
{
    CKoDicomImageWrapperList images;
    images.Add(MakeModified("1.2.3.1.3.1"));
    images.Add(MakeModified("1.2.3.1.3.2"));
    qm::pages::ModifiedImageSaving saving = Saving();
    // ALPHA accepts the images and NOWHERE does not, so each image has one queueing that works and
    // one that fails.
    saving.storageServers = {"ALPHA", "NOWHERE"};

    EXPECT_TRUE(qm::pages::SaveModifiedImages(images, saving)) << "queueing never changes the result";

    // Two failures, one for each image, are gathered into a single message. The assertion also
    // guards the use of texts[0] below.
    ASSERT_EQ(texts.size(), 1u) << ::testing::PrintToString(texts);
    EXPECT_NE(texts[0].find("Unable To Schedule Images To Be Stored"), std::string::npos);
    EXPECT_NE(texts[0].find("1.2.3.1.3.1 -> NOWHERE"), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find("1.2.3.1.3.2 -> NOWHERE"), std::string::npos) << texts[0];
    // The server that took the images must not appear in the warning.
    EXPECT_EQ(texts[0].find("ALPHA"), std::string::npos);
    const std::vector<std::pair<std::string, std::string>> expected = {{"1.2.3.1.3.1", "ALPHA"},
                                                                       {"1.2.3.1.3.2", "ALPHA"}};
    EXPECT_EQ(Queue(), expected);
    // Both images are stored, so the unsaved state is cleared once although part of the queueing
    // failed.
    EXPECT_EQ(cleared, 1);
}

TEST_F(ModifiedImageSavingTest, WithNothingModifiedOnlyAFinishedCaptureIsClosed)
{
    struct Case {
        // Decides the outcome when nothing needs storing: with 0 images there is no capture to
        // close, with 3 the unsaved state is cleared once.
        uint32_t imagesInCapture;
        int cleared;
    } cases[] = {{0, 0}, {3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.imagesInCapture);
        // The counter would otherwise carry over from the previous round.
        cleared = 0;
        OSPGetCaptureSession().SetImagesInCapture(c.imagesInCapture);
        CKoDicomImageWrapperList images;
        images.Add(MakeModified("1.2.3.1.4.1"));
        // The helper returns an image flagged as modified, and taking the flag back leaves the
        // list with nothing to store.
        images[0]->modified = false;
        EXPECT_TRUE(qm::pages::SaveModifiedImages(images, Saving()));
        EXPECT_EQ(cleared, c.cleared);
        EXPECT_FALSE(theImageDatabase.FindImage("1.2.3.1.4.1", nullptr)) << "nothing is written";
        EXPECT_TRUE(Queue().empty());
    }
}

TEST_F(ModifiedImageSavingTest, TheFallbinCopyGoesOnceTheDatabaseHoldsTheImage)
{
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_autoSaveToFallBin = 1; });
    CKoDicomImageWrapperList images;
    images.Add(MakeModified("1.2.3.1.5.1"));
    // Puts the copy in place directly, so the test does not depend on a capture having written it.
    ASSERT_TRUE(SaveToFallbin(*images[0]));
    // Worked out before the save, so that both checks look at the same file whatever the save
    // changes in the image.
    const fs::path copy = GetFallbinFilePath(GetFallbinFolder(), *images[0]).GetString();
    ASSERT_TRUE(fs::exists(copy));
    EXPECT_TRUE(qm::pages::SaveModifiedImages(images, Saving()));
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_TRUE(theImageDatabase.FindImage("1.2.3.1.5.1", nullptr));
}

TEST_F(ModifiedImageSavingTest, SaveAndStayStoresTheCaptureAndShowsItAsRetrieved)
{
    ASSERT_NO_FATAL_FAILURE(MakeDialog());
    // Only BETA is chosen for this capture, which is why a single queue entry is expected below.
    dialog->GetCaptureStorageServers() = {"BETA"};
    dialog->SetCaptureInProgress(TRUE);
    Images().Add(MakeModified("1.2.3.1.6.1"));
    CPageViewImages& page = Show(FALSE, false);
    COCTRLPGraphicButtonListCtrl& root = page.GetCommands();
    // The save command sits two lists down, so each parent has to be clicked before its sublist is
    // used: image operations, then save and export, then Save & Stay.
    ASSERT_NO_FATAL_FAILURE(ClickCommand(root, qm::pages::kCommandImageOperations));
    COCTRLPGraphicButtonListCtrl* operations = root.GetSubList(qm::pages::kCommandImageOperations);
    ASSERT_NE(operations, nullptr);
    ASSERT_NO_FATAL_FAILURE(ClickCommand(*operations, qm::pages::kCommandSaveAndExport));
    COCTRLPGraphicButtonListCtrl* saveList = operations->GetSubList(qm::pages::kCommandSaveAndExport);
    ASSERT_NE(saveList, nullptr);
    ASSERT_TRUE(saveList->IsWindowVisible());
    ASSERT_NO_FATAL_FAILURE(ClickCommand(*saveList, qm::pages::kCommandSaveAndStay));

    EXPECT_TRUE(theImageDatabase.FindImage("1.2.3.1.6.1", nullptr));
    EXPECT_FALSE(Images()[0]->modified);
    const std::vector<std::pair<std::string, std::string>> expected = {{"1.2.3.1.6.1", "BETA"}};
    EXPECT_EQ(Queue(), expected);
    // Saving turns the capture into a viewing session without leaving the page, and both flags
    // have to change together with the leave button's text.
    EXPECT_TRUE(dialog->IsViewingMode());
    EXPECT_FALSE(dialog->IsCaptureInProgress());
    EXPECT_EQ(dialog->GetCurrentPageId(), CPageViewImages::IDD) << "the page stays";
    CString leave;
    page.GetLeaveButton().GetWindowText(leave);
    EXPECT_EQ(std::string(leave), "Go Back");
    // Now a retrieved session: the save list no longer repeats the leave
    // button; on this capturing workstation Save & Stay stays.
    COCTRLPGraphicButtonListCtrl* rebuilt = page.GetCommands().GetSubList(qm::pages::kCommandImageOperations);
    // The lists are fetched again from the page instead of reusing the earlier pointers, because
    // the commands have been rebuilt for the retrieved session.
    ASSERT_NE(rebuilt, nullptr);
    COCTRLPGraphicButtonListCtrl* saving = rebuilt->GetSubList(qm::pages::kCommandSaveAndExport);
    ASSERT_NE(saving, nullptr);
    std::vector<UINT> ids;
    // Separators are recorded as 0, so the comparison covers the grouping of the commands as well
    // as their order.
    for (int i = 0; i < saving->GetCount(); ++i)
        ids.push_back(saving->GetIdAt(i) == COCTRLPGraphicButtonListCtrl::kSeparatorId ? 0 : saving->GetIdAt(i));
    // The exports, then Save & Stay; the leave button only while capturing.
    const std::vector<UINT> exports = {qm::pages::kCommandExportImages, qm::pages::kCommandExportAsSingleImage, 0,
                                       qm::pages::kCommandExportDicomDir};
    std::vector<UINT> withStay = exports;
    withStay.insert(withStay.end(), {0, qm::pages::kCommandSaveAndStay});
    EXPECT_EQ(ids, withStay);
    // On a viewing-only workstation retrieved images are saved as they change.
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_stationType = 1; });
    // The station type affects the commands when the list is built, so it is rebuilt here and its
    // sublists are looked up anew.
    page.BuildCommandList();
    rebuilt = page.GetCommands().GetSubList(qm::pages::kCommandImageOperations);
    ASSERT_NE(rebuilt, nullptr);
    saving = rebuilt->GetSubList(qm::pages::kCommandSaveAndExport);
    ASSERT_NE(saving, nullptr);
    // The loop below appends, so the ids of the previous list have to go first.
    ids.clear();
    for (int i = 0; i < saving->GetCount(); ++i)
        ids.push_back(saving->GetIdAt(i) == COCTRLPGraphicButtonListCtrl::kSeparatorId ? 0 : saving->GetIdAt(i));
    // The separator in front of Save & Stay disappears with it, leaving just the four export
    // entries.
    EXPECT_EQ(ids, exports);
    // The configuration is a global object that outlives this test, so the station type is set
    // back to 0.
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_stationType = 0; });
}

}  // namespace
}  // namespace qm::test
