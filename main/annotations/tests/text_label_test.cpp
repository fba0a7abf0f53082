// The text label: its record against the Python struct peer, the closing
// of unterminated fields, the text rules, the box geometry as tables, the
// fitting of dynamic edges and drawing by scheme.
#include <gtest/gtest.h>

#include <QImage>
#include <fcntl.h>
#include <unistd.h>
#include <cstring>
#include <string>

#include "annotations/label_manager.h"
#include "annotations/label_text.h"
#include "blob_support.h"
#include "imaging/image.h"
#include "platform/ui/dc.h"
#include "platform/ui/gdi_font.h"
#include "platform/ui/ui_application.h"

namespace {

using annotations_test::PeerBlob;

std::unique_ptr<COIPImage> Image(int w, int h)
{
    auto image = std::make_unique<COIPImage>();
    image->Create(w, h, 24);
    return image;
}

// The first label of a peer blob, through the manager's reader.
std::unique_ptr<CLabelManagerImg> LoadPeer(const std::string& labelsJson)
{
    // The folder needs to last only for this call: the blob is returned in memory and the labels
    // are read from there.
    qm::test::TempFolder folder;
    const auto blob = PeerBlob(folder.path().string(), labelsJson);
    auto manager = std::make_unique<CLabelManagerImg>();
    // An empty blob is not handed to the reader; the manager then comes back without labels and
    // the caller sees a count of 0.
    if (!blob.empty())
        manager->LoadLabels(blob.data(), static_cast<UINT>(blob.size()));
    return manager;
}

TEST(TextLabel, PeerRecordLoadsAndSavesToTheSameBytes)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    const std::string json =
        R"([{"kind":"text","x":12,"y":34,"width":120,"height":-40,"text":"Knee\r\nleft","justify":2,
             "font":{"height":-25,"width":3,"weight":700,"italic":1,"face":"Courier New"},"transparent":0,
             "background":65535,"dynamic":1,"scheme":3,"level":-60,"color":255,"pen":2,"freeze":1}])";
    auto manager = LoadPeer(json);
    ASSERT_EQ(manager->GetCount(), 1);
    const auto* text = dynamic_cast<const CLabelText*>(manager->Labels().front());
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->GetText(), "Knee\r\nleft");
    // Right is 12 + 120 = 132 and bottom is 34 - 40 = -6. The negative height survives loading,
    // which the byte comparison below also depends on.
    EXPECT_EQ(text->GetBounds(), CRect(12, 34, 132, -6));  // not normalised
    EXPECT_EQ(text->Type().justify, 2u);
    EXPECT_EQ(text->Type().font.lfHeight, -25);
    EXPECT_EQ(text->Type().font.lfWeight, 700);
    EXPECT_EQ(text->Type().font.lfItalic, 1);
    EXPECT_STREQ(text->Type().font.lfFaceName, "Courier New");
    EXPECT_EQ(text->Type().transparent, 0u);
    EXPECT_EQ(text->Type().background, 65535u);
    EXPECT_EQ(text->Type().dynamicEdges, 1u);
    EXPECT_EQ(text->Common().colorScheme, kLabelSchemeWatermark);

    qm::test::TempFolder folder;
    // The peer builds the same JSON a second time, because LoadPeer does not give out the bytes it
    // loaded.
    const auto expected = PeerBlob(folder.path().string(), json);
    UINT size = 0;
    const auto saved = manager->SaveLabels(size);
    ASSERT_TRUE(saved);
    // Comparing whole vectors checks the length as well as the content, so extra trailing bytes
    // would fail too.
    EXPECT_EQ(std::vector<unsigned char>(saved.get(), saved.get() + size), expected);
}

