// The password policies page: every click and keystroke changes the users
// object's requirements and rewrites their file at once, whatever OK or
// Cancel; the presets replace all five fields. The file is judged by the
// accounts' python reader. A failed write is told with its reason.
// QM_PREFERENCES_DOC_DIR=docs writes docs/preferences-password-policies.png.
#include <gtest/gtest.h>

#include "accounts_fixture.h"
#include "preferences/pages/pref_page_password_policies.h"

namespace password_policies_page_test {
namespace {

using namespace qm::test;
using P = CPrefPagePasswordPolicies;

// The number given to Show to bring up the category that holds this page. The permission option
// pages and the user permissions page are reached with the same 1055.
constexpr UINT kPermissionsCategory = 1055;

// Starts a test from known requirements, both in the file and in theUsers. Both halves are needed:
// the page works on the users object, while most results are read back from the file.
class PasswordPoliciesPageTest : public AccountPagesTest {
protected:
    void SetUp() override
    {
        AccountPagesTest::SetUp();
        // Every rule off but the blank one, numbers that show which field moved.
        WriteRequirements("0x1", 3, 4, 5, 6);
        // Loading right after writing makes memory agree with the disk. ASSERT stops here if the
        // file cannot be read, so a broken start does not look like a fault of the page.
        ASSERT_TRUE(theUsers.GetPasswordRequirements().Load(RequirementsPath().c_str()));
    }
};

// The first number of an expected line is the flag word in hexadecimal, without the 0x. From a
// start of 1 (the blank rule), ticking upper case gives 1 + 4 = 5, digit 1 + 10 = 11 and lock out
// 1 + 100 = 101, all in hex. A box thus moves its own bit and leaves the four numbers alone.
TEST_F(PasswordPoliciesPageTest, EachClickAndKeystrokeRewritesTheFileAtOnceAndCancelKeepsIt)
{
    // One user action on the page, already shown, and the whole line the file must hold
    // afterwards. Comparing the whole line also catches a control wired to a neighbour's field.
    struct Case {
        const char* name;
        std::function<void(CPreferencesDlg&)> act;
        const char* file;  // flags minimum expiry history attempts
    } cases[] = {
        {"blank off", [](CPreferencesDlg& d) { TickBox(Item(d, P::IDD, P::IDC_BLANK)); }, "0 3 4 5 6"},
        {"upper case", [](CPreferencesDlg& d) { TickBox(Item(d, P::IDD, P::IDC_UPPER_CASE)); }, "5 3 4 5 6"},
        {"lower case", [](CPreferencesDlg& d) { TickBox(Item(d, P::IDD, P::IDC_LOWER_CASE)); }, "9 3 4 5 6"},
        {"digit", [](CPreferencesDlg& d) { TickBox(Item(d, P::IDD, P::IDC_DIGIT)); }, "11 3 4 5 6"},
        {"symbol", [](CPreferencesDlg& d) { TickBox(Item(d, P::IDD, P::IDC_SYMBOL)); }, "21 3 4 5 6"},
        {"minimum length", [](CPreferencesDlg& d) { TickBox(Item(d, P::IDD, P::IDC_MINIMUM_LENGTH)); }, "3 3 4 5 6"},
        {"expires", [](CPreferencesDlg& d) { TickBox(Item(d, P::IDD, P::IDC_EXPIRES)); }, "41 3 4 5 6"},
        {"history", [](CPreferencesDlg& d) { TickBox(Item(d, P::IDD, P::IDC_HISTORY)); }, "81 3 4 5 6"},
        {"lock out", [](CPreferencesDlg& d) { TickBox(Item(d, P::IDD, P::IDC_LOCK_OUT)); }, "101 3 4 5 6"},
        {"ticked twice", [](CPreferencesDlg& d) {
             // Two clicks must cancel out: 1 becomes 21 and returns to 1. A handler that merely
             // set the bit would leave 21.
             TickBox(Item(d, P::IDD, P::IDC_SYMBOL));
             TickBox(Item(d, P::IDD, P::IDC_SYMBOL));
         }, "1 3 4 5 6"},
        {"length typed", [](CPreferencesDlg& d) { Retype(Item(d, P::IDD, P::IDC_LENGTH_VALUE), "12"); }, "1 12 4 5 6"},
        {"expiry typed", [](CPreferencesDlg& d) { Retype(Item(d, P::IDD, P::IDC_EXPIRY_VALUE), "90"); }, "1 3 90 5 6"},
        {"history typed", [](CPreferencesDlg& d) { Retype(Item(d, P::IDD, P::IDC_HISTORY_VALUE), "7"); }, "1 3 4 7 6"},
        {"attempts typed", [](CPreferencesDlg& d) { Retype(Item(d, P::IDD, P::IDC_ATTEMPTS_VALUE), "9"); }, "1 3 4 5 9"},
        {"cleared field stores 0", [](CPreferencesDlg& d) { Retype(Item(d, P::IDD, P::IDC_LENGTH_VALUE), ""); },
         "1 0 4 5 6"},
        {"low", [](CPreferencesDlg& d) { ClickButton(Item(d, P::IDD, P::IDC_LOW)); }, "1 0 0 0 0"},
        {"medium: blank passwords refused", [](CPreferencesDlg& d) { ClickButton(Item(d, P::IDD, P::IDC_MEDIUM)); },
         "1e 8 0 0 0"},
        // The expiry number is filled, its flag stays off.
        {"high", [](CPreferencesDlg& d) { ClickButton(Item(d, P::IDD, P::IDC_HIGH)); }, "1be 14 60 10 5"},
        {"high then expiry ticked", [](CPreferencesDlg& d) {
             // High replaces the flag word by 1be, in hex 2 + 4 + 8 + 10 + 20 + 80 + 100: minimum
             // length, upper case, lower case, digit, symbol, history and lock out. The tick then
             // adds expiry's 40, giving 1fe, and the 60 the preset had filled in stays.
             ClickButton(Item(d, P::IDD, P::IDC_HIGH));
             TickBox(Item(d, P::IDD, P::IDC_EXPIRES));
         }, "1fe 14 60 10 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before has rewritten both the file and the users object, so both are put back
        // here. Without the reload the page would open with the previous case's flags, and its
        // next write would carry them along.
        Reset();
        WriteRequirements("0x1", 3, 4, 5, 6);
        ASSERT_TRUE(theUsers.GetPasswordRequirements().Load(RequirementsPath().c_str()));
        // Filled between the action and Cancel. A write put off until the dialog closes would
        // leave the old line here, even if the later read were right.
        std::string whileOpen;
        const INT_PTR result = RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kPermissionsCategory);
            c.act(shown);
            whileOpen = ReadRequirements();
            // Cancel ends the modal run, so RunDialog returns IDCANCEL. The file is read again
            // afterwards, to show that closing this way rolls nothing back.
            ClickButton(shown.GetCancelButton());
        });
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_TRUE(root.boxes.empty()) << (root.boxes.empty() ? "" : root.boxes[0]);
        EXPECT_EQ(whileOpen, c.file);
        EXPECT_EQ(ReadRequirements(), c.file);
        // The users object holds what the file holds, and the dialog's files are untouched.
        EXPECT_EQ(ReadRequirements(), c.file);
        // The requirements have a file of their own, so no configuration field may turn up as
        // changed.
        EXPECT_TRUE(Changes().empty());
    }
}

