// The permission check and the logins behind it, with users who type and
// click in the real dialogs.
#include "databases/permissions.h"

#include <gtest/gtest.h>

#include "configuration/program_configuration.h"
#include "controls/on_the_fly_dialog.h"
#include "database_test_support.h"
#include "databases/doctors_database.h"
#include "databases/enter_user_dlg.h"
#include "databases/user_password_dlg.h"
#include "databases/users.h"
#include "login_test_support.h"
#include "platform/known_folders.h"
#include "platform/ole_date_time.h"
#include "platform/ui/ui_application.h"
#include "utility/installation_secrets.h"
#include "utility/last_error.h"

namespace {

using qm::test::DialogScript;

// One user at the login dialog.
DialogScript::Step LogIn(std::string id, std::string password)
{
    // The strings are captured by value because the step runs only when the dialog opens, long
    // after the arguments of LogIn are gone.
    return [id, password](CDialog& dialog) {
        auto* login = dynamic_cast<CEnterUserDlg*>(&dialog);
        ASSERT_NE(login, nullptr) << "not the login dialog";
        // An empty id leaves the user ID field as the dialog set it up, and only the password is
        // typed.
        if (!id.empty())
            qm::test::TypeInto(login->GetUserIdEdit(), id);
        qm::test::TypeInto(login->GetPasswordEdit(), password);
        qm::test::ClickWindow(login->GetOkButton());
    };
}

// Presses the dialog's own Cancel button instead of ending the dialog directly, so the cancel path
// runs as it does for a user.
DialogScript::Step Cancel()
{
    return [](CDialog& dialog) {
        auto* login = dynamic_cast<CEnterUserDlg*>(&dialog);
        ASSERT_NE(login, nullptr) << "not the login dialog";
        qm::test::ClickWindow(login->GetCancelButton());
    };
}

// The fixed-ID confirmation: the ID shown and not editable.
DialogScript::Step Confirm(std::string id, std::string password)
{
    return [id, password](CDialog& dialog) {
        auto* login = dynamic_cast<CEnterUserDlg*>(&dialog);
        ASSERT_NE(login, nullptr) << "not the login dialog";
        CString shown;
        login->GetUserIdEdit().GetWindowText(shown);
        EXPECT_EQ(std::string(shown.GetString()), id);
        EXPECT_FALSE(login->GetUserIdEdit().IsWindowEnabled());
        qm::test::TypeInto(login->GetPasswordEdit(), password);
        qm::test::ClickWindow(login->GetOkButton());
    };
}

// The new password goes into both the new and the confirmation field, so the two match and only
// the old password can make the dialog refuse.
DialogScript::Step NewPassword(std::string oldPassword, std::string newPassword)
{
    return [oldPassword, newPassword](CDialog& dialog) {
        auto* change = dynamic_cast<CUserPasswordDlg*>(&dialog);
        ASSERT_NE(change, nullptr) << "not the password dialog";
        qm::test::TypeInto(change->GetOldEdit(), oldPassword);
        qm::test::TypeInto(change->GetNewEdit(), newPassword);
        qm::test::TypeInto(change->GetConfirmEdit(), newPassword);
        qm::test::ClickWindow(change->GetOkButton());
    };
}

// Opens the global user database in a folder of the test's own, with three users beside the
// administrator: "tech" holds the doctor list and image viewing bits, "clerk" holds none, and
// "new" has tech's bits but must change its password at login. Users and configuration are
// globals, so what a test changes outlives it unless it is put back.
class PermissionCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        qm::platform::SetDataRootOverride(root.path().string());
        // These settings are fixed here so that a test starts from the same state whatever ran
        // before it. A test that wants required logins or the directory switches them on itself.
        theConfiguration.m_databaseAccessScheme = 0;
        theConfiguration.m_requireLogin = 0;
        theConfiguration.m_activeDirectory = 0;
        ASSERT_TRUE(theUsers.Open(folder.File("KRMDatabaseUsers.KRMDB").c_str(), "Admin#1", FALSE, 0));
        // Permissions are passed as four 64-bit words. The bits used here lie in the first word,
        // the one GetCurrentUserPermissions is compared with further down.
        const uint64_t doctors[4] = {KRM_PERM_DOCTOR_LIST | KRM_PERM_VIEW_IMAGES, 0, 0, 0};
        const uint64_t none[4] = {0, 0, 0, 0};
        ASSERT_TRUE(theUsers.AddUser("tech", "Tech", "Tech#1", FALSE, FALSE, doctors));
        ASSERT_TRUE(theUsers.AddUser("clerk", "Clerk", "Clerk#1", FALSE, FALSE, none));
        ASSERT_TRUE(theUsers.AddUser("new", "New", "Temp#1", FALSE, TRUE, doctors));
    }
    void TearDown() override
    {
        // The fixture's members are destroyed only after TearDown, so the users are reset while
        // both folders still exist.
        theUsers.Reset();
        theConfiguration.m_requireLogin = 0;
        theConfiguration.m_activeDirectory = 0;
        theConfiguration.m_databaseAccessScheme = 1;
        qm::platform::SetDataRootOverride(std::string());
    }
    qm::test::TempFolder root{"permission-check"};
    qm::test::DatabaseFolder folder;
};

