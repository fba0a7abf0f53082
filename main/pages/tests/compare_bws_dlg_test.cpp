// The bitewing series compare, opened by clicks on the retrieved-images
// page's "Compare Images" list: which images make a series, the arch order
// the series' bitewings are stitched in (the picture compared by ImageMagick
// with the same images put side by side by its own +append), grey and
// colour pictures, panoramic series only with "and Panorals", ghosted
// bitewings only while those are shown, and a series closed by its viewer's
// close button. The acceptance and the arch order as tables.
#include "pages/compare_bws_dlg.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "capture/iadll_manager.h"
#include "configuration/program_configuration.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_adapters/teeth_coding.h"
#include "imaging/bmp_file.h"
#include "imaging/image.h"
#include "pages/bitewing_series.h"
#include "pages/retrieved_images_commands.h"
#include "pages/viewer_group.h"
#include "page_fixture.h"
#include "platform/ui/ui_application.h"
#include "test_datasets.h"
#include "testsupport/peer.h"
#include "testsupport/peer_process.h"
#include "platform/ui/menu.h"
#include "viewing_peers.h"
#include "viewing_test_support.h"

namespace {

namespace fs = std::filesystem;
using qm::test::Settle;

// Universal numbering, bit n = tooth n + 1: upper 1-16 right to left, lower 17-32 left to right.
uint64_t Teeth(std::initializer_list<int> numbers)
{
    uint64_t mask = 0;
    // Tooth n sets bit n - 1, so Teeth({2, 3, 30, 31}) is 0x60000006. Numbers must lie between 1
    // and 64, since a shift by a negative count or by the full width is undefined.
    for (int number : numbers)
        mask |= 1ull << (number - 1);
    return mask;
}
// Each of these four masks holds two upper and two lower teeth of one region, which is what makes
// an image a bitewing here. kUpperOnly lacks the lower half and serves as the counterexample.
const uint64_t kRightMolar = Teeth({2, 3, 30, 31});
const uint64_t kRightPremolar = Teeth({4, 5, 28, 29});
const uint64_t kLeftPremolar = Teeth({12, 13, 20, 21});
const uint64_t kLeftMolar = Teeth({14, 15, 18, 19});
const uint64_t kUpperOnly = Teeth({2, 3, 4});
// Deciduous A-J upper (bits 0-9), K-T lower (bits 10-19).
constexpr uint64_t kDeciduousBitewing = 0x3ull | (0x3ull << 18);
// Bits 0 and 1 are A and B. The bitewing mask above adds bits 18 and 19, S and T, as the lower
// teeth.
constexpr uint64_t kDeciduousUpperOnly = 0x3ull;

// The letters at the end exist so that the next constant can differ in case alone; a UID of digits
// and dots could not show that the grouping ignores case.
const char* const kSeriesA = "1.2.826.0.1.3680043.10.1111.9.ABC";
const char* const kSeriesAOtherCase = "1.2.826.0.1.3680043.10.1111.9.abc";
const char* const kSeriesColour = "1.2.826.0.1.3680043.10.1111.9.2";
const char* const kSeriesPanoramic = "1.2.826.0.1.3680043.10.1111.9.3";
const char* const kSeriesGhosted = "1.2.826.0.1.3680043.10.1111.9.4";

// Builds a 24-bit picture in memory, so its series has to be shown in colour. The factors keep
// each channel within a byte: 39 * 6 is 234 and 29 * 8 is 232. No series date or time is set, and
// the first dialog test relies on that when it expects an empty time line.
CKoDicomImageWrapper* MakeColourWrapper(int number, const char* series, uint64_t adult)
{
    auto* image = new COIPImage;
    image->Create(40, 30, 96, 96, 24);
    for (DWORD y = 0; y < 30; ++y)
        for (DWORD x = 0; x < 40; ++x)
            image->SetPixelRGB(x, y, static_cast<BYTE>(x * 6), 40, static_cast<BYTE>(y * 8));
    const std::string sop = "1.2.826.0.1.3680043.10.1111.800" + std::to_string(number);
    tagKoDicomImageFromImage record;
    record.image = image;
    record.sopClassUid = "1.2.840.10008.5.1.4.1.1.77.1.4";
    record.studyInstanceUid = "1.2.826.0.1.3680043.10.1111.1";
    record.seriesInstanceUid = series;
    record.sopInstanceUidOrRoot = sop.c_str();
    auto* wrapper = new CKoDicomImageWrapper;
    wrapper->CreateFromImage(record);
    qm::test::SetAttributes(*wrapper, {{0x00080008, "ORIGINAL\\PRIMARY"}, {0x00080060, "XC"}});
    qm::test::SetTeeth(*wrapper, adult);
    return wrapper;
}

// Each row is turned into a dataset of its own and judged by IsBitewingCompareImage alone, without
// a dialog. In the image type the doubled backslashes are C++ escapes: the ghosted rows read
// ORIGINAL, PRIMARY, an empty third value and GHOSTED as the fourth. The "px" row also shows that
// the modality is compared ignoring case.
TEST(BitewingSeries, AnImageIsTakenInByItsTeethItsStandingAndItsModality)
{
    struct Case {
        const char* what;
        uint64_t adult, deciduous;
        const char* modality;
        const char* imageType;
        BOOL panoramic, showAll;
        BOOL taken;
    } const cases[] = {
        {"an adult bitewing", kRightMolar, 0, "IO", "ORIGINAL\\PRIMARY", FALSE, FALSE, TRUE},
        {"upper teeth only", kUpperOnly, 0, "IO", "ORIGINAL\\PRIMARY", FALSE, FALSE, FALSE},
        {"a deciduous bitewing", 0, kDeciduousBitewing, "IO", "ORIGINAL\\PRIMARY", FALSE, FALSE, TRUE},
        {"deciduous upper teeth only", 0, kDeciduousUpperOnly, "IO", "ORIGINAL\\PRIMARY", FALSE, FALSE, FALSE},
        // Adult teeth decide alone: upper ones only, however many deciduous.
        {"adult upper with a deciduous bitewing", kUpperOnly, kDeciduousBitewing, "IO", "ORIGINAL\\PRIMARY", FALSE,
         FALSE, FALSE},
        {"no teeth", 0, 0, "IO", "ORIGINAL\\PRIMARY", FALSE, FALSE, FALSE},
        {"a panoramic image without the option", 0, 0, "PX", "ORIGINAL\\PRIMARY", FALSE, FALSE, FALSE},
        {"a panoramic image with it", 0, 0, "px", "ORIGINAL\\PRIMARY", TRUE, FALSE, TRUE},
        {"a secondary bitewing", kLeftMolar, 0, "IO", "DERIVED\\SECONDARY", FALSE, FALSE, TRUE},
        {"a ghosted bitewing", kLeftMolar, 0, "IO", "ORIGINAL\\PRIMARY\\\\GHOSTED", FALSE, FALSE, FALSE},
        {"a ghosted bitewing while ghosted ones are shown", kLeftMolar, 0, "IO", "ORIGINAL\\PRIMARY\\\\GHOSTED",
         FALSE, TRUE, TRUE},
        {"a retaken bitewing", kLeftMolar, 0, "IO", "ORIGINAL\\PRIMARY\\\\RETAKEN", FALSE, FALSE, FALSE},
    };
    for (const Case& c : cases) {
        Ko::Dicom::Dataset dataset = qm::test::MakeDataset({{0x00080060, c.modality}, {0x00080008, c.imageType}});
        qm::test::SetTeeth(dataset, c.adult, c.deciduous);
        EXPECT_EQ(qm::pages::IsBitewingCompareImage(dataset, c.panoramic, c.showAll), c.taken) << c.what;
    }
}

// Sorts pointers to datasets and then reads back which dataset stands where. The mask given in the
// table travels along as text in an attribute of the dataset, so the result can be compared with
// the expected masks directly.
TEST(BitewingSeries, TheArchOrderRunsFromTheRightMolarsToTheLeftMolars)
{
    struct Case {
        const char* what;
        std::vector<uint64_t> given, sorted;
    } const cases[] = {
        {"the four bitewings", {kLeftMolar, kRightPremolar, kLeftPremolar, kRightMolar},
         {kRightMolar, kRightPremolar, kLeftPremolar, kLeftMolar}},
        {"already in order", {kRightMolar, kLeftMolar}, {kRightMolar, kLeftMolar}},
        // Equal teeth keep the order they came in: the stable sort.
        {"equal teeth", {kLeftMolar | 1ull << 40, kRightMolar, kLeftMolar}, {kRightMolar, kLeftMolar | 1ull << 40, kLeftMolar}},
        {"one image", {kLeftMolar}, {kLeftMolar}},
    };
    for (const Case& c : cases) {
        std::vector<Ko::Dicom::Dataset> datasets;
        for (size_t i = 0; i < c.given.size(); ++i) {
            datasets.push_back(qm::test::MakeDataset({{0x00080060, "IO"}}));
            // Bit 40 only marks an image apart; the teeth it decodes to are the others.
            qm::test::SetTeeth(datasets.back(), c.given[i] & 0xFFFFFFFFull);
            // Stores the full mask, bit 40 included, while the teeth were set from the lower 32
            // bits. Two images can therefore have equal teeth and still be told apart after
            // sorting, which the row on equal teeth needs.
            SetDicomString(datasets.back(), 0x00204000, std::to_string(c.given[i]).c_str(), TRUE);
        }
        // The addresses are taken only after the last push_back, because a growing vector may move
        // its datasets and leave earlier pointers dangling.
        std::vector<Ko::Dicom::Dataset*> images;
        for (auto& dataset : datasets)
            images.push_back(&dataset);
        qm::pages::SortByArchOrder(images);
        std::vector<uint64_t> sorted;
        for (const Ko::Dicom::Dataset* image : images)
            sorted.push_back(std::stoull(GetDicomString(*image, 0x00204000).GetString()));
        EXPECT_EQ(sorted, c.sorted) << c.what;
    }
}

// Drives the real dialog through the page. AddImages fills the open list with accepted and
// rejected images, RunCompare opens the dialog by clicks and runs a test's checks while it is up,
// and InListOrder works out which series order to expect. The filter setting is put back and
// loaded plug-ins are unloaded after each test, so that neither reaches the next one.
class CompareBitewingSeries : public qm::test::PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        // Read before the dialog exists, since a test may choose another filter there; TearDown
        // writes this value back.
        savedFilter = theConfiguration.m_defaultRealTimeFilterId;
        ASSERT_NO_FATAL_FAILURE(MakeDialog());
    }
    void TearDown() override
    {
        GetIADLLManager().UnloadAll();
        theConfiguration.Change([this](CProgramConfigurationFields& f) { f.m_defaultRealTimeFilterId = savedFilter; });
        PageFixture::TearDown();
    }
    CKoDicomImageWrapper* AddGrey(int number, DWORD width, DWORD height, const char* series, uint64_t adult,
                                  const char* modality = "IO", const char* imageType = "ORIGINAL\\PRIMARY",
                                  uint64_t deciduous = 0)
    {
        // The date and time given here are what the viewer later shows as "Series Time: 2024-03-15
        // 10:15:00". Teeth are set before the wrapper joins the list, so the list never holds a
        // half-described image.
        CKoDicomImageWrapper* wrapper = qm::test::MakeImageWrapper(
            number, width, height,
            {{0x0020000E, series},
             {0x00080060, modality},
             {0x00080008, imageType},
             {0x00100010, "Bite^Wing"},
             {0x00080021, "20240315"},
             {0x00080031, "101500"}});
        qm::test::SetTeeth(*wrapper, adult, deciduous);
        Images().Add(wrapper);
        return wrapper;
    }
    // The images of the case; the four bitewings of series A in list order
    // left molar, right premolar, left premolar, right molar.
    void AddImages()
    {
        // The four accepted images of series A differ in size, so a wrong order or a wrong
        // alignment changes the stitched picture. They are added out of arch order on purpose, and
        // images 2 and 5 share their series but show upper teeth only, so they must not appear in
        // it.
        leftMolar = AddGrey(1, 60, 40, kSeriesA, kLeftMolar);
        AddGrey(2, 30, 30, kSeriesA, kUpperOnly);
        rightPremolar = AddGrey(3, 50, 55, kSeriesA, kRightPremolar);
        colour = MakeColourWrapper(4, kSeriesColour, kRightMolar);
        Images().Add(colour);
        AddGrey(5, 30, 30, kSeriesA, 0, "IO", "ORIGINAL\\PRIMARY", kDeciduousUpperOnly);
        leftPremolar = AddGrey(6, 40, 30, kSeriesA, kLeftPremolar);
        // The same series, its UID written in other letter case.
        rightMolar = AddGrey(7, 45, 50, kSeriesAOtherCase, kRightMolar);
        panoramic = AddGrey(8, 80, 40, kSeriesPanoramic, 0, "PX");
        AddGrey(9, 30, 30, kSeriesGhosted, kLeftMolar, "IO", "ORIGINAL\\PRIMARY\\\\GHOSTED");
    }
    // Clicks "Compare Images", then the entry; the action runs in the dialog.
    void RunCompare(UINT command, std::function<void(CCompareBWSDlg&)> action)
    {
        CPageViewImages& page = Show(TRUE);
        bool ran = false;
        // Registered before the clicks, because the dialog is modal and the click that opens it
        // returns only once it has closed. A failed ASSERT inside the action leaves just that
        // lambda, so the Done button is still clicked and the test cannot hang in the open dialog.
        qm::test::WhenModalDialog<CCompareBWSDlg>([&](CCompareBWSDlg& compare) {
            ran = true;
            action(compare);
            qm::test::ClickWindowCentre(compare.GetDoneButton());
        });
        COCTRLPGraphicButtonListCtrl& root = page.GetCommands();
        ASSERT_NO_FATAL_FAILURE(ClickCommand(root, qm::pages::kCommandCompareImages));
        COCTRLPGraphicButtonListCtrl* list = root.GetSubList(qm::pages::kCommandCompareImages);
        ASSERT_NE(list, nullptr);
        ASSERT_NO_FATAL_FAILURE(ClickCommand(*list, command));
        // Without this check a dialog that never opened would let the test pass with none of its
        // expectations run.
        EXPECT_TRUE(ran);
    }
    // The series of the open list in the order their first image stands
    // there (the page keeps the list sorted), of those named.
    std::vector<std::string> InListOrder(const std::vector<std::string>& wanted)
    {
        // The expected order cannot be a constant, because it depends on how the page sorted the
        // list. Each wanted series is entered once, at its first image, and in that image's
        // spelling: if the "abc" image of series A stands before the "ABC" ones, "abc" is
        // expected. Series of the list that are not wanted are left out, and a wanted one without
        // an image is missing from the result.
        std::vector<std::string> order;
        for (INT_PTR i = 0; i < Images().GetCount(); ++i) {
            const CString uid = GetDicomString(*Images()[i], 0x0020000E);
            const auto same = [&](const std::string& other) { return uid.CompareNoCase(other.c_str()) == 0; };
            if (std::any_of(wanted.begin(), wanted.end(), same) && std::none_of(order.begin(), order.end(), same))
                order.push_back(uid.GetString());
        }
        return order;
    }
    static std::vector<std::string> SeriesUids(CCompareBWSDlg& compare)
    {
        // Gives the UIDs in the dialog's own order, for an exact comparison with InListOrder.
        std::vector<std::string> uids;
        for (int i = 0; i < compare.GetSeriesCount(); ++i)
            uids.push_back(compare.GetSeries(i).seriesInstanceUid.GetString());
        return uids;
    }

    // Holds the pictures written for ImageMagick and the audit listener's files.
    qm::test::TempFolder files{"qm-bws"};
    int32_t savedFilter = 0;
    // Null until AddImages has run. The tests use these pointers to name an image regardless of
    // where the sorted list puts it.
    CKoDicomImageWrapper *leftMolar = nullptr, *rightPremolar = nullptr, *leftPremolar = nullptr,
                         *rightMolar = nullptr, *colour = nullptr, *panoramic = nullptr;
};

