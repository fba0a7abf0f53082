// The Interface category's pages against configuration files written by the
// layouts' own python writer: each control changed by a click or keys, OK,
// and the python reader finds exactly the expected fields changed against an
// untouched OK; Cancel changes nothing. QM_PREFERENCES_DOC_DIR=docs writes
// docs/preferences-interface.png with the real pages.
#include <gtest/gtest.h>

#include <QComboBox>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/ui/combo_box.h"
#include "preferences/page_registry.h"
#include "preferences/pages/pref_page_interface.h"
#include "preferences/pages/pref_page_interface_info_hidding.h"
#include "preferences/pages/pref_page_interface_misc.h"
#include "preferences/pages/pref_page_interface_multiple_image_display.h"
#include "preferences/pages/pref_page_interface_server_selections.h"
#include "preferences/pages/pref_page_interface_tooltip_info_popups.h"
#include "preferences/pages/pref_page_interface_viewing_and_capturing.h"
#include "preferences/pages/pref_page_interface_worklist_img_data_clearing.h"
#include "preferences/pages/pref_page_interface_worklist_img_query.h"
#include "preferences/preferences_dlg.h"
#include "page_files_fixture.h"
#include "preferences_test_support.h"
#include "testsupport/key_events.h"
#include "testsupport/peer_process.h"
#include "utility/id_masker.h"

