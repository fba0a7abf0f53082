/*
 * Loads a small German dictionary, translates a window or menu in place and reads every text back.
 * The fixture fills one window with controls whose texts are partly in the dictionary, partly not,
 * and partly data that must stay as it is. The translator is shared by the whole program: set-up
 * loads the language into it and tear-down resets it. Further tests cover the state without a
 * language and menus with nested entries.
 */
#include "utility_ui/window_translation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/list_box.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/menu.h"
#include "platform/ui/static_ctrl.h"
#include "platform/ui/tab_ctrl.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "testsupport/isolated_folders.h"
#include "utility/translator.h"

namespace window_translation_test {

// A dialog-like window with one control of each kind the translation knows.
class WindowTranslation : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        const auto path = folder / "deutsch.txt";
        // The temporary stream closes at the end of this statement, so the file is complete on
        // disk before it is loaded. The doubled backslashes write a backslash and a t into the
        // file, while the menu text uses a real tab; the loader has to turn one into the other.
        std::ofstream(path, std::ios::binary) << "Deutsch\n"
                                                 "\"Settings\" = \"Einstellungen\"\n"
                                                 "\"Open\" = \"Oeffnen\"\n"
                                                 "\"Cancel\" = \"Abbrechen\"\n"
                                                 "\"First\" = \"Erste\"\n"
                                                 "\"Name\" = \"Name (de)\"\n"
                                                 "\"File\" = \"Datei\"\n"
                                                 "\"Save\\tCtrl+S\" = \"Speichern\\tStrg+S\"\n";
        ASSERT_TRUE(OSPGetTranslator().LoadLanguageFile(path.string().c_str()));

        ASSERT_TRUE(dialog.CreateEx(0, "QmDialog", "Settings", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300),
                                    nullptr, 0));
        ASSERT_TRUE(button.Create("Open", WS_CHILD | WS_VISIBLE, CRect(5, 5, 80, 25), &dialog, 1));
        ASSERT_TRUE(label.Create("Cancel", WS_CHILD | WS_VISIBLE, CRect(5, 30, 80, 50), &dialog, 2));
        ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(5, 55, 150, 200), &dialog, 3));
        // AddString returns the new index, which ties the data to its item. The distinct values 7,
        // 9 and 11 reveal an item that loses or swaps its data during translation.
        combo.SetItemData(combo.AddString("First"), 7);
        combo.SetItemData(combo.AddString("Open"), 9);
        // Has no dictionary entry, so it must come through unchanged.
        combo.SetItemData(combo.AddString("Unknown"), 11);
        // Selects "Open", so that the test can check that the selection survives the change of the
        // item texts.
        combo.SetCurSel(1);
        ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, CRect(160, 5, 390, 100), &dialog, 4));
        tabs.InsertItem(0, "Name");
        tabs.InsertItem(1, "Open");
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(160, 110, 390, 200), &dialog, 5));
        list.InsertColumn(0, "Name");
        list.InsertColumn(1, "Other");
        list.InsertItem(0, "Open");
        ASSERT_TRUE(listBox.Create(WS_CHILD | WS_VISIBLE, CRect(5, 210, 150, 290), &dialog, 6));
        listBox.AddString("Open");
    }
    void TearDown() override
    {
        dialog.DestroyWindow();
        // Without this the German texts would stay loaded for later tests in the same process.
        OSPGetTranslator().Reset();
    }
    static CString Text(CWnd& window)
    {
        CString text;
        window.GetWindowText(text);
        return text;
    }

    qm::test::TempFolder folder;
    CWnd dialog;
    CButton button;
    CStatic label;
    CComboBox combo;
    CTabCtrl tabs;
    CListCtrl list;
    CListBox listBox;
};

