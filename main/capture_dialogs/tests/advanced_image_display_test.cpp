// The "Image Display" a capture plug-in opens, driven by clicks on its
// command list: three operations undone in reverse order and redone
// forward, "Original" enabled exactly while something can be undone, the
// copy that needs the export permission and reaches the audit trail
// server, and the caller's image left as it was.
#include "capture_dialogs/advanced_image_display_dlg.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "annotations/install.h"
#include "annotations/label_rectangle.h"
#include "capture/host_callbacks.h"
#include "capture_dialogs/install.h"
#include "import_export/export_images_dlg.h"
#include "import_export/install.h"
#include "configuration/program_configuration.h"
#include "dicom_adapters/image_type.h"
#include "dicom_adapters/image_wrapper.h"
#include "imaging/flips.h"
#include "imaging/point_tone.h"
#include "imaging/rotate_custom.h"
#include "platform/ui/message_box.h"
#include "printing_install/install.h"
#include "printing_interface/print_images_dlg.h"
#include "platform/ui/ui_application.h"
#include "test_datasets.h"
#include "viewing_peers.h"
#include "viewing_test_support.h"

namespace advanced_image_display_test {
namespace {

using Dlg = CAdvancedImageDisplayDlg;

bool SamePixels(const COIPImage* a, const COIPImage* b)
{
    if (!a || !b || a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight() ||
        a->GetBitsPerPixel() != b->GetBitsPerPixel())
        return false;
    const size_t row = (size_t(a->GetWidth()) * a->GetBitsPerPixel() + 7) / 8;
    for (DWORD y = 0; y < a->GetHeight(); ++y)
        if (std::memcmp(a->GetPixels() + size_t(y) * a->GetStride(), b->GetPixels() + size_t(y) * b->GetStride(), row))
            return false;
    return true;
}

// Every element of the dataset as text, by tag.
std::map<uint32_t, std::string> ElementTexts(const Ko::Dicom::Dataset& dataset)
{
    std::map<uint32_t, std::string> texts;
    for (UINT i = 0; i < dataset.GetCount(); ++i) {
        const Ko::Dicom::Element element = dataset.GetAt(i);
        std::string text = std::to_string(element.GetVR()) + ":" + std::to_string(element.GetCount());
        for (UINT v = 0; v < element.GetCount(); ++v) {
            const Ko::String value = element.GetString(v);
            text += "|" + value.ToStdString();
        }
        texts[element.GetTag()] = text;
    }
    return texts;
}

class AdvancedImageDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        qm::annotations::InstallAnnotations();
        saved = static_cast<const CProgramConfigurationFields&>(theConfiguration);
        theConfiguration.Change([](CProgramConfigurationFields& f) {
            f.m_defaultRealTimeFilterId = 0;
            f.m_clipboardFootnote = 0;
            f.m_useToolbarStyleViewing = 0;
        });
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request.caption);
            return IDYES;
        });
        image.reset(qm::test::MakeImageWrapper(1, 140, 90, {{0x00100010, "Display^Patient"}, {0x00080060, "IO"}}));
        ASSERT_NE(image, nullptr);
        original.reset(image->GetFrameImage(0)->Clone(TRUE));
    }
    void TearDown() override
    {
        if (dialog && dialog->GetSafeHwnd())
            dialog->DestroyWindow();
        dialog.reset();
        qm::platform::ui::SetMessageBoxHook(nullptr);
        theConfiguration.Change([this](CProgramConfigurationFields& f) { f = saved; });
    }
    Dlg& Open()
    {
        dialog = std::make_unique<Dlg>(nullptr, image.get());
        EXPECT_TRUE(dialog->Create(Dlg::IDD, nullptr));
        dialog->ShowWindow(SW_SHOW);
        qm::test::SettleEvents();
        return *dialog;
    }
    // A click on each group of the path, then on the command.
    void ClickPath(std::initializer_list<UINT> groups, UINT id)
    {
        COCTRLPGraphicButtonListCtrl* list = &dialog->GetCommands();
        for (UINT group : groups) {
            ASSERT_TRUE(qm::test::ClickListEntry(*list, group)) << group;
            list = list->GetSubList(group);
            ASSERT_NE(list, nullptr) << group;
            ASSERT_TRUE(list->IsWindowVisible()) << "the sub-list " << group << " pops up";
        }
        ASSERT_TRUE(qm::test::ClickListEntry(*list, id)) << id;
    }
    bool Enabled(UINT id)
    {
        COCTRLPGraphicButtonListCtrl& list = dialog->GetCommands();
        for (int i = 0; i < list.GetCount(); ++i)
            if (list.GetIdAt(i) == id)
                return list.entries[static_cast<size_t>(i)]->enabled;
        ADD_FAILURE() << "no entry " << id;
        return false;
    }

    CProgramConfigurationFields saved;
    std::vector<CString> boxes;
    std::unique_ptr<CKoDicomImageWrapper> image;
    std::unique_ptr<COIPImage> original;
    std::unique_ptr<Dlg> dialog;
};

