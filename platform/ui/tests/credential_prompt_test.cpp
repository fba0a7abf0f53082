/*
 * Plays a user at the credential prompt and checks the status, name, password, caption and save
 * flag that come back. A hook is set before PromptForCredentials is called; it receives the
 * dialog, carries out a list of Steps with mouse and key events, and ends the dialog if they left
 * it open, after which the call returns. The hook and the persisted user names outlive a single
 * prompt, so the fixture clears both after each test.
 */
#include "platform/ui/credential_prompt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/win_error.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/key_events.h"
#include "testsupport/mouse_events.h"
#include "ui_test_support.h"

namespace credential_prompt_test {

using qm::platform::ui::CredentialPromptRequest;
using qm::platform::ui::CredentialPromptResult;
using qm::platform::ui::kCredentialErrorId;
using qm::platform::ui::kCredentialPasswordId;
using qm::platform::ui::kCredentialSaveId;
using qm::platform::ui::kCredentialUserNameId;

// What a user does in the prompt, step by step.
struct Step {
    enum Kind { Type, Click, Enter, Check } kind;
    int id;
    // The text to type, or for Check the text the control must show; Click and Enter ignore it.
    std::string text;
};

void ClickItem(CWnd& dialog, int id)
{
    CWnd* item = dialog.GetDlgItem(id);
    // ASSERT leaves only this function: the test is marked as failed, but Perform goes on to its
    // next step.
    ASSERT_NE(item, nullptr) << id;
    CRect r;
    item->GetClientRect(&r);
    qm::test::Click(*item, r.CenterPoint());
}

// A failed ASSERT here skips the remaining steps. The hook in Run still ends the dialog
// afterwards, so a missing control cannot leave the prompt waiting.
void Perform(CWnd& dialog, const std::vector<Step>& steps)
{
    for (const Step& s : steps) {
        CWnd* item = s.id ? dialog.GetDlgItem(s.id) : nullptr;
        switch (s.kind) {
        case Step::Type:
            ASSERT_NE(item, nullptr) << s.id;
            ClickItem(dialog, s.id);
            qm::test::TypeText(item->GetWidget(), s.text);
            break;
        case Step::Click:
            ClickItem(dialog, s.id);
            break;
        case Step::Enter:
            ASSERT_NE(item, nullptr) << s.id;
            qm::test::PressKey(item->GetWidget(), Qt::Key_Return, "\r");
            break;
        case Step::Check: {
            CString text;
            ASSERT_NE(item, nullptr) << s.id;
            item->GetWindowText(text);
            EXPECT_EQ(std::string(text.GetString()), s.text) << "control " << s.id;
            break;
        }
        }
    }
}

class CredentialPrompt : public ::testing::Test {
protected:
    void SetUp() override { qm::platform::ui::EnsureApplication(); }
    void TearDown() override
    {
        // The hook set by Run holds references to that call's arguments, so it must not be left
        // for a later prompt.
        qm::platform::ui::SetCredentialPromptHook(nullptr);
        // A name persisted by one test would otherwise fill in the prompt of another with the same
        // target.
        qm::platform::ui::ForgetPersistedCredentialUserNames();
    }
    // Runs the prompt with the user's steps; the caption seen and whether a
    // user-name field existed come back too.
    DWORD Run(const CredentialPromptRequest& request, const std::vector<Step>& steps, CredentialPromptResult& result)
    {
        // Capturing by reference works because the hook runs inside the PromptForCredentials call
        // below, while the arguments still exist.
        qm::platform::ui::SetCredentialPromptHook([&](CWnd& dialog) {
            // Caption and field are noted before the steps, which may close the dialog.
            CString caption;
            dialog.GetWindowText(caption);
            seenCaption = caption.GetString();
            hadUserField = dialog.GetDlgItem(kCredentialUserNameId) != nullptr;
            Perform(dialog, steps);
            // Whatever the steps left open is cancelled, so no case hangs.
            auto& prompt = static_cast<CDialog&>(dialog);
            // An accepted OK or a Cancel has already ended the dialog and fixed its result. One
            // still open, for example after a refused OK, ends with IDABORT, which the caller sees
            // as ERROR_CANCELLED.
            if (!prompt.HasEnded())
                prompt.EndDialog(IDABORT);
        });
        return qm::platform::ui::PromptForCredentials(nullptr, request, result);
    }
    // Written by the hook, so both describe the last prompt shown; Run does not reset them.
    std::string seenCaption;
    bool hadUserField = false;
};

struct PromptCase {
    const char* what;
    CredentialPromptRequest request;
    std::vector<Step> steps;
    DWORD status;
    const char* user;
    const char* password;
    const char* caption;
    bool userField;
};

TEST_F(CredentialPrompt, TypingAndClickingGiveTheCredentials)
{
    // In a request the first string is the caption, the third the target, the fourth a given user
    // name, and the last value holds the flags. Without a caption the prompt shows "Connect to"
    // and the target, or "Enter Credentials" if there is no target either.
    const PromptCase cases[] = {
        {"typed name and password, OK clicked",
         {"", "", "", "", 0},
         {{Step::Type, kCredentialUserNameId, "CLINIC\\jdoe"}, {Step::Type, kCredentialPasswordId, "s3cr3t Wort"},
          {Step::Click, IDOK, ""}},
         NO_ERROR, "CLINIC\\jdoe", "s3cr3t Wort", "Enter Credentials", true},
        {"Enter presses OK",
         {"Sign in", "", "", "jdoe@clinic.example", 0},
         {{Step::Type, kCredentialPasswordId, "pw"}, {Step::Enter, kCredentialPasswordId, ""}},
         NO_ERROR, "jdoe@clinic.example", "pw", "Sign in", true},
        {"Cancel clicked",
         {"", "", "CLINIC", "", 0},
         {{Step::Type, kCredentialUserNameId, "x"}, {Step::Type, kCredentialPasswordId, "y"}, {Step::Click, IDCANCEL, ""}},
         ERROR_CANCELLED, "", "", "Connect to CLINIC", true},
        {"a kept name cannot be changed",
         {"", "", "CLINIC", "jdoe", CREDUI_FLAGS_KEEP_USERNAME | CREDUI_FLAGS_DO_NOT_PERSIST},
         {{Step::Type, kCredentialUserNameId, "mallory"}, {Step::Type, kCredentialPasswordId, "pw"}, {Step::Click, IDOK, ""}},
         NO_ERROR, "jdoe", "pw", "Connect to CLINIC", true},
        {"smart card asks the PIN alone",
         {"", "", "", "", CREDUI_FLAGS_REQUIRE_SMARTCARD | CREDUI_FLAGS_DO_NOT_PERSIST},
         {{Step::Type, kCredentialPasswordId, "123456"}, {Step::Click, IDOK, ""}},
         NO_ERROR, "", "123456", "Enter Credentials", false},
        {"a bare name is refused until it has a domain",
         {"", "", "", "", CREDUI_FLAGS_VALIDATE_USERNAME},
         {{Step::Type, kCredentialUserNameId, "jdoe"}, {Step::Type, kCredentialPasswordId, "pw"}, {Step::Click, IDOK, ""},
          {Step::Check, kCredentialErrorId, "Enter the user name as DOMAIN\\user or user@domain."},
          {Step::Check, kCredentialPasswordId, "pw"}, {Step::Type, kCredentialUserNameId, "@clinic.example"},
          {Step::Click, IDOK, ""}},
         NO_ERROR, "jdoe@clinic.example", "pw", "Enter Credentials", true},
        {"a bare name is completed with the target",
         {"", "", "CLINIC", "", CREDUI_FLAGS_VALIDATE_USERNAME | CREDUI_FLAGS_COMPLETE_USERNAME},
         {{Step::Type, kCredentialUserNameId, "jdoe"}, {Step::Type, kCredentialPasswordId, "pw"}, {Step::Click, IDOK, ""}},
         NO_ERROR, "CLINIC\\jdoe", "pw", "Connect to CLINIC", true},
        {"an empty name is refused without validation too",
         {"", "", "", "", 0},
         {{Step::Type, kCredentialPasswordId, "pw"}, {Step::Click, IDOK, ""},
          {Step::Check, kCredentialErrorId, "Enter a user name."}},
         ERROR_CANCELLED, "", "", "Enter Credentials", true},
    };
    // In the last case the refused OK leaves the prompt open, so its ERROR_CANCELLED comes from
    // the hook in Run. A cancelled prompt must hand back neither name nor password, even if both
    // were typed.
    for (const PromptCase& c : cases) {
        SCOPED_TRACE(c.what);
        CredentialPromptResult result;
        EXPECT_EQ(Run(c.request, c.steps, result), c.status);
        EXPECT_EQ(result.userName, c.user);
        EXPECT_EQ(result.password, c.password);
        EXPECT_EQ(seenCaption, c.caption);
        EXPECT_EQ(hadUserField, c.userField);
    }
}

TEST_F(CredentialPrompt, PersistKeepsTheNameButNeverThePassword)
{
    const CredentialPromptRequest request{"", "", "CLINIC", "", CREDUI_FLAGS_PERSIST | CREDUI_FLAGS_SHOW_SAVE_CHECK_BOX};
    {
        // This result is gone at the end of the block; the second prompt can know the name only
        // from what was persisted for CLINIC.
        CredentialPromptResult result;
        ASSERT_EQ(Run(request,
                      {{Step::Type, kCredentialUserNameId, "CLINIC\\jdoe"}, {Step::Type, kCredentialPasswordId, "pw"},
                       {Step::Click, kCredentialSaveId, ""}, {Step::Click, IDOK, ""}},
                      result),
                  NO_ERROR);
        EXPECT_TRUE(result.save);
    }
    CredentialPromptResult second;
    // The checks run before anything is typed, so they see what the prompt filled in by itself:
    // the name, but an empty password.
    EXPECT_EQ(Run(request,
                  {{Step::Check, kCredentialUserNameId, "CLINIC\\jdoe"}, {Step::Check, kCredentialPasswordId, ""},
                   {Step::Type, kCredentialPasswordId, "again"}, {Step::Click, IDOK, ""}},
                  second),
              NO_ERROR);
    EXPECT_EQ(second.userName, "CLINIC\\jdoe");
    // The tick from the first prompt is not carried over.
    EXPECT_FALSE(second.save);

    // Another target, or a prompt without persistence, starts empty.
    CredentialPromptResult other;
    // A lone Check leaves the prompt open, so Run ends it and the status is ERROR_CANCELLED. The
    // next call uses the known target but lacks CREDUI_FLAGS_PERSIST.
    EXPECT_EQ(Run({"", "", "OTHER", "", CREDUI_FLAGS_PERSIST}, {{Step::Check, kCredentialUserNameId, ""}}, other),
              ERROR_CANCELLED);
    EXPECT_EQ(Run({"", "", "CLINIC", "", 0}, {{Step::Check, kCredentialUserNameId, ""}}, other), ERROR_CANCELLED);
}

TEST_F(CredentialPrompt, ContradictoryFlagsAndUnattendedRunsShowNothing)
{
    CredentialPromptResult result;
    int shown = 0;
    qm::platform::ui::SetCredentialPromptHook([&](CWnd& dialog) {
        ++shown;
        static_cast<CDialog&>(dialog).EndDialog(IDCANCEL);
    });
    EXPECT_EQ(qm::platform::ui::PromptForCredentials(
                  nullptr, {"", "", "", "", CREDUI_FLAGS_PERSIST | CREDUI_FLAGS_DO_NOT_PERSIST}, result),
              ERROR_INVALID_FLAGS);
    // CREDUI_FLAGS_KEEP_USERNAME stands alone here, with no name to keep; the accepted case above
    // gives a name and CREDUI_FLAGS_DO_NOT_PERSIST.
    EXPECT_EQ(qm::platform::ui::PromptForCredentials(nullptr, {"", "", "", "", CREDUI_FLAGS_KEEP_USERNAME}, result),
              ERROR_INVALID_FLAGS);
    // The flags are refused before a dialog reaches the hook.
    EXPECT_EQ(shown, 0);
    qm::platform::ui::SetCredentialPromptHook(nullptr);
    // With no hook and nobody to answer, the call returns ERROR_CANCELLED instead of waiting.
    EXPECT_EQ(qm::platform::ui::PromptForCredentials(nullptr, {}, result), ERROR_CANCELLED);
}

TEST_F(CredentialPrompt, ResultIsWipedInPlace)
{
    CredentialPromptResult result;
    result.password = "a password long enough to live on the heap";
    // Address and length are taken before Wipe empties the string. The loop then reads the old
    // bytes in place, so Wipe has to overwrite them and keep the buffer; clearing the length alone
    // would fail.
    const char* bytes = result.password.data();
    const size_t length = result.password.size();
    result.Wipe();
    EXPECT_TRUE(result.password.empty());
    for (size_t i = 0; i < length; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
}

TEST_F(CredentialPrompt, Screenshot)
{
    qm::test::TempFolder temp("credential-prompt");
    // If this variable is set and not empty, the picture goes to that folder, otherwise to the
    // temporary one.
    const char* docs = std::getenv("QM_UI_DOC_DIR");
    const std::string path = (docs && *docs ? std::string(docs) : temp.path().string()) + "/credential-prompt.png";
    bool rendered = false;
    qm::platform::ui::SetCredentialPromptHook([&](CWnd& dialog) {
        Perform(dialog, {{Step::Type, kCredentialUserNameId, "CLINIC\\jdoe"}, {Step::Type, kCredentialPasswordId, "pw"}});
        // Rendered after the typing and before EndDialog, so the picture shows the open dialog
        // with filled fields. rendered stays false if the hook is not called.
        rendered = qm::platform::ui::RenderWindowToPng(&dialog, path);
        static_cast<CDialog&>(dialog).EndDialog(IDCANCEL);
    });
    CredentialPromptResult result;
    qm::platform::ui::PromptForCredentials(
        nullptr, {"", "", "CLINIC", "", CREDUI_FLAGS_SHOW_SAVE_CHECK_BOX | CREDUI_FLAGS_PERSIST}, result);
    EXPECT_TRUE(rendered);
}

}  // namespace credential_prompt_test
