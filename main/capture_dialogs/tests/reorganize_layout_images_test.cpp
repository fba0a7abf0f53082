// "Reorganize Images" over progression files written by the control
// library's writer and images whose teeth are written into their datasets,
// driven by real drags and clicks offscreen: the images land on the tiles
// of their teeth, an image moved onto another tile takes its teeth with one
// revision (none when the teeth are the same), rotation and ghosting are
// recorded, a stack's primary image is chosen in the image selection
// dialog, and unsuitable progressions are refused with their warnings.
// QM_CAPTURE_DOC_DIR=docs writes docs/reorganise-layout.png.
#include "capture_dialogs/reorganize_layout_images_dlg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "capture/reorganize_layout_images_dlg.h"
#include "capture/select_progression_dlg.h"
#include "capture/select_teeth_dlg.h"
#include "capture_dialogs/install.h"
#include "configuration/program_configuration.h"
#include "dicom_adapters/image_type.h"
#include "dicom_adapters/image_wrapper.h"
#include "dicom_adapters/revision_history.h"
#include "dicom_adapters/teeth_coding.h"
#include "imaging_ui/thumbnail_button.h"
#include "imaging_ui/thumbnail_ctrl.h"
#include "import_export/image_selection_dlg.h"
#include "import_export/install.h"
#include "platform/known_folders.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "layouts/layout_tile.h"
#include "test_datasets.h"
#include "testsupport/event_loop.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/modal_dialog_driving.h"
#include "testsupport/peer.h"
#include "viewing_peers.h"
#include "viewing_test_support.h"