// One call of CheckPermission: the state before it, the answers given to its dialogs, and what it
// must return, show and leave behind.
struct CheckCase {
    const char* what;
    BOOL requireLogin;
    const char* loggedIn;  // logged in before the check, or null
    BOOL enabled;
    BOOL confirm;
    // One step for each dialog that must open, in that order; an empty list means that none may
    // open.
    std::vector<DialogScript::Step> steps;
    BOOL allowed;
    std::vector<std::string> boxes;
    const char* userAfter;  // current user after the check ("" nobody)
};

TEST_F(PermissionCheck, LocalUsersAnswerThroughTheirDialogs)
{
    const std::string lacks = "Invalid User ID Provided: The specified user ID does not have the proper permissions.  "
                              "Please provide a user ID that has permissions for 'Doctor List'";
    // The rows run in order against one user database. The last one replaces the password of "new"
    // and leaves that user logged in, and the checks after the loop depend on both, so a new row
    // belongs before it.
    const CheckCase cases[] = {
        {"disabled check asks nothing", FALSE, nullptr, FALSE, FALSE, {}, TRUE, {}, ""},
        {"logins not required: every check asks", FALSE, nullptr, TRUE, FALSE, {LogIn("tech", "Tech#1")}, TRUE, {}, "tech"},
        {"and asks again after a login", FALSE, "tech", TRUE, FALSE, {LogIn("tech", "Tech#1")}, TRUE, {}, "tech"},
        {"cancelled", FALSE, nullptr, TRUE, FALSE, {Cancel()}, FALSE, {}, ""},
        {"a user without the bit, then one with it", FALSE, nullptr, TRUE, FALSE,
         {LogIn("clerk", "Clerk#1"), LogIn("tech", "Tech#1")}, TRUE, {lacks}, "tech"},
        {"wrong password, then cancel", FALSE, nullptr, TRUE, FALSE, {LogIn("tech", "nope"), Cancel()}, FALSE,
         {"Invalid User Login Provided: You must provide a valid user ID and password before continuing. An invalid "
          "password was specified"},
         ""},
        {"required login: the user has the bit", TRUE, "tech", TRUE, FALSE, {}, TRUE, {}, "tech"},
        {"required login: confirmed", TRUE, "tech", TRUE, TRUE, {Confirm("tech", "Tech#1")}, TRUE, {}, "tech"},
        {"required login: wrong confirmation", TRUE, "tech", TRUE, TRUE, {Confirm("tech", "Clerk#1")}, FALSE,
         {"Invalid User Password Provided: An invalid password was specified for the currently logged in user."},
         "tech"},
        {"required login: the user lacks the bit", TRUE, "clerk", TRUE, TRUE, {}, FALSE,
         {"Invalid User ID Provided: The currently logged in user ID does not have the proper permissions for 'Doctor "
          "List'."},
         "clerk"},
        {"required login, nobody in: a login that must change its password", TRUE, nullptr, TRUE, FALSE,
         {LogIn("new", "Temp#1"), NewPassword("Temp#1", "Fresh#2")}, TRUE, {}, "new"},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.what);
        theConfiguration.m_requireLogin = c.requireLogin;
        // A row can leave its user logged in, as the second one leaves "tech", so each row starts
        // from nobody.
        theUsers.Logout();
        if (c.loggedIn) {
            // Only "tech" and "clerk" have a password here. Another name in loggedIn would be
            // tried with clerk's, and the login below would fail the test.
            const char* password = std::string(c.loggedIn) == "tech" ? "Tech#1" : "Clerk#1";
            ASSERT_TRUE(theUsers.Login(c.loggedIn, password));
        }
        // A fresh script for each row, made after the direct login above, so its counts cover only
        // what CheckPermission shows.
        DialogScript script;
        for (const auto& step : c.steps)
            script.Add(step);
        EXPECT_EQ(CheckPermission(c.enabled, KRM_PERM_DOCTOR_LIST, c.confirm), c.allowed);
        // The two counts belong together: nothing left means that every scripted dialog opened,
        // and an equal number shown means that no further one did. For "wrong password, then
        // cancel" that is 0 left and 2 shown.
        EXPECT_EQ(script.Left(), 0u);
        EXPECT_EQ(script.shown, static_cast<int>(c.steps.size()));
        EXPECT_EQ(script.boxes, c.boxes);
        // A refusal does not log anyone out: after a wrong confirmation "tech" is still the
        // current user, while a cancelled login leaves nobody.
        EXPECT_EQ(std::string(theUsers.GetCurrentUserID().GetString()), c.userAfter);
    }
    // The password changed through the dialog is the one that logs in now.
    EXPECT_TRUE(theUsers.VerifyPassword("new", "Fresh#2"));
    // This asks about the current user, who is still "new" from the last row, so it shows that
    // changing the password also ended the duty to change it.
    EXPECT_FALSE(theUsers.MustChangePassword());
}

