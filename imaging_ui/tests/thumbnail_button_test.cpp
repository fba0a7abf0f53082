// The strip's cells: their rectangles, caption colours, the empty text,
// dragging a cell onto a registered window, shell files dropped on the
// strip, animation ticks, lent images, and the strip's picture for the docs.
#include "imaging_ui/thumbnail_button.h"

#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>

#include "imaging/image.h"
#include "imaging_ui/thumbnail_ctrl.h"
#include "imaging_ui/thumbnail_entry.h"
#include "platform/ui/gdi_sys_colors.h"
#include "platform/ui/shell_drop.h"
#include "testsupport/isolated_folders.h"
#include "thumbnail_test_support.h"
#include "utility/colour_helpers.h"
#include "utility_ui/image_list.h"

namespace thumbnail_button_test {

using namespace oip_thumbnail_test;

class ThumbnailButton : public ::testing::Test {
protected:
    // A new owner window for each test, so notifications recorded by one test are not seen by the
    // next.
    void SetUp() override { owner = std::make_unique<Owner>(); }
    // The strip goes before the owner it was made in. Qt puts off some widget deletions until an
    // event loop runs, so they are carried out here and no widget lives on into the next test.
    void TearDown() override
    {
        strip.reset();
        target.reset();
        owner.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Renders the window through a PNG file that each call overwrites; the picture is loaded
    // before the function returns. The conversion to RGB32 drops any alpha, so colours can be
    // compared exactly.
    QImage Grab(CWnd* window)
    {
        const std::string png = (shots / "grab.png").string();
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(window, png));
        return QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
    }
    // The rectangle is clipped to the picture first, because reading a pixel outside a QImage is
    // an error.
    static int CountColour(const QImage& image, const CRect& rect, COLORREF colour)
    {
        const QColor wanted(GetRValue(colour), GetGValue(colour), GetBValue(colour));
        int n = 0;
        for (int y = std::max(0, rect.top); y < std::min(image.height(), int(rect.bottom)); ++y)
            for (int x = std::max(0, rect.left); x < std::min(image.width(), int(rect.right)); ++x)
                n += QColor(image.pixel(x, y)) == wanted ? 1 : 0;
        return n;
    }

