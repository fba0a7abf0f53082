// The user permissions page: each user and group button writes its database
// at once, judged by the accounts' python readers, with the page's messages;
// the twelve settings go to their shared fields on OK and the four checks
// of OK refuse with their boxes; a user list file is reconciled with the
// users. QM_PREFERENCES_DOC_DIR=docs writes docs/preferences-user-permissions.png.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFileDialog>
#include <QLineEdit>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <fstream>
#include <map>
#include <regex>

#include "accounts_fixture.h"
#include "controls/on_the_fly_dialog.h"
#include "databases/group_permissions_dlg.h"
#include "databases/groups.h"
#include "databases/user_password_dlg.h"
#include "databases/user_permissions_dlg.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "preferences/pages/pref_page_permissions.h"
#include "preferences/pages/pref_page_requires_permissions.h"
#include "platform/ui/window_list.h"
#include "preferences/user_list_file.h"
#include "testsupport/modal_dialog_driving.h"
#include "testsupport/peer.h"
#include "testsupport/slapd_directory.h"
#include "databases/permissions.h"
#include "databases/windows_sign_in.h"
#include "utility/folders_names.h"
#include "utility/installation_secrets.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"

namespace permissions_page_test {
namespace {

// Takes raw bytes and their count. C linkage lets the name be found from inside these namespaces;
// the stored inputs are replayed at the end of the test of empty lists.
extern "C" int FuzzUserListImport(const uint8_t* data, size_t size);

using namespace qm::test;
using P = CPrefPagePermissions;

// The number given to Show. This page and the guarded operations' page are both in the category,
// which one test uses to work on the two together.
constexpr UINT kPermissionsCategory = 1055;

// Adds to the account fixture a group database and two users: bob without permissions and carol
// with one. The results are read by separate python programs, so a test sees what has reached the
// disk and not what the program still holds in memory.
class PermissionsPageTest : public AccountPagesTest {
protected:
    void SetUp() override
    {
        AccountPagesTest::SetUp();
        groupsPath = (root.Root() / "KRMDatabaseGroups.KRMDB").string();
        ASSERT_TRUE(theGroups.OpenPath(groupsPath.c_str()));
        // Permissions are four 64-bit words. Carol's 0x4000 in the first word is the one listed as
        // Capture Images, and python prints it in decimal as 16384.
        const uint64_t none[4] = {0, 0, 0, 0};
        ASSERT_TRUE(theUsers.AddUser("bob", "Bob Stone", "", FALSE, FALSE, none));
        const uint64_t capture[4] = {0x4000, 0, 0, 0};
        ASSERT_TRUE(theUsers.AddUser("carol", "Carol Reed", "", FALSE, FALSE, capture));
    }
    void TearDown() override
    {
        // The groups are closed and the file dialog hook removed before the base class clears up.
        // The hook is process-wide, so one left behind would answer a file dialog in a later test.
        theGroups.Close();
        SetFileDialogHook(nullptr);
        AccountPagesTest::TearDown();
    }
    std::string KeyFile(const char* name) const { return (root.Root() / "Configs" / name).string(); }
    // "id flags name perms password" per user, as python reads the database.
    std::map<std::string, std::string> Users()
    {
        // A new process reads the file at each call, which makes this usable while the dialog is
        // still open. The key file is passed along because the reader needs it for the records.
        const auto result = RunCommand({"python3", std::string(QM_ACCOUNTS_READERS_DIR) + "/users.py", "dump",
                                        usersPath, KeyFile("UsersRecord.key")});
        EXPECT_EQ(result.exitCode, 0) << result.output;
        std::map<std::string, std::string> users;
        // Picks out flags, ID, name, permissions and password. Slot, failed count and history are
        // matched but not captured, so expectations do not depend on them. It is static, so the
        // expression is built once.
        static const std::regex line(
            R"(slot \d+ flags (\d+) id (.*) name (.*) perms (\d+) failed \d+ password (.*) history \d+)");
        std::istringstream lines(result.output);
        for (std::string text; std::getline(lines, text);) {
            std::smatch m;
            // Lines that do not match as a whole are skipped. The password is reduced to "set" or
            // nothing, so an expected line never needs the stored form; without a password the
            // line ends in a blank after the word, which the expectations must keep.
            if (std::regex_match(text, m, line))
                users[m[2]] = "flags " + m[1].str() + " name " + m[3].str() + " perms " + m[4].str() + " password " +
                              (m[5].str().empty() ? "" : "set");
        }
        return users;
    }
    std::vector<std::string> Groups()
    {
        const auto result = RunCommand({"python3", std::string(QM_ACCOUNTS_READERS_DIR) + "/groups.py", "dump",
                                        groupsPath, KeyFile("GroupsRecord.key")});
        EXPECT_EQ(result.exitCode, 0) << result.output;
        std::vector<std::string> groups;
        std::istringstream lines(result.output);
        // Cuts off what stands before "dn" and keeps the rest, so the slot does not matter.
        // Without that word find gives npos, adding 1 wraps to 0, and the whole line is kept for
        // the failure text.
        for (std::string line; std::getline(lines, line);)
            groups.push_back(line.substr(line.find(" dn ") + 1));
        return groups;
    }
    // The cast is unchecked, so the ID must be that of one of the page's lists.
    static CListCtrl& List(CPreferencesDlg& d, UINT id) { return static_cast<CListCtrl&>(Item(d, P::IDD, id)); }
    // Selects the row of that first-column text (with `add`, in addition to
    // the selection). The list lies below the part of the page the
    // offscreen dialog lays out, so its rows take no clicks: the row's
    // state is set as a click would set it, and the list tells its page.
    static void SelectRow(CListCtrl& list, const char* text, bool add = false)
    {
        // Searches the first column for the exact text and stops at the first hit. A missing row
        // ends the helper by ASSERT, but the calling test goes on with the former selection.
        int index = -1;
        for (int i = 0; i < list.GetItemCount() && index < 0; ++i)
            if (list.GetItemText(i, 0) == text)
                index = i;
        ASSERT_GE(index, 0) << text;
        // A plain selection first clears all rows, as a click without Ctrl does. With add the
        // former rows stay, which is how the tests choose several users.
        if (!add)
            for (int i = 0; i < list.GetItemCount(); ++i)
                list.SetItemState(i, 0, LVIS_SELECTED);
        list.SetItemState(index, LVIS_SELECTED, LVIS_SELECTED);
        QCoreApplication::processEvents();
        // Brings the buttons in line with the new selection, since a disabled button would not
        // take the click that follows. If the list's parent is not the page, the step is left out.
        if (auto* page = dynamic_cast<P*>(list.GetParent()))
            page->UpdateButtonStates();
    }
    // Returns after the button's work is done. For a button that opens a modal dialog that means
    // after the dialog has closed, so whatever answers it must be arranged beforehand.
    static void Press(CPreferencesDlg& d, UINT id) { ClickButton(Item(d, P::IDD, id)); }

