// Burning labels into 1-, 8- and 24-bit images: watermarks checked with
// numpy against the unburnt pixels, Xor burnt twice restoring the image,
// and the images a watermark must leave alone.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "annotations/label_angle.h"
#include "annotations/label_bisecting_line.h"
#include "annotations/label_ellipse.h"
#include "annotations/label_line.h"
#include "annotations/label_manager.h"
#include "annotations/label_pen.h"
#include "annotations/label_pencil.h"
#include "annotations/label_rectangle.h"
#include "annotations/label_relative_angle.h"
#include "blob_support.h"
#include "imaging/image.h"
#include "platform/ui/dc.h"

namespace {

enum class Kind { Color24, Grey8, Palette8, Bits1 };

std::unique_ptr<COIPImage> MakeImage(Kind kind, int w = 96, int h = 72)
{
    auto image = std::make_unique<COIPImage>();
    const DWORD bits = kind == Kind::Color24 ? 24 : kind == Kind::Bits1 ? 1 : 8;
    if (!image->Create(w, h, bits))
        return nullptr;
    if (kind == Kind::Grey8 || kind == Kind::Palette8) {
        auto* palette = new RGBQUAD[256];
        for (int i = 0; i < 256; ++i) {
            const BYTE v = static_cast<BYTE>(i);
            palette[i] = kind == Kind::Grey8 ? RGBQUAD{v, v, v, 0} : RGBQUAD{v, static_cast<BYTE>(255 - v), 40, 0};
        }
        image->SetPalette(256, palette);
    } else if (kind == Kind::Bits1) {
        image->SetPalette(2, new RGBQUAD[2]{{0, 0, 0, 0}, {255, 255, 255, 0}});
    }
    // Values 70..150, so +102 and -63 never reach the clamps.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const BYTE v = static_cast<BYTE>(70 + (x * 7 + y * 13) % 81);
            if (kind == Kind::Color24)
                image->SetPixelRGB(x, y, v, static_cast<BYTE>(v + 3), static_cast<BYTE>(v - 5));
            else if (kind == Kind::Bits1)
                image->SetBit(x, y, (x + y) % 3 == 0);
            else
                image->SetPixelIndex(x, y, v);
        }
    return image;
}

std::vector<BYTE> Pixels(const COIPImage& image)
{
    const DWORD bits = image.GetBitsPerPixel();
    const size_t rowBytes = (size_t(image.GetWidth()) * bits + 7) / 8;
    std::vector<BYTE> out;
    for (DWORD y = 0; y < image.GetHeight(); ++y) {
        const BYTE* row = image.GetBufferRow(image.GetHeight() - 1 - y);
        out.insert(out.end(), row, row + rowBytes);
    }
    return out;
}

void Dump(const COIPImage& image, const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    const uint32_t header[3] = {image.GetWidth(), image.GetHeight(), image.GetBitsPerPixel() / 8};
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    const auto pixels = Pixels(image);
    out.write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size()));
}

// The pixel at (x, y) of a 24-bit image, counted from the top.
RGBQUAD ColourAt(const COIPImage& image, int x, int y)
{
    const BYTE* at = image.GetBufferRow(image.GetHeight() - 1 - static_cast<DWORD>(y)) + size_t(x) * 3;
    return RGBQUAD{at[0], at[1], at[2], 0};
}

// Burns the manager's labels into the image; the image the manager leaves
// in the slot (the same one, unless it had to replace it).
COIPImage* BurnInto(CLabelManagerImg& manager, COIPImage& image)
{
    COIPImage* slot = &image;
    manager.RenderIntoImage(&slot, nullptr);
    return slot;
}

// Draws the manager's labels on a canvas at zoom 1, in the order a burn
// takes them (from the last to the first); false when no device context
// could be made for it.
bool DrawOnCanvas(const CLabelManagerImg& manager, QImage& canvas)
{
    CDC dc;
    if (!dc.CreateCompatibleDC(nullptr))
        return false;
    dc.AttachImage(&canvas);
    const auto& labels = manager.Labels();
    for (auto label = labels.rbegin(); label != labels.rend(); ++label)
        (*label)->Draw(&dc, 0, 0, 1.0);
    dc.DetachImage();
    return true;
}

