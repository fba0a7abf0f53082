// The query field pages on the query page, by typing and clicks: the birth
// date checks, the focus order of the patient fields, the enable rule, the
// rebuild check, and the data sources page whose ticks are the program's
// data-source selection.
#include <gtest/gtest.h>

#include "capture/worklist_server_list.h"
#include "databases/auto_match_dlg.h"
#include "databases/record_text.h"
#include "dicom_adapters/patient_codes.h"
#include "pages/field_page_servers_to_query.h"
#include "pages/page_worklist.h"
#include "pages/keyboard_area.h"
#include "pages/query_page_settings.h"
#include "platform/ole_date_time.h"
#include "query_page_fixture.h"

namespace qm::test {
namespace {

// Exercises the field pages through the real dialog: the tests type, click and press keys, then
// read the outcome through the FieldList functions, the controls or the saved selections. The
// fixture supplies the dialog and records message boxes, while settings are changed in the shared
// configuration. Such a change reaches the pages only when they are built, activated or explicitly
// refreshed, so the order of change, activation and settling matters. A rebuild can replace the
// page objects, which is why pages are looked up again after one.
class QueryFieldPagesTest : public QueryPageFixture {};

TEST_F(QueryFieldPagesTest, BirthDateChecksAsTyped)
{
    Show();
    // The year cases are built from the current year so that they stay one year ahead and in the
    // present year whenever the test runs.
    const int thisYear = COleDateTime::GetCurrentTime().GetYear();
    const std::string future = std::to_string(thisYear + 1);
    const std::string laterThisYear = std::to_string(thisYear);
    // Each row gives the typed parts, the replies to any question, the kind of result, the message
    // expected and the month shown afterwards. Year 0099 is refused outright, while year 100 is
    // only questioned and the reply decides. An empty year means no date even with month and day
    // filled in. 31 December of this year passes without a question although it may still lie
    // ahead, so the future check goes by the year alone.
    struct Case {
        std::string year, month, day;
        std::vector<int> answers;
        double expected;  // -1 refused, 0 none, 1 a date
        const char* box;
        const char* shownMonth;
    } cases[] = {
        {"0099", "01", "01", {}, -1, "Invalid DOB Year Specified", nullptr},
        {"100", "01", "01", {IDNO}, -1, "Valid Patient DOB?", nullptr},
        {"100", "01", "01", {IDYES}, 1, "Valid Patient DOB?", "01"},
        {"", "03", "07", {}, 0, nullptr, nullptr},
        {"2024", "02", "29", {}, 1, nullptr, "02"},
        {"2023", "02", "29", {}, -1, "Invalid DOB Day Specified", nullptr},
        {"2023", "13", "01", {}, -1, "Invalid DOB Month Specified", nullptr},
        {"2023", "0", "01", {}, -1, "Invalid DOB Month Specified", nullptr},
        {"2023", "5", "0", {}, -1, "Invalid DOB Day Specified", nullptr},
        {"1980", "3", "7", {}, 1, nullptr, "03"},
        {future, "01", "01", {IDNO}, -1, "Valid Patient DOB?", nullptr},
        {laterThisYear, "12", "31", {}, 1, nullptr, "12"},
    };
    for (const Case& c : cases) {
        CFieldPage_PatientDemographics& page = Demographics();
        Type(page.GetYearEdit(), c.year);
        Type(page.GetMonthEdit(), c.month);
        Type(page.GetDayEdit(), c.day);
        // Cleared after the typing, so that only messages raised by reading the date are judged
        // below. The replies must be in place before that read, since the question appears during
        // it.
        boxes.clear();
        answers.assign(c.answers.begin(), c.answers.end());
        const DATE date = FieldListGetBirthDate(&Page().GetFieldList());
        const std::string label = c.year + "/" + c.month + "/" + c.day;
        // The three outcomes are told apart by equality, not by sign. An accepted date in year 100
        // lies before the OLE zero day, 30 December 1899, and is therefore a negative number.
        if (c.expected < 0)
            EXPECT_EQ(date, kInvalidBirthDate) << label;
        else if (c.expected == 0)
            EXPECT_EQ(date, 0) << label;
        else
            EXPECT_TRUE(date != 0 && date != kInvalidBirthDate) << label;
        if (c.box)
            EXPECT_TRUE(Saw(c.box)) << label;
        else
            EXPECT_TRUE(boxes.empty()) << label << ": " << (boxes.empty() ? "" : boxes[0]);
        // Reading the date also writes to the edit: a typed "3" is shown as "03".
        if (c.shownMonth) {
            CString month;
            page.GetMonthEdit().GetWindowText(month);
            EXPECT_EQ(std::string(month.GetString()), c.shownMonth) << label;  // rewritten two digits wide
        }
    }
}

TEST_F(QueryFieldPagesTest, AnAutoMatchChoiceFillsEveryPatientFieldWithTheSpeciesAndBreed)
{
    // Species and breed come from the program's own tables, so the stored codes are ones the
    // species and breed page can select.
    const DicomCodeEntry* canine = FindSpeciesEntryByDescription("Canine");
    ASSERT_NE(canine, nullptr);
    std::vector<const DicomCodeEntry*> breeds;
    ASSERT_GT(ListBreedsOfSpecies(canine->code, breeds, TRUE), 0);
    const std::string breed = breeds.back()->code;
    // The record keeps the name in DICOM form, family^given, and the codes of species and breed in
    // its description fields. It has to be in the database before the ID is typed, because
    // matching searches there.
    _KRMPatientEntry stored{};
    KRMSetFieldText(stored.patientId, "V1234");
    KRMSetFieldText(stored.patientName, "DOG^REX");
    KRMSetFieldText(stored.sex, "M");
    stored.birthDate = COleDateTime(2015, 6, 1, 0, 0, 0).m_dt;
    KRMSetFieldText(stored.speciesDescription, canine->code);
    KRMSetFieldText(stored.breedDescription, breed.c_str());
    ASSERT_TRUE(thePatientsDatabase.AddPatient(&stored));
    // With no species set and no limited species list, the species field starts empty, so a later
    // value can only come from the chosen patient. The count of 3 makes "V12" just long enough to
    // look for matches.
    theConfiguration.Change([](CProgramConfigurationFields& f) {
        f.m_discipline = 3;
        f.m_species = "";
        f.m_limitedSpeciesCodes.RemoveAll();
        f.m_queryAutoMatchIds = 1;
        f.m_autoMatchCharacterCount = 3;
        f.m_queryAutoProgress = 0;
    });
    Show();
    COCTRLPScrollableOptionsList* list = &Page().GetFieldList();
    ASSERT_NE(FieldListFindPage(list, kSpeciesBreedPage), nullptr);
    // Guards the final checks: a species already selected here would let the test pass without the
    // match filling it in.
    ASSERT_EQ(FieldListGetSpecies(list), CString());
    CFieldPage_PatientDemographics& page = Demographics();
    ASSERT_NE(page.GetPopup(), nullptr);
    Type(page.GetIdEdit(), "V12");
    // The matches appear some time after the typing, so events are processed until the pop-up is
    // visible or the wait runs out.
    ASSERT_TRUE(RunUntil([&] { return page.GetPopup()->IsWindowVisible(); }, 10000));
    // The keys go to the ID edit, which keeps the focus while the pop-up is open. Down moves to
    // the match and Return takes it.
    PressKey(page.GetIdEdit(), VK_DOWN);
    PressKey(page.GetIdEdit(), VK_RETURN);
    // The ID changing from the typed "V12" to the full "V1234" shows that the choice was applied;
    // the other fields are read only after that and a settle.
    ASSERT_TRUE(RunUntil([&] { return FieldListGetPatientID(list) == "V1234"; }, 5000));
    SettleQuery();
    EXPECT_EQ(FieldListGetLastName(list), CString("DOG"));
    EXPECT_EQ(FieldListGetFirstName(list), CString("REX"));
    EXPECT_EQ(FieldListGetSex(list), CString("M"));
    EXPECT_EQ(FieldListGetBirthDate(list), COleDateTime(2015, 6, 1, 0, 0, 0).m_dt);
    EXPECT_EQ(FieldListGetSpecies(list), CString(canine->code));
    EXPECT_EQ(FieldListGetBreed(list), CString(breed.c_str()));
}

TEST_F(QueryFieldPagesTest, FocusOrderFollowsTheDefaultFocus)
{
    // The numbers are control IDs in the expected child order. The default focus moves its group
    // to the front and leaves the rest in their usual order: setting 3 brings 1304, 1043 and 1458
    // forward together, and setting 4 brings 1171 alone. Setting 2 swaps 1269 and 1267 within
    // their pair.
    struct Case {
        int focus;
        std::vector<UINT> order;
    } cases[] = {
        {0, {13089, 1267, 1269, 1304, 1043, 1458, 1171}},
        {1, {1267, 1269, 13089, 1304, 1043, 1458, 1171}},
        {2, {1269, 1267, 13089, 1304, 1043, 1458, 1171}},
        {3, {1304, 1043, 1458, 13089, 1267, 1269, 1171}},
        {4, {1171, 13089, 1267, 1269, 1304, 1043, 1458}},
        // No accession page on the query page: the patient ID.
        {5, {13089, 1267, 1269, 1304, 1043, 1458, 1171}},
    };
    Show();
    for (const Case& c : cases) {
        theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_queryDefaultFocus = c.focus; });
        // A changed focus setting rebuilds the list on the next activation.
        Page().OnSetActive();
        SettleQuery();
        // Looked up in every round, because the activation above may have replaced the page.
        CFieldPage_PatientDemographics& page = Demographics();
        std::vector<UINT> order;
        // Only children named in the expected list are collected, so labels and other controls do
        // not disturb the comparison. A missing or repeated control still makes the two lists
        // differ.
        for (CWnd* child : page.GetChildren()) {
            const UINT id = static_cast<UINT>(child->GetDlgCtrlID());
            if (std::find(c.order.begin(), c.order.end(), id) != c.order.end())
                order.push_back(id);
        }
        EXPECT_EQ(order, c.order) << "focus " << c.focus;
        // The rebuilt pages' pop-ups come and go as tool windows; the
        // operator's window is the active one again.
        dialog->GetWidget()->activateWindow();
        RunUntil([&] { return dialog->GetWidget()->isActiveWindow() && CWnd::GetFocus() != nullptr; }, 3000);
        CWnd* focused = CWnd::GetFocus();
        ASSERT_NE(focused, nullptr) << "focus " << c.focus;
        // The first control in the order must also be the one holding the focus, not merely the
        // first in the child list.
        EXPECT_EQ(static_cast<UINT>(focused->GetDlgCtrlID()), c.order.front()) << "focus " << c.focus;
    }
}

