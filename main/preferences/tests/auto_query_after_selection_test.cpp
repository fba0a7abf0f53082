// "Query - Automatically query after selection" and "Worklist - Automatically
// query after selection" as the operator meets them: left on or unticked on
// the Auto Match page, saved by OK and the configuration files read again;
// then a patient chosen from the auto-match pop-up of the query screen's and
// of the worklist screen's patient fields, by typing and keys. The host page
// is asked to run its query (the query page's message, the worklist page's
// worklist query) only when that screen's own option is on, also when the
// worklist screen shows the other patient IDs.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <filesystem>
#include <memory>
#include <string>

#include "configuration/program_configuration.h"
#include "controls/scrollable_options_list.h"
#include "databases/auto_match_dlg.h"
#include "databases/patients_database.h"
#include "databases/record_text.h"
#include "page_files_fixture.h"
#include "pages/field_list.h"
#include "pages/field_page_base.h"
#include "pages/field_page_patient_demographics.h"
#include "platform/ole_date_time.h"
#include "preferences/pages/pref_page_data_entry_auto_match.h"
#include "testsupport/event_loop.h"
#include "testsupport/key_events.h"
#include "testsupport/mouse_events.h"

namespace {

using namespace qm::test;
using Match = CPrefPageDataEntry_AutoMatch;

constexpr UINT kDataEntryCategory = 1050;

// The page that hosts a field list: counts what its pages ask of it.
class CountingHost : public CWnd {
public:
    int runQuery = 0;
    int runWorklistQuery = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == CFieldPage_BASE::kRunQueryMessage)
            ++runQuery;
        else if (message == CFieldPage_BASE::kRunWorklistQueryMessage)
            ++runWorklistQuery;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

void Settle()
{
    for (int i = 0; i < 8; ++i)
        QCoreApplication::processEvents();
}

class AutoQueryAfterSelection : public PageFilesTest {
protected:
    void SetUp() override
    {
        PageFilesTest::SetUp();
        const std::filesystem::path database = root.Root() / "Database";
        std::filesystem::create_directories(database);
        ASSERT_TRUE(thePatientsDatabase.OpenPath((database / CKRMDatabasePatients::kFileName).string().c_str()));
        _KRMPatientEntry stored{};
        KRMSetFieldText(stored.patientId, "P7788");
        KRMSetFieldText(stored.patientName, "ROE^RITA");
        KRMSetFieldText(stored.sex, "F");
        stored.birthDate = COleDateTime(1980, 3, 4, 0, 0, 0).m_dt;
        ASSERT_TRUE(thePatientsDatabase.AddPatient(&stored));
        ASSERT_TRUE(host.CreateEx(0, "", "Fields", WS_POPUP, CRect(0, 0, 700, 900), nullptr, 0));
        host.ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        list.reset();
        if (host.GetSafeHwnd())
            host.DestroyWindow();
        thePatientsDatabase.Close();
        PageFilesTest::TearDown();
    }
    // The Auto Match page with the given boxes clicked, saved, and the files
    // read again.
    void ClickOnTheAutoMatchPage(std::vector<UINT> boxes)
    {
        Reset();
        const INT_PTR result = RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kDataEntryCategory);
            for (UINT box : boxes)
                TickBox(Item(shown, Match::IDD, box));
            ClickButton(shown.GetOkButton());
        });
        ASSERT_EQ(result, IDOK);
        Load();
    }
    // The screen's patient fields, the ID typed until the pop-up offers the
    // stored patient, who is chosen by the keys.
    void ChooseTheMatch(bool query)
    {
        list.reset();
        list = std::make_unique<COCTRLPScrollableOptionsList>();
        ASSERT_TRUE(list->Create(0, 0, 660, 880, &host, 1000, WS_CHILD | WS_VISIBLE | WS_VSCROLL));
        if (query)
            FieldListInitQuery(list.get());
        else
            FieldListInitWorklist(list.get());
        Settle();
        auto* page = dynamic_cast<CFieldPage_PatientDemographics*>(FieldListFindPage(list.get(), kPatientDemographicsPage));
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->GetPopup(), nullptr);
        host.runQuery = host.runWorklistQuery = 0;
        page->GetIdEdit().SetFocus();
        page->GetIdEdit().SetWindowText("");
        TypeText(page->GetIdEdit().GetWidget(), "P77");
        ASSERT_TRUE(RunUntil([&] { return page->GetPopup()->IsWindowVisible(); }, 10000));
        PressKey(page->GetIdEdit(), VK_DOWN);
        PressKey(page->GetIdEdit(), VK_RETURN);
        ASSERT_TRUE(RunUntil([&] { return FieldListGetPatientID(list.get()) == "P7788"; }, 5000));
        Settle();
    }

    CountingHost host;
    std::unique_ptr<COCTRLPScrollableOptionsList> list;
};

TEST_F(AutoQueryAfterSelection, EachScreenQueriesAfterAChoiceByItsOwnOption)
{
    struct Case {
        const char* name;
        std::vector<UINT> clicked;
        int queryAsks, worklistAsks;
    } cases[] = {
        {"both left on", {}, 1, 1},
        {"the worklist's unticked", {Match::IDC_WORKLIST_AFTER_SELECTION}, 1, 0},
        {"the query's unticked", {Match::IDC_QUERY_AFTER_SELECTION}, 0, 1},
        {"both unticked", {Match::IDC_QUERY_AFTER_SELECTION, Match::IDC_WORKLIST_AFTER_SELECTION}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(ClickOnTheAutoMatchPage(c.clicked));
        ASSERT_NO_FATAL_FAILURE(ChooseTheMatch(true));
        EXPECT_EQ(host.runQuery, c.queryAsks);
        EXPECT_EQ(host.runWorklistQuery, 0);
        ASSERT_NO_FATAL_FAILURE(ChooseTheMatch(false));
        EXPECT_EQ(host.runWorklistQuery, c.worklistAsks);
        // The worklist screen never asks for the query page's query.
        EXPECT_EQ(host.runQuery, 0);
        // Showing "Other Patient IDs", the worklist screen's fields pop up
        // the query screen's matches, and are still the worklist's.
        theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_fieldPageMask |= 0x40; });
        ASSERT_NO_FATAL_FAILURE(ChooseTheMatch(false));
        EXPECT_EQ(host.runWorklistQuery, c.worklistAsks);
        EXPECT_EQ(host.runQuery, 0);
    }
}

}  // namespace