// An ellipse, a line and a pencil stroke through the given points, burnt in
// the scheme at the watermark level with the pen's size (and colour, when
// given).
struct SceneShape {
    RECT ellipse;
    POINT lineFrom, lineTo;
    POINT pencil[3];
};

CLabelManagerImg& AddScene(CLabelManagerImg& manager, const SceneShape& shape, uint32_t scheme, int level,
                           int penSize, std::optional<COLORREF> colour, bool filledEllipse)
{
    auto* ellipse = new CLabelEllipse;
    ellipse->SetBox(shape.ellipse.left, shape.ellipse.top, shape.ellipse.right, shape.ellipse.bottom);
    if (filledEllipse)
        ellipse->Type().hollow = 0;
    auto* line = new CLabelLine;
    line->SetPoints(shape.lineFrom.x, shape.lineFrom.y, shape.lineTo.x, shape.lineTo.y);
    auto* pencil = new CLabelPencil;
    pencil->OnLButtonDown(nullptr, MK_LBUTTON, shape.pencil[0].x, shape.pencil[0].y);
    pencil->OnMouseMove(nullptr, MK_LBUTTON, shape.pencil[1].x, shape.pencil[1].y);
    pencil->OnLButtonUp(nullptr, 0, shape.pencil[2].x, shape.pencil[2].y);
    for (CLabelObject* label : std::initializer_list<CLabelObject*>{ellipse, line, pencil}) {
        label->Common().colorScheme = scheme;
        label->Common().watermarkLevel = level;
        label->Common().penSize = penSize;
        if (colour)
            label->Common().color = *colour;
        manager.AddLabel(label);
    }
    return manager;
}

// Labels well inside the 96 x 72 test image.
CLabelManagerImg& Scene(CLabelManagerImg& manager, uint32_t scheme, int level)
{
    const SceneShape inside{{10, 10, 40, 30}, {60, 10}, {85, 60}, {{20, 50}, {30, 62}, {45, 55}}};
    return AddScene(manager, inside, scheme, level, 3, std::nullopt, true);
}

// Labels that reach past every edge of the 96 x 72 test image.
CLabelManagerImg& EdgeScene(CLabelManagerImg& manager, uint32_t scheme)
{
    const SceneShape pastTheEdges{{-20, -15, 50, 40}, {76, 44}, {130, 90}, {{-5, 60}, {40, 80}, {90, -4}}};
    return AddScene(manager, pastTheEdges, scheme, 40, 4, COLORREF{0x3080F0}, false);
}

TEST(Burn, WatermarkAddsTheLevelsDeltaUnderTheLabelsOnly)
{
    QM_REQUIRE_PEER(annotations_test::HavePythonModules("numpy"), "python3-numpy");
    struct Case {
        Kind kind;
        int level;
        int delta;
        int minimumChanged;
    };
    const Case cases[] = {
        {Kind::Color24, 40, 102, 900}, {Kind::Color24, -25, -63, 900}, {Kind::Color24, 100, 255, 900},
        {Kind::Color24, -100, -255, 900}, {Kind::Grey8, 40, 102, 900}, {Kind::Grey8, -25, -63, 900},
        {Kind::Color24, 0, 0, 0},
        // Outside records may hold any level: it acts as +-100.
        {Kind::Color24, 1000, 255, 900}, {Kind::Grey8, -2000000000, -255, 900},
    };
    qm::test::TempFolder folder;
    for (const Case& c : cases) {
        auto image = MakeImage(c.kind);
        ASSERT_TRUE(image);
        const std::string before = (folder / "before.raw").string();
        const std::string after = (folder / "after.raw").string();
        Dump(*image, before);
        CLabelManagerImg manager;
        BurnInto(Scene(manager, kLabelSchemeWatermark, c.level), *image);
        Dump(*image, after);
        const auto result = qm::test::RunCommand({annotations_test::SystemPython(),
                                                  std::string(QM_TEST_DATA_DIR) + "/burn_check.py", before, after,
                                                  std::to_string(c.delta), "6", "6", "90", "68",
                                                  std::to_string(c.minimumChanged)});
        EXPECT_EQ(result.exitCode, 0) << "kind " << int(c.kind) << " level " << c.level << ": " << result.output;
        if (c.level == 0) {
            EXPECT_EQ(result.output, "0\n");
        }
    }
}

