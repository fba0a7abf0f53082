// The retrieved-images page's drop targets over real files in a scratch
// image database: thumbnails dragged by the mouse onto the ghost, retake and
// delete targets, the Image Type read back by dcmdump, the audit events at
// the Python audit listener, deletion's file, entry, queue and fall-bin
// records, and the refusals. The same stored images go through "Edit Image
// Information" of Image Operations, read back by dcmdump.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QComboBox>
#include <QLineEdit>

#include <fstream>

#include "capture/retake_reason_dlg.h"
#include "databases/users.h"
#include "dicom_client/fall_bin.h"
#include "imaging_ui/thumbnail_button.h"
#include "import_export/edit_image_information_dlg.h"
#include "import_export_interface/image_selection.h"
#include "import_export/image_selection_dlg.h"
#include "page_test_files.h"
#include "pages/image_desktop_dlg.h"
#include "pages/image_desktop_launcher.h"
#include "pages/image_standing.h"
#include "pages/single_image_page.h"
#include "saving_world.h"
#include "shell/validation_box_dlg.h"
#include "testsupport/modal_dialog_driving.h"
#include "testsupport/peer.h"
#include "viewing_peers.h"

namespace qm::test {
namespace {

// dcmdump prints a text value in square brackets, and the part between the first pair is returned:
// "[ORIGINAL\PRIMARY]" gives "ORIGINAL\PRIMARY". Output without brackets, such as an error or an
// element with no value, comes back whole in angle brackets, so it cannot equal an expected type
// and shows up in the failure message.
std::string ImageTypeOf(const fs::path& file)
{
    const CommandResult result = RunCommand({"dcmdump", "+P", "0008,0008", "-q", file.string()});
    const size_t open = result.output.find('[');
    const size_t close = result.output.find(']', open);
    return open == std::string::npos || close == std::string::npos ? "<" + result.output + ">"
                                                                    : result.output.substr(open + 1, close - open - 1);
}

// Answers the confirmation of several images and remembers how many it listed.
class RecordingSelection : public qm::import_export::CImageSelection {
public:
    // No window is opened: the request is noted and answered at once. The listed count stays 0
    // until the first call, which lets a test prove that no confirmation was asked for.
    INT_PTR Run(CWnd*, qm::import_export::ImageSelectionRequest& request) override
    {
        EXPECT_TRUE(request.operationMode);
        listed = static_cast<int>(request.images.GetSize());
        question = request.informationText.GetString();
        return answer ? IDOK : IDCANCEL;
    }
    // Confirmation is the default; a test that wants a refusal sets this to FALSE before the drag.
    BOOL answer = TRUE;
    int listed = 0;
    std::string question;
};

// The fixture runs the real page over images held in a scratch database. The three maps, keyed by
// the generated file's name, connect each image's wrapper in memory, its stored file and its UID,
// so that a test can drag the one and check the others.
class DropTargets : public SavingWorld {
protected:
    void SetUp() override
    {
        // The base has to be set up first, because the scratch folder it provides is used just
        // below.
        SavingWorld::SetUp();
        QM_REQUIRE_PEER(HavePageFilePeers() && HavePeer("dcmdump"), "dcmtk and python3-pydicom");
        // Files moved to the Trash go below the XDG data home, so pointing it into the scratch
        // folder keeps the user's own Trash out of the test and lets the deletion test look
        // inside.
        setenv("XDG_DATA_HOME", (data / "share").c_str(), 1);
        qm::import_export::InstallImageSelection(&selection);
    }
    void TearDown() override
    {
        // The installed pointer refers to a member of this fixture, so it is taken back before the
        // fixture goes away. The base is torn down last, the reverse of SetUp.
        qm::import_export::InstallImageSelection(nullptr);
        CImageDesktopLauncher::Close();
        SavingWorld::TearDown();
    }
    // The set's files stored in the image database, opened from there.
    void OpenStored()
    {
        // The dialog is made on the first call only. Tests that loop over a table empty the image
        // list and call this again with the same dialog.
        if (!dialog) {
            ASSERT_NO_FATAL_FAILURE(MakeDialog());
        }
        // Each call writes into a folder of its own, "set1", then "set2", so files of an earlier
        // pass are not mixed with the new ones.
        const fs::path folder = data / ("set" + std::to_string(++sets));
        fs::create_directories(folder);
        ASSERT_TRUE(MakePageFiles("standings", folder.string()));
        for (const char* name : {"normal.dcm", "localizer.dcm", "retaken.dcm", "ghosted.dcm"}) {
            ASSERT_TRUE(theImageDatabase.AddImageFromFile((folder / name).c_str())) << name;
            // The probe is read only for its SOP Instance UID, from which the database's own path
            // for the image is worked out.
            CKoDicomImageWrapper probe;
            ASSERT_TRUE(probe.LoadFromFile((folder / name).c_str()));
            const CString uid = GetDicomString(probe, 0x00080018);
            const CString stored = CKRMDatabase::GetImageFilePath(theImageDatabase.GetLocalImages(), uid);
            ASSERT_TRUE(fs::exists(stored.GetString())) << name;
            // The page is given the database's copy, not the generated file, so later checks on
            // the path see what the page wrote into the database.
            ASSERT_NE(Images().AddFromFile(stored), nullptr) << name;
            // The image just added is taken to be the last in the list. The map entries are
            // overwritten on each call, so a wrapper must be looked up again after OpenStored.
            wrappers[name] = Images()[Images().GetCount() - 1];
            paths[name] = stored.GetString();
            uids[name] = uid.GetString();
        }
    }
    CPageViewImages& ShowStored()
    {
        if (!dialog)
            MakeDialog();
        return Show(TRUE);
    }
    // Finds the window that shows an image now. The result is null when the image has no entry in
    // the strip or its entry got no cell, and callers assert on that before using the mouse.
    CWnd* CellOf(CPageViewImages& page, const CKoDicomImageWrapper* wrapper)
    {
        COIPThumbnailCtrl& strip = page.GetThumbnails();
        for (int i = 0; i < strip.GetEntryCount(); ++i) {
            // The first key is the image's index in the list. It starts at -1 so that an entry
            // without such a key fails the range check below and is passed over before the list is
            // indexed.
            int32_t key1 = -1, key2 = 0;
            strip.GetEntryKeys(i, -1, 0, &key1, &key2);
            if (key1 < 0 || key1 >= Images().GetCount() || Images()[key1] != wrapper)
                continue;
            // Cells show only part of the entries. The entry is scrolled into view and the cells
            // are assigned anew before the lookup, otherwise an image further down would have no
            // cell to drag.
            strip.EnsureVisible(i);
            strip.AssignEntriesToCells();
            int cell = -1;
            if (!strip.FindCell(i, &cell))
                return nullptr;
            return strip.GetCell(cell);
        }
        return nullptr;
    }
    // The thumbnail dragged by the mouse and let go over the window's centre.
    void DragOnto(CPageViewImages& page, const CKoDicomImageWrapper* wrapper, CWnd& target)
    {
        CWnd* cell = CellOf(page, wrapper);
        ASSERT_NE(cell, nullptr) << "the image is not shown";
        CRect from;
        cell->GetClientRect(&from);
        CRect onto;
        target.GetWindowRect(&onto);
        CPoint to = onto.CenterPoint();
        // Drag takes both points relative to the cell it starts in, so the target's centre is
        // converted from the screen. With the cell's corner at (100, 100) and the centre at (400,
        // 300), the drop point is (300, 200). This also works for a target in another window.
        cell->ScreenToClient(&to);
        Drag(*cell, from.CenterPoint(), to);
        Settle();
    }
    // The modifiers decide what the click does to the selection: the tests start one with a plain
    // click and extend it with Control.
    void ClickThumbnail(CPageViewImages& page, const CKoDicomImageWrapper* wrapper, Qt::KeyboardModifiers modifiers)
    {
        CWnd* cell = CellOf(page, wrapper);
        ASSERT_NE(cell, nullptr);
        CRect rect;
        cell->GetClientRect(&rect);
        Click(*cell, rect.CenterPoint(), modifiers);
        Settle();
    }
    // As the tests below expect: policy 0 refuses deletion, 1 allows it only for an image not yet
    // in the database, and 2 allows it for stored images too. Action 0 moves the file to the Trash
    // and 1 removes it outright. Confirmation 1 asks for the validation code.
    void Configure(int32_t policy, int32_t action, int32_t confirmation)
    {
        theConfiguration.Change([=](CProgramConfigurationFields& f) {
            f.m_imageDeletionPolicy = policy;
            f.m_imageDeletionAction = action;
            f.m_imageDeletionConfirmation = confirmation;
        });
    }
    // The SOP Instance UIDs the events of the type named.
    std::vector<std::string> EventUids(AuditPeer& audit, int type)
    {
        std::vector<std::string> found;
        for (const std::string& json : audit.PacketsOfType(type))
            found.push_back(PacketField(json, "text"));
        return found;
    }

