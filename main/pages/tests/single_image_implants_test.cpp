// The single-image page's "Implants" label entry follows the implant
// catalogue read from the program's Bin/Implants folder: offered only while
// the catalogue holds an implant, and a click on the image after it places
// the implant picked in the Select Implant dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "annotations/implant_dialogs.h"
#include "annotations/implant_library.h"
#include "annotations/install.h"
#include "annotations/label_implant.h"
#include "configuration/program_configuration.h"
#include "imaging_ui/current_tool.h"
#include "page_fixture.h"
#include "page_test_files.h"
#include "pages/single_image_commands.h"
#include "pages/single_image_page.h"
#include "platform/ui/dc_window.h"
#include "testsupport/peer.h"
#include "testsupport/modal_dialogs.h"
#include "testsupport/mouse_events.h"
#include "testsupport/peer_process.h"

namespace {

using qm::test::Click;
using qm::test::Settle;

// One manufacturer with a single implant, its outline a 4 by 6 rectangle that agrees with the
// diameter and length given. The dialog's list therefore has one entry, and a placed label can
// only be named B1.
constexpr const char* kOneImplant = R"({"manufacturer":"Bravo","implants":[{"name":"B1","family":"Short",)"
                                    R"("diameter":4,"length":6,"shapes":[[[0,0],[4,0],[4,6],[0,6]]]}]})";

// The Implants entry sits two levels down: the page's label group holds this group, and this group
// holds the entry.
constexpr UINT kAdvancedLabels = 32840;
constexpr UINT kImplants = 32846;

class SingleImageImplants : public qm::test::PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        qm::annotations::InstallAnnotations();
    }
    // The order matters. Reloaded before the base class has taken the override away, the catalogue
    // would still hold this test's library and carry it into the next test of the process.
    void TearDown() override
    {
        PageFixture::TearDown();
        LoadImplantLibrary();  // the override is gone: no catalogue
    }
    // Builds a fresh dialog with the generated files in its image list and opens the first one in
    // the single-image page. Both tests load the implant catalogue before they call this. The
    // reference returned lasts only as long as the dialog does.
    CPageViewImage& OpenSingle()
    {
        MakeDialog();
        theConfiguration.Change([](CProgramConfigurationFields& fields) { fields.m_useToolbarStyleViewing = 0; });
        EXPECT_TRUE(qm::test::MakePageFiles("single", files.path().string()));
        std::ifstream listing(files.path() / "files.txt");
        // The listing has one file name to a line; blank lines are passed over, as they would
        // otherwise name the folder itself.
        for (std::string name; std::getline(listing, name);)
            if (!name.empty()) {
                EXPECT_NE(Images().AddFromFile((files.path() / name).c_str()), nullptr) << name;
            }
        Images().Select(0, true, TRUE);
        dialog->SetViewingMode(TRUE);
        EXPECT_TRUE(dialog->ShowPage(CPageViewImage::IDD));
        Settle();
        return *dynamic_cast<CPageViewImage*>(dialog->GetSheet().GetActivePage());
    }
    // Has the Python peer write the library file under the test's own root. This changes the disk
    // only: the catalogue follows at the next LoadImplantLibrary. The assertion ends just this
    // function, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void WriteLibrary(const char* library)
    {
        const std::filesystem::path folder = root.path() / "Bin" / "Implants";
        std::filesystem::create_directories(folder);
        const std::string peer = std::string(QM_SOURCE_DIR) + "/main/annotations/tests/data/implant_peer.py";
        const auto written =
            qm::test::RunCommand({"python3", peer, "library", (folder / "one.IPlantLib").string(), library});
        ASSERT_EQ(written.exitCode, 0) << written.output;
    }
    // The entry's enabled flag; -1 when the page does not list it.
    static int ImplantsEnabled(COCTRLPGraphicButtonListCtrl& commands)
    {
        COCTRLPGraphicButtonListCtrl* labels = commands.GetSubList(qm::pages::kSingleLabels);
        COCTRLPGraphicButtonListCtrl* advanced = labels ? labels->GetSubList(kAdvancedLabels) : nullptr;
        if (!advanced)
            return -1;
        // A separator may carry an id too, so an entry counts only when its separator size is
        // zero.
        for (const auto& entry : advanced->entries)
            if (entry->id == kImplants && entry->separatorSize == 0)
                return entry->enabled ? 1 : 0;
        return -1;
    }

    qm::test::TempFolder files{"qm-single-implants"};
};

TEST_F(SingleImageImplants, TheEntryIsOfferedOnlyWithAnImplantInTheCatalogue)
{
    QM_REQUIRE_PEER(qm::test::HavePageFilePeers(), "dcmtk and python3-pydicom");
    struct Case {
        const char* name;
        const char* library;  // nullptr: none written
        int expected;
    } cases[] = {
        {"no folder", nullptr, 0},
        {"a library without implants", R"({"manufacturer":"Empty","implants":[]})", 0},
        {"one implant", kOneImplant, 1},
    };
    // The cases share one root and one library file name, so their order counts: "no folder" has
    // to run before anything is written, and each later case replaces the file of the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.library) {
            ASSERT_NO_FATAL_FAILURE(WriteLibrary(c.library));
        }
        LoadImplantLibrary();
        CPageViewImage& page = OpenSingle();
        EXPECT_EQ(ImplantsEnabled(page.GetCommands()), c.expected);
        // The next pass makes its own dialog, so this one goes first; the page reference is dead
        // from here on.
        dialog->DestroyWindow();
        dialog.reset();
    }
}