TEST(Burn, WatermarkLeavesBitmapsAndColourPalettesAlone)
{
    for (Kind kind : {Kind::Bits1, Kind::Palette8}) {
        auto image = MakeImage(kind);
        const auto before = Pixels(*image);
        CLabelManagerImg manager;
        BurnInto(Scene(manager, kLabelSchemeWatermark, 40), *image);
        EXPECT_EQ(Pixels(*image), before);
    }
}

TEST(Burn, XorBurntTwiceRestoresTheImage)
{
    for (Kind kind : {Kind::Bits1, Kind::Grey8, Kind::Color24}) {
        auto image = MakeImage(kind);
        const auto before = Pixels(*image);
        CLabelManagerImg manager;
        Scene(manager, kLabelSchemeXor, 0);
        BurnInto(manager, *image);
        const auto once = Pixels(*image);
        EXPECT_NE(once, before);
        if (kind == Kind::Grey8) {
            // Inverted bytes are exact complements.
            size_t changed = 0;
            for (size_t i = 0; i < once.size(); ++i)
                if (once[i] != before[i]) {
                    EXPECT_EQ(once[i], 255 - before[i]);
                    ++changed;
                }
            EXPECT_GT(changed, 900u);
        }
        BurnInto(manager, *image);
        EXPECT_EQ(Pixels(*image), before) << static_cast<int>(kind);
    }
}

TEST(Burn, ColorSchemeWritesThePenColourAndOtherSchemesNothing)
{
    auto image = MakeImage(Kind::Color24);
    const auto before = Pixels(*image);
    CLabelManagerImg manager;
    auto* line = new CLabelLine;
    line->SetPoints(10, 20, 80, 20);
    line->Common().color = 0x0000FF;  // red
    line->Common().penSize = 1;
    manager.AddLabel(line);
    BurnInto(manager, *image);
    const RGBQUAD pixel = ColourAt(*image, 40, 20);
    EXPECT_EQ(pixel.rgbRed, 255);
    EXPECT_EQ(pixel.rgbGreen, 0);
    EXPECT_EQ(pixel.rgbBlue, 0);

    auto untouched = MakeImage(Kind::Color24);
    line->Common().colorScheme = 2;
    BurnInto(manager, *untouched);
    EXPECT_EQ(Pixels(*untouched), before);
}