    SavedEnvironment environment{"XDG_DATA_HOME"};
    RecordingSelection selection;
    // These pointers are borrowed: the image list holds the wrappers, and an entry is of no use
    // once its image has been deleted.
    std::map<std::string, CKoDicomImageWrapper*> wrappers;
    std::map<std::string, std::string> paths;
    std::map<std::string, std::string> uids;
    // Counts the calls of OpenStored. It names the folders and also makes the UIDs of captured
    // images differ between passes.
    int sets = 0;
};

TEST_F(DropTargets, EachStandingTogglesByADragWithItsAuditEvent)
{
    QM_REQUIRE_PEER(HavePeer("python3"), "python3");
    AuditPeer audit(data.path().string());
    ASSERT_TRUE(audit.Connect()) << audit.Output();
    // The expected types have an empty third value, hence the two backslashes before GHOSTED or
    // RETAKEN. Taking a standing away leaves that fourth place empty, not cut off. The events are
    // 21 for ghosted, 22 for retaken and 23 for the return to normal.
    enum Target { Ghost, Retake };
    const struct {
        const char* file;
        Target target;
        const char* imageType;
        int event;
        bool ghostedAfter;
    } cases[] = {
        {"normal.dcm", Ghost, "ORIGINAL\\PRIMARY\\\\GHOSTED", 21, true},
        // A localizer counts as ghosted: the toggle makes it a normal primary image.
        {"localizer.dcm", Ghost, "ORIGINAL\\PRIMARY\\\\", 23, false},
        {"retaken.dcm", Ghost, "ORIGINAL\\PRIMARY\\\\GHOSTED", 21, true},
        {"ghosted.dcm", Ghost, "ORIGINAL\\PRIMARY\\\\", 23, false},
        {"normal.dcm", Retake, "ORIGINAL\\PRIMARY\\\\RETAKEN", 22, false},
        {"localizer.dcm", Retake, "ORIGINAL\\PRIMARY\\\\RETAKEN", 22, false},
        {"retaken.dcm", Retake, "ORIGINAL\\PRIMARY\\\\", 23, false},
        {"ghosted.dcm", Retake, "ORIGINAL\\PRIMARY\\\\RETAKEN", 22, false},
    };
    // Packets pile up over the whole table, so each pass waits for one more than the last. The
    // total compared at the end shows that no drag recorded a second event.
    size_t expectedPackets = 0;
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.file) + (row.target == Ghost ? " ghost" : " retake"));
        // The first pass has no dialog yet. Later passes empty the list first, so that the new set
        // is not added to the old one.
        if (dialog)
            Images().DeleteAll();
        ASSERT_NO_FATAL_FAILURE(OpenStored());
        // Ghosted and retaken images need a thumbnail to be dragged by, so their display is turned
        // on before the page is shown.
        theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_showGhostedAndRetakes = (TRUE) ? 1 : 0; });
        CPageViewImages& page = ShowStored();
        CWnd& target = row.target == Ghost ? static_cast<CWnd&>(page.GetGhostTarget())
                                           : static_cast<CWnd&>(page.GetRetakeTarget());
        ASSERT_NO_FATAL_FAILURE(DragOnto(page, wrappers[row.file], target));
        EXPECT_EQ(ImageTypeOf(paths[row.file]), row.imageType);
        // The packet arrives through another process, some time after the drag. Reading the last
        // one without waiting could see the event of the previous row.
        ASSERT_TRUE(audit.WaitPackets(++expectedPackets)) << audit.Output();
        const std::string last = audit.Packets().back();
        EXPECT_EQ(PacketField(last, "type"), std::to_string(row.event));
        EXPECT_EQ(PacketField(last, "text"), uids[row.file]);
        // The database entry follows the file.
        CKoDicomImageWrapper reread;
        // The file is loaded afresh, so the ghosted state is judged from what was written and not
        // from the wrapper the page changed.
        ASSERT_TRUE(reread.LoadFromFile(paths[row.file].c_str()));
        EXPECT_EQ(IsGhostedImage(reread) != FALSE, row.ghostedAfter);
        EXPECT_EQ(selection.listed, 0) << "one image needs no confirmation";
    }
    EXPECT_EQ(audit.Packets().size(), std::size(cases));
}

