// The five query and worklist pages of "Data Entry": the mandatory field
// lists, the two modality restriction pages with their refusal when
// "Selected modalities" has nothing ticked, and the two wildcard pages, each
// touching only its own four bits. Every control goes to exactly its field
// of the configuration files, read back by the layouts' python reader.
#include <gtest/gtest.h>

#include "controls/scrollable_options_list.h"
#include "page_files_fixture.h"
#include "pages/field_list.h"
#include "pages/field_page_modalities.h"
#include "preferences/pages/pref_page_query_misc.h"
#include "preferences/pages/pref_page_query_modality_restriction.h"
#include "preferences/pages/pref_page_worklist.h"
#include "preferences/pages/pref_page_worklist_misc.h"
#include "preferences/pages/pref_page_worklist_modality_restrictions.h"

namespace query_worklist_pages_test {
namespace {

using namespace qm::test;
using W = CPrefPageWorklist;
using R = CPrefPageWorklist_ModalityRestrictions;
using Q = CPrefPageQuery_ModalityRestriction;
using WM = CPrefPageWorklist_Misc;
using QM = CPrefPageQuery_Misc;

// Drives the preferences dialog through its controls, closes it with OK or Cancel, and compares
// what changed in the configuration files with an exact expected set. Entries in that set read as
// file, field number and value, such as "shared 23=256", so one stray write fails a test as surely
// as a missing one. Loops over several cases call Reset before each dialog run, which keeps a row
// from inheriting the previous row's changes. Further tests follow a saved option into a query
// field list, check which controls are enabled, and check how OK treats stored values that the
// pages cannot show.
constexpr UINT kDataEntryCategory = 1050;

class QueryWorklistPages : public PageFilesTest {};

// Ticked on the page, saved by OK and read again from the files, the "All
// Dental Modalities" option is an entry of the query's modality list.
TEST_F(QueryWorklistPages, TheAllDentalModalitiesOptionIsOfferedByTheQuerysModalityList)
{
    // The host window is the parent of the list made in each pass. Each list goes out of scope at
    // the end of its pass, so no child is left when the host is destroyed after the loop.
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, "", "Fields", WS_POPUP, CRect(0, 0, 700, 900), nullptr, 0));
    // Both states are run because the unticked pass proves that the entry comes from the option
    // and is not simply always there.
    for (const bool ticked : {false, true}) {
        SCOPED_TRACE(ticked);
        Reset();
        RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kDataEntryCategory);
            if (ticked)
                TickBox(Item(shown, Q::IDD, Q::IDC_ALL_DENTAL_OPTION));
            ClickButton(shown.GetOkButton());
        });
        Load();
        // Changed after Load, which would otherwise replace it, and before FieldListInitQuery,
        // which builds the pages the test then looks up.
        theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_queryEntryFields = 0x100; });
        COCTRLPScrollableOptionsList list;
        ASSERT_TRUE(list.Create(0, 0, 660, 880, &host, 1000, WS_CHILD | WS_VISIBLE | WS_VSCROLL));
        FieldListInitQuery(&list);
        auto* page = dynamic_cast<CFieldPage_Modality*>(FieldListFindPage(&list, kModalityPage));
        ASSERT_NE(page, nullptr);
        // FindString gives a negative index when nothing matches, so the comparison turns "found"
        // into a bool that must equal the ticked state.
        EXPECT_EQ(page->GetCombo().FindString(0, "All Dental Modalities") >= 0, ticked);
        // With a null modality set, the list reports the full set of dental codes only in the pass
        // where the option was ticked.
        FieldListSetModality(&list, nullptr);
        EXPECT_EQ(FieldListGetModality(&list) == kAllDentalModalityCodes, ticked);
    }
    host.DestroyWindow();
}

