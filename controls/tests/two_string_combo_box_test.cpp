/*
 * Drives a real owner-drawn combo box on a popup parent and checks its item records, 64-bit item
 * values, text search, column width, item heights, drawing and sorted insertion. The fixture
 * supplies the parent and creates the combos at a chosen width; they are local to the test bodies,
 * so they are gone before TearDown destroys the parent. Several tests read members such as
 * firstText, firstColumnWidth and firstFont directly, so changing those changes the expectations
 * here. Drawing goes to an in-memory image whose pixels are then counted.
 */
#include "controls/two_string_combo_box.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>

#include <string>

#include "platform/ui/dc.h"
#include "platform/ui/gdi_sys_colors.h"
#include "tooth_chart_test_support.h"
#include "utility_ui/text_measure.h"

namespace two_string_combo_box_test {

class TwoStringCombo : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(parent.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    }
    void TearDown() override { parent.DestroyWindow(); }
    void Make(COCTRLP2StringComboBox& combo, int width, DWORD extra = 0)
    {
        // The right edge is 10 + width, so the window is exactly width pixels wide, which the
        // expected column limit of (width - 10) / 2 relies on.
        ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | extra, CRect(10, 10, 10 + width, 40),
                                 &parent, 50));
    }
    int FirstWidth(COCTRLP2StringComboBox& combo, const char* text)
    {
        // The fonts must exist before firstFont is read; measuring with the combo's own font keeps
        // the expected widths independent of the installed fonts.
        combo.BuildFonts();
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        return OSPGetTextWidth(&dc, combo.firstFont.get(), text);
    }
    CWnd parent;
};

TEST_F(TwoStringCombo, KeepsTextsCutAtTheFieldSizesAndValuesWhole)
{
    COCTRLP2StringComboBox combo;
    Make(combo, 300);
    EXPECT_TRUE(combo.GetStyle() & CBS_OWNERDRAWVARIABLE);
    const std::string longFirst(200, 'a');
    std::string accented(126, 'b');
    accented += "\xC3\xA9\xC3\xA9";  // é é: the first no longer fits whole at byte 127
    ASSERT_EQ(combo.AddItem(longFirst.c_str(), "second"), 0);
    ASSERT_EQ(combo.AddItem(accented.c_str(), std::string(300, 'c').c_str()), 1);
    ASSERT_EQ(combo.AddItemText("no line feed"), 2);
    // Only the first line feed splits the text: later ones stay in the second part, and a text
    // without one goes wholly into the first.
    ASSERT_EQ(combo.AddItemText("top\nbottom\nmore"), 3);

    EXPECT_EQ(std::string(combo.RecordOf(0)->firstText), std::string(127, 'a'));
    EXPECT_EQ(std::string(combo.RecordOf(1)->firstText), std::string(126, 'b'));
    EXPECT_EQ(std::strlen(combo.RecordOf(1)->secondText), 255u);
    EXPECT_EQ(std::string(combo.RecordOf(2)->secondText), "");
    EXPECT_EQ(std::string(combo.RecordOf(3)->firstText), "top");
    EXPECT_EQ(std::string(combo.RecordOf(3)->secondText), "bottom\nmore");

    // The low half is passed before the high half, so 0x89ABCDEF, 0x01234567 reads back as
    // 0x0123456789ABCDEF.
    EXPECT_EQ(combo.SetItemData64(2, 0x89ABCDEF, 0x01234567), 2);
    EXPECT_EQ(combo.GetItemData64(2), 0x0123456789ABCDEFull);
    EXPECT_EQ(combo.SetItemData64(9, 1, 1), CB_ERR);
    EXPECT_EQ(combo.GetItemData64(9), COCTRLP2StringComboBox::kNoValue);
    EXPECT_EQ(combo.GetItemData64(0), 0u);

    EXPECT_EQ(combo.GetSelectedItemData64(7, 0), 7u);  // nothing selected
    combo.SelectItemData64(0x89ABCDEF, 0x01234567);
    EXPECT_EQ(combo.GetCurSel(), 2);
    EXPECT_EQ(combo.GetSelectedItemData64(7, 0), 0x0123456789ABCDEFull);
    // Without a match the selection falls back to item 0 instead of being cleared.
    combo.SelectItemData64(5, 5);  // no item has it
    EXPECT_EQ(combo.GetCurSel(), 0);
    // A value with all 64 bits set counts as no value, so the selected item yields the caller's
    // fallback: low 3 and high 4.
    combo.SetItemData64(0, 0xFFFFFFFF, 0xFFFFFFFF);
    EXPECT_EQ(combo.GetSelectedItemData64(3, 4), 0x0000000400000003ull);

    EXPECT_EQ(combo.FindString(-5, "top"), 3);
    EXPECT_EQ(combo.FindString(0, "TOP"), -1);  // case counts
    EXPECT_EQ(combo.SelectString(0, "no line feed"), 2);
    EXPECT_EQ(combo.GetSelectedText(), CString("no line feed"));
    EXPECT_TRUE(combo.IsSelectedText("no line feed"));
    EXPECT_FALSE(combo.IsSelectedText(""));
    CString text;
    EXPECT_EQ(combo.GetItemText(7, text), -1);
    EXPECT_TRUE(text.IsEmpty());
    combo.SetCurSel(-1);
    EXPECT_TRUE(combo.IsSelectedText(nullptr));
}