TEST(Burn, DrawingFollowsZoomAndOffset)
{
    QImage canvas(200, 150, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    dc.AttachImage(&canvas);
    CLabelManagerImg manager;
    auto* line = new CLabelLine;
    line->SetPoints(10, 10, 50, 10);
    line->Common().color = 0x00FF00;
    line->Common().penSize = 1;
    manager.AddLabel(line);
    manager.DrawLabels(&dc, 5, 7, 2.0);
    dc.DetachImage();
    // (10, 10) to (50, 10) at zoom 2 and offset (5, 7): row 27, columns 25 to 105.
    EXPECT_EQ(canvas.pixel(60, 27) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(canvas.pixel(60, 17) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(canvas.pixel(15, 27) & 0xFFFFFF, 0xFFFFFFu);
}

// The bytes past each buffer row's pixels up to its stride, set to a mark
// that a burn must leave.
constexpr BYTE kPaddingMark = 0x5A;

void MarkPadding(COIPImage& image)
{
    const size_t rowBytes = (size_t(image.GetWidth()) * image.GetBitsPerPixel() + 7) / 8;
    for (DWORD r = 0; r < image.GetHeight(); ++r)
        std::fill(image.GetBufferRow(r) + rowBytes, image.GetBufferRow(r) + image.GetStride(), kPaddingMark);
}

void ExpectPaddingMarked(const COIPImage& image)
{
    const size_t rowBytes = (size_t(image.GetWidth()) * image.GetBitsPerPixel() + 7) / 8;
    for (DWORD r = 0; r < image.GetHeight(); ++r)
        for (size_t b = rowBytes; b < image.GetStride(); ++b)
            ASSERT_EQ(image.GetBufferRow(r)[b], kPaddingMark) << "buffer row " << r << " byte " << b;
}

// Labels that reach past every edge of a w x h image, burnt in Color: each
// pixel the drawing changes on a canvas of the whole image takes the drawn
// colour (24 bits) or the nearest entry of the image's colour table (8 and
// 1 bits); every other pixel keeps its bits, and so do the bytes padding
// the rows.
void ExpectColourBurnAsTheWholeImageDrawing(
    Kind kind, int w, int h,
    const std::function<void(CLabelManagerImg&)>& scene = [](CLabelManagerImg& m) { EdgeScene(m, kLabelSchemeColor); },
    int leastChanged = 300)
{
    auto image = MakeImage(kind, w, h);
    const auto original = MakeImage(kind, w, h);
    ASSERT_TRUE(image && original);
    MarkPadding(*image);
    QImage canvas(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            RGBQUAD colour{};
            original->GetPixelColor(DWORD(x), DWORD(y), &colour);
            canvas.setPixel(x, y, qRgb(colour.rgbRed, colour.rgbGreen, colour.rgbBlue));
        }
    const QImage before = canvas.copy();
    CLabelManagerImg manager;
    scene(manager);
    ASSERT_TRUE(DrawOnCanvas(manager, canvas));
    ASSERT_EQ(BurnInto(manager, *image), image.get());
    int changed = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb drawn = canvas.pixel(x, y) & 0xFFFFFFu;
            const bool touched = drawn != (before.pixel(x, y) & 0xFFFFFFu);
            changed += touched;
            if (kind == Kind::Color24) {
                RGBQUAD colour{};
                image->GetPixelColor(DWORD(x), DWORD(y), &colour);
                const QRgb expected = touched ? drawn : (before.pixel(x, y) & 0xFFFFFFu);
                ASSERT_EQ(qRgb(colour.rgbRed, colour.rgbGreen, colour.rgbBlue) & 0xFFFFFFu, expected)
                    << x << ", " << y;
                continue;
            }
            BYTE index = 0, was = 0, nearest = 0;
            image->GetPixelIndex(DWORD(x), DWORD(y), &index);
            original->GetPixelIndex(DWORD(x), DWORD(y), &was);
            original->FindNearestPaletteIndex(drawn, &nearest);
            ASSERT_EQ(index, touched ? nearest : was) << x << ", " << y;
        }
    EXPECT_GT(changed, leastChanged);
    ExpectPaddingMarked(*image);
}

// The same labels burnt as a watermark add the delta exactly where the
// drawing on a black canvas of the whole image is not black.
void ExpectWatermarkAsTheWholeImageDrawing(
    Kind kind, int w, int h,
    const std::function<void(CLabelManagerImg&)>& scene = [](CLabelManagerImg& m) { EdgeScene(m, kLabelSchemeWatermark); },
    int delta = 102, int leastCovered = 300)
{
    auto image = MakeImage(kind, w, h);
    const auto original = MakeImage(kind, w, h);
    ASSERT_TRUE(image && original);
    MarkPadding(*image);
    QImage mask(w, h, QImage::Format_RGB32);
    mask.fill(0);
    CLabelManagerImg manager;
    scene(manager);
    ASSERT_TRUE(DrawOnCanvas(manager, mask));
    BurnInto(manager, *image);
    const auto now = Pixels(*image);
    const auto was = Pixels(*original);
    const size_t channels = kind == Kind::Color24 ? 3 : 1;
    int covered = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool under = (mask.pixel(x, y) & 0xFFFFFFu) != 0;
            covered += under;
            for (size_t c = 0; c < channels; ++c) {
                const size_t at = (size_t(y) * size_t(w) + size_t(x)) * channels + c;
                ASSERT_EQ(int(now[at]), under ? std::clamp(was[at] + delta, 0, 255) : int(was[at])) << x << ", " << y;
            }
        }
    EXPECT_GT(covered, leastCovered);
    ExpectPaddingMarked(*image);
}

}  // namespace

TEST(Burn, LabelsPastTheEdgesMatchTheDrawingOnTheWholeImage)
{
    for (Kind kind : {Kind::Color24, Kind::Grey8, Kind::Palette8, Kind::Bits1}) {
        SCOPED_TRACE(int(kind));
        ExpectColourBurnAsTheWholeImageDrawing(kind, 96, 72);
    }
    for (Kind kind : {Kind::Color24, Kind::Grey8}) {
        SCOPED_TRACE(int(kind));
        ExpectWatermarkAsTheWholeImageDrawing(kind, 96, 72);
    }
}

