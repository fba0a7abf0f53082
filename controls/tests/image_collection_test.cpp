/*
 * Checks a window that lays out captioned images in a grid and lets the user select, drag, drop
 * and animate them. The fixture makes the collection a child of a recording owner and gives each
 * kind of notice its own message and wParam, so a test can compare the whole list of received
 * messages. Mouse points come from the cell rectangles of the entries, which need a layout first.
 * Other tests cover which image an entry draws, who deletes it and how the number of columns is
 * chosen.
 */
#include "controls/image_collection.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include <algorithm>
#include <vector>

#include "counted_image.h"
#include "imaging/fills.h"
#include "imaging/image.h"
#include "platform/ui/ui_application.h"
#include "tooth_chart_test_support.h"
#include "utility_ui/image_list.h"

namespace image_collection_test {

using qm::test::CountedImage;
using qm::test::Received;

// The caller receives the image and either hands it to the collection as owned or deletes it
// itself. The check is EXPECT_TRUE because ASSERT_TRUE needs a function that returns void.
COIPImage* MakeImage(DWORD width, DWORD height, COLORREF color, bool counted = false)
{
    COIPImage* image = counted ? new CountedImage : new COIPImage;
    EXPECT_TRUE(image->Create(width, height, 24));
    OIPFillImageColorref(image, color);
    return image;
}

constexpr UINT kBase = WM_USER + 0x10;

class Collection : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(owner.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 600, 300), nullptr, 0));
        ASSERT_TRUE(collection.Create(CRect(0, 0, 300, 200), &owner, 3));
        collection.SetNotifyWindow(&owner);
        // The second number comes back as wParam and the entry index as lParam: selecting entry 2
        // arrives as {kBase + 1, 11, 2}.
        collection.SetSelectedNotify(kBase + 1, 11);
        collection.SetUnselectedNotify(kBase + 2, 12);
        collection.SetDoubleClickNotify(kBase + 3, 13);
        collection.SetMovedNotify(kBase + 4, 14);
        collection.SetCustomNotify(kBase + 5, 15);
        collection.SetRightClickNotify(kBase + 6, 16);
        collection.SetDroppedNotify(kBase + 7, 17);
        // Solid white, because the paint tests look for dark ink on it and compare blank pixels
        // with pure white.
        collection.background.SetSolid();
        collection.background.SetColor(RGB(255, 255, 255));
    }
    void TearDown() override
    {
        collection.DestroyWindow();
        owner.DestroyWindow();
    }
    // Entries whose first key is their first index.
    void Fill(int count)
    {
        for (int i = 0; i < count; ++i) {
            CString caption;
            caption.Format("Image %d", i);
            // The first TRUE hands the image over as owned, so RemoveAll frees it. 40 * i stays
            // within a colour byte up to i = 6.
            collection.AddImage(MakeImage(40, 30, RGB(40 * i, 100, 200)), caption, i, 100 + i, TRUE, TRUE);
        }
        // Without this the cell rectangles would not be set until the next paint, and Centre would
        // read them too early.
        collection.Layout();
    }
    CPoint Centre(int index) { return collection.GetEntry(index)->cellRect.CenterPoint(); }
    // Fill makes the first key equal to the starting index, so this list shows where each entry
    // has gone.
    std::vector<int> Order()
    {
        std::vector<int> keys;
        for (int i = 0; i < collection.GetCount(); ++i)
            keys.push_back(collection.GetEntry(i)->key1);
        return keys;
    }
    void Press(CPoint at) { qm::test::SendMouse(collection, QEvent::MouseButtonPress, at); }
    void Drag(CPoint at) { qm::test::SendMouse(collection, QEvent::MouseMove, at, Qt::LeftButton); }
    void Release(CPoint at) { qm::test::SendMouse(collection, QEvent::MouseButtonRelease, at); }
    // Rendering is a real paint: it lays out the grid if that is due and advances a sequence by
    // one step.
    QImage Shot()
    {
        CRect client;
        collection.GetClientRect(client);
        QImage shot(client.Width(), client.Height(), QImage::Format_RGB32);
        collection.GetWidget()->render(&shot);
        return shot;
    }

    qm::test::RecordingOwner owner;
    COCTRLPImageCollection collection;
};