namespace reorganize_layout_images_test {
namespace {

namespace fs = std::filesystem;
using Dlg = CReorganizeLayoutImagesDlg;

// Teeth of the shots: a molar pair, the front teeth, the other side's molars.
constexpr uint64_t kRightMolars = 0x7;
// The three masks share no bit: kRightMolars sets bits 0 to 2, this one bits 15 to 20 and
// kLeftMolars bits 26 to 28. Comparing adultTeeth therefore tells the shots apart.
constexpr uint64_t kFront = 0x1F8000;
constexpr uint64_t kLeftMolars = 0x1C000000;

// The braces zero the fields that are not set here. Action 0 makes an ordinary shot that becomes a
// tile; the test of refused progressions passes 1, 3 and 4 to get entries the dialog must not
// accept.
_OSPToothProgressionEntry Shot(uint64_t adult, uint32_t action = 0)
{
    _OSPToothProgressionEntry entry{};
    entry.action = action;
    entry.teethSelection.adultTeeth = adult;
    entry.sensorOrientation = 1;
    return entry;
}

// What the tests need from an image's history: the number of changes to its teeth, and the texts
// of its image operations in the order they were collected.
struct Revisions {
    int teeth = 0;
    std::vector<std::string> operations;
};

// An entry described as "Teeth" is counted and not looked at further; of the others, those with
// the image operations tag give their previous value, such as "Rotate 90.00", and the rest are
// ignored.
Revisions RevisionsOf(const CKoDicomImageWrapper& image)
{
    CKoDicomRevisionArray entries;
    CollectAllRevisions(image, entries);
    Revisions found;
    for (INT_PTR i = 0; i < entries.GetSize(); ++i) {
        if (entries[i].description == "Teeth")
            ++found.teeth;
        else if (entries[i].tag == kImageOperationsTag)
            found.operations.emplace_back(entries[i].previousValue.GetString());
    }
    return found;
}

// The fixture owns the images and the dialog works on plain pointers to them, so images are added
// before Open and must outlive the dialog. Tests that let the program run its own dialog leave the
// member empty.
class ReorganizeLayoutImages : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        qm::import_export::InstallImportExport();
        saved = static_cast<const CProgramConfigurationFields&>(theConfiguration);
        setenv(qm::platform::kDataRootVariable, root.path().c_str(), 1);
        fs::create_directories(Bin());
        fs::copy_file(QM_SOURCE_DIR "/controls/data/OSP_TeethDefinition.TDF", Bin() / "OSP_TeethDefinition.TDF");
        // Keeps each box as "caption: text" for the tests to compare and answers Yes, which also
        // accepts the question about ghosting. The hook holds a pointer to this fixture, so
        // TearDown has to take it out.
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(std::string(request.caption) + ": " + std::string(request.text));
            return IDYES;
        });
        theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_reorganizeLayoutPlacement = {}; });
    }
    void TearDown() override
    {
        // The member is null in a test that never calls Open, and a dialog may have lost its
        // window already; both are checked before the window is destroyed.
        if (dialog && dialog->GetSafeHwnd())
            dialog->DestroyWindow();
        // Done here, while the images it points to still exist.
        dialog.reset();
        qm::platform::ui::SetMessageBoxHook(nullptr);
        theConfiguration.Change([this](CProgramConfigurationFields& f) { f = saved; });
    }
    fs::path Bin() const { return root.path() / "Bin"; }
    // A progression file in "Bin", remembered as the one to lay out by.
    fs::path WriteProgression(const std::string& name, std::vector<_OSPToothProgressionEntry> shots,
                              bool remember = true)
    {
        // The name serves three times: as the title the dialog shows, inside the description, and
        // as the stem of the file. The test of refused progressions finds files by that stem.
        COSPToothProgression progression;
        progression.name = name.c_str();
        progression.description = ("Made for " + name).c_str();
        progression.entries = std::move(shots);
        const fs::path path = Bin() / (name + ".Progression");
        EXPECT_TRUE(progression.Write(path.c_str()));
        // Without this the setting keeps its earlier path, and a test has to bring the progression
        // in through the selection dialog.
        if (remember)
            theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_reorganizeLayoutText = path.c_str(); });
        return path;
    }
    CKoDicomImageWrapper* AddImage(uint64_t adult, bool ghosted = false)
    {
        // Numbers start at 1, so the first image gets 130 by 90 and the second 140 by 90. The
        // sides always differ, which lets a quarter turn show as swapped sizes.
        const int number = static_cast<int>(images.size()) + 1;
        images.emplace_back(qm::test::MakeImageWrapper(number, 120 + 10 * number, 90, {{0x00080060, "IO"}}));
        // Stays valid when more images are added: the vector moves its unique pointers, not the
        // wrappers they own.
        CKoDicomImageWrapper* image = images.back().get();
        tagOSPTeethSelection teeth;
        teeth.adultTeeth = adult;
        // For 0 nothing is written at all, which gives an image whose dataset names no teeth.
        if (adult) {
            EXPECT_TRUE(WriteTeethSelectionToDataset(*image, &teeth));
        }
        if (ghosted) {
            EXPECT_TRUE(SetImageGhosted(*image));
        }
        return image;
    }
    Dlg& Open()
    {
        // Replaces the dialog of an earlier call. The images are handed over before Create,
        // because the tests read the filled tiles as soon as this returns.
        dialog = std::make_unique<Dlg>();
        CArray<CKoDicomImageWrapper*> list;
        for (auto& image : images)
            list.Add(image.get());
        dialog->SetImages(list);
        EXPECT_TRUE(dialog->Create(Dlg::IDD, nullptr));
        dialog->ShowWindow(SW_SHOW);
        qm::test::SettleEvents();
        return *dialog;
    }
    // Tiles of shots are numbered from 0 in the order of the shots; extra tiles take the numbers
    // after them. With one shot the first extra tile is 1.
    COLPLayoutTile* Tile(uint64_t id) { return dialog->GetLayout().FindTileByID(id); }
    // The centre of the tile's image area, in the view's client pixels.
    CPoint Centre(uint64_t id)
    {
        // Looks the tile up among the drawn entries on each call, so the point is right even after
        // a drag has changed the layout. A tile that is not drawn is reported as a failure, but a
        // point is still returned and the test goes on.
        COLPLayoutDrawer& drawer = dialog->GetView().GetDrawer();
        for (int i = 0; i < drawer.GetEntryCount(); ++i)
            if (drawer.GetEntryAt(i)->Tile == Tile(id))
                return drawer.GetEntryAt(i)->ImageArea.CenterPoint();
        ADD_FAILURE() << "tile " << id << " is not drawn";
        return CPoint();
    }
    CPoint CaptionCentre(uint64_t id)
    {
        // The same search as in Centre, but for the text area: a double click there edits the
        // teeth, while the image area takes drags and the choice of the primary image.
        COLPLayoutDrawer& drawer = dialog->GetView().GetDrawer();
        for (int i = 0; i < drawer.GetEntryCount(); ++i)
            if (drawer.GetEntryAt(i)->Tile == Tile(id))
                return drawer.GetEntryAt(i)->TextArea.CenterPoint();
        ADD_FAILURE() << "tile " << id << " is not drawn";
        return CPoint();
    }
    void DragTile(uint64_t from, uint64_t to)
    {
        // Both centres are worked out before the mouse moves. The events are settled afterwards so
        // that the drop has been dealt with before a test looks at the tiles.
        qm::test::Drag(dialog->GetView(), Centre(from), Centre(to));
        qm::test::SettleEvents();
    }
    // The image in front on the tile, or null when the tile is empty. Images stacked behind it are
    // counted by the tracker.
    CKoDicomImageWrapper* On(uint64_t id) { return dialog->GetTileWrapper(Tile(id)); }
    // Counts instead of answering yes or no, so an image entered twice in the list of changes
    // shows up as 2.
    int Changed(const CKoDicomImageWrapper* image)
    {
        int count = 0;
        for (INT_PTR i = 0; i < dialog->GetChangedImages().GetSize(); ++i)
            count += dialog->GetChangedImages()[i] == image;
        return count;
    }

    qm::test::TempFolder root{"qm-reorganise"};
    CProgramConfigurationFields saved;
    std::vector<std::string> boxes;
    std::vector<std::unique_ptr<CKoDicomImageWrapper>> images;
    // Declared after the images, so it would be destroyed before them even without the reset in
    // TearDown.
    std::unique_ptr<Dlg> dialog;
};