TEST_F(PermissionCheck, DirectoryIntegrationWithoutADirectoryRefuses)
{
    theConfiguration.m_activeDirectory = 1;
    DialogScript script;
    EXPECT_FALSE(CheckPermission(TRUE, KRM_PERM_VIEW_IMAGES, FALSE));
    // No login dialog opens at all: the refusal comes as a single message box, before anyone is
    // asked for a password.
    EXPECT_EQ(script.shown, 0);
    ASSERT_EQ(script.boxes.size(), 1u);
    // Zero bits here, in contrast to the all-ones answer that the next test gets with the
    // directory switched off and logins not required.
    EXPECT_EQ(GetCurrentUserPermissions(), 0u);
}

TEST_F(PermissionCheck, NamesAndWhoIsLoggedIn)
{
    EXPECT_EQ(GetPermissionNames(0x1 | 0x8 | 0x8000), CString("Data Correction; Image Deletion; View Images"));
    // The names do not follow the order of the bits: 0x20000 is named before the lower 0x8000,
    // which agrees with alphabetical order.
    EXPECT_EQ(GetPermissionNames(0x8000 | 0x20000 | 0x1), CString("Data Correction; Data Correction(Patient); View Images"));
    EXPECT_EQ(GetPermissionNames(0), CString("<None>"));
    // Bit 32 has no name, and a mask holding nothing but unnamed bits reads the same as an empty
    // one.
    EXPECT_EQ(GetPermissionNames(0x100000000ull), CString("<None>"));

    // While logins are not required and nobody is logged in, all 64 bits are granted.
    EXPECT_EQ(GetCurrentUserPermissions(), ~uint64_t(0));
    EXPECT_FALSE(IsUserLoginEnabled());  // not required
    theConfiguration.m_requireLogin = 1;
    EXPECT_TRUE(IsUserLoginEnabled());
    ASSERT_TRUE(theUsers.Login("tech", "Tech#1"));
    EXPECT_EQ(GetCurrentUserName(), CString("tech"));
    EXPECT_EQ(GetCurrentUserPermissions(), uint64_t(KRM_PERM_DOCTOR_LIST | KRM_PERM_VIEW_IMAGES));
    // A disabled "admin" switches logins off.
    _OUPWDUserPasswordRecord admin;
    // The whole record is read first and then written back, so that the update changes the
    // disabled flag and keeps everything else.
    ASSERT_TRUE(theUsers.FindUser("admin", &admin));
    admin.entry.flags |= KRM_USER_DISABLED;
    ASSERT_TRUE(theUsers.UpdateUser(&admin));
    EXPECT_FALSE(IsUserLoginEnabled());
    // No dialog is scripted here: with "admin" disabled the startup login succeeds unasked,
    // although m_requireLogin is still 1.
    EXPECT_TRUE(LoginAtStartup());
}

TEST_F(PermissionCheck, TheDoctorListShowsBehindItsPermission)
{
    CKRMDatabaseDoctors doctors;
    ASSERT_TRUE(doctors.OpenPath(folder.File(CKRMDatabaseDoctors::kFileName).c_str()));
    theConfiguration.m_doctorListNeedsPermission = 0;
    {
        // Without "Modifying the doctor list" among the options that need
        // permission, the list opens without a sign-in.
        DialogScript script;
        // The step takes whichever dialog opens, so the template ID has to tell the list from a
        // login. A login dialog would be closed too, but would leave this false.
        bool listShown = false;
        script.Add([&](CDialog& dialog) {
            listShown = dialog.GetTemplateId() != CEnterUserDlg::IDD;
            dialog.EndDialog(IDCANCEL);
        });
        // The result is TRUE although the list was closed with IDCANCEL: it tells that the user
        // was let in, not how the list was left.
        EXPECT_TRUE(doctors.ShowDoctorList());
        EXPECT_TRUE(listShown);
        EXPECT_EQ(script.Left(), 0u);
    }
    theConfiguration.m_doctorListNeedsPermission = 1;
    {
        DialogScript script;
        // "clerk" has a valid password but lacks the bit, so the login is asked a second time, and
        // only the cancel ends it with a refusal.
        script.Add(LogIn("clerk", "Clerk#1"));
        script.Add(Cancel());
        EXPECT_FALSE(doctors.ShowDoctorList());
        EXPECT_EQ(script.Left(), 0u);
    }
    DialogScript script;
    script.Add(LogIn("tech", "Tech#1"));
    bool listShown = false;
    // Capturing by reference is sound because the steps run inside ShowDoctorList, while listShown
    // is still in scope.
    script.Add([&](CDialog& dialog) {
        listShown = dialog.GetTemplateId() != CEnterUserDlg::IDD;
        dialog.EndDialog(IDCANCEL);
    });
    EXPECT_TRUE(doctors.ShowDoctorList());
    EXPECT_TRUE(listShown);
    // TearDown does not touch this setting, so the test puts it back itself.
    theConfiguration.m_doctorListNeedsPermission = 0;
}