TEST_F(Collection, DraggingAnEntryOntoAnotherMovesItToThatIndex)
{
    // The target is an index in the list from which the dragged entry has already been taken out.
    // For {1, 4} the rest is 0 2 3 4 5, and inserting at 4 gives 0 2 3 4 1 5.
    struct Case {
        int from, to;
        std::vector<int> order;
    };
    const Case cases[] = {
        {1, 4, {0, 2, 3, 4, 1, 5}},  // ends after the former entry 4
        {4, 1, {0, 4, 1, 2, 3, 5}},
        {0, 5, {1, 2, 3, 4, 5, 0}},  // past the end once taken out: appended
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        collection.RemoveAll();
        owner.received.clear();
        Fill(6);
        Press(Centre(c.from));
        Drag(Centre(c.from) + CPoint(3, 3));  // still inside: no drag yet
        EXPECT_FALSE(collection.dragging);
        Drag(Centre(c.to));
        EXPECT_TRUE(collection.dragging);
        // The drag picture follows the mouse inside the collection.
        CRect picture;
        ASSERT_TRUE(COSPImageList::GetDragImageScreenRect(picture));
        // The picture's rectangle is in screen coordinates, so the mouse point has to be converted
        // before the two are compared.
        CPoint screen = Centre(c.to);
        collection.ClientToScreen(&screen);
        EXPECT_TRUE(picture.PtInRect(screen));
        const CPoint target = Centre(c.to);
        Release(target);
        EXPECT_FALSE(COSPImageList::GetDragImageScreenRect(picture));
        EXPECT_EQ(Order(), c.order);
        EXPECT_EQ(owner.received, (std::vector<Received>{{kBase + 4, 14, static_cast<LPARAM>(c.to)}}));
        EXPECT_EQ(collection.lastMoveSource, c.from);
        EXPECT_EQ(collection.lastMoveTarget, c.to);
        // The move leaves the layout marked as out of date; the next paint sets the cell
        // rectangles anew.
        EXPECT_FALSE(collection.layoutValid);
    }
}