TEST_F(TwoStringCombo, TheFirstColumnFitsTheWidestFirstTextUpToHalfTheBox)
{
    const char* texts[] = {"Id", "Patient name here", "Study"};
    for (const int width : {300, 150}) {
        COCTRLP2StringComboBox combo;
        Make(combo, width);
        int widest = 0;
        for (const char* text : texts) {
            combo.AddItem(text, "value");
            widest = std::max(widest, FirstWidth(combo, text));
        }
        // Ten pixels are added to the widest text, and the limit is 145 for the 300-pixel box and
        // 70 for the 150-pixel one.
        const int expected = std::min(widest + 10, (width - 10) / 2);
        EXPECT_EQ(combo.firstColumnWidth, expected) << width;
        // While frozen the width ignores the much wider new text; unfreezing measures again and
        // runs into the half-box limit.
        combo.FreezeColumnWidth(TRUE);
        combo.AddItem("A first text far wider than all the others", "x");
        EXPECT_EQ(combo.firstColumnWidth, expected);
        combo.FreezeColumnWidth(FALSE);
        EXPECT_EQ(combo.firstColumnWidth, (width - 10) / 2);
        combo.DestroyWindow();
    }
    // The 300-pixel box is not the limit for a narrow text, the 150-pixel one is.
    COCTRLP2StringComboBox probe;
    // These two bounds prove that the loop above met both cases: the widest text plus 10 lies
    // between 70 and 145, so only the narrow box cuts it.
    Make(probe, 300);
    ASSERT_LT(FirstWidth(probe, "Patient name here") + 10, 145);
    ASSERT_GT(FirstWidth(probe, "Patient name here") + 10, 70);
}

TEST_F(TwoStringCombo, ItemHeightsFollowTheLayout)
{
    COCTRLP2StringComboBox combo;
    Make(combo, 300);
    combo.AddItem("first", "second");
    const int sideBySide = combo.GetItemHeight(0);
    EXPECT_GT(sideBySide, 8);
    combo.SetStacked(TRUE);
    // The height stored for the existing item is refreshed by this call after the layout changes;
    // it is then compared with the side-by-side height.
    combo.UpdateItemHeight(0);
    const int stackedHeight = combo.GetItemHeight(0);
    EXPECT_GT(stackedHeight, sideBySide + 4);  // two lines, spacing 4 and 2 more
    MEASUREITEMSTRUCT none{};
    combo.MeasureItem(&none);  // null data: nothing
    EXPECT_EQ(none.itemHeight, 0u);
}

