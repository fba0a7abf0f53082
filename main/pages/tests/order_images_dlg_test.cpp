// The order images dialog over wrappers made here: buttons in list order
// with their UIDs, summaries and thumbnails, a real drag that OK writes back,
// Cancel keeping the order, an image without frames kept in its place, and
// no list ending at once. The thumbnail size rule as a table.
#include "pages/order_images_dlg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_wrapper.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "imaging/image.h"
#include "pages/image_information_texts.h"
#include "platform/ui/ui_application.h"
#include "test_datasets.h"
#include "testsupport/mouse_events.h"
#include "utility_ui/drawing_helpers.h"
#include "viewing_test_support.h"

namespace {

constexpr const char* kUidRoot = "1.2.826.0.1.3680043.10.1111.";

// A wrapper around a new image of the size whose UIDs end in the number.
CKoDicomImageWrapper* ImageWrapper(int number, DWORD width, DWORD height)
{
    auto* image = new COIPImage;
    EXPECT_TRUE(image->Create(width, height, 24));
    // A gradient, so the pictures show something.
    for (DWORD y = 0; y < image->GetHeight(); ++y)
        for (DWORD x = 0; x < image->GetWidth() * 3; ++x)
            image->GetPixels()[y * image->GetStride() + x] = static_cast<BYTE>((x / 3 * 5 + y * 3 + x % 3 * 60) & 0xFF);
    auto* wrapper = new CKoDicomImageWrapper;
    // The number goes on the end of the root after 100, so image 1 gets a UID ending in 1001 and
    // image 2 one ending in 1002, which leaves 1003 for the image without frames made in SetUp.
    const std::string study = std::string(kUidRoot) + "1", series = std::string(kUidRoot) + "2";
    const std::string sop = std::string(kUidRoot) + "100" + std::to_string(number);
    tagKoDicomImageFromImage record;
    record.image = image;
    record.sopClassUid = "1.2.840.10008.5.1.4.1.1.7";
    // The UIDs are handed over as pointers into the local strings above, so those strings have to
    // stay alive until CreateFromImage has run.
    record.studyInstanceUid = study.c_str();
    record.seriesInstanceUid = series.c_str();
    record.sopInstanceUidOrRoot = sop.c_str();
    wrapper->CreateFromImage(record);
    SetDicomStringList(*wrapper, 0x00100010, "Order^Patient", TRUE, "\\");
    return wrapper;
}

// Holds the list under test and a snapshot of its pointers. The drag tests compare Order() with
// original, so what they check is the identity and place of the wrappers, not their contents.
class OrderImages : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        images.Add(ImageWrapper(1, 40, 30));
        images.Add(ImageWrapper(2, 400, 200));
        // No frames: no thumbnail can be made.
        images.Add(qm::test::MakeWrapper({{0x00080018, "1.2.826.0.1.3680043.10.1111.1003"}}));
        // This copies the pointers, not the wrappers; they are valid only until TearDown empties
        // the list with DeleteAll.
        original = {images[0], images[1], images[2]};
    }
    void TearDown() override { images.DeleteAll(); }

    std::vector<CKoDicomImageWrapper*> Order() const
    {
        std::vector<CKoDicomImageWrapper*> order;
        for (INT_PTR i = 0; i < images.GetCount(); ++i)
            order.push_back(images[i]);
        return order;
    }
    static CPoint CentreOf(COCTRLPGraphicButtonListCtrl& list, int index)
    {
        // The list reports an entry in screen coordinates, while the simulated mouse is given
        // client coordinates of the list, hence the conversion before the centre is taken.
        CRect rect = list.GetEntryScreenRect(index);
        list.ScreenToClient(&rect);
        return rect.CenterPoint();
    }
    static void ClickButton(CButton& button)
    {
        CRect rect;
        button.GetClientRect(&rect);
        qm::test::Click(button, rect.CenterPoint());
    }

    CKoDicomImageWrapperList images;
    std::vector<CKoDicomImageWrapper*> original;
};