    std::string groupsPath;
};

using Act = std::function<void(CPreferencesDlg&)>;

// The same dialog object shown again once the click that ends it returns
// (the page loops around its editor): `act` runs in its next modal run.
// The list dialog of that title once it runs, found among the windows.
void WhenListShown(const char* title, const std::function<void(COCTRLPOnTheFlyDialog&)>& act)
{
    // A timer is needed because the click that opens the dialog blocks its caller. The dialog's
    // own event loop still fires timers, so the poll finds the window from inside. Call this
    // before the click.
    auto* poll = new QTimer;
    poll->setInterval(5);
    const CString wanted(title);
    // The lambda holds copies of the action and the title, since this function has returned by the
    // time the timer fires.
    QObject::connect(poll, &QTimer::timeout, [poll, act, wanted] {
        // EnumWindows takes a plain function and one number, so the callback cannot capture. The
        // title goes in and the found dialog comes out through a pointer to this struct, which
        // stays alive during the call.
        struct Search {
            CString title;
            COCTRLPOnTheFlyDialog* found = nullptr;
        } search{wanted};
        EnumWindows(
            [](HWND window, LPARAM lParam) -> BOOL {
                auto* s = reinterpret_cast<Search*>(lParam);
                // Other kinds of window give null here and are passed over.
                auto* dialog = dynamic_cast<COCTRLPOnTheFlyDialog*>(CWnd::FromHandle(window));
                CString text;
                // Visible and still in its modal run: a dialog being built or already ending would
                // not handle a click. The title is compared last, and FALSE ends the search at the
                // first hit.
                if (dialog && dialog->IsWindowVisible() && dialog->ContinueModal()) {
                    dialog->GetWindowText(text);
                    if (text == s->title) {
                        s->found = dialog;
                        return FALSE;
                    }
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        if (!search.found)
            return;
        // The timer is stopped before the action runs. The action may open a further modal dialog,
        // whose event loop would otherwise fire this timer again and run the action twice.
        // deleteLater is used because the timer is still in the middle of its own signal.
        poll->stop();
        poll->deleteLater();
        act(*search.found);
    });
    poll->start();
}

void ClickListOk(COCTRLPOnTheFlyDialog& list)
{
    // The OK button is a control made at run time, so it is looked up by its ID in the dialog's
    // own list and checked for null before the click.
    COCTRLPOnTheFlyDialogControlBASE* ok = list.FindControl(IDOK);
    ASSERT_NE(ok, nullptr);
    ClickButton(*ok->GetWindow());
}

template <typename Dialog>
void WhenShown(const std::function<void(Dialog&)>& act)
{
    // As for the list dialogs, but found by type: the poll waits until the active modal dialog is
    // a Dialog. It too must be armed before the click that opens it.
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        Dialog* dialog = ActiveModal<Dialog>();
        // A dialog that has ended can still be the active one for a moment, and one not yet
        // visible takes no clicks. Both cases wait for the next tick, 5 ms later.
        if (!dialog || dialog->HasEnded() || !dialog->IsWindowVisible())
            return;
        poll->stop();
        poll->deleteLater();
        act(*dialog);
    });
    poll->start();
}

template <typename Dialog>
void WhenShownAgain(Dialog& dialog, const std::function<void(Dialog&)>& act)
{
    // Arm this directly before the click that ends the first run. Until that click the dialog
    // passes the test below too, so handling events in between would run the action too early.
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, &dialog, act] {
        // The address is compared, not just the type: it must be the same object shown a second
        // time. The lambda keeps a reference, so the dialog has to outlive the poll, as it does
        // while the page loops around it.
        if (ActiveModal<Dialog>() != &dialog || dialog.HasEnded())
            return;
        poll->stop();
        poll->deleteLater();
        act(dialog);
    });
    poll->start();
}

// The user editor opened by `start`, filled and ended by a click.
void InUserEditor(const std::function<void()>& start, const std::function<void(CUserPermissionsDlg&)>& fill,
                  bool ok = true)
{
    // The fill lambda runs inside the editor's modal loop, followed by the closing click. Putting
    // that click here means a case cannot forget it and leave the editor open.
    InDialog<CUserPermissionsDlg>(start, [&](CUserPermissionsDlg& editor) {
        fill(editor);
        ClickButton(ok ? editor.GetOkButton() : editor.GetCancelButton());
    });
}

// The password goes into both fields, so the editor's comparison of the two is satisfied and the
// outcome depends on the other input.
void TypeNewUser(CUserPermissionsDlg& editor, const char* id, const char* name, const char* password)
{
    Retype(editor.GetUserIdEdit(), id);
    Retype(editor.GetUserNameEdit(), name);
    Retype(editor.GetPasswordEdit(), password);
    Retype(editor.GetConfirmEdit(), password);
}

// The flags in the expected lines can be read from the cases: 8 is a disabled account, 4 a
// password to be changed after a reset. A button's effect must be in the file before the dialog
// ends, and Cancel must leave it there.
TEST_F(PermissionsPageTest, EachUserButtonWritesTheUsersAtOnceWithItsMessages)
{
    // The answer is given to all questions of a case alike. The boxes are listed in the order they
    // appear, and a user not named under changed must keep the same line.
    struct Case {
        const char* name;
        int answer;  // of the questions
        Act act;
        std::vector<std::string> boxes;
        std::map<std::string, std::string> changed;  // users whose line differs from before, "" gone
    } cases[] = {
        {"add", IDYES,
         [](CPreferencesDlg& d) {
             // The ticked permission turns into 0x4000, that is 16384 in the dump. The password
             // stays empty, which the rules in force here allow.
             InUserEditor([&] { Press(d, P::IDC_ADD_USER); },
                          [](CUserPermissionsDlg& e) {
                              TypeNewUser(e, "dave", "Dave Park", "");
                              Tick(e.GetPermissionList(), "Capture Images");
                          });
         },
         {},
         {{"dave", "flags 0 name Dave Park perms 16384 password "}}},
        {"an ID differing only in case is refused, the editor shown again", IDYES,
         [](CPreferencesDlg& d) {
             // Everything is armed before the button, because the click returns only when the page
             // has finished with its editor. The order is: editor opens and BOB is typed, the
             // second poll is armed, OK is refused, the same editor opens again and is cancelled.
             WhenShown<CUserPermissionsDlg>([](CUserPermissionsDlg& e) {
                                               TypeNewUser(e, "BOB", "Other Bob", "");
                                               WhenShownAgain<CUserPermissionsDlg>(e, [](CUserPermissionsDlg& again) {
                                                   // The refused entry must still be in the field, so
                                                   // the user can correct it instead of typing all
                                                   // again.
                                                   CString id;
                                                   again.GetUserIdEdit().GetWindowText(id);
                                                   EXPECT_STREQ(id, "BOB");
                                                   ClickButton(again.GetCancelButton());
                                               });
                                               ClickButton(e.GetOkButton());
                                           });
             Press(d, P::IDC_ADD_USER);
         },
         {"User Already Exists: A user already exists with the id 'BOB'.  Please enter a new ID for this user."},
         {}},
        {"admin with others is refused", IDYES,
         [](CPreferencesDlg& d) {
             // The second row is added to the selection. No editor is awaited, because the refusal
             // comes before one opens; an editor appearing here would have nothing to close it.
             SelectRow(List(d, P::IDC_USERS), "admin");
             SelectRow(List(d, P::IDC_USERS), "bob", true);
             Press(d, P::IDC_EDIT_USER);
         },
         {"Update Multiple Users: You cannot modify the administrator account with a group of other users.  The "
          "administrator account can only be modified directly and not as a group."},
         {}},
        {"disabling admin asked, No keeps it enabled and the rest is saved", IDNO,
         [](CPreferencesDlg& d) {
             // The answer No applies to the disabling alone. Admin's flags stay 3, without the 8,
             // while the permission ticked in the same editor is saved as 16384.
             SelectRow(List(d, P::IDC_USERS), "admin");
             InUserEditor([&] { Press(d, P::IDC_EDIT_USER); },
                          [](CUserPermissionsDlg& e) {
                              TickBox(e.GetDisabledBox());
                              Tick(e.GetPermissionList(), "Capture Images");
                          });
         },
         {"Disable The Admin Account?: Are you sure that you want to disable the admin account?  The 'admin' account "
          "is the login that controls access to the system preferences.  If you disable the 'admin' account, anyone "
          "can access the preferences of this application.\n\nAre you sure that you want to disable this account?"},
         {{"admin", "flags 3 name Default Administrator perms 16384 password set"}}},
        {"several users keep their names", IDYES,
         [](CPreferencesDlg& d) {
             // One editor serves both accounts. The placeholder in the name field must not be
             // stored, so both keep their names. The permissions do go to both: carol's 16384
             // becomes 0, since nothing is ticked.
             SelectRow(List(d, P::IDC_USERS), "bob");
             SelectRow(List(d, P::IDC_USERS), "carol", true);
             InUserEditor([&] { Press(d, P::IDC_EDIT_USER); },
                          [](CUserPermissionsDlg& e) {
                              CString name;
                              e.GetUserNameEdit().GetWindowText(name);
                              EXPECT_STREQ(name, "<Multiple Users>");
                              TickBox(e.GetDisabledBox());
                          });
         },
         {},
         {{"bob", "flags 8 name Bob Stone perms 0 password "}, {"carol", "flags 8 name Carol Reed perms 0 password "}}},
        {"the default account is not deleted", IDYES,
         [](CPreferencesDlg& d) {
             // The question names both accounts and is asked once. Admin is then refused and bob
             // is still deleted, so one failure does not stop the rest.
             SelectRow(List(d, P::IDC_USERS), "admin");
             SelectRow(List(d, P::IDC_USERS), "bob", true);
             Press(d, P::IDC_DELETE_USER);
         },
         {"Delete User(s): Are you sure you want to delete the following user(s)?\n\n    admin\n    bob",
          "UNABLE_TO_DELETE"},
         {{"bob", ""}}},
        {"reset", IDYES,
         [](CPreferencesDlg& d) {
             // The reset sets flag 4 and leaves name and permissions alone.
             SelectRow(List(d, P::IDC_USERS), "carol");
             Press(d, P::IDC_RESET_PASSWORD);
         },
         {"Reset Passwords: Are you sure that you want to reset the passwords for the selected user(s)?"},
         {{"carol", "flags 4 name Carol Reed perms 16384 password "}}},
        {"change", IDYES,
         [](CPreferencesDlg& d) {
             // Here the password itself is changed and flag 4 stays off, unlike after a reset.
             SelectRow(List(d, P::IDC_USERS), "bob");
             InDialog<CUserPasswordDlg>([&] { Press(d, P::IDC_CHANGE_PASSWORD); },
                                        [](CUserPasswordDlg& p) {
                                            Retype(p.GetNewEdit(), "Fresh#42");
                                            Retype(p.GetConfirmEdit(), "Fresh#42");
                                            ClickButton(p.GetOkButton());
                                        });
         },
         {},
         {{"bob", "flags 0 name Bob Stone perms 0 password set"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The users object is reset before its file is removed and opened anew. Each case thus
        // starts with admin, bob and carol, whatever the case before added, deleted or disabled.
        theUsers.Reset();
        std::filesystem::remove(usersPath);
        ASSERT_TRUE(theUsers.Open(usersPath.c_str(), "Start#123", FALSE, 0));
        const uint64_t none[4] = {0, 0, 0, 0};
        const uint64_t capture[4] = {0x4000, 0, 0, 0};
        ASSERT_TRUE(theUsers.AddUser("bob", "Bob Stone", "", FALSE, FALSE, none));
        ASSERT_TRUE(theUsers.AddUser("carol", "Carol Reed", "", FALSE, FALSE, capture));
        Reset();
        // Taken after the users are in place and before the dialog opens; the accounts a case does
        // not name are compared with it later.
        const auto before = Users();
        root.answer = c.answer;
        RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kPermissionsCategory);
            c.act(shown);
            // Written already, before the dialog ends.
            auto now = Users();
            for (const auto& [id, line] : c.changed) {
                if (line.empty())
                    EXPECT_EQ(now.count(id), 0u) << id;
                else
                    EXPECT_EQ(now[id], line) << id;
            }
            ClickButton(shown.GetCancelButton());
        });
        // Back to the usual answer, so that a No from this case does not reach a later dialog.
        root.answer = IDOK;
        // ASSERT, because the loop below indexes the boxes by the expected count.
        ASSERT_EQ(root.boxes.size(), c.boxes.size()) << (root.boxes.empty() ? "" : root.boxes.back());
        for (size_t i = 0; i < c.boxes.size(); ++i) {
            // A marker for the one message whose ending gives a reason. Just its fixed beginning
            // is compared, up to the two blanks before the reason.
            if (c.boxes[i] == "UNABLE_TO_DELETE")
                EXPECT_EQ(root.boxes[i].rfind("Unable To Delete User: The specified user could not be deleted from "
                                              "the databaes.  ",
                                              0),
                          0u)
                    << root.boxes[i];
            else
                EXPECT_EQ(root.boxes[i], c.boxes[i]);
        }
        // Cancel undid nothing; nothing else changed.
        auto after = Users();
        // The accounts not named in the case must have the same line as before. Together with the
        // next loop this covers both what should move and what should not.
        for (const auto& [id, line] : before) {
            if (!c.changed.count(id)) {
                EXPECT_EQ(after[id], line) << id;
            }
        }
        for (const auto& [id, line] : c.changed) {
            if (line.empty()) {
                EXPECT_EQ(after.count(id), 0u) << id;
            } else {
                EXPECT_EQ(after[id], line) << id;
            }
        }
        EXPECT_TRUE(Changes().empty());
    }
}

// A user added through the editor is listed at once, among the others; the
// editor opens on the screen, whatever part of the page is scrolled into view.
// The users grid's cell of the account's row under the column of that title.
std::string Cell(CListCtrl& list, const char* id, const char* column)
{
    // The column is found by its heading and the row by the ID in column 0, so the order of the
    // permissions does not matter. The fallback text cannot be taken for Yes or No.
    QTreeWidget* tree = TreeOf(list);
    for (int c = 0; c < tree->columnCount(); ++c)
        if (tree->headerItem()->text(c) == column)
            for (int row = 0; row < tree->topLevelItemCount(); ++row)
                if (tree->topLevelItem(row)->text(0) == id)
                    return tree->topLevelItem(row)->text(c).toStdString();
    return "<no cell>";
}

// The administrator holds only the permissions given to it, as its row in
// the users grid shows, so a ticked guarded operation refuses it as it
// refuses the others: the tick names the accounts that lack the permission
// while the administrator is one of them, and says nothing once it is not.
// With directory integration the groups decide and nothing is said.
TEST_F(PermissionsPageTest, TickingAGuardedOperationNamesTheAccountsThatLackItsPermissionWhileAdminDoes)
{
    using R = CPrefPageRequiresPermissions;
    // Carol has the permission and is not in the list, so the message names admin and bob.
    const std::string told =
        "Permission Required: Once these options are saved, 'Capturing images' is refused to every account without "
        "the 'Capture Images' permission, the 'admin' account too: it holds only the permissions given to it.  These "
        "accounts do not have it: admin, bob.\n\nGive it to them with 'Edit User' on the 'User Permissions' page.";
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kPermissionsCategory);
        CListCtrl& users = List(shown, P::IDC_USERS);
        CWnd& options = Item(shown, R::IDD, R::IDC_OPTIONS);
        EXPECT_EQ(Cell(users, "admin", "Capture Images"), "No");
        EXPECT_EQ(Cell(users, "carol", "Capture Images"), "Yes");
        Tick(options, "Capturing images*");
        EXPECT_EQ(root.boxes, std::vector<std::string>{told});
        // The recorded text is caption, colon, blank and message. Skipping the caption's 19
        // characters and 2 more leaves the message alone for the picture.
        if (const char* folder = std::getenv("QM_PREFERENCES_DOC_DIR")) {
            const std::string caption = "Permission Required";
            EXPECT_TRUE(qm::platform::ui::RenderMessageBoxToPng(told.substr(caption.size() + 2).c_str(),
                                                                caption.c_str(), OSP_MB_INFO,
                                                                std::string(folder) + "/preferences-permission-required.png"));
        }
        // Unticking says nothing; the administrator given the permission in
        // the grid's editor, the next tick says nothing either.
        Tick(options, "Capturing images*");
        // The permission is given in the same run of the preferences, so the next tick has to
        // judge the accounts as they are now, not as they were when the page opened.
        SelectRow(users, "admin");
        InUserEditor([&] { Press(shown, P::IDC_EDIT_USER); },
                     [](CUserPermissionsDlg& editor) { Tick(editor.GetPermissionList(), "Capture Images"); });
        EXPECT_EQ(Cell(users, "admin", "Capture Images"), "Yes");
        Tick(options, "Capturing images*");
        // Still one box after three ticks: the first one told, the second took the tick away, and
        // at the third admin holds the permission. Bob still lacks it, but that alone brings no
        // message.
        EXPECT_EQ(root.boxes, std::vector<std::string>{told});
        ClickButton(shown.GetOkButton());
    });
    EXPECT_EQ(theConfiguration.m_capturingNeedsPermission, 1);

    // The second half starts with an empty list, so a box here can come only from the run with
    // directory integration on.
    root.boxes.clear();
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_activeDirectory = 1; });
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kPermissionsCategory);
        Tick(Item(shown, R::IDD, R::IDC_OPTIONS), "Importing images*");
        ClickButton(shown.GetCancelButton());
    });
    EXPECT_TRUE(root.boxes.empty()) << root.boxes.front();
}