    qm::test::TempFolder shots{"qm-thumb-cells"};
    std::unique_ptr<Owner> owner;
    std::unique_ptr<COIPThumbnailCtrl> strip;
    std::unique_ptr<Owner> target;
};

TEST_F(ThumbnailButton, RectanglesSplitTheInsetCellBetweenImageAndCaption)
{
    strip = MakeStrip(*owner, 2, 2, CRect(0, 0, 200, 200));  // cells of 100 x 100
    strip->AppendText("x", 0, 0);
    COIPThumbnailButton* cell = strip->GetCell(0);
    // Gives the cell its entry before the rectangles are computed, since they depend on the
    // caption.
    strip->AssignEntriesToCells();
    struct Case {
        const char* caption;
        BOOL beside;
        double fraction;
        CRect image, caption_;
    };
    // The 100 x 100 cell is inset by 5 to 5..95. A caption below takes rows 73 to 95, 2 pixels
    // under the image; without a caption both get the whole area. Beside the image, a fraction of
    // 0.25 gives 90 x 0.25 = 22 columns, so the image ends at 27 and the caption starts 10 further
    // on at 37. A fraction of 0 leaves the image the full width, and the caption's left edge of
    // 105 lies beyond its right edge of 95, an empty rectangle.
    for (const Case& c : {Case{"caption", FALSE, 0.0, CRect(5, 5, 95, 71), CRect(5, 73, 95, 95)},
                          Case{"", FALSE, 0.0, CRect(5, 5, 95, 95), CRect(5, 5, 95, 95)},
                          Case{"caption", TRUE, 0.0, CRect(5, 5, 95, 95), CRect(105, 5, 95, 95)},
                          Case{"caption", TRUE, 0.25, CRect(5, 5, 27, 95), CRect(37, 5, 95, 95)}}) {
        strip->SetEntryCaption(0, c.caption);
        strip->SetCaptionBeside(c.beside);
        strip->SetImageFraction(c.fraction);
        cell->ComputeRects(CRect(0, 0, 100, 100));
        EXPECT_EQ(cell->imageRect, c.image) << c.caption << " " << c.beside << " " << c.fraction;
        EXPECT_EQ(cell->captionRect, c.caption_) << c.caption << " " << c.beside << " " << c.fraction;
    }
    // Sizes are in tenths of a point: an empty caption gives 12 points, and the largest size is
    // 14.
    EXPECT_EQ(cell->MeasureCaptionSize("", FALSE), 120);
    EXPECT_LE(cell->MeasureCaptionSize("a long caption that cannot fit at 14 points", FALSE), 140);
    // A line break alone counts as one, even with no text around it.
    for (const auto& [text, breaks] : {std::pair{"one line", FALSE}, {"two\nlines", TRUE}, {"\n", TRUE}, {"", FALSE}})
        EXPECT_EQ(OIPHasLineBreak(text), breaks) << text;
    strip->SetEntryCaption(0, "a\nb");
    EXPECT_TRUE(cell->HasMultiLineCaption());
}

// Caption colours: the entry's own, its selected colour, the complement
// when that equals the background, drawn over a plain frame.
TEST_F(ThumbnailButton, CaptionColoursFollowSelectionAndAvoidTheBackground)
{
    strip = MakeStrip(*owner, 1, 1, CRect(0, 0, 240, 240));
    // Themed cells are switched off so that the plain background colour lies behind the caption.
    strip->SetThemedCells(FALSE);
    LOGFONT font{};
    // Large bold letters have strokes wide enough to hold many pixels of the pure colour; with
    // thin text most pixels would be smoothed blends and the count of 100 would be out of reach.
    font.lfHeight = -40;
    font.lfWeight = 700;
    std::strcpy(font.lfFaceName, "DejaVu Sans");
    strip->SetCaptionFontIndirect(&font);
    strip->AppendText("MMMM", 1, 1);
    struct Case {
        BOOL selected;
        COLORREF background, caption, selectedCaption, expected;
    };
    // In the last case the selected colour equals the background and would be invisible. Its
    // complement is drawn instead: 255 - 0, 255 - 0 and 255 - 64 give (255, 255, 191).
    for (const Case& c : {Case{FALSE, RGB(0, 0, 0), RGB(0, 255, 0), RGB(255, 0, 0), RGB(0, 255, 0)},
                          Case{TRUE, RGB(0, 0, 0), RGB(0, 255, 0), RGB(255, 0, 255), RGB(255, 0, 255)},
                          Case{TRUE, RGB(0, 0, 64), RGB(0, 255, 0), RGB(0, 0, 64), RGB(255, 255, 191)}}) {
        strip->SetEntryBackgroundColor(0, c.background);
        strip->SetEntryCaptionColor(0, c.caption);
        strip->SetEntrySelectedCaptionColor(0, c.selectedCaption);
        strip->SetSelected(0, c.selected);
        Settle();
        const QImage shot = Grab(strip.get());
        const int expected = CountColour(shot, CRect(0, 0, 240, 240), c.expected);
        EXPECT_GT(expected, 100) << "caption pixels in the expected colour " << std::hex << c.expected;
        // In the first case the expected colour is the caption's own, so its absence can be
        // demanded only in the other two.
        if (c.expected != c.caption) {
            EXPECT_EQ(CountColour(shot, CRect(0, 0, 240, 240), c.caption), 0) << std::hex << c.caption;
        }
    }
}

TEST_F(ThumbnailButton, EmptyTextIsCentredInTheComplementOfTheBackground)
{
    strip = MakeStrip(*owner, 2, 2, CRect(0, 0, 300, 200));
    strip->SetBackgroundColor(RGB(20, 40, 200));
    Settle();
    // The colour is derived from the background, so no other part of the empty strip is expected
    // to show it and counting it finds the text.
    const COLORREF text = OSPInvertColor(RGB(20, 40, 200));
    EXPECT_EQ(CountColour(Grab(strip.get()), CRect(0, 0, 300, 200), text), 0) << "off by default";
    strip->SetShowEmptyText(TRUE);
    Settle();
    QImage shot = Grab(strip.get());
    EXPECT_GT(CountColour(shot, CRect(100, 80, 200, 120), text), 10) << "the text in the middle";
    // The upper 60 rows stay free of it, which together with the count above shows that the text
    // is centred vertically.
    EXPECT_EQ(CountColour(shot, CRect(0, 0, 300, 60), text), 0);
    strip->AppendText("one", 1, 1);
    Settle();
    EXPECT_EQ(CountColour(Grab(strip.get()), CRect(0, 0, 300, 200), text), 0) << "gone with the first entry";
}

TEST_F(ThumbnailButton, CellDraggedOntoARegisteredWindowReportsTheDrop)
{
    strip = MakeStrip(*owner);
    target = std::make_unique<Owner>(CRect(600, 100, 800, 300));
    auto picture = Solid(300, 200, 200, 30, 30);
    strip->AppendImage(picture.get(), "drag me", 1, 2, TRUE, FALSE);
    strip->AppendText("text", 3, 4);
    strip->SetDragEnabled(TRUE);
    strip->AddDropWindow(target->GetSafeHwnd());
    // Registered twice on purpose: the drop must still be reported once, as the single value
    // expected below shows.
    strip->AddDropWindow(target->GetSafeHwnd());
    Settle();
    COIPThumbnailButton* cell = strip->GetCell(0);
    ASSERT_EQ(cell->entryIndex, 0);
    // Mouse events go to the cell even while the cursor is over the other window, so the target's
    // middle is converted into the cell's coordinates.
    CPoint over(700, 200);  // the target's middle, in the cell's coordinates
    cell->ScreenToClient(&over);
    SendMouse(cell, QEvent::MouseButtonPress, CPoint(50, 50));
    // Moving with the button held is not enough. The drag begins when the cursor leaves the cell,
    // which the next move does.
    SendMouse(cell, QEvent::MouseMove, CPoint(60, 50), Qt::LeftButton);
    EXPECT_FALSE(cell->dragging) << "still inside the cell";
    SendMouse(cell, QEvent::MouseMove, over, Qt::LeftButton);
    EXPECT_TRUE(cell->dragging);
    ASSERT_NE(cell->GetDragImage(), nullptr);
    CRect shown;
    ASSERT_TRUE(COSPImageList::GetDragImageScreenRect(shown));
    // The picture of 300 x 200 is scaled to a width of 128, and 200 x 128 / 300 gives a height of
    // 85. Half of each, 64 and 42, is the hot spot checked next.
    EXPECT_EQ(shown.Size(), CSize(128, 85));
    EXPECT_EQ(shown.TopLeft(), CPoint(700 - 64, 200 - 42)) << "the hot spot under the cursor";
    SendMouse(cell, QEvent::MouseButtonRelease, over);
    Settle();
    EXPECT_FALSE(cell->dragging);
    EXPECT_FALSE(COSPImageList::GetDragImageScreenRect(shown)) << "the picture went with the drag";
    // The value sent with the notification is the index of the dragged entry, here 0.
    EXPECT_EQ(owner->Values(OIP_TN_DROPPED), (std::vector<LPARAM>{0}));
    EXPECT_EQ(strip->GetDropWindow(), target->GetSafeHwnd());
    EXPECT_TRUE(owner->Values(OIP_TN_SELCHANGE).empty()) << "a drag is no click";

    // Released over no registered window: nothing, and the drop window is cleared.
    owner->received.clear();
    SendMouse(cell, QEvent::MouseButtonPress, CPoint(50, 50));
    // Far enough to the left to leave the cell, so a drag does start, but no registered window
    // lies there.
    SendMouse(cell, QEvent::MouseMove, CPoint(-100, 50), Qt::LeftButton);
    SendMouse(cell, QEvent::MouseButtonRelease, CPoint(-100, 50));
    Settle();
    EXPECT_TRUE(owner->received.empty());
    // The drop window from the first drag must not linger, or the owner would take this release
    // for a drop on it.
    EXPECT_EQ(strip->GetDropWindow(), nullptr);

    // Text entries and strips without drags do not drag.
    COIPThumbnailButton* textCell = strip->GetCell(1);
    // A text entry has no picture to drag, so the same movement over the registered target starts
    // nothing.
    SendMouse(textCell, QEvent::MouseButtonPress, CPoint(50, 50));
    SendMouse(textCell, QEvent::MouseMove, over, Qt::LeftButton);
    EXPECT_FALSE(textCell->dragging);
    SendMouse(textCell, QEvent::MouseButtonRelease, over);
    // Now the picture's cell, which could be dragged before, must stay put as well.
    strip->SetDragEnabled(FALSE);
    SendMouse(cell, QEvent::MouseButtonPress, CPoint(50, 50));
    SendMouse(cell, QEvent::MouseMove, over, Qt::LeftButton);
    EXPECT_FALSE(cell->dragging);
    SendMouse(cell, QEvent::MouseButtonRelease, over);
    Settle();
    EXPECT_TRUE(owner->received.empty()) << "released outside, drags off: nothing";
}

TEST_F(ThumbnailButton, FilesDroppedOnTheStripReachTheOwnerAsAnHdrop)
{
    strip = MakeStrip(*owner);
    strip->AppendText("one", 1, 1);
    std::vector<std::string> paths;
    // Takes the part of the owner's window procedure: other notifications are ignored, and for
    // dropped files the value is the handle to the list.
    owner->onNotify = [&](WPARAM code, LPARAM value) {
        if (code != OIP_TN_DROPFILES)
            return;
        auto drop = reinterpret_cast<HDROP>(value);
        char buffer[1024];
        // With the index 0xFFFFFFFF, DragQueryFile returns the number of files instead of a name.
        for (UINT i = 0; i < DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0); ++i) {
            DragQueryFile(drop, i, buffer, sizeof buffer);
            paths.emplace_back(buffer);
        }
        // Whoever receives the handle has to release it, and only after the names have been read.
        DragFinish(drop);
    };
    // Qt announces a drag with an enter event before the drop, so both are sent in that order. The
    // mime data lives on the stack, which is enough because sendEvent returns after the event has
    // been handled.
    const auto drop = [&] {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile("/data/study/one.dcm"), QUrl::fromLocalFile("/data/study/two.jpg")});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(strip->GetWidget(), &enter);
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(strip->GetWidget(), &event);
        Settle();
    };
    drop();
    EXPECT_TRUE(owner->Values(OIP_TN_DROPFILES).empty()) << "files are refused until accepted";
    strip->SetAcceptFiles(TRUE);
    drop();
    EXPECT_EQ(owner->Values(OIP_TN_DROPFILES).size(), 1u);
    // The paths arrive as plain local paths, not as URLs, in the order in which they were dropped.
    EXPECT_EQ(paths, (std::vector<std::string>{"/data/study/one.dcm", "/data/study/two.jpg"}));
}