TEST_F(QueryFieldPagesTest, EnableRuleAndRebuildCheck)
{
    Show();
    // The patient fields need both dataEntry and enable. The sources list needs enable and the
    // server option and ignores dataEntry, as the second row shows: patient fields off, sources
    // on.
    struct Case {
        BOOL dataEntry, enable, serverOption;
        BOOL patientOn, sourcesOn;
    } cases[] = {
        {TRUE, TRUE, TRUE, TRUE, TRUE},
        {FALSE, TRUE, TRUE, FALSE, TRUE},
        {TRUE, FALSE, TRUE, FALSE, FALSE},
        {TRUE, TRUE, FALSE, TRUE, FALSE},
    };
    for (const Case& c : cases) {
        // The option is read when FieldListEnable runs, so it is set first in each round.
        theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_allowServerAndDatabaseSelectionChanges = c.serverOption; });
        FieldListEnable(&Page().GetFieldList(), c.dataEntry, c.enable);
        EXPECT_EQ(Demographics().GetIdEdit().IsWindowEnabled(), c.patientOn);
        EXPECT_EQ(Demographics().GetSexBox().IsWindowEnabled(), c.patientOn);
        auto* sources = dynamic_cast<CFieldPage_ServersToQuery*>(
            FieldListFindPage(&Page().GetFieldList(), kServersToQueryPage));
        ASSERT_NE(sources, nullptr);
        EXPECT_EQ(sources->GetSourceList().IsWindowEnabled(), c.sourcesOn);
    }
    // Typed values go with a rebuild; the same settings keep the pages.
    Type(Demographics().GetLastNameEdit(), "LEE");
    // The loop has just changed the server selection option, yet nothing is rebuilt: that option
    // affects enabling, not which pages exist.
    EXPECT_FALSE(FieldListRebuildIfChanged(&Page().GetFieldList(), TRUE));
    EXPECT_EQ(std::string(FieldListGetLastName(&Page().GetFieldList()).GetString()), "LEE");
    // Only the second word of the displayed fields changes.
    theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_queryEntryFields = 0x200 | (int64_t{1} << 40); });
    EXPECT_TRUE(FieldListRebuildIfChanged(&Page().GetFieldList(), TRUE));
    EXPECT_EQ(std::string(FieldListGetLastName(&Page().GetFieldList()).GetString()), "");
    // Between the two veterinary disciplines nothing is rebuilt.
    theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_discipline = 2; });
    EXPECT_TRUE(FieldListRebuildIfChanged(&Page().GetFieldList(), TRUE));
    theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_discipline = 3; });
    EXPECT_FALSE(FieldListRebuildIfChanged(&Page().GetFieldList(), TRUE));
    // Without the server list bit the sources page is not built.
    theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_queryEntryFields = 0; });
    EXPECT_TRUE(FieldListRebuildIfChanged(&Page().GetFieldList(), TRUE));
    EXPECT_EQ(FieldListFindPage(&Page().GetFieldList(), kServersToQueryPage), nullptr);
    // The patient page does not depend on these bits and stays even when all of them are zero.
    EXPECT_NE(FieldListFindPage(&Page().GetFieldList(), kPatientDemographicsPage), nullptr);
    // Lists that are not there answer empty.
    EXPECT_EQ(FieldListGetPatientID(nullptr), CString());
    // A missing list reads as no date given, which is 0, and not as kInvalidBirthDate.
    EXPECT_EQ(FieldListGetBirthDate(nullptr), 0);
}

