// The list control's rows drawn with the pictures of real image lists, read
// back from the painted widget.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "background_test_support.h"
#include "platform/common_control_messages.h"
#include "platform/ui/gdi_qt.h"
#include "platform/ui/list_ctrl.h"
#include "utility_ui/image_list.h"
#include "utility_ui/list_control.h"

namespace list_pictures_test {

using namespace drawing_test;

constexpr COLORREF kMask = RGB(255, 0, 255);
const QRgb kRed = qRgb(220, 0, 0), kGreen = qRgb(0, 200, 0), kBlue = qRgb(0, 0, 230), kGold = qRgb(230, 180, 0);

// A list of size × size cells of the colours, each with a mask-coloured
// border of one pixel that must never show.
void MakeList(COSPImageList& list, int size, std::initializer_list<QRgb> colours)
{
    ASSERT_TRUE(list.Create(size, size, OSP_ILC_COLOR24 | OSP_ILC_MASK, 0, 4));
    QImage strip(size * static_cast<int>(colours.size()), size, QImage::Format_RGB32);
    strip.fill(Rgb(kMask));
    int cell = 0;
    for (QRgb colour : colours) {
        for (int y = 1; y < size - 1; ++y)
            for (int x = 1; x < size - 1; ++x)
                strip.setPixel(cell * size + x, y, colour);
        ++cell;
    }
    CBitmap bitmap;
    ASSERT_TRUE(qm::ui::CreateBitmapFromImage(bitmap, strip));
    ASSERT_GE(list.Add(&bitmap, kMask), 0);
}

class ListPictures : public ::testing::Test {
protected:
    void SetUp() override
    {
        top = MakeTopLevel(CRect(0, 0, 420, 260));
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 400, 240), top.get(), 10));
        list.InsertColumn(0, "Name", LVCFMT_LEFT, 150);
        list.InsertColumn(1, "Value", LVCFMT_LEFT, 150);
        top->ShowWindow(SW_SHOW);
    }

    QImage Painted() const { return list.GetWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // Pixels of the colour in the row between the columns' x range.
    int Count(const QImage& image, int row, int left, int right, QRgb colour) const
    {
        CRect r;
        if (!list.GetItemRect(row, &r))
            return -1;
        int n = 0;
        for (int y = std::max(0, int(r.top)); y < std::min(image.height(), int(r.bottom)); ++y)
            for (int x = std::max(0, left); x < std::min(image.width(), right); ++x)
                n += (image.pixel(x, y) & 0xFFFFFFu) == (colour & 0xFFFFFFu);
        return n;
    }
    int FirstColumnLeft() const
    {
        CRect r;
        list.GetItemRect(0, &r);
        return r.left;
    }

    std::unique_ptr<CWnd> top;
    CListCtrl list;
};

TEST_F(ListPictures, EachRowShowsItsSmallPictureInFrontOfItsText)
{
    COSPImageList small;
    MakeList(small, 16, {kRed, kGreen, kBlue});
    EXPECT_EQ(list.SetImageList(&small, LVSIL_SMALL), nullptr);
    EXPECT_EQ(list.GetImageList(LVSIL_SMALL), &small);
    struct Case {
        const char* text;
        int image;  // -2: not given (the first picture, as on Windows)
        QRgb shown;
    };
    const Case cases[] = {{"blue", 2, kBlue}, {"red", 0, kRed}, {"default", -2, kRed}, {"green", 1, kGreen},
                          {"none", -1, 0}, {"past the end", 7, 0}};
    for (const Case& c : cases) {
        const int row = c.image == -2 ? list.InsertItem(list.GetItemCount(), c.text)
                                      : list.InsertItem(list.GetItemCount(), c.text, c.image);
        list.SetItemText(row, 1, c.text);
    }
    // A selected row keeps its picture's own colours.
    list.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
    const QImage image = Painted();
    const int left = FirstColumnLeft();
    for (int row = 0; row < int(std::size(cases)); ++row) {
        SCOPED_TRACE(cases[row].text);
        CRect r;
        ASSERT_TRUE(list.GetItemRect(row, &r));
        EXPECT_GE(r.Height(), 16);
        for (QRgb colour : {kRed, kGreen, kBlue}) {
            const int inFront = Count(image, row, left, left + 40, colour);
            if (colour == cases[row].shown)
                EXPECT_EQ(inFront, 14 * 14);  // the whole cell but its masked border
            else
                EXPECT_EQ(inFront, 0);
            EXPECT_EQ(Count(image, row, left + 150, 400, colour), 0);  // subitems show none
        }
        EXPECT_EQ(Count(image, row, 0, 400, Rgb(kMask)), 0);
    }
    // The texts stand right of the picture's room, also in a row without one.
    LVITEM item{};
    item.mask = LVIF_IMAGE;
    item.iItem = 4;
    ASSERT_TRUE(list.GetItem(&item));
    EXPECT_EQ(item.iImage, -1);
}