TEST_F(ThumbnailButton, AnimationTicksAdvanceSequenceCellsOnly)
{
    strip = MakeStrip(*owner);
    std::vector<std::unique_ptr<COIPImage>> frames;
    std::vector<COIPImage*> pointers;
    // Four frames in different shades of red, held here for the whole test while the strip works
    // with plain pointers to them.
    for (int i = 0; i < 4; ++i) {
        frames.push_back(Solid(50, 50, BYTE(60 * i), 0, 0));
        pointers.push_back(frames.back().get());
    }
    strip->AppendImages(&pointers, "seq", 1, 1, FALSE, TRUE);
    strip->AppendText("text", 2, 2);
    strip->SetAnimationInterval(20);
    Settle();
    COIPThumbnailCtrlEntry* sequence = strip->GetEntry(0);
    strip->StartAnimation();
    const double before = sequence->GetSequencePosition();
    int changes = 0;
    double last = before;
    // Counts changes of the position seen while events run, with a limit of 5 seconds. Three of
    // them show that the timer keeps going and did not fire just once.
    ASSERT_TRUE(qm::test::RunUntil(
        [&] {
            if (sequence->GetSequencePosition() != last) {
                last = sequence->GetSequencePosition();
                ++changes;
            }
            return changes >= 3;
        },
        5000));
    // The timer is stopped and pending drawing finished before the position is read, because
    // drawing a cell moves it too.
    strip->StopAnimation();
    Settle();
    // One tick: the sequence cell draws its next image (one step with a
    // cycle of 0), the text cell draws nothing.
    const double now = sequence->GetSequencePosition();
    strip->GetCell(1)->Animate();
    EXPECT_EQ(sequence->GetSequencePosition(), now);
    strip->GetCell(0)->Animate();
    // The positions run from 0 to 3 for the four images. From 1 the next is 2, while from 3 the
    // sum reaches 4 and the sequence starts over at 0.
    EXPECT_EQ(sequence->GetSequencePosition(), now + 1.0 >= 4.0 ? 0.0 : now + 1.0);
}

