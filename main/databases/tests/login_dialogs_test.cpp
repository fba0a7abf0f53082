// The login, password and first-start dialogs driven by real clicks and
// typing, offscreen. QM_DATABASES_DOC_DIR=docs writes docs/login-dialog.png.
#include <gtest/gtest.h>

#include <QLineEdit>

#include <cstdlib>
#include <regex>

#include "configuration/program_configuration.h"
#include "database_test_support.h"
#include "databases/administrator_password_dlg.h"
#include "databases/bcdll_manager.h"
#include "databases/enter_user_dlg.h"
#include "databases/password_hash.h"
#include "databases/user_password_dlg.h"
#include "databases/users.h"
#include "login_test_support.h"
#include "platform/known_folders.h"
#include "platform/ui/ui_application.h"
#include "testsupport/event_loop.h"
#include "utility/last_error.h"
#include "utility/support_response.h"

namespace {

using qm::test::DialogScript;

// Gives access to displayText(), which holds what the user sees, asterisks included. The cast
// yields null for any widget that is not a QLineEdit, and the callers use the result unchecked, so
// pass only single-line edits.
QLineEdit* Line(CWnd& edit)
{
    return qobject_cast<QLineEdit*>(edit.GetWidget());
}

// A badge scanner whose cards read "%B<primary>^<other>^<last>^<first>?".
class TestBadges : public IBCDLLManager {
public:
    // Leaves `person` untouched and returns FALSE when the text is not a card. The counter goes up
    // before the match, so a plain "jdoe" counts as a question too.
    BOOL FindScannerForData(const char* text, tagBCScannedPerson& person) override
    {
        ++asked;
        std::cmatch m;
        // regex_match needs the whole text to fit. "%B4711^O-99^DOE^JANE?" gives the groups
        // "4711", "O-99", "DOE" and "JANE"; a field may be empty, but the separators and the final
        // '?' must be there.
        if (!std::regex_match(text, m, std::regex(R"(%B([^^]*)\^([^^]*)\^([^^]*)\^([^?]*)\?)")))
            return FALSE;
        person.primaryId = m[1].str().c_str();
        person.otherId = m[2].str().c_str();
        person.lastName = m[3].str().c_str();
        person.firstName = m[4].str().c_str();
        return TRUE;
    }
    int asked = 0;
};

// Gives each test a temporary data root and a user database holding the user jdoe with the
// password "Secret#1". theUsers and theConfiguration are globals, so whatever a test changes in
// them has to be undone in TearDown or set again in SetUp.
class LoginDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        // Has to come before the user database is opened, so that files kept under the data root
        // land in the temporary folder.
        qm::platform::SetDataRootOverride(root.path().string());
        theConfiguration.m_databaseAccessScheme = 0;
        theConfiguration.m_maskEnteredUserIds = 0;
        theConfiguration.m_enableBarcodeScanning = 1;
        theConfiguration.m_useOtherIdFromScan = 0;
        // A failed ASSERT in SetUp skips the test body, but TearDown still runs.
        ASSERT_TRUE(theUsers.Open(folder.File("KRMDatabaseUsers.KRMDB").c_str(), "Admin#1", FALSE, 0));
        const uint64_t none[4] = {0, 0, 0, 0};
        ASSERT_TRUE(theUsers.AddUser("jdoe", "Jane Doe", "Secret#1", FALSE, FALSE, none));
    }
    void TearDown() override
    {
        // The badge test installs a manager that lives on its stack; clearing the pointer here
        // keeps it from outliving that object.
        KRMInstallBCDLLManager(nullptr);
        theUsers.Reset();
        theConfiguration.m_databaseAccessScheme = 1;
        theConfiguration.m_enableBarcodeScanning = 1;
        theConfiguration.m_maskEnteredUserIds = 0;
        qm::platform::SetDataRootOverride(std::string());
    }
    // Both folders are members, so they are destroyed only after TearDown has reset theUsers.
    qm::test::TempFolder root{"login-dialogs"};
    qm::test::DatabaseFolder folder;
};