TEST_F(PermissionsPageTest, AnAddedUserIsListedAndTheEditorOpensOnTheScreen)
{
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kPermissionsCategory);
        CListCtrl& users = List(shown, P::IDC_USERS);
        // Reads the IDs from the list itself, not from the database, since the point is what the
        // user sees. It runs once before and once after the editor.
        const auto rows = [&] {
            // A row shows only in the list's columns: ID, name, disabled and
            // the permissions.
            EXPECT_GT(users.GetColumnCount(), 3);
            std::vector<std::string> ids;
            for (int i = 0; i < users.GetItemCount(); ++i)
                ids.push_back(users.GetItemText(i, 0).GetString());
            return ids;
        };
        EXPECT_EQ(rows(), (std::vector<std::string>{"admin", "bob", "carol"}));
        // Filled inside the editor and compared after it has closed, when its widget can no longer
        // be asked.
        QRect placed, screen;
        InUserEditor([&] { Press(shown, P::IDC_ADD_USER); },
                     [&](CUserPermissionsDlg& e) {
                         // The frame counts as part of the window, and the available area leaves
                         // out what the desktop reserves. The whole editor, title bar included,
                         // must lie inside it.
                         placed = e.GetWidget()->frameGeometry();
                         screen = e.GetWidget()->screen()->availableGeometry();
                         TypeNewUser(e, "dave", "Dave Park", "");
                     });
        // The new user must be there without the page being opened again, and the three others
        // must still be listed.
        EXPECT_EQ(rows(), (std::vector<std::string>{"admin", "bob", "carol", "dave"}));
        EXPECT_TRUE(screen.contains(placed)) << "the editor at " << placed.x() << "," << placed.y() << " "
                                             << placed.width() << "x" << placed.height() << " on a screen of "
                                             << screen.width() << "x" << screen.height();
        ClickButton(shown.GetCancelButton());
    });
}