struct CodeCase {
    const char* what;
    bool installed;
    DWORD divisor;
    std::string typed;  // empty: cancel
    BOOL accepted;
};

TEST_F(PermissionCheck, OverrideCodesComeFromTheInstallationsConstants)
{
    CString code;
    // Nothing has been installed yet, so there is no code for any day.
    EXPECT_FALSE(GetOverrideCodeOfDay(2026, 12, 17, code));
    const DWORD constants[4] = {7, 31, 977, 3};
    // The secret is the raw bytes of four DWORDs: the factors for year, month and day, then the
    // divisor.
    ASSERT_TRUE(OSPWriteInstallationSecret("OverrideCode.key", "override code",
                                           reinterpret_cast<const BYTE*>(constants), sizeof constants));
    // The sum is 14182 + 372 + 16609 = 31163. Dividing by 3 gives 10387 and drops the remainder 2,
    // and 10387 written in hexadecimal is the code.
    ASSERT_TRUE(GetOverrideCodeOfDay(2026, 12, 17, code));
    EXPECT_EQ(code, CString("2893"));  // (2026*7 + 12*31 + 17*977) / 3 = 0x2893

    // CheckOverrideCode takes no date and judges by the current day, so the right answer is worked
    // out for today. The rows with divisor 3 install the same constants again, which keeps it
    // valid.
    const COleDateTime today = COleDateTime::GetCurrentTime();
    ASSERT_TRUE(GetOverrideCodeOfDay(today.GetYear(), today.GetMonth(), today.GetDay(), code));
    std::string right = code.GetString();
    // Codes are hexadecimal, so lower case differs only on days whose code has a letter; one such
    // as 2893 stays the same.
    std::string lower = right;
    for (char& ch : lower)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const CodeCase cases[] = {
        {"right", true, 3, right, TRUE},
        {"right in lower case", true, 3, lower, TRUE},
        {"wrong", true, 3, "BADC0DE", FALSE},
        {"cancelled", true, 3, "", FALSE},
        {"divisor 0: nothing is accepted", true, 0, "0", FALSE},
        {"no constants: nothing is accepted", false, 3, right, FALSE},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        const DWORD values[4] = {7, 31, 977, c.divisor};
        // Removed before every row, so that the row without constants does not find those of the
        // row before it.
        OSPRemoveInstallationSecret("OverrideCode.key");
        if (c.installed) {
            ASSERT_TRUE(OSPWriteInstallationSecret("OverrideCode.key", "override code",
                                                   reinterpret_cast<const BYTE*>(values), sizeof values));
        }
        DialogScript script;
        std::string title;
        script.Add([&](CDialog& dialog) {
            CString caption;
            dialog.GetWindowText(caption);
            // The caption is taken before the cancelling branch returns, because the title is
            // checked for the cancelled row too.
            title = caption.GetString();
            if (c.typed.empty()) {
                dialog.EndDialog(IDCANCEL);
                return;
            }
            auto* prompt = dynamic_cast<COCTRLPOnTheFlyDialog*>(&dialog);
            ASSERT_NE(prompt, nullptr);
            COCTRLPOnTheFlyDialogControlBASE* edit = prompt->FindControl(1000);
            COCTRLPOnTheFlyDialogControlBASE* ok = prompt->FindControl(IDOK);
            ASSERT_TRUE(edit && ok);
            qm::test::TypeInto(*edit->GetWindow(), c.typed);
            qm::test::ClickWindow(*ok->GetWindow());
        });
        EXPECT_EQ(CheckOverrideCode("Allow data entry"), c.accepted);
        EXPECT_EQ(title, "Override Code Required");
        // Cancelling is a refusal without a message. Only a code that was typed and rejected
        // brings up the box, so "wrong" expects one and "cancelled" none.
        const bool refusedEntry = !c.accepted && !c.typed.empty();
        EXPECT_EQ(script.boxes.size(), refusedEntry ? 1u : 0u);
        if (refusedEntry) {
            EXPECT_EQ(script.boxes[0],
                      "Allow data entry: Invalid code entered.  You must enter a valid code before you may continue");
        }
    }
}

}  // namespace