// Labels of several colours, grey ones among them, apart from one another
// (the burn goes from the last label to the first), and a filled ellipse
// whose inside is of a colour other than its outline's: every pixel takes
// its own colour's nearest entry.
TEST(Burn, LabelsOfSeveralColoursMatchTheDrawingOnTheWholeImage)
{
    const auto scene = [](CLabelManagerImg& manager) {
        const auto style = [](CLabelObject* label, COLORREF colour, int penSize) {
            label->Common().colorScheme = kLabelSchemeColor;
            label->Common().color = colour;
            label->Common().penSize = uint32_t(penSize);
            return label;
        };
        auto* filled = new CLabelEllipse;
        filled->SetBox(2, 2, 48, 38);
        filled->Type().hollow = 0;
        filled->Type().fillColor = 0x10E020;
        manager.AddLabel(style(filled, 0x0000FF, 5));
        auto* grey = new CLabelEllipse;
        grey->SetBox(55, 5, 39, 30);
        manager.AddLabel(style(grey, 0x808080, 3));
        auto* line = new CLabelLine;
        line->SetPoints(5, 50, 90, 68);
        manager.AddLabel(style(line, 0x3080F0, 4));
        auto* pencil = new CLabelPencil;
        pencil->OnLButtonDown(nullptr, MK_LBUTTON, 60, 43);
        pencil->OnMouseMove(nullptr, MK_LBUTTON, 70, 50);
        pencil->OnLButtonUp(nullptr, 0, 92, 44);
        manager.AddLabel(style(pencil, 0xC0C0C0, 3));
    };
    for (Kind kind : {Kind::Color24, Kind::Grey8, Kind::Palette8}) {
        SCOPED_TRACE(int(kind));
        ExpectColourBurnAsTheWholeImageDrawing(kind, 96, 72, scene);
    }
}

// The image's rows lie bottom row first, each padded to four bytes: widths
// that leave padding bytes at every depth, and heights of either parity, so
// that a label's rows are found from the bottom of the buffer at any size.
TEST(Burn, BurnsReachTheRowsOfPaddedImagesAsTheDrawingShows)
{
    struct Size {
        int w, h;
    };
    const Size sizes[] = {{97, 71}, {98, 73}, {99, 70}, {101, 75}};
    for (const Size& size : sizes) {
        for (Kind kind : {Kind::Color24, Kind::Grey8, Kind::Palette8, Kind::Bits1}) {
            SCOPED_TRACE(std::to_string(size.w) + " x " + std::to_string(size.h) + " kind " +
                         std::to_string(int(kind)));
            ExpectColourBurnAsTheWholeImageDrawing(kind, size.w, size.h);
            if (kind == Kind::Color24 || kind == Kind::Grey8)
                ExpectWatermarkAsTheWholeImageDrawing(kind, size.w, size.h);
        }
    }
}