TEST_F(AdvancedImageDisplay, ThreeOperationsAreUndoneInReverseAndRedoneForwardOriginalOnlyWhileUndoable)
{
    Open();
    ASSERT_TRUE(SamePixels(dialog->GetWorkingImage(), original.get()));
    EXPECT_FALSE(Enabled(Dlg::kUndo));
    EXPECT_FALSE(Enabled(Dlg::kOriginal));
    EXPECT_FALSE(Enabled(Dlg::kRedo));

    struct Step {
        std::initializer_list<UINT> path;
        UINT id;
        const char* undoText;
    };
    const Step steps[] = {
        {{Dlg::kFlipGroup}, Dlg::kFlipHorizontal, "Flip Horizontally"},
        {{Dlg::kEnhancementsGroup}, Dlg::kInvert, "Invert"},
        {{Dlg::kRotateGroup}, Dlg::kRotate90, "Rotate 90"},
    };
    std::vector<std::unique_ptr<COIPImage>> after;  // the working image after each step
    for (const Step& step : steps) {
        ASSERT_NO_FATAL_FAILURE(ClickPath(step.path, step.id));
        after.emplace_back(dialog->GetWorkingImage()->Clone(TRUE));
        EXPECT_EQ(std::string(dialog->GetUndoHistory().GetUndoDescription()), step.undoText);
        EXPECT_TRUE(Enabled(Dlg::kUndo));
        EXPECT_TRUE(Enabled(Dlg::kOriginal));
    }
    // Each step really changed the image, as its operation does.
    std::unique_ptr<COIPImage> flipped(OIPFlipHorizontal(original.get(), nullptr));
    std::unique_ptr<COIPImage> inverted(OIPInvert(flipped.get(), nullptr));
    std::unique_ptr<COIPImage> rotated(OIPRotate90(inverted.get(), nullptr));
    EXPECT_TRUE(SamePixels(after[0].get(), flipped.get()));
    EXPECT_TRUE(SamePixels(after[1].get(), inverted.get()));
    EXPECT_TRUE(SamePixels(after[2].get(), rotated.get()));

    const COIPImage* undone[] = {after[1].get(), after[0].get(), original.get()};
    for (const COIPImage* expected : undone) {
        ASSERT_TRUE(qm::test::ClickListEntry(dialog->GetCommands(), Dlg::kUndo));
        EXPECT_TRUE(SamePixels(dialog->GetWorkingImage(), expected));
        EXPECT_TRUE(SamePixels(dialog->GetDisplayedImage(), expected)) << "the viewer shows the working image";
        EXPECT_TRUE(Enabled(Dlg::kRedo));
    }
    EXPECT_FALSE(Enabled(Dlg::kUndo));
    EXPECT_FALSE(Enabled(Dlg::kOriginal)) << "nothing left to undo";
    for (const auto& expected : after) {
        ASSERT_TRUE(qm::test::ClickListEntry(dialog->GetCommands(), Dlg::kRedo));
        EXPECT_TRUE(SamePixels(dialog->GetWorkingImage(), expected.get()));
    }
    EXPECT_FALSE(Enabled(Dlg::kRedo));

    // Original: the first frame again, the history gone.
    ASSERT_TRUE(qm::test::ClickListEntry(dialog->GetCommands(), Dlg::kOriginal));
    EXPECT_TRUE(SamePixels(dialog->GetWorkingImage(), original.get()));
    EXPECT_FALSE(Enabled(Dlg::kUndo));
    EXPECT_FALSE(Enabled(Dlg::kOriginal));
    EXPECT_TRUE(boxes.empty()) << "without labels Original asks nothing";

    if (const char* docs = std::getenv("QM_CAPTURE_DOC_DIR")) {
        ASSERT_NO_FATAL_FAILURE(ClickPath({Dlg::kEnhancementsGroup}, Dlg::kSharpen));
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(dialog.get(), std::string(docs) + "/advanced-image-display.png"));
    }

    // Closing leaves the caller's image as it was.
    dialog->OnCancel();
    EXPECT_TRUE(SamePixels(image->GetFrameImage(0), original.get()));
}