TEST_F(Collection, DragEndingsThatMoveNothing)
{
    Fill(5);  // three by two: the last cell is empty
    ASSERT_EQ(collection.gridLayout.GetColumns(), 3);
    // With 300 x 200 pixels in three columns and two rows each cell is 100 x 100; (250, 150) is
    // the centre of the sixth, which has no entry.
    const CPoint empty(250, 150);
    ASSERT_EQ(collection.HitTest(empty.x, empty.y, nullptr), nullptr);

    // Over empty space inside the collection: nothing at all.
    Press(Centre(1));
    Drag(empty);
    Release(empty);
    EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(owner.received.empty());

    // Out and back onto the pressed entry: it is selected.
    Press(Centre(1));
    Drag(Centre(2));
    // Press and release on the same entry count as a click, although a drag over entry 2 lay
    // between them.
    Release(Centre(1));
    EXPECT_EQ(owner.received, (std::vector<Received>{{kBase + 1, 11, 1}}));
    EXPECT_TRUE(collection.IsSelected(1));

    // Onto a registered window: dropped, with the pressed index and the window.
    CWnd tray;
    ASSERT_TRUE(tray.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(400, 0, 500, 100), &owner, 8));
    collection.AddDropWindow(tray.GetSafeHwnd());
    owner.received.clear();
    Press(Centre(3));
    // The collection sits at (0, 0) of the owner, so (450, 50) in its coordinates is the middle of
    // the tray, which spans 400 to 500 by 0 to 100.
    Drag(CPoint(450, 50));
    Release(CPoint(450, 50));
    EXPECT_EQ(owner.received, (std::vector<Received>{{kBase + 7, 17, 3}}));
    EXPECT_EQ(collection.lastDropWindow, tray.GetSafeHwnd());
    EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 3, 4}));

    // An entry without an image cannot be dragged.
    collection.SetEntryImage(collection.GetEntry(0), nullptr, FALSE, TRUE);
    Press(Centre(0));
    Drag(Centre(4));
    EXPECT_FALSE(collection.dragging);
    Release(Centre(4));
    EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(Collection, ClicksSelectAndNotifyAsTheSelectionModeSays)
{
    Fill(6);
    struct Step {
        int click;
        Received notice;
        int selectedCount;
    };
    // A second click on the selected entry 2 keeps it selected and sends the notice again; the
    // click on 3 replaces it, so the count stays 1.
    const Step single[] = {{2, {kBase + 1, 11, 2}, 1}, {2, {kBase + 1, 11, 2}, 1}, {3, {kBase + 1, 11, 3}, 1}};
    for (const Step& s : single) {
        owner.received.clear();
        qm::test::Click(collection, Centre(s.click));
        EXPECT_EQ(owner.received, std::vector<Received>{s.notice});
        EXPECT_EQ(collection.GetSelectedCount(), s.selectedCount);
        EXPECT_EQ(collection.GetFirstSelected(), s.click);
    }
    collection.SetMultipleSelection(TRUE);
    collection.ClearSelection();
    // With multiple selection a click toggles: 2 and 4 are added, then the second click on 2 takes
    // it out with the unselected notice, leaving 4.
    const Step multiple[] = {{2, {kBase + 1, 11, 2}, 1}, {4, {kBase + 1, 11, 4}, 2}, {2, {kBase + 2, 12, 2}, 1}};
    for (const Step& s : multiple) {
        owner.received.clear();
        qm::test::Click(collection, Centre(s.click));
        EXPECT_EQ(owner.received, std::vector<Received>{s.notice});
        EXPECT_EQ(collection.GetSelectedCount(), s.selectedCount);
    }
    int32_t k1 = -1, k2 = -1;
    collection.GetFirstSelectedKeys(&k1, &k2);
    EXPECT_EQ(k1, 4);
    EXPECT_EQ(k2, 104);
    EXPECT_TRUE(collection.IsSelectedByKeys(4, 104));
    EXPECT_FALSE(collection.IsSelectedByKeys(2, 102));
    EXPECT_FALSE(collection.IsSelected(99));

    // Out of range: nothing changes, nothing is sent.
    owner.received.clear();
    collection.Select(6, TRUE);
    collection.Select(-1, TRUE);
    EXPECT_TRUE(owner.received.empty());
    EXPECT_EQ(collection.GetSelectedCount(), 1);

    // Press on one entry, release on another: no selection.
    owner.received.clear();
    // Called after the message list is emptied, so the check below also shows that clearing the
    // selection of entry 4 sends no notice.
    collection.ClearSelection();
    qm::test::SendMouse(collection, QEvent::MouseButtonPress, Centre(0));
    qm::test::SendMouse(collection, QEvent::MouseButtonRelease, Centre(1));
    EXPECT_TRUE(owner.received.empty());
}

TEST_F(Collection, DoubleAndRightClicksReportTheEntryUnderTheMouse)
{
    Fill(6);
    qm::test::SendMouse(collection, QEvent::MouseButtonDblClick, Centre(5));
    qm::test::SendMouse(collection, QEvent::MouseButtonRelease, Centre(5));
    ASSERT_FALSE(owner.received.empty());
    // Only the first message is compared, so a notice from the release that follows the double
    // click does not matter.
    EXPECT_EQ(owner.received.front(), (Received{kBase + 3, 13, 5}));

    owner.received.clear();
    qm::test::SendMouse(collection, QEvent::MouseButtonPress, Centre(4), Qt::RightButton);
    qm::test::SendMouse(collection, QEvent::MouseButtonRelease, Centre(4), Qt::RightButton);
    EXPECT_EQ(owner.received, (std::vector<Received>{{kBase + 6, 16, 4}}));
    owner.received.clear();
    qm::test::SendMouse(collection, QEvent::MouseButtonPress, Centre(4), Qt::RightButton);
    qm::test::SendMouse(collection, QEvent::MouseButtonRelease, Centre(3), Qt::RightButton);
    EXPECT_TRUE(owner.received.empty());

    // A pair whose message is 0 is not sent; without a notify window nothing is.
    collection.SetRightClickNotify(0, 16);
    qm::test::SendMouse(collection, QEvent::MouseButtonPress, Centre(4), Qt::RightButton);
    qm::test::SendMouse(collection, QEvent::MouseButtonRelease, Centre(4), Qt::RightButton);
    collection.NotifyCustom(77);
    collection.SetNotifyWindow(nullptr);
    collection.NotifyCustom(78);
    EXPECT_EQ(owner.received, (std::vector<Received>{{kBase + 5, 15, 77}}));
}

