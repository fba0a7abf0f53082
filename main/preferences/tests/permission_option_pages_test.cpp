// The permission option pages: each guarded operation's row goes to its own
// shared field, the rows are sorted by their text whatever the order of the
// table, and the unsaved tick is what the other pages are told.
// QM_PREFERENCES_DOC_DIR=docs writes docs/preferences-permissions.png.
#include <gtest/gtest.h>

#include <algorithm>

#include "page_files_fixture.h"
#include "preferences/pages/pref_page_permissions_other.h"
#include "preferences/pages/pref_page_requires_permissions.h"

namespace permission_option_pages_test {
namespace {

using namespace qm::test;
using P = CPrefPageRequiresPermissions;
using F = CProgramConfigurationFields;

// The number given to Show for the category in which both tested pages are found.
constexpr UINT kPermissionsCategory = 1055;

// Gives the row texts in the order shown, which is what the sorting check needs. If the window is
// not backed by a tree, the loop condition is false at once and the list is empty.
std::vector<std::string> RowTexts(CWnd& list)
{
    auto* tree = qobject_cast<QTreeWidget*>(list.GetWidget());
    std::vector<std::string> texts;
    for (int i = 0; tree && i < tree->topLevelItemCount(); ++i)
        texts.push_back(tree->topLevelItem(i)->text(0).toStdString());
    return texts;
}

// A row is found by its full text, asterisk included, so a reworded row fails here. As the rows
// are sorted for display, a position in the list says nothing about the field behind it; this test
// fixes the pairing.
TEST_F(PageFilesTest, PermissionOptionsEachRowChangesExactlyItsSharedField)
{
    struct Case {
        const char* row;
        const char* change;
    } cases[] = {
        {"Data correction*", "shared 41=1"},
        {"Image type changes (primary, ghosted, retake)*", "shared 115=1"},
        {"Report generator*", "shared 62=1"},
        {"Image deletion*", "shared 71=1"},
        {"Calibration management*", "shared 73=1"},
        {"Image saving*", "shared 75=1"},
        {"Modifying the doctor list*", "shared 77=1"},
        {"Importing images*", "shared 79=1"},
        {"Exporting/Copying images*", "shared 112=1"},
        {"Printing images*", "shared 113=1"},
        {"Allow manual data entry when requiring bridged patient information*", "shared 85=1"},
        {"Viewing/Querying images*", "shared 116=1"},
        {"Capturing images*", "shared 117=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Reset();
        const INT_PTR result = RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kPermissionsCategory);
            Tick(Item(shown, P::IDD, P::IDC_OPTIONS), c.row);
            ClickButton(shown.GetOkButton());
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_TRUE(root.boxes.empty());
        // A set of exactly one change fails both when the tick went to another field and when OK
        // stored a second one.
        EXPECT_EQ(Changes(), std::set<std::string>{c.change});
    }
    // The other page's one box.
    Reset();
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kPermissionsCategory);
        TickBox(Item(shown, CPrefPagePermissionsOther::IDD, CPrefPagePermissionsOther::IDC_AUTHENTICATE_BEFORE_CAPTURE));
        ClickButton(shown.GetOkButton());
    });
    EXPECT_EQ(Changes(), std::set<std::string>{"shared 131=1"});
    // Reads the stored configuration again and finds the value under its member name, which ties
    // the number 131 to that field.
    EXPECT_EQ(root.ReadBack()->m_authenticateBeforeEachCapture, 1);
}

TEST_F(PageFilesTest, PermissionOptionsRowsAreSortedShowTheStoreAndTellTheUnsavedTick)
{
    // Two fields are set before the page opens, one from the middle of the list and one near its
    // start. If states and rows were matched before sorting, the ticks would land on other rows.
    theConfiguration.Change([](F& fields) {
        fields.m_imageDeletionNeedsPermission = 1;
        fields.m_capturingNeedsPermission = 1;
    });
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kPermissionsCategory);
        CWnd& list = Item(shown, P::IDD, P::IDC_OPTIONS);
        const std::vector<std::string> texts = RowTexts(list);
        // The 13 rows are those of the cases in the test above. A new guarded operation needs a
        // row there and a new count here.
        EXPECT_EQ(texts.size(), 13u);
        // The order is that of std::string, byte by byte, so capitals would come before small
        // letters. The texts all begin with a capital.
        EXPECT_TRUE(std::is_sorted(texts.begin(), texts.end())) << texts.front();
        EXPECT_EQ(texts.front(), "Allow manual data entry when requiring bridged patient information*");
        EXPECT_EQ(texts.back(), "Viewing/Querying images*");
        auto* tree = qobject_cast<QTreeWidget*>(list.GetWidget());
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            const std::string text = tree->topLevelItem(i)->text(0).toStdString();
            const bool on = text == "Image deletion*" || text == "Capturing images*";
            EXPECT_EQ(tree->topLevelItem(i)->checkState(0) == Qt::Checked, on) << text;
        }
        if (const char* folder = std::getenv("QM_PREFERENCES_DOC_DIR")) {
            QCoreApplication::processEvents();
            shown.GetWidget()->grab().save(QString::fromUtf8(folder) + "/preferences-permissions.png");
        }
        auto* page = dynamic_cast<P*>(shown.GetOptionsList().FindPage(P::IDD));
        ASSERT_NE(page, nullptr);
        // The page is asked by pointer to member, so the caller needs neither the row nor its
        // text.
        EXPECT_FALSE(page->GetOptionState(&F::m_dataCorrectionNeedsPermission));
        // Ticking toggles, and the two rows start differently: data correction goes from off to
        // on, capturing from on to off. Both directions must be told before saving.
        Tick(list, "Data correction*");
        Tick(list, "Capturing images*");
        // Unsaved, yet the page tells it; the store still has the old values.
        EXPECT_TRUE(page->GetOptionState(&F::m_dataCorrectionNeedsPermission));
        EXPECT_FALSE(page->GetOptionState(&F::m_capturingNeedsPermission));
        EXPECT_EQ(theConfiguration.m_dataCorrectionNeedsPermission, 0);
        ClickButton(shown.GetCancelButton());
    });
    // After Cancel the toggles are gone and the store still has the two values set at the start.
    EXPECT_TRUE(Changes().empty());
}

}  // namespace
}  // namespace permission_option_pages_test