TEST_F(TwoStringCombo, DrawsTheTwoTextsInTheirColoursAndTheSelectionHighlighted)
{
    COCTRLP2StringComboBox combo;
    Make(combo, 300);
    combo.SetFirstColor(RGB(255, 0, 0));
    combo.SetSecondColor(RGB(0, 0, 255));
    combo.AddItem("WWWW", "MMMM");
    tagOCTRLP2StringItem* record = combo.RecordOf(0);
    // Calls DrawItem directly with a device context over the image, so no screen painting is
    // involved. The image is detached before it is returned, so the context no longer refers to
    // it.
    const auto paint = [&](UINT state) {
        QImage image(300, 24, QImage::Format_RGB32);
        image.fill(Qt::white);
        CDC dc;
        dc.AttachImage(&image);
        DRAWITEMSTRUCT item{ODT_COMBOBOX, 50, 0, ODA_DRAWENTIRE, state, combo.GetSafeHwnd(), dc.GetSafeHdc(),
                            RECT{0, 0, 300, 24}, reinterpret_cast<ULONG_PTR>(record)};
        combo.DrawItem(&item);
        dc.DetachImage();
        return image;
    };
    // Counts exact colour matches only, so blended pixels at the edges of letters are left out.
    const auto count = [](const QImage& image, QColor colour, int x0, int x1) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = x0; x < x1; ++x)
                n += QColor(image.pixel(x, y)) == colour ? 1 : 0;
        return n;
    };
    const QImage plain = paint(0);
    // The first column starts 5 pixels in, so its right edge is 5 plus the column width.
    const int column = 5 + combo.firstColumnWidth;
    EXPECT_GT(count(plain, QColor(255, 0, 0), 0, column), 0);      // first text in the first column
    EXPECT_EQ(count(plain, QColor(0, 0, 255), 0, column), 0);
    EXPECT_GT(count(plain, QColor(0, 0, 255), 200, 300), 0);       // second text right-aligned
    const QImage chosen = paint(ODS_SELECTED);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    // Pixel 1,1 lies in the corner, left of where the first column begins, so it shows the fill
    // and not a letter.
    EXPECT_EQ(QColor(chosen.pixel(1, 1)), QColor(GetRValue(highlight), GetGValue(highlight), GetBValue(highlight)));
    EXPECT_EQ(count(chosen, QColor(255, 0, 0), 0, 300), 0);
}

TEST_F(TwoStringCombo, SortedListsPlaceNewItemsByTheirFirstTextAndFreeEveryRecord)
{
    // Held by pointer so that the test can destroy the control itself while the parent window
    // still exists.
    auto combo = std::make_unique<COCTRLP2StringComboBox>();
    Make(*combo, 300, CBS_SORT);
    for (const char* text : {"pear", "apple", "quince", "banana"})
        combo->AddItem(text, "");
    CString text;
    std::string order;
    for (int i = 0; i < combo->GetCount(); ++i) {
        combo->GetItemText(i, text);
        order += text.str() + " ";
    }
    EXPECT_EQ(order, "apple banana pear quince ");
    combo->ResetContent();
    EXPECT_EQ(combo->GetCount(), 0);
    combo->AddItem("kept until the end", "");
    combo.reset();  // its record goes through DeleteItem before the class is gone
}

TEST(RandomInRange, BothBoundsAndBetween)
{
    // Equal bounds are a valid range of one value, although their difference is 0.
    EXPECT_EQ(OCTRLPRandomInRange(3, 3), 3u);
    for (int i = 0; i < 200; ++i) {
        const UINT value = OCTRLPRandomInRange(10, 20);
        EXPECT_GE(value, 10u);
        EXPECT_LE(value, 20u);
    }
}

}  // namespace two_string_combo_box_test