TEST_F(WindowTranslation, CaptionsLabelsItemsTabsAndHeadingsAreTranslatedButDataIsNot)
{
    OSPTranslateWindow(&dialog);
    EXPECT_STREQ(Text(dialog), "Einstellungen");
    EXPECT_STREQ(Text(button), "Oeffnen");
    EXPECT_STREQ(Text(label), "Abbrechen");

    ASSERT_EQ(combo.GetCount(), 3);
    // Expected order equals the order of insertion: replacing the texts must neither move items
    // nor drop the untranslated one.
    const char* items[] = {"Erste", "Oeffnen", "Unknown"};
    const DWORD_PTR data[] = {7, 9, 11};
    for (int i = 0; i < 3; ++i) {
        CString text;
        combo.GetLBText(i, text);
        EXPECT_STREQ(text, items[i]);
        EXPECT_EQ(combo.GetItemData(i), data[i]);
    }
    EXPECT_EQ(combo.GetCurSel(), 1);

    EXPECT_STREQ(tabs.GetItemText(0), "Name (de)");
    EXPECT_STREQ(tabs.GetItemText(1), "Oeffnen");
    // GetColumn copies the heading into a buffer the caller provides, so its address and size have
    // to be set beforehand. The same buffer is reused for the second column.
    char heading[64] = {};
    LVCOLUMN column{};
    column.mask = LVCF_TEXT;
    column.pszText = heading;
    column.cchTextMax = sizeof heading;
    ASSERT_TRUE(list.GetColumn(0, &column));
    EXPECT_STREQ(heading, "Name (de)");
    ASSERT_TRUE(list.GetColumn(1, &column));
    EXPECT_STREQ(heading, "Other");
    // Only columns 0 and 1 were inserted, so translating must not have added another.
    EXPECT_FALSE(list.GetColumn(2, &column));

    EXPECT_STREQ(list.GetItemText(0, 0), "Open");  // items are data
    CString entry;
    // List box entries count as data too, unlike combo box items: "Open" stays although the
    // dictionary has it.
    listBox.GetText(0, entry);
    EXPECT_STREQ(entry, "Open");
}

TEST_F(WindowTranslation, NothingChangesWithoutATranslation)
{
    // Drops the language loaded by the set-up, so the same controls now find no translations.
    OSPGetTranslator().Reset();
    OSPTranslateWindow(&dialog);
    // The cast picks the window overload, since a bare nullptr would fit the menu overload as
    // well. A null window is accepted and does nothing.
    OSPTranslateWindow(static_cast<CWnd*>(nullptr));
    EXPECT_STREQ(Text(dialog), "Settings");
    EXPECT_STREQ(Text(button), "Open");
    EXPECT_STREQ(tabs.GetItemText(0), "Name");
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, 100, "Open");
    // The result is FALSE when no entry was changed.
    EXPECT_FALSE(OSPTranslateMenu(menu, TRUE));
    CString text;
    menu.GetMenuString(0, text, MF_BYPOSITION);
    EXPECT_STREQ(text, "Open");
}

TEST_F(WindowTranslation, MenusKeepTheirTabsStatesAndSubmenus)
{
    CMenu bar;
    ASSERT_TRUE(bar.CreateMenu());
    CMenu file;
    ASSERT_TRUE(file.CreatePopupMenu());
    // The dictionary key covers the whole entry including the tab and shortcut, so both halves are
    // replaced together: "Ctrl+S" becomes "Strg+S".
    file.AppendMenu(MF_STRING | MF_CHECKED, 100, "Save\tCtrl+S");
    file.AppendMenu(MF_SEPARATOR);
    file.AppendMenu(MF_STRING | MF_GRAYED, 101, "Open");
    // Detach hands the popup's handle over to the bar. If file kept it, its destructor would
    // destroy a menu the bar still uses.
    bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(file.Detach()), "File");

    OSPTranslateWindow(&bar);
    CString text;
    bar.GetMenuString(0, text, MF_BYPOSITION);
    EXPECT_STREQ(text, "Datei");
    // The popup is reached through the bar, because file no longer holds it after Detach.
    // Translating the bar has to descend into it.
    CMenu* sub = bar.GetSubMenu(0);
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(sub->GetMenuItemCount(), 3);
    sub->GetMenuString(0, text, MF_BYPOSITION);
    EXPECT_STREQ(text, "Speichern\tStrg+S");
    // Commands are dispatched by identifier, so a new text must leave it at 100; the check mark
    // and the grayed state must survive as well.
    EXPECT_EQ(sub->GetMenuItemID(0), 100u);
    EXPECT_TRUE(sub->GetMenuState(0, MF_BYPOSITION) & MF_CHECKED);
    sub->GetMenuString(2, text, MF_BYPOSITION);
    EXPECT_STREQ(text, "Oeffnen");
    EXPECT_TRUE(sub->GetMenuState(2, MF_BYPOSITION) & MF_GRAYED);
    EXPECT_EQ(sub->GetMenuItemID(1), 0u);  // the separator stays
}

}  // namespace window_translation_test