TEST_F(DropTargets, SelectedImagesAndTheDraggedOneAreConfirmedTogether)
{
    ASSERT_NO_FATAL_FAILURE(OpenStored());
    // Deletion always allowed: the picture shows all three targets.
    Configure(2, 0, 0);
    theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_showGhostedAndRetakes = (TRUE) ? 1 : 0; });
    CPageViewImages& page = ShowStored();
    // Three images are selected and the fourth is left out on purpose: it is the one dragged
    // later, and must be taken along with them.
    ClickThumbnail(page, wrappers["normal.dcm"], Qt::NoModifier);
    ClickThumbnail(page, wrappers["localizer.dcm"], Qt::ControlModifier);
    ClickThumbnail(page, wrappers["retaken.dcm"], Qt::ControlModifier);
    ASSERT_EQ(page.GetSelectedCount(), 3);
    if (const char* docs = std::getenv("QM_PAGES_DOC_DIR")) {
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(dialog.get(), std::string(docs) + "/drop-targets.png"));
    }
    // The same drag is made twice, first refused and then confirmed, so the only difference
    // between the two outcomes is the answer.
    selection.answer = FALSE;
    ASSERT_NO_FATAL_FAILURE(DragOnto(page, wrappers["ghosted.dcm"], page.GetRetakeTarget()));
    // The three selected images and the dragged one, which is not among them, make four.
    EXPECT_EQ(selection.listed, 4);
    EXPECT_EQ(selection.question, "You have multiple images selected.  Are you sure you want to perform 'Toggle "
                                  "Retaken' on all of these images?");
    EXPECT_EQ(ImageTypeOf(paths["normal.dcm"]), "ORIGINAL\\PRIMARY") << "not confirmed: nothing changes";
    selection.answer = TRUE;
    ASSERT_NO_FATAL_FAILURE(DragOnto(page, wrappers["ghosted.dcm"], page.GetRetakeTarget()));
    // Each image is toggled from its own state. Three gain the retaken standing, the ghosted one
    // losing GHOSTED for it, while the image that was already retaken goes back to normal.
    for (const char* name : {"normal.dcm", "localizer.dcm", "ghosted.dcm"})
        EXPECT_EQ(ImageTypeOf(paths[name]), "ORIGINAL\\PRIMARY\\\\RETAKEN") << name;
    EXPECT_EQ(ImageTypeOf(paths["retaken.dcm"]), "ORIGINAL\\PRIMARY\\\\");
}

TEST_F(DropTargets, AnUnsavedImageChangesInMemoryAndAnUnwritableFileStopsTheLoop)
{
    ASSERT_NO_FATAL_FAILURE(OpenStored());
    // A capture not saved yet: a dataset of its own without a file.
    auto* fresh = new CKoDicomImageWrapper;
    // The dataset is borrowed from a stored file. Clearing the file name and giving it another UID
    // makes it an image of its own, so a change to it cannot be taken for a change to the stored
    // one.
    ASSERT_TRUE(fresh->LoadFromFile(paths["normal.dcm"].c_str()));
    fresh->fileName.Empty();
    SetDicomString(*fresh, 0x00080018, "1.2.3.99", TRUE);
    fresh->modified = true;
    // The list takes the new wrapper in; the test itself does not delete it.
    Images().Add(fresh);
    theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_showGhostedAndRetakes = (TRUE) ? 1 : 0; });
    CPageViewImages& page = ShowStored();
    ASSERT_NO_FATAL_FAILURE(DragOnto(page, fresh, page.GetGhostTarget()));
    EXPECT_TRUE(IsImageGhosted(*fresh));
    // The toggle must not give the capture a file: saving it remains a separate step.
    EXPECT_TRUE(fresh->fileName.IsEmpty());

    // The stored file's folder becomes a plain file: its save fails, even as root.
    const fs::path folder = fs::path(paths["normal.dcm"]).parent_path();
    // With a plain file where the folder was, the stored path leads through something that is not
    // a directory, and opening it fails whatever rights the user has. Removing write permission
    // would not stop root.
    const fs::path moved = folder.string() + ".away";
    fs::rename(folder, moved);
    std::ofstream(folder.string()) << "not a folder";
    // Earlier messages are dropped so that the search below can only find one caused by this drag.
    texts.clear();
    // The selected image comes first and cannot be saved; the dragged one makes it a loop over
    // two. The recording selection confirms, as that is its default.
    ClickThumbnail(page, wrappers["normal.dcm"], Qt::NoModifier);
    ASSERT_NO_FATAL_FAILURE(DragOnto(page, wrappers["ghosted.dcm"], page.GetGhostTarget()));
    EXPECT_TRUE(Saw("Unable To Save File: The target image file could not be saved."));
    // The plain file has to go first, since a folder cannot be renamed over it. The files must be
    // back in place before dcmdump reads one.
    fs::remove(folder);
    fs::rename(moved, folder);
    // The loop stopped at the first image; the second was not reached.
    EXPECT_EQ(ImageTypeOf(paths["ghosted.dcm"]), "ORIGINAL\\PRIMARY\\\\GHOSTED");
}