TEST_F(Collection, AnEmptyCollectionCentresItsText)
{
    const QImage shot = Shot();
    // Collects the bounding rectangle of the dark pixels. A null QRect united with a 1 x 1 one
    // becomes that one, so the first dark pixel needs no special case.
    QRect ink;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (qGray(shot.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), 10);
    EXPECT_GE(ink.top(), 10);
    EXPECT_LE(ink.right(), 290);
    EXPECT_LE(ink.bottom(), 190);
    EXPECT_NEAR(ink.center().x(), 150, 4);
    EXPECT_NEAR(ink.center().y(), 100, 6);
    EXPECT_GT(ink.width(), 100);  // fitted to the area, up to 20 points
    EXPECT_EQ(collection.emptyText, CString("<No Images>"));

    collection.SetShowEmptyText(FALSE);
    const QImage blank = Shot();
    for (int y = 0; y < blank.height(); y += 3)
        for (int x = 0; x < blank.width(); x += 3)
            ASSERT_EQ(QColor(blank.pixel(x, y)), QColor(255, 255, 255));
}

TEST_F(Collection, TheReducedCopyIsDrawnUnlessItWouldGrowMoreThanThreeTimes)
{
    // One entry fills the client area; its picture area less 5 pixels is the target.
    struct Case {
        CSize client;
        CSize target;
        bool copyDrawn;
    };
    // The reduced copy is at most 256 pixels on its longer side: 1024 x 768 shrinks to 256 x 192,
    // and three times that is 768 x 576.
    const Case cases[] = {
        {CSize(710, 638), CSize(700, 500), true},   // 256 x 3 = 768 reaches 700
        {CSize(810, 763), CSize(800, 600), false},  // 768 < 800 and 576 < 600
    };
    COIPImage* image = MakeImage(1024, 768, RGB(0, 0, 255));
    collection.AddImage(image, "Full", 1, 1, TRUE, TRUE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.client.cx);
        collection.SetWindowPos(nullptr, 0, 0, c.client.cx, c.client.cy, SWP_NOZORDER);
        collection.Layout();
        COCTRLPImageCollectionEntry* entry = collection.GetEntry(0);
        CRect target = entry->GetPictureArea();
        target.DeflateRect(5, 5);
        EXPECT_EQ(target.Size(), c.target);
        // Choosing also creates the reduced copy, so the entry's reducedCopy is looked at only
        // afterwards.
        const COIPImage* chosen = entry->ChooseImage(target.Width(), target.Height(), TRUE, 256);
        ASSERT_NE(entry->reducedCopy, nullptr);
        EXPECT_EQ(entry->reducedCopy->GetWidth(), 256u);
        EXPECT_EQ(entry->reducedCopy->GetHeight(), 192u);
        EXPECT_EQ(chosen == entry->reducedCopy, c.copyDrawn);
        EXPECT_EQ(chosen == image, !c.copyDrawn);
        // What is drawn tells them apart: the copy is painted red here.
        OIPFillImageColorref(entry->reducedCopy, RGB(255, 0, 0));
        const QImage shot = Shot();
        const QColor centre(shot.pixel(target.CenterPoint().x, target.CenterPoint().y));
        EXPECT_EQ(centre, c.copyDrawn ? QColor(255, 0, 0) : QColor(0, 0, 255));
    }
    // Without reduced copies the image itself.
    EXPECT_EQ(collection.GetEntry(0)->ChooseImage(10, 10, FALSE, 256), image);
}

