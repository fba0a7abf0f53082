// Ko_PromptForCredentials over the UI layer's credential prompt, typed into
// and clicked as a user would: the prompt's texts, the typed name split into
// user and domain, the password, the pre-filled login name, cancelling.
#include <gtest/gtest.h>

#include <QLineEdit>

#include <string>
#include <vector>

#include "Ko/Credentials.h"
#include "Ko/Error.h"
#include "Ko/Shell.h"
#include "credentials.h"
#include "platform/ui/credential_prompt.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "platform/user_names.h"
#include "testsupport/key_events.h"
#include "testsupport/mouse_events.h"

namespace shell_credentials_test {

using qm::platform::ui::kCredentialMessageId;
using qm::platform::ui::kCredentialPasswordId;
using qm::platform::ui::kCredentialSaveId;
using qm::platform::ui::kCredentialUserNameId;

// The length is passed explicitly, so the text needs no terminator and an embedded NUL would be
// kept. Null gives an empty string. The result is UTF-8, ready to compare with the plain literals
// in the tests.
std::string Narrow(const char16_t* text, uint32_t length)
{
    return text ? QString::fromUtf16(text, length).toStdString() : std::string();
}

// Serves twice: Answer fills one from the open dialog, and each Case holds one with the expected
// values.
struct Seen {
    std::string caption;
    std::string message;
    std::string prefilled;
    bool saveBox = false;
};

// ASSERT_NE returns from this helper only, not from its caller. A missing item therefore records a
// failure with its id, and Answer goes on with its next step.
void ClickItem(CWnd& dialog, int id)
{
    CWnd* item = dialog.GetDlgItem(id);
    ASSERT_NE(item, nullptr) << id;
    CRect r;
    item->GetClientRect(&r);
    qm::test::Click(*item, r.CenterPoint());
}

// Types the name (unless null) and the password, then clicks OK or Cancel.
void Answer(CWnd& dialog, Seen& seen, const char* name, const std::string& password, bool ok)
{
    // The texts are read before anything is typed. Read later, the user name field would hold the
    // typed name rather than the one the prompt offered.
    CString text;
    dialog.GetWindowText(text);
    seen.caption = text.GetString();
    dialog.GetDlgItem(kCredentialMessageId)->GetWindowText(text);
    seen.message = text.GetString();
    dialog.GetDlgItem(kCredentialUserNameId)->GetWindowText(text);
    seen.prefilled = text.GetString();
    CWnd* save = dialog.GetDlgItem(kCredentialSaveId);
    // A save box that does not exist and one that is merely hidden both count as not shown.
    seen.saveBox = save && save->IsWindowVisible();
    if (name) {
        ClickItem(dialog, kCredentialUserNameId);
        qm::test::TypeText(dialog.GetDlgItem(kCredentialUserNameId)->GetWidget(), name);
    }
    ClickItem(dialog, kCredentialPasswordId);
    qm::test::TypeText(dialog.GetDlgItem(kCredentialPasswordId)->GetWidget(), password);
    // This click ends the prompt, so it has to come last; the dialog's items are not touched after
    // it.
    ClickItem(dialog, ok ? IDOK : IDCANCEL);
}

// Holds copies rather than pointers into the credentials. A default one has an empty password,
// which matches no row of the table, since they all expect "pw 1".
struct Identity {
    std::string user;
    std::string domain;
    std::string password;
};

// Goes from the public interface to the library's own object and reads the name, domain and
// password stored there. A null object, a kind other than Network or a missing identity gives
// empty texts, so the comparisons in the caller fail instead of the test crashing.
Identity IdentityOf(Ko::ICredentials* credentials)
{
    HRESULT result = S_OK;
    Ko::Handle<Vu::Credentials> ours = Vu::Credentials::From(credentials, result);
    EXPECT_EQ(result, S_OK);
    // The kind has to be checked before the static_cast below, which does no check of its own.
    if (!ours.Get() || ours->Kind() != Vu::CredentialsKind::Network)
        return {};
    const ko::auth_identity_exw* id = static_cast<Vu::NetworkCredentials*>(ours.Get())->Identity();
    if (!id)
        return {};
    return {Narrow(id->User, id->UserLength), Narrow(id->Domain, id->DomainLength),
            Narrow(id->Password, id->PasswordLength)};
}

class ShellCredentials : public ::testing::Test {
protected:
    void SetUp() override { qm::platform::ui::EnsureApplication(); }
    // The hooks capture locals of the test body by reference. Clearing the hook here keeps it from
    // outliving them and from answering a prompt in a later test.
    void TearDown() override { qm::platform::ui::SetCredentialPromptHook(nullptr); }
};

TEST_F(ShellCredentials, TypedNamesBecomeNetworkCredentials)
{
    // One row is one run of the prompt: what is passed in, what is typed, what the dialog should
    // show and what the credentials should hold. In the texts, null and "" are different inputs
    // that lead to the same default, "Enter Credentials".
    struct Case {
        const char* what;
        const char* caption;  // null: no record
        const char* message;
        uint32_t flags;
        const char* typed;  // null: the pre-filled name is kept
        Seen seen;
        Identity identity;
    };
    // The account name depends on the machine, so the last row takes its expected values from the
    // same source at run time.
    const std::string login = qm::platform::UserName();
    const std::vector<Case> cases = {
        {"no record", nullptr, nullptr, 0, "CLINIC\\jane",
         {"Enter Credentials", "Enter Credentials", "", false}, {"jane", "CLINIC", "pw 1"}},
        {"empty texts", "", "", 0, "jane@clinic.example",
         {"Enter Credentials", "Enter Credentials", "", false}, {"jane", "clinic.example", "pw 1"}},
        {"texts and the save box", "Archive", "Sign in to the archive", 2, "jane",
         {"Archive", "Sign in to the archive", "", true}, {"jane", "", "pw 1"}},
        {"a name the parser refuses stays whole", "Archive", nullptr, 4, "a\\b\\c",
         {"Archive", "Enter Credentials", "", false}, {"a\\b\\c", "", "pw 1"}},
        {"the current user offered", nullptr, nullptr, 1 | 4, nullptr,
         {"Enter Credentials", "Enter Credentials", login, false}, {login, "", "pw 1"}},
    };
    // With an empty login name the last row could not tell an offered name from an empty field.
    ASSERT_FALSE(login.empty());
    for (const Case& c : cases) {
        Seen seen;
        // The hook must be in place before the call below, which returns only once the prompt has
        // been answered. It writes into this pass's own Seen.
        qm::platform::ui::SetCredentialPromptHook(
            [&](CWnd& dialog) { Answer(dialog, seen, c.typed, "pw 1", true); });
        KoString* caption = nullptr;
        KoString* message = nullptr;
        // A null text stays a null string, while "" goes through Ko_CreateString with length 0, so
        // the two inputs remain distinct.
        if (c.caption)
            Ko_CreateString(c.caption, static_cast<UINT>(strlen(c.caption)), &caption);
        if (c.message)
            Ko_CreateString(c.message, static_cast<UINT>(strlen(c.message)), &message);
        Ko::CredentialPromptOptions options{caption, message, c.flags};
        Ko::Credentials made;
        // Null options are passed only when both texts are null and the flags are 0, which is the
        // first row. The second row has non-null empty texts and so passes a record.
        EXPECT_EQ(Ko_PromptForCredentials(nullptr, c.caption || c.message || c.flags ? &options : nullptr,
                                          made.ReleaseAndGetAddressOf()),
                  S_OK)
            << c.what;
        // The options hold these same string pointers, so they are freed only after the call has
        // returned.
        Ko_FreeString(caption);
        Ko_FreeString(message);
        EXPECT_EQ(seen.caption, c.seen.caption) << c.what;
        EXPECT_EQ(seen.message, c.seen.message) << c.what;
        EXPECT_EQ(seen.prefilled, c.seen.prefilled) << c.what;
        EXPECT_EQ(seen.saveBox, c.seen.saveBox) << c.what;
        const Identity identity = IdentityOf(made.Get());
        EXPECT_EQ(identity.user, c.identity.user) << c.what;
        EXPECT_EQ(identity.domain, c.identity.domain) << c.what;
        EXPECT_EQ(identity.password, c.identity.password) << c.what;
    }
}

TEST_F(ShellCredentials, CancellingAnswersOneAndLeavesTheOutputAlone)
{
    Seen seen;
    qm::platform::ui::SetCredentialPromptHook([&](CWnd& dialog) { Answer(dialog, seen, "CLINIC\\jane", "x", false); });
    // An address that is only compared, never dereferenced. A raw pointer is used because an
    // owning Ko::Credentials would try to release it.
    auto* const untouched = reinterpret_cast<Ko::ICredentials*>(0x1234);
    Ko::ICredentials* out = untouched;
    // Clears the error state first, so that the code checked at the end comes from the calls
    // below.
    Ko_SetError(S_OK, nullptr);
    // S_FALSE is a success code: SUCCEEDED() alone would not tell a cancelled prompt from an
    // accepted one, and the caller would go on to use an output that was never written.
    EXPECT_EQ(Ko_PromptForCredentials(nullptr, nullptr, &out), S_FALSE);
    EXPECT_EQ(out, untouched);
    EXPECT_EQ(seen.caption, "Enter Credentials");
    // The output pointer is required. Its absence is reported both as the result and in the
    // library's error state.
    EXPECT_EQ(Ko_PromptForCredentials(nullptr, nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(Ko::Error()->GetCode(), E_INVALIDARG);
}

}  // namespace shell_credentials_test