TEST_F(CompareBitewingSeries, TheBitewingsOfASeriesStandInArchOrderInOnePicture)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("convert") && qm::test::HavePeer("compare"), "imagemagick");
    AddImages();
    RunCompare(qm::pages::kCommandCompareBitewingSeries, [&](CCompareBWSDlg& compare) {
        EXPECT_FALSE(compare.GetNoSeriesText().IsWindowVisible());
        // In the order each series' first image came; no panoramic or ghosted series.
        ASSERT_EQ(SeriesUids(compare), InListOrder({kSeriesA, kSeriesColour}));
        // Either series may come first, so the index is looked up. The other one is then 1 - grey,
        // which holds only because exactly two series were asserted just before.
        const int grey = SeriesUids(compare)[0] == kSeriesColour ? 1 : 0;
        CImageCompareBWSEntry& bitewings = compare.GetSeries(grey);
        EXPECT_EQ(bitewings.images,
                  (std::vector<CKoDicomImageWrapper*>{rightMolar, rightPremolar, leftPremolar, leftMolar}));
        // Viewer IDs count up from kFirstViewer in the order of the series.
        EXPECT_EQ(compare.GetSeries(0).viewer->GetDlgCtrlID(), static_cast<int>(CCompareBWSDlg::kFirstViewer));
        EXPECT_EQ(compare.GetSeries(1).viewer->GetDlgCtrlID(), static_cast<int>(CCompareBWSDlg::kFirstViewer) + 1);
        // The series' time line over its picture; the photograph's series has no date.
        EXPECT_EQ(std::string(bitewings.viewer->GetOverlay()->m_topLeft), "Series Time: 2024-03-15 10:15:00");
        EXPECT_EQ(std::string(compare.GetSeries(1 - grey).viewer->GetOverlay()->m_topLeft), "");

        // The picture against ImageMagick's own: top-aligned, white below, no gaps.
        const COIPImage* picture = bitewings.viewer->GetSourceImage();
        ASSERT_NE(picture, nullptr);
        EXPECT_FALSE(picture->IsColor()) << "grey images give a grey picture";
        // The widths add up to 195 in arch order, and the height is that of the tallest image, the
        // right premolar with 55.
        EXPECT_EQ(picture->GetWidth(), 45u + 50 + 40 + 60);
        EXPECT_EQ(picture->GetHeight(), 55u);
        std::vector<std::string> command{"convert"};
        int part = 0;
        // The source images are written out in the expected arch order, so the reference picture
        // depends on neither the dialog's sorting nor its stitching.
        for (CKoDicomImageWrapper* image : {rightMolar, rightPremolar, leftPremolar, leftMolar}) {
            const fs::path source = files.path() / ("part" + std::to_string(++part) + ".bmp");
            ASSERT_TRUE(COIPBmpImageWrite().Write(source.c_str(), image->GetFrameImage(0), nullptr));
            command.push_back(source.string());
        }
        const fs::path expected = files.path() / "expected.png", shown = files.path() / "shown.bmp";
        // These follow the file names because convert works through its arguments in order:
        // background and gravity have to be set before +append joins the images that were read,
        // and the grey conversion applies to the joined result.
        for (const char* argument : {"-background", "white", "-gravity", "North", "+append", "-colorspace", "Gray"})
            command.push_back(argument);
        command.push_back(expected.string());
        ASSERT_EQ(qm::test::RunCommand(command).exitCode, 0);
        ASSERT_TRUE(COIPBmpImageWrite().Write(shown.c_str(), const_cast<COIPImage*>(picture), nullptr));
        // The AE metric counts the pixels that differ by more than the 2% tolerance, and "null:"
        // discards the difference picture, so a match prints just "0". A size mismatch or a
        // missing file gives other text and fails as well.
        const qm::test::CommandResult differences = qm::test::RunCommand(
            {"compare", "-metric", "AE", "-fuzz", "2%", shown.string(), expected.string(), "null:"});
        EXPECT_EQ(differences.output, "0") << "pixels differ";

        const COIPImage* photograph = compare.GetSeries(1 - grey).viewer->GetSourceImage();
        ASSERT_NE(photograph, nullptr);
        EXPECT_TRUE(photograph->IsColor()) << "a colour image gives a colour picture";
        // Runs only where the variable names a folder; the screenshot is no part of the
        // comparison.
        if (const char* docs = std::getenv("QM_PAGES_DOC_DIR")) {
            EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&compare, std::string(docs) + "/bitewing-compare.png"));
        }
    });
}

