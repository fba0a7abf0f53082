// The main dialog and its start page in the test's process, reached through
// the whole start-up on a data root of its own: Enter does not close it, the
// tools list follows the configuration, the discovery runs as the start page
// starts, a link opens, and the database selection and the start-up message
// can end the start before the main dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "configuration/program_configuration.h"
#include "configuration/real_time_filter_lookup.h"
#include "databases/image_database.h"
#include "dicom_adapters/dicom_values.h"
#include "databases/to_store_queue.h"
#include "databases/users.h"
#include "dicom_client/print_server_list.h"
#include "dicom_client/forwarding.h"
#include "dicom_client/server_list.h"
#include "shell/find_data_servers_dlg.h"
#include "shell/links_menu.h"
#include "shell/main_dialog.h"
#include "shell/main_pages.h"
#include "shell/page_main.h"
#include "shell/quillmoss_app.h"
#include "shell/quillmoss_dlg.h"
#include "shell/shortcut_setup.h"
#include "shell/start_page_tools.h"
#include "shell/startup_steps.h"
#include "controls/on_the_fly_dialog.h"
#include "platform/ui/property_sheet.h"
#include "main_dialog_fixture.h"
#include "shell_test_support.h"
#include "databases/enter_user_dlg.h"
#include "databases/mounted_image_databases.h"
#include "databases/permissions.h"
#include "controls/teeth_selection_functions.h"
#include "platform/known_folders.h"
#include "testsupport/event_loop.h"
#include "testsupport/key_events.h"
#include "testsupport/window_pixels.h"