TEST_F(AdvancedImageDisplay, AnOperationWithoutAnImageDoesNothing)
{
    dialog = std::make_unique<Dlg>(nullptr, nullptr);
    ASSERT_TRUE(dialog->Create(Dlg::IDD, nullptr));
    dialog->ShowWindow(SW_SHOW);
    qm::test::SettleEvents();
    ASSERT_NO_FATAL_FAILURE(ClickPath({Dlg::kFlipGroup}, Dlg::kFlipVertical));
    EXPECT_EQ(dialog->GetWorkingImage(), nullptr);
    EXPECT_FALSE(Enabled(Dlg::kUndo));
    EXPECT_EQ(std::string(dialog->GetTitleText()), "MEASUREMENT NOT CALIBRATED!");
}

TEST_F(AdvancedImageDisplay, ACopyNeedsThePermissionPutsTheWholeImageAndIsAudited)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    qm::test::TempFolder folder{"qm-advanced-display"};
    qm::test::CopyPermissionUsers users;
    ASSERT_TRUE(users.opened);
    qm::test::AuditPeer audit(folder.path().string());
    ASSERT_GT(audit.Port(), 0) << audit.Output();
    ASSERT_TRUE(audit.Connect()) << audit.Output();
    Open();

    ASSERT_TRUE(users.LogIn("clerk", "Clerk#1"));
    QGuiApplication::clipboard()->clear();
    ASSERT_NO_FATAL_FAILURE(ClickPath({Dlg::kImageOperations}, Dlg::kCopy));
    EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull()) << "nothing copied without 0x200";

    ASSERT_TRUE(users.LogIn("tech", "Tech#1"));
    ASSERT_NO_FATAL_FAILURE(ClickPath({Dlg::kImageOperations}, Dlg::kCopy));
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(140, 90)) << "an empty selection copies it all";
    ASSERT_TRUE(qm::test::RunUntil([&] { return !audit.PacketsOfType(7).empty(); }, 30000)) << audit.Output();
    const std::vector<std::string> copies = audit.PacketsOfType(7);
    ASSERT_EQ(copies.size(), 1u) << audit.Output();
    EXPECT_EQ(qm::test::PacketField(copies[0], "patient_name"), "Display^Patient");
    EXPECT_NE(qm::test::PacketField(copies[0], "text").find("Copy image to clipboard"), std::string::npos);
}

TEST_F(AdvancedImageDisplay, OperationsAndACalibrationChangeTheCallersDatasetOnlyInItsCalibration)
{
    const std::map<uint32_t, std::string> before = ElementTexts(*image);
    Open();
    ASSERT_NO_FATAL_FAILURE(ClickPath({Dlg::kFlipGroup}, Dlg::kFlipVertical));
    ASSERT_NO_FATAL_FAILURE(ClickPath({Dlg::kEnhancementsGroup}, Dlg::kInvert));
    EXPECT_EQ(std::string(dialog->GetTitleText()), "MEASUREMENT NOT CALIBRATED!");
    // What the calibration tool calls once the operator calibrated.
    dialog->ApplyCalibrationFactor(0.125);
    EXPECT_EQ(std::string(dialog->GetTitleText()), "Calibrated");
    EXPECT_DOUBLE_EQ(dialog->GetViewer().GetCalibration(), 0.125);
    dialog->OnCancel();

    const std::map<uint32_t, std::string> after = ElementTexts(*image);
    // The scale element, and the content date and time that say when it changed.
    const std::set<uint32_t> mayChange = {0xC0000006, 0x00080023, 0x00080033};
    for (const auto& [tag, text] : after) {
        if (mayChange.count(tag))
            continue;
        const auto found = before.find(tag);
        ASSERT_NE(found, before.end()) << std::hex << tag << " was added";
        EXPECT_EQ(found->second, text) << std::hex << tag;
    }
    for (const auto& [tag, text] : before)
        EXPECT_TRUE(mayChange.count(tag) || after.count(tag)) << std::hex << tag << " was removed";
    double stored = 0;
    ASSERT_TRUE(qm::pages::GetUsableImageCalibration(*image, stored));
    EXPECT_DOUBLE_EQ(stored, 0.125);
    EXPECT_TRUE(SamePixels(image->GetFrameImage(0), original.get())) << "the pixels stay the dialog's";
}