TEST_F(ReorganizeLayoutImages, ImagesLandOnTheTilesOfTheirTeethAndAMoveTakesTheTilesTeethWithOneRevision)
{
    // Shot 3 names the teeth of shot 2 again: a move between them changes nothing.
    WriteProgression("Molars and front", {Shot(kRightMolars), Shot(kFront), Shot(kLeftMolars), Shot(kLeftMolars)});
    CKoDicomImageWrapper* right = AddImage(kRightMolars);
    CKoDicomImageWrapper* front = AddImage(kFront);
    CKoDicomImageWrapper* left = AddImage(kLeftMolars);
    Open();
    EXPECT_EQ(std::string(dialog->GetTitleText()), "Molars and front");
    EXPECT_NE(dialog->GetDescriptionText().Find("Made for Molars and front\nProgression contains 4 entries"), -1)
        << dialog->GetDescriptionText().GetString();
    ASSERT_EQ(dialog->GetLayout().GetTileCount(), 4) << "one tile per shot, no extra tile";
    EXPECT_EQ(On(0), right);
    EXPECT_EQ(On(1), front);
    EXPECT_EQ(On(2), left);
    // Shots 2 and 3 name the same teeth and there is one image for them: the first matching tile
    // gets it and the second stays empty.
    EXPECT_EQ(On(3), nullptr);
    EXPECT_TRUE(Tile(0)->IsSelected());
    EXPECT_EQ(dialog->GetChart().currentStep, 0);
    EXPECT_NE(dialog->GetTracker().GetAssociation(1)->GetFirstItem()->Caption.Find("Teeth: "), -1);

    // The right molars' image dragged onto the front teeth's tile.
    DragTile(0, 1);
    // The dragged image goes in front of the one already there, so the tile now holds two. Its
    // teeth change from 0x7 to 0x1F8000, which makes one revision.
    EXPECT_EQ(On(1), right);
    EXPECT_EQ(dialog->GetTracker().GetItemCount(1), 2);
    EXPECT_EQ(GetTeethSelectionFromDataset(*right).adultTeeth, kFront);
    EXPECT_EQ(RevisionsOf(*right).teeth, 1);
    EXPECT_EQ(Changed(right), 1);

    // The left molars' image onto the other tile of the same teeth.
    DragTile(2, 3);
    EXPECT_EQ(On(3), left);
    EXPECT_EQ(GetTeethSelectionFromDataset(*left).adultTeeth, kLeftMolars);
    EXPECT_EQ(RevisionsOf(*left).teeth, 0) << "the same teeth record no revision";
    // Having another image stacked onto it is no change to the front image.
    EXPECT_EQ(RevisionsOf(*front).teeth, 0);

    // A click on a shot of the chart selects its tile.
    dialog->SendMessage(Dlg::kChartMessage, 0, 2);
    // The 2 sent as the last argument is the index of the shot and so the number of the tile.
    // SendMessage returns when the message has been handled, so nothing has to settle first.
    EXPECT_TRUE(Tile(2)->IsSelected());
    EXPECT_FALSE(Tile(0)->IsSelected());
    // The other direction, from tile to chart. Tile 3 holds a single image, so the click selects
    // it without asking for a primary image.
    qm::test::Click(dialog->GetView(), Centre(3));
    qm::test::SettleEvents();
    EXPECT_EQ(dialog->GetChart().currentStep, 3) << "the selected tile's shot is highlighted";

    if (const char* docs = std::getenv("QM_CAPTURE_DOC_DIR")) {
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(dialog.get(), std::string(docs) + "/reorganise-layout.png"));
    }
}