TEST(TextLabel, OutsideRecordsAreRefusedOrClosed)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    // A text field of 4048 letters and a face of 32 without a NUL: the last
    // byte of each becomes NUL, nothing else changes.
    const std::string full(4048, 'x');
    auto manager = LoadPeer(R"([{"kind":"text","width":10,"height":10,"textbytes":")" + full +
                            R"(","font":{"face":"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdef"}}])");
    ASSERT_EQ(manager->GetCount(), 1);
    const auto* text = dynamic_cast<const CLabelText*>(manager->Labels().front());
    ASSERT_NE(text, nullptr);
    // The field holds 4048 bytes. Overwriting the last letter with the NUL leaves 4047, and the 32
    // letter face likewise loses its final "f" and keeps 31.
    EXPECT_EQ(std::strlen(text->GetText()), 4047u);
    EXPECT_STREQ(text->Type().font.lfFaceName, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcde");

    struct Case {
        const char* name;
        const char* json;
    };
    // A complete label takes 44 bytes of common record and 4140 of type record, 4184 in all.
    // Cutting at 4183 therefore drops a single byte, and that is enough for the label to be
    // refused.
    const Case refused[] = {
        {"type version", R"([{"kind":"text","typeversion":131073}])"},
        {"cut short", R"([{"kind":"text","truncate":4183}])"},
    };
    for (const Case& c : refused)
        EXPECT_EQ(LoadPeer(c.json)->GetCount(), 0) << c.name;

    CLabelText label;
    int size = 0;
    const auto record = label.GetRecord(size);
    ASSERT_EQ(size, 4184);
    // SetRecord answers the number of bytes it used, or -1 for a refusal. The same buffer is
    // accepted one line later, so the refusal here is due to the length alone.
    EXPECT_EQ(label.SetRecord(record.get(), 4183), -1);
    EXPECT_EQ(label.SetRecord(record.get(), 4184), 4184);
    // Offset 44 is the first byte after the common record. One flipped bit with the length
    // unchanged shows that the signature is checked separately from the size.
    record[44] ^= 1;  // the type signature
    EXPECT_EQ(label.SetRecord(record.get(), 4184), -1);
}

TEST(TextLabel, SetTextRules)
{
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    // Of the 4048 bytes one is kept for the NUL, which leaves 4047 for text. In the last case 4046
    // letters and a two-byte character make 4048 bytes; a plain cut at 4047 would keep half of
    // that character, so the result stops at 4046.
    const Case cases[] = {
        {"empty is one space", "", " "},
        {"tab is five spaces", "a\tb", "a     b"},
        {"line breaks kept", "a\r\nb", "a\r\nb"},
        {"cut to the field", std::string(5000, 'q'), std::string(4047, 'q')},
        // A two-byte letter across the last byte is left out whole.
        {"cut at a character", std::string(4046, 'q') + "\xC3\xA9", std::string(4046, 'q')},
    };
    for (const Case& c : cases) {
        CLabelText label;
        label.SetText(c.in);
        EXPECT_EQ(std::string(label.GetText()), c.out) << c.name;
    }
}