TEST_F(Collection, SequencesStepByIntervalOverCycle)
{
    std::vector<COIPImage*> frames;
    for (int i = 0; i < 4; ++i)
        frames.push_back(MakeImage(8, 8, RGB(i * 60, 0, 0)));
    collection.AddImages(frames, "Loop", 1, 2, TRUE, TRUE);
    COCTRLPImageCollectionEntry* entry = collection.GetEntry(0);
    ASSERT_TRUE(entry->IsSequence());
    struct Case {
        int cycle;
        std::vector<int> indices;
    };
    // With a cycle of 1000 each call moves the position by 4 × 125 / 1000 = 0.5 frames and shows
    // it rounded: 0, 0.5, 1, 1.5 give 0, 1, 1, 2. At 3.5 rounding would give 4, so the last frame
    // stays, and at 4 the position starts over. A cycle of 0 moves by a whole frame per call.
    const Case cases[] = {{1000, {0, 1, 1, 2, 2, 3, 3, 3, 0}}, {0, {0, 1, 2, 3, 0}}};
    for (const Case& c : cases) {
        entry->sequencePosition = 0.0;
        std::vector<int> seen;
        for (size_t i = 0; i < c.indices.size(); ++i) {
            const COIPImage* shown = entry->NextSequenceImage(125, c.cycle);
            seen.push_back(static_cast<int>(std::find(frames.begin(), frames.end(), shown) - frames.begin()));
        }
        EXPECT_EQ(seen, c.indices);
    }

    // The timer redraws the sequence; painting goes on running it.
    collection.StartAnimation();
    EXPECT_TRUE(collection.IsAnimationRunning());
    // Set back to 0 so that the 1.0 below is the step of this one paint.
    entry->sequencePosition = 0.0;
    Shot();
    EXPECT_DOUBLE_EQ(entry->sequencePosition, 1.0);
    EXPECT_TRUE(collection.IsAnimationRunning());
    collection.PauseAnimation();
    EXPECT_FALSE(collection.IsAnimationRunning());
    collection.ResumeAnimation();
    EXPECT_TRUE(collection.IsAnimationRunning());
    // Resuming takes up a paused animation but does not start a stopped one.
    collection.StopAnimation();
    collection.ResumeAnimation();
    EXPECT_FALSE(collection.IsAnimationRunning());
}

TEST_F(Collection, EntriesKeepOrFreeTheirImagesAsTold)
{
    // The counter is static, so it may still hold deletions from an earlier test.
    CountedImage::deleted = 0;
    COIPImage* owned = MakeImage(10, 10, RGB(1, 2, 3), true);
    COIPImage* lent = MakeImage(10, 10, RGB(1, 2, 3), true);
    collection.AddImage(owned, "Owned", 1, 1, TRUE, FALSE);
    // Inserting at 0 moves the owned image to index 1, where the later checks look for it.
    collection.InsertImage(0, lent, "Lent", 2, 2, FALSE, FALSE);
    EXPECT_EQ(collection.FindImage(lent), 0);
    EXPECT_EQ(collection.FindKeys(1, 1), 1);
    int32_t k1 = 0, k2 = 0;
    // -1 and -2 are what the keys become when no entry matches. The calls below use them with a
    // null image, and others with an index past the end.
    collection.GetKeysByImage(owned, -1, -2, &k1, &k2);
    EXPECT_EQ(k1, 1);
    collection.GetKeysByImage(nullptr, -1, -2, &k1, &k2);
    EXPECT_EQ(k1, -1);
    EXPECT_EQ(k2, -2);
    collection.GetKeys(5, -3, -4, &k1, &k2);
    EXPECT_EQ(k1, -3);

    // Empty arrays change nothing.
    collection.AddImages({}, "None", 3, 3, TRUE, TRUE);
    EXPECT_EQ(collection.GetCount(), 2);
    collection.SetEntryImages(collection.GetEntry(1), {}, TRUE, TRUE);
    EXPECT_EQ(collection.GetEntry(1)->image, owned);

    // Replacing an owned image deletes it; a new image nobody shows is deleted when owned.
    COIPImage* replacement = MakeImage(10, 10, RGB(1, 2, 3), true);
    collection.ReplaceImage(owned, replacement, TRUE);
    EXPECT_EQ(CountedImage::deleted, 1);
    EXPECT_EQ(collection.GetEntry(1)->image, replacement);
    // No entry shows the old image any longer, so the new one finds no place and, being handed
    // over as owned, is deleted at once.
    collection.ReplaceImage(owned, MakeImage(10, 10, RGB(1, 2, 3), true), TRUE);
    EXPECT_EQ(CountedImage::deleted, 2);

    // The image an entry already shows, handed again, stays alive.
    collection.ReplaceImage(replacement, replacement, TRUE);
    EXPECT_EQ(CountedImage::deleted, 2);
    EXPECT_EQ(collection.GetEntry(1)->image, replacement);

    collection.RemoveAll();
    EXPECT_EQ(CountedImage::deleted, 3);  // the replacement; the lent image stays
    // The test still owns this image. It goes after RemoveAll, when no entry refers to it, and
    // after the last count, which its deletion would raise to 4.
    delete lent;
}

