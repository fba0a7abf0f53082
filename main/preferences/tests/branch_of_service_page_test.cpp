// The branch of service page over the military code tables: each check box
// changes its field, the default list follows the detailed and international
// choices keeping a default that is still offered, and the blank entry
// stores one blank.
#include <gtest/gtest.h>

#include <algorithm>

#include "dicom_adapters/patient_codes.h"
#include "page_files_fixture.h"
#include "preferences/pages/pref_page_interface_branch_of_service.h"

namespace branch_of_service_page_test {
namespace {

using namespace qm::test;
using BranchOfServicePageTest = PageFilesTest;
using P = CPrefPageInterface_BranchOfService;

// Each test runs the preferences dialog, clicks on the page, closes it with OK and compares the
// changed fields with an exact set. The expected branch names come from the program's own list
// builder through Branches, while Entries and IndexOf read what the combo box really offers, so no
// branch name is written into the tests. A saved run leaves its change in the shared file, so the
// baseline is copied back and loaded before the next run; without both steps the earlier change
// would count against the later one.
std::vector<std::string> Branches(BOOL detailed, BOOL international)
{
    CStringArray list;
    SetMilitaryBranchList(list, detailed, international);
    std::vector<std::string> branches;
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
        branches.push_back(list.GetAt(i).GetString());
    return branches;
}

// A widget that is no QComboBox gives an empty vector: the cast yields null and the loop tests the
// pointer before it asks for a count.
std::vector<std::string> Entries(CWnd& combo)
{
    auto* box = qobject_cast<QComboBox*>(combo.GetWidget());
    std::vector<std::string> entries;
    for (int i = 0; box && i < box->count(); ++i)
        entries.push_back(box->itemText(i).toStdString());
    return entries;
}

// A text that is not offered gives the number of entries, one past the last valid index, and not
// -1. With three entries a missing text gives 3.
int IndexOf(CWnd& combo, const std::string& text)
{
    const auto entries = Entries(combo);
    return static_cast<int>(std::find(entries.begin(), entries.end(), text) - entries.begin());
}

TEST_F(BranchOfServicePageTest, EachCheckBoxChangesItsField)
{
    struct Row {
        UINT id;
        const char* expected;
    } rows[] = {{P::IDC_ENABLE, "shared 118=0"},
                {P::IDC_INTERNATIONAL, "shared 120=1"},
                {P::IDC_DETAILED, "shared 121=0"},
                {P::IDC_REQUIRED, "shared 122=1"}};
    // A click flips the box, so a row expecting 0 starts ticked and one expecting 1 starts
    // unticked. One dialog per row keeps the flips apart.
    for (const Row& row : rows) {
        RunDialog([&](CPreferencesDlg& shown) {
            ClickButton(Item(shown, P::IDD, row.id));
            // Clicking this box turns the feature off, and the controls that depend on it must be
            // disabled at once, before OK.
            if (row.id == P::IDC_ENABLE) {
                EXPECT_FALSE(Item(shown, P::IDD, P::IDC_DEFAULT).IsWindowEnabled());
                EXPECT_FALSE(Item(shown, P::IDD, P::IDC_REQUIRED).IsWindowEnabled());
            }
            ClickButton(shown.GetOkButton());
        });
        // Comparing the whole set also fails when the click changes a second field.
        EXPECT_EQ(Changes(), (std::set<std::string>{row.expected})) << row.id;
        fs::copy_file(Baseline("shared"), root.sharedFile, fs::copy_options::overwrite_existing);
        Load();
    }
}

TEST_F(BranchOfServicePageTest, TheDefaultListFollowsTheChoicesAndKeepsWhatIsStillOffered)
{
    const auto detailed = Branches(TRUE, FALSE);
    const auto plain = Branches(FALSE, FALSE);
    ASSERT_FALSE(plain.empty());
    // The two cases need one branch that survives the switch to the plain list and one that does
    // not. The first of each is taken, and the assertions below stop the test if the tables offer
    // no such pair.
    std::string inBoth, detailedOnly;
    for (const auto& branch : detailed) {
        const bool shared = std::find(plain.begin(), plain.end(), branch) != plain.end();
        if (shared && inBoth.empty())
            inBoth = branch;
        if (!shared && detailedOnly.empty())
            detailedOnly = branch;
    }
    ASSERT_FALSE(inBoth.empty());
    ASSERT_FALSE(detailedOnly.empty());

    RunDialog([&](CPreferencesDlg& shown) {
        CWnd& combo = Item(shown, P::IDD, P::IDC_DEFAULT);
        // The detailed list and the blank entry; nothing chosen yet.
        EXPECT_EQ(Entries(combo).size(), detailed.size() + 1);
        EXPECT_EQ(IndexOf(combo, " "), 0);
        EXPECT_EQ(dynamic_cast<CComboBox&>(combo).GetCurSel(), -1);
        // The index is looked up in the combo box and not in the detailed list, because the blank
        // entry at 0 shifts each branch by one.
        ChooseByKeys(combo, IndexOf(combo, inBoth));
        ClickButton(Item(shown, P::IDD, P::IDC_DETAILED));
        EXPECT_EQ(Entries(combo).size(), plain.size() + 1);
        // The text is compared and not the index, since the same branch can sit at another
        // position in the plain list.
        CString text;
        combo.GetWindowText(text);
        EXPECT_STREQ(text.GetString(), inBoth.c_str());
        ClickButton(shown.GetOkButton());
    });
    EXPECT_EQ(Changes(), (std::set<std::string>{"shared 121=0", "shared 119=" + inBoth}));

    fs::copy_file(Baseline("shared"), root.sharedFile, fs::copy_options::overwrite_existing);
    Load();
    RunDialog([&](CPreferencesDlg& shown) {
        CWnd& combo = Item(shown, P::IDD, P::IDC_DEFAULT);
        ChooseByKeys(combo, IndexOf(combo, detailedOnly));
        ClickButton(Item(shown, P::IDD, P::IDC_DETAILED));
        // No longer offered: no default.
        EXPECT_EQ(dynamic_cast<CComboBox&>(combo).GetCurSel(), -1);
        ClickButton(shown.GetOkButton());
    });
    // Field 119 is absent because a lost default equals the baseline, where nothing was chosen.
    EXPECT_EQ(Changes(), (std::set<std::string>{"shared 121=0"}));

    fs::copy_file(Baseline("shared"), root.sharedFile, fs::copy_options::overwrite_existing);
    Load();
    RunDialog([&](CPreferencesDlg& shown) {
        CWnd& combo = Item(shown, P::IDD, P::IDC_DEFAULT);
        // The blank entry is reached from a real branch, so this covers clearing a default that
        // was already picked.
        ChooseByKeys(combo, 1);
        ChooseByKeys(combo, 0);
        ClickButton(shown.GetOkButton());
    });
    // The blank entry is a choice of its own: it stores one space, whereas no selection leaves
    // field 119 as it was.
    EXPECT_EQ(Changes(), (std::set<std::string>{"shared 119= "}));
}

}  // namespace
}  // namespace branch_of_service_page_test