TEST_F(AdvancedImageDisplay, SaveExportOpensTheRealExportWithTheDisplayedImage)
{
    qm::import_export::InstallImportExport();
    Open();
    ASSERT_NO_FATAL_FAILURE(ClickPath({Dlg::kEnhancementsGroup}, Dlg::kInvert));
    const COIPImage* shown = dialog->GetDisplayedImage();
    bool reached = false;
    qm::test::WhenModalDialog<CExportImagesDlg>([&](CExportImagesDlg& exporter) {
        reached = true;
        EXPECT_EQ(exporter.previewImage, shown) << "the export takes what is displayed";
        qm::test::ClickWindowCentre(exporter.GetCancelButton());
    });
    ASSERT_NO_FATAL_FAILURE(ClickPath({Dlg::kImageOperations}, Dlg::kExport));
    EXPECT_TRUE(reached);
}

TEST_F(AdvancedImageDisplay, ThePluginsCallbackShowsImageDisplayOnceInstalledAndNothingForNoImage)
{
    qm::capture_dialogs::InstallCaptureDialogs();
    CString caption;
    bool showedImage = false;
    qm::test::WhenModalDialog<Dlg>([&](Dlg& running) {
        running.GetWindowText(caption);
        showedImage = running.GetWorkingImage() != nullptr;
        CWnd* close = running.GetDlgItem(IDCANCEL);
        ASSERT_NE(close, nullptr);
        qm::test::ClickWindowCentre(*close);
    });
    qm::capture::AdvancedImageDisplayCallback(image.get());
    EXPECT_EQ(std::string(caption), "Image Display");
    EXPECT_TRUE(showedImage);
    EXPECT_TRUE(SamePixels(image->GetFrameImage(0), original.get()));
    // A null image shows nothing (a dialog would never close here).
    qm::capture::AdvancedImageDisplayCallback(nullptr);
    qm::capture::InstallAdvancedImageDisplay(nullptr);
}

TEST_F(AdvancedImageDisplay, RevertingWithLabelsAsksFirstAndLeavesTheLabelsWhereTheyAre)
{
    struct Case {
        const char* what;
        int answer;
        bool reverted;
    } const cases[] = {
        {"No keeps the working image", IDNO, false},
        {"Yes takes the first frame again", IDYES, true},
    };
    for (const Case& c : cases) {
        Open();
        ASSERT_TRUE(dialog->GetLabelManager()->AddLabel(new CLabelRectangle));
        ASSERT_NO_FATAL_FAILURE(ClickPath({Dlg::kFlipGroup}, Dlg::kFlipVertical));
        std::unique_ptr<COIPImage> flipped(dialog->GetWorkingImage()->Clone(TRUE));
        std::vector<CString> asked;
        qm::platform::ui::SetMessageBoxHook([&](const qm::platform::ui::MessageBoxRequest& request) {
            asked.push_back(request.caption);
            return c.answer;
        });
        ASSERT_TRUE(qm::test::ClickListEntry(dialog->GetCommands(), Dlg::kOriginal));
        ASSERT_EQ(asked.size(), 1u) << c.what;
        EXPECT_EQ(std::string(asked[0]), "Revert To Original") << c.what;
        EXPECT_TRUE(SamePixels(dialog->GetWorkingImage(), c.reverted ? original.get() : flipped.get())) << c.what;
        EXPECT_EQ(Enabled(Dlg::kUndo), !c.reverted) << c.what;
        EXPECT_EQ(dialog->GetLabelManager()->GetCount(), 1) << c.what << ": the labels stay";
        dialog->DestroyWindow();
        dialog.reset();
    }
}