TEST_F(QueryFieldPagesTest, SourcesPageListsRetrievalServersAndKeepsTicks)
{
    // The first server qualifies for the list. Each copy below differs from it in one deciding
    // property, the enabled flag or the server type, so an unwanted row points straight at the
    // rule that failed.
    CKoDicomServerEntry server;
    server.m_name = "Archive";
    server.m_host = "127.0.0.1";
    server.m_port = 104;
    server.m_enabled = TRUE;
    AddServer(server, FALSE);
    CKoDicomServerEntry disabled = server;
    disabled.m_name = "Disabled";
    disabled.m_enabled = FALSE;
    AddServer(disabled, TRUE);
    CKoDicomServerEntry storeOnly = server;
    storeOnly.m_name = "StoreOnly";
    storeOnly.m_serverType = CKoDicomServerEntry::DataStorage;
    AddServer(storeOnly, TRUE);
    Show();
    auto* sources =
        dynamic_cast<CFieldPage_ServersToQuery*>(FieldListFindPage(&Page().GetFieldList(), kServersToQueryPage));
    ASSERT_NE(sources, nullptr);
    CListCtrl& list = sources->GetSourceList();
    ASSERT_EQ(list.GetItemCount(), 2);  // the local row always, the retrieval server; not the others
    EXPECT_EQ(list.GetItemText(0, 0), CString("<Local Database>"));
    EXPECT_EQ(list.GetItemText(1, 0), CString("Archive"));
    // Nothing has been selected yet, so both rows start unticked.
    EXPECT_FALSE(list.GetCheck(0));
    EXPECT_FALSE(list.GetCheck(1));

    // Find gives an index, negative when the name is absent, hence the comparisons with 0. The
    // local row is stored under its displayed text, like a server's name.
    ClickListCheckBox(list, 1);
    ClickListCheckBox(list, 0);
    SettleQuery();
    EXPECT_GE(theDataSources.Find("Archive"), 0);
    EXPECT_GE(theDataSources.Find("<Local Database>"), 0);
    // A second click takes the tick away and must remove the name, while "Archive" stays selected
    // for the check after the reload.
    ClickListCheckBox(list, 0);
    SettleQuery();
    EXPECT_LT(theDataSources.Find("<Local Database>"), 0);

    // Leaving the page and coming back shows the saved selection.
    dialog->ShowPage(129);
    SettleQuery();
    // Emptying the selection in memory means that the ticks seen afterwards can only come from
    // what was saved.
    theDataSources.Clear();
    ASSERT_TRUE(theDataSources.ReloadIfChanged());
    Show();
    // The page is fetched again, since the earlier pointer may belong to a page that has been
    // rebuilt.
    sources = dynamic_cast<CFieldPage_ServersToQuery*>(FieldListFindPage(&Page().GetFieldList(), kServersToQueryPage));
    ASSERT_NE(sources, nullptr);
    EXPECT_FALSE(sources->GetSourceList().GetCheck(0));
    EXPECT_TRUE(sources->GetSourceList().GetCheck(1));
}