TEST_F(DropTargets, ImageTypeChangesNeedTheirPermission)
{
    TempFolder users{"qm-drop-users"};
    // Both switches are needed: without a required login there is no user to check, and without
    // the last one the change of type would not ask for the permission.
    theConfiguration.Change([](CProgramConfigurationFields& f) {
        f.m_requireLogin = 1;
        f.m_activeDirectory = 0;
        f.m_imageTypeNeedsPermission = 1;
    });
    ASSERT_TRUE(theUsers.Open((users.path() / "KRMDatabaseUsers.KRMDB").c_str(), "Admin#1", FALSE, 0));
    // The permissions are bits in four 64-bit words, here in the first. The second user gets a
    // different permission, not none, so the refusal must come from the missing image type bit.
    const uint64_t may[4] = {KRM_PERM_IMAGE_TYPE_CHANGES, 0, 0, 0};
    const uint64_t none[4] = {KRM_PERM_IMAGE_DELETION, 0, 0, 0};
    ASSERT_TRUE(theUsers.AddUser("tech", "Tech", "Tech#1", FALSE, FALSE, may));
    ASSERT_TRUE(theUsers.AddUser("clerk", "Clerk", "Clerk#1", FALSE, FALSE, none));
    ASSERT_NO_FATAL_FAILURE(OpenStored());
    CPageViewImages& page = ShowStored();
    // The user changes while the page stays open. The same image is dragged to the same target
    // under both logins, so only the permission can explain the different results.
    ASSERT_TRUE(theUsers.Login("clerk", "Clerk#1"));
    ASSERT_NO_FATAL_FAILURE(DragOnto(page, wrappers["normal.dcm"], page.GetGhostTarget()));
    EXPECT_EQ(ImageTypeOf(paths["normal.dcm"]), "ORIGINAL\\PRIMARY");
    EXPECT_TRUE(Saw("Invalid User ID Provided"));
    ASSERT_TRUE(theUsers.Login("tech", "Tech#1"));
    ASSERT_NO_FATAL_FAILURE(DragOnto(page, wrappers["normal.dcm"], page.GetGhostTarget()));
    EXPECT_EQ(ImageTypeOf(paths["normal.dcm"]), "ORIGINAL\\PRIMARY\\\\GHOSTED");
    // The user database is a global opened inside the temporary folder, so it is reset before that
    // folder goes out of scope.
    theUsers.Reset();
}