TEST_F(QueryWorklistPages, EachControlChangesExactlyItsField)
{
    // One user action and the full set of file entries it may change. The numbers are whole stored
    // values, not differences: the manual field mask starts at 1031, so unticking "Patient ID" (1)
    // gives 1030 and ticking "Species Breed" (4096) gives 5127. The four wildcard rows share field
    // 8, which starts at 136: adding 16 gives 152, removing 128 gives 8, adding 2 gives 138 and
    // adding 4 gives 140.
    struct Case {
        const char* name;
        std::function<void(CPreferencesDlg&)> act;
        std::set<std::string> changes;
    } cases[] = {
        {"study date mandatory in a worklist query",
         [](CPreferencesDlg& d) { Tick(Item(d, W::IDD, W::IDC_QUERY_FIELDS), "Study Date"); }, {"shared 23=256"}},
        {"patient ID no longer mandatory by hand",
         [](CPreferencesDlg& d) { Tick(Item(d, W::IDD, W::IDC_MANUAL_FIELDS), "Patient ID"); }, {"shared 24=1030"}},
        {"species breed mandatory by hand",
         [](CPreferencesDlg& d) { Tick(Item(d, W::IDD, W::IDC_MANUAL_FIELDS), "Species Breed"); },
         {"shared 24=5127"}},
        {"worklist offers all modalities",
         [](CPreferencesDlg& d) { ChooseByKeys(Item(d, R::IDD, R::IDC_RESTRICTION), 0); }, {"computer 110=0"}},
        {"worklist offers the capture plug-ins' modalities",
         [](CPreferencesDlg& d) { ChooseByKeys(Item(d, R::IDD, R::IDC_RESTRICTION), 3); }, {"computer 110=3"}},
        {"worklist offers the intra-oral modality",
         [](CPreferencesDlg& d) {
             ChooseByKeys(Item(d, R::IDD, R::IDC_RESTRICTION), 2);
             // The modality list is disabled in a fresh configuration, so this shows that choosing
             // row 2 enables it at once, without leaving the page.
             EXPECT_TRUE(Item(d, R::IDD, R::IDC_MODALITIES).IsWindowEnabled());
             Tick(Item(d, R::IDD, R::IDC_MODALITIES), "Intra-oral X-ray");
         },
         {"computer 110=2", "computer 113=['IO']"}},
        {"query offers dental modalities",
         [](CPreferencesDlg& d) { ChooseByKeys(Item(d, Q::IDD, Q::IDC_RESTRICTION), 1); }, {"computer 112=1"}},
        {"query offers two selected modalities",
         [](CPreferencesDlg& d) {
             ChooseByKeys(Item(d, Q::IDD, Q::IDC_RESTRICTION), 2);
             // Panoramic is ticked first, yet the file is expected to hold IO before PX: the
             // stored order does not follow the order of ticking.
             Tick(Item(d, Q::IDD, Q::IDC_MODALITIES), "Panoramic X-Ray");
             Tick(Item(d, Q::IDD, Q::IDC_MODALITIES), "Intra-oral X-ray");
         },
         {"computer 112=2", "computer 114=['IO', 'PX']"}},
        {"an all dental modalities choice",
         [](CPreferencesDlg& d) {
             TickBox(Item(d, Q::IDD, Q::IDC_ALL_DENTAL_OPTION));
             // The second box depends on the first and starts disabled, so the first must be
             // ticked before the second can be.
             EXPECT_TRUE(Item(d, Q::IDD, Q::IDC_ALL_DENTAL_DEFAULT).IsWindowEnabled());
             TickBox(Item(d, Q::IDD, Q::IDC_ALL_DENTAL_DEFAULT));
         },
         {"shared 182=1", "shared 183=1"}},
        {"worklist names wildcarded at the front",
         [](CPreferencesDlg& d) { TickBox(Item(d, WM::IDD, WM::IDC_NAME_FRONT)); }, {"shared 8=152"}},
        {"worklist IDs not wildcarded at the end",
         [](CPreferencesDlg& d) { TickBox(Item(d, WM::IDD, WM::IDC_ID_END)); }, {"shared 8=8"}},
        {"query names wildcarded at the end", [](CPreferencesDlg& d) { TickBox(Item(d, QM::IDD, QM::IDC_NAME_END)); },
         {"shared 8=138"}},
        {"query IDs wildcarded at the front", [](CPreferencesDlg& d) { TickBox(Item(d, QM::IDD, QM::IDC_ID_FRONT)); },
         {"shared 8=140"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        const INT_PTR result = RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kDataEntryCategory);
            c.act(shown);
            ClickButton(shown.GetOkButton());
        });
        EXPECT_EQ(result, IDOK);
        // A refusal would show a message box, so none may appear for these valid choices; if one
        // does, its text is printed with the failure.
        EXPECT_TRUE(root.boxes.empty()) << (root.boxes.empty() ? "" : root.boxes[0]);
        EXPECT_EQ(Changes(), c.changes);
    }
}