// The second row shows ghosted images but does not ask for panoramic ones, so the two conditions
// are seen to work independently: the ghosted series joins and the panoramic one stays out.
TEST_F(CompareBitewingSeries, PanoramicAndGhostedSeriesComeOnlyWhenAskedFor)
{
    AddImages();
    struct Case {
        UINT command;
        BOOL showAll;
        std::vector<std::string> series;
    } const cases[] = {
        {qm::pages::kCommandCompareBitewingSeriesAndPanorals, FALSE, {kSeriesA, kSeriesColour, kSeriesPanoramic}},
        {qm::pages::kCommandCompareBitewingSeries, TRUE, {kSeriesA, kSeriesColour, kSeriesGhosted}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Set before the page is shown and the dialog opened, so that both work with the row's
        // value.
        theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_showGhostedAndRetakes = (c.showAll) ? 1 : 0; });
        RunCompare(c.command, [&](CCompareBWSDlg& compare) { EXPECT_EQ(SeriesUids(compare), InListOrder(c.series)); });
    }
}

TEST_F(CompareBitewingSeries, AClosedSeriesLeavesTheOthersInTheGrid)
{
    AddImages();
    RunCompare(qm::pages::kCommandCompareBitewingSeriesAndPanorals, [&](CCompareBWSDlg& compare) {
        ASSERT_EQ(compare.GetSeriesCount(), 3);
        // The photograph's series goes.
        const std::vector<std::string> before = SeriesUids(compare);
        // If the colour series were missing, find would return the end and the index would be 3,
        // which the next check stops before it reaches GetSeries.
        const int closed = static_cast<int>(std::find(before.begin(), before.end(), kSeriesColour) - before.begin());
        ASSERT_LT(closed, 3);
        CImageDesktopControl& viewer = *compare.GetSeries(closed).viewer;
        COCTRLPButtonSliderContainer* buttons = viewer.GetToolbarButtons(OIPIV_TOOLBAR_RIGHT);
        ASSERT_NE(buttons, nullptr);
        // The toolbar is opened first so that its close button can be clicked at its centre.
        viewer.ExpandToolbars(TRUE, OIPIV_TOOLBAR_RIGHT);
        COCTRLPButton* close = buttons->FindButton(CImageDesktopControl::kCloseCommand);
        ASSERT_NE(close, nullptr);
        CRect rect;
        close->GetClientRect(&rect);
        qm::test::Click(*close, rect.CenterPoint());
        // Lets the pending events run before the series are counted. From here on the code goes
        // through GetSeries again and no longer uses the reference to the closed viewer.
        qm::test::SettleEvents();
        EXPECT_EQ(SeriesUids(compare), InListOrder({kSeriesA, kSeriesPanoramic}));
        // The cells expected are those for two viewers, so the remaining ones must have been laid
        // out anew and not left in their places of three.
        const std::vector<CRect> cells = qm::pages::ViewerGroupCells(compare.GetGridArea(), 2);
        for (int i = 0; i < 2; ++i) {
            CRect placed;
            compare.GetSeries(i).viewer->GetWindowRect(&placed);
            // GetWindowRect gives screen coordinates, while the cells come from the grid area of
            // the dialog; both must be in the dialog's client coordinates to be compared.
            compare.ScreenToClient(&placed);
            EXPECT_EQ(placed, cells[static_cast<size_t>(i)]) << i;
        }
        // The text is decided when the series are loaded only.
        EXPECT_FALSE(compare.GetNoSeriesText().IsWindowVisible());
    });
}