TEST_F(DropTargets, DeletionFollowsTheSettingsAndRemovesEveryRecord)
{
    QM_REQUIRE_PEER(HavePeer("python3"), "python3");
    AuditPeer audit(data.path().string());
    ASSERT_TRUE(audit.Connect()) << audit.Output();
    theConfiguration.Change([this](CProgramConfigurationFields& f) {
        // A fall bin inside the scratch folder gives each image a second copy, which a deletion
        // has to remove as well.
        f.m_autoSaveToFallBin = 1;
        f.m_fallBinFolder = (data / "Fallbin").string().c_str();
    });
    // This is the place the freedesktop Trash layout gives below the data home that SetUp chose.
    const fs::path trash = data / "share" / "Trash" / "files";
    const struct {
        int32_t policy;
        int32_t action;
        BOOL captured;  // the image is new, not in the database
        bool deleted;
        // The text to look for among the messages, cut off where the image's UID would begin. Null
        // means that no particular message is checked.
        const char* box;
    } cases[] = {
        {0, 0, FALSE, false, "Delete Image: Deletion of images is currently disabled."},
        {1, 0, FALSE, false, "Delete Image: Image '"},
        {1, 0, TRUE, true, nullptr},
        {2, 0, FALSE, true, nullptr},
        {2, 1, FALSE, true, nullptr},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE("policy " + std::to_string(row.policy) + " action " + std::to_string(row.action) +
                     (row.captured ? " captured" : " stored"));
        if (dialog)
            Images().DeleteAll();
        ASSERT_NO_FATAL_FAILURE(OpenStored());
        Configure(row.policy, row.action, 0);
        CKoDicomImageWrapper* victim = wrappers["normal.dcm"];
        const std::string uid = uids["normal.dcm"];
        const std::string file = paths["normal.dcm"];
        if (row.captured) {
            // A capture not stored yet: no database entry, no file.
            victim = new CKoDicomImageWrapper;
            // The pixels and patient data come from the localizer, but the UID carries the pass
            // number, for instance "1.2.3.7.3" in the third row, so no database entry matches it.
            // The type is set to a plain primary one because a localizer counts as ghosted.
            ASSERT_TRUE(victim->LoadFromFile(paths["localizer.dcm"].c_str()));
            victim->fileName.Empty();
            SetDicomString(*victim, 0x00080018, ("1.2.3.7." + std::to_string(sets)).c_str(), TRUE);
            SetImageType(*victim, "ORIGINAL", "PRIMARY", nullptr, nullptr);
            victim->modified = true;
            Images().Add(victim);
        }
        // The UIDs are copied into strings before the drag, as a successful deletion takes the
        // wrapper away and they are still needed for the checks after it.
        const std::string victimUid = GetDicomString(*victim, 0x00080018).GetString();
        const std::string study = GetDicomString(*victim, 0x0020000D).GetString();
        const std::string series = GetDicomString(*victim, 0x0020000E).GetString();
        // The fall-bin copy and the queue entry are put there first, and checked, so that their
        // absence after the drag is the work of the deletion.
        ASSERT_TRUE(SaveToFallbin(*victim));
        const fs::path fallbin = GetFallbinFilePath(GetFallbinFolder(), *victim).GetString();
        ASSERT_TRUE(fs::exists(fallbin));
        ASSERT_TRUE(theToStoreDatabase.QueueImage(*victim, "ALPHA", nullptr, 0));
        CPageViewImages& page = ShowStored();
        // The target is shown whatever the policy, so that the drag has a window to land on in the
        // rows where deletion is refused.
        page.GetDeleteTarget().ShowWindow(SW_SHOW);
        texts.clear();
        // The reply is set again for each row, for the question that comes before a permitted
        // deletion.
        answers = {IDYES};
        // Deletion events of earlier rows are still in the listener's record, so the row checks
        // for exactly one more than before.
        const size_t eventsBefore = EventUids(audit, 24).size();
        const INT_PTR before = Images().GetCount();
        ASSERT_NO_FATAL_FAILURE(DragOnto(page, victim, page.GetDeleteTarget()));
        if (row.box) {
            EXPECT_TRUE(Saw(row.box)) << (texts.empty() ? "" : texts.back());
        }
        EXPECT_EQ(Images().GetCount(), before - (row.deleted ? 1 : 0));
        EXPECT_EQ(Images().FindBySopInstanceUid(victimUid.c_str()) == nullptr, row.deleted);
        // A refusal must leave the fall-bin copy and the queue entry alone. The entry is then
        // removed by hand, because the next rows expect the queue to hold only their own image.
        if (!row.deleted) {
            EXPECT_TRUE(fs::exists(fallbin));
            EXPECT_EQ(Queue().size(), 1u);
            theToStoreDatabase.DeleteImage(victimUid.c_str());
            continue;
        }
        EXPECT_FALSE(fs::exists(fallbin));
        EXPECT_TRUE(Queue().empty());
        ASSERT_TRUE(RunUntil([&] { return EventUids(audit, 24).size() == eventsBefore + 1; }, 30000))
            << audit.Output();
        EXPECT_EQ(EventUids(audit, 24).back(), victimUid);
        // A captured image had neither a file nor a database entry, so the remaining checks apply
        // to stored images only.
        if (row.captured)
            continue;
        EXPECT_FALSE(fs::exists(file));
        CStringArray entries;
        // The call returns the number of paths found: none for the deleted image, and still one
        // for its neighbour in the same study and series.
        EXPECT_EQ(theImageDatabase.GetImageFilePaths(study.c_str(), series.c_str(), uid.c_str(), &entries), 0);
        EXPECT_EQ(theImageDatabase.GetImageFilePaths(study.c_str(), series.c_str(), uids["localizer.dcm"].c_str(),
                                                     &entries),
                  1)
            << "the other images stay";
        // With action 0 the file must turn up in the Trash under its own name; with action 1 it
        // must not be there at all.
        EXPECT_EQ(fs::exists(trash / fs::path(file).filename()), row.action == 0) << file;
    }
}

TEST_F(DropTargets, AFileThatCannotBeDeletedKeepsItsImageAndRecordsNoEvent)
{
    QM_REQUIRE_PEER(HavePeer("python3"), "python3");
    AuditPeer audit(data.path().string());
    ASSERT_TRUE(audit.Connect()) << audit.Output();
    ASSERT_NO_FATAL_FAILURE(OpenStored());
    Configure(2, 0, 0);
    // No Trash can be made under a data home that is a plain file.
    std::ofstream(data / "plain") << "x";
    // This replaces the data home chosen in SetUp. Action 0 needs the Trash, so the deletion fails
    // at the file, after the user has already said yes.
    setenv("XDG_DATA_HOME", (data / "plain").c_str(), 1);
    CPageViewImages& page = ShowStored();
    answers = {IDYES};
    ASSERT_NO_FATAL_FAILURE(DragOnto(page, wrappers["normal.dcm"], page.GetDeleteTarget()));
    EXPECT_TRUE(fs::exists(paths["normal.dcm"]));
    // The image has to stay on the page as long as its file exists; otherwise the page and the
    // database would disagree.
    EXPECT_NE(Images().FindBySopInstanceUid(uids["normal.dcm"].c_str()), nullptr);
    EXPECT_TRUE(Saw("Delete Image: ")) << (texts.empty() ? "" : texts.back());
    // A later event proves everything before it reached the listener.
    theAuditTrail.RecordMessage(99, "end");
    ASSERT_TRUE(RunUntil([&] { return !audit.PacketsOfType(99).empty(); }, 30000)) << audit.Output();
    EXPECT_TRUE(audit.PacketsOfType(24).empty());
}

TEST_F(DropTargets, TheValidationCodeConfirmsDeletion)
{
    ASSERT_NO_FATAL_FAILURE(OpenStored());
    Configure(2, 1, 1);
    CPageViewImages& page = ShowStored();
    // The drag does not return while the code box is open, so it is passed as the action that
    // opens the box, and the second function works inside it.
    InDialog<CValidationBoxDlg>([&] { DragOnto(page, wrappers["normal.dcm"], page.GetDeleteTarget()); },
                                [](CValidationBoxDlg& box) {
                                    EXPECT_EQ(std::string(box.m_question),
                                              "Are you absolutely sure you want to delete this image or images?");
                                    // The code is asked of the dialog itself, as the test cannot
                                    // know it beforehand.
                                    box.GetCodeEdit().SetWindowText(box.GetCode());
                                    ClickButton(box.GetOkButton());
                                });
    EXPECT_FALSE(fs::exists(paths["normal.dcm"]));
    EXPECT_EQ(Images().FindBySopInstanceUid(uids["normal.dcm"].c_str()), nullptr);
}