TEST_F(OrderImages, ButtonsShowEveryImageInListOrder)
{
    COrderImagesDlg dialog;
    dialog.SetImages(&images);
    ASSERT_TRUE(dialog.Create(COrderImagesDlg::IDD, nullptr));
    COCTRLPGraphicButtonListCtrl& list = dialog.GetList();
    // Three entries means that the image without frames has a button too; its bitmap is expected
    // to be null further down.
    ASSERT_EQ(list.GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list.entries[i]->caption, GetDicomString(*images[i], 0x00080018)) << i;
        EXPECT_EQ(list.entries[i]->secondLine, FormatImageSummaryOrEmpty(*images[i], TRUE)) << i;
    }
    EXPECT_EQ(list.entries[0]->caption, "1.2.826.0.1.3680043.10.1111.1001");
    // Smaller than an inch: its own size; larger: reduced to an inch.
    const int inch = OSPInchesToPixels(1.0, &dialog, TRUE);
    ASSERT_NE(list.entries[0]->bitmap, nullptr);
    BITMAP info{};
    list.entries[0]->bitmap->GetBitmap(&info);
    EXPECT_EQ(info.bmWidth, 40);
    EXPECT_EQ(info.bmHeight, 30);
    ASSERT_NE(list.entries[1]->bitmap, nullptr);
    list.entries[1]->bitmap->GetBitmap(&info);
    EXPECT_EQ(info.bmWidth, inch);
    EXPECT_EQ(info.bmHeight, inch / 2);
    EXPECT_EQ(list.entries[2]->bitmap, nullptr);
    // The picture is written only when the variable names a folder, so an ordinary run leaves no
    // file behind.
    if (const char* docs = std::getenv("QM_PAGES_DOC_DIR")) {
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&dialog, std::string(docs) + "/order-images.png"));
    }
    dialog.DestroyWindow();
}

TEST_F(OrderImages, ADragReordersAndOkWritesTheListBack)
{
    COrderImagesDlg dialog;
    dialog.SetImages(&images);
    std::vector<UINT> shown;
    // The steps are registered before DoModal because that call does not return until the dialog
    // ends. They use dialog and shown by reference, and both outlive the modal run.
    qm::test::WhenShown(dialog, [&] {
        COCTRLPGraphicButtonListCtrl& list = dialog.GetList();
        // Dropping the third entry on the first moves it to the front and shifts the other two
        // down, so 0, 1, 2 becomes 2, 0, 1. The IDs are the places the images had when the dialog
        // opened.
        qm::test::Drag(list, CentreOf(list, 2), CentreOf(list, 0));
        for (int i = 0; i < list.GetCount(); ++i)
            shown.push_back(list.GetIdAt(i));
        ClickButton(dialog.GetOkButton());
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // The IDs were read before OK was clicked, so a failure here points to the drag, and a failure
    // on the next line to the writing back.
    ASSERT_EQ(shown, (std::vector<UINT>{2, 0, 1}));
    EXPECT_EQ(Order(), (std::vector<CKoDicomImageWrapper*>{original[2], original[0], original[1]}));
}

TEST_F(OrderImages, CancelKeepsTheOrderAfterADrag)
{
    COrderImagesDlg dialog;
    dialog.SetImages(&images);
    qm::test::WhenShown(dialog, [&] {
        COCTRLPGraphicButtonListCtrl& list = dialog.GetList();
        qm::test::Drag(list, CentreOf(list, 0), CentreOf(list, 2));
        // Without this check a drag that did nothing would let the final comparison of the order
        // pass.
        EXPECT_NE(list.GetIdAt(0), 0u);
        ClickButton(dialog.GetCancelButton());
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(Order(), original);
}

TEST_F(OrderImages, WithoutAListTheDialogEndsCancelledAtOnce)
{
    // SetImages is not called and no steps are registered, so a dialog that stayed open would keep
    // DoModal from returning.
    COrderImagesDlg dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST(OrderImagesThumbnail, SidesStayWithinTheLimitWithTheAspectKept)
{
    // The longer side comes down to the limit and the other is scaled by the same factor: 400 x
    // 200 in 96 gives 96 and 200 * 96 / 400 = 48. For 10000 x 1 the short side would fall below a
    // pixel and is held at 1.
    struct Case {
        DWORD width, height;
        int limit;
        LONG cx, cy;
    } const cases[] = {
        {40, 30, 96, 40, 30},       // fits: unchanged
        {96, 96, 96, 96, 96},       // exactly the limit
        {400, 200, 96, 96, 48},     // wide
        {200, 400, 96, 48, 96},     // tall
        {10000, 1, 96, 96, 1},      // never below one pixel
        {1, 10000, 96, 1, 96},
        {97, 97, 96, 96, 96},
        {500, 500, 0, 1, 1},        // a limit below one is one
    };
    for (const Case& c : cases) {
        const SIZE size = OrderImagesThumbnailSize(c.width, c.height, c.limit);
        EXPECT_EQ(size.cx, c.cx) << c.width << " x " << c.height << " in " << c.limit;
        EXPECT_EQ(size.cy, c.cy) << c.width << " x " << c.height << " in " << c.limit;
    }
}

}  // namespace