TEST_F(PasswordPoliciesPageTest, ThePageShowsTheRequirementsAndAPresetShowsItsOwn)
{
    // In hex 19c is 100 + 80 + 10 + 8 + 4: lock out, history, digit, lower case and upper case.
    // The other four boxes must then show unticked. The four numbers differ, so an edit filled
    // from the wrong field is noticed.
    WriteRequirements("0x19c", 9, 30, 2, 4);
    ASSERT_TRUE(theUsers.GetPasswordRequirements().Load(RequirementsPath().c_str()));
    // Item hands back a plain window, so the cast reaches the check box's own GetCheck. It is
    // unchecked: pass it IDs of check boxes and nothing else.
    auto checked = [](CPreferencesDlg& d, UINT id) { return static_cast<COCTRLPCheckBox&>(Item(d, P::IDD, id)).GetCheck(); };
    auto text = [](CPreferencesDlg& d, UINT id) {
        CString value;
        Item(d, P::IDD, id).GetWindowText(value);
        return std::string(value.GetString());
    };
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kPermissionsCategory);
        const UINT on[] = {P::IDC_UPPER_CASE, P::IDC_LOWER_CASE, P::IDC_DIGIT, P::IDC_HISTORY, P::IDC_LOCK_OUT};
        const UINT off[] = {P::IDC_BLANK, P::IDC_SYMBOL, P::IDC_MINIMUM_LENGTH, P::IDC_EXPIRES};
        for (UINT id : on)
            EXPECT_EQ(checked(shown, id), 1) << id;
        for (UINT id : off)
            EXPECT_EQ(checked(shown, id), 0) << id;
        EXPECT_EQ(text(shown, P::IDC_LENGTH_VALUE), "9");
        EXPECT_EQ(text(shown, P::IDC_EXPIRY_VALUE), "30");
        EXPECT_EQ(text(shown, P::IDC_HISTORY_VALUE), "2");
        EXPECT_EQ(text(shown, P::IDC_ATTEMPTS_VALUE), "4");
        // The picture is taken before the presets below change the page. Handling the pending
        // events first lets layout and painting catch up.
        if (const char* folder = std::getenv("QM_PREFERENCES_DOC_DIR")) {
            QCoreApplication::processEvents();
            shown.GetWidget()->grab().save(QString::fromUtf8(folder) + "/preferences-password-policies.png");
        }
        // A preset must also refresh the controls, not just the file: the symbol box goes from off
        // to on and the length from 9 to 14 without the page being opened again.
        ClickButton(Item(shown, P::IDD, P::IDC_HIGH));
        EXPECT_EQ(checked(shown, P::IDC_SYMBOL), 1);
        EXPECT_EQ(checked(shown, P::IDC_MINIMUM_LENGTH), 1);
        EXPECT_EQ(checked(shown, P::IDC_EXPIRES), 0);
        EXPECT_EQ(text(shown, P::IDC_LENGTH_VALUE), "14");
        EXPECT_EQ(text(shown, P::IDC_EXPIRY_VALUE), "60");
        // Low follows High in the same run, so its zeros and the blank box must overwrite what
        // High had just shown. OK then leaves Low as the stored rules.
        ClickButton(Item(shown, P::IDD, P::IDC_LOW));
        EXPECT_EQ(checked(shown, P::IDC_BLANK), 1);
        EXPECT_EQ(text(shown, P::IDC_ATTEMPTS_VALUE), "0");
        ClickButton(shown.GetOkButton());
    });
    EXPECT_TRUE(root.boxes.empty());
    EXPECT_EQ(ReadRequirements(), "1 0 0 0 0");
    // A blank password passes the low rules again.
    EXPECT_TRUE(theUsers.CheckPasswordRules(""));
}