// The page's targets and the Image Selection dialog's buttons change an image
// alike: a retake writes the typed reason as the same comment, and each
// retake and deletion records the same event for its image.
TEST_F(DropTargets, ThePageAndTheImageSelectionDialogRetakeAndDeleteAlike)
{
    QM_REQUIRE_PEER(HavePeer("python3"), "python3");
    AuditPeer audit(data.path().string());
    ASSERT_TRUE(audit.Connect()) << audit.Output();
    ASSERT_NO_FATAL_FAILURE(OpenStored());
    Configure(2, 1, 0);
    // A retake has to ask for a reason, and a typed one must be allowed, so that both routes can
    // be given the same words.
    theConfiguration.Change([](CProgramConfigurationFields& f) {
        f.m_requireRetakeReasons = 1;
        f.m_customRetakeReasons = 1;
    });
    // One function answers the reason dialog for both routes. The existing text is selected first
    // so that the typing replaces it; anything left over would end up in the comment.
    const auto typeReason = [](qm::capture::CRetakeReasonDlg& reason) {
        auto* box = qobject_cast<QComboBox*>(reason.GetCustomBox().GetWidget());
        ASSERT_NE(box, nullptr);
        box->lineEdit()->selectAll();
        TypeText(box->lineEdit(), "Cone cut");
        ClickButton(reason.GetOkButton());
    };

    theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_showGhostedAndRetakes = (TRUE) ? 1 : 0; });
    CPageViewImages& page = ShowStored();
    page.GetDeleteTarget().ShowWindow(SW_SHOW);
    // The page handles one retake and one deletion here. The other two images are kept untouched
    // for the dialog, so each route leaves one result of each kind to compare.
    InDialog<qm::capture::CRetakeReasonDlg>(
        [&] { DragOnto(page, wrappers["normal.dcm"], page.GetRetakeTarget()); }, typeReason);
    answers = {IDYES};
    ASSERT_NO_FATAL_FAILURE(DragOnto(page, wrappers["retaken.dcm"], page.GetDeleteTarget()));

    // The dialog over wrappers of its own, as the page would hand it a tile's images.
    CKoDicomImageWrapperList own;
    for (const char* name : {"localizer.dcm", "ghosted.dcm"})
        ASSERT_NE(own.AddFromFile(paths[name].c_str()), nullptr) << name;
    // This local dialog hides the fixture's member of the same name. It refers to wrappers held by
    // the list above, which is declared earlier and so outlives it.
    CImageSelectionDlg selection;
    selection.m_images.Add(own[0]);
    selection.m_images.Add(own[1]);
    selection.m_ownerList = &own;
    const auto clickCell = [](CImageSelectionDlg& shown, int cell) {
        COIPThumbnailCtrl& strip = shown.GetStrip();
        // A click before the strip is laid out would miss, so the cell must first exist and be
        // visible.
        ASSERT_TRUE(RunUntil(
            [&] { return strip.IsLayoutValid() && strip.GetCell(cell) && strip.GetCell(cell)->IsWindowVisible(); },
            10000));
        // Up to three clicks are tried, each followed by a wait for the selection. The loop ends
        // as soon as the cell is selected, so a selected cell is not clicked again.
        for (int attempt = 0; attempt < 3 && !strip.IsSelected(cell); ++attempt) {
            ClickButton(*strip.GetCell(cell));
            RunUntil([&] { return strip.IsSelected(cell) != FALSE; }, 2000);
        }
        ASSERT_TRUE(strip.IsSelected(cell));
    };
    InDialog<CImageSelectionDlg>([&] { selection.DoModal(); }, [&](CImageSelectionDlg& shown) {
        // Cells follow the order in which the images were added: 0 is the localizer, 1 the ghosted
        // image.
        ASSERT_NO_FATAL_FAILURE(clickCell(shown, 0));
        // The reason dialog opens on top of the selection dialog, so one driven dialog runs inside
        // the other.
        InDialog<qm::capture::CRetakeReasonDlg>([&] { ClickButton(shown.GetRetakeButton()); }, typeReason);
        ASSERT_NO_FATAL_FAILURE(clickCell(shown, 1));
        answers = {IDYES};
        ClickButton(shown.GetDeleteButton());
        // The dialog is left by Cancel, yet the checks below expect both changes: each button acts
        // on its image at once and does not wait for OK.
        shown.EndDialog(IDCANCEL);
    });

    for (const char* name : {"normal.dcm", "localizer.dcm"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ImageTypeOf(paths[name]), "ORIGINAL\\PRIMARY\\\\RETAKEN");
        CKoDicomImageWrapper reread;
        ASSERT_TRUE(reread.LoadFromFile(paths[name].c_str()));
        // Image Comments is read from the saved file. The typed words appear inside a fixed
        // phrase, which must be the same for both routes.
        EXPECT_STREQ(GetDicomString(reread, 0x00204000, TRUE, "|"), "Retaken for: 'Cone cut'");
    }
    for (const char* name : {"retaken.dcm", "ghosted.dcm"}) {
        EXPECT_FALSE(fs::exists(paths[name])) << name;
        _KRMImageRecord record{};
        // Besides the file, the database entry must be gone; the record is only there to receive a
        // result.
        EXPECT_FALSE(theImageDatabase.FindImage(uids[name].c_str(), &record)) << name;
    }
    // A later event proves everything before it reached the listener.
    theAuditTrail.RecordMessage(99, "end");
    ASSERT_TRUE(RunUntil([&] { return !audit.PacketsOfType(99).empty(); }, 30000)) << audit.Output();
    // The page acted first and the dialog second, so the order is known. Comparing whole lists
    // also rules out a doubled or stray event.
    EXPECT_EQ(EventUids(audit, 22), (std::vector<std::string>{uids["normal.dcm"], uids["localizer.dcm"]}));
    EXPECT_EQ(EventUids(audit, 24), (std::vector<std::string>{uids["retaken.dcm"], uids["ghosted.dcm"]}));
}