// The worklist page's last field page: enabled worklist servers with their
// ticks, the placeholder row without one, and ticks kept in the selection.
TEST_F(QueryFieldPagesTest, WorklistServersPageListsEnabledWorklistServersAndKeepsTicks)
{
    theConfiguration.Change([](CProgramConfigurationFields& f) {
        f.m_fieldPageMask = 0x1 | 0x200;
        // The list accepts clicks only with this option on; the end of the test turns it off.
        f.m_allowServerAndDatabaseSelectionChanges = 1;
    });
    // Clearing and then saving removes both the names in memory and the stored ones, so no earlier
    // selection can affect the ticks.
    qm::capture::theWorklistServerList().Clear();
    qm::capture::theWorklistServerList().Save();
    // Opens the worklist page, creating the dialog on first use, and returns null if that page or
    // its server page is not there. It uses EXPECT because ASSERT cannot be used in a function
    // that returns a value, so each caller asserts the pointer itself.
    const auto serversPage = [this]() -> CFieldPage_ServersToQueryWorklist* {
        if (!dialog)
            MakeDialog();
        EXPECT_TRUE(dialog->ShowPage(CPageWorklist::IDD));
        SettleQuery();
        auto* worklist = dynamic_cast<CPageWorklist*>(dialog->GetSheet().GetActivePage());
        if (!worklist)
            return nullptr;
        return dynamic_cast<CFieldPage_ServersToQueryWorklist*>(
            FieldListFindPage(&worklist->GetFieldList(), kServersToQueryWorklistPage));
    };
    // No worklist server: the placeholder, whose tick changes nothing.
    CFieldPage_ServersToQueryWorklist* page = serversPage();
    ASSERT_NE(page, nullptr);
    CListCtrl& empty = page->GetServerList();
    ASSERT_EQ(empty.GetItemCount(), 1);
    EXPECT_EQ(empty.GetItemText(0, 0), CString("<No Worklist Servers Specified>"));
    ClickListCheckBox(empty, 0);
    SettleQuery();
    EXPECT_EQ(qm::capture::theWorklistServerList().GetNames().GetSize(), 0);
    // The page is left before servers are added, so that the next visit lists the new ones.
    dialog->ShowPage(129);
    SettleQuery();

    // Only "Orders" is both enabled and of the worklist type. One copy fails on the flag, the
    // other on the type.
    CKoDicomServerEntry server;
    server.m_name = "Orders";
    server.m_host = "127.0.0.1";
    server.m_port = 104;
    server.m_enabled = TRUE;
    server.m_serverType = CKoDicomServerEntry::Worklist;
    AddServer(server, FALSE);
    CKoDicomServerEntry disabled = server;
    disabled.m_name = "Disabled";
    disabled.m_enabled = FALSE;
    AddServer(disabled, FALSE);
    CKoDicomServerEntry archive = server;
    archive.m_name = "Archive";
    archive.m_serverType = CKoDicomServerEntry::DataRetrieval;
    AddServer(archive, FALSE);
    // A name still selected is not listed when its server is disabled.
    qm::capture::theWorklistServerList().Add("Disabled");
    qm::capture::theWorklistServerList().Save();
    page = serversPage();
    ASSERT_NE(page, nullptr);
    CListCtrl& list = page->GetServerList();
    ASSERT_EQ(list.GetItemCount(), 1);
    EXPECT_EQ(list.GetItemText(0, 0), CString("Orders"));
    EXPECT_FALSE(list.GetCheck(0));
    EXPECT_TRUE(list.IsWindowEnabled());
    ClickListCheckBox(list, 0);
    SettleQuery();
    EXPECT_TRUE(qm::capture::theWorklistServerList().Find("Orders"));

    // Leaving and coming back shows the saved tick; unticking removes the name.
    dialog->ShowPage(129);
    SettleQuery();
    // The selection is dropped from memory and loaded again, so the tick below proves that the
    // name was saved.
    qm::capture::theWorklistServerList().Clear();
    qm::capture::theWorklistServerList().Load();
    page = serversPage();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->GetServerList().GetCheck(0));
    ClickListCheckBox(page->GetServerList(), 0);
    SettleQuery();
    EXPECT_FALSE(qm::capture::theWorklistServerList().Find("Orders"));
    // "Disabled" has no row but keeps its place in the selection. Unticking must therefore remove
    // just the one name and not rewrite the selection from the visible rows.
    EXPECT_TRUE(qm::capture::theWorklistServerList().Find("Disabled"));

    // Without the option the list cannot be changed.
    dialog->ShowPage(129);
    SettleQuery();
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_allowServerAndDatabaseSelectionChanges = 0; });
    page = serversPage();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->GetServerList().IsWindowEnabled());
    // The selection is shared by the whole program, and "Disabled" is still stored in it, so it is
    // emptied and saved for whatever runs next.
    qm::capture::theWorklistServerList().Clear();
    qm::capture::theWorklistServerList().Save();
}

