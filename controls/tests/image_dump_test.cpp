/*
 * Drives an image dump control holding six counted images through hiding, showing and mouse
 * dragging, and checks what its owner window and a drop callback hear of it. The fixture builds an
 * owner, places the dump inside it and lays the entries out, so the tests can aim synthetic mouse
 * events at cell centres. Drops reach the tests through a plain function that appends to a vector
 * whose address travels as the callback context. Notifications are recorded separately by the
 * owner, which lets a test tell a drop from a selection.
 */
#include "controls/image_dump.h"

#include <gtest/gtest.h>

#include <vector>

#include "counted_image.h"
#include "imaging/fills.h"
#include "imaging/image.h"
#include "platform/ui/ui_application.h"
#include "tooth_chart_test_support.h"
#include "utility_ui/image_list.h"

namespace image_dump_test {

using qm::test::CountedImage;
using qm::test::Received;

struct Drop {
    CPoint screen;
    COCTRLPImageCollectionEntry* entry;
    bool pictureShownDuringDrag;
};

// The context is the address of the test's vector, so that vector has to outlive the mouse events
// that can cause a drop. Whether a drag picture is up is sampled here, inside the callback,
// because afterwards the test could no longer tell which ended first.
void RecordDrop(int x, int y, COCTRLPImageCollectionEntry* entry, uintptr_t context)
{
    auto* drops = reinterpret_cast<std::vector<Drop>*>(context);
    CRect picture;
    drops->push_back({CPoint(x, y), entry, COSPImageList::GetDragImageScreenRect(picture) != FALSE});
}

class Dump : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(owner.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(30, 40, 630, 340), nullptr, 0));
        ASSERT_TRUE(dump.Create(CRect(0, 0, 300, 200), &owner, 3));
        dump.SetNotifyWindow(&owner);
        dump.SetSelectedNotify(WM_USER + 1, 0);
        dump.SetMovedNotify(WM_USER + 4, 0);
        dump.SetDroppedNotify(WM_USER + 7, 0);
        // The deletion counter is static and carries over between tests, so it restarts before the
        // six images exist.
        CountedImage::deleted = 0;
        for (int i = 0; i < 6; ++i) {
            auto* image = new CountedImage;
            ASSERT_TRUE(image->Create(64, 48, 24));
            OIPFillImageColorref(image, RGB(30 * i, 90, 160));
            images.push_back(image);
            dump.AddImage(image, "Tray", i, 0, TRUE, TRUE);
        }
        // Centre reads the cell rectangles, so the layout has to be done before a test sends mouse
        // events.
        dump.Layout();
    }
    void TearDown() override
    {
        dump.DestroyWindow();
        owner.DestroyWindow();
    }
    // Takes a position among the shown entries, not an image number; the two agree until something
    // is hidden or moved.
    CPoint Centre(int index) { return dump.GetEntry(index)->cellRect.CenterPoint(); }
    // The key is the number given in SetUp, so the result shows both which images are visible and
    // in what sequence.
    std::vector<int> Order()
    {
        std::vector<int> keys;
        for (int i = 0; i < dump.GetCount(); ++i)
            keys.push_back(dump.GetEntry(i)->key1);
        return keys;
    }
    qm::test::RecordingOwner owner;
    COCTRLPImageDump dump;
    std::vector<COIPImage*> images;  // owned by the dump's entries
};

TEST_F(Dump, HidesEntriesAndShowsThemAgainAtTheEnd)
{
    dump.HideImage(images[1]);
    // The index is looked up afresh because hiding image 1 has already shifted the later ones:
    // image 3 now stands at position 2.
    dump.HideEntry(dump.GetEntry(dump.FindImage(images[3])));
    EXPECT_EQ(Order(), (std::vector<int>{0, 2, 4, 5}));
    EXPECT_EQ(dump.GetHiddenCount(), 2);
    EXPECT_FALSE(dump.ContainsImage(images[1]));
    EXPECT_TRUE(dump.ContainsImage(images[2]));
    EXPECT_FALSE(dump.layoutValid);
    COCTRLPImageCollectionEntry* hidden = dump.GetHiddenEntryByImage(images[3]);
    ASSERT_NE(hidden, nullptr);
    // Hidden entries are kept in the order they were hidden: image 1 is at 0 and image 3 at 1.
    EXPECT_EQ(dump.FindHiddenEntry(hidden), 1);
    EXPECT_EQ(dump.GetHiddenEntryByImage(images[0]), nullptr);

    // Hiding a hidden entry, or showing a shown one, changes nothing.
    dump.HideEntry(hidden);
    dump.ShowEntry(dump.GetEntry(0));
    EXPECT_EQ(Order(), (std::vector<int>{0, 2, 4, 5}));
    EXPECT_EQ(dump.GetHiddenCount(), 2);

    dump.ShowImage(images[1]);
    EXPECT_EQ(Order(), (std::vector<int>{0, 2, 4, 5, 1}));
    EXPECT_EQ(dump.GetHiddenCount(), 1);
    EXPECT_TRUE(dump.ContainsImage(images[1]));

    // Both shown and hidden entries go with RemoveAll, with their images.
    dump.RemoveAll();
    EXPECT_EQ(dump.GetCount(), 0);
    EXPECT_EQ(dump.GetHiddenCount(), 0);
    // Five shown images and one still hidden make six deletions. The pointers in the images vector
    // dangle from here on.
    EXPECT_EQ(CountedImage::deleted, 6);
}