TEST_F(DropTargets, AThumbnailDraggedOntoTheImageDesktopIsAddedThere)
{
    ASSERT_NO_FATAL_FAILURE(OpenStored());
    CPageViewImages& page = ShowStored();
    CImageDesktopLauncher::Show(dialog.get());
    CImageDesktopDlg* desktop = CImageDesktopLauncher::GetDesktop();
    ASSERT_NE(desktop, nullptr);
    // The window gets a known size and place before the drag; DragOnto reads its screen rectangle
    // at the moment of the drop.
    desktop->SetWindowPos(nullptr, 1200, 100, 500, 400, SWP_NOZORDER);
    Settle();
    page.UpdateCommandStates();
    const int before = desktop->GetEntryCount();
    ASSERT_NO_FATAL_FAILURE(DragOnto(page, wrappers["normal.dcm"], *desktop));
    EXPECT_EQ(desktop->GetEntryCount(), before + 1);
    // The drop adds the image to the desktop and must not also act as one of the page's own
    // targets, so the stored type stays as it was.
    EXPECT_EQ(ImageTypeOf(paths["normal.dcm"]), "ORIGINAL\\PRIMARY");
}

// Works like ImageTypeOf for any tag, written as "0020,4000". An element that is absent gives text
// in angle brackets, which no expected value matches.
std::string ElementOf(const fs::path& file, const char* tag)
{
    const CommandResult result = RunCommand({"dcmdump", "+P", tag, "-q", file.string()});
    const size_t open = result.output.find('[');
    const size_t close = result.output.find(']', open);
    return open == std::string::npos || close == std::string::npos ? "<" + result.output + ">"
                                                                    : result.output.substr(open + 1, close - open - 1);
}

// "Edit Image Information" clicked in Image Operations over the one stored
// image selected by a click; `act` works in the running editor.
class EditImageInformationCommand : public DropTargets {
protected:
    void SetUp() override
    {
        // The settings must be in place before the page is shown, since they decide whether the
        // command is offered; the tests call ShowStored only after this.
        DropTargets::SetUp();
        theConfiguration.Change([](CProgramConfigurationFields& f) {
            f.m_displayDataCorrection = 1;
            f.m_dataCorrectionNeedsPermission = 0;
            // The stored set carries no birth date for the editor to demand.
            f.m_worklistManualEntryFields = 0;
        });
    }
    // The editor refuses a study, series or acquisition without a date; the
    // stored set has none.
    void OpenDated()
    {
        ASSERT_NO_FATAL_FAILURE(OpenStored());
        // The dates go into the wrappers only, creating the element where it is missing. The files
        // stay undated until an edit is saved.
        for (const auto& [name, wrapper] : wrappers)
            for (uint32_t tag : {0x00080020u, 0x00080021u, 0x00080022u})
                ASSERT_TRUE(SetElementText(wrapper->GetOrCreate(tag), "20240102")) << name;
    }
    void EditNormal(CPageViewImages& page, const std::function<void(CEditImageInformationDlg&)>& act)
    {
        // The command works on the selection, so exactly one image is selected first. The outer
        // command is clicked to open its list, and the inner one then starts the editor, which
        // blocks until act has closed it.
        ASSERT_NO_FATAL_FAILURE(ClickThumbnail(page, wrappers["normal.dcm"], Qt::NoModifier));
        ASSERT_EQ(page.GetSelectedCount(), 1);
        COCTRLPGraphicButtonListCtrl& root = page.GetCommands();
        ASSERT_NO_FATAL_FAILURE(ClickCommand(root, qm::pages::kCommandImageOperations));
        COCTRLPGraphicButtonListCtrl* operations = root.GetSubList(qm::pages::kCommandImageOperations);
        ASSERT_NE(operations, nullptr);
        InDialog<CEditImageInformationDlg>(
            [&] { ClickCommand(*operations, qm::pages::kCommandEditImageInformation); }, act);
        Settle();
    }
    static void TypeInto(CEditImageInformationDlg& dialog, UINT id, const std::string& text)
    {
        CWnd* edit = dialog.GetDlgItem(static_cast<int>(id));
        ASSERT_NE(edit, nullptr) << id;
        // The old content is cleared first, so the field ends up with just the given text.
        ClearAndType(*edit, text);
    }
};

TEST_F(EditImageInformationCommand, AnEditIsSavedToTheFileAndThePageIsRebuilt)
{
    ASSERT_NO_FATAL_FAILURE(OpenDated());
    CPageViewImages& page = ShowStored();
    ASSERT_NO_FATAL_FAILURE(EditNormal(page, [](CEditImageInformationDlg& dialog) {
        TypeInto(dialog, CEditImageInformationDlg::IDC_IMAGE_COMMENTS, "Edited on the page");
        ClickButton(*dialog.GetDlgItem(IDOK));
    }));
    // The file and the wrapper are checked separately: either could be updated without the other.
    EXPECT_EQ(ElementOf(paths["normal.dcm"], "0020,4000"), "Edited on the page");
    EXPECT_EQ(std::string(GetDicomString(*wrappers["normal.dcm"], 0x00204000)), "Edited on the page");
    // The views are rebuilt with the selection cleared, the image still shown.
    EXPECT_EQ(page.GetSelectedCount(), 0);
    EXPECT_NE(CellOf(page, wrappers["normal.dcm"]), nullptr);
    // No message box may have appeared. The streamed text is evaluated only when the check fails,
    // and then the list has a first entry.
    EXPECT_TRUE(texts.empty()) << texts.front();
}