// QM_IMAGING_DOC_DIR=docs writes docs/thumbnail-strip.png.
TEST_F(ThumbnailButton, StripPictureForTheDocs)
{
    // Replaces the owner made in SetUp by one large enough for the whole picture.
    owner = std::make_unique<Owner>(CRect(0, 0, 620, 330));
    // Four by two gives eight cells. The ninth entry does not fit, which is why a scroll bar is
    // expected below.
    strip = MakeStrip(*owner, 4, 2, CRect(0, 0, 620, 330));
    strip->SetFrameColors(RGB(0, 90, 200), RGB(200, 60, 0));
    strip->SetMultipleSelection(TRUE);
    std::vector<std::unique_ptr<COIPImage>> pictures;
    const char* captions[] = {"Bitewing left", "Bitewing right", "Panoramic", "Periapical 11", "Periapical 21",
                              "Occlusal", "Cephalometric", "Unreadable", "More"};
    for (int i = 0; i < 9; ++i) {
        auto picture = std::make_unique<COIPImage>();
        picture->Create(240, 180, 24);
        for (DWORD y = 0; y < 180; ++y)
            for (DWORD x = 0; x < 240; ++x) {
                // A bright spot that fades outwards: 230 in the centre, less 160 times the
                // distance. The factor 1 + i % 3 narrows it and i % 4 adds a little blue, so the
                // thumbnails differ. At the corner of the narrowest one the distance is 2 and 230
                // - 320 falls below zero, hence the clamp.
                const double dx = (double(x) - 120) / 120;
                const double dy = (double(y) - 90) / 90;
                const int v = std::clamp(int(230 - 160 * std::sqrt(dx * dx * (1 + i % 3) + dy * dy)), 0, 255);
                picture->SetPixelRGB(x, y, BYTE(v), BYTE(v), BYTE(std::min(255, v + 10 * (i % 4))));
            }
        if (i == 7)
            strip->AppendText(captions[i], i, 0);  // replaced below by an entry without a picture
        else
            strip->AppendImage(picture.get(), captions[i], i, 0, TRUE, FALSE);
        pictures.push_back(std::move(picture));
    }
    // Swaps the text entry for an image entry without an image: a copy of entry 0 is inserted at
    // the same index, so "More" stays last, and then its images are released.
    strip->RemoveEntry(7);
    COIPThumbnailCtrlEntry empty(strip.get());
    empty.CopyFrom(strip->GetEntry(0));
    strip->InsertCopy(7, &empty);
    strip->GetEntry(7)->ReleaseImages();
    // The copy came with the caption of entry 0, so it gets its own.
    strip->SetEntryCaption(7, "Unreadable");
    strip->SetSelected(1, TRUE);
    strip->SetSelected(2, TRUE);
    Settle();
    const QImage shot = Grab(strip.get());
    EXPECT_EQ(shot.size(), QSize(620, 330));
    EXPECT_NE(strip->GetScrollBar(), nullptr);
    // The file is written only when the variable is set; otherwise the test still checks the size
    // and the scroll bar.
    if (const char* docs = std::getenv("QM_IMAGING_DOC_DIR")) {
        EXPECT_TRUE(shot.save(QString::fromUtf8(docs) + "/thumbnail-strip.png"));
    }
}

}  // namespace thumbnail_button_test

