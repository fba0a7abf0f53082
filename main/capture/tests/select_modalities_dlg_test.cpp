// The modality choice by real clicks on its buttons.
#include <gtest/gtest.h>

#include <algorithm>

#include "../../databases/tests/login_test_support.h"
#include "capture/select_modalities_dlg.h"
#include "platform/ui/ui_application.h"

namespace select_modalities_dlg_test {
namespace {

using qm::capture::CSelectModalitiesDlg;

// Clicks the buttons of the modality dialog and compares the codes it gives back after DoModal.
// SetSelection fills the ticks beforehand, a DialogScript handler works the open dialog, and
// GetSelection is read once it has closed. Sorted puts the codes in a fixed order, so the tests do
// not depend on the order of the rows.
std::vector<std::string> Sorted(const CStringArray& codes)
{
    std::vector<std::string> out;
    for (INT_PTR i = 0; i < codes.GetSize(); ++i)
        out.emplace_back(codes[i].GetString());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(SelectModalitiesDlg, SelectDentalAfterSelectAllLeavesTheEightDentalCodes)
{
    qm::platform::ui::EnsureApplication();
    qm::test::DialogScript script;
    CSelectModalitiesDlg dialog;
    dialog.m_prompt = "Which modalities?";
    // Codes parted by a semicolon and a space are taken here, by a comma alone in the other test.
    // Two codes must give two ticks.
    dialog.SetSelection("MR; US");
    int rows = 0, tickedAtStart = 0;
    script.Add([&](CDialog&) {
        CListCtrl& list = dialog.GetList();
        rows = list.GetItemCount();
        for (int i = 0; i < rows; ++i)
            tickedAtStart += list.GetCheck(i) ? 1 : 0;
        qm::test::ClickWindow(dialog.GetButton(CSelectModalitiesDlg::IDC_SELECT_ALL));
        int all = 0;
        for (int i = 0; i < rows; ++i)
            all += list.GetCheck(i) ? 1 : 0;
        EXPECT_EQ(all, rows);
        // Every row is ticked at this point, MR and US included, so the dental button has to
        // untick rows as well as tick them.
        qm::test::ClickWindow(dialog.GetButton(CSelectModalitiesDlg::IDC_SELECT_DENTAL));
        qm::test::ClickWindow(dialog.GetButton(IDOK));
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // With eight rows or fewer, Select All and Select Dental could give the same result and the
    // test would prove nothing.
    EXPECT_GT(rows, 8);
    EXPECT_EQ(tickedAtStart, 2);
    CStringArray chosen;
    dialog.GetSelection(chosen);
    EXPECT_EQ(Sorted(chosen), (std::vector<std::string>{"CR", "CT", "DX", "ES", "IO", "OT", "PX", "XC"}));
}

TEST(SelectModalitiesDlg, ClearSelectionsThenCancelKeepsTheSelection)
{
    qm::platform::ui::EnsureApplication();
    qm::test::DialogScript script;
    CSelectModalitiesDlg dialog;
    dialog.SetSelection("IO,PX");
    script.Add([&](CDialog&) {
        qm::test::ClickWindow(dialog.GetButton(CSelectModalitiesDlg::IDC_CLEAR));
        // Proves that the ticks really were cleared before Cancel, so the selection kept
        // afterwards comes from the dialog's stored codes and not from the rows.
        for (int i = 0; i < dialog.GetList().GetItemCount(); ++i)
            EXPECT_FALSE(dialog.GetList().GetCheck(i));
        qm::test::ClickWindow(dialog.GetButton(IDCANCEL));
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    CStringArray kept;
    dialog.GetSelection(kept);
    EXPECT_EQ(Sorted(kept), (std::vector<std::string>{"IO", "PX"}));
}

}  // namespace
}  // namespace select_modalities_dlg_test
