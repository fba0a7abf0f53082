#include "utility_ui/combo_helpers.h"

#include <gtest/gtest.h>

#include <QComboBox>

#include "platform/ui/combo_box.h"
#include "platform/ui/ui_application.h"

namespace combo_helpers_test {

class ComboHelpers : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(frame.CreateEx(0, "Frame", "Combos", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
        ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 150, 200), &frame, 100));
        texts.Add("Bitewing");
        texts.Add("panoramic");
        texts.Add("Periapical");
        texts.Add("Cephalometric");
    }
    CWnd frame;
    CComboBox combo;
    CStringArray texts;
};

TEST_F(ComboHelpers, FillingGivesEachTextItsIndexAsData)
{
    EXPECT_EQ(OSPComboAddString(&combo, "Occlusal", 77), 0);
    ASSERT_TRUE(OSPComboFillStrings(&combo, texts, FALSE));
    EXPECT_EQ(combo.GetCount(), 5);
    EXPECT_EQ(combo.GetItemData(0), 77u);
    EXPECT_EQ(combo.GetItemData(3), 2u);
    ASSERT_TRUE(OSPComboFillStrings(&combo, texts, TRUE));
    EXPECT_EQ(combo.GetCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(combo.GetItemData(i), static_cast<DWORD_PTR>(i));
}

TEST_F(ComboHelpers, SelectingByText)
{
    EXPECT_FALSE(OSPComboSelectString(&combo, "Bitewing", -1, TRUE, FALSE));  // empty list
    OSPComboFillStrings(&combo, texts, TRUE);
    // Exact matching counts case.
    EXPECT_FALSE(OSPComboSelectString(&combo, "Panoramic", -1, FALSE, TRUE));
    EXPECT_EQ(combo.GetCurSel(), -1);
    EXPECT_TRUE(OSPComboSelectString(&combo, "panoramic", -1, FALSE, TRUE));
    EXPECT_EQ(combo.GetCurSel(), 1);
    // Prefix matching ignores case and starts after the start index.
    EXPECT_TRUE(OSPComboSelectString(&combo, "PE", -1, FALSE, FALSE));
    EXPECT_EQ(combo.GetCurSel(), 2);
    EXPECT_TRUE(OSPComboSelectString(&combo, "b", 0, FALSE, FALSE));
    EXPECT_EQ(combo.GetCurSel(), 0);  // searched on from the start again
    // Nothing matches: the first item when asked.
    combo.SetCurSel(3);
    EXPECT_TRUE(OSPComboSelectString(&combo, "Xray", -1, TRUE, FALSE));
    EXPECT_EQ(combo.GetCurSel(), 0);
    EXPECT_FALSE(OSPComboSelectString(nullptr, "x", -1, TRUE, FALSE));
}

TEST_F(ComboHelpers, SelectedDataAndText)
{
    OSPComboFillStrings(&combo, texts, TRUE);
    EXPECT_EQ(OSPComboGetSelectedData(&combo, 99), 99u);
    EXPECT_STREQ(OSPComboGetSelectedText(&combo), "");
    EXPECT_TRUE(OSPComboSelectItemData(&combo, 3));
    EXPECT_EQ(OSPComboGetSelectedData(&combo, 99), 3u);
    EXPECT_STREQ(OSPComboGetSelectedText(&combo), "Cephalometric");
    EXPECT_FALSE(OSPComboSelectItemData(&combo, 42));
    EXPECT_EQ(OSPComboGetSelectedData(nullptr, 5), 5u);
    EXPECT_STREQ(OSPComboGetSelectedText(nullptr), "");
    EXPECT_EQ(OSPComboAddString(nullptr, "x", 0), -1);
}

TEST_F(ComboHelpers, DropHeightSetsTheVisibleItems)
{
    OSPComboFillStrings(&combo, texts, TRUE);
    OSPComboSetDropHeight(&combo, 3);
    auto* box = qobject_cast<QComboBox*>(combo.GetWidget());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->maxVisibleItems(), 3);
    OSPComboSetDropHeight(nullptr, 3);
}

}  // namespace combo_helpers_test