// Two steps act in one dialog: the refused OK leaves it open, so DialogScript runs the next step
// in it again.
TEST_F(LoginDialogs, WithoutAnIdTheLinkIsHiddenAndABlankIdIsRefused)
{
    CEnterUserDlg dialog;
    DialogScript script;
    script.Add([&](CDialog&) {
        EXPECT_FALSE(dialog.GetForgotLink().IsWindowVisible());
        EXPECT_TRUE(dialog.GetUserIdEdit().IsWindowEnabled());
        // Blanks alone count as no ID. They stay in the edit after the refusal, which is why the
        // next step sees them in front of "jdoe".
        qm::test::TypeInto(dialog.GetUserIdEdit(), "   ");
        qm::test::ClickWindow(dialog.GetOkButton());
    });
    script.Add([&](CDialog&) {
        qm::test::TypeInto(dialog.GetUserIdEdit(), "jdoe  ");
        qm::test::TypeInto(dialog.GetPasswordEdit(), "Secret#1");
        // Every masked character is one '*'.
        EXPECT_EQ(Line(dialog.GetPasswordEdit())->displayText(), "********");
        // The edit keeps the blanks as typed; only the result is trimmed, from "   jdoe  " to
        // "jdoe" in m_userId.
        EXPECT_EQ(Line(dialog.GetUserIdEdit())->displayText(), "   jdoe  ");
        qm::test::ClickWindow(dialog.GetOkButton());
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(script.boxes, (std::vector<std::string>{"Invalid ID Specified: You must provide a user ID before continuing"}));
    EXPECT_EQ(dialog.m_userId, CString("jdoe"));
    EXPECT_EQ(dialog.m_password, CString("Secret#1"));
}

TEST_F(LoginDialogs, AFixedIdIsShownDisabledWithTheLinkAndMasksAreExact)
{
    theConfiguration.m_maskEnteredUserIds = 1;
    CEnterUserDlg dialog;
    dialog.m_userId = "jdoe";
    dialog.m_fixedUserId = TRUE;
    DialogScript script;
    script.Add([&](CDialog&) {
        EXPECT_FALSE(dialog.GetUserIdEdit().IsWindowEnabled());
        EXPECT_TRUE(dialog.GetForgotLink().IsWindowVisible());
        // With masking on, the four letters of "jdoe" show as four asterisks, also in a disabled
        // edit.
        EXPECT_EQ(Line(dialog.GetUserIdEdit())->displayText(), "****");
        // The window may not be active yet offscreen; what matters is where its focus goes.
        EXPECT_EQ(dialog.GetPasswordEdit().GetWidget()->window()->focusWidget(), dialog.GetPasswordEdit().GetWidget());
        qm::test::TypeInto(dialog.GetPasswordEdit(), "pw");
        qm::test::ClickWindow(dialog.GetCancelButton());
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(script.boxes.empty());
}

TEST_F(LoginDialogs, ASupportResetEmptiesThePasswordAndAsksForANewOne)
{
    const char secret[] = "test-support-secret-0123456789";
    // sizeof counts the terminating zero of the literal, so one is taken off and just the 30
    // characters are installed.
    ASSERT_TRUE(OSPInstallSupportSecret(reinterpret_cast<const BYTE*>(secret), sizeof(secret) - 1));
    CEnterUserDlg dialog;
    dialog.m_userId = "jdoe";
    dialog.m_fixedUserId = TRUE;
    DialogScript script;
    std::string shown;
    script.Add([&](CDialog&) {
        qm::test::ClickWindow(dialog.GetForgotLink());
        // A failed ASSERT inside a step returns from that step only. DoModal still ends, because
        // DialogScript cancels a dialog that is open when no steps are left.
        ASSERT_TRUE(dialog.IsResetMode());
        CString text, label;
        dialog.GetChallengeText().GetWindowText(text);
        dialog.GetPasswordLabel().GetWindowText(label);
        shown = text.GetString();
        EXPECT_EQ(label, CString("Auth Code"));
        // A wrong code on purpose. It must draw one box and leave the dialog open in reset mode,
        // so that the second step can answer the challenge.
        qm::test::TypeInto(dialog.GetPasswordEdit(), "12345678");
        qm::test::ClickWindow(dialog.GetOkButton());
    });
    script.Add([&](CDialog&) {
        // The test plays the part of support and works out the answer from the three numbers the
        // dialog itself holds.
        const DWORD* c = dialog.GetChallenge();
        DWORD answer = 0;
        ASSERT_TRUE(OSPSupportResponse(0, c[0], c[1], c[2], answer));
        char typed[16];
        // "%x" writes lower case without leading zeros, so 0x00AB12CD would be typed as "ab12cd";
        // the dialog has to accept that form. Eight digits and the terminator fit easily into 16
        // bytes.
        std::snprintf(typed, sizeof typed, "%x", answer);
        // TypeInto adds to the text that is there, so whatever the refused attempt left has to go
        // first.
        dialog.GetPasswordEdit().SetWindowText("");
        qm::test::TypeInto(dialog.GetPasswordEdit(), typed);
        qm::test::ClickWindow(dialog.GetOkButton());
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(std::regex_match(shown, std::regex("Authorization Code:\n[0-9A-F]{8}-[0-9A-F]{8}-[0-9A-F]{8}")))
        << shown;
    ASSERT_EQ(script.boxes.size(), 1u);
    EXPECT_EQ(script.boxes[0],
              "Invalid Authorization Code Specified!: Invalid authorization code specified!!\n\nThe password cannot be "
              "reset!");
    EXPECT_TRUE(dialog.m_password.IsEmpty());
    // The reset must reach the database as well as the dialog: the stored password is empty, the
    // flag asks for a new one, and a login with "" succeeds but reports that the password must be
    // changed.
    _OUPWDUserPasswordRecord record;
    ASSERT_TRUE(theUsers.FindUser("jdoe", &record));
    EXPECT_EQ(record.entry.password[0], '\0');
    EXPECT_TRUE(record.entry.flags & KRM_USER_MUST_CHANGE_PASSWORD);
    ASSERT_TRUE(theUsers.Login("jdoe", ""));
    EXPECT_TRUE(theUsers.MustChangePassword());
}

TEST_F(LoginDialogs, TwoChallengesDiffer)
{
    DWORD first[3], second[3];
    // Each pass opens its own dialog and fills one of the two arrays. The numbers are copied
    // inside the step because the dialog is gone when the pass ends.
    for (DWORD* into : {first, second}) {
        CEnterUserDlg dialog;
        dialog.m_userId = "jdoe";
        DialogScript script;
        script.Add([&](CDialog&) {
            dialog.EnterResetMode();
            std::copy(dialog.GetChallenge(), dialog.GetChallenge() + 3, into);
            qm::test::ClickWindow(dialog.GetCancelButton());
        });
        dialog.DoModal();
    }
    // One differing number out of the three is enough.
    EXPECT_FALSE(std::equal(first, first + 3, second));
}

// One row of the badge test: `scanning` and `useOther` go into the configuration, `installed`
// decides whether a manager is registered, and `after` is the text the ID edit must hold once the
// scan timer has stopped.
struct BadgeCase {
    const char* what;
    BOOL scanning;
    BOOL useOther;
    bool installed;
    const char* typed;
    const char* after;
};

TEST_F(LoginDialogs, ABadgeBecomesItsIdNumber)
{
    const BadgeCase cases[] = {
        {"primary ID", TRUE, FALSE, true, "%B4711^O-99^DOE^JANE?", "4711"},
        {"other ID", TRUE, TRUE, true, "%B4711^O-99^DOE^JANE?", "O-99"},
        {"not a badge", TRUE, FALSE, true, "jdoe", "jdoe"},
        {"no extension installed", TRUE, FALSE, false, "%B4711^O-99^DOE^JANE?", "%B4711^O-99^DOE^JANE?"},
        {"scanning off", FALSE, FALSE, true, "%B4711^O-99^DOE^JANE?", "%B4711^O-99^DOE^JANE?"},
    };
    for (const BadgeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // New for each case, so `asked` starts at zero. The next case replaces the installed
        // pointer before it opens a dialog, and TearDown clears the last one.
        TestBadges badges;
        KRMInstallBCDLLManager(c.installed ? &badges : nullptr);
        theConfiguration.m_enableBarcodeScanning = c.scanning;
        theConfiguration.m_useOtherIdFromScan = c.useOther;
        CEnterUserDlg dialog;
        DialogScript script;
        CString after;
        script.Add([&](CDialog&) {
            qm::test::TypeInto(dialog.GetUserIdEdit(), c.typed);
            // The timer depends on the setting alone: it also runs when no extension is installed,
            // and the text then simply stays as typed.
            EXPECT_EQ(dialog.IsScanTimerRunning() != FALSE, c.scanning != FALSE);
            // The scan is decoded once the typing paused for 1.5 s.
            qm::test::RunUntil([&] { return !dialog.IsScanTimerRunning(); }, 5000);
            dialog.GetUserIdEdit().GetWindowText(after);
            qm::test::ClickWindow(dialog.GetCancelButton());
        });
        dialog.DoModal();
        EXPECT_EQ(std::string(after.GetString()), c.after);
        // The manager is asked once for the finished text, not once per key: the 21 characters of
        // the badge make one question. "jdoe" is asked about as well.
        EXPECT_EQ(badges.asked, c.scanning && c.installed ? 1 : 0);
    }
}

TEST_F(LoginDialogs, ThePasswordDialogChecksOnlyTheNewPasswords)
{
    theUsers.GetPasswordRequirements().SetMedium(8);
    CUserPasswordDlg dialog;
    dialog.m_userId = "jdoe";
    DialogScript script;
    // Builds a step that runs long after `fill` has returned, so the inner lambda copies the three
    // pointers instead of referring to the parameters. They point to string literals, which stay
    // valid.
    auto fill = [&](const char* oldPassword, const char* fresh, const char* confirmation) {
        return [&dialog, oldPassword, fresh, confirmation](CDialog&) {
            // The dialog stays open after a refusal with the earlier entries possibly still in it,
            // so all three edits are emptied before typing.
            for (CWnd* edit : {static_cast<CWnd*>(&dialog.GetOldEdit()), static_cast<CWnd*>(&dialog.GetNewEdit()),
                               static_cast<CWnd*>(&dialog.GetConfirmEdit())})
                edit->SetWindowText("");
            qm::test::TypeInto(dialog.GetOldEdit(), oldPassword);
            qm::test::TypeInto(dialog.GetNewEdit(), fresh);
            qm::test::TypeInto(dialog.GetConfirmEdit(), confirmation);
            qm::test::ClickWindow(dialog.GetOkButton());
        };
    };
    script.Add(fill("x", "Abcdefg1", "Abcdefg2"));
    script.Add(fill("x", "abcdefg1", "abcdefg1"));
    // The old password of jdoe is "Secret#1", yet OK goes through: the dialog hands the old
    // password on in m_oldPassword and leaves checking it to the caller.
    script.Add(fill("wrong-old", "Abcdefg1", "Abcdefg1"));
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(script.boxes,
              (std::vector<std::string>{
                  "Unmatching Passwords Specified: The passwords you entered did not match.  Please reenter the "
                  "passwords.",
                  "Invalid Password Specified: The specified password does not meet the password requirements.  The "
                  "password does not contain an uppercase letter.  Please specify a valid password."}));
    EXPECT_EQ(dialog.m_oldPassword, CString("wrong-old"));
    EXPECT_EQ(dialog.m_newPassword, CString("Abcdefg1"));
}

TEST_F(LoginDialogs, TheFirstStartAsksTheAdministratorPasswordTwice)
{
    // Drops the database that SetUp opened, so that the start-up open has to begin with a new one.
    theUsers.Reset();
    // Read before the settings below are made, so that it cannot replace them.
    theConfiguration.ReadComputerConfiguration("/nonexistent/Configuration.CFG", FALSE);
    theConfiguration.m_databaseAccessScheme = 0;
    theConfiguration.m_supplementalDatabaseFolder = folder.File("fresh").c_str();
    std::filesystem::create_directories(folder.File("fresh"));
    // Clears away a key file left under the data root by the database from SetUp; remove() does
    // not fail when there is none.
    std::filesystem::remove((root.path() / "Configs" / "UsersRecord.key"));
    KRMInstallAdministratorPasswordPrompt();
    // Held by pointer so that it can be destroyed before the second script is made. There is one
    // message box hook, and the destructor clears it; a first script that lived longer would also
    // keep polling and take the dialog meant for the second.
    auto script = std::make_unique<DialogScript>();
    auto type = [](const char* password, const char* confirmation) {
        return [password, confirmation](CDialog& dialog) {
            // The program creates this dialog inside OpenAtStartup, so the test has no object of
            // its own and must find the type from the dialog that the script passes in.
            auto* prompt = dynamic_cast<CAdministratorPasswordDlg*>(&dialog);
            ASSERT_NE(prompt, nullptr);
            prompt->GetPasswordEdit().SetWindowText("");
            prompt->GetConfirmEdit().SetWindowText("");
            qm::test::TypeInto(prompt->GetPasswordEdit(), password);
            qm::test::TypeInto(prompt->GetConfirmEdit(), confirmation);
            qm::test::ClickWindow(prompt->GetOkButton());
        };
    };
    // The empty pair and the pair that differs each draw a box and keep the prompt open; the third
    // pair is accepted, hence two boxes.
    script->Add(type("", ""));
    script->Add(type("First#1", "First#2"));
    script->Add(type("First#1", "First#1"));
    EXPECT_TRUE(theUsers.OpenAtStartup()) << OSPLastError.GetString();
    EXPECT_EQ(script->boxes.size(), 2u);
    script.reset();
    _OUPWDUserPasswordRecord admin;
    ASSERT_TRUE(theUsers.FindUser("admin", &admin));
    EXPECT_EQ(admin.entry.flags, 0x3u);
    EXPECT_TRUE(KRMPasswordMatches(admin.entry.password, 128, "First#1"));

    // Cancelled on another new database: the start-up open fails.
    theUsers.Reset();
    theConfiguration.m_supplementalDatabaseFolder = folder.File("other").c_str();
    std::filesystem::create_directories(folder.File("other"));
    std::filesystem::remove((root.path() / "Configs" / "UsersRecord.key"));
    DialogScript cancelled;
    cancelled.Add([](CDialog& dialog) {
        qm::test::ClickWindow(*dialog.GetDlgItem(IDCANCEL));
    });
    EXPECT_FALSE(theUsers.OpenAtStartup());
    // The prompt is registered for the whole program and would otherwise stay in place for later
    // tests.
    CKRMUsers::SetInitialPasswordPrompt(nullptr);
    theConfiguration.m_supplementalDatabaseFolder.Empty();
}

TEST_F(LoginDialogs, Screenshot)
{
    const char* docs = std::getenv("QM_DATABASES_DOC_DIR");
    // Without the variable the picture goes to the temporary folder, so the rendering is checked
    // in ordinary runs too.
    const std::string path = (docs ? std::string(docs) : root.path().string()) + "/login-dialog.png";
    CEnterUserDlg dialog;
    dialog.m_userId = "jdoe";
    DialogScript script;
    bool rendered = false;
    script.Add([&](CDialog&) {
        qm::test::TypeInto(dialog.GetPasswordEdit(), "Secret#1");
        // Must happen inside the step, while the dialog is on show; the result is checked once
        // DoModal has returned.
        rendered = qm::platform::ui::RenderWindowToPng(&dialog, path);
        qm::test::ClickWindow(dialog.GetCancelButton());
    });
    dialog.DoModal();
    EXPECT_TRUE(rendered);
}

}  // namespace