TEST_F(ReorganizeLayoutImages, ImagesWithoutATileOfTheirTeethGetExtraTilesAndTheStandardImageIsPrimary)
{
    WriteProgression("Front", {Shot(kFront)});
    // Added before the standard image on purpose: if the order of adding decided, the ghosted one
    // would be in front.
    CKoDicomImageWrapper* ghost = AddImage(kFront, true);
    CKoDicomImageWrapper* standard = AddImage(kFront);
    CKoDicomImageWrapper* molars = AddImage(kRightMolars);
    CKoDicomImageWrapper* none = AddImage(0);
    Open();
    // The extra tiles do not follow the order of adding: the molars' image was added before the
    // one without teeth, yet the tile for no teeth is number 1 and the molars' tile number 2.
    ASSERT_EQ(dialog->GetLayout().GetTileCount(), 3) << "the shot, one for no teeth, one for the molars";
    EXPECT_EQ(On(0), standard) << "the image that is not ghosted goes in front, whatever the order";
    EXPECT_EQ(dialog->GetTracker().GetItemCount(0), 2);
    EXPECT_NE(dialog->GetTracker().GetAssociation(0)->GetItemAt(1)->Caption.Find("Ghosted"), -1);
    COLPLayoutTile* noTeeth = dialog->GetLayout().FindTileByID(1);
    COLPLayoutTile* molarTile = dialog->GetLayout().FindTileByID(2);
    ASSERT_NE(noTeeth, nullptr);
    ASSERT_NE(molarTile, nullptr);
    EXPECT_EQ(noTeeth->AdultTeeth, 0u);
    EXPECT_EQ(dialog->GetTileWrapper(noTeeth), none);
    EXPECT_EQ(molarTile->AdultTeeth, kRightMolars);
    EXPECT_EQ(dialog->GetTileWrapper(molarTile), molars);
    // With no teeth to name, the caption still shows the modality that AddImage wrote.
    EXPECT_NE(dialog->GetTracker().GetAssociation(1)->GetFirstItem()->Caption.Find("Modality: IO"), -1);
    (void)ghost;

    // A click on the stacked tile asks which image is primary.
    bool asked = false;
    qm::test::WhenModalDialog<CImageSelectionDlg>([&](CImageSelectionDlg& selection) {
        asked = true;
        CString prompt;
        selection.GetInformation().GetWindowText(prompt);
        EXPECT_EQ(std::string(prompt), "Please select which image should be the primary image for this entry");
        COIPThumbnailCtrl& strip = selection.GetStrip();
        // The strip fills while events run, so the second cell may not exist yet; the pointer is
        // tested before its visibility is asked for. That cell is the ghosted image, second on the
        // tile behind the standard one.
        ASSERT_TRUE(qm::test::RunUntil(
            [&] { return strip.IsLayoutValid() && strip.GetCell(1) && strip.GetCell(1)->IsWindowVisible(); }, 10000));
        // A click may come too early to count, so it is tried up to three times. The condition
        // ends the loop as soon as the cell is selected, which keeps a further click from reaching
        // a selected cell.
        for (int attempt = 0; attempt < 3 && !strip.IsSelected(1); ++attempt) {
            qm::test::ClickButton(*strip.GetCell(1));
            qm::test::RunUntil([&] { return strip.IsSelected(1) != FALSE; }, 2000);
        }
        qm::test::ClickButton(*selection.GetDlgItem(IDOK));
    });
    qm::test::Click(dialog->GetView(), Centre(0));
    ASSERT_TRUE(qm::test::RunUntil([&] { return asked; }, 20000));
    qm::test::SettleEvents();
    EXPECT_EQ(On(0), ghost) << "the chosen image becomes the primary one";
    // Which image is in front belongs to the layout alone; no teeth or ghosting change, so the
    // list stays empty.
    EXPECT_EQ(dialog->GetChangedImages().GetSize(), 0) << "nothing is recorded in the images";
}