TEST_F(AdvancedImageDisplay, InToolbarStyleTheButtonsOpenTheGroupsAndUndoRedoCarriesTheListsState)
{
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_useToolbarStyleViewing = 1; });
    Open();
    ASSERT_TRUE(dialog->IsToolbarStyle());
    EXPECT_FALSE(dialog->GetCommands().IsWindowVisible()) << "the buttons stand in for the list";
    COCTRLPBitmapButton* flip = dialog->GetToolbarButton(Dlg::IDC_FLIP);
    COCTRLPBitmapButton* undoRedo = dialog->GetToolbarButton(Dlg::IDC_UNDO_REDO);
    ASSERT_TRUE(flip && undoRedo);
    ASSERT_TRUE(flip->IsWindowVisible());

    auto entryOf = [](COCTRLPGraphicButtonListCtrl& list, UINT id) -> COCTRLP_GBLCEntry* {
        for (int i = 0; i < list.GetCount(); ++i)
            if (list.GetIdAt(i) == id)
                return list.entries[static_cast<size_t>(i)].get();
        return nullptr;
    };
    qm::test::ClickWindowCentre(*undoRedo);
    COCTRLPGraphicButtonListCtrl* history = dialog->GetCommands().GetSubList(Dlg::kUndoRedoGroup);
    ASSERT_NE(history, nullptr);
    EXPECT_TRUE(history->IsWindowVisible());
    ASSERT_TRUE(entryOf(*history, Dlg::kUndo) && entryOf(*history, Dlg::kOriginal));
    EXPECT_FALSE(entryOf(*history, Dlg::kUndo)->enabled);
    EXPECT_FALSE(entryOf(*history, Dlg::kOriginal)->enabled);
    history->ShowWindow(SW_HIDE);

    qm::test::ClickWindowCentre(*flip);
    COCTRLPGraphicButtonListCtrl* flips = dialog->GetCommands().GetSubList(Dlg::kFlipGroup);
    ASSERT_NE(flips, nullptr);
    ASSERT_TRUE(flips->IsWindowVisible());
    ASSERT_TRUE(qm::test::ClickListEntry(*flips, Dlg::kFlipHorizontal));
    std::unique_ptr<COIPImage> flipped(OIPFlipHorizontal(original.get(), nullptr));
    EXPECT_TRUE(SamePixels(dialog->GetWorkingImage(), flipped.get()));

    qm::test::ClickWindowCentre(*undoRedo);
    ASSERT_TRUE(history->IsWindowVisible());
    EXPECT_TRUE(entryOf(*history, Dlg::kUndo)->enabled);
    EXPECT_TRUE(entryOf(*history, Dlg::kOriginal)->enabled);
    EXPECT_FALSE(entryOf(*history, Dlg::kRedo)->enabled);
    EXPECT_EQ(std::string(entryOf(*history, Dlg::kUndo)->secondLine), "Flip Horizontally");
    ASSERT_TRUE(qm::test::ClickListEntry(*history, Dlg::kUndo));
    EXPECT_TRUE(SamePixels(dialog->GetWorkingImage(), original.get()));
}

TEST_F(AdvancedImageDisplay, TheFootnoteFilledForTheImageGoesBelowTheCopy)
{
    qm::printing::InstallPrinting();
    ASSERT_EQ(std::string(GetReplacedStringForImage("<PATIENTNAME>", *image, "<Not Provided>")), "Display^Patient")
        << "the footnote's placeholders are the printing library's";
    struct Case {
        const char* what;
        int on;
        const char* text;
        bool taller;
    } const cases[] = {
        {"off: the image alone", 0, "<PATIENTNAME>", false},
        {"on with an empty text: the image alone", 1, "", false},
        {"on: a caption band below", 1, "<PATIENTNAME>\r\n<PATIENTDOB>", true},
    };
    Open();
    for (const Case& c : cases) {
        theConfiguration.Change([&](CProgramConfigurationFields& f) {
            f.m_clipboardFootnote = c.on;
            f.m_clipboardFootnoteText = c.text;
        });
        QGuiApplication::clipboard()->clear();
        ASSERT_NO_FATAL_FAILURE(ClickPath({Dlg::kImageOperations}, Dlg::kCopy));
        const QImage pasted = QGuiApplication::clipboard()->image();
        EXPECT_EQ(pasted.width(), 140) << c.what;
        EXPECT_EQ(pasted.height() > 90, c.taller) << c.what << ": " << pasted.height();
    }
}

TEST_F(AdvancedImageDisplay, AnImagesOwnCalibrationScaleIsKeptAndShownAsCalibrated)
{
    struct Case {
        const char* what;
        double stored;  // 0: none stored
        const char* title;
        double factor;
    } const cases[] = {
        {"no scale and no database entry", 0, "MEASUREMENT NOT CALIBRATED!", 1.0},
        {"a stored scale", 0.25, "Calibrated", 0.25},
    };
    for (const Case& c : cases) {
        if (c.stored != 0) {
            ASSERT_TRUE(SetImageCalibrationScale(*image, c.stored));
        }
        Open();
        EXPECT_EQ(std::string(dialog->GetTitleText()), c.title) << c.what;
        EXPECT_DOUBLE_EQ(dialog->GetCalibrationFactor(), c.factor) << c.what;
        EXPECT_DOUBLE_EQ(dialog->GetViewer().GetCalibration(), c.factor) << c.what;
        EXPECT_DOUBLE_EQ(dialog->GetLabelManager()->GetCalibration(), c.factor) << c.what;
        if (c.stored != 0) {
            EXPECT_DOUBLE_EQ(GetImageCalibrationScale(*image), c.stored) << c.what << ": kept";
        }
        dialog->DestroyWindow();
        dialog.reset();
    }
}

}  // namespace
}  // namespace advanced_image_display_test