TEST_F(PermissionsPageTest, ButtonsFollowTheSelectionAndTheUsersAreCopiedWithoutPasswords)
{
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kPermissionsCategory);
        // With nothing selected there is no account to work on, so all four buttons start
        // disabled.
        for (UINT id : {P::IDC_EDIT_USER, P::IDC_DELETE_USER, P::IDC_RESET_PASSWORD, P::IDC_CHANGE_PASSWORD})
            EXPECT_FALSE(Item(shown, P::IDD, id).IsWindowEnabled()) << id;
        // Without a selection all users are copied. After two are selected the second copy holds
        // just those, and the users without permissions show <None>.
        Press(shown, P::IDC_COPY_USERS);
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
                  "admin, Default Administrator, <None>\nbob, Bob Stone, <None>\ncarol, Carol Reed, Capture Images");
        SelectRow(List(shown, P::IDC_USERS), "bob");
        SelectRow(List(shown, P::IDC_USERS), "carol", true);
        for (UINT id : {P::IDC_EDIT_USER, P::IDC_DELETE_USER, P::IDC_RESET_PASSWORD})
            EXPECT_TRUE(Item(shown, P::IDD, id).IsWindowEnabled()) << id;
        // A password is changed for one user at a time, so this button goes off when two are
        // selected, while the other three stay usable.
        EXPECT_FALSE(Item(shown, P::IDD, P::IDC_CHANGE_PASSWORD).IsWindowEnabled());
        Press(shown, P::IDC_COPY_USERS);
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
                  "bob, Bob Stone, <None>\ncarol, Carol Reed, Capture Images");
        if (const char* folder = std::getenv("QM_PREFERENCES_DOC_DIR")) {
            QCoreApplication::processEvents();
            shown.GetWidget()->grab().save(QString::fromUtf8(folder) + "/preferences-user-permissions.png");
        }
        ClickButton(shown.GetCancelButton());
    });
}

