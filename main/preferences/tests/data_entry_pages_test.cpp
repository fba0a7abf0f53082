// The data entry pages: each control goes to its own field of the right
// file, the combo boxes store by index or by item data with their defaults
// when nothing is chosen, the enabling rules follow at once, and a rule
// record edited in its dialog by clicks is stored at once.
// QM_PREFERENCES_DOC_DIR=docs writes docs/preferences-data-entry.png.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "page_files_fixture.h"
#include "preferences/pages/pref_page_data_entry.h"
#include "preferences/pages/pref_page_data_entry_auto_match.h"
#include "preferences/pages/pref_page_data_entry_auto_view_images.h"
#include "preferences/pages/pref_page_data_entry_command_line.h"
#include "preferences/pages/pref_page_data_entry_doctor_list.h"
#include "preferences/pages/pref_page_data_entry_patient_data_checking.h"
#include "shell/string_specification_dlg.h"
#include "utility/string_requirements.h"

namespace data_entry_pages_test {
namespace {

using namespace qm::test;
using Entry = CPrefPageDataEntry;
using Match = CPrefPageDataEntry_AutoMatch;
using View = CPrefPageDataEntry_AutoViewImages;
using Line = CPrefPageDataEntry_CommandLine;
using Doctors = CPrefPageDataEntry_DoctorList;
using Checking = CPrefPageDataEntry_PatientDataChecking;

// Drives the data entry pages by clicks and keys, then checks the fields that differ from the
// baseline after OK. A table of small actions covers the single controls; two further tests cover
// what the pages show for given stored values and the rules dialog opened from a page. Entries
// such as "shared 12=0" name the file, the field and its new value. Each run that saves must be
// followed by Reset before the next, since the comparison is with the baseline and not with the
// previous run.
constexpr UINT kDataEntryCategory = 1050;

using Act = std::function<void(CPreferencesDlg&)>;

// The helpers return actions instead of clicking, because the case table is built before any
// dialog exists. They capture their arguments by value, as the actions run long after the helper
// has returned.
class DataEntryPagesTest : public PageFilesTest {
protected:
    // The click flips the box whichever way it stands, so the same helper serves cases that expect
    // 0 and cases that expect 1.
    static Act Untick(int page, UINT id)
    {
        return [=](CPreferencesDlg& d) { TickBox(Item(d, page, id)); };
    }
    // The index is the row in the list, not the value stored for it.
    static Act Choose(int page, UINT id, int index)
    {
        return [=](CPreferencesDlg& d) { ChooseByKeysIn(Item(d, page, id), index); };
    }
};

TEST_F(DataEntryPagesTest, DataEntryPagesEachControlChangesExactlyItsField)
{
    // The character list starts at 2, so row 0 stores 2 and row 10 stores 12. The studies list
    // goes in steps of five from 5, so row 3 stores (3 + 1) * 5 = 20 and row 19 stores 100. The P
    // option stores the row itself.
    struct Case {
        const char* name;
        Act act;
        std::set<std::string> changes;
    } cases[] = {
        {"upper case names", Untick(Entry::IDD, Entry::IDC_UPPER_CASE_NAMES), {"shared 12=0"}},
        {"strip punctuation", Untick(Entry::IDD, Entry::IDC_STRIP_ID_PUNCTUATION), {"shared 13=0"}},
        {"restrict worklist ids", Untick(Entry::IDD, Entry::IDC_RESTRICT_WORKLIST_IDS), {"shared 14=1"}},
        {"restrict query ids", Untick(Entry::IDD, Entry::IDC_RESTRICT_QUERY_IDS), {"shared 47=1"}},
        {"scanned accession", Untick(Entry::IDD, Entry::IDC_AUTO_QUERY_ACCESSION), {"shared 59=1"}},
        {"patient conflicts", Untick(Checking::IDD, Checking::IDC_CHECK_CONFLICTS), {"shared 181=1"}},
        {"auto-match on 12 characters", Choose(Match::IDD, Match::IDC_CHARACTERS, 10), {"computer 124=12"}},
        {"auto-match on 2 characters", Choose(Match::IDD, Match::IDC_CHARACTERS, 0), {"computer 124=2"}},
        {"arrow keys", Untick(Match::IDD, Match::IDC_ARROW_KEYS), {"computer 123=0"}},
        {"query ids", Untick(Match::IDD, Match::IDC_QUERY_IDS), {"shared 5=0"}},
        {"query last names", Untick(Match::IDD, Match::IDC_QUERY_LAST_NAMES), {"shared 6=0"}},
        {"query first names", Untick(Match::IDD, Match::IDC_QUERY_FIRST_NAMES), {"shared 39=0"}},
        {"query after selection", Untick(Match::IDD, Match::IDC_QUERY_AFTER_SELECTION), {"shared 7=0"}},
        {"worklist ids", Untick(Match::IDD, Match::IDC_WORKLIST_IDS), {"shared 42=0"}},
        {"worklist last names", Untick(Match::IDD, Match::IDC_WORKLIST_LAST_NAMES), {"shared 43=0"}},
        {"worklist first names", Untick(Match::IDD, Match::IDC_WORKLIST_FIRST_NAMES), {"shared 45=0"}},
        {"worklist after selection", Untick(Match::IDD, Match::IDC_WORKLIST_AFTER_SELECTION), {"shared 44=0"}},
        {"custom doctor names", Untick(Doctors::IDD, Doctors::IDC_CUSTOM_NAMES), {"shared 58=0"}},
        {"single match", Untick(View::IDD, View::IDC_SINGLE_MATCH), {"computer 205=1"}},
        {"multiple match warning", Untick(View::IDD, View::IDC_MULTIPLE_MATCH_WARNING), {"computer 207=0"}},
        {"20 studies", Choose(View::IDD, View::IDC_STUDIES, 3), {"computer 206=20"}},
        {"100 studies", Choose(View::IDD, View::IDC_STUDIES, 19), {"computer 206=100"}},
        {"prevent on capture", Untick(Line::IDD, Line::IDC_PREVENT_ON_CAPTURE), {"computer 222=1"}},
        {"prevent on view", Untick(Line::IDD, Line::IDC_PREVENT_ON_VIEW), {"computer 223=1"}},
        {"override code, enabled by prevent",
         [](CPreferencesDlg& d) {
             // The override box is disabled until a prevent box is ticked, so the order of the two
             // clicks matters, and both fields appear in the expected changes.
             TickBox(Item(d, Line::IDD, Line::IDC_PREVENT_ON_VIEW));
             TickBox(Item(d, Line::IDD, Line::IDC_OVERRIDE_NEEDS_CODE));
         },
         {"computer 223=1", "computer 219=0"}},
        {"bridged worklist query", Untick(Line::IDD, Line::IDC_BRIDGED_WORKLIST_QUERY), {"computer 187=1"}},
        {"bridged image query", Untick(Line::IDD, Line::IDC_BRIDGED_IMAGE_QUERY), {"computer 191=1"}},
        {"primary id precedence", Untick(Line::IDD, Line::IDC_PRIMARY_ID_PRECEDENCE), {"shared 130=0"}},
        {"query patient id only", Untick(Line::IDD, Line::IDC_QUERY_PATIENT_ID_ONLY), {"shared 165=1"}},
        {"P option: view images", Choose(Line::IDD, Line::IDC_P_OPTION, 0), {"computer 116=0"}},
        {"P option: capture images", Choose(Line::IDD, Line::IDC_P_OPTION, 1), {"computer 116=1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case saved its change with OK; without a fresh start it would appear in
        // this case's set as well.
        Reset();
        const INT_PTR result = RunDialog([&](CPreferencesDlg& shown) {
            // The category has to be shown before the action runs, because its pages are made when
            // it is first shown.
            Show(shown, kDataEntryCategory);
            c.act(shown);
            ClickButton(shown.GetOkButton());
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_TRUE(root.boxes.empty()) << (root.boxes.empty() ? "" : root.boxes[0]);
        // An exact match, so a control that also wrote a neighbouring field would fail its case.
        EXPECT_EQ(Changes(), c.changes);
    }
}

// Sets values the pages must show, one of which no list entry matches, and then saves to see what
// is stored for each.
TEST_F(DataEntryPagesTest, DataEntryPagesShowTheStoreAndStoreTheirDefaultsWhenNothingIsChosen)
{
    theConfiguration.Change([](CProgramConfigurationFields& fields) {
        fields.m_autoMatchCharacterCount = 3;
        // Not a multiple of 5: no item has it.
        fields.m_autoDisplayStudyCutoff = 12;
        fields.m_requireOverrideCode = 0;
    });
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kDataEntryCategory);
        auto& characters = static_cast<CComboBox&>(Item(shown, Match::IDD, Match::IDC_CHARACTERS));
        // One entry for each count from 2 to 12, which makes 11; the stored 3 is therefore the
        // second entry.
        EXPECT_EQ(characters.GetCount(), 11);
        CString text;
        characters.GetLBText(characters.GetCurSel(), text);
        EXPECT_STREQ(text, "Auto-match on 3 characters");
        auto& studies = static_cast<CComboBox&>(Item(shown, View::IDD, View::IDC_STUDIES));
        EXPECT_EQ(studies.GetCount(), 20);
        // The stored 12 lies between the entries for 10 and 15, so nothing is selected, and OK has
        // to fall back to a default.
        EXPECT_EQ(studies.GetCurSel(), -1);
        studies.GetLBText(0, text);
        EXPECT_STREQ(text, "5 Studies");
        // The last entry carries its number as item data: 20 entries in steps of five end at 100.
        EXPECT_EQ(studies.GetItemData(19), 100u);
        // Neither prevent box: the override box is disabled, yet saved.
        CWnd& override = Item(shown, Line::IDD, Line::IDC_OVERRIDE_NEEDS_CODE);
        EXPECT_FALSE(override.IsWindowEnabled());
        // Ticked and then unticked, the box ends where it began, so it adds nothing to the changes
        // while showing the enabling rule in both directions.
        TickBox(Item(shown, Line::IDD, Line::IDC_PREVENT_ON_CAPTURE));
        EXPECT_TRUE(override.IsWindowEnabled());
        TickBox(Item(shown, Line::IDD, Line::IDC_PREVENT_ON_CAPTURE));
        EXPECT_FALSE(override.IsWindowEnabled());
        // The rule controls follow their boxes.
        EXPECT_FALSE(Item(shown, Entry::IDD, Entry::IDC_EDIT_WORKLIST_RULES).IsWindowEnabled());
        EXPECT_FALSE(Item(shown, Entry::IDD, Entry::IDC_WORKLIST_RULES).IsWindowEnabled());
        // This box stays ticked and accounts for "shared 14=1" below. The query button checked
        // afterwards stays disabled, because it follows its own box and not this one.
        TickBox(Item(shown, Entry::IDD, Entry::IDC_RESTRICT_WORKLIST_IDS));
        EXPECT_TRUE(Item(shown, Entry::IDD, Entry::IDC_EDIT_WORKLIST_RULES).IsWindowEnabled());
        EXPECT_TRUE(Item(shown, Entry::IDD, Entry::IDC_WORKLIST_RULES).IsWindowEnabled());
        EXPECT_FALSE(Item(shown, Entry::IDD, Entry::IDC_EDIT_QUERY_RULES).IsWindowEnabled());
        // The picture is written only when the variable is set. Pending events are handled first
        // so that the page is drawn in its present state.
        if (const char* folder = std::getenv("QM_PREFERENCES_DOC_DIR")) {
            QCoreApplication::processEvents();
            shown.GetWidget()->grab().save(QString::fromUtf8(folder) + "/preferences-data-entry.png");
        }
        ClickButton(shown.GetOkButton());
    });
    EXPECT_TRUE(root.boxes.empty());
    // The disabled override box kept 0; 12 studies, nothing chosen: 10 (as
    // the baseline has, so no change is seen against it).
    EXPECT_EQ(Changes(), (std::set<std::string>{"computer 219=0", "shared 14=1"}));
    // The set above cannot tell a stored 10 from a field that was never changed, as the baseline
    // holds 10 too. The value was 12 when the dialog opened, so reading 10 back shows that the
    // default replaced it.
    EXPECT_EQ(root.ReadBack()->m_autoDisplayStudyCutoff, 10);
}

// The rules dialog driven by clicks while it is shown from the page.
void EditRulesInTheDialog(bool cancel)
{
    // Must be called before the click that opens the dialog: that click blocks until the dialog
    // closes, and the queued function runs from the event loop in between. The flag is captured by
    // value because this function has returned by then.
    QTimer::singleShot(0, [cancel] {
        auto* rules = RunningDialog<CStringSpecificationDlg>();
        ASSERT_NE(rules, nullptr);
        EXPECT_STREQ(rules->m_description, "ID Number String Specification And Restrictions");
        ChooseByKeysIn(rules->GetLengthRule(), 1);
        Retype(rules->GetLength(), "6");
        // Both boxes are flipped, not set. The second, accepted run therefore reaches the expected
        // record only if the cancelled run before it left nothing behind.
        TickBox(rules->GetCheckBox(CStringSpecificationDlg::IDC_SPACES));
        TickBox(rules->GetCheckBox(CStringSpecificationDlg::IDC_BLANK));
        ClickButton(cancel ? rules->GetCancelButton() : rules->GetOkButton());
    });
}

// Runs the same steps for the worklist rules and the query rules: cancel once, accept once, then
// compare the live record, the label and the saved file.
TEST_F(DataEntryPagesTest, DataEntryRulesEditedByClicksAreStoredAtOnceAndTheLabelDescribesThem)
{
    // The record python builds for "at least 6 characters: letters, digits,
    // punctuation", no custom set.
    const auto built = RunCommand({"python3", "-c",
                                   "import struct; print(struct.pack('<iIii128s', 1, 6, 0x0F, 0, b'').hex())"});
    ASSERT_EQ(built.exitCode, 0);
    // Cuts off the line end that print adds, which would otherwise spoil the comparison with the
    // stored field.
    const std::string record = built.output.substr(0, built.output.find('\n'));
    for (UINT button : {Entry::IDC_EDIT_WORKLIST_RULES, Entry::IDC_EDIT_QUERY_RULES}) {
        const bool worklist = button == Entry::IDC_EDIT_WORKLIST_RULES;
        SCOPED_TRACE(worklist ? "worklist" : "query");
        Reset();
        // A copy, because the dialog writes into the configuration itself and a reference would
        // change along with it.
        const tagOSPStringRequirements before =
            worklist ? theConfiguration.m_worklistIdRequirements : theConfiguration.m_queryIdRequirements;
        RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kDataEntryCategory);
            // The edit button is disabled until its restriction box is ticked, so this click has
            // to come first.
            TickBox(Item(shown, Entry::IDD, worklist ? Entry::IDC_RESTRICT_WORKLIST_IDS : Entry::IDC_RESTRICT_QUERY_IDS));
            // Cancelled: nothing changes.
            EditRulesInTheDialog(true);
            ClickButton(Item(shown, Entry::IDD, button));
            // A reference on purpose: the checks after the second edit read the same record again
            // and must see the new values.
            const tagOSPStringRequirements& stored =
                worklist ? theConfiguration.m_worklistIdRequirements : theConfiguration.m_queryIdRequirements;
            // Comparing the raw bytes covers the whole record, including parts that the dialog
            // steps do not touch.
            EXPECT_EQ(std::memcmp(&stored, &before, sizeof(before)), 0);
            EditRulesInTheDialog(false);
            ClickButton(Item(shown, Entry::IDD, button));
            // In the store before OK, and described in the label.
            EXPECT_EQ(stored.lengthRule, 1);
            EXPECT_EQ(stored.length, 6u);
            CString label;
            static_cast<COCTRLPColorStatic&>(
                Item(shown, Entry::IDD, worklist ? Entry::IDC_WORKLIST_RULES : Entry::IDC_QUERY_RULES))
                .GetText(label);
            // The expected text is made from the stored record, so the label must have been
            // refreshed after the edit. The next check rules out that both are merely empty.
            EXPECT_STREQ(label, OSPDescribeStringRequirements(&stored, "\n"));
            EXPECT_FALSE(label.IsEmpty());
            ClickButton(shown.GetOkButton());
        });
        EXPECT_TRUE(root.boxes.empty());
        // Two fields change, the restriction box and its own rule record. The exact set also shows
        // that editing one rule leaves the other rule's record alone.
        if (worklist)
            EXPECT_EQ(Changes(), (std::set<std::string>{"shared 14=1", "shared 15=" + record}));
        else
            EXPECT_EQ(Changes(), (std::set<std::string>{"shared 47=1", "shared 48=" + record}));
    }
}

}  // namespace
}  // namespace data_entry_pages_test
