// The bitmap view: a window of the library's class "KoBitmapView" made by
// class name through the UI layer, driven by its messages and by real mouse
// events, and drawn on its widget.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Ko/Bitmap.h"
#include "Ko/Controls.h"
#include "Ko/Error.h"
#include "bitmap_view.h"
#include "graphics_window_classes.h"
#include "platform/imaging/wic.h"
#include "platform/kept_memory.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/window_procedure.h"
#include "platform/ui/wnd.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/mouse_events.h"

namespace bitmap_view_test {

class Host : public CWnd {
public:
    std::vector<NMHDR> notes;
    // What the parent hands over when the view asks for its picture.
    Ko::BitmapViewDescriptor answer{};
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override
    {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        notes.push_back(*header);
        if (header->code == Ko::BVN_REQUEST) {
            auto* request = reinterpret_cast<Ko::BitmapViewRequest*>(lParam);
            EXPECT_EQ(request->descriptor.kind, 0u);  // cleared before it is sent
            EXPECT_EQ(request->descriptor.data, nullptr);
            request->descriptor = answer;
        }
        *result = 0;
        return TRUE;
    }
    int Count(UINT code) const
    {
        int n = 0;
        for (const NMHDR& note : notes)
            n += note.code == code;
        return n;
    }
};

// Premultiplied BGRA rows of one colour.
struct Pixels {
    Pixels(UINT width, UINT height, uint32_t argb) : width(width), height(height), data(width * height, argb) {}
    Ko::BitmapViewDescriptor Descriptor() const { return {Ko::BVK_PIXELS, width, height, 0, data.data()}; }
    UINT width, height;
    std::vector<uint32_t> data;
};

class BitmapViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_EQ(Vu::RegisterWindowClasses(), S_OK);
        ASSERT_TRUE(host.CreateEx(0, "", "Host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 400), nullptr, 0));
    }
    HWND Make(DWORD style, int width, int height)
    {
        HWND view = CreateWindowEx(0, "KoBitmapView", "", WS_CHILD | WS_VISIBLE | style, 0, 0, width, height,
                                   host.GetSafeHwnd(), reinterpret_cast<HMENU>(UINT_PTR{42}), nullptr, nullptr);
        EXPECT_NE(view, nullptr);
        return view;
    }
    static LRESULT Set(HWND view, const Ko::BitmapViewDescriptor& descriptor, int index)
    {
        return SendMessage(view, Ko::BVM_SETITEM, reinterpret_cast<WPARAM>(&descriptor), index);
    }
    QImage Render(HWND view, const std::string& name = "view.png")
    {
        const char* docs = std::getenv("QM_UI_DOC_DIR");
        const std::string path =
            (docs && *docs && name.rfind("kolib-", 0) == 0 ? std::string(docs) : temp.path().string()) + "/" + name;
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(CWnd::FromHandle(view), path));
        return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_ARGB32);
    }
    std::vector<LRESULT> Selected(HWND view)
    {
        std::vector<LRESULT> indexes;
        for (LRESULT at = SendMessage(view, Ko::BVM_GETNEXTSELECTED, static_cast<WPARAM>(-1), 0); at >= 0;
             at = SendMessage(view, Ko::BVM_GETNEXTSELECTED, static_cast<WPARAM>(at), 0))
            indexes.push_back(at);
        return indexes;
    }

    Host host;
    qm::test::TempFolder temp{"ko-bitmap-view"};
};