TEST_F(ReorganizeLayoutImages, RotationAndGhostingAreRecordedAndAudited)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    qm::test::AuditPeer audit(root.path().string());
    ASSERT_GT(audit.Port(), 0) << audit.Output();
    ASSERT_TRUE(audit.Connect()) << audit.Output();
    WriteProgression("Two", {Shot(kRightMolars), Shot(kFront)});
    CKoDicomImageWrapper* right = AddImage(kRightMolars);
    CKoDicomImageWrapper* front = AddImage(kFront);
    Open();
    // Kept as numbers before the rotation, since the frame is asked for again afterwards.
    const DWORD width = right->GetFrameImage(0)->GetWidth(), height = right->GetFrameImage(0)->GetHeight();

    // Tile 0 is the selected one after opening, so the rotation applies to the right molars' image
    // with no click on a tile.
    ASSERT_TRUE(qm::test::ClickListEntry(dialog->GetButtons(), Dlg::kRotate90));
    EXPECT_EQ(right->GetFrameImage(0)->GetWidth(), height);
    EXPECT_EQ(right->GetFrameImage(0)->GetHeight(), width);
    // Comparing the whole list also proves that the rotation was recorded once.
    EXPECT_EQ(RevisionsOf(*right).operations, (std::vector<std::string>{"Rotate 90.00"}));
    EXPECT_EQ(On(0), right) << "the rotated picture stays the tile's";

    // The front image dragged onto the ghost picture, twice.
    CRect ghost;
    // The target is a window of its own beside the view. Its rectangle is in screen coordinates
    // while Drag expects the view's client pixels, hence the conversion; the point may well lie
    // outside the view.
    dialog->GetGhostTarget().GetWindowRect(&ghost);
    CPoint target = ghost.CenterPoint();
    dialog->GetView().ScreenToClient(&target);
    qm::test::Drag(dialog->GetView(), Centre(1), target);
    qm::test::SettleEvents();
    ASSERT_EQ(boxes, (std::vector<std::string>{
                         "Ghost/Unghost image This Image?: Are you sure you want to ghost/unghost this image?"}));
    EXPECT_TRUE(IsImageGhosted(*front));
    EXPECT_NE(dialog->GetTracker().GetAssociation(1)->GetFirstItem()->Caption.Find("Ghosted"), -1);
    // The same drag again undoes the first: the image is standard once more and the caption loses
    // its "Ghosted".
    qm::test::Drag(dialog->GetView(), Centre(1), target);
    qm::test::SettleEvents();
    EXPECT_FALSE(IsImageGhosted(*front));
    EXPECT_TRUE(IsImagePrimary(*front));
    EXPECT_EQ(dialog->GetTracker().GetAssociation(1)->GetFirstItem()->Caption.Find("Ghosted"), -1);
    // Ghosted and made standard again, the image was changed twice but is listed once.
    EXPECT_EQ(Changed(front), 1);
    EXPECT_EQ(Changed(right), 1);

    // Type 23 comes from the second drag, so waiting for it covers the type 21 of the first as
    // well.
    ASSERT_TRUE(qm::test::RunUntil([&] { return !audit.PacketsOfType(23).empty(); }, 30000)) << audit.Output();
    ASSERT_EQ(audit.PacketsOfType(21).size(), 1u) << "Image Ghosted";
    ASSERT_EQ(audit.PacketsOfType(23).size(), 1u) << "Image Made Standard";
}