namespace thumbnail_button_test {

using namespace oip_thumbnail_test;

// A new layout in the middle of a drag ends the drag, so the next one starts.
TEST(ThumbnailButtonDrag, RelayoutDuringADragEndsItAndTheNextDragStarts)
{
    // Declared before the strip, so the owner is destroyed after it.
    Owner owner;
    auto strip = MakeStrip(owner);
    auto picture = Solid(200, 100, 10, 200, 10);
    strip->AppendImage(picture.get(), "p", 1, 1, TRUE, FALSE);
    strip->SetDragEnabled(TRUE);
    Settle();
    SendMouse(strip->GetCell(0), QEvent::MouseButtonPress, CPoint(50, 50));
    SendMouse(strip->GetCell(0), QEvent::MouseMove, CPoint(-40, 50), Qt::LeftButton);
    ASSERT_TRUE(strip->GetCell(0)->dragging);
    CRect shown;
    EXPECT_TRUE(COSPImageList::GetDragImageScreenRect(shown));
    // Called while the button is still down and no release has arrived. The floating picture must
    // go at once, before any further event is handled.
    strip->Relayout();
    EXPECT_FALSE(COSPImageList::GetDragImageScreenRect(shown));
    Settle();
    // The cell is asked for again and not kept from before, as the new layout may have changed the
    // cells.
    COIPThumbnailButton* cell = strip->GetCell(0);
    SendMouse(cell, QEvent::MouseButtonPress, CPoint(50, 50));
    SendMouse(cell, QEvent::MouseMove, CPoint(-40, 50), Qt::LeftButton);
    EXPECT_TRUE(COSPImageList::GetDragImageScreenRect(shown)) << "a new drag shows its picture";
    SendMouse(cell, QEvent::MouseButtonRelease, CPoint(-40, 50));
    strip.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace thumbnail_button_test

namespace thumbnail_button_test {

using namespace oip_thumbnail_test;

// An idle strip draws nothing: painting it must not invalidate its cells
// again (a sequence entry's position moves at each drawing of its cell).
TEST(ThumbnailIdle, AnIdleStripStopsPainting)
{
    // Declared outside the loop so that the frames outlive both strips.
    std::vector<std::unique_ptr<COIPImage>> frames;
    std::vector<COIPImage*> pointers;
    for (int i = 0; i < 4; ++i) {
        frames.push_back(Solid(30, 30, BYTE(50 * i), 0, 0));
        pointers.push_back(frames.back().get());
    }
    // Two set-ups of the strip, with and without a caption font fitted per cell and with and
    // without a scroll bar, as either could cause repeated painting.
    struct Case {
        BOOL fitPerCell;
        int textEntries;  // 4 and more bring the scroll bar
    };
    for (const Case& c : {Case{TRUE, 1}, Case{FALSE, 6}}) {
        Owner owner;
        auto strip = MakeStrip(owner);
        strip->SetFitCaptionPerCell(c.fitPerCell);
        strip->AppendImages(&pointers, "seq", 1, 1, FALSE, TRUE);
        for (int i = 0; i < c.textEntries; ++i)
            strip->AppendText("a text entry", 2, i);
        EXPECT_EQ(strip->GetScrollBar() != nullptr, c.textEntries >= 4);
        // Time for the first layout and painting to settle, up to 20 ms a turn. Drawing during
        // this phase is expected and not counted.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // No animation is started in this test, so the position serves as a counter of drawings:
        // if it is the same after the next fifteen turns, the cell was not drawn again.
        const double settled = strip->GetEntry(0)->GetSequencePosition();
        for (int i = 0; i < 15; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(strip->GetEntry(0)->GetSequencePosition(), settled)
            << "the cell kept being drawn; fit per cell " << c.fitPerCell;
        strip.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace thumbnail_button_test

#include "platform/ui/system_metrics.h"

namespace thumbnail_button_test {

using namespace oip_thumbnail_test;

// Check boxes sit at the drawn image's top-left corner, ticked for selected entries.
TEST(ThumbnailCheckBoxes, DrawnAtTheImageCornerAndTickedWhenSelected)
{
    Owner owner;
    auto strip = MakeStrip(owner, 1, 1, CRect(0, 0, 240, 240));
    strip->SetThemedCells(FALSE);
    auto picture = Solid(100, 100, 0, 200, 0);
    strip->AppendImage(picture.get(), "c", 1, 1, TRUE, TRUE);
    // The side of a check box comes from the system metrics, so the test follows the platform and
    // assumes no fixed size.
    const int side = GetSystemMetrics(SM_CXMENUCHECK);
    ASSERT_GT(side, 4);
    // The 100 x 100 picture fills a 171-pixel square centred in the image rectangle (5, 5, 235, 176).
    const CRect box(34, 5, 34 + side, 5 + side);
    qm::test::TempFolder shots("qm-thumb-check");
    const auto grab = [&] {
        Settle();
        const std::string png = (shots.path() / "check.png").string();
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(strip.get(), png));
        return QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
    };
    // Leaves out the outermost pixel on every side, so the frame of the box is not taken for a
    // tick.
    const auto count = [&](const QImage& shot, QColor colour) {
        int n = 0;
        for (int y = box.top + 1; y < box.bottom - 1; ++y)
            for (int x = box.left + 1; x < box.right - 1; ++x)
                n += QColor(shot.pixel(x, y)) == colour ? 1 : 0;
        return n;
    };
    QImage shot = grab();
    EXPECT_EQ(count(shot, Qt::white), 0) << "no check boxes by default";
    // The same area first shows the green picture. This proves that the rectangle lies on the
    // image and that the white found later is the box.
    EXPECT_GT(count(shot, QColor(0, 200, 0)), side * side / 2);
    strip->SetCheckBoxes(TRUE);
    shot = grab();
    EXPECT_GT(count(shot, Qt::white), side * side / 4);
    EXPECT_EQ(count(shot, Qt::black), 0) << "unticked";
    strip->SetSelected(0, TRUE);
    shot = grab();
    EXPECT_GT(count(shot, Qt::black), 3) << "ticked";
    strip.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}


// What the owner lends for a key: asked at each paint, so a cell shows the
// image of the moment, never one the owner has replaced and freed since.
TEST(ThumbnailLentImages, ACellShowsTheLendersImageOfTheMomentWithoutACopy)
{
    // The owner outlives the strip, which is reset by hand at the end of the test.
    Owner owner;
    auto strip = MakeStrip(owner, 1, 1, CRect(0, 0, 240, 240));
    strip->SetThemedCells(FALSE);
    // Holds the image on loan at the moment. The strip gets the address of this object, so it must
    // stay in place until the strip is gone.
    struct Lender {
        COIPImage* image = nullptr;
    } lender;
    // The plus sign turns the lambda into a plain function pointer, which cannot capture anything;
    // the lender therefore travels as the context number and is cast back inside. Only the keys 7
    // and 3 are answered.
    strip->SetImageLender(
        +[](uintptr_t context, int32_t key1, int32_t key2) -> COIPImage* {
            return key1 == 7 && key2 == 3 ? reinterpret_cast<Lender*>(context)->image : nullptr;
        },
        reinterpret_cast<uintptr_t>(&lender));
    auto green = Solid(100, 100, 0, 200, 0);
    lender.image = green.get();
    ASSERT_EQ(strip->AppendLentImage("lent", 7, 3), 0);
    EXPECT_EQ(strip->GetEntry(0)->GetImage(), green.get()) << "the image itself, no copy";
    // Inside the 171-pixel square the 100 x 100 picture fills in the image rectangle (5, 5, 235, 176).
    const CRect inside(40, 10, 200, 170);
    qm::test::TempFolder shots("qm-thumb-lent");
    // Invalidates the strip before each rendering, so the cell is painted anew and has to ask the
    // lender again.
    const auto count = [&](QColor colour) {
        Settle();
        strip->Invalidate(FALSE);
        const std::string png = (shots.path() / "lent.png").string();
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(strip.get(), png));
        const QImage shot = QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
        int n = 0;
        for (int y = inside.top; y < inside.bottom; ++y)
            for (int x = inside.left; x < inside.right; ++x)
                n += QColor(shot.pixel(x, y)) == colour ? 1 : 0;
        return n;
    };
    // The rectangle lies wholly inside the picture, so each of its 160 x 160 = 25,600 pixels must
    // have the lent colour.
    const int area = inside.Width() * inside.Height();
    EXPECT_EQ(count(QColor(0, 200, 0)), area);
    // The owner replaces its image and frees the old one before the strip is rebuilt.
    auto blue = Solid(100, 100, 0, 0, 220);
    // The new image is put in place before the old one is freed, so the lender at no time hands
    // out a dead pointer. The strip is not told about the change.
    lender.image = blue.get();
    green.reset();
    EXPECT_EQ(count(QColor(0, 0, 220)), area);
    // Copying an entry turns the loan into a picture of its own: another address, the same colour
    // at the pixel compared.
    auto copy = std::make_unique<COIPThumbnailCtrlEntry>(strip.get());
    copy->CopyFrom(strip->GetEntry(0));
    ASSERT_NE(copy->GetImage(), nullptr);
    EXPECT_NE(copy->GetImage(), blue.get()) << "a copy owns its own picture";
    RGBQUAD copied{}, lent{};
    ASSERT_TRUE(copy->GetImage()->GetPixelColor(50, 50, &copied) && blue->GetPixelColor(50, 50, &lent));
    EXPECT_EQ(std::make_tuple(copied.rgbRed, copied.rgbGreen, copied.rgbBlue),
              std::make_tuple(lent.rgbRed, lent.rgbGreen, lent.rgbBlue));
    // The copy was made for this strip, so it is released before the strip.
    copy.reset();
    // Nothing lent for the keys: the crossed box of an entry without an image.
    strip->SetEntryKeys(0, 8, 3);
    EXPECT_EQ(strip->GetEntry(0)->GetImage(), nullptr);
    EXPECT_EQ(count(QColor(0, 0, 220)), 0);
    const COLORREF gray = GetSysColor(COLOR_GRAYTEXT);
    // The replacement box is drawn in the system's grey text colour; more than half of the area is
    // asked for, as its crossing lines take up the rest.
    EXPECT_GT(count(QColor(GetRValue(gray), GetGValue(gray), GetBValue(gray))), area / 2);
    // Must come before the end of the scope, where the lender goes away while the strip would
    // still hold its address.
    strip.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
}  // namespace thumbnail_button_test