TEST_F(PermissionsPageTest, GroupsDifferingInCaseAreBothKeptAndAnExactDuplicateIsRefused)
{
    // Adds one group through its editor. The flag tells whether a refusal is expected, in which
    // case the editor comes a second time and needs its own closing click.
    auto addGroup = [](CPreferencesDlg& d, const char* dn, const char* name, bool again) {
        WhenShown<CGroupPermissionsDlg>([dn, name, again](CGroupPermissionsDlg& e) {
                                           Retype(e.GetGroupDnEdit(), dn);
                                           Retype(e.GetGroupNameEdit(), name);
                                           Tick(e.GetPermissionList(), "Start Application");
                                           if (!again) {
                                               ClickButton(e.GetOkButton());
                                               return;
                                           }
                                           // Refused: the editor comes again, and is cancelled.
                                           WhenShownAgain<CGroupPermissionsDlg>(e, [](CGroupPermissionsDlg& second) {
                                               // Cancel on the second showing ends the page's loop
                                               // around the editor, and no group is added.
                                               ClickButton(second.GetCancelButton());
                                           });
                                           ClickButton(e.GetOkButton());
                                       });
        // Pressed last, after the poll is armed: the click does not return before the editor has
        // closed.
        Press(d, P::IDC_ADD_GROUP);
    };
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kPermissionsCategory);
        TickBox(Item(shown, P::IDD, P::IDC_ACTIVE_DIRECTORY));
        // The second name differs from the first in case alone and is kept. The third repeats the
        // first exactly and is refused, although its display name is new: it is the DN that must
        // be unique.
        addGroup(shown, "CN=Staff,DC=example,DC=com", "Staff", false);
        addGroup(shown, "cn=staff,dc=example,dc=com", "staff", false);
        addGroup(shown, "CN=Staff,DC=example,DC=com", "Again", true);
        EXPECT_EQ(Groups().size(), 2u);
        ClickButton(shown.GetCancelButton());
    });
    EXPECT_EQ(root.boxes, std::vector<std::string>{"Group Already Exists: The group DN 'CN=Staff,DC=example,DC=com' "
                                                   "already exists.  Please check the group DN of the new group that "
                                                   "you are trying to add."});
    // Read again after Cancel: both groups are still there, in the order they were added.
    const auto groups = Groups();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].rfind("dn CN=Staff,DC=example,DC=com name Staff", 0), 0u) << groups[0];
    EXPECT_EQ(groups[1].rfind("dn cn=staff,dc=example,dc=com name staff", 0), 0u) << groups[1];
}

TEST_F(PermissionsPageTest, TheSettingsGoToTheirSharedFieldsAndOkChecksThem)
{
    // The before step prepares users or groups directly, without the page. An empty list of boxes
    // means that OK accepts; a case with boxes must be refused and is not asked for changes.
    struct Case {
        const char* name;
        std::function<void()> before;
        int answer;
        Act act;
        std::set<std::string> changes;
        std::vector<std::string> boxes;  // empty: accepted
    } cases[] = {
        {"base IDs on logon", [] {}, IDYES, [](CPreferencesDlg& d) { TickBox(Item(d, P::IDD, P::IDC_BASE_IDS_ON_LOGON)); },
         {"shared 92=1"}, {}},
        {"mask entered IDs", [] {}, IDYES, [](CPreferencesDlg& d) { TickBox(Item(d, P::IDD, P::IDC_MASK_USER_IDS)); },
         {"shared 95=1"}, {}},
        {"require login, associate off", [] {}, IDYES,
         [](CPreferencesDlg& d) {
             // The second box is usable only after the first is ticked. It starts ticked, so the
             // click switches it off and 94 is stored as 0.
             TickBox(Item(d, P::IDD, P::IDC_REQUIRE_LOGIN));
             EXPECT_TRUE(Item(d, P::IDD, P::IDC_ASSOCIATE_LOGIN).IsWindowEnabled());
             TickBox(Item(d, P::IDD, P::IDC_ASSOCIATE_LOGIN));
         },
         {"shared 93=1", "shared 94=0"}, {}},
        {"administrator disabled, login required", [] {
             // The record is fetched, changed and written back as a whole, so the administrator's
             // other fields stay as they are. ASSERT in this lambda leaves the lambda, not the
             // test.
             _OUPWDUserPasswordRecord admin{};
             ASSERT_TRUE(theUsers.FindUser("admin", &admin));
             admin.entry.flags |= KRM_USER_DISABLED;
             ASSERT_TRUE(theUsers.UpdateUser(&admin));
         },
         IDYES, [](CPreferencesDlg& d) { TickBox(Item(d, P::IDD, P::IDC_REQUIRE_LOGIN)); }, {},
         {"Administrator Account Is Disabled: You must enable your administrator account before you can enable the "
          "'Require a user to login at application startup' option."}},
        {"directory without groups", [] {}, IDYES,
         [](CPreferencesDlg& d) { TickBox(Item(d, P::IDD, P::IDC_ACTIVE_DIRECTORY)); }, {},
         {"No Active Directory Groups Specified: You must specify at least one Active Directory group when integration "
          "with Active Directory is enabled."}},
        {"directory with a group, the other settings", [] { ASSERT_TRUE(theGroups.AddGroup("CN=A", "A", 0x1000, 0)); },
         IDYES,
         [](CPreferencesDlg& d) {
             // With the directory in charge, the settings of the program's own login no longer
             // apply, and their controls must go off at once, before OK.
             TickBox(Item(d, P::IDD, P::IDC_ACTIVE_DIRECTORY));
             for (UINT id : {P::IDC_BASE_IDS_ON_LOGON, P::IDC_REQUIRE_LOGIN, P::IDC_MASK_USER_IDS})
                 EXPECT_FALSE(Item(d, P::IDD, id).IsWindowEnabled()) << id;
             TickBox(Item(d, P::IDD, P::IDC_AUTHENTICATE_PERMISSIONS));
             // The third entry, index 2, is what appears as 2 in field 111.
             ChooseByKeysIn(Item(d, P::IDD, P::IDC_AUTHENTICATION_METHOD), 2);
             TickBox(Item(d, P::IDD, P::IDC_OTHER_USER_NAMES));
         },
         {"shared 109=1", "shared 110=1", "shared 111=2", "shared 170=1"}, {}},
        {"restricting start-up answered No", [] { ASSERT_TRUE(theGroups.AddGroup("CN=A", "A", 0x800, 0)); }, IDNO,
         [](CPreferencesDlg& d) {
             // There is a group, so the check for groups passes and the question comes next.
             // Answering No refuses OK, and nothing is stored.
             TickBox(Item(d, P::IDD, P::IDC_ACTIVE_DIRECTORY));
             TickBox(Item(d, P::IDD, P::IDC_RESTRICT_STARTUP));
             for (UINT id : {P::IDC_AUTHENTICATE_AT_STARTUP, P::IDC_NO_USER_NAME_AT_STARTUP, P::IDC_PERSIST_STARTUP_USER})
                 EXPECT_TRUE(Item(d, P::IDD, id).IsWindowEnabled()) << id;
         },
         {},
         {"Restrict Application Startup: Are you sure that you want to restrict the startup of the application to "
          "certain groups?"}},
        {"restricting start-up with no group that may start", [] { ASSERT_TRUE(theGroups.AddGroup("CN=A", "A", 0x1000, 0)); },
         IDYES,
         [](CPreferencesDlg& d) {
             // The only group holds 0x1000, which does not count as leave to start the program.
             // Yes to the question therefore leads to the second box, and OK is refused all the
             // same.
             TickBox(Item(d, P::IDD, P::IDC_ACTIVE_DIRECTORY));
             TickBox(Item(d, P::IDD, P::IDC_RESTRICT_STARTUP));
         },
         {},
         {"Restrict Application Startup: Are you sure that you want to restrict the startup of the application to "
          "certain groups?",
          "Restrict Application Startup: You did not specify any groups that have permissions to start the "
          "application."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        // Both databases are closed before their files are removed and are then created anew. A
        // group or a disabled administrator from one case would otherwise decide the checks of the
        // next.
        theGroups.Close();
        std::filesystem::remove(groupsPath);
        ASSERT_TRUE(theGroups.OpenPath(groupsPath.c_str()));
        theUsers.Reset();
        std::filesystem::remove(usersPath);
        ASSERT_TRUE(theUsers.Open(usersPath.c_str(), "Start#123", FALSE, 0));
        // Runs after the databases exist and before the dialog opens, so the page finds the
        // prepared accounts when it loads.
        c.before();
        root.answer = c.answer;
        bool refused = false;
        RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kPermissionsCategory);
            c.act(shown);
            ClickButton(shown.GetOkButton());
            // Whether OK was accepted is seen from the dialog having ended. If not, Cancel closes
            // it, so that RunDialog can return.
            refused = !shown.HasEnded();
            if (refused)
                ClickButton(shown.GetCancelButton());
        });
        root.answer = IDOK;
        EXPECT_EQ(root.boxes, c.boxes);
        if (c.boxes.empty()) {
            EXPECT_FALSE(refused);
            EXPECT_EQ(Changes(), c.changes);
        } else {
            EXPECT_TRUE(refused);
        }
    }
}