// A stored choice of -1 means that nothing has been chosen, which the pages show as an empty combo
// box. Pressing OK on untouched pages must leave it at -1 and write nothing, rather than save the
// first row as though it had been picked.
TEST_F(QueryWorklistPages, AFreshConfigurationShowsNoRestrictionAndDisabledLists)
{
    RunDialog([&](CPreferencesDlg& shown) {
        for (auto [page, id] : {std::pair{R::IDD, R::IDC_RESTRICTION}, std::pair{Q::IDD, Q::IDC_RESTRICTION}}) {
            CString text;
            Item(shown, page, id).GetWindowText(text);
            EXPECT_STREQ(text.GetString(), "");
            // The worklist page's control ID is used on both pages here, as is done with c.page in
            // the refusal test, so the two dialogs must keep the same number for this control.
            EXPECT_FALSE(Item(shown, page, R::IDC_MODALITIES).IsWindowEnabled());
        }
        EXPECT_FALSE(Item(shown, Q::IDD, Q::IDC_ALL_DENTAL_DEFAULT).IsWindowEnabled());
        ClickButton(shown.GetOkButton());
    });
    EXPECT_EQ(Changes(), (std::set<std::string>{}));
    EXPECT_EQ(theConfiguration.m_worklistModalityChoice, -1);
    EXPECT_EQ(theConfiguration.m_queryModalityChoice, -1);
}

TEST_F(QueryWorklistPages, SelectedModalitiesWithNoneTickedRefuseOkAndKeepWhatWasStored)
{
    // The page, the one message it must show, and the changes expected after each of the two
    // endings. The choice itself (2) appears in both sets, because it is stored even when OK is
    // refused and the dialog is then cancelled; the modality list appears only once a code has
    // been ticked.
    struct Case {
        UINT page;
        const char* box;
        std::set<std::string> afterCancel;
        std::set<std::string> afterOk;
    } cases[] = {
        {R::IDD, "No Worklist Modalities Selected: You must select one or more worklist modalities before continuing.",
         {"computer 110=2"}, {"computer 110=2", "computer 113=['PX']"}},
        {Q::IDD, "No Query Modalities Selected: You must select one or more query modalities before continuing.",
         {"computer 112=2"}, {"computer 112=2", "computer 114=['PX']"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        Reset();
        // Refused, then cancelled: the per-computer file holds what was stored before the refusal.
        INT_PTR result = RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kDataEntryCategory);
            ChooseByKeys(Item(shown, c.page, R::IDC_RESTRICTION), 2);
            ClickButton(shown.GetOkButton());
            // The refusal must leave the dialog open, otherwise the user could not correct the
            // choice and the Cancel below would have nothing to end.
            EXPECT_FALSE(shown.HasEnded());
            ClickButton(shown.GetCancelButton());
        });
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(root.boxes, std::vector<std::string>{c.box});
        EXPECT_EQ(Changes(), c.afterCancel);
        // Refused, then one ticked: the second OK stores that code.
        Reset();
        // Refusal and correction happen in one dialog run, which shows that a refused OK does not
        // block a later valid one.
        result = RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kDataEntryCategory);
            ChooseByKeys(Item(shown, c.page, R::IDC_RESTRICTION), 2);
            ClickButton(shown.GetOkButton());
            Tick(Item(shown, c.page, R::IDC_MODALITIES), "Panoramic X-Ray");
            ClickButton(shown.GetOkButton());
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(Changes(), c.afterOk);
    }
}

TEST_F(QueryWorklistPages, StoredValuesTheRowsDoNotOfferAreDroppedAndOthersKept)
{
    // Puts in values that the controls cannot produce, next to valid ones that must survive. In
    // the mask only bit 1 belongs to a row, so 0x4000 and bit 40 go and 1 remains; the query
    // choice 9 has no row and comes back as -1.
    theConfiguration.Change([](CProgramConfigurationFields& f) {
        f.m_worklistOptionMask = 0x4000 | 0x1 | (int64_t{1} << 40);  // bits no row offers
        f.m_worklistModalityChoice = 0;
        f.m_worklistModalities.RemoveAll();
        f.m_worklistModalities.Add("CR");
        f.m_queryModalityRestriction = 0;
        f.m_queryModalityRestrictionPage = 1;
        f.m_queryModalityChoice = 9;
    });
    // No category is brought up with Show and no control is touched, so the clean-up has to come
    // from OK alone.
    RunDialog([&](CPreferencesDlg& shown) {
        EXPECT_FALSE(Item(shown, Q::IDD, Q::IDC_ALL_DENTAL_DEFAULT).IsWindowEnabled());
        ClickButton(shown.GetOkButton());
    });
    // Read from the files, not from theConfiguration, so the checks cover what was really saved.
    const auto read = root.ReadBack();
    EXPECT_EQ(read->m_worklistOptionMask, 1);
    // "All modalities" keeps the earlier list; the disabled box keeps its tick.
    ASSERT_EQ(read->m_worklistModalities.GetSize(), 1);
    EXPECT_STREQ(read->m_worklistModalities[0].GetString(), "CR");
    EXPECT_EQ(read->m_queryModalityRestrictionPage, 1);
    EXPECT_EQ(read->m_queryModalityChoice, -1);
}

}  // namespace
}  // namespace query_worklist_pages_test