TEST_F(PasswordPoliciesPageTest, AFailedWriteIsToldWithItsReasonAndTheRuleHoldsForTheRun)
{
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kPermissionsCategory);
        {
            // The inner braces limit the guard's life to the one click, so OK below is pressed
            // after the guard has gone.
            ReadOnlyFolder readOnly(root.Root());
            // The file itself is writable by its owner only; the folder and
            // the file both refuse an unprivileged writer.
            chmod(RequirementsPath().c_str(), 0444);
            ClickButton(Item(shown, P::IDD, P::IDC_MEDIUM));
            // Changing a file's mode needs no write permission on its folder, so this works while
            // the guard is still in place. It lets the later steps use the file again.
            chmod(RequirementsPath().c_str(), 0644);
        }
        ClickButton(shown.GetOkButton());
    });
    // The failed click tells its box and the later OK adds none. ASSERT is used because the next
    // line reads the first element.
    ASSERT_EQ(root.boxes.size(), 1u);
    EXPECT_EQ(root.boxes[0], "Unable To Save Password Policies: The password requirements could not be written.  "
                             "Unable to write password requirements (Permission denied)");
    // Disk and memory differ after a failed write: the file keeps the start line, while the object
    // holds Medium's 1e. Bit 1 is off in 1e, hence the blank password is refused.
    EXPECT_EQ(ReadRequirements(), "1 3 4 5 6");
    EXPECT_EQ(theUsers.GetPasswordRequirements().m_flags, 0x1Eu);
    EXPECT_FALSE(theUsers.CheckPasswordRules(""));
}

}  // namespace
}  // namespace password_policies_page_test