// The file import: the file dialog answered with the file, the list
// dialogs by their OK buttons, the user editor by a ticked permission.
TEST_F(PermissionsPageTest, AUserListFileIsReconciledWithTheUsers)
{
    const std::string file = (root.Root() / "users.txt").string();
    // CR-LF, a byte that is not UTF-8, blank lines, a 5,000-character line,
    // "BOB" (not added: bob exists; bob then offered for removal) and admin.
    std::ofstream(file, std::ios::binary) << "erin\r\n\xE9ric\r\n\r\n\nBOB\n" << std::string(5000, 'z') << "\nadmin\nerin\n";
    CStringArray read;
    ASSERT_TRUE(qm::preferences::ReadUserListFile(file.c_str(), read));
    // The entries are erin, \xE9ric, BOB, two pieces of the long line and admin. Blank lines are
    // dropped, and the second erin is not taken again. The long line is split at 4095 characters,
    // leaving 5000 - 4095 = 905.
    ASSERT_EQ(read.GetSize(), 6);
    EXPECT_EQ(read[3].GetLength(), 4095);
    EXPECT_EQ(read[4].GetLength(), 905);
    // The file is typed into the dialog's own name field and accepted. accept is protected in
    // QFileDialog and public in QDialog, hence the cast.
    SetFileDialogHook([file](QFileDialog& chooser) {
        auto* name = chooser.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText(QString::fromStdString(file));
        static_cast<QDialog&>(chooser).accept();
    });
    // Yes is for the question whether the users really are to be removed.
    root.answer = IDYES;
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kPermissionsCategory);
        // The dialogs come one after the other: verify the list, confirm the removals, choose the
        // permissions. Each answer is armed inside the one before it and ahead of the click that
        // leads on, so none is waited for too late.
        WhenListShown("Please Verify The List Of Users", [](COCTRLPOnTheFlyDialog& verify) {
            WhenListShown("Users Have Been Removed From The User Group", [](COCTRLPOnTheFlyDialog& removal) {
                WhenShown<CUserPermissionsDlg>([](CUserPermissionsDlg& e) {
                    Tick(e.GetPermissionList(), "Capture Images");
                    ClickButton(e.GetOkButton());
                });
                ClickListOk(removal);
            });
            ClickListOk(verify);
        });
        Press(shown, P::IDC_IMPORT_FROM_FILE);
        ClickButton(shown.GetCancelButton());
    });
    root.answer = IDOK;
    // The two over-long lines are refused one by one, with the reason; the
    // rest of the list still goes in.
    const std::string tooLong = "Unable To Add New User: The specified user could not be added to the databaes.  The "
                                "username cannot be longer than 127 characters.";
    // The question comes first, then one refusal for each piece of the long line, as 4095 and 905
    // are both above 127.
    EXPECT_EQ(root.boxes, (std::vector<std::string>{"Users Have Been Removed From The User Group: Are you sure that "
                                                    "you want to remove these users?",
                                                    tooLong, tooLong}));
    const auto users = Users();
    EXPECT_EQ(users.count("bob"), 0u);
    EXPECT_EQ(users.count("carol"), 0u);
    EXPECT_EQ(users.count("admin"), 1u);
    // Added with an empty password and the reset flag.
    EXPECT_EQ(users.at("erin"), "flags 4 name erin perms 16384 password ");
    EXPECT_EQ(users.count("BOB"), 0u);
    // Collects the IDs for the failure message, cut to eight characters so that a long one would
    // not flood it.
    std::string ids;
    for (const auto& [id, line] : users)
        ids += "[" + id.substr(0, 8) + "]";
    // admin, erin and \xE9ric: no long line became an account under a cut ID.
    EXPECT_EQ(users.size(), 3u) << ids;
}