TEST_F(BitmapViewTest, SetItemAnswersAndRecordsFailures)
{
    HWND gallery = Make(Ko::BVS_GALLERY, 250, 200);
    HWND single = Make(0, 100, 100);
    const Pixels red(4, 4, 0xFFFF0000u);
    int dummy = 0;
    struct Case {
        HWND view;
        Ko::BitmapViewDescriptor descriptor;
        int index;
        LRESULT answer;
        HRESULT error;  // 0: none expected
    };
    const Case cases[] = {
        {gallery, {Ko::BVK_REMOVE, 0, 0, 0, nullptr}, 0, -1, E_BOUNDS},  // remove on an empty list
        {gallery, red.Descriptor(), -1, 0, 0},                           // append to an empty gallery
        {gallery, red.Descriptor(), -1, 1, 0},
        {gallery, red.Descriptor(), 5, -1, E_BOUNDS},
        {gallery, red.Descriptor(), 2, 2, 0},  // index == count appends
        {gallery, {Ko::BVK_PIXELS, 0, 4, 0, red.data.data()}, 0, -1, E_INVALIDARG},
        {gallery, {Ko::BVK_PIXELS, 4, 4, 0, nullptr}, 0, -1, E_INVALIDARG},
        {gallery, {Ko::BVK_RESERVED, 0, 0, 0, nullptr}, 0, -1, E_INVALIDARG},
        {gallery, {Ko::BVK_RESERVED, 0, 0, 0, &dummy}, 0, -1, E_NOTIMPL},
        {gallery, {Ko::BVK_BITMAP, 0, 0, 0, nullptr}, 0, -1, E_INVALIDARG},
        {gallery, {Ko::BVK_WIC, 0, 0, 0, nullptr}, 0, -1, E_INVALIDARG},
        {gallery, {9, 0, 0, 0, nullptr}, 0, -1, E_INVALIDARG},
        {gallery, {Ko::BVK_REQUEST, 0, 0, 0, nullptr}, 0, -1, E_INVALIDARG},  // no request mode in a gallery
        {gallery, {Ko::BVK_REMOVE, 0, 0, 0, nullptr}, 2, 2, 0},              // removing the last: the new count
        {single, {Ko::BVK_REQUEST, 0, 0, 0, nullptr}, 1, -1, E_INVALIDARG},
        {single, {Ko::BVK_REQUEST, 0, 0, 0, nullptr}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Ko_SetError(S_OK, nullptr);
        EXPECT_EQ(Set(c.view, c.descriptor, c.index), c.answer) << "kind " << c.descriptor.kind << " at " << c.index;
        if (c.error) {
            EXPECT_EQ(Ko::Error()->GetCode(), c.error) << "kind " << c.descriptor.kind << " at " << c.index;
        }
    }
    EXPECT_EQ(SendMessage(gallery, Ko::BVM_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessage(single, Ko::BVM_GETCOUNT, 0, 0), 1);
}

TEST_F(BitmapViewTest, SelectionAndNextSelected)
{
    HWND view = Make(Ko::BVS_GALLERY, 250, 400);
    const Pixels blue(2, 2, 0xFF0000FFu);
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(Set(view, blue.Descriptor(), -1), i);
    EXPECT_EQ(SendMessage(view, Ko::BVM_SELECT, 1, 0), 1);
    EXPECT_EQ(SendMessage(view, Ko::BVM_SELECT, 3, 1), 3);
    EXPECT_EQ(Selected(view), (std::vector<LRESULT>{1, 3}));
    EXPECT_EQ(SendMessage(view, Ko::BVM_GETNEXTSELECTED, 1, 0), 3);
    EXPECT_EQ(SendMessage(view, Ko::BVM_GETNEXTSELECTED, 3, 0), -1);
    EXPECT_EQ(SendMessage(view, Ko::BVM_SELECT, 5, 1), -1);  // beyond the list: nothing changes
    EXPECT_EQ(Selected(view), (std::vector<LRESULT>{1, 3}));
    EXPECT_EQ(SendMessage(view, Ko::BVM_SELECT, 2, 0), 2);  // alone
    EXPECT_EQ(Selected(view), (std::vector<LRESULT>{2}));
    EXPECT_EQ(SendMessage(view, Ko::BVM_SELECT, 2, 1), 2);  // already selected
    EXPECT_EQ(SendMessage(view, Ko::BVM_SELECT, static_cast<WPARAM>(-1), 0), -1);
    EXPECT_TRUE(Selected(view).empty());

    // Replacing a picture keeps its selection; removing moves the later ones down.
    SendMessage(view, Ko::BVM_SELECT, 3, 0);
    EXPECT_EQ(Set(view, blue.Descriptor(), 3), 3);
    EXPECT_EQ(Selected(view), (std::vector<LRESULT>{3}));
    EXPECT_EQ(Set(view, {Ko::BVK_REMOVE, 0, 0, 0, nullptr}, 1), 4);
    EXPECT_EQ(Selected(view), (std::vector<LRESULT>{2}));
}

TEST_F(BitmapViewTest, ClicksSelectTheCellHitAloneAndAlwaysNotify)
{
    // Cells of 106 in a 250-pixel client: items 0 and 1 on the first row,
    // item 2 on the second, because 212 + 96 > 250.
    HWND view = Make(Ko::BVS_GALLERY, 250, 300);
    const Pixels green(8, 8, 0xFF00FF00u);
    for (int i = 0; i < 3; ++i)
        Set(view, green.Descriptor(), -1);
    SendMessage(view, Ko::BVM_SELECT, 1, 0);
    struct Case {
        CPoint point;
        std::vector<LRESULT> selected;
    };
    const Case cases[] = {
        {{240, 50}, {1}},   // beside the first row: nothing hit, nothing deselected
        {{50, 50}, {0}},
        {{150, 50}, {1}},
        {{106, 20}, {0}},   // the shared edge: the lower index
        {{50, 150}, {2}},
        {{150, 150}, {2}},  // after the last cell
        {{50, 250}, {2}},
    };
    for (const Case& c : cases) {
        host.notes.clear();
        qm::test::Click(*CWnd::FromHandle(view), c.point);
        EXPECT_EQ(Selected(view), c.selected) << c.point.x << "," << c.point.y;
        ASSERT_EQ(host.Count(NM_CLICK), 1) << c.point.x << "," << c.point.y;
        EXPECT_EQ(host.notes.back().hwndFrom, view);
        EXPECT_EQ(host.notes.back().idFrom, 42u);
    }
}

TEST_F(BitmapViewTest, FitsPicturesAndPaintsBackgroundSelectionAndHover)
{
    HWND view = Make(Ko::BVS_GALLERY, 250, 230);
    const Pixels wide(200, 100, 0xFF000000u);  // opaque black
    Set(view, wide.Descriptor(), -1);
    Set(view, wide.Descriptor(), -1);
    Set(view, wide.Descriptor(), -1);
    const Ko::BitmapViewAppearance red{Ko::BVAF_BACKGROUND, 0x00FF0000u, 0, 0};
    SendMessage(view, Ko::BVM_SETAPPEARANCE, reinterpret_cast<WPARAM>(&red), 0);
    QImage image = Render(view);
    ASSERT_FALSE(image.isNull());
    // 96 x 48 inside the inset 5..101, centred: rows 29..76.
    EXPECT_EQ(image.pixel(200, 220) & 0xFFFFFF, 0xFF0000u);  // background in pure red
    EXPECT_EQ(image.pixel(53, 53) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(image.pixel(53, 20) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(image.pixel(53, 82) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(image.pixel(7, 53) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(image.pixel(2, 53) & 0xFFFFFF, 0xFF0000u);  // in the margin

    // The selected cell is washed in light blue; the hovered one, less.
    SendMessage(view, Ko::BVM_SELECT, 0, 0);
    qm::test::SendMouse(*CWnd::FromHandle(view), QEvent::MouseMove, CPoint(150, 50));
    EXPECT_EQ(CWnd::GetCapture(), CWnd::FromHandle(view));
    image = Render(view);
    const QColor selected = image.pixelColor(53, 20);
    const QColor hovered = image.pixelColor(159, 20);
    const QColor plain = image.pixelColor(53, 126);
    EXPECT_EQ(plain.rgb() & 0xFFFFFF, 0xFF0000u);
    EXPECT_NEAR(selected.green(), 216 / 2, 3);
    EXPECT_NEAR(hovered.green(), 216 / 4, 3);
    EXPECT_GT(selected.blue(), hovered.blue());

    // Leaving the window lets the capture go and the highlight with it.
    qm::test::SendMouse(*CWnd::FromHandle(view), QEvent::MouseMove, CPoint(300, 50));
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    image = Render(view);
    EXPECT_EQ(image.pixel(159, 20) & 0xFFFFFF, 0xFF0000u);
}

// A picture of many colours, partly transparent, fitted at whole pixels: the
// gallery shows the pixels a smooth drawing of the picture into its fitted
// place over the background gives (within a level), and a picture set anew
// at the same place shows at once instead of the one drawn before.
TEST_F(BitmapViewTest, FittedPicturesShowAsTheirSmoothDrawingAndChangeWhenReplaced)
{
    HWND view = Make(Ko::BVS_GALLERY, 250, 230);
    Pixels picture(200, 100, 0);
    for (UINT y = 0; y < picture.height; ++y)
        for (UINT x = 0; x < picture.width; ++x) {
            const uint32_t alpha = (x / 25) % 2 == 0 ? 255u : 128u;
            const uint32_t red = (x * 255 / 199) * alpha / 255, green = (y * 255 / 99) * alpha / 255;
            const uint32_t blue = ((x * 7 + y * 13) % 256) * alpha / 255;
            picture.data[y * picture.width + x] = (alpha << 24) | (red << 16) | (green << 8) | blue;
        }
    Set(view, picture.Descriptor(), -1);
    const Ko::BitmapViewAppearance red{Ko::BVAF_BACKGROUND, 0x00FF0000u, 0, 0};
    SendMessage(view, Ko::BVM_SETAPPEARANCE, reinterpret_cast<WPARAM>(&red), 0);
    for (int paint = 0; paint < 2; ++paint) {  // the second from what the first kept
        const QImage shown = Render(view);
        ASSERT_FALSE(shown.isNull());
        QImage expected(shown.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(QColor(255, 0, 0));
        {
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            const QImage source(reinterpret_cast<const uchar*>(picture.data.data()), 200, 100, 800,
                                QImage::Format_ARGB32_Premultiplied);
            painter.drawImage(QRectF(5, 29, 96, 48), source);  // the inset 5..101, rows 29..76
        }
        for (int y = 0; y < 106; ++y)
            for (int x = 0; x < 106; ++x) {
                const QColor a = shown.pixelColor(x, y), b = expected.pixelColor(x, y);
                ASSERT_LE(std::abs(a.red() - b.red()), 1) << x << ", " << y;
                ASSERT_LE(std::abs(a.green() - b.green()), 1) << x << ", " << y;
                ASSERT_LE(std::abs(a.blue() - b.blue()), 1) << x << ", " << y;
            }
    }
    const Pixels white(200, 100, 0xFFFFFFFFu);
    Set(view, white.Descriptor(), 0);
    EXPECT_EQ(Render(view).pixel(53, 53) & 0xFFFFFF, 0xFFFFFFu);
}

// A closed gallery's picture memory is kept for the next gallery's pictures
// of the same size (no page faults on refilling), which show their own
// pixels, not the last ones of that memory; what is kept stays bounded.
TEST_F(BitmapViewTest, ClosedGalleryMemoryServesTheNextWithItsOwnPixels)
{
    if (!qm::platform::kMemoryKept)
        GTEST_SKIP() << "under AddressSanitizer no memory is kept";
    const Pixels red(200, 100, 0xFFFF0000u), blue(200, 100, 0xFF0000FFu);
    const size_t pictureBytes = 200 * 100 * 4 + alignof(std::max_align_t);  // the pixels and their block's header
    HWND first = Make(Ko::BVS_GALLERY, 250, 230);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Set(first, red.Descriptor(), -1), i);
    const size_t keptBefore = qm::platform::KeptMemoryBytes();
    DestroyWindow(first);
    ASSERT_EQ(qm::platform::KeptMemoryBytes(), keptBefore + 3 * pictureBytes);

    HWND second = Make(Ko::BVS_GALLERY, 250, 230);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Set(second, blue.Descriptor(), -1), i);
    EXPECT_EQ(qm::platform::KeptMemoryBytes(), keptBefore);
    const QImage shown = Render(second);
    for (const QPoint cell : {QPoint(53, 53), QPoint(159, 53), QPoint(53, 159)})
        EXPECT_EQ(shown.pixel(cell) & 0xFFFFFF, 0x0000FFu) << cell.x() << ", " << cell.y();
    DestroyWindow(second);

    // Five pictures of 16 MiB: more than is kept; the oldest blocks go back.
    const Pixels large(2048, 2048, 0xFF808080u);
    HWND third = Make(Ko::BVS_GALLERY, 250, 230);
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(Set(third, large.Descriptor(), -1), i);
    DestroyWindow(third);
    EXPECT_LE(qm::platform::KeptMemoryBytes(), qm::platform::kKeptMemoryBytes);
    EXPECT_GE(qm::platform::KeptMemoryBytes(), 2 * size_t(2048) * 2048 * 4);
}

TEST_F(BitmapViewTest, RequestModeAsksTheParentAtPaintUntilDropped)
{
    HWND view = Make(0, 120, 60);
    ASSERT_EQ(Set(view, {Ko::BVK_REQUEST, 0, 0, 0, nullptr}, 0), 0);
    // A parent that leaves the descriptor empty: only the background.
    QImage image = Render(view);
    EXPECT_EQ(host.Count(Ko::BVN_REQUEST), 1);
    EXPECT_EQ(image.pixel(60, 30) & 0xFFFFFF, 0x6495EDu);

    const Pixels yellow(10, 10, 0xFFFFFF00u);
    host.answer = yellow.Descriptor();
    SendMessage(view, WM_SETREDRAW, 0, 0);
    image = Render(view);
    EXPECT_EQ(host.Count(Ko::BVN_REQUEST), 2);
    EXPECT_EQ(image.pixel(60, 30) & 0xFFFFFF, 0xFFFF00u);  // 60 x 60, centred
    EXPECT_EQ(image.pixel(10, 30) & 0xFFFFFF, 0x6495EDu);
    Render(view);
    EXPECT_EQ(host.Count(Ko::BVN_REQUEST), 2);  // cached
    for (const NMHDR& note : host.notes)
        if (note.code == Ko::BVN_REQUEST) {
            EXPECT_EQ(note.idFrom, 42u);
        }

    // A lost device drops the cache: the next paint asks again.
    Vu::LoseBitmapViewDevice(view);
    Render(view);
    Render(view);
    EXPECT_EQ(host.Count(Ko::BVN_REQUEST), 3);

    // Any later picture set leaves request mode.
    ASSERT_EQ(Set(view, yellow.Descriptor(), 0), 0);
    SendMessage(view, WM_SETREDRAW, 0, 0);
    Render(view);
    EXPECT_EQ(host.Count(Ko::BVN_REQUEST), 3);
}

TEST_F(BitmapViewTest, LostDeviceTakesSetPicturesAway)
{
    HWND view = Make(0, 50, 50);
    const Pixels black(5, 5, 0xFF000000u);
    Set(view, black.Descriptor(), 0);
    EXPECT_EQ(Render(view).pixel(25, 25) & 0xFFFFFF, 0u);
    Vu::LoseBitmapViewDevice(view);
    Render(view);
    EXPECT_EQ(Render(view).pixel(25, 25) & 0xFFFFFF, 0x6495EDu);
    EXPECT_EQ(SendMessage(view, Ko::BVM_GETCOUNT, 0, 0), 1);
}

TEST_F(BitmapViewTest, ScrollCodesMoveTheBarWithinItsRange)
{
    HWND view = Make(WS_HSCROLL | WS_VSCROLL, 100, 100);
    CWnd* wnd = CWnd::FromHandle(view);
    // Range 0 .. 20 with a page of 5: the window system stops the position
    // at 16, the last where a whole page fits.
    SCROLLINFO range{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 20, 5, 0, 0};
    wnd->SetScrollInfo(SB_VERT, &range, FALSE);
    wnd->SetScrollInfo(SB_HORZ, &range, FALSE);
    struct Case {
        UINT message;
        UINT code;
        int position;
    };
    const Case cases[] = {
        {WM_VSCROLL, SB_LINEUP, 0},  // at the minimum: unchanged
        {WM_VSCROLL, SB_LINEDOWN, 1},   {WM_VSCROLL, SB_PAGEDOWN, 6},  {WM_VSCROLL, SB_PAGEUP, 1},
        {WM_VSCROLL, SB_BOTTOM, 16},    {WM_VSCROLL, SB_LINEDOWN, 16}, {WM_VSCROLL, SB_TOP, 0},
        {WM_VSCROLL, SB_ENDSCROLL, 0},  {WM_HSCROLL, SB_PAGERIGHT, 5}, {WM_HSCROLL, SB_LINELEFT, 4},
    };
    for (const Case& c : cases) {
        SendMessage(view, c.message, c.code, 0);
        EXPECT_EQ(wnd->GetScrollPos(c.message == WM_VSCROLL ? SB_VERT : SB_HORZ), c.position) << c.code;
    }
}

// One picture from an ImageMagick PNG, given as a library bitmap and as a
// WIC source in two formats, draws the same pixels each time.
TEST_F(BitmapViewTest, LibraryBitmapAndWicSourceDrawTheSamePixels)
{
    const std::string png = temp.path().string() + "/picture.png";
    const std::string command = "convert -size 64x32 gradient:red-lime -depth 8 '" + png + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(png, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    Ko::IBitmap* bitmap = nullptr;
    ASSERT_EQ(Ko_ReadBitmap(bytes.data(), static_cast<UINT>(bytes.size()), &bitmap), S_OK);

    HWND view = Make(0, 64, 32);
    std::vector<QImage> drawn;
    ASSERT_EQ(Set(view, {Ko::BVK_BITMAP, 0, 0, 0, bitmap}, 0), 0);
    drawn.push_back(Render(view));
    for (const GUID& format : {GUID_WICPixelFormat32bppPBGRA, GUID_WICPixelFormat32bppBGRA}) {
        IWICBitmapSource* source = nullptr;
        ASSERT_EQ(bitmap->GetWicSource(format, &source), S_OK);
        ASSERT_EQ(Set(view, {Ko::BVK_WIC, 0, 0, 0, source}, 0), 0);
        source->Release();
        drawn.push_back(Render(view));
    }
    bitmap->Release();
    ASSERT_FALSE(drawn[0].isNull());
    EXPECT_GE(drawn[0].pixelColor(32, 0).red(), 245);  // the opaque top row
    EXPECT_LE(drawn[0].pixelColor(32, 0).blue(), 10);
    for (size_t i = 1; i < drawn.size(); ++i)
        EXPECT_EQ(drawn[i], drawn[0]) << i;
    EXPECT_GE(drawn[0].pixelColor(32, 31).green(), 245);
}

// A library bitmap with straight (not premultiplied) alpha is blended as
// it means: half green over the cornflower background (100, 149, 237).
// Taken as premultiplied without being so, the green would saturate.
TEST_F(BitmapViewTest, LibraryBitmapWithStraightAlphaBlendsAsItMeans)
{
    const std::vector<uint8_t> halfGreen{0, 255, 0, 128};  // B, G, R, A
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 16; ++i)
        pixels.insert(pixels.end(), halfGreen.begin(), halfGreen.end());
    Ko::IBitmap* bitmap = nullptr;
    ASSERT_EQ(Ko_CreateBitmapFromMemory(4, 4, Ko::Bgra32, 96, 96, pixels.data(), static_cast<UINT>(pixels.size()),
                                        &bitmap),
              S_OK);
    HWND view = Make(0, 40, 40);
    ASSERT_EQ(Set(view, {Ko::BVK_BITMAP, 0, 0, 0, bitmap}, 0), 0);
    bitmap->Release();
    const QColor drawn = Render(view).pixelColor(20, 20);
    EXPECT_NEAR(drawn.red(), 50, 6);
    EXPECT_NEAR(drawn.green(), 128 + 75, 6);
    EXPECT_NEAR(drawn.blue(), 118, 6);
}

TEST_F(BitmapViewTest, GalleryScreenshot)
{
    HWND view = Make(Ko::BVS_GALLERY, 330, 220);
    std::vector<Pixels> pictures;
    const uint32_t colours[] = {0xFF2E7D32u, 0xFFC62828u, 0xFF6A1B9Au, 0xFFEF6C00u, 0xFF00838Fu, 0xFF37474Fu};
    for (int i = 0; i < 6; ++i)
        pictures.emplace_back(i % 2 ? 120 : 80, i % 2 ? 80 : 120, colours[i]);
    for (const Pixels& picture : pictures)
        Set(view, picture.Descriptor(), -1);
    SendMessage(view, Ko::BVM_SELECT, 1, 0);
    qm::test::SendMouse(*CWnd::FromHandle(view), QEvent::MouseMove, CPoint(250, 150));
    const QImage image = Render(view, "kolib-bitmap-view.png");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(330, 220));
    EXPECT_TRUE(DestroyWindow(view));
    EXPECT_FALSE(IsWindow(view));
}

}  // namespace bitmap_view_test