namespace {

struct SceneRandom {
    uint32_t seed;
    int operator()(int low, int high)
    {
        seed = seed * 1103515245u + 12345u;
        return low + static_cast<int>((seed >> 8) % uint32_t(high - low + 1));
    }
};

// A few labels of the kinds a burn hands over as runs (lines, rectangles,
// ellipses, open and closed pencil strokes, hollow and filled) and one that it paints
// (an angle with its text), anywhere in and around a w x h image, of any
// pen size and colour (greys among them), in the scheme.
std::function<void(CLabelManagerImg&)> RandomScene(uint32_t seed, int w, int h, uint32_t scheme, int level)
{
    return [=](CLabelManagerImg& manager) {
        SceneRandom random{seed};
        const int labels = random(1, 5);
        for (int n = 0; n < labels; ++n) {
            CLabelObject* label = nullptr;
            const int kind = random(0, 9);
            const int x = random(-w / 2, w), y = random(-h / 2, h);
            if (kind <= 2) {
                auto* line = new CLabelLine;
                line->SetPoints(x, y, random(-w / 2, w + w / 2), kind == 2 ? y + random(-1, 1) : random(-h / 2, h + h / 2));
                label = line;
            } else if (kind <= 5) {
                // Ellipses and rectangles, hollow or filled.
                CLabelBoxShape* box = nullptr;
                if (random(0, 1) == 0)
                    box = new CLabelEllipse;
                else
                    box = new CLabelRectangle;
                box->SetBox(x, y, uint32_t(random(0, w)), uint32_t(random(0, h)));
                if (kind == 5) {
                    box->Type().hollow = 0;
                    box->Type().fillColor = COLORREF(random(0, 0xFFFFFF));
                }
                label = box;
            } else if (kind <= 8) {
                auto* pencil = new CLabelPencil;
                pencil->Common().x = x;
                pencil->Common().y = y;
                const int points = random(2, 60);
                int px = x, py = y;
                for (int k = 0; k < points; ++k) {
                    pencil->AddPoint(px, py);
                    if (k % 9 != 8) {  // now and then a point recorded twice
                        px += random(-w / 4, w / 4);
                        py += random(-h / 4, h / 4);
                    }
                }
                if (kind == 8) {
                    pencil->Type().closed = 1;
                    pencil->Type().hollow = uint32_t(random(0, 1));
                    pencil->Type().fillColor = COLORREF(random(0, 0xFFFFFF));
                }
                label = pencil;
            } else {
                auto* angle = new CLabelAngle;
                angle->SetPoints(CPoint(x, y), CPoint(random(0, w), random(0, h)), CPoint(random(0, w), random(0, h)));
                angle->SetTextColor(COLORREF(random(0, 0xFFFFFF)));
                label = angle;
            }
            label->Common().colorScheme = scheme;
            label->Common().watermarkLevel = level;
            label->Common().penSize = uint32_t(random(0, 3) == 0 ? random(1, 2) : random(3, 12));
            const int grey = random(0, 255);
            label->Common().color = random(0, 2) == 0 ? RGB(grey, grey, grey) : COLORREF(random(0, 0xFFFFFF));
            manager.AddLabel(label);
        }
    };
}

// Labels burnt as a watermark, one after the other (from the last to the
// first): each adds the delta where its own drawing on a black canvas of
// the whole image is not black.
void ExpectWatermarksAsEachLabelsDrawing(Kind kind, int w, int h, const std::function<void(CLabelManagerImg&)>& scene,
                                         int delta)
{
    auto image = MakeImage(kind, w, h);
    ASSERT_TRUE(image);
    MarkPadding(*image);
    CLabelManagerImg manager;
    scene(manager);
    std::vector<BYTE> expected = Pixels(*image);
    const size_t channels = kind == Kind::Color24 ? 3 : 1;
    const auto& labels = manager.Labels();
    for (auto label = labels.rbegin(); label != labels.rend(); ++label) {
        QImage mask(w, h, QImage::Format_RGB32);
        mask.fill(0);
        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        dc.AttachImage(&mask);
        (*label)->Draw(&dc, 0, 0, 1.0);
        dc.DetachImage();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((mask.pixel(x, y) & 0xFFFFFFu) != 0)
                    for (size_t c = 0; c < channels; ++c) {
                        BYTE& v = expected[(size_t(y) * size_t(w) + size_t(x)) * channels + c];
                        v = static_cast<BYTE>(std::clamp(v + delta, 0, 255));
                    }
    }
    BurnInto(manager, *image);
    const std::vector<BYTE> now = Pixels(*image);
    for (size_t at = 0; at < now.size(); ++at)
        ASSERT_EQ(int(now[at]), int(expected[at])) << "pixel " << at / channels % size_t(w) << ", "
                                                   << at / channels / size_t(w);
    ExpectPaddingMarked(*image);
}

}  // namespace

// Random labels, each burnt into 24-bit, grey-table, colour-table and 1-bit
// images of random sizes in Color and into 24-bit and grey images as a
// watermark of a random level: every pixel as the drawing on the whole
// image shows it.
TEST(Burn, RandomLabelsBurnAsTheWholeImageDrawing)
{
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        SceneRandom random{seed * 7919u};
        const int w = random(40, 200), h = random(30, 160);
        const int level = random(-100, 100);
        const int delta = static_cast<int>(level / 100.0 * 255.0);
        for (Kind kind : {Kind::Color24, Kind::Grey8, Kind::Palette8, Kind::Bits1}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " kind " + std::to_string(int(kind)));
            ExpectColourBurnAsTheWholeImageDrawing(kind, w, h, RandomScene(seed, w, h, kLabelSchemeColor, level), -1);
            if (kind == Kind::Color24 || kind == Kind::Grey8)
                ExpectWatermarksAsEachLabelsDrawing(kind, w, h, RandomScene(seed, w, h, kLabelSchemeWatermark, level),
                                                    delta);
        }
    }
}