TEST_F(ListPictures, SubitemsStateImagesAndLateImagesShow)
{
    COSPImageList small, state;
    MakeList(small, 16, {kRed});
    MakeList(state, 12, {kGold, kGreen});
    list.SetImageList(&small, LVSIL_SMALL);
    list.SetImageList(&state, LVSIL_STATE);
    list.InsertItem(0, "a", 0);
    list.InsertItem(1, "b", 0);
    list.SetItem(0, 1, LVIF_TEXT | LVIF_IMAGE, "with picture", 0, 0, 0, 0);
    list.SetItemState(1, INDEXTOSTATEIMAGEMASK(2), LVIS_STATEIMAGEMASK);
    EXPECT_EQ(list.GetItemState(1, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(2));
    const int left = FirstColumnLeft();

    // A subitem's picture needs LVS_EX_SUBITEMIMAGES.
    QImage image = Painted();
    EXPECT_EQ(Count(image, 0, left + 150, 400, kRed), 0);
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_SUBITEMIMAGES);
    image = Painted();
    EXPECT_EQ(Count(image, 0, left + 150, 400, kRed), 14 * 14);
    // The state picture (index 2: the state list's second image) stands in
    // front of the small one.
    EXPECT_EQ(Count(image, 1, left, left + 60, kGreen), 10 * 10);
    EXPECT_EQ(Count(image, 1, left, left + 60, kGold), 0);
    EXPECT_EQ(Count(image, 1, left, left + 60, kRed), 14 * 14);
    EXPECT_EQ(Count(image, 0, left, left + 60, kGreen), 0);

    // Images added to an attached list show at the next paint.
    COSPImageList more;
    MakeList(more, 16, {kBlue});
    CBitmap bitmap;
    QImage blue(16, 16, QImage::Format_RGB32);
    blue.fill(kBlue);
    ASSERT_TRUE(qm::ui::CreateBitmapFromImage(bitmap, blue));
    EXPECT_EQ(small.Add(&bitmap, kMask), 1);
    list.SetItem(0, 0, LVIF_IMAGE, nullptr, 1, 0, 0, 0);
    image = Painted();
    EXPECT_EQ(Count(image, 0, left, left + 40, kBlue), 16 * 16);

    // Detached, the rows show no picture.
    EXPECT_EQ(list.SetImageList(nullptr, LVSIL_SMALL), &small);
    EXPECT_EQ(list.SetImageList(nullptr, LVSIL_STATE), &state);
    EXPECT_EQ(list.SetImageList(&small, 7), nullptr);
    image = Painted();
    for (QRgb colour : {kRed, kBlue, kGreen})
        EXPECT_EQ(Count(image, 0, 0, 400, colour) + Count(image, 1, 0, 400, colour), 0);
}