TEST_F(CompareBitewingSeries, WithoutBitewingsTheDialogSaysSo)
{
    // One image with upper teeth only: the list is not empty, yet nothing in it qualifies, so the
    // text stems from the selection and not from an empty page.
    AddGrey(1, 30, 30, kSeriesA, kUpperOnly);
    RunCompare(qm::pages::kCommandCompareBitewingSeries, [&](CCompareBWSDlg& compare) {
        EXPECT_EQ(compare.GetSeriesCount(), 0);
        EXPECT_TRUE(compare.GetNoSeriesText().IsWindowVisible());
        CString text;
        compare.GetNoSeriesText().GetWindowText(text);
        EXPECT_EQ(std::string(text), "No series to display");
    });
}

TEST_F(CompareBitewingSeries, ACopiedSeriesPictureIsAuditedWithoutAPatient)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    qm::test::CopyPermissionUsers users;
    ASSERT_TRUE(users.opened);
    // The copy is made as a logged-in user from the copied permission users, and the audit
    // listener is connected before the dialog opens, so the event has somewhere to go.
    ASSERT_TRUE(users.LogIn("tech", "Tech#1"));
    qm::test::AuditPeer audit(files.path().string());
    ASSERT_TRUE(audit.Connect()) << audit.Output();
    AddImages();
    RunCompare(qm::pages::kCommandCompareBitewingSeries, [&](CCompareBWSDlg& compare) {
        // Cleared first, so that an image left over from earlier cannot satisfy the check after
        // the copy.
        QGuiApplication::clipboard()->clear();
        // "Copy" of the viewer's image operations menu.
        qm::platform::ui::SetMenuChoiceHook([](CMenu&) { return UINT(5); });
        qm::test::ClickViewerButton(*compare.GetSeries(0).viewer, OIPIV_CMD_IMAGE_OPERATIONS);
        // The hook answers for the popup menu in place of a user; it is removed at once so that
        // later menus are not answered by it.
        qm::platform::ui::SetMenuChoiceHook(nullptr);
        EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull());
    });
    // The event reaches the listener in another process, so the test polls for up to 30 seconds
    // before it reads the packets.
    ASSERT_TRUE(qm::test::RunUntil([&] { return !audit.PacketsOfType(7).empty(); }, 30000)) << audit.Output();
    const std::vector<std::string> copies = audit.PacketsOfType(7);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(qm::test::PacketField(copies[0], "text"), "Copy BWS to clipboard");
    // Expected to be empty although AddGrey names a patient in its images.
    EXPECT_EQ(qm::test::PacketField(copies[0], "patient_name"), "");
}

