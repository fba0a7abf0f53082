// The recently-used list shown in a menu.
#include <gtest/gtest.h>

#include "platform/ui/menu.h"
#include "platform/ui/ui_application.h"
#include "utility/mru_list.h"

namespace mru_menu_test {

CString Upper(const CString& entry, DWORD_PTR user)
{
    CString text = entry;
    text.MakeUpper();
    CString numbered;
    numbered.Format("%d %s", static_cast<int>(user), text.GetString());
    return numbered;
}

class MRUMenus : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(menu.CreatePopupMenu());
        tracker.m_firstCommandId = 100;
        tracker.m_lastCommandId = 104;
    }
    void TearDown() override { qm::platform::ui::SetMenuChoiceHook(nullptr); }

    void AddEntries(int count)
    {
        for (int i = count; i >= 1; --i) {
            CString entry;
            entry.Format("entry%d", i);
            tracker.Add(entry);
        }
    }

    CString Text(int position) const
    {
        CString text;
        menu.GetMenuString(static_cast<UINT>(position), text, MF_BYPOSITION);
        return text;
    }

    CMenu menu;
    COSPMRUTracker tracker;
};

TEST_F(MRUMenus, EntriesFillTheIdentifierRange)
{
    AddEntries(7);
    tracker.BuildMenu(&menu, TRUE, 0);
    ASSERT_EQ(menu.GetMenuItemCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(menu.GetMenuItemID(i), 100u + static_cast<UINT>(i));
        EXPECT_EQ(Text(i), tracker.GetAt(i));
    }
    EXPECT_EQ(Text(0), "entry1");

    // Cleared first, at most three items.
    tracker.BuildMenu(&menu, TRUE, 3);
    EXPECT_EQ(menu.GetMenuItemCount(), 3);
    // Without clearing, the items are appended after the others.
    tracker.BuildMenu(&menu, FALSE, 2);
    EXPECT_EQ(menu.GetMenuItemCount(), 5);
    EXPECT_EQ(menu.GetMenuItemID(3), 100u);
}

TEST_F(MRUMenus, AnEmptyListShowsOneItemAndNoIdentifiersShowNothing)
{
    tracker.m_firstCommandId = 200;
    tracker.m_lastCommandId = 210;
    menu.AppendMenu(MF_STRING, 1, "Old");
    tracker.BuildMenu(&menu, TRUE, 0);
    ASSERT_EQ(menu.GetMenuItemCount(), 1);
    EXPECT_EQ(menu.GetMenuItemID(0), 200u);
    EXPECT_EQ(Text(0), "<No MRU Available>");

    AddEntries(2);
    tracker.m_lastCommandId = 0;
    tracker.BuildMenu(&menu, TRUE, 0);
    EXPECT_EQ(menu.GetMenuItemCount(), 0);
    tracker.BuildMenu(nullptr, TRUE, 0);
}

TEST_F(MRUMenus, FormattedItemsAreChosenFromARealPopup)
{
    AddEntries(3);
    tracker.BuildMenuFormatted(&menu, Upper, 7, TRUE, 0);
    ASSERT_EQ(menu.GetMenuItemCount(), 3);
    EXPECT_EQ(Text(1), "7 ENTRY2");
    // No formatter: the plain texts.
    tracker.BuildMenuFormatted(&menu, nullptr, 7, TRUE, 0);
    EXPECT_EQ(Text(1), "entry2");

    CString shown;
    qm::platform::ui::SetMenuChoiceHook([&](CMenu& popup) {
        popup.GetMenuString(2, shown, MF_BYPOSITION);
        return popup.GetMenuItemID(2);
    });
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, "", "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, &owner), 102);
    EXPECT_EQ(shown, "entry3");
}

}  // namespace mru_menu_test