namespace main_dialog_test {
namespace {

namespace fs = std::filesystem;
using namespace main_dialog_test;

// The selected real-time filter key as the main dialog shows, started with
// the key 7 and the start-up filter name given.
int64_t SelectedFilterAfterStart(const char* startupName, std::function<void(std::function<void(CProgramConfigurationFields&)>)> configure,
                                 std::function<void(CQuillmossKRMDlg&)>& inspect, CQuillmossKRMApp& app)
{
    // Stands in for the image-algorithm host, which lives above the shell.
    InstallRealTimeFilterNameLookup([](const char* name, uint64_t& identifier) {
        // CompareNoCase ignores case, so "inverter one" finds "Inverter One". Another name gives
        // 0, and the return value then reports that no filter was found.
        identifier = CString(name).CompareNoCase("Inverter One") == 0 ? 0x1234567890ull : 0;
        return identifier != 0;
    });
    // The lambda below holds its own copy of the name, so it does not depend on how long the
    // caller's pointer stays valid.
    const std::string text = startupName;
    configure([text](CProgramConfigurationFields& f) {
        f.m_realTimeFilterText = text.c_str();
        // 7 differs both from the lookup's 0 for an unknown name and from 0x1234567890, so the
        // result tells a kept selection from a cleared or a replaced one.
        f.m_defaultRealTimeFilterId = 7;
    });
    // Stays 0 if the main dialog is not reached, a value neither caller expects.
    int64_t selected = 0;
    // Must be set before InitInstance, which runs it while the dialog is open. It writes to a
    // local of this function, so it is good only until the return.
    inspect = [&selected](CQuillmossKRMDlg&) { selected = theConfiguration.m_defaultRealTimeFilterId; };
    app.InitInstance();
    // The lookup is shared by the whole process. It is taken out again so that a later start does
    // not resolve names through this lambda.
    InstallRealTimeFilterNameLookup(nullptr);
    return selected;
}

// The name is given in lower case on purpose, to cover the comparison without case. The identifier
// needs more than 32 bits, so a selection cut to an int on its way would fail here.
TEST_F(MainDialog, TheStartUpFilterNameSelectsTheFilterItNames)
{
    EXPECT_EQ(SelectedFilterAfterStart("inverter one", Configure, inspect, app), 0x1234567890);
    EXPECT_TRUE(reachedMainDialog);
}

// The lookup knows a single name, so this text resolves to nothing and the key 7 set before the
// start has to survive it.
TEST_F(MainDialog, AStartUpFilterNameThatNamesNoFilterKeepsTheSelection)
{
    EXPECT_EQ(SelectedFilterAfterStart("<Previously Selected>", Configure, inspect, app), 7);
    EXPECT_TRUE(reachedMainDialog);
}

TEST_F(MainDialog, EnterDoesNotCloseIt)
{
    // Starts as false so that the test fails if the lambda is not run.
    bool stillOpen = false;
    inspect = [&stillOpen](CQuillmossKRMDlg& dialog) {
        // OnOK is what Enter triggers in a dialog. If it ended the dialog, the modal flag read by
        // ContinueModal would be cleared even while the window still exists, hence both checks on
        // the next line.
        dialog.OnOK();
        stillOpen = dialog.GetSafeHwnd() && dialog.ContinueModal();
    };
    // InitInstance gives FALSE after an ordinary run as well as after a start that was broken off.
    // Therefore reachedMainDialog is checked beside it: it tells the two apart.
    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(reachedMainDialog);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(app.GetExitCode(), 0);
}

TEST_F(MainDialog, ItRefusesToCloseWhileACaptureIsUnsaved)
{
    // ShowPage in the lambda needs a page in this slot, and a plain property page is enough for
    // it.
    qm::shell::SetMainPageFactory(kPageViewImages, [](CQuillmossKRMDlg&) {
        return std::make_unique<CPropertyPage>(kPageViewImages, "Images");
    });
    bool refused = false, warned = false;
    inspect = [&](CQuillmossKRMDlg& dialog) {
        ASSERT_TRUE(dialog.ShowPage(kPageViewImages));
        dialog.SetCaptureInProgress(TRUE);
        // OnCancel is the way a dialog is closed. With the capture flag set it must leave the
        // window and its modal loop alone and put up the warning.
        dialog.OnCancel();
        refused = dialog.GetSafeHwnd() && dialog.ContinueModal();
        warned = boxes.Saw("Unable To Close");
        // The flag has to be cleared before the lambda ends, or the same refusal would meet the
        // close that lets InitInstance return.
        dialog.SetCaptureInProgress(FALSE);
    };
    EXPECT_FALSE(app.InitInstance());
    ASSERT_TRUE(reachedMainDialog);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(warned);
    EXPECT_EQ(app.GetExitCode(), 0);
}

TEST_F(MainDialog, AForwardingStatusSetOnAnotherThreadReachesTheStatusLine)
{
    std::string text;
    inspect = [&text](CQuillmossKRMDlg& dialog) {
        // The worker is joined before messages are handled again, so the setter may not wait for
        // the dialog's thread: that would deadlock here. The text has to arrive through the loop
        // run below.
        std::thread worker([] { SetForwardingStatus("3 of 5 images sent"); });
        worker.join();
        // Handles messages until the text shows or 5 seconds pass. The search is for a part of the
        // text, so the wait does not depend on the prefix.
        qm::test::RunUntil(
            [&dialog] {
                CString shown;
                dialog.GetForwardingStatusLine().GetText(shown);
                return shown.Find("3 of 5 images sent") >= 0;
            },
            5000);
        // Read once more after the wait, so that after a timeout the failure prints what the line
        // really showed.
        CString shown;
        dialog.GetForwardingStatusLine().GetText(shown);
        text = shown.GetString();
    };
    EXPECT_FALSE(app.InitInstance());
    ASSERT_TRUE(reachedMainDialog);
    // The caller passes just the count; the prefix "Forwarding: " is put in front on the way to
    // the status line.
    EXPECT_EQ(text, "Forwarding: 3 of 5 images sent");
}

TEST_F(MainDialog, TheToolsListFollowsTheConfigurationAndDiscoveryRunsAsTheStartPageStarts)
{
    Configure([](CProgramConfigurationFields& f) {
        f.m_displayLinks = 1;
        // Cleared first, so that the sub list can be compared with exactly the two links added
        // here.
        f.m_links.RemoveAll();
        f.m_links.Add("www.clinic.example");
        f.m_links.Add("staff@clinic.example");
        f.m_discoveryOption = 1;
        f.m_displayMonitorTestPattern = 1;
    });
    int discoveries = 0;
    // Takes the place of the discovery dialog, so nothing modal opens and the runs can be counted.
    // IDCANCEL reports a search that ended without a choice.
    SetFindDataServersRunner([&discoveries](CFindKRMDataServersDlg&) {
        ++discoveries;
        return static_cast<INT_PTR>(IDCANCEL);
    });
    // The filler entry makes the later comparison with an empty list fail if the lambda did not
    // run.
    std::vector<std::string> tools, links, unpictured{"not inspected"};
    std::vector<std::string> opened;
    // Records the link in place of opening it, and returns TRUE as for a link that opened.
    SetLinkOpener([&opened](const char* link) {
        opened.emplace_back(link);
        return TRUE;
    });
    inspect = [&](CQuillmossKRMDlg& dialog) {
        CPageMain& page = dialog.GetStartPage();
        COCTRLPGraphicButtonListCtrl* list = page.GetToolsList();
        tools = Captions(list);
        links = Captions(list ? list->GetSubList(CPageMain::ID_LINKS) : nullptr);
        unpictured = WithoutPicture(list);
        page.SendMessage(WM_COMMAND, kFirstLinkCommand + 1, 0);
    };
    EXPECT_FALSE(app.InitInstance());
    ASSERT_TRUE(reachedMainDialog);
    // Protects the look at the last but one entry below, where the index would wrap round on a
    // shorter list.
    ASSERT_GE(tools.size(), 3u);
    EXPECT_EQ(tools.front(), "Links");
    // No preferences dialog is installed here, so discovery comes last.
    EXPECT_EQ(tools.back(), "Auto-Discover KRM Servers");
    EXPECT_EQ(tools[tools.size() - 2], "Display Monitor Test Pattern");
    EXPECT_EQ(links, (std::vector<std::string>{"mailto:staff@clinic.example", "www.clinic.example"}));
    EXPECT_EQ(opened, (std::vector<std::string>{"www.clinic.example"}));
    EXPECT_EQ(unpictured, std::vector<std::string>{});
    // A lower bound, because the test asks that discovery ran with the start page, not that it ran
    // exactly once.
    EXPECT_GE(discoveries, 1);
}

TEST_F(MainDialog, TheStartPageButtonsShowTheirPictures)
{
    // Each picture's own colour (tools/make_program_pictures.py); the
    // magenta around it is left transparent. A road without its page is
    // disabled here and draws its picture greyed, so those only hold it.
    struct Shown {
        // Plain values copied while the dialog is open. The checks run after InitInstance has
        // returned, when the buttons can no longer be measured.
        const char* button;
        bool enabled;
        long width, height;
        int pixels;
        int magenta;
    };
    std::vector<Shown> shown;
    inspect = [&shown](CQuillmossKRMDlg& dialog) {
        CPageMain& page = dialog.GetStartPage();
        const struct {
            const char* name;
            COCTRLPButtonWithHelp& button;
            QRgb colour;
        } cases[] = {{"tools", page.GetToolsButton(), 0xE1AA28},
                     {"capture", page.GetCaptureButton(), 0x78BEF0},
                     {"view", page.GetViewButton(), 0x14141E},
                     {"start", page.GetStartButton(), 0x28AA3C},
                     {"forward", page.GetForwardButton(), 0x2864C8},
                     {"select database", page.GetSelectDatabaseButton(), 0xFAD778}};
        // A button without a picture is entered with size 0 by 0, so it fails the size check by
        // name and its missing picture is not touched.
        for (const auto& c : cases)
            shown.push_back({c.name, c.button.IsWindowEnabled() != FALSE,
                             c.button.picture ? c.button.pictureInfo.bmWidth : 0,
                             c.button.picture ? c.button.pictureInfo.bmHeight : 0,
                             qm::test::PixelsOfColour(c.button, c.colour),
                             qm::test::PixelsOfColour(c.button, 0xFF00FF)});
    };
    EXPECT_FALSE(app.InitInstance());
    ASSERT_TRUE(reachedMainDialog);
    // Without this a lambda that did not run would leave the loop below with nothing to check.
    ASSERT_EQ(shown.size(), 6u);
    int drawn = 0;
    for (const Shown& s : shown) {
        EXPECT_EQ(s.width, 48) << s.button;
        EXPECT_EQ(s.height, 48) << s.button;
        // Magenta marks the see-through part of the picture. One such pixel on the button would
        // mean that the background was painted instead of left out.
        EXPECT_EQ(s.magenta, 0) << s.button;
        // A disabled button draws its picture greyed, so its own colour cannot be looked for; size
        // and magenta are still checked.
        if (s.enabled) {
            EXPECT_GT(s.pixels, 0) << s.button;
            ++drawn;
        }
    }
    // Keeps the colour check from passing empty-handed: were the buttons disabled, the loop above
    // would look for no colour at all.
    EXPECT_GE(drawn, 3);
}

TEST_F(MainDialog, ItCarriesTheProgramIcon)
{
    HICON big = nullptr, small = nullptr, program = nullptr;
    inspect = [&](CQuillmossKRMDlg& dialog) {
        program = dialog.GetProgramIcon();
        // TRUE asks for the large icon and FALSE for the small one; both are expected to be the
        // very handle the dialog gives as its program icon.
        big = dialog.GetIcon(TRUE);
        small = dialog.GetIcon(FALSE);
    };
    EXPECT_FALSE(app.InitInstance());
    ASSERT_TRUE(reachedMainDialog);
    // Needed before the comparisons, since three null handles would also be equal to each other.
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(big, program);
    EXPECT_EQ(small, program);
}

TEST_F(MainDialog, WithoutLinksOrDiscoveryTheirEntriesAreNotOffered)
{
    // Links are switched on but the list is empty, which shows that the entry depends on there
    // being a link and not on the switch alone.
    Configure([](CProgramConfigurationFields& f) {
        f.m_displayLinks = 1;
        f.m_links.RemoveAll();
        f.m_discoveryOption = 0;
    });
    int discoveries = 0;
    SetFindDataServersRunner([&discoveries](CFindKRMDataServersDlg&) {
        ++discoveries;
        return static_cast<INT_PTR>(IDOK);
    });
    std::vector<std::string> tools;
    inspect = [&tools](CQuillmossKRMDlg& dialog) { tools = Captions(dialog.GetStartPage().GetToolsList()); };
    EXPECT_FALSE(app.InitInstance());
    ASSERT_TRUE(reachedMainDialog);
    EXPECT_EQ(std::find(tools.begin(), tools.end(), "Links"), tools.end());
    EXPECT_EQ(std::find(tools.begin(), tools.end(), "Auto-Discover KRM Servers"), tools.end());
    // With the option at 0 the runner must not be called, so the value it returns plays no part
    // here.
    EXPECT_EQ(discoveries, 0);
}

// The Import Images tool over the tools' import: the update options from the
// settings, asked for with their list (ticked by clicks) when the prompt is
// on, the as-is question, and Cancel or No ending the command.
TEST_F(MainDialog, ImportImagesAsksForTheOptionsAndTheAsIsImport)
{
    // One run of the command: the settings before it, the answers given on the way, and the
    // options that must reach the import. Rows 0 to 3 of the list are to-store, compression, as-is
    // and patient IDs.
    struct Case {
        const char* name;
        int32_t prompt, toStore, validate, updateIds;
        // A click flips the row's starting state, which comes from the settings. In the fourth
        // case as-is starts ticked because validate is 0, compression starts ticked too, and
        // clicks on rows 0, 1 and 2 give to-store on, compression off and as-is off.
        std::vector<int> ticks;  // list rows clicked
        UINT listButton;
        int asIsAnswer;  // 0: no as-is question expected
        bool imported;
        // Compared only when imported is true, so the cases that end early leave it empty.
        qm::shell::ImportImageOptions expected;
    };
    const std::vector<Case> cases = {
        {"no prompt, validated", 0, 0, 1, 1, {}, 0, 0, true, {FALSE, TRUE, FALSE, TRUE}},
        {"no prompt, as is, Yes", 0, 1, 0, 0, {}, 0, IDYES, true, {TRUE, TRUE, TRUE, FALSE}},
        {"no prompt, as is, No", 0, 1, 0, 0, {}, 0, IDNO, false, {}},
        {"the list: as-is off, compression off, to-store on", 1, 0, 0, 0, {0, 1, 2}, IDOK, 0, true,
         {TRUE, FALSE, FALSE, FALSE}},
        {"the list: IDs on, as-is kept, Yes", 1, 0, 0, 0, {3}, IDOK, IDYES, true, {FALSE, TRUE, TRUE, TRUE}},
        {"the list cancelled", 1, 1, 1, 0, {0, 3}, IDCANCEL, 0, false, {}},
    };
    qm::shell::StartPageTools& tools = qm::shell::GetStartPageTools();
    // The tools are shared by the whole process. The former import function is kept here and put
    // back after the run.
    const auto kept = tools.importImages;
    std::vector<qm::shell::ImportImageOptions> calls;
    std::vector<std::string> patterns;
    // Records what the command hands over in place of importing. The options are copied, so they
    // can be compared after the call.
    tools.importImages = [&](CWnd*, const char*, const char* pattern, BOOL, const qm::shell::ImportImageOptions& o) {
        calls.push_back(o);
        patterns.emplace_back(pattern);
    };
    // Tells answerList which case is running. It is set before the command is sent, as the list is
    // answered from a timer.
    const Case* current = nullptr;
    std::vector<std::string> listTexts;
    int listsShown = 0;
    // The options list runs its own modal loop: found among the windows.
    std::function<void()> answerList = [&] {
        // The callback given to EnumWindows is a plain function and can capture nothing, so the
        // dialog it finds travels back through this struct and the LPARAM.
        struct Search {
            COCTRLPOnTheFlyDialog* found = nullptr;
        } search;
        EnumWindows(
            [](HWND window, LPARAM lParam) -> BOOL {
                auto* dialog = dynamic_cast<COCTRLPOnTheFlyDialog*>(CWnd::FromHandle(window));
                CString text;
                // A list from an earlier case may still be among the windows. Asking for a visible
                // dialog whose modal loop goes on passes over one that has already been answered.
                if (dialog && dialog->IsWindowVisible() && dialog->ContinueModal()) {
                    dialog->GetWindowText(text);
                    if (text == "Import Images") {
                        reinterpret_cast<Search*>(lParam)->found = dialog;
                        // FALSE ends the enumeration at the first match.
                        return FALSE;
                    }
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        if (!search.found) {
            // The list is not open yet, so look again in 5 ms. The timer can fire while the
            // command is still running because the list's own modal loop handles events.
            QTimer::singleShot(5, answerList);
            return;
        }
        ++listsShown;
        COCTRLPOnTheFlyDialog& dialog = *search.found;
        auto control = [&dialog](int id) -> CWnd& {
            COCTRLPOnTheFlyDialogControlBASE* found = dialog.FindControl(id);
            EXPECT_NE(found, nullptr) << id;
            return *found->GetWindow();
        };
        CString text;
        // The captions are read before the clicks, and each list shown adds its four to the end of
        // listTexts.
        for (int row = 0; row < 4; ++row) {
            control(kOnTheFlyFirstCheckBoxId + row).GetWindowText(text);
            listTexts.emplace_back(text.GetString());
        }
        for (int row : current->ticks)
            shell_test::Tick(control(kOnTheFlyFirstCheckBoxId + row));
        // Closes the list with OK or Cancel. That ends its modal loop and lets the waiting
        // SendMessage in the lambda below go on.
        shell_test::Click(control(static_cast<int>(current->listButton)));
    };
    // Filled at the very end of the lambda. An ASSERT in there leaves just the lambda, so a
    // missing entry also shows that the cases were cut short.
    std::vector<bool> offered;
    inspect = [&](CQuillmossKRMDlg& dialog) {
        CPageMain& page = dialog.GetStartPage();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            current = &c;
            // Changed while the program runs: the command has to read the settings when it is
            // used, not when the page was made.
            theConfiguration.Change([&c](CProgramConfigurationFields& f) {
                f.m_importPromptForOptions = c.prompt;
                f.m_autoAddToStore = c.toStore;
                f.m_importValidateByDefault = c.validate;
                f.m_importUpdatePatientIdByDefault = c.updateIds;
            });
            // The records grow over the cases, so the checks below work on the difference from
            // these counts.
            const size_t callsBefore = calls.size(), boxesBefore = boxes.shown.size();
            const int listsBefore = listsShown;
            // The timer must be set before the command is sent, because SendMessage does not
            // return until the list has been closed.
            if (c.prompt)
                QTimer::singleShot(0, answerList);
            // Fills the places of boxes already answered, so that the answer added next belongs to
            // the next box. With next at 3, three IDOK take places 0 to 2 and IDNO goes to place
            // 3.
            boxes.answers.assign(boxes.next, IDOK);
            if (c.asIsAnswer)
                boxes.answers.push_back(c.asIsAnswer);
            page.SendMessage(WM_COMMAND, CPageMain::ID_IMPORT_IMAGES, 0);
            EXPECT_EQ(listsShown - listsBefore, c.prompt ? 1 : 0);
            // Fatal, since boxes.shown.back() below must be a box of this case.
            ASSERT_EQ(boxes.shown.size() - boxesBefore, c.asIsAnswer ? 1u : 0u);
            if (c.asIsAnswer) {
                // rfind with position 0 asks whether the text begins this way; what follows the
                // question is left open.
                EXPECT_EQ(boxes.shown.back().rfind("Import Images As Is: Are you sure you want to import the images "
                                                   "as is?",
                                                   0),
                          0u);
            }
            // Fatal for the same reason: calls.back() must be this case's import and not an
            // earlier one.
            ASSERT_EQ(calls.size() - callsBefore, c.imported ? 1u : 0u);
            if (c.imported) {
                const qm::shell::ImportImageOptions& o = calls.back();
                EXPECT_EQ(o.addToStore, c.expected.addToStore);
                EXPECT_EQ(o.updateCompression, c.expected.updateCompression);
                EXPECT_EQ(o.asIs, c.expected.asIs);
                EXPECT_EQ(o.updatePatientIds, c.expected.updatePatientIds);
                EXPECT_EQ(patterns.back(), "*.*");
            }
        }
        // This name hides the outer one: here it is the list of captions, not the start page's set
        // of functions.
        const std::vector<std::string> tools = Captions(page.GetToolsList());
        offered.push_back(std::find(tools.begin(), tools.end(), "Import Images") != tools.end());
    };
    EXPECT_FALSE(app.InitInstance());
    // Put back before the first ASSERT, which would leave the test and keep the recording lambda
    // in place after its locals are gone.
    tools.importImages = kept;
    ASSERT_TRUE(reachedMainDialog);
    EXPECT_EQ(offered, std::vector<bool>{true});
    // Three cases show the list, so twelve captions are expected in a full run; those of the first
    // list are enough for the check.
    ASSERT_GE(listTexts.size(), 4u);
    EXPECT_EQ(listTexts[0], "Add the images to the ToStore database");
    EXPECT_EQ(listTexts[2].rfind("Import the images, as is, without validating", 0), 0u);
}

// The sign-in dialog typed into and confirmed, or cancelled (empty user).
struct SignIn {
    std::string user, password;
};

// Preferences open only after the administrator signs in again; a refused
// or cancelled sign-in opens nothing and leaves the operator to sign in as
// anyone. While the dialog runs, the additional databases are let go, the
// audit trail has recorded that preferences are being edited and is
// stopped, and the servers found by discovery are gone. Afterwards the
// changes are applied, the edit is recorded, and the administrator is
// signed off: the next operator signs in.
TEST_F(MainDialog, PreferencesAreTheAdministratorsAndTheirChangesApplyBeforeTheNextSignIn)
{
    // The test pattern and the reversed teeth list start at 0. The preferences set both to 1, so
    // their effect can be seen afterwards.
    Configure([](CProgramConfigurationFields& f) {
        f.m_enableAuditTrails = 1;
        f.m_auditTrailMode = 1;
        f.m_requireAuditTrailConnection = 0;
        f.m_requireLogin = 1;
        f.m_displayMonitorTestPattern = 0;
        f.m_listLowerTeethReversed = 0;
        f.m_discoveryOption = 0;
    });
    std::vector<SignIn> script;
    size_t nextSignIn = 0;
    std::vector<std::string> fixedUsers;  // the user ID each dialog showed, "*" when it could be typed
    // Answers the sign-in dialogs in the order of the script. The shown user is recorded first, so
    // a dialog beyond the script still turns up in fixedUsers.
    answers->Set("Enter User ID", [&](CDialog& dialog) {
        CWnd& user = *dialog.GetDlgItem(CEnterUserDlg::IDC_USER_ID);
        CString shown;
        user.GetWindowText(shown);
        // The administrator's sign-in has its user ID fixed, the operator's can be typed. Either a
        // disabled or a read-only field counts as fixed.
        const bool editable = user.IsWindowEnabled() && !(user.GetStyle() & ES_READONLY);
        fixedUsers.push_back(editable ? "*" : shown.GetString());
        // The script is used up: cancel, so that an unexpected dialog cannot hold the test in its
        // modal loop.
        if (nextSignIn >= script.size()) {
            shell_test::Click(*dialog.GetDlgItem(IDCANCEL));
            return;
        }
        // Moved on before the click on OK, so a sign-in dialog opened as a result of that click
        // takes the following entry.
        const SignIn& next = script[nextSignIn++];
        if (next.user.empty()) {
            shell_test::Click(*dialog.GetDlgItem(IDCANCEL));
            return;
        }
        // With a fixed user the script's name is not typed; just the password counts then.
        if (editable) {
            user.SetWindowText("");
            qm::test::TypeText(user.GetWidget(), next.user);
        }
        qm::test::TypeText(dialog.GetDlgItem(CEnterUserDlg::IDC_PASSWORD)->GetWidget(), next.password);
        shell_test::Click(*dialog.GetDlgItem(IDOK));
    });
    qm::shell::StartPageTools& tools = qm::shell::GetStartPageTools();
    const auto kept = tools.preferences;
    // The starting values are the opposite of what the test expects, so a field that is not filled
    // in shows up as a failure.
    struct During {
        bool mounted = true, discoveredServer = true, editingRecorded = false, editedRecorded = true;
    };
    std::vector<During> runs;
    // Takes the place of the preferences dialog: it first notes the state the dialog would find
    // and then changes settings as an administrator would.
    tools.preferences = [&](CWnd*) {
        During during;
        during.mounted = HasMountedImageDatabases() != FALSE;
        during.discoveredServer = theDicomServers().FindByHost("10.0.0.77") != nullptr;
        const std::string log = AuditLogText();
        during.editingRecorded = log.find("Editing preferences") != std::string::npos;
        // At this moment the edit must not be recorded yet, as that entry belongs after the dialog
        // has ended.
        during.editedRecorded = log.find("Preferences edited") != std::string::npos;
        runs.push_back(during);
        theConfiguration.Change([](CProgramConfigurationFields& f) {
            f.m_displayMonitorTestPattern = 1;
            f.m_listLowerTeethReversed = 1;
        });
    };
    struct Step {
        const char* name;
        std::vector<SignIn> signIns;
        // The total of preference runs so far, not those of this step: 0, 0 and then 1.
        size_t runsAfter;
        std::vector<std::string> dialogsShown;
        const char* boxCaption;  // nullptr: none expected
    };
    // In the second step the refused password brings the administrator's dialog up again, the
    // empty entry cancels that one, and the third dialog is the operator's. This gives "admin",
    // "admin", "*".
    const std::vector<Step> steps = {
        {"the administrator's sign-in cancelled", {{}, {"jdoe", "Second#User1"}}, 0, {"admin", "*"}, nullptr},
        {"a wrong administrator password",
         {{"admin", "Second#User1"}, {}, {"jdoe", "Second#User1"}},
         0,
         {"admin", "admin", "*"},
         "Invalid User Login Provided"},
        {"the administrator's password", {{"admin", kPassword}, {"jdoe", "Second#User1"}}, 1, {"admin", "*"}, nullptr},
    };
    std::vector<std::string> users, toolsAfter;
    BOOL reversedAfter = FALSE;
    inspect = [&](CQuillmossKRMDlg& dialog) {
        const uint64_t permissions[4] = {KRM_PERM_VIEW_IMAGES, 0, 0, 0};
        ASSERT_TRUE(theUsers.AddUser("jdoe", "Jane Doe", "Second#User1", FALSE, FALSE, permissions));
        // An operator is signed in before the first step, so opening preferences has to change
        // users rather than start from nobody.
        ASSERT_TRUE(theUsers.Login("jdoe", "Second#User1"));
        ASSERT_TRUE(IsUserLoginEnabled());
        // A second database beside the primary one, mounted as the query
        // page mounts it.
        const fs::path second = isolated.root() / "SecondDatabase";
        // Copying the primary database's folder gives a second one that is complete enough to be
        // mounted.
        fs::copy(fs::path(theConfiguration.GetDatabaseFolder(TRUE).GetString()), second, fs::copy_options::recursive);
        CStringArray folders;
        folders.Add(second.c_str());
        CPageMain& page = dialog.GetStartPage();
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            // Repeated for each step, because opening the preferences lets the mounted databases
            // go.
            MountImageDatabases(folders);
            EXPECT_TRUE(HasMountedImageDatabases());
            CKoDicomServerEntry found;
            found.m_name = "Found";
            found.m_host = "10.0.0.77";
            found.m_port = 104;
            // Entered as a temporary server, as discovery would leave one. The preferences
            // function looks for it by its host.
            theDicomServers().AddTemporary(found, TRUE);
            script = step.signIns;
            // Script, position and record are set back together before the command, or a step
            // would go on in the script of the one before.
            nextSignIn = 0;
            fixedUsers.clear();
            const size_t boxesBefore = boxes.shown.size();
            // Returns when the whole chain is over: the administrator's sign-in, the preferences
            // if they open, and the next operator's sign-in.
            page.SendMessage(WM_COMMAND, CPageMain::ID_PREFERENCES, 0);
            EXPECT_EQ(runs.size(), step.runsAfter);
            EXPECT_EQ(fixedUsers, step.dialogsShown);
            // The search begins at the boxes of this step. The test for a null caption must come
            // first, as the step may expect no box.
            const bool sawBox = std::any_of(boxes.shown.begin() + static_cast<std::ptrdiff_t>(boxesBefore),
                                            boxes.shown.end(), [&](const std::string& box) {
                                                return step.boxCaption && box.rfind(step.boxCaption, 0) == 0;
                                            });
            EXPECT_EQ(sawBox, step.boxCaption != nullptr);
            users.emplace_back(theUsers.GetCurrentUserID().GetString());
        }
        toolsAfter = Captions(page.GetToolsList());
        reversedAfter = listLowerTeethReversed;
    };
    EXPECT_FALSE(app.InitInstance());
    tools.preferences = kept;
    // A variable of the whole process that outlives the dialog. It is set back before the first
    // ASSERT so that later tests find the usual order.
    listLowerTeethReversed = FALSE;
    ASSERT_TRUE(reachedMainDialog);
    // Whoever signs in after each attempt is the next operator.
    EXPECT_EQ(users, (std::vector<std::string>{"jdoe", "jdoe", "jdoe"}));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_FALSE(runs[0].mounted);
    EXPECT_FALSE(runs[0].discoveredServer);
    EXPECT_TRUE(runs[0].editingRecorded);
    EXPECT_FALSE(runs[0].editedRecorded);
    EXPECT_NE(std::find(toolsAfter.begin(), toolsAfter.end(), "Display Monitor Test Pattern"), toolsAfter.end());
    EXPECT_TRUE(reversedAfter);
    const std::string log = AuditLogText();
    // Three attempts but one entry: the two that were refused or cancelled must not be recorded as
    // edits.
    EXPECT_EQ(Occurrences(log, "Editing preferences"), 1u);
    EXPECT_EQ(Occurrences(log, "Preferences edited"), 1u);
    // The counts above have shown that both texts are there, so the two positions can be compared.
    EXPECT_LT(log.find("Editing preferences"), log.find("Preferences edited"));
    // Each attempt ends with a sign-in of its own.
    EXPECT_GE(Occurrences(log, "User logged in"), 3u);
}

TEST_F(MainDialog, CancellingTheDatabaseSelectionAtStartEndsTheStart)
{
    // With both settings on, the start asks for the database before it makes the main dialog.
    Configure([](CProgramConfigurationFields& f) {
        f.m_enableMultipleDatabases = 1;
        f.m_promptForDatabase = 1;
    });
    answers->Set("RIZadiriv - Select Database",
                 [](CDialog& dialog) { shell_test::Click(*dialog.GetDlgItem(IDCANCEL)); });
    EXPECT_FALSE(app.InitInstance());
    EXPECT_FALSE(reachedMainDialog);
    // Shows that the selection dialog really came up. A start that ended for some other reason
    // would satisfy the two checks before this one.
    EXPECT_NE(std::find(answers->answered.begin(), answers->answered.end(), "RIZadiriv - Select Database"),
              answers->answered.end());
}

TEST_F(MainDialog, TheServerAndPrinterDefinitionsAreLoadedFromTheConfiguredFiles)
{
    EXPECT_FALSE(app.InitInstance());
    ASSERT_TRUE(reachedMainDialog);
    EXPECT_EQ(theDicomServers().GetPath(), theConfiguration.GetDicomServersFilePath());
    EXPECT_EQ(theDicomPrintServers().GetPath(), theConfiguration.GetDicomPrintServersFilePath());
    // Two empty paths would be equal as well, so the comparison above needs this.
    EXPECT_FALSE(theDicomPrintServers().GetPath().IsEmpty());
}

TEST_F(MainDialog, OutsideTheStartGroupsOnlyTheAdministratorsSignInStartsTheProgram)
{
    // The start is limited to groups and the user is in none of them, so a message comes first and
    // then the administrator's sign-in as the one way on. Cancelling that ends the start.
    Configure([](CProgramConfigurationFields& f) {
        f.m_activeDirectory = 1;
        f.m_restrictStartupToGroups = 1;
        f.m_differentAuthenticationUsers = 0;
    });
    answers->Set("Enter User ID", [](CDialog& dialog) { shell_test::Click(*dialog.GetDlgItem(IDCANCEL)); });
    EXPECT_FALSE(app.InitInstance());
    EXPECT_FALSE(reachedMainDialog);
    EXPECT_TRUE(boxes.Saw("Startup Permissions Required"));
    EXPECT_NE(std::find(answers->answered.begin(), answers->answered.end(), "Enter User ID"), answers->answered.end());
}

TEST_F(MainDialog, QuittingTheStartupMessageEndsTheStart)
{
    const fs::path page = isolated.root() / "Startup.HTM";
    // The stream is a temporary and closes at the end of this statement, so the page is complete
    // on disk before the program reads it.
    std::ofstream(page) << "<html><body><p>Notice</p></body></html>";
    Configure([page](CProgramConfigurationFields& f) {
        f.m_showHtmlStartScreen = 1;
        f.m_htmlStartScreenFile = page.c_str();
    });
    answers->Set("Startup Message", [](CDialog& dialog) { shell_test::Click(*dialog.GetDlgItem(IDCANCEL)); });
    EXPECT_FALSE(app.InitInstance());
    EXPECT_FALSE(reachedMainDialog);
}

// The least an image needs to be stored: SOP class (Secondary Capture), patient ID, and study,
// series and instance UIDs. The images share patient, study and series and differ only in the
// instance UID.
Ko::Dicom::Dataset RetrievedImage(const char* sopInstanceUid)
{
    Ko::Dicom::Dataset dataset;
    SetDicomString(dataset, 0x00080016, "1.2.840.10008.5.1.4.1.1.7", TRUE);
    SetDicomString(dataset, 0x00100020, "ID-RETRIEVED", TRUE);
    SetDicomString(dataset, 0x0020000D, "1.2.826.0.1.3680043.9.7.61", TRUE);
    SetDicomString(dataset, 0x0020000E, "1.2.826.0.1.3680043.9.7.61.1", TRUE);
    SetDicomString(dataset, 0x00080018, sopInstanceUid, TRUE);
    return dataset;
}

TEST_F(MainDialog, ClosingDeletesOnlyThisRunsTemporaryCopiesInNeitherQueue)
{
    // The local image was in the database before; the temporary copy was
    // retrieved by this run for viewing; the queued copy was retrieved too
    // but still waits to be forwarded.
    constexpr const char* kLocal = "1.2.826.0.1.3680043.9.7.61.1.1";
    constexpr const char* kTemporary = "1.2.826.0.1.3680043.9.7.61.1.2";
    constexpr const char* kQueued = "1.2.826.0.1.3680043.9.7.61.1.3";
    bool added = false;
    inspect = [&](CQuillmossKRMDlg& dialog) {
        // With this at 0 the retrieved images are to go when the program closes; it is the setting
        // that makes the deletion happen.
        theConfiguration.m_keepRetrievedImages = 0;
        // Added by hand, not acquired: nothing is queued on its own.
        theConfiguration.m_autoAddToStore = 0;
        // The chain stops at the first failure and leaves added false, so a failed preparation is
        // not mistaken for a deletion.
        added = theImageDatabase.AddImage(RetrievedImage(kLocal)) &&
                theImageDatabase.AddImage(RetrievedImage(kTemporary)) &&
                theImageDatabase.AddImage(RetrievedImage(kQueued)) &&
                theToStoreDatabase.QueueImageBySopUid(kQueued, "PACS", nullptr, 0);
        // Both retrieved images are marked as temporary, so the queue entry is the one thing that
        // sets them apart. The local image is not marked and must stay for that reason.
        dialog.AddTemporaryRetrievedImage(kTemporary);
        dialog.AddTemporaryRetrievedImage(kQueued);
    };
    EXPECT_FALSE(app.InitInstance());
    ASSERT_TRUE(reachedMainDialog);
    ASSERT_TRUE(added);
    // Looked up after InitInstance has returned, as the deletion is part of closing the dialog.
    _KRMImageRecord record{};
    EXPECT_TRUE(theImageDatabase.FindImage(kLocal, &record));
    EXPECT_FALSE(theImageDatabase.FindImage(kTemporary, &record));
    EXPECT_TRUE(theImageDatabase.FindImage(kQueued, &record));
}

// What the start page did on one station type: the Start button's counted
// seconds as its help text showed them, and the page it went to.
struct StationRun {
    bool startShown = false, captureShown = false, viewShown = false;
    // One entry for each change of the number, not one for each look at it.
    std::vector<int> seconds;
    UINT page = 0;
    int countdownAfter = 0;
};

// Takes the number behind the first " in ": for "viewing in 1 second." it skips the four
// characters of " in " and atoi reads 1, stopping at the blank. Without " in " the result is -1.
int SecondsInHelpText(const CString& text)
{
    const int at = text.Find(" in ");
    return at < 0 ? -1 : std::atoi(text.GetString() + at + 4);
}

// Pages for both roads, so that neither is disabled for want of its page.
class RoadPages {
public:
    RoadPages()
    {
        for (UINT id : {static_cast<UINT>(kPageWorklist), static_cast<UINT>(kPageViewQuery)})
            qm::shell::SetMainPageFactory(id, [id](CQuillmossKRMDlg&) {
                return std::make_unique<CPropertyPage>(id, id == kPageWorklist ? "Capture" : "Query");
            });
    }
    // Empties both slots again, so that tests on a disabled road do not find these pages.
    ~RoadPages()
    {
        qm::shell::SetMainPageFactory(kPageWorklist, nullptr);
        qm::shell::SetMainPageFactory(kPageViewQuery, nullptr);
    }
};

class StartPageStation : public MainDialog {
protected:
    // Runs the start page on the station type until it leaves for a road
    // (or the limit passes), recording the counted seconds.
    StationRun CountDown(int stationType, CString& lastText)
    {
        // Set before the start, since the station type decides which buttons the page shows and
        // whether it counts.
        Configure([stationType](CProgramConfigurationFields& f) { f.m_stationType = stationType; });
        StationRun run;
        inspect = [&](CQuillmossKRMDlg& dialog) {
            CPageMain& page = dialog.GetStartPage();
            run.startShown = page.GetStartButton().IsWindowVisible();
            run.captureShown = page.GetCaptureButton().IsWindowVisible();
            run.viewShown = page.GetViewButton().IsWindowVisible();
            qm::test::RunUntil(
                [&] {
                    // Checked before the help text is read: once the page has been left, its text
                    // no longer belongs to the count.
                    if (dialog.GetCurrentPageId() != kPageMain)
                        return true;
                    const CString text = page.GetStartButton().GetHelpText();
                    const int seconds = SecondsInHelpText(text);
                    // The loop looks far more often than the number changes. Comparing with the
                    // last entry turns 4, 4, 3, 3 into 4, 3.
                    if (run.seconds.empty() || run.seconds.back() != seconds) {
                        run.seconds.push_back(seconds);
                        // Ends up holding the text of the last number counted, which the tests
                        // compare word for word.
                        lastText = text;
                    }
                    return false;
                },
                8000);
            run.page = dialog.GetCurrentPageId();
            run.countdownAfter = page.GetCountdown();
        };
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_FALSE(app.InitInstance());
        EXPECT_TRUE(reachedMainDialog);
        return run;
    }
    // Made with the fixture, so both roads have their pages before the test starts the program.
    RoadPages pages;
};

TEST_F(StartPageStation, AViewingStationCountsDownThreeTwoOneAndOpensTheQueryPage)
{
    CString lastText;
    const StationRun run = CountDown(1, lastText);
    EXPECT_TRUE(run.startShown);
    EXPECT_FALSE(run.captureShown);
    EXPECT_FALSE(run.viewShown);
    // The 4 is what the text shows before the first tick; the three ticks after it bring 3, 2 and
    // 1.
    EXPECT_EQ(run.seconds, (std::vector<int>{4, 3, 2, 1}));
    // The full stop after "second" matters: it also makes sure that the last text does not say "1
    // seconds".
    EXPECT_NE(lastText.Find("taken to image viewing in 1 second."), -1) << lastText.GetString();
    EXPECT_EQ(run.page, static_cast<UINT>(kPageViewQuery));
    // -1 means that no countdown is running. A count left running would pull the user away again
    // after a return to the page.
    EXPECT_EQ(run.countdownAfter, -1);
}

TEST_F(StartPageStation, ACaptureStationCountsDownThreeTwoOneAndOpensTheWorklist)
{
    CString lastText;
    const StationRun run = CountDown(2, lastText);
    EXPECT_TRUE(run.startShown);
    EXPECT_FALSE(run.captureShown);
    EXPECT_FALSE(run.viewShown);
    EXPECT_EQ(run.seconds, (std::vector<int>{4, 3, 2, 1}));
    EXPECT_NE(lastText.Find("taken to image capture in 1 second."), -1) << lastText.GetString();
    EXPECT_EQ(run.page, static_cast<UINT>(kPageWorklist));
    EXPECT_EQ(run.countdownAfter, -1);
}

TEST_F(StartPageStation, AClickOnStartTakesTheRoadAtOnce)
{
    Configure([](CProgramConfigurationFields& f) { f.m_stationType = 2; });
    StationRun clicked;
    inspect = [&](CQuillmossKRMDlg& dialog) {
        CPageMain& page = dialog.GetStartPage();
        // One tick, then the click: the road comes before the next tick.
        qm::test::RunUntil([&page] { return page.GetCountdown() == 3; }, 3000);
        shell_test::Click(page.GetStartButton());
        // Read straight after the click with no waiting loop between, so the change of page has to
        // come from the click and not from the countdown.
        clicked.page = dialog.GetCurrentPageId();
        clicked.countdownAfter = page.GetCountdown();
    };
    EXPECT_FALSE(app.InitInstance());
    ASSERT_TRUE(reachedMainDialog);
    EXPECT_EQ(clicked.page, static_cast<UINT>(kPageWorklist));
    EXPECT_EQ(clicked.countdownAfter, -1);
}

TEST_F(StartPageStation, AMixedStationNeverCountsDownAndOffersBothRoads)
{
    Configure([](CProgramConfigurationFields& f) { f.m_stationType = 0; });
    StationRun mixed;
    UINT afterClick = 0;
    inspect = [&](CQuillmossKRMDlg& dialog) {
        CPageMain& page = dialog.GetStartPage();
        mixed.startShown = page.GetStartButton().IsWindowVisible();
        // Shown and enabled are taken together here, as on a mixed station both roads have to be
        // usable and not merely visible.
        mixed.captureShown = page.GetCaptureButton().IsWindowVisible() && page.GetCaptureButton().IsWindowEnabled();
        mixed.viewShown = page.GetViewButton().IsWindowVisible() && page.GetViewButton().IsWindowEnabled();
        // Past the first two ticks of a countdown, had there been one.
        qm::test::RunUntil([] { return false; }, 2200);
        mixed.page = dialog.GetCurrentPageId();
        mixed.countdownAfter = page.GetCountdown();
        // The click comes after the waiting time and the page was noted before it, so the change
        // to the query page is due to the click alone.
        shell_test::Click(page.GetViewButton());
        afterClick = dialog.GetCurrentPageId();
    };
    EXPECT_FALSE(app.InitInstance());
    ASSERT_TRUE(reachedMainDialog);
    EXPECT_FALSE(mixed.startShown);
    EXPECT_TRUE(mixed.captureShown);
    EXPECT_TRUE(mixed.viewShown);
    EXPECT_EQ(mixed.page, static_cast<UINT>(kPageMain));
    EXPECT_EQ(mixed.countdownAfter, -1);
    EXPECT_EQ(afterClick, static_cast<UINT>(kPageViewQuery));
}

TEST_F(StartPageStation, TheCaptureExtensionSeesEveryClickFirstAndMaySwallowIt)
{
    // The message structure belongs to the caller and changes with the next message, so just the
    // window and the message number are copied.
    struct Seen {
        HWND window;
        UINT message;
    };
    std::vector<Seen> seen;
    // The set-up dialogs' clicks go through; the View Images button's
    // presses are swallowed while asked to.
    HWND swallowed = nullptr;
    CQuillmossKRMApp::SetExtensionMessageFilter([&](MSG* message) {
        seen.push_back({message->hwnd, message->message});
        // TRUE means that the message is dealt with and goes no further. Holding back the press is
        // enough: the release alone makes no click.
        return swallowed && message->hwnd == swallowed && message->message == WM_LBUTTONDOWN ? TRUE : FALSE;
    });
    // The filter is static and refers to locals of this test. This guard is declared after them,
    // so it removes the filter before they go, even when an ASSERT leaves early.
    struct Reset {
        ~Reset() { CQuillmossKRMApp::SetExtensionMessageFilter(nullptr); }
    } reset;
    Configure([](CProgramConfigurationFields& f) { f.m_stationType = 0; });
    UINT whileSwallowed = 0, afterwards = 0;
    HWND view = nullptr;
    inspect = [&](CQuillmossKRMDlg& dialog) {
        CWnd& button = dialog.GetStartPage().GetViewButton();
        view = button.GetSafeHwnd();
        // From here on presses on this button are held back. The first click must leave the start
        // page showing, and the second, after the reset to null, must open the query page.
        swallowed = view;
        shell_test::Click(button);
        whileSwallowed = dialog.GetCurrentPageId();
        swallowed = nullptr;
        shell_test::Click(button);
        afterwards = dialog.GetCurrentPageId();
    };
    EXPECT_FALSE(app.InitInstance());
    ASSERT_TRUE(reachedMainDialog);
    EXPECT_EQ(whileSwallowed, static_cast<UINT>(kPageMain));
    EXPECT_EQ(afterwards, static_cast<UINT>(kPageViewQuery));
    const auto onView = std::count_if(seen.begin(), seen.end(), [view](const Seen& s) {
        return s.window == view && s.message == WM_LBUTTONDOWN;
    });
    // Both presses count, the swallowed one too: the filter sees a message before the button does.
    // The handle is merely compared here, so it does not matter that its window is gone.
    EXPECT_EQ(onView, 2);

    // Once the program ends, the extension is asked no more.
    app.ExitInstance();
    // Taken after ExitInstance, so messages seen while the program was ending do not count against
    // it.
    const size_t before = seen.size();
    // The dialog and its buttons are gone by now, so the click needs a window of its own.
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, nullptr, "Other", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
    shell_test::Click(other);
    other.DestroyWindow();
    EXPECT_EQ(seen.size(), before);
}

TEST_F(MainDialog, TheStartPageClipRestsAboveTheRoadsAndPlaysWhileThePageIsShown)
{
    int frames = 0;
    bool visible = false, above = false;
    // Both start at values that would fail the checks, in case the lambda does not run.
    UINT pause = 0, pauseAway = 1;
    inspect = [&](CQuillmossKRMDlg& dialog) {
        CPageMain& page = dialog.GetStartPage();
        COCTRLPAnimationControl& clip = page.GetAnimation();
        frames = clip.GetFrameCount();
        visible = clip.IsWindowVisible() != FALSE;
        CRect clipRect, capture;
        clip.GetWindowRect(&clipRect);
        page.GetCaptureButton().GetWindowRect(&capture);
        // The clip has to end at or above the top of the capture button and lie strictly between
        // its left and right edges.
        above = clipRect.bottom <= capture.top && clipRect.left > capture.left && clipRect.right < capture.right;
        pause = clip.GetIdleTimerElapse();
        dialog.ShowPage(kPageViewImages);
        // The clip uses one timer for the pause and one for playing. The sum is 0 only when both
        // are stopped.
        pauseAway = clip.GetIdleTimerElapse() + clip.GetSegmentTimerElapse();
    };
    // Written after the lambda but set before InitInstance runs it, so the ShowPage call in there
    // finds a page.
    qm::shell::SetMainPageFactory(kPageViewImages, [](CQuillmossKRMDlg&) {
        return std::make_unique<CPropertyPage>(static_cast<UINT>(kPageViewImages), "Images");
    });
    EXPECT_FALSE(app.InitInstance());
    ASSERT_TRUE(reachedMainDialog);
    EXPECT_EQ(frames, 24);
    EXPECT_TRUE(visible);
    EXPECT_TRUE(above);
    EXPECT_GE(pause, 2000u);
    EXPECT_LE(pause, 6000u);
    EXPECT_EQ(pauseAway, 0u) << "the clip stops when the page is left";
}

struct RoadCase {
    const char* name;
    std::vector<UINT> pages;  // the page slots filled
    bool capture, view;
};

class StartPageRoads : public MainDialog, public ::testing::WithParamInterface<RoadCase> {
protected:
    // The program is taken down first and the two slots are emptied after it, so the next case
    // starts without these pages.
    void TearDown() override
    {
        MainDialog::TearDown();
        qm::shell::SetMainPageFactory(kPageWorklist, nullptr);
        qm::shell::SetMainPageFactory(kPageViewQuery, nullptr);
    }
};

// A road's button is enabled exactly when a page of that road is installed,
// so that a page filled in later enables its button without more ado.
TEST_P(StartPageRoads, EachRoadButtonFollowsItsPageSlot)
{
    const RoadCase& c = GetParam();
    // The slots must be filled before the start, as the test looks at the buttons just as the
    // start page set them.
    for (UINT id : c.pages)
        qm::shell::SetMainPageFactory(id, [id](CQuillmossKRMDlg&) {
            return std::make_unique<CPropertyPage>(id, "Road");
        });
    // Begin as the opposite of what is expected, so a lambda that did not run cannot pass.
    bool capture = !c.capture, view = !c.view;
    UINT afterCapture = 0;
    inspect = [&](CQuillmossKRMDlg& dialog) {
        CPageMain& page = dialog.GetStartPage();
        capture = page.GetCaptureButton().IsWindowEnabled() != FALSE;
        view = page.GetViewButton().IsWindowEnabled() != FALSE;
        // A disabled button is not clicked; its state is already noted for the comparison.
        if (capture) {
            shell_test::Click(page.GetCaptureButton());
            afterCapture = dialog.GetCurrentPageId();
        }
    };
    EXPECT_FALSE(app.InitInstance());
    ASSERT_TRUE(reachedMainDialog);
    EXPECT_EQ(capture, c.capture);
    EXPECT_EQ(view, c.view);
    // Which page the capture road opens depends on the slots filled, so it is enough that the
    // start page was left.
    if (c.capture) {
        EXPECT_NE(afterCapture, static_cast<UINT>(kPageMain));
    }
}

// The last case shows that the View Images page belongs to both roads: filling its slot alone
// enables both buttons.
INSTANTIATE_TEST_SUITE_P(
    Slots, StartPageRoads,
    ::testing::Values(RoadCase{"none", {}, false, false},
                      RoadCase{"worklist", {kPageWorklist}, true, false},
                      RoadCase{"query", {kPageViewQuery}, false, true},
                      RoadCase{"both", {kPageWorklist, kPageViewQuery}, true, true},
                      RoadCase{"retrieved images only", {kPageViewImages}, true, true}),
    [](const ::testing::TestParamInfo<RoadCase>& info) {
        // Test names may hold just letters, digits and underscores, so "retrieved images only"
        // becomes "retrieved_images_only".
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

}  // namespace
}  // namespace main_dialog_test