TEST_F(EditImageInformationCommand, APatientNameDifferingFromTheStudyIsAskedAboutAndNoKeepsTheImage)
{
    ASSERT_NO_FATAL_FAILURE(OpenDated());
    CPageViewImages& page = ShowStored();
    const std::string before = ElementOf(paths["normal.dcm"], "0010,0010");
    // The answer has to be waiting before the editor opens, because the question comes up while
    // its OK click is still being handled.
    answers.push_back(IDNO);
    ASSERT_NO_FATAL_FAILURE(EditNormal(page, [](CEditImageInformationDlg& dialog) {
        TypeInto(dialog, CEditImageInformationDlg::IDC_LAST_NAME, "Othername");
        ClickButton(*dialog.GetDlgItem(IDOK));
    }));
    ASSERT_EQ(texts.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests how the
    // message begins without fixing its full wording.
    EXPECT_EQ(texts[0].rfind("Edit Image(s): Please note that a potential problem was detected", 0), 0u) << texts[0];
    // After No, neither the file nor the image in memory may carry the new name.
    EXPECT_EQ(ElementOf(paths["normal.dcm"], "0010,0010"), before);
    EXPECT_EQ(std::string(GetDicomString(*wrappers["normal.dcm"], 0x00100010)), before);
}

TEST_F(EditImageInformationCommand, YesToTheConsistencyQuestionSavesTheEdit)
{
    ASSERT_NO_FATAL_FAILURE(OpenDated());
    CPageViewImages& page = ShowStored();
    answers.push_back(IDYES);
    ASSERT_NO_FATAL_FAILURE(EditNormal(page, [](CEditImageInformationDlg& dialog) {
        TypeInto(dialog, CEditImageInformationDlg::IDC_LAST_NAME, "Othername");
        ClickButton(*dialog.GetDlgItem(IDOK));
    }));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind("Edit Image(s): Please note that a potential problem was detected", 0), 0u) << texts[0];
    // The name is typed in mixed case and stored in capitals. Only the beginning is compared,
    // since the other parts of the name follow the family name.
    EXPECT_EQ(ElementOf(paths["normal.dcm"], "0010,0010").rfind("OTHERNAME", 0), 0u)
        << ElementOf(paths["normal.dcm"], "0010,0010");
}

// The single-image page's "Edit Image Information": the stored image shown
// there, edited in the same dialog, written to its file (dcmdump) and its
// database entry, and shown again.
TEST_F(EditImageInformationCommand, TheSingleImagePageEditsItsImageAndWritesItBack)
{
    ASSERT_NO_FATAL_FAILURE(OpenDated());
    ASSERT_NO_FATAL_FAILURE(ShowStored());
    // The single-image page shows the selected image, so the selection is reduced to this one
    // before the page is switched.
    Images().ClearSelection();
    Images().SelectWrapper(wrappers["normal.dcm"], true, TRUE);
    ASSERT_TRUE(dialog->ShowPage(CPageViewImage::IDD));
    Settle();
    // The cast gives null if another page is active, which would mean that the switch did not
    // happen.
    auto* page = dynamic_cast<CPageViewImage*>(dialog->GetSheet().GetActivePage());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->GetCurrentWrapper(), wrappers["normal.dcm"]);
    COCTRLPGraphicButtonListCtrl& root = page->GetCommands();
    ASSERT_NO_FATAL_FAILURE(ClickCommand(root, qm::pages::kSingleImageOperations));
    COCTRLPGraphicButtonListCtrl* operations = root.GetSubList(qm::pages::kSingleImageOperations);
    ASSERT_NE(operations, nullptr);
    InDialog<CEditImageInformationDlg>(
        [&] { ClickCommand(*operations, qm::pages::kSingleEditImageInformation); },
        [](CEditImageInformationDlg& dialog) {
            TypeInto(dialog, CEditImageInformationDlg::IDC_IMAGE_COMMENTS, "Edited on the single page");
            ClickButton(*dialog.GetDlgItem(IDOK));
        });
    Settle();
    EXPECT_EQ(ElementOf(paths["normal.dcm"], "0020,4000"), "Edited on the single page");
    // The page must come back to the same wrapper after the edit, with a working image loaded
    // again.
    EXPECT_EQ(page->GetCurrentWrapper(), wrappers["normal.dcm"]);
    EXPECT_NE(page->GetWorkingImage(), nullptr) << "the image is shown again";
    EXPECT_TRUE(texts.empty()) << texts.front();

    // Cancelled: nothing is written.
    const auto written = fs::last_write_time(paths["normal.dcm"]);
    // The list of operations has to be opened again through the outer command; the pointer to it
    // from the first round is used once more.
    ASSERT_NO_FATAL_FAILURE(ClickCommand(root, qm::pages::kSingleImageOperations));
    InDialog<CEditImageInformationDlg>(
        [&] { ClickCommand(*operations, qm::pages::kSingleEditImageInformation); },
        [](CEditImageInformationDlg& dialog) {
            TypeInto(dialog, CEditImageInformationDlg::IDC_IMAGE_COMMENTS, "Not kept");
            ClickButton(*dialog.GetDlgItem(IDCANCEL));
        });
    Settle();
    EXPECT_EQ(fs::last_write_time(paths["normal.dcm"]), written);
    EXPECT_EQ(ElementOf(paths["normal.dcm"], "0020,4000"), "Edited on the single page");
}

}  // namespace
}  // namespace qm::test