TEST_F(ReorganizeLayoutImages, ACaptionDoubleClickEditsTheTeethInTheTeethDialog)
{
    WriteProgression("Two", {Shot(kRightMolars), Shot(kFront)});
    CKoDicomImageWrapper* right = AddImage(kRightMolars);
    Open();
    bool asked = false;
    qm::test::WhenModalDialog<CSelectTeethDlg>([&](CSelectTeethDlg& teeth) {
        asked = true;
        // The dialog opens with the teeth the image has now.
        EXPECT_EQ(teeth.m_adultTeeth, kRightMolars);
        // No OK follows: the click on the clear button alone has to store an empty selection.
        qm::test::ClickButton(teeth.GetClearButton());
    });
    qm::test::DoubleClick(dialog->GetView(), CaptionCentre(0));
    ASSERT_TRUE(qm::test::RunUntil([&] { return asked; }, 20000));
    qm::test::SettleEvents();
    // Clearing is a change like any other, with one revision and one entry in the list of changed
    // images.
    EXPECT_EQ(GetTeethSelectionFromDataset(*right).adultTeeth, 0u);
    EXPECT_EQ(RevisionsOf(*right).teeth, 1);
    EXPECT_EQ(Changed(right), 1);
}

TEST_F(ReorganizeLayoutImages, UnsuitableProgressionsAreRefusedAndTheChoiceIsOfferedAgain)
{
    struct Case {
        std::string name;
        std::vector<_OSPToothProgressionEntry> shots;
        std::string warning;
    };
    // The first case has the same shots as "Usable", so its name alone gets it refused. The last
    // three add one entry with action 3, 4 or 1 to an ordinary shot, so a single such entry is
    // enough to refuse the whole progression.
    const std::vector<Case> cases = {
        {"Sensor_Orientation_Map", {Shot(kFront)}, "You selected the sensor orientation map progression."},
        {"Empty", {}, "You selected a progression that does not have any tiles."},
        {"Continuous", {Shot(kFront), Shot(0, 3)}, "You selected a continuous capture progression."},
        {"Several shots", {Shot(kFront), Shot(0, 4)}, "You selected a multiple shot progression definition."},
        {"Prompted", {Shot(kFront), Shot(0, 1)}, "You selected a progression that contains prompts for teeth."},
    };
    // Remembered, so Open lays the images out at once and the selection dialog appears first when
    // the button is clicked.
    WriteProgression("Usable", {Shot(kFront)});
    AddImage(kFront);
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the file of the previous case, so that "Usable" and the present one are the
        // choices. The test of the extension spares the teeth definition, which lies in the same
        // folder.
        for (const fs::directory_entry& file : fs::directory_iterator(Bin()))
            if (file.path().extension() == ".Progression" && file.path().stem() != "Usable")
                fs::remove(file.path());
        WriteProgression(c.name, c.shots, false);
        // Emptied for each case, since exactly one warning is expected further down.
        boxes.clear();
        int offered = 0;
        // First the unsuitable one, then "Usable" the second time it is offered.
        std::function<void(CSelectProgressionDlg&)> choose = [&](CSelectProgressionDlg& choice) {
            // Called once per offer: 1 picks the unsuitable progression, 2 picks "Usable". The
            // progression is found by name, so its place in the list does not matter.
            ++offered;
            const std::string wanted = offered == 1 ? c.name : "Usable";
            for (int i = 0; i < choice.GetProgressionCount(); ++i)
                if (std::string(choice.GetProgression(i)->name) == wanted) {
                    qm::test::ClickWindowCentre(choice.GetChart(i));
                    break;
                }
            // A registration serves one dialog, so the handler registers itself again for the
            // second offer. That is why it is a named std::function; a plain lambda could not
            // refer to itself.
            if (offered == 1)
                qm::test::WhenModalDialog<CSelectProgressionDlg>(choose);
        };
        qm::test::WhenModalDialog<CSelectProgressionDlg>(choose);
        ASSERT_TRUE(qm::test::ClickListEntry(dialog->GetButtons(), Dlg::kSelectNewLayout));
        // The handler refers to locals of this loop, so both offers must be over before the next
        // round starts.
        ASSERT_TRUE(qm::test::RunUntil([&] { return offered == 2 && !qm::test::RunningModalDialog(); }, 20000));
        qm::test::SettleEvents();
        // One warning for the refused choice and none for "Usable".
        ASSERT_EQ(boxes.size(), 1u);
        // Searching backwards from position 0 can match at the very start alone, so this tests the
        // beginning of the text and lets more follow the warning.
        EXPECT_EQ(boxes[0].rfind("Invalid Progression Selected: " + c.warning, 0), 0u) << boxes[0];
        EXPECT_EQ(std::string(dialog->GetTitleText()), "Usable");
        EXPECT_EQ(std::string(theConfiguration.m_reorganizeLayoutText), (Bin() / "Usable.Progression").string());
    }
}