// The angle kinds burn their arms, arc and text wherever they lie, also
// when an arm runs along an axis (the shape picking leaves such an arm out
// of the bounds): each arm near its end is the pen's colour afterwards and the
// text's box shows.
TEST(Burn, AngleKindsBurnBothArmsAndTheirText)
{
    struct Case {
        const char* name;
        CPoint vertex, end1, end2;
    };
    const Case cases[] = {
        {"square to the image", {60, 140}, {60, 20}, {180, 140}},
        {"both arms slanted", {30, 140}, {90, 30}, {190, 110}},
        {"one arm along an axis", {30, 140}, {120, 40}, {190, 140}},
    };
    for (const Case& c : cases) {
        for (int kind = 0; kind < 3; ++kind) {
            std::unique_ptr<CLabelAngleShape> label;
            if (kind == 0)
                label = std::make_unique<CLabelAngle>();
            else if (kind == 1)
                label = std::make_unique<CLabelBisectingLine>();
            else
                label = std::make_unique<CLabelRelativeAngle>();
            label->SetPoints(c.vertex, c.end1, c.end2);
            label->Common().colorScheme = kLabelSchemeColor;
            label->Common().penSize = 3;
            label->Common().color = RGB(255, 0, 0);
            label->SetTextColor(RGB(0, 0, 255));
            label->SetTextBackground(FALSE, RGB(0, 255, 0));
            auto image = MakeImage(Kind::Color24, 220, 160);
            ASSERT_TRUE(image);
            CLabelManagerImg manager;
            CLabelAngleShape* kept = label.get();
            manager.AddLabel(label.release());
            ASSERT_EQ(BurnInto(manager, *image), image.get());
            POINT a, b;
            for (int arm = 0; arm < 2; ++arm) {
                if ((arm == 0 ? kept->GetFirstLine(&a, &b) : kept->GetSecondLine(&a, &b)) == 0)
                    continue;
                // Near either end of each line, away from the text on an arm's
                // middle; a bisecting line runs on through the vertex, out of
                // the image.
                for (int twentieths : {1, 19}) {
                    const int x = a.x + (b.x - a.x) * twentieths / 20, y = a.y + (b.y - a.y) * twentieths / 20;
                    if (x < 0 || x >= 220 || y < 0 || y >= 160)
                        continue;
                    const RGBQUAD p = ColourAt(*image, x, y);
                    EXPECT_TRUE(p.rgbRed == 255 && p.rgbGreen == 0 && p.rgbBlue == 0)
                        << c.name << " kind " << kind << " arm " << arm << " at " << x << "," << y << ": "
                        << int(p.rgbRed) << "," << int(p.rgbGreen) << "," << int(p.rgbBlue);
                }
            }
            // The text's box (green) shows.
            int green = 0;
            for (DWORD y = 0; y < 160; ++y)
                for (DWORD x = 0; x < 220; ++x) {
                    const RGBQUAD p = ColourAt(*image, static_cast<int>(x), static_cast<int>(y));
                    green += p.rgbRed == 0 && p.rgbGreen == 255 && p.rgbBlue == 0;
                }
            EXPECT_GT(green, 20) << c.name << " kind " << kind << ": the angle's text box";
        }
    }
}

namespace {

// A line that also writes a word in antialiased type beside it: it claims to
// set only its own colours, but the type's edges mix with the ground.
class LineWithBlendedWord : public CLabelLine {
public:
    void Draw(CDC* dc, int dx, int dy, double zoom) override
    {
        CLabelLine::Draw(dc, dx, dy, zoom);
        LOGFONTA font{};
        font.lfHeight = -18;
        font.lfWeight = 700;
        font.lfQuality = ANTIALIASED_QUALITY;
        std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "%s", "DejaVu Sans");
        DrawLabelCenteredText(dc, kLabelSchemeColor, zoom, "Mixed", CPoint(dx + 45, dy + 40), font, RGB(250, 240, 20),
                              TRUE, 0);
    }
};

}  // namespace