TEST(TextLabel, ScaleFlipRotateAndHits)
{
    struct Case {
        const char* name;
        double sx, sy;
        // The rectangle merely carries four numbers: its right and bottom members hold the width
        // and height, not coordinates. The expected box below is packed the same way.
        CRect box;  // x, y, width, height
        int fontW, fontH;
        uint32_t pen;
        CRect expected;
        int expectedFontW, expectedFontH;
        uint32_t expectedPen;
    };
    // In "half" the corner is cut down, 5.5 to 5 and 10.5 to 10, while the size goes up, 20.5 to
    // 21 and 10.5 to 11. The font height -9.5 becomes -9, towards zero. In "tiny" the box stops at
    // one pixel, but font and pen may reach 0. A negative factor on one axis leaves both axes
    // alone.
    const Case cases[] = {
        {"tiny keeps one pixel", 0.01, 0.01, {10, 10, 50, 20}, 0, -19, 1, {0, 0, 1, 1}, 0, 0, 0},
        {"half", 0.5, 0.5, {11, 21, 41, 21}, 6, -19, 3, {5, 10, 21, 11}, 3, -9, 2},
        {"stretch", 2, 3, {1, 2, 10, 20}, 1, -10, 1, {2, 6, 20, 60}, 2, -30, 2},
        {"negative leaves it", -1, 1, {1, 2, 10, 20}, 1, -10, 1, {1, 2, 10, 20}, 1, -10, 1},
    };
    for (const Case& c : cases) {
        CLabelText label;
        label.Common().x = c.box.left;
        label.Common().y = c.box.top;
        label.Type().width = c.box.right;
        label.Type().height = c.box.bottom;
        label.Type().font.lfWidth = c.fontW;
        label.Type().font.lfHeight = c.fontH;
        label.Common().penSize = c.pen;
        label.Scale(c.sx, c.sy);
        EXPECT_EQ(CRect(label.Common().x, label.Common().y, label.Type().width, label.Type().height), c.expected)
            << c.name;
        EXPECT_EQ(label.Type().font.lfWidth, c.expectedFontW) << c.name;
        EXPECT_EQ(label.Type().font.lfHeight, c.expectedFontH) << c.name;
        EXPECT_EQ(label.Common().penSize, c.expectedPen) << c.name;
    }

    auto image = Image(200, 100);
    // Width and height are swapped against the first image, as a quarter turn of 200 by 100
    // requires.
    auto turned = Image(100, 200);
    CLabelText box;
    box.Common().x = 10;
    box.Common().y = 5;
    box.Type().width = 40;
    box.Type().height = 20;
    box.Flip(image.get(), TRUE);
    // Mirrored across the image width, the new left edge is 200 - 10 - 40 = 150. The box's own
    // width has to be subtracted as well, since x stays its left edge.
    EXPECT_EQ(box.GetBounds(), CRect(150, 5, 190, 25));
    box.Flip(image.get(), FALSE);
    // The vertical flip works the same way on the height: 100 - 5 - 20 = 75.
    EXPECT_EQ(box.GetBounds(), CRect(150, 75, 190, 95));
    // Without an image there is no extent to mirror in, so the label stays where it is.
    box.Flip(nullptr, FALSE);
    EXPECT_EQ(box.GetBounds(), CRect(150, 75, 190, 95));
    // Turning moves only the corner; the box keeps its size.
    const CPoint corner = CLabelObject::RotatePoint(image.get(), turned.get(), 90, CPoint(150, 75));
    // The expected corner comes from RotatePoint, applied to the corner as it stood before the
    // turn. Width 40 and height 20 are not exchanged, although the image's sides are.
    box.Rotate(image.get(), turned.get(), 90);
    EXPECT_EQ(box.GetBounds(), CRect(corner.x, corner.y, corner.x + 40, corner.y + 20));

    // A box dragged up and to the left is not hit until it is fitted.
    CLabelText up;
    up.OnLButtonDown(nullptr, MK_LBUTTON, 100, 100);
    up.OnMouseMove(nullptr, MK_LBUTTON, 60, 70);
    // The size is the mouse position minus the start point: 60 - 100 = -40 and 70 - 100 = -30.
    EXPECT_EQ(up.Type().width, -40);
    EXPECT_EQ(up.Type().height, -30);
    // (80, 85) lies in the middle of the dragged area, but a rectangle whose right is left of its
    // left edge contains no point.
    EXPECT_FALSE(up.HitTest(CPoint(80, 85), nullptr));
    // A move without the button changes nothing; a release on the start
    // point is an empty box, which opens no dialog.
    EXPECT_FALSE(up.OnMouseMove(nullptr, 0, 10, 10));
    EXPECT_EQ(up.Type().width, -40);
    EXPECT_FALSE(up.OnLButtonUp(nullptr, 0, 100, 100));
}