namespace interface_pages_test {
namespace {

using namespace qm::test;
using InterfacePagesTest = PageFilesTest;

// Reads the controls of pages 134 and 13124 as the dialog opens and closes it by Cancel, so
// nothing is written. The expected places are the fixture's, and the table of rows further down
// relies on them: a row that chose the place already stored would change no field.
TEST_F(InterfacePagesTest, EveryPageShowsTheStoredValues)
{
    RunDialog([&](CPreferencesDlg& shown) {
        // Gives -2 for a control that is not a combo box, because GetCurSel itself gives -1 when
        // nothing is selected. A failed expectation then tells a wrong control from an empty
        // choice.
        auto choice = [&](int page, UINT id) {
            auto* box = dynamic_cast<CComboBox*>(&Item(shown, page, id));
            return box ? box->GetCurSel() : -2;
        };
        // A control of another class gives -1, which is no check state (0, 1 or 2), so it cannot
        // pass for an unticked box.
        auto check = [&](int page, UINT id) {
            auto* box = dynamic_cast<COCTRLPCheckBox*>(&Item(shown, page, id));
            return box ? box->GetCheck() : -1;
        };
        EXPECT_EQ(choice(134, CPrefPageInterface::IDC_WORKSTATION), 0);
        EXPECT_EQ(choice(134, CPrefPageInterface::IDC_WORKLIST_FOCUS), 2);
        EXPECT_EQ(choice(134, CPrefPageInterface::IDC_QUERY_FOCUS), 1);
        // Field 13 keeps the size's place: 1 is "8".
        EXPECT_EQ(choice(134, CPrefPageInterface::IDC_FONT_SIZE), 1);
        EXPECT_EQ(check(134, CPrefPageInterface::IDC_SHOW_KEYBOARDS), 1);
        EXPECT_EQ(choice(134, CPrefPageInterface::IDC_KEYBOARD_LANGUAGE), 3);
        EXPECT_EQ(choice(134, CPrefPageInterface::IDC_KEYBOARD_KIND), 0);  // field 11: 0 is the block keyboard
        // The kind can be chosen because the box for showing the keyboards was found ticked above;
        // the "keyboards off" row unticks it and finds the same control disabled.
        EXPECT_TRUE(Item(shown, 134, CPrefPageInterface::IDC_KEYBOARD_KIND).IsWindowEnabled());
        EXPECT_EQ(check(13124, CPrefPageInterface_TooltipInfoPopups::IDC_ALLOW_TOOLTIPS), 1);
        EXPECT_EQ(check(13124, CPrefPageInterface_TooltipInfoPopups::IDC_THUMBNAIL_POPUPS), 1);
        CString caption;
        Item(shown, 13124, CPrefPageInterface_TooltipInfoPopups::IDC_THUMBNAIL_POPUPS).GetWindowText(caption);
        EXPECT_STREQ(caption.GetString(), "Allow info pop-ups on image thumbnails*");  // kept in the shared file
        if (const char* folder = std::getenv("QM_PREFERENCES_DOC_DIR")) {
            // Pending layout and paint events are handled first so that the picture shows the
            // finished pages. The picture has to be taken before Cancel closes the window.
            QCoreApplication::processEvents();
            shown.GetWidget()->grab().save(QString::fromUtf8(folder) + "/preferences-interface.png");
        }
        ClickButton(shown.GetCancelButton());
    });
}

// One case of the table below: an action on the open dialog and what the files must differ by
// after OK.
struct Row {
    // Appended to the expectations, since the rows share one loop and a failure would not tell
    // which of them it was.
    const char* name;
    // Runs while the dialog is open and leaves it open; the loop presses OK afterwards. It may
    // also check the controls on the way.
    std::function<void(CPreferencesDlg&)> change;
    // Entries read "file field=new value", such as "computer 24=2". The whole set is compared, so
    // a field that changed unexpectedly fails the row just as a missing one does. An empty set
    // means that OK must change nothing.
    std::set<std::string> expected;
};

// Runs the rows one after another, each through a dialog of its own closed by OK, and restores
// both files and the loaded configuration in between. The rows are therefore independent of their
// order, and an expected set never includes what an earlier row did.
TEST_F(InterfacePagesTest, EachControlChangesExactlyItsField)
{
    using P = CPrefPageInterface;
    using T = CPrefPageInterface_TooltipInfoPopups;
    using M = CPrefPageInterface_Misc;
    using D = CPrefPageInterface_MultipleImageDisplay;
    using V = CPrefPageInterface_ViewingAndCapturing;
    using H = CPrefPageInterface_InfoHidding;
    using W = CPrefPageInterface_WorklistImgQuery;
    using C = CPrefPageInterface_WorklistImgDataClearing;
    using S = CPrefPageInterface_ServerSelections;
    // The index is the zero-based place in the list, which need not be the stored value: place 7
    // of the digit count is stored as 8. The inner lambda captures by value because it runs long
    // after the parameters of this one are gone.
    auto choose = [](int page, UINT id, int index) {
        return [=](CPreferencesDlg& shown) { ChooseByKeys(Item(shown, page, id), index); };
    };
    // A click toggles, so the expected value depends on the state in the fixture: tooltips start
    // ticked, as the first test shows, and the click stores 0.
    auto click = [](int page, UINT id) { return [=](CPreferencesDlg& shown) { ClickButton(Item(shown, page, id)); }; };
    const Row rows[] = {
        {"workstation", choose(134, P::IDC_WORKSTATION, 2), {"computer 24=2"}},
        {"worklist focus", choose(134, P::IDC_WORKLIST_FOCUS, 5), {"computer 101=5"}},
        {"query focus", choose(134, P::IDC_QUERY_FOCUS, 4), {"computer 102=4"}},
        // "10" is 100 tenths of a point; the file keeps its place, 2.
        {"font 10", choose(134, P::IDC_FONT_SIZE, 2), {"computer 13=2"}},
        // "20", the last place, is 200 tenths.
        {"font 20", choose(134, P::IDC_FONT_SIZE, 6), {"computer 13=6"}},
        {"keyboard language", choose(134, P::IDC_KEYBOARD_LANGUAGE, 15), {"computer 10=15"}},
        {"standard keyboard", choose(134, P::IDC_KEYBOARD_KIND, 1), {"computer 11=1"}},
        {"keyboard updates", click(134, P::IDC_KEYBOARD_UPDATES), {"computer 12=0"}},
        {"tooltips", click(13124, T::IDC_ALLOW_TOOLTIPS), {"computer 4=0"}},
        {"thumbnail pop-ups", click(13124, T::IDC_THUMBNAIL_POPUPS), {"shared 53=0"}},
        {"descriptive modality names", click(13089, M::IDC_DESCRIPTIVE_MODALITIES), {"shared 38=0"}},
        {"toolbar style", click(13089, M::IDC_TOOLBAR_STYLE), {"computer 115=0"}},
        {"patient information", click(13089, M::IDC_PATIENT_INFORMATION), {"computer 229=0"}},
        {"enhanced thumbnails", click(13089, M::IDC_ENHANCE_THUMBNAILS), {"computer 155=0"}},
        {"vertical toolbars", click(13089, M::IDC_VERTICAL_TOOLBARS), {"computer 164=1"}},
        {"horizontal image bar", click(13089, M::IDC_HORIZONTAL_IMAGE_BAR), {"computer 234=1"}},
        {"enhancements in the filter menu", click(13089, M::IDC_ENHANCEMENTS_IN_FILTER_MENU), {"computer 242=1"}},
        {"reversed bottom teeth", click(13089, M::IDC_REVERSE_BOTTOM_TEETH), {"computer 250=1"}},
        {"tile borders", click(13089, M::IDC_TILE_BORDERS), {"computer 253=0"}},
        {"floating views", choose(26047, D::IDC_FLOATING_VIEWS, 1), {"computer 190=1"}},
        {"image desktop", choose(26047, D::IDC_IMAGE_DESKTOP, 1), {"computer 193=1"}},
        // The viewing page saves after the multiple-image page: its mode stays.
        {"multiple-image mode under the viewing page's", choose(26047, D::IDC_DISPLAY_MODE, 2), {}},
        {"mixed-modality mode",
         [&](CPreferencesDlg& shown) {
             // The mode is asked from the page before OK, so that a choice the keys did not make
             // is told apart from one that was made but not saved.
             ChooseByKeys(Item(shown, 26021, V::IDC_DISPLAY_MODE), 3);
             EXPECT_EQ(dynamic_cast<V*>(shown.GetOptionsList().FindPage(26021))->GetSelectedMode(), 3);
         },
         {"computer 175=3"}},
        {"both pages' modes", [&](CPreferencesDlg& shown) {
             // Both lists write field 175. The two choices must differ, or the row could not tell
             // which page's mode was kept: 0 from page 26047 is replaced by 2 from page 26021.
             ChooseByKeys(Item(shown, 26047, D::IDC_DISPLAY_MODE), 0);
             ChooseByKeys(Item(shown, 26021, V::IDC_DISPLAY_MODE), 2);
         },
         {"computer 175=2"}},
        {"confirm leaving view", click(26021, V::IDC_CONFIRM_VIEW), {"computer 168=1"}},
        {"confirm leaving capture", click(26021, V::IDC_CONFIRM_CAPTURE), {"computer 167=1"}},
        {"direct sub-images", click(26021, V::IDC_DIRECT_SUB_IMAGES), {"computer 220=0"}},
        {"integrity checks", click(26021, V::IDC_INTEGRITY_CHECKS), {"computer 196=1"}},
        {"display mode changes", click(26021, V::IDC_ALLOW_MODE_CHANGES), {"computer 248=0"}},
        {"query warnings", click(13123, W::IDC_QUERY_WARNINGS), {"computer 79=1"}},
        {"query for orders", click(13123, W::IDC_QUERY_FOR_ORDERS), {"shared 37=1"}},
        {"worklist capture messages", click(13123, W::IDC_CAPTURE_MESSAGES), {"computer 120=0"}},
        {"storage and transfer", click(13123, W::IDC_STORAGE_TRANSFER), {"shared 80=1"}},
        {"advanced ID query", click(13123, W::IDC_ADVANCED_ID_QUERY), {"shared 162=1"}},
        {"local recent patients", choose(13123, W::IDC_MRU_SCOPE, 0), {"computer 209=0"}},
        {"clear results", click(13128, C::IDC_CLEAR_RESULTS), {"computer 108=1"}},
        {"clear query criteria", click(13128, C::IDC_CLEAR_QUERY_CRITERIA), {"shared 18=1"}},
        {"clear worklist criteria", click(13128, C::IDC_CLEAR_WORKLIST_CRITERIA), {"shared 19=0"}},
        {"server selection changes", click(13126, S::IDC_ALLOW_CHANGES), {"computer 77=0"}},
        {"global query servers", click(13126, S::IDC_GLOBAL_QUERY), {"shared 35=0"}},
        {"global worklist servers", click(13126, S::IDC_GLOBAL_WORKLIST), {"shared 26=0"}},
        {"global storage servers", click(13126, S::IDC_GLOBAL_STORAGE), {"shared 25=0"}},
        // Hiding off disables the count and the character; both are still saved.
        {"hiding off",
         [&](CPreferencesDlg& shown) {
             // The two controls must be disabled by the click itself, before OK. The expected set
             // then holds field 2 alone: had the disabled controls been saved as blank or default
             // values, fields 3 or 4 would show up in it.
             ClickButton(Item(shown, 13088, H::IDC_HIDE_IDS));
             EXPECT_FALSE(Item(shown, 13088, H::IDC_VISIBLE_DIGITS).IsWindowEnabled());
             EXPECT_FALSE(Item(shown, 13088, H::IDC_MASK_CHARACTER).IsWindowEnabled());
         },
         {"shared 2=0"}},
        // The digit count's place plus one.
        {"eight digits", choose(13088, H::IDC_VISIBLE_DIGITS, 7), {"shared 4=8"}},
        {"mask #", choose(13088, H::IDC_MASK_CHARACTER, 6), {"shared 3=35"}},
        {"mask !", choose(13088, H::IDC_MASK_CHARACTER, 8), {"shared 3=33"}},
        // Hidden keyboards disable their controls; their values are still saved.
        {"keyboards off",
         [&](CPreferencesDlg& shown) {
             // As with the hiding row, the dependent controls go grey at once, and fields 10, 11
             // and 12 must stay out of the changes although their controls are disabled when OK
             // saves.
             ClickButton(Item(shown, 134, P::IDC_SHOW_KEYBOARDS));
             EXPECT_FALSE(Item(shown, 134, P::IDC_KEYBOARD_LANGUAGE).IsWindowEnabled());
             EXPECT_FALSE(Item(shown, 134, P::IDC_KEYBOARD_KIND).IsWindowEnabled());
             EXPECT_FALSE(Item(shown, 134, P::IDC_KEYBOARD_UPDATES).IsWindowEnabled());
         },
         {"computer 96=0"}},
    };
    // The checks in this loop are EXPECTs, so a failing row still reaches the restoring steps and
    // the rows after it start from the fixture.
    for (const Row& row : rows) {
        const INT_PTR result = RunDialog([&](CPreferencesDlg& shown) {
            row.change(shown);
            ClickButton(shown.GetOkButton());
        });
        EXPECT_EQ(result, IDOK) << row.name;
        // Must come before the copies below, which overwrite the very files it examines.
        EXPECT_EQ(Changes(), row.expected) << row.name;
        // Back to the fixture for the next row.
        fs::copy_file(Baseline("computer"), root.computerFile, fs::copy_options::overwrite_existing);
        // Both files are restored whichever one the row was about, because a wrong change may have
        // landed in the other. Without overwrite_existing, copy_file fails on a target that
        // exists.
        fs::copy_file(Baseline("shared"), root.sharedFile, fs::copy_options::overwrite_existing);
        // Comes after both copies: the configuration in memory still holds the row's values, and
        // the next dialog would show them and save them again.
        Load();
    }
}

// The same two actions are rows of the table above, where OK turns them into "computer 13=6" and
// "computer 4=0". An empty set here therefore shows that Cancel dropped real changes.
TEST_F(InterfacePagesTest, CancelChangesNothing)
{
    const INT_PTR result = RunDialog([&](CPreferencesDlg& shown) {
        ChooseByKeys(Item(shown, 134, CPrefPageInterface::IDC_FONT_SIZE), 6);
        ClickButton(Item(shown, 13124, CPrefPageInterface_TooltipInfoPopups::IDC_ALLOW_TOOLTIPS));
        ClickButton(shown.GetCancelButton());
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(Changes(), std::set<std::string>{});
}

// Follows the two settings from the page through the saved file to the masker that the program
// asks for displayed ids.
TEST_F(InterfacePagesTest, HidingWithEightDigitsAndTheHashMasksTheNineCharacterIds)
{
    using H = CPrefPageInterface_InfoHidding;
    RunDialog([&](CPreferencesDlg& shown) {
        // Hiding is on in the fixture, so both lists can be used without ticking its box first.
        EXPECT_TRUE(Item(shown, 13088, H::IDC_MASK_CHARACTER).IsWindowEnabled());
        EXPECT_TRUE(Item(shown, 13088, H::IDC_VISIBLE_DIGITS).IsWindowEnabled());
        // Place 7 means eight visible digits, and place 6 of the other list is "#", code 35.
        ChooseByKeys(Item(shown, 13088, H::IDC_VISIBLE_DIGITS), 7);
        ChooseByKeys(Item(shown, 13088, H::IDC_MASK_CHARACTER), 6);
        ClickButton(shown.GetOkButton());
    });
    EXPECT_EQ(Changes(), (std::set<std::string>{"shared 3=35", "shared 4=8"}));
    // Copied into locals first, so the arguments keep the present folders whatever the call does
    // to the configuration's own fields.
    const CString database = theConfiguration.m_imageDatabaseFolder;
    const CString supplemental = theConfiguration.m_supplementalDatabaseFolder;
    theConfiguration.ApplyChanges(database, supplemental);
    const COSPIDMasker& masker = OSPGetIDMasker();
    // Eight of the nine digits stay visible, so one is masked, counted from the left. The dashes
    // are kept and not counted: if they were, this text of eleven characters would lose three.
    EXPECT_STREQ(masker.MaskID("123-45-6789").GetString(), "#23-45-6789");
    EXPECT_STREQ(masker.MaskID("123456789").GetString(), "#23456789");
    // Eight characters come back whole, and so does the ten-character id below, although eight
    // visible ones would leave two of it to mask.
    EXPECT_STREQ(masker.MaskID("12345678").GetString(), "12345678");
    EXPECT_STREQ(masker.MaskID("123456789A").GetString(), "123456789A");
    // The masker is shared by the whole process; left on, it would mask the ids in tests that run
    // later.
    OSPGetIDMasker().SetEnabled(FALSE);
}

// Two pages show the same stored mode but do not know the same values. The test follows what each
// of them shows for it and what an untouched OK then stores.
TEST_F(InterfacePagesTest, TheViewingPagesModeIsTheOneThatStays)
{
    // Stored 3 has no entry in the multiple-image list (-1), yet it survives because the viewing
    // page knows it. Stored 7 is known to neither: the viewing page falls back to 2, and OK stores
    // that 2. Stored 0 is known to both and stays.
    struct Case {
        int stored;
        int multipleShows;  // the multiple-image page's choice
        int viewingShows;   // the viewing page's mode
        int saved;
    } cases[] = {{3, -1, 3, 3}, {7, -1, 2, 2}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        // Set in the configuration directly, since a value such as 7 could not be chosen on a
        // page. As this precedes each dialog, the result of the case before does not matter.
        theConfiguration.Change([&](CProgramConfigurationFields& fields) { fields.m_retrievedImagesPageValue = c.stored; });
        RunDialog([&](CPreferencesDlg& shown) {
            auto* multiple = dynamic_cast<CComboBox*>(
                &Item(shown, 26047, CPrefPageInterface_MultipleImageDisplay::IDC_DISPLAY_MODE));
            ASSERT_NE(multiple, nullptr);
            EXPECT_EQ(multiple->GetCurSel(), c.multipleShows) << c.stored;
            auto* viewing = dynamic_cast<CPrefPageInterface_ViewingAndCapturing*>(
                shown.GetOptionsList().FindPage(26021));
            ASSERT_NE(viewing, nullptr);
            EXPECT_EQ(viewing->GetSelectedMode(), c.viewingShows) << c.stored;
            ClickButton(shown.GetOkButton());
        });
        EXPECT_EQ(theConfiguration.m_retrievedImagesPageValue, c.saved) << c.stored;
    }
}

// Scope 9 matches no entry, so the list opens with nothing selected. OK must not store that -1 or
// keep the 9: it stores 1, while 0 is the local scope of the table above.
TEST_F(InterfacePagesTest, ARecentPatientScopeWithoutAChoiceIsStoredAsGlobal)
{
    theConfiguration.Change([](CProgramConfigurationFields& fields) { fields.m_recentPatientScope = 9; });
    RunDialog([&](CPreferencesDlg& shown) {
        auto* scope = dynamic_cast<CComboBox*>(&Item(shown, 13123, CPrefPageInterface_WorklistImgQuery::IDC_MRU_SCOPE));
        ASSERT_NE(scope, nullptr);
        EXPECT_EQ(scope->GetCurSel(), -1);
        ClickButton(shown.GetOkButton());
    });
    EXPECT_EQ(theConfiguration.m_recentPatientScope, 1);
}

// Captions of settings kept in the shared file end in an asterisk. Pages 13124 and 13128 appear
// with one starred and one plain caption, which shows that the mark belongs to the control and not
// to its page.
TEST_F(InterfacePagesTest, SharedSettingsCarryTheirMark)
{
    struct Case {
        int page;
        UINT id;
        // Compared whole with the control's text, so any change of wording on the page has to be
        // repeated here.
        const char* caption;
    } cases[] = {
        {13124, CPrefPageInterface_TooltipInfoPopups::IDC_THUMBNAIL_POPUPS, "Allow info pop-ups on image thumbnails*"},
        {13124, CPrefPageInterface_TooltipInfoPopups::IDC_ALLOW_TOOLTIPS, "Allow tooltip display"},
        {13128, CPrefPageInterface_WorklistImgDataClearing::IDC_CLEAR_QUERY_CRITERIA,
         "Automatically clear image query search criteria (also clears previous query results)*"},
        {13128, CPrefPageInterface_WorklistImgDataClearing::IDC_CLEAR_RESULTS, "Automatically clear last query results"},
        {13126, CPrefPageInterface_ServerSelections::IDC_GLOBAL_WORKLIST, "Use global worlist server selections*"},
        {13089, CPrefPageInterface_Misc::IDC_DESCRIPTIVE_MODALITIES, "Use descriptive modality names*"},
    };
    RunDialog([&](CPreferencesDlg& shown) {
        for (const Case& c : cases) {
            CString caption;
            Item(shown, c.page, c.id).GetWindowText(caption);
            EXPECT_STREQ(caption.GetString(), c.caption);
        }
        ClickButton(shown.GetCancelButton());
    });
}

// The file stores a character code while the list works with places, so the two conversions must
// undo each other or a saved mask would be shown as a different one.
TEST(InterfaceMaskCharacters, CodesAndTheirPlacesInTheList)
{
    // In list order: x, X, hyphen, underscore, question mark, asterisk, #, tilde and exclamation
    // mark. The rows "mask #" and "mask !" rely on places 6 and 8 giving 35 and 33.
    const int codes[] = {120, 88, 45, 95, 63, 42, 35, 126, 33};
    for (int choice = 0; choice < 9; ++choice) {
        EXPECT_EQ(CPrefPageInterface_InfoHidding::MaskCharacterOfChoice(choice), codes[choice]);
        EXPECT_EQ(CPrefPageInterface_InfoHidding::ChoiceOfMaskCharacter(codes[choice]), choice);
    }
    // Without a selection, and for a code that is not in the list, both directions fall back to
    // the first entry, the small x at place 0.
    EXPECT_EQ(CPrefPageInterface_InfoHidding::MaskCharacterOfChoice(-1), 'x');
    EXPECT_EQ(CPrefPageInterface_InfoHidding::ChoiceOfMaskCharacter('A'), 0);
}

// Sizes are in tenths of a point. The two conversions are not exact opposites: a size between two
// entries is accepted and moved to a listed one.
TEST(InterfaceListFont, SizesAndTheirPlacesInTheList)
{
    // The steps are uneven, 140 being followed by 180, so a size cannot be calculated from its
    // place. No selection (-1) gives the largest size, 200, not the first entry as the mask list
    // does.
    struct Case {
        int choice, size;
    } cases[] = {{0, 0}, {1, 80}, {2, 100}, {3, 120}, {4, 140}, {5, 180}, {6, 200}, {-1, 200}};
    for (const Case& c : cases)
        EXPECT_EQ(CPrefPageInterface::ListFontSizeOfChoice(c.choice), c.size) << c.choice;
    // A size goes to the smallest entry that is not below it: 90 becomes 100 at place 2, and 101
    // becomes 120 at place 3. Zero and negative sizes go to place 0, and anything above 200 stays
    // at the last place, 6.
    struct Shown {
        // The members are in the reverse order of the table above: here the size comes first.
        int size, choice;
    } shown[] = {{0, 0}, {-5, 0}, {1, 1}, {80, 1}, {90, 2}, {100, 2}, {101, 3}, {140, 4}, {141, 5}, {180, 5},
                 {181, 6}, {400, 6}};
    for (const Shown& s : shown)
        EXPECT_EQ(CPrefPageInterface::ChoiceOfListFontSize(s.size), s.choice) << s.size;
}

}  // namespace
}  // namespace interface_pages_test