TEST_F(CompareBitewingSeries, TheRealTimeFilterReachesEveryImageOfThePicture)
{
    fs::copy_file(QM_TEST_INVERTER_PLUGIN, root.path() / "Bin" / "TestInverter.IADLL");
    GetIADLLManager().LoadExtensionsFrom((root.path() / "Bin").c_str());
    // Confirms that the copied plug-in was loaded and is the only one, before any click depends on
    // it.
    ASSERT_EQ(GetIADLLManager().GetCount(), 1);
    AddImages();
    RunCompare(qm::pages::kCommandCompareBitewingSeries, [&](CCompareBWSDlg& compare) {
        const int grey = SeriesUids(compare)[0] == kSeriesColour ? 1 : 0;
        CImageDesktopControl& viewer = *compare.GetSeries(grey).viewer;
        // A pixel of each stitched image: right molar at x 0, left molar at 45 + 50 + 40.
        const auto pixel = [](const COIPImage* image, DWORD x, DWORD y) {
            RGBQUAD colour{};
            image->GetPixelColor(x, y, &colour);
            return colour.rgbRed;
        };
        // Taken from the stored images before any filter is chosen, as the reference for both the
        // inverted and the restored picture.
        const BYTE molar = pixel(rightMolar->GetFrameImage(0), 7, 5), last = pixel(leftMolar->GetFrameImage(0), 7, 5);
        EXPECT_EQ(pixel(viewer.GetSourceImage(), 7, 5), molar);
        COCTRLPGraphicButtonListCtrl* list = compare.GetFilterList();
        ASSERT_NE(list, nullptr);
        qm::test::ClickWindowCentre(compare.GetFilterButton());
        ASSERT_TRUE(qm::test::ClickListEntry(*list, 125));
        EXPECT_EQ(pixel(viewer.GetSourceImage(), 7, 5), 255 - molar);
        // Column 45 + 50 + 40 + 7 is 142, which is column 7 of the last image, so the filter is
        // seen to reach beyond the first one.
        EXPECT_EQ(pixel(viewer.GetSourceImage(), 45 + 50 + 40 + 7, 5), 255 - last);
        CString caption;
        compare.GetFilterButton().GetWindowText(caption);
        EXPECT_EQ(std::string(caption), "Inverter TestInverter");
        // Choosing the same entry a second time switches the filter off again, and the pixel must
        // return to its first value.
        qm::test::ClickWindowCentre(compare.GetFilterButton());
        ASSERT_TRUE(qm::test::ClickListEntry(*list, 125));
        EXPECT_EQ(pixel(viewer.GetSourceImage(), 7, 5), molar);
    });
}

}  // namespace