TEST_F(PermissionsPageTest, EmptyUserListsAndBlankPasswordsRefusedByTheRules)
{
    // The file holds nothing but line ends of both kinds. It must count as no users and stop with
    // a message, before a list is shown or a removal is offered.
    const std::string file = (root.Root() / "empty.txt").string();
    std::ofstream(file, std::ios::binary) << "\r\n\n\r\n";
    // The hook stays set for both imports and names the same path; the second import differs
    // because the file is written again.
    SetFileDialogHook([file](QFileDialog& chooser) {
        auto* name = chooser.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText(QString::fromStdString(file));
        static_cast<QDialog&>(chooser).accept();
    });
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kPermissionsCategory);
        Press(shown, P::IDC_IMPORT_FROM_FILE);
        ClickButton(shown.GetCancelButton());
    });
    EXPECT_EQ(root.boxes, std::vector<std::string>{"No Users Selected: There were no users in the specified in the file."});
    // "Medium": blank passwords are refused, so every imported user fails.
    root.boxes.clear();
    // Changed in memory, after the fixture's users were added with empty passwords, so these stay.
    // Imported users get an empty password too and are now refused.
    theUsers.GetPasswordRequirements().SetMedium(8);
    // Opening the stream again replaces the old content. Bob and carol are listed so that they are
    // not offered for removal, which would need a further answer; frank and gina are the two who
    // fail.
    std::ofstream(file, std::ios::binary) << "frank\ngina\nbob\ncarol\n";
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kPermissionsCategory);
        WhenListShown("Please Verify The List Of Users", [](COCTRLPOnTheFlyDialog& verify) {
            // The permission editor is armed before the list's OK. Nothing is ticked in it: the
            // import has to fail because of the password.
            WhenShown<CUserPermissionsDlg>([](CUserPermissionsDlg& e) { ClickButton(e.GetOkButton()); });
            ClickListOk(verify);
        });
        Press(shown, P::IDC_IMPORT_FROM_FILE);
        ClickButton(shown.GetCancelButton());
    });
    // One box for frank and one for gina: the first refusal does not end the import. Admin, bob
    // and carol remain.
    ASSERT_EQ(root.boxes.size(), 2u);
    for (const std::string& box : root.boxes)
        EXPECT_EQ(box.rfind("Unable To Add New User: The specified user could not be added to the databaes.  ", 0), 0u)
            << box;
    EXPECT_EQ(Users().size(), 3u);
    int seeds = 0;
    // Replays the stored inputs, read as binary; the lower limit below keeps an emptied folder
    // from passing as tested.
    for (const auto& entry : fs::directory_iterator(fs::path(QM_FUZZ_CORPUS_DIR) / "fuzz_user_list_import")) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(FuzzUserListImport(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
        ++seeds;
    }
    EXPECT_GE(seeds, 3);
}

// The directory's side of the page against slapd started here: a group's
// members imported as users, the start restriction's check of the signed-in
// user's groups, and the current user's information on the clipboard.
qm::test::SlapdDirectory& Directory()
{
    // Made at the first call. The constant below calls this during static initialisation, when a
    // plain global might not have been constructed yet; a static inside the function has no such
    // order problem.
    static qm::test::SlapdDirectory directory;
    return directory;
}

// libldap reads ldap.conf at its first use in the process.
const bool kLdapConfPrepared = (Directory().Prepare(), true);

// The full names of the two groups. They serve both in the directory's data and in the group
// records, and must agree for a membership to be found.
const char* const kTechs = "cn=Techs,ou=Groups,dc=example,dc=test";
const char* const kStarters = "cn=Starters,ou=Groups,dc=example,dc=test";

// Adds a running directory server to the page's fixture. The server is started once for the suite,
// while the user and group databases are made anew for each test.
class PermissionsPageDirectoryTest : public PermissionsPageTest {
protected:
    static void SetUpTestSuite()
    {
        // Without the server programs nothing is started and ready stays false; SetUp deals with
        // that case.
        if (!qm::test::SlapdDirectory::Available())
            return;
        // The account running the test becomes a person in the directory, so that the page's
        // look-up of the signed-in user finds an entry.
        me = OSPGetUserName().GetString();
        // Techs holds dana, erin and frank, Starters holds just the signed-in user, and boss is in
        // neither. The blank line between the two records is needed: in this format it ends an
        // entry.
        ready = Directory().Start({{"me", me, "me-pw"},
                                   {"dana", "dana", "dana-pw"},
                                   {"erin", "erin", "erin-pw"},
                                   {"frank", "frank", "frank-pw"},
                                   {"boss", "boss", "boss-pw"}},
                                  std::string("dn: ") + kTechs +
                                      "\nobjectClass: groupOfNames\ncn: Techs\n"
                                      "member: uid=dana,ou=People,dc=example,dc=test\n"
                                      "member: uid=erin,ou=People,dc=example,dc=test\n"
                                      "member: uid=frank,ou=People,dc=example,dc=test\n\n"
                                      "dn: " + kStarters +
                                      "\nobjectClass: groupOfNames\ncn: Starters\n"
                                      "member: uid=me,ou=People,dc=example,dc=test\n");
    }
    static void TearDownTestSuite() { Directory().Stop(); }
    void SetUp() override
    {
        ASSERT_TRUE(kLdapConfPrepared);
        // Checked before the base set-up and before ready, so that missing programs are told apart
        // from a server that failed to start.
        QM_REQUIRE_PEER(qm::test::SlapdDirectory::Available(), "slapd, ldap-utils and openssl");
        ASSERT_TRUE(ready) << "slapd did not start";
        PermissionsPageTest::SetUp();
        // The account's name and its password go into one secret, separated by a line break. It is
        // stored before a test opens the page, because the directory is searched with this
        // account.
        const std::string service =
            std::string(qm::test::SlapdDirectory::kServiceDn) + "\n" + qm::test::SlapdDirectory::kServicePassword;
        ASSERT_TRUE(OSPWriteInstallationSecret(kKRMDirectoryServiceSecret, "directory service account",
                                               reinterpret_cast<const BYTE*>(service.data()),
                                               static_cast<DWORD>(service.size())))
            << OSPLastError;
    }
    // Types the domain and the group into the import's question and confirms.
    static void AnswerDomainAndGroup(const char* domain, const char* group)
    {
        // Only the first dialog of the import is answered here. What follows it is up to the test,
        // which has to arm its own answers before pressing the button.
        WhenListShown("Please Provide Domain And User Group", [domain, group](COCTRLPOnTheFlyDialog& ask) {
            // The two edits have the IDs 100 and 101 in the dialog made at run time. They are
            // checked before use, since a missing one would give a null pointer.
            COCTRLPOnTheFlyDialogControlBASE* domainEdit = ask.FindControl(100);
            COCTRLPOnTheFlyDialogControlBASE* groupEdit = ask.FindControl(101);
            ASSERT_NE(domainEdit, nullptr);
            ASSERT_NE(groupEdit, nullptr);
            Retype(*domainEdit->GetWindow(), domain);
            Retype(*groupEdit->GetWindow(), group);
            ClickListOk(ask);
        });
    }

    // Static, because the suite's set-up runs without a fixture object. Inline lets them be
    // defined inside the class.
    static inline std::string me;
    static inline bool ready = false;
};