TEST_F(SingleImageImplants, ImplantsThenAClickOnTheImagePlacesThePickedImplant)
{
    QM_REQUIRE_PEER(qm::test::HavePageFilePeers(), "dcmtk and python3-pydicom");
    ASSERT_NO_FATAL_FAILURE(WriteLibrary(kOneImplant));
    LoadImplantLibrary();
    CPageViewImage& page = OpenSingle();
    CLabelManagerImg* labels = page.GetLabelManager();
    ASSERT_NE(labels, nullptr);
    ASSERT_EQ(labels->GetCount(), 0);
    COCTRLPGraphicButtonListCtrl* list = &page.GetCommands();
    // Each click opens a group and the pointer steps into its sub-list, so after the loop it
    // stands on the advanced labels, where the Implants entry is clicked.
    for (UINT group : {static_cast<UINT>(qm::pages::kSingleLabels), kAdvancedLabels}) {
        ASSERT_NO_FATAL_FAILURE(ClickCommand(*list, group));
        list = list->GetSubList(group);
        ASSERT_NE(list, nullptr) << group;
    }
    ASSERT_NO_FATAL_FAILURE(ClickCommand(*list, kImplants));
    EXPECT_EQ(oipCurrentTool.m_toolId, kLabelToolImplant);

    bool picked = false;
    // Set up before the click on the image, because that click opens the dialog modally and the
    // lines after it run only once the dialog has closed.
    qm::test::WhenModal([&](QWidget* widget) {
        const QVariant handle = widget->property("qmWindowHandle");
        auto* select = dynamic_cast<CSelectImplantDlg*>(
            handle.isValid() ? CWnd::FromHandle(reinterpret_cast<HWND>(handle.value<quintptr>())) : nullptr);
        // Any other modal window is closed, so that the test goes on and fails on the picked flag
        // instead of waiting for an answer.
        if (!select) {
            widget->close();
            return;
        }
        QApplication::processEvents();
        COCTRLPGraphicButtonListCtrl& implants = select->ImplantList();
        ASSERT_EQ(implants.GetCount(), 1);
        // The entry's rectangle comes in screen coordinates while Click takes client ones, hence
        // the conversion.
        CRect rect = implants.GetEntryScreenRect(0);
        implants.ScreenToClient(&rect);
        picked = true;
        Click(implants, rect.CenterPoint());
    });
    CLabelViewerControl& viewer = page.GetViewer();
    // The viewer's pixels before the click: the implant must show on them
    // once it is placed, without anything else asking the viewer to paint.
    CRect client;
    viewer.GetClientRect(&client);
    // Stored row by row, so pixel (x, y) is at y * width + x: in a client area 500 wide, (3, 2) is
    // at 1003. The comparison after the click uses the same formula.
    std::vector<COLORREF> before;
    {
        CClientDC dc(&viewer);
        for (int y = 0; y < client.Height(); ++y)
            for (int x = 0; x < client.Width(); ++x)
                before.push_back(dc.GetPixel(x, y));
    }
    Click(viewer, viewer.ImageToClient(30, 20));
    Settle();
    EXPECT_TRUE(picked) << "the click asked which implant";
    ASSERT_EQ(labels->GetCount(), 1);
    auto* implant = dynamic_cast<CLabelImplant*>(labels->Labels().front());
    ASSERT_NE(implant, nullptr);
    {
        const CRect bounds = implant->GetBounds();
        const CPoint from = viewer.ImageToClient(bounds.left, bounds.top);
        const CPoint to = viewer.ImageToClient(bounds.right, bounds.bottom);
        CClientDC dc(&viewer);
        int changed = 0;
        // The implant's bounds are widened by two pixels for the outline and clamped to the client
        // area, which keeps the index inside the stored pixels.
        for (int y = std::max(0, from.y - 2); y <= std::min(client.Height() - 1, to.y + 2); ++y)
            for (int x = std::max(0, from.x - 2); x <= std::min(client.Width() - 1, to.x + 2); ++x)
                changed += dc.GetPixel(x, y) != before[static_cast<size_t>(y * client.Width() + x)] ? 1 : 0;
        // More than ten changed pixels are asked for, so that a stray dot does not pass for a
        // drawn implant.
        EXPECT_GT(changed, 10) << "the placed implant is drawn on the viewer";
    }
    ASSERT_TRUE(implant->GetImplant());
    EXPECT_EQ(implant->GetImplant()->name, CString("B1"));
    const CPoint centre = implant->GetBounds().CenterPoint();
    // One pixel of tolerance covers the rounding between image and client coordinates and the
    // integer halving in CenterPoint.
    EXPECT_NEAR(centre.x, 30, 1);
    EXPECT_NEAR(centre.y, 20, 1);
    EXPECT_EQ(oipCurrentTool.m_toolId, kLabelToolSelect) << "placing one returns to the select tool";
    EXPECT_TRUE(labels->IsModified());
}

}  // namespace