TEST_F(Dump, DragsOverTheScreenAndHandsTheDropToTheOwner)
{
    std::vector<Drop> drops;
    dump.SetDropCallback(RecordDrop, reinterpret_cast<uintptr_t>(&drops));
    dump.SetDropCallback(nullptr, 0);  // ignored: the callback stays

    qm::test::SendMouse(dump, QEvent::MouseButtonPress, Centre(1));
    qm::test::SendMouse(dump, QEvent::MouseMove, Centre(4), Qt::LeftButton);
    // The picture moves in screen coordinates, over the whole screen.
    CRect picture;
    ASSERT_TRUE(COSPImageList::GetDragImageScreenRect(picture));
    CPoint screen = Centre(4);
    dump.ClientToScreen(&screen);
    EXPECT_TRUE(picture.PtInRect(screen));
    // The dump is 300 pixels wide and its owner 600, so x 450 lies past the one and within the
    // other.
    const CPoint outside(450, 120);  // beyond the dump, over its owner
    qm::test::SendMouse(dump, QEvent::MouseMove, outside, Qt::LeftButton);
    ASSERT_TRUE(COSPImageList::GetDragImageScreenRect(picture));
    CPoint outsideScreen = outside;
    dump.ClientToScreen(&outsideScreen);
    EXPECT_TRUE(picture.PtInRect(outsideScreen));

    qm::test::SendMouse(dump, QEvent::MouseButtonRelease, outside);
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].screen, outsideScreen);
    EXPECT_EQ(drops[0].entry, dump.GetEntry(1));
    EXPECT_FALSE(drops[0].pictureShownDuringDrag);  // ended before the owner hears of it
    EXPECT_FALSE(COSPImageList::GetDragImageScreenRect(picture));

    // Released on another entry: no reordering, no dropped notification.
    qm::test::SendMouse(dump, QEvent::MouseButtonPress, Centre(1));
    qm::test::SendMouse(dump, QEvent::MouseMove, Centre(4), Qt::LeftButton);
    qm::test::SendMouse(dump, QEvent::MouseButtonRelease, Centre(4));
    EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(drops.size(), 2u);
    EXPECT_EQ(drops[1].entry, dump.GetEntry(1));
    EXPECT_TRUE(owner.received.empty());

    // Back onto the pressed entry: it is selected as well.
    qm::test::SendMouse(dump, QEvent::MouseButtonPress, Centre(2));
    qm::test::SendMouse(dump, QEvent::MouseMove, Centre(5), Qt::LeftButton);
    qm::test::SendMouse(dump, QEvent::MouseButtonRelease, Centre(2));
    // One selection notification in total: the two earlier drags ended elsewhere and left the list
    // empty. The drop callback still runs for this release, hence three drops below.
    EXPECT_EQ(owner.received, (std::vector<Received>{{WM_USER + 1, 0, 2}}));
    EXPECT_TRUE(dump.IsSelected(2));
    EXPECT_EQ(drops.size(), 3u);
}

TEST_F(Dump, HidingThePressedEntryEndsItsPress)
{
    std::vector<Drop> drops;
    dump.SetDropCallback(RecordDrop, reinterpret_cast<uintptr_t>(&drops));
    qm::test::SendMouse(dump, QEvent::MouseButtonPress, Centre(1));
    dump.HideEntry(dump.GetEntry(1));
    EXPECT_EQ(dump.pressedEntry, nullptr);
    // This point is still inside the 300 by 200 dump, so the silence comes from the cleared press
    // and not from leaving the control.
    qm::test::SendMouse(dump, QEvent::MouseMove, CPoint(290, 190), Qt::LeftButton);
    qm::test::SendMouse(dump, QEvent::MouseButtonRelease, CPoint(290, 190));
    EXPECT_TRUE(drops.empty());
    CRect picture;
    EXPECT_FALSE(COSPImageList::GetDragImageScreenRect(picture));
}

}  // namespace image_dump_test