TEST_F(PermissionsPageDirectoryTest, AGroupsMembersBecomeTheUsersAndTheOthersAreOfferedForRemoval)
{
    root.answer = IDYES;
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kPermissionsCategory);
        // Two polls wait side by side from here on, one for this question and one for the list
        // that follows. Their titles keep them apart.
        AnswerDomainAndGroup("example.test", "Techs");
        WhenListShown("Please Verify The List Of Users", [](COCTRLPOnTheFlyDialog& verify) {
            WhenListShown("Users Have Been Removed From The User Group", [](COCTRLPOnTheFlyDialog& removal) {
                // Armed before the removal list is confirmed; the permission ticked here goes to
                // all three new users.
                WhenShown<CUserPermissionsDlg>([](CUserPermissionsDlg& e) {
                    Tick(e.GetPermissionList(), "Capture Images");
                    ClickButton(e.GetOkButton());
                });
                ClickListOk(removal);
            });
            ClickListOk(verify);
        });
        Press(shown, P::IDC_COORDINATE_WITH_DOMAIN);
        ClickButton(shown.GetCancelButton());
    });
    root.answer = IDOK;
    EXPECT_EQ(root.boxes, std::vector<std::string>{"Users Have Been Removed From The User Group: Are you sure that you "
                                                   "want to remove these users?"});
    // The three members, with an empty password and the reset flag, and
    // the ticked permission; bob and carol, not in the group, removed.
    std::map<std::string, std::string> users = Users();
    // Admin and the three members make four. Admin is not in the group either, yet it stays.
    ASSERT_EQ(users.size(), 4u);
    EXPECT_EQ(users.count("admin"), 1u);
    for (const char* member : {"dana", "erin", "frank"})
        EXPECT_EQ(users[member], std::string("flags 4 name ") + member + " perms 16384 password ") << member;

}

TEST_F(PermissionsPageDirectoryTest, RestrictingTheStartWarnsWhenTheSignedInUserIsOutsideTheGroupsThatMayStart)
{
    // The answers are used up in the order of the questions. The same two boxes with a different
    // last answer show that the warning can be overruled.
    struct Case {
        const char* name;
        const char* startingGroup;  // the group record that grants Start Application
        std::vector<int> answers;
        std::vector<std::string> boxes;
        bool accepted;
    } cases[] = {
        {"the user is in the starting group", kStarters, {IDYES},
         {"Restrict Application Startup: Are you sure that you want to restrict the startup of the application to "
          "certain groups?"},
         true},
        {"the user is outside it, answered No", kTechs, {IDYES, IDNO},
         {"Restrict Application Startup: Are you sure that you want to restrict the startup of the application to "
          "certain groups?",
          "Restrict Application Startup: Warning!!!  You are currently not included in the groups that can start this "
          "program.  If you exit the program, you will be unable to start the program again.  Are you sure that you "
          "want to restrict the startup of the application to certain groups?"},
         false},
        {"the user is outside it, answered Yes", kTechs, {IDYES, IDYES},
         {"Restrict Application Startup: Are you sure that you want to restrict the startup of the application to "
          "certain groups?",
          "Restrict Application Startup: Warning!!!  You are currently not included in the groups that can start this "
          "program.  If you exit the program, you will be unable to start the program again.  Are you sure that you "
          "want to restrict the startup of the application to certain groups?"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        theGroups.Close();
        std::filesystem::remove(groupsPath);
        ASSERT_TRUE(theGroups.OpenPath(groupsPath.c_str()));
        // The one group in the database is the one that may start the program, so the case decides
        // by its DN whether the signed-in user is inside.
        ASSERT_TRUE(theGroups.AddGroup(c.startingGroup, "Starting", KRM_PERM_START_APPLICATION, 0));
        std::vector<std::string> boxes;
        size_t next = 0;
        // root.answer gives the same reply to all questions, but here Yes must be followed by No.
        // This hook counts through the answers and falls back to OK when more boxes come than
        // expected, so the run still ends.
        qm::platform::ui::SetMessageBoxHook([&](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request.caption + ": " + request.text);
            return next < c.answers.size() ? c.answers[next++] : IDOK;
        });
        bool refused = false;
        RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kPermissionsCategory);
            TickBox(Item(shown, P::IDD, P::IDC_ACTIVE_DIRECTORY));
            TickBox(Item(shown, P::IDD, P::IDC_RESTRICT_STARTUP));
            ClickButton(shown.GetOkButton());
            refused = !shown.HasEnded();
            if (refused)
                ClickButton(shown.GetCancelButton());
        });
        // The usual hook is put back before the iteration ends. The one above refers to variables
        // of this loop body and must not be called once they are gone.
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            root.boxes.push_back(request.caption + ": " + request.text);
            return root.answer;
        });
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(refused, !c.accepted);
        if (c.accepted) {
            const std::set<std::string> changes = Changes();
            // Field 109 alone is looked for, since the restriction stores other fields besides.
            // For a refused case the closed or open dialog is the proof.
            EXPECT_EQ(changes.count("shared 109=1"), 1u);
        }
    }
}

TEST_F(PermissionsPageDirectoryTest, TheCurrentUsersDirectoryInformationGoesToTheClipboardWithoutPasswords)
{
    std::string text;
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kPermissionsCategory);
        // Offered with directory integration ticked.
        EXPECT_FALSE(Item(shown, P::IDD, P::IDC_COPY_CURRENT_USER).IsWindowEnabled());
        // The button follows the box at once, and the copy works without OK having stored the
        // setting.
        TickBox(Item(shown, P::IDD, P::IDC_ACTIVE_DIRECTORY));
        EXPECT_TRUE(Item(shown, P::IDD, P::IDC_COPY_CURRENT_USER).IsWindowEnabled());
        Press(shown, P::IDC_COPY_CURRENT_USER);
        text = QGuiApplication::clipboard()->text().toStdString();
        ClickButton(shown.GetCancelButton());
    });
    // The user, the full name in the directory and the first group are looked for, each with its
    // label, so a value under the wrong heading fails.
    EXPECT_NE(text.find("     User: " + me + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("     User DN: uid=me,ou=People,dc=example,dc=test"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("     1: ") + kStarters), std::string::npos) << text;
    // The names must be shown plain, without an address prefix.
    EXPECT_EQ(text.find("LDAP://"), std::string::npos) << text;
    // The passwords given to the people in this suite share this ending, so one search covers them
    // all.
    EXPECT_EQ(text.find("-pw"), std::string::npos) << text;
    EXPECT_EQ(text.find(qm::test::SlapdDirectory::kServicePassword), std::string::npos) << text;
}

// Last of its suite: libldap keeps the server's address for the process,
// so the directory is not started again once stopped.
TEST_F(PermissionsPageDirectoryTest, WithoutTheDirectoryNothingIsImportedAndNothingChanges)
{
    // The state to compare with at the end, taken before the server stops.
    const std::map<std::string, std::string> users = Users();
    Directory().Stop();
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kPermissionsCategory);
        // No answer is armed for the list of users, because none may appear when the directory
        // cannot be reached.
        AnswerDomainAndGroup("example.test", "Techs");
        Press(shown, P::IDC_COORDINATE_WITH_DOMAIN);
        ClickButton(shown.GetCancelButton());
    });
    ASSERT_EQ(root.boxes.size(), 1u);
    const std::string prefix = "Unable To Obtain List Of Users: A list of users could not be obtained from the specified "
                               "domain 'example.test' and user group 'Techs'. ";
    // The beginning is compared by position 0. What follows is the reason, whose wording is left
    // open; the next check merely asks that there is one.
    EXPECT_EQ(root.boxes[0].rfind(prefix, 0), 0u) << root.boxes[0];
    EXPECT_GT(root.boxes[0].size(), prefix.size()) << "no reason given";
    // An unreachable directory must not be taken for an empty group, or all users would be offered
    // for removal.
    EXPECT_EQ(Users(), users);
}

}  // namespace
}  // namespace permissions_page_test
