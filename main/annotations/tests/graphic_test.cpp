// The graphic label: its record against the Python struct peer, the
// aspect-keeping corner drag, geometry, and burning in each scheme with
// the image's new format checked pixel for pixel.
#include <gtest/gtest.h>

#include <limits>

#include <cstring>

#include "annotations/label_graphic.h"
#include "annotations/label_manager.h"
#include "blob_support.h"
#include "imaging/image.h"
#include "platform/ui/dc.h"
#include "platform/ui/ui_application.h"

#include <QImage>

namespace {

// Builds small images with known pixel formulas and uses them to check the graphic label's
// records, resizing, burning and drawing. The formulas depend on the position, so a shifted,
// flipped or wrongly scaled burn shows up as a mismatch; pixel rows are stored bottom up, which is
// why row y is reached as height - 1 - y. Burning works on a pointer to the image pointer and may
// exchange the image, so the tests give up ownership before the call and take it back from the
// same slot afterwards. Drawing on a canvas uses a single-colour picture, where only the covered
// area matters.
std::unique_ptr<COIPImage> GreyImage(DWORD width, DWORD height, BYTE base)
{
    auto image = std::make_unique<COIPImage>();
    image->Create(width, height, 8);
    auto* grey = new RGBQUAD[256];
    for (int i = 0; i < 256; ++i)
        grey[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    image->SetPalette(256, grey);
    for (DWORD y = 0; y < height; ++y)
        for (DWORD x = 0; x < width; ++x)
            image->GetBufferRow(height - 1 - y)[x] = static_cast<BYTE>(base + x + 2 * y);
    return image;
}

// The caller gets a raw pointer, which the tests hand on to a label. Larger coordinates wrap
// within a byte: red is 241 at x = 6 and 281 - 256 = 25 at x = 7.
COIPImage* ColourPicture(DWORD width, DWORD height)
{
    auto* picture = new COIPImage;
    picture->Create(width, height, 24);
    for (DWORD y = 0; y < height; ++y)
        for (DWORD x = 0; x < width; ++x)
            picture->SetPixelRGB(x, y, BYTE(40 * x + 1), BYTE(200 - 30 * y), BYTE(17 * (x + y)));
    return picture;
}

// Black where (x + y) % 3 == 0, else white; palette entry 0 black.
COIPImage* MonoPicture(DWORD width, DWORD height)
{
    auto* picture = new COIPImage;
    picture->Create(width, height, 1);
    // Entry 0 is black, so a cleared bit is a black pixel, the kind that inverts the image under
    // the xor scheme.
    auto* table = new RGBQUAD[2]{{0, 0, 0, 0}, {255, 255, 255, 0}};
    picture->SetPalette(2, table);
    for (DWORD y = 0; y < height; ++y)
        for (DWORD x = 0; x < width; ++x)
            picture->SetBit(x, y, (x + y) % 3 == 0 ? 0 : 1);
    return picture;
}

// Places a picture in a box whose size is independent of the picture's own, so a label can be made
// that stretches its content or asks for an impossible size. The caller owns the label returned.
CLabelGraphic* Graphic(int x, int y, uint32_t w, uint32_t h, COIPImage* picture)
{
    auto* label = new CLabelGraphic;
    label->Common().x = x;
    label->Common().y = y;
    label->Type().width = w;
    label->Type().height = h;
    label->SetPicture(picture);
    return label;
}

TEST(GraphicRecord, PeerRecordLoadsWritesBackAndACutPictureIsRefused)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    qm::test::TempFolder folder;
    for (int bpp : {8, 24, 1}) {
        // The picture is 5 x 3 in a box of 10 x 6, so mixing up the two sizes would show in the
        // bounds or in the pixel check.
        const std::string label = R"({"kind":"graphic","x":7,"y":9,"width":10,"height":6,"pw":5,"ph":3,"cc":0,"bpp":)" +
                                  std::to_string(bpp) + "}";
        const auto blob = annotations_test::PeerBlob(folder.path().string(), "[" + label + "]");
        ASSERT_GT(blob.size(), 8u);
        uint32_t length = 0;
        // The record's length is in bytes 4 to 7 of the blob and the record itself starts at byte
        // 8.
        std::memcpy(&length, blob.data() + 4, 4);
        const BYTE* record = blob.data() + 8;
        CLabelObject* made = CreateLabelFromRecord(record, static_cast<int>(length));
        auto* graphic = dynamic_cast<CLabelGraphic*>(made);
        ASSERT_NE(graphic, nullptr) << bpp;
        ASSERT_NE(graphic->GetPicture(), nullptr);
        EXPECT_EQ(graphic->GetPicture()->GetBitsPerPixel(), DWORD(bpp));
        EXPECT_EQ(graphic->GetBounds(), CRect(7, 9, 17, 15));
        EXPECT_EQ(graphic->Type().colorCorrect, 0u);
        RGBQUAD pixel{};
        // Reads the last column of the last row, where padding or row order mistakes are most
        // likely to show.
        ASSERT_TRUE(graphic->GetPicture()->GetPixelColor(4, 2, &pixel));
        // For 8 and 24 bits the red value is 3 * 4 + 7 * 2 = 26; the one-bit picture is black at
        // this spot.
        EXPECT_EQ(pixel.rgbRed, bpp == 1 ? 0 : (3 * 4 + 7 * 2)) << bpp;
        int size = 0;
        const auto again = graphic->GetRecord(size);
        ASSERT_TRUE(again);
        // Writing must give back the same bytes, not merely an equivalent record.
        EXPECT_EQ(std::vector<BYTE>(again.get(), again.get() + size), std::vector<BYTE>(record, record + length));
        DeleteLabelObject(made);

        // A picture block cut short, in a record of its own length, is refused.
        const auto cut = annotations_test::PeerBlob(folder.path().string(),
                                                    "[" + label.substr(0, label.size() - 1) + R"(,"cutblock":1})" + "]");
        // The length is read again because the shortened record states its own; the old value
        // would run past its end.
        std::memcpy(&length, cut.data() + 4, 4);
        CLabelGraphic refused;
        EXPECT_EQ(refused.SetRecord(cut.data() + 8, static_cast<int>(length)), -1) << bpp;
        EXPECT_EQ(refused.GetPicture(), nullptr);
        // The factory must pass the refusal on as a null pointer instead of returning a label
        // without a picture.
        EXPECT_EQ(CreateLabelFromRecord(cut.data() + 8, static_cast<int>(length)), nullptr);
    }
    CLabelGraphic empty;
    int size = 0;
    // Without a picture there is nothing to store, so both the record and the clone come back
    // empty.
    EXPECT_FALSE(empty.GetRecord(size));
    EXPECT_EQ(empty.Clone(), nullptr);
}

TEST(GraphicGeometry, CornerDragsKeepThePicturesProportionsUnlessFree)
{
    struct Case {
        uint32_t handle;
        CPoint to;
        bool free;
        CRect expected;
    };
    // A 200 x 100 rectangle at (100, 100) holding a 400 x 200 picture.
    const Case cases[] = {
        {kLabelHandleBottomRight, {400, 250}, false, {100, 100, 400, 250}},
        {kLabelHandleBottomRight, {400, 150}, false, {100, 100, 372, 236}},
        {kLabelHandleTopLeft, {0, 50}, false, {0, 50, 300, 200}},
        {kLabelHandleBottomRight, {500, 130}, true, {100, 100, 500, 130}},
        // Past the opposite edge: 2 pixels before it.
        {kLabelHandleBottomRight, {50, 40}, true, {100, 100, 102, 102}},
        {kLabelHandleTopLeft, {350, 260}, true, {298, 198, 300, 200}},
    };
    // With the proportions kept, the box takes the length of the dragged diagonal, not one of its
    // sides. Dragging to (400, 150) is 300 x 50 from the fixed corner, a diagonal of about 304.1,
    // and a 2:1 box with that diagonal is 272 x 136. In free mode the corner follows the pointer
    // but stops 2 pixels before the opposite edges.
    for (const Case& c : cases) {
        std::unique_ptr<CLabelGraphic> label(Graphic(100, 100, 200, 100, ColourPicture(400, 200)));
        label->ResizeKeepingAspect(c.handle, c.to.x, c.to.y, c.free);
        EXPECT_EQ(label->GetBounds(), c.expected) << c.handle << " " << c.to.x << "," << c.to.y;
    }
    std::unique_ptr<CLabelGraphic> label(Graphic(10, 20, 30, 40, ColourPicture(3, 4)));
    label->Scale(0.5, 0.25);
    // Position and size scale together: x = 10 and width 30 give 5 and 15, y = 20 and height 40
    // give 5 and 10.
    EXPECT_EQ(label->GetBounds(), CRect(5, 5, 20, 15));
    label->Scale(0.01, 0.01);
    EXPECT_EQ(label->Type().width, 1u);
    EXPECT_EQ(label->Type().height, 1u);
    COIPImage image;
    ASSERT_TRUE(image.Create(100, 80, 24));
    std::unique_ptr<CLabelGraphic> flipped(Graphic(10, 20, 30, 40, ColourPicture(3, 4)));
    flipped->Flip(&image, TRUE);
    EXPECT_EQ(flipped->GetBounds(), CRect(60, 20, 90, 60));
    flipped->Flip(&image, FALSE);
    // The box lies centred in the height of 80, so y from 20 to 60 mirrors onto itself.
    EXPECT_EQ(flipped->GetBounds(), CRect(60, 20, 90, 60));
    // Creation: the corner moves with the first step up and left.
    CLabelGraphic drawn;
    drawn.OnLButtonDown(nullptr, MK_LBUTTON, 50, 50);
    drawn.TrackCorner(40, 45);
    EXPECT_EQ(drawn.GetBounds(), CRect(40, 45, 50, 50));
    drawn.TrackCorner(30, 30);
    // The first step made (40, 45) the fixed corner, so the second box spans from there to (30,
    // 30) and no longer reaches the original press at (50, 50).
    EXPECT_EQ(drawn.GetBounds(), CRect(30, 30, 40, 45));
}

TEST(GraphicBurn, ColourCorrectDecidesWhetherAGreyImageBecomesColour)
{
    for (bool correct : {true, false}) {
        COIPImage* slot = GreyImage(40, 30, 50).release();
        // Box and picture have the same size, so no stretching is involved and each burnt pixel
        // can be compared with its source exactly.
        std::unique_ptr<CLabelGraphic> label(Graphic(5, 4, 10, 8, ColourPicture(10, 8)));
        label->Type().colorCorrect = correct ? 1 : 0;
        label->RenderIntoImage(&slot, nullptr, nullptr);
        // Takes whatever image the burn left in the slot; in the colour case its format differs
        // from that of the image passed in.
        std::unique_ptr<COIPImage> result(slot);
        ASSERT_NE(result, nullptr);
        if (correct) {
            ASSERT_EQ(result->GetBitsPerPixel(), 24u);
            for (DWORD y = 0; y < 30; ++y) {
                for (DWORD x = 0; x < 40; ++x) {
                    RGBQUAD got{};
                    ASSERT_TRUE(result->GetPixelColor(x, y, &got));
                    const bool inside = x >= 5 && x < 15 && y >= 4 && y < 12;
                    RGBQUAD want{};
                    if (inside) {
                        ASSERT_TRUE(label->GetPicture()->GetPixelColor(x - 5, y - 4, &want));
                    } else {
                        // Outside the box the grey values must survive the change to 24 bits, with
                        // the same number in the three channels.
                        const BYTE v = static_cast<BYTE>(50 + x + 2 * y);
                        want = RGBQUAD{v, v, v, 0};
                    }
                    // Compares the three colours only; the reserved byte of RGBQUAD plays no part.
                    ASSERT_EQ(std::make_tuple(got.rgbRed, got.rgbGreen, got.rgbBlue),
                              std::make_tuple(want.rgbRed, want.rgbGreen, want.rgbBlue))
                        << x << "," << y;
                }
            }
        } else {
            EXPECT_EQ(result->GetBitsPerPixel(), 8u);
            EXPECT_TRUE(result->HasGrayscalePalette());
            // Row 29 of 30 is the top row of the picture, where the grey at x = 0 is the base
            // value 50.
            EXPECT_EQ(result->GetBufferRow(29)[0], 50);
        }
    }
}

TEST(GraphicBurn, XorInvertsExactlyUnderTheBlackPixelsAndHugeSizesChangeNothing)
{
    COIPImage* slot = GreyImage(30, 20, 10).release();
    std::unique_ptr<CLabelGraphic> label(Graphic(3, 2, 12, 9, MonoPicture(12, 9)));
    label->Common().colorScheme = kLabelSchemeXor;
    label->RenderIntoImage(&slot, nullptr, nullptr);
    std::unique_ptr<COIPImage> result(slot);
    ASSERT_EQ(result->GetBitsPerPixel(), 8u);
    for (DWORD y = 0; y < 20; ++y) {
        for (DWORD x = 0; x < 30; ++x) {
            const BYTE before = static_cast<BYTE>(10 + x + 2 * y);
            const bool inside = x >= 3 && x < 15 && y >= 2 && y < 11;
            // Repeats the formula of the one-bit picture, shifted to the box's corner at (3, 2).
            // White pixels leave the image alone, so only a third of the box is inverted.
            const bool black = inside && ((x - 3) + (y - 2)) % 3 == 0;
            ASSERT_EQ(result->GetBufferRow(19 - y)[x], black ? 255 - before : before) << x << "," << y;
        }
    }
    // Outside records asking for a picture wider than a DICOM side, one of
    // too many pixels (a 65535-pixel square would need gigabytes), or one
    // wholly off the image: nothing is made and the image stays as it was.
    const struct {
        int x, y;
        uint32_t width, height;
    } refused[] = {{0, 0, 70000, 2}, {0, 0, 65535, 65535}, {30, 0, 8, 8}, {0, 20, 8, 8}, {-8, 0, 8, 8},
                   {0, -8, 8, 8}, {std::numeric_limits<int>::max(), 0, 8, 8}};
    // The boxes of 8 pixels touch the image's edges without overlapping it: x = 30 starts just
    // past the last column, and x = -8 ends just before the first. The last row starts at INT_MAX,
    // where adding the width as int would overflow.
    for (const auto& r : refused) {
        for (uint32_t scheme : {kLabelSchemeColor, kLabelSchemeXor, kLabelSchemeWatermark}) {
            COIPImage* kept = GreyImage(30, 20, 10).release();
            COIPImage* original = kept;
            std::unique_ptr<CLabelGraphic> huge(Graphic(r.x, r.y, r.width, r.height, ColourPicture(4, 4)));
            huge->Common().colorScheme = scheme;
            huge->RenderIntoImage(&kept, nullptr, nullptr);
            // Compares addresses: the same image object must still be in the slot, not an equal
            // copy.
            EXPECT_EQ(kept, original) << scheme << " at " << r.x << "," << r.y << " " << r.width;
            // The top row at x = 5 holds 10 + 5 = 15 if nothing was burnt.
            EXPECT_EQ(kept->GetBufferRow(19)[5], 15) << scheme;
            delete kept;
        }
    }
}

TEST(GraphicBurn, MergedFormatTable)
{
    const auto grey = GreyImage(4, 4, 0);
    COIPImage mono, colour, palette;
    mono.Create(4, 4, 1);
    colour.Create(4, 4, 24);
    palette.Create(4, 4, 8);
    // Red, green and blue differ in this palette, so the image has 8 bits like the grey one but
    // must not be taken for grayscale.
    auto* table = new RGBQUAD[256];
    for (int i = 0; i < 256; ++i)
        table[i] = RGBQUAD{BYTE(i), BYTE(255 - i), BYTE(i / 2), 0};
    palette.SetPalette(256, table);
    const std::unique_ptr<COIPImage> greyPicture = GreyImage(2, 2, 0);
    struct Case {
        const COIPImage* image;
        const COIPImage* picture;
        uint32_t scheme;
        BOOL correct;
        const char* expected;
    };
    // The image's format is kept when it can already hold the picture, or when xor or a cleared
    // correction flag rules out a change. A one-bit image takes over the picture's format. Two
    // 8-bit images that mix grey with a colour palette need 24 bits, as one table of 256 entries
    // may not hold both sets.
    const Case cases[] = {
        {grey.get(), &colour, kLabelSchemeColor, TRUE, "24-bit Color"},
        {grey.get(), &colour, kLabelSchemeColor, FALSE, "Grayscale"},
        {grey.get(), &colour, kLabelSchemeXor, TRUE, "Grayscale"},
        {grey.get(), greyPicture.get(), kLabelSchemeColor, TRUE, "Grayscale"},
        {&mono, greyPicture.get(), kLabelSchemeColor, TRUE, "Grayscale"},
        {&palette, greyPicture.get(), kLabelSchemeColor, TRUE, "24-bit Color"},
        {&mono, &palette, kLabelSchemeColor, TRUE, "256 Colors"},
        {grey.get(), &palette, kLabelSchemeColor, TRUE, "24-bit Color"},
        {&mono, &mono, kLabelSchemeColor, TRUE, "Monochrome"},
        {&palette, &mono, kLabelSchemeColor, TRUE, "256 Colors"},
        {&colour, &mono, kLabelSchemeWatermark, TRUE, "24-bit Color"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(GraphicMergedFormat(c.image, c.picture, c.scheme, c.correct), c.expected)
            << c.image->GetBitsPerPixel() << " " << c.picture->GetBitsPerPixel() << " " << c.scheme << c.correct;
}

}  // namespace

namespace {

// With one colour throughout, stretching cannot produce any other value, so the drawing test
// checks placement without depending on how pixels are interpolated.
COIPImage* UniformPicture(DWORD width, DWORD height, BYTE r, BYTE g, BYTE b)
{
    auto* picture = new COIPImage;
    picture->Create(width, height, 24);
    for (DWORD y = 0; y < height; ++y)
        for (DWORD x = 0; x < width; ++x)
            picture->SetPixelRGB(x, y, r, g, b);
    return picture;
}

TEST(GraphicDrawing, StretchesIntoTheZoomedBoxAndOnlyTheVisiblePartOfAHugeOne)
{
    qm::platform::ui::EnsureApplication();
    struct Case {
        int x, y;
        uint32_t w, h;
        double zoom;
        CRect covered;  // device pixels the picture covers on a 64 x 48 canvas
    };
    // At zoom 2 position and size both double: (5, 4) with 10 x 8 covers x from 10 to 30 and y
    // from 8 to 24. The second box starts at (-20, -10), so just its last 10 columns and rows are
    // visible. The third has sides beyond the int range and must still fill the canvas.
    const Case cases[] = {
        {5, 4, 10, 8, 2.0, {10, 8, 30, 24}},
        {-20, -10, 30, 20, 1.0, {0, 0, 10, 10}},
        // A stored rectangle of four thousand million pixels a side.
        {0, 0, 4000000000u, 4000000000u, 1.0, {0, 0, 64, 48}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CLabelGraphic> label(Graphic(c.x, c.y, c.w, c.h, UniformPicture(6, 4, 200, 30, 90)));
        QImage canvas(64, 48, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        dc.AttachImage(&canvas);
        label->Draw(&dc, 0, 0, c.zoom);
        // The canvas is released from the device context before its pixels are read.
        dc.DetachImage();
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                ASSERT_EQ(canvas.pixel(x, y), c.covered.PtInRect(CPoint(x, y)) ? qRgb(200, 30, 90) : qRgb(255, 255, 255))
                    << c.w << " at " << x << "," << y;
    }
}

}  // namespace