// The "KEYBOARD" tab under "Show on-screen keyboards": a click shows the
// keyboard in the lowest quarter with the tab above it, the bottom row moves
// up onto the tab, a key typed on it reaches the focused field, and a second
// click hides it again; with the option off neither is shown.
TEST_F(QueryFieldPagesTest, TheKeyboardTabShowsTheKeyboardThatTypesIntoTheFocusedField)
{
    // Converts a window's screen rectangle to the page's client coordinates, so that positions can
    // be compared with the client area and with each other.
    const auto rectOf = [this](CWnd& window) {
        CRect rect;
        window.GetWindowRect(rect);
        Page().ScreenToClient(rect);
        return rect;
    };
    // The start page reloads a changed configuration file: the option goes in after it.
    Show();
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_showOnScreenKeyboards = 0; });
    // Activating the page again applies the changed option to the layout.
    Page().OnSetActive();
    SettleQuery();
    CRect client;
    Page().GetClientRect(client);
    CPageKeyboardArea& area = Page().GetKeyboardArea();
    EXPECT_FALSE(area.GetTab().IsWindowVisible());
    EXPECT_FALSE(area.GetKeyboard().IsWindowVisible());
    // Without the tab the bottom row rests 5 pixels above the page's lower edge.
    EXPECT_EQ(rectOf(Page().GetViewButton()).bottom, client.bottom - 5);

    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_showOnScreenKeyboards = 1; });
    Page().OnSetActive();
    SettleQuery();
    ASSERT_TRUE(area.GetTab().IsWindowVisible());
    EXPECT_FALSE(area.GetKeyboard().IsWindowVisible());
    // The tab now takes the place at the lower edge and the button row stands 5 pixels above it.
    EXPECT_EQ(rectOf(area.GetTab()).bottom, client.bottom - 5);
    EXPECT_EQ(rectOf(Page().GetViewButton()).bottom, rectOf(area.GetTab()).top - 5);

    Press(area.GetTab());
    ASSERT_TRUE(area.GetKeyboard().IsWindowVisible());
    EXPECT_TRUE(qm::pages::IsQueryKeyboardShown());
    const CRect keyboard = rectOf(area.GetKeyboard());
    // Multiplying before dividing keeps the rounding small: a height of 767 gives 2301 / 4 = 575,
    // leaving 192 pixels for the keyboard.
    EXPECT_EQ(keyboard.top, client.top + client.Height() * 3 / 4);
    EXPECT_EQ(keyboard.bottom, client.bottom);
    EXPECT_EQ(keyboard.Width(), client.Width());
    // The tab sits directly on the keyboard with no gap, while the button row keeps its 5 pixels
    // above the tab.
    EXPECT_EQ(rectOf(area.GetTab()).bottom, keyboard.top);
    EXPECT_EQ(rectOf(Page().GetGoBackButton()).bottom, rectOf(area.GetTab()).top - 5);

    // The "Q" key, clicked, types into the last name field.
    CWnd& lastName = Demographics().GetLastNameEdit();
    // The field is emptied so that its text afterwards is the typed key alone. It must hold the
    // focus before the click, because the keyboard types into the focused field.
    lastName.SetWindowText("");
    lastName.SetFocus();
    SettleQuery();
    COCTRLPOnScreenKeyboard& keys = area.GetKeyboard();
    // The key rectangles are read directly below, so the layout is brought up to date first.
    keys.RebuildLayout();
    // Stays -1 when no key carries the code, and the assertion then stops the test before the
    // array is indexed.
    int q = -1;
    for (INT_PTR i = 0; i < keys.keys.GetSize(); ++i)
        if (keys.keys[i].virtualKey == 'Q')
            q = static_cast<int>(i);
    ASSERT_GE(q, 0);
    const CRect key(keys.keys[q].rectangle);
    Click(keys, key.CenterPoint());
    SettleQuery();
    CString typed;
    lastName.GetWindowText(typed);
    // Compared in upper case because only the letter matters here, not the shift state.
    EXPECT_EQ(typed.MakeUpper(), CString("Q"));

    Press(area.GetTab());
    EXPECT_FALSE(area.GetKeyboard().IsWindowVisible());
    EXPECT_FALSE(qm::pages::IsQueryKeyboardShown());
    // Hiding the keyboard returns the tab to its place at the lower edge.
    EXPECT_EQ(rectOf(area.GetTab()).bottom, client.bottom - 5);
}

}  // namespace
}  // namespace qm::test