TEST_F(ListPictures, LargePicturesMakeTallRowsAndTheMessagesCarryTheImage)
{
    COSPImageList large;
    MakeList(large, 32, {kGreen});
    list.SetImageList(&large, LVSIL_SMALL);
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = 0;
    item.iImage = 0;
    ASSERT_EQ(list.SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), 0);
    item.iImage = 5;
    EXPECT_TRUE(list.SendMessage(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    item.iImage = 0;
    EXPECT_TRUE(list.SendMessage(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(item.iImage, 5);
    item.iImage = 0;
    list.SendMessage(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    CRect r;
    ASSERT_TRUE(list.GetItemRect(0, &r));
    EXPECT_GE(r.Height(), 32);
    EXPECT_EQ(Count(Painted(), 0, FirstColumnLeft(), FirstColumnLeft() + 60, kGreen), 30 * 30);
    // The first column's automatic width makes room for the picture.
    list.SetItemText(0, 0, "x");
    list.SetColumnWidth(0, LVSCW_AUTOSIZE);
    EXPECT_GE(list.GetColumnWidth(0), 32);
}

TEST_F(ListPictures, ADragImageShowsTheRowsPictureAndText)
{
    COSPImageList small;
    MakeList(small, 16, {kRed, kBlue});
    list.SetImageList(&small, LVSIL_SMALL);
    list.InsertItem(0, "Step #1", 1);
    COSPImageList drag;
    ASSERT_TRUE(OSPListCreateDragImage(&list, 0, &drag));
    ASSERT_EQ(drag.GetImageCount(), 1);
    QImage picture;
    ASSERT_TRUE(drag.GetPicture(0, &picture));
    EXPECT_GT(picture.width(), 16 + 20);  // the text follows the picture
    int blue = 0, ink = 0, clear = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            blue += x < 16 && p == (kBlue | 0xFF000000u);
            ink += x > 18 && qAlpha(p) == 255 && qRed(p) < 100 && qBlue(p) < 100;
            clear += qAlpha(p) == 0;
        }
    EXPECT_EQ(blue, 14 * 14);
    EXPECT_GT(ink, 10);
    EXPECT_GT(clear, 0);
    // The hot spot is the pressed point of the row, kept inside the picture.
    CRect row;
    ASSERT_TRUE(list.GetItemRect(0, &row));
    POINT hot{};
    ASSERT_TRUE(OSPListCreateDragImage(&list, 0, &drag, POINT{row.left + 5, row.top + 3}, &hot));
    EXPECT_EQ(hot.x, 5);
    EXPECT_EQ(hot.y, 3);
    ASSERT_TRUE(OSPListCreateDragImage(&list, 0, &drag, POINT{row.right - 1, row.bottom + 40}, &hot));
    EXPECT_EQ(hot.x, picture.width() - 1);
    EXPECT_EQ(hot.y, picture.height() - 1);
    EXPECT_FALSE(OSPListCreateDragImage(&list, 1, &drag));
    EXPECT_FALSE(OSPListCreateDragImage(nullptr, 0, &drag));
}

TEST(ImageListIcons, AnIconIsAddedOverTheBackgroundOrWithItsTransparency)
{
    qm::platform::ui::EnsureApplication();
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    for (int y = 8; y < 24; ++y)
        for (int x = 8; x < 24; ++x)
            picture.setPixel(x, y, kBlue | 0xFF000000u);
    HICON icon = qm::ui::CreateIconFromImage(picture);
    ASSERT_NE(icon, nullptr);
    for (COLORREF background : {CLR_NONE, RGB(255, 255, 255)}) {
        COSPImageList list;
        ASSERT_TRUE(list.Create(32, 32, OSP_ILC_COLOR24, 0, 16));
        list.SetBkColor(background);
        EXPECT_EQ(list.Add(icon), 0);
        QImage cell;
        ASSERT_TRUE(list.GetPicture(0, &cell));
        EXPECT_EQ(cell.pixel(16, 16), kBlue | 0xFF000000u);
        EXPECT_EQ(cell.pixel(2, 2), background == CLR_NONE ? 0u : 0xFFFFFFFFu);
    }
    COSPImageList list;
    EXPECT_EQ(list.Add(icon), -1);  // not created
    ASSERT_TRUE(list.Create(32, 32, OSP_ILC_COLOR24, 0, 16));
    EXPECT_EQ(list.Add(static_cast<HICON>(nullptr)), -1);
    EXPECT_EQ(list.Add(icon), 0);
    EXPECT_EQ(list.Add(icon), 1);
    EXPECT_TRUE(list.Remove(0));
    EXPECT_FALSE(list.Remove(3));
    EXPECT_EQ(list.GetImageCount(), 1);
    ReleaseImageList(&list);
    EXPECT_EQ(list.GetImageCount(), 0);
    EXPECT_FALSE(list.IsCreated());
    DestroyIcon(icon);
}

}  // namespace list_pictures_test

namespace list_pictures_test {

TEST_F(ListPictures, AListDestroyedWhileAttachedShowsNothing)
{
    {
        COSPImageList small;
        MakeList(small, 16, {kRed});
        list.SetImageList(&small, LVSIL_SMALL);
        list.InsertItem(0, "row", 0);
        EXPECT_EQ(Count(Painted(), 0, 0, 400, kRed), 14 * 14);
    }
    EXPECT_EQ(list.GetImageList(LVSIL_SMALL), nullptr);
    EXPECT_EQ(Count(Painted(), 0, 0, 400, kRed), 0);
}

}  // namespace list_pictures_test