// A burn that draws only a label's own colours over a transparent canvas
// falls back to drawing over the image's pixels where the drawing turns out
// to mix with them: the result is still the drawing on the whole image.
TEST(Burn, DrawingThatMixesWithTheGroundBurnsAsTheWholeImageDrawing)
{
    constexpr int w = 96, h = 72;
    CLabelManagerImg manager;
    auto* label = new LineWithBlendedWord;
    label->SetPoints(5, 10, 90, 60);
    label->Common().colorScheme = kLabelSchemeColor;
    label->Common().penSize = 3;
    label->Common().color = RGB(200, 30, 60);
    manager.AddLabel(label);
    // The word does leave pixels part covered on a transparent canvas.
    QImage clear(w, h, QImage::Format_ARGB32_Premultiplied);
    clear.fill(0);
    ASSERT_TRUE(DrawOnCanvas(manager, clear));
    int partly = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            partly += qAlpha(clear.pixel(x, y)) != 0 && qAlpha(clear.pixel(x, y)) != 255;
    ASSERT_GT(partly, 0) << "no antialiased type to mix with the ground";
    for (Kind kind : {Kind::Color24, Kind::Grey8}) {
        SCOPED_TRACE(int(kind));
        auto image = MakeImage(kind, w, h);
        const auto original = MakeImage(kind, w, h);
        QImage canvas(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                RGBQUAD colour{};
                original->GetPixelColor(DWORD(x), DWORD(y), &colour);
                canvas.setPixel(x, y, qRgb(colour.rgbRed, colour.rgbGreen, colour.rgbBlue));
            }
        const QImage before = canvas.copy();
        ASSERT_TRUE(DrawOnCanvas(manager, canvas));
        ASSERT_EQ(BurnInto(manager, *image), image.get());
        int blended = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const QRgb drawn = canvas.pixel(x, y) & 0xFFFFFFu;
                const bool touched = drawn != (before.pixel(x, y) & 0xFFFFFFu);
                blended += touched && qAlpha(clear.pixel(x, y)) != 255;
                if (kind == Kind::Color24) {
                    RGBQUAD colour{};
                    image->GetPixelColor(DWORD(x), DWORD(y), &colour);
                    ASSERT_EQ(qRgb(colour.rgbRed, colour.rgbGreen, colour.rgbBlue) & 0xFFFFFFu, drawn) << x << ", " << y;
                    continue;
                }
                BYTE index = 0, was = 0, nearest = 0;
                image->GetPixelIndex(DWORD(x), DWORD(y), &index);
                original->GetPixelIndex(DWORD(x), DWORD(y), &was);
                original->FindNearestPaletteIndex(drawn, &nearest);
                ASSERT_EQ(index, touched ? nearest : was) << x << ", " << y;
            }
        EXPECT_GT(blended, 0);
    }
}

namespace {

// A wide line with a black bar painted across it: in a watermark the bar
// leaves the pixels beneath it, the line's among them, unchanged.
class LineUnderABlackBar : public CLabelLine {
public:
    void Draw(CDC* dc, int dx, int dy, double zoom) override
    {
        CLabelLine::Draw(dc, dx, dy, zoom);
        dc->FillSolidRect(dx + 30, dy + 5, 12, 60, RGB(0, 0, 0));
    }
};

}  // namespace

TEST(Burn, WatermarkLinesStayBeneathWhatTheLabelPaintsOverThem)
{
    const auto scene = [](CLabelManagerImg& manager) {
        auto* label = new LineUnderABlackBar;
        label->SetPoints(5, 10, 90, 60);
        label->Common().colorScheme = kLabelSchemeWatermark;
        label->Common().watermarkLevel = 40;
        label->Common().penSize = 6;
        manager.AddLabel(label);
    };
    for (Kind kind : {Kind::Color24, Kind::Grey8}) {
        SCOPED_TRACE(int(kind));
        ExpectWatermarksAsEachLabelsDrawing(kind, 96, 72, scene, 102);
    }
}