TEST_F(ReorganizeLayoutImages, CancellingTheFirstChoiceClosesWithNoChangeAndTheInstalledRunReportsChanges)
{
    // Without a remembered progression the choice comes first.
    WriteProgression("Front", {Shot(kFront)}, false);
    AddImage(kRightMolars);
    CArray<CKoDicomImageWrapper*> list, changed;
    list.Add(images[0].get());
    // Must come before InstallCaptureDialogs: with nothing installed the call returns IDCANCEL
    // without opening a dialog.
    EXPECT_EQ(qm::capture::RunReorganizeLayoutImages(nullptr, list, changed), IDCANCEL)
        << "nothing installed: nothing to run";
    qm::capture_dialogs::InstallCaptureDialogs();
    ASSERT_TRUE(qm::capture::IsReorganizeLayoutImagesInstalled());
    qm::test::WhenModalDialog<CSelectProgressionDlg>([](CSelectProgressionDlg& choice) { choice.EndDialog(IDCANCEL); });
    // Cancelling the choice is not reported as IDCANCEL: the run ends with IDOK and an empty list,
    // so callers have to look at the list to learn whether something changed.
    EXPECT_EQ(qm::capture::RunReorganizeLayoutImages(nullptr, list, changed), IDOK);
    EXPECT_EQ(changed.GetSize(), 0);

    // Chosen: the molars' image is moved onto the front teeth's tile.
    qm::test::WhenModalDialog<CSelectProgressionDlg>([](CSelectProgressionDlg& choice) {
        // "Front" is the one progression in the folder, so the first chart is the right one.
        qm::test::ClickWindowCentre(choice.GetChart(0));
    });
    qm::test::WhenModalDialog<Dlg>([this](Dlg& running) {
        // The tile of the shot and an extra one for the molars make two. The fixture's own helpers
        // cannot be used, because this dialog belongs to the run and the member is null.
        qm::test::RunUntil([&] { return running.GetLayout().GetTileCount() == 2; }, 10000);
        COLPLayoutDrawer& drawer = running.GetView().GetDrawer();
        CPoint from, to;
        // Tile 0, the empty one of the front teeth, becomes the end of the drag and the other tile
        // its start. This works because there are exactly two tiles, which the wait above sees to.
        for (int i = 0; i < drawer.GetEntryCount(); ++i)
            (drawer.GetEntryAt(i)->Tile->ID == 0 ? to : from) = drawer.GetEntryAt(i)->ImageArea.CenterPoint();
        qm::test::Drag(running.GetView(), from, to);
        qm::test::SettleEvents();
        // Ends the modal dialog; until then the call below does not return.
        qm::test::ClickListEntry(running.GetButtons(), Dlg::kDone);
    });
    EXPECT_EQ(qm::capture::RunReorganizeLayoutImages(nullptr, list, changed), IDOK);
    ASSERT_EQ(changed.GetSize(), 1);
    // The list hands back the caller's own pointer, not a copy of the image.
    EXPECT_EQ(changed[0], images[0].get());
    EXPECT_EQ(GetTeethSelectionFromDataset(*images[0]).adultTeeth, kFront);
    // The progression chosen in the dialog is now the remembered one, although it was written with
    // remember set to false.
    EXPECT_EQ(std::string(theConfiguration.m_reorganizeLayoutText), (Bin() / "Front.Progression").string());
    // Taken out again, as the first check of this test depends on nothing being installed.
    qm::capture::InstallReorganizeLayoutImages(nullptr);
}

}  // namespace
}  // namespace reorganize_layout_images_test