// RGB32 pixels read back with an alpha of 0xFF, so untouched white is exactly 0xFFFFFFFF in the
// comparisons below.
QImage White(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// The mask drops the alpha byte, so the count depends on colour alone.
int CountNotWhite(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    return count;
}

TEST(TextLabel, DynamicEdgesFitTheTextWithRoomForWWW)
{
    qm::platform::ui::EnsureApplication();
    QImage surface = White(400, 200);
    CDC dc;
    dc.AttachImage(&surface);
    CLabelText label;
    label.Common().x = 20;
    label.Common().y = 30;
    // Starts far smaller than the text, so the sizes checked below can only come from the fitting
    // that Draw writes back into the record.
    label.Type().width = 5;
    label.Type().height = 5;
    label.Type().dynamicEdges = 1;
    for (uint32_t justify : {kLabelJustifyLeft, kLabelJustifyCenter}) {
        label.Type().justify = justify;
        label.SetText("Hip\r\nreplacement");
        // Drawn at scale 2.0 although the expected size is measured with the unscaled font: the
        // stored box must not grow with the zoom.
        label.Draw(&dc, 0, 0, 2.0);
        // The measure: the unscaled font, the text and "WWW".
        CFont font;
        font.CreateFontIndirect(&label.Type().font);
        CFont* old = dc.SelectObject(&font);
        CRect measured(0, 0, 100, 0);
        // DT_CALCRECT draws nothing and adjusts the rectangle instead. The "WWW" joins the last
        // line, making "replacementWWW" the widest one, so the fitted box exceeds the bare word
        // measured next.
        dc.DrawText(CString("Hip\r\nreplacementWWW"), &measured, DT_CALCRECT | DT_NOPREFIX);
        CRect word(0, 0, 100, 0);
        dc.DrawText(CString("replacement"), &word, DT_CALCRECT | DT_NOPREFIX);
        // The previous font goes back in before this one is destroyed at the end of the pass; a
        // font must not be deleted while a DC has it selected.
        dc.SelectObject(old);
        EXPECT_EQ(label.Type().width, measured.Width()) << justify;
        EXPECT_EQ(label.Type().height, measured.Height()) << justify;
        EXPECT_GT(label.Type().width, word.Width()) << justify;
        EXPECT_GT(label.Type().height, 19) << justify;  // two lines
    }
    // Without dynamic edges the drawn box stays.
    label.Type().dynamicEdges = 0;
    // Seven pixels cannot hold the text, so any leftover fitting would show as a larger width.
    label.Type().width = 7;
    label.Draw(&dc, 0, 0, 1.0);
    EXPECT_EQ(label.Type().width, 7);
    dc.DetachImage();
}

TEST(TextLabel, DrawingBySchemeAndBox)
{
    qm::platform::ui::EnsureApplication();
    struct Case {
        const char* name;
        uint32_t scheme;
        uint32_t transparent;
        bool draws;
        QRgb cellColor;  // the top-left corner of the first letter's cell
    };
    // The colour asked for is told apart from the letters by the box: the letters are red, the
    // background blue. Xor ignores the blue and paints black, and a transparent label leaves the
    // cell white, so there the pixel count alone proves that letters were drawn.
    const Case cases[] = {
        {"colour on a box", kLabelSchemeColor, 0, true, 0xFF0000FF},  // COLORREF 0xFF0000 is blue
        {"colour, no box", kLabelSchemeColor, 1, true, 0xFFFFFFFF},
        {"xor on a black box", kLabelSchemeXor, 0, true, 0xFF000000},
        {"unknown scheme draws nothing", 7, 0, false, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        QImage surface = White(300, 120);
        CDC dc;
        dc.AttachImage(&surface);
        CLabelText label;
        label.Common().x = 10;
        label.Common().y = 10;
        label.Type().width = 200;
        label.Type().height = 60;
        label.Common().colorScheme = c.scheme;
        label.Common().color = 0x0000FF;
        label.Type().transparent = c.transparent;
        label.Type().background = 0xFF0000;
        label.SetText("Sample");
        // The offset of 5 moves the box from (10, 10) to (15, 15). Pixel (16, 16) is thus just
        // inside its corner, and 15 + 201 = 216 is just past its right side.
        label.Draw(&dc, 5, 5, 1.0);
        // The DC lets go of the image before its pixels are examined.
        dc.DetachImage();
        EXPECT_EQ(CountNotWhite(surface) > 0, c.draws) << c.name;
        EXPECT_EQ(surface.pixel(16, 16), c.cellColor) << c.name;
        EXPECT_EQ(surface.pixel(15 + 201, 16), 0xFFFFFFFFu) << c.name;  // beyond the box
    }
}

TEST(TextLabel, DefaultsBlockTakesTheLookAndClosesAnUnterminatedFace)
{
    qm::test::TempFolder folder;
    const std::string path = (folder / "Labels").string();
    // The class defaults are static and shared with the other tests, so both records are kept here
    // and restored at the end.
    const LabelCommonRecord savedCommon = CLabelText::DefaultCommon();
    const LabelTextRecord savedType = CLabelText::DefaultType();
    // A block whose type record has a face of 32 letters without a NUL,
    // a text and a box that the defaults never take.
    LabelCommonRecord common = savedCommon;
    common.color = 0x123456;
    auto type = std::make_unique<LabelTextRecord>(savedType);
    // Fills all 32 bytes and so leaves no room for a NUL. Reading the name unclosed would run on
    // into the next field.
    std::memset(type->font.lfFaceName, 'F', sizeof type->font.lfFaceName);
    type->font.lfHeight = -40;
    type->justify = kLabelJustifyRight;
    type->transparent = 0;
    type->background = 0x00FF00;
    type->dynamicEdges = 1;
    // The width and the text are decoys: they differ from the saved defaults, so taking over the
    // whole record would be noticed.
    type->width = 99;
    std::strcpy(type->text, "not a default");
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    // The common record goes first and the type record follows directly, the order in which the
    // loader reads them from the current file position.
    ASSERT_EQ(::write(fd, &common, sizeof common), static_cast<ssize_t>(sizeof common));
    ASSERT_EQ(::write(fd, type.get(), sizeof *type), static_cast<ssize_t>(sizeof *type));
    ::lseek(fd, 0, SEEK_SET);
    ASSERT_TRUE(CLabelText::LoadClassDefaults(fd));
    EXPECT_EQ(CLabelText::DefaultCommon().color, 0x123456u);
    EXPECT_EQ(std::strlen(CLabelText::DefaultType().font.lfFaceName), 31u);
    EXPECT_EQ(CLabelText::DefaultType().font.lfHeight, -40);
    EXPECT_EQ(CLabelText::DefaultType().width, savedType.width);
    EXPECT_STREQ(CLabelText::DefaultType().text, savedType.text);
    CLabelText label;
    EXPECT_EQ(label.Type().justify, kLabelJustifyRight);
    EXPECT_EQ(label.Type().transparent, 0u);
    EXPECT_EQ(label.Type().background, 0x00FF00u);
    EXPECT_EQ(label.Type().dynamicEdges, 1u);
    // A new label takes over the look but begins with an empty box, not with the 99 stored in the
    // block.
    EXPECT_EQ(label.Type().width, 0);
    EXPECT_EQ(label.Common().color, 0x123456u);
    // Written back as held: 44 + 4140 bytes; a short block answers FALSE.
    ::lseek(fd, 0, SEEK_SET);
    ASSERT_TRUE(CLabelText::SaveClassDefaults(fd));
    // The file was rewound before saving, so the current position equals the number of bytes
    // written.
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 4184);
    // 4000 bytes still hold the full common record of 44, but only 3956 of the type record's 4140.
    // The block fails on its second part.
    ASSERT_EQ(::ftruncate(fd, 4000), 0);
    ::lseek(fd, 0, SEEK_SET);
    EXPECT_FALSE(CLabelText::LoadClassDefaults(fd));
    ::close(fd);
    CLabelText::DefaultCommon() = savedCommon;
    CLabelText::DefaultType() = savedType;
}

}  // namespace