TEST_F(Collection, EmptyingTheCollectionDuringAPressLeavesNothingPressed)
{
    Fill(6);
    Press(Centre(1));
    collection.RemoveAll();
    // The pressed entry is no longer in the collection, so the pointer to it has to be dropped
    // before the next move or release looks at it.
    EXPECT_EQ(collection.pressedEntry, nullptr);
    Fill(2);
    Drag(CPoint(290, 190));
    EXPECT_FALSE(collection.dragging);
    Release(Centre(0));
    EXPECT_TRUE(owner.received.empty());
}

}  // namespace image_collection_test

#include "imaging/gradient_image.h"

namespace image_collection_test {

// Builds a collection with a selected entry and one without an image, and checks only that the
// picture can be written; its pixels are not compared.
TEST(CollectionScreenshot, ImagesWithCaptionsSelectionAndAMissingImage)
{
    qm::platform::ui::EnsureApplication();
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 540, 320), nullptr, 0));
    COCTRLPImageCollection collection;
    ASSERT_TRUE(collection.Create(CRect(0, 0, 540, 320), &frame, 1));
    collection.background.SetGradient(RGB(70, 90, 120), RGB(20, 25, 35), COIPGradientImage::kVertical);
    const struct {
        const char* caption;
        COLORREF from, to;
        DWORD kind;
    } pictures[] = {
        {"Bitewing left", RGB(240, 240, 230), RGB(40, 40, 40), COIPGradientImage::kRadialFromCentre},
        {"Bitewing right", RGB(220, 220, 210), RGB(30, 30, 30), COIPGradientImage::kRadialFromCentre},
        {"Panoramic", RGB(200, 200, 200), RGB(20, 20, 20), COIPGradientImage::kHorizontalBand},
        {"Intraoral camera", RGB(230, 150, 140), RGB(120, 40, 40), COIPGradientImage::kRadialFromCorner},
        {"Periapical 11", RGB(250, 250, 250), RGB(60, 60, 60), COIPGradientImage::kVertical},
    };
    for (const auto& p : pictures) {
        std::unique_ptr<COIPGradientImage> gradient(COIPGradientImage::Create(320, 240, p.kind, p.from, p.to));
        ASSERT_NE(gradient->GetImage(), nullptr);
        // The gradient is destroyed at the end of each pass, so the collection gets a clone and
        // owns it.
        collection.AddImage(gradient->GetImage()->Clone(TRUE), p.caption, 0, 0, TRUE, FALSE);
    }
    collection.AddImage(nullptr, "Not yet taken", 0, 0, FALSE, TRUE);
    collection.Select(2, FALSE);
    EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&frame, qm::test::ScreenshotPath("image-collection.png")));
    collection.DestroyWindow();
    frame.DestroyWindow();
}

}  // namespace image_collection_test

namespace image_collection_test {

TEST_F(Collection, AFixedCellWidthSetsTheColumns)
{
    Fill(6);
    EXPECT_EQ(collection.gridLayout.GetColumns(), 3);  // automatic: from the count and the shape
    struct Case {
        const char* how;
        int columns;
    };
    const Case cases[] = {{"width 150", 2}, {"rect in 6", 6}, {"window in 1", 1}, {"automatic", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // The column count is both the expected result and the choice of call. A cell width of 150
        // fits twice into 300; a rectangle 300 wide split in 6 gives cells of 50, so 6 columns;
        // the window's own width in 1 gives one column. Without a window the 4 has no effect and
        // the automatic 3 returns.
        if (c.columns == 2)
            collection.SetCellWidth(150);
        else if (c.columns == 6)
            collection.SetColumnsForRect(0, 0, 300, 50, 6);
        else if (c.columns == 1)
            collection.SetColumnsForWindow(&collection, 1);
        else
            collection.SetColumnsForWindow(nullptr, 4);
        EXPECT_FALSE(collection.layoutValid);
        QImage shot(300, 200, QImage::Format_RGB32);
        collection.GetWidget()->render(&shot);  // the next paint lays out
        EXPECT_TRUE(collection.layoutValid);
        EXPECT_EQ(collection.gridLayout.GetColumns(), c.columns);
        EXPECT_EQ(collection.GetEntry(5)->cellRect.Width(), 300 / c.columns);
    }
}

}  // namespace image_collection_test
