// The credential prompt: one modal dialog that asks for a user name and a
// password, or a smart card's PIN alone, with the CREDUI_FLAGS_ meanings of
// Windows. Callers get the typed texts in a record that wipes them when it
// goes; nothing is stored anywhere else except, with CREDUI_FLAGS_PERSIST,
// the user name (never the password) for the next prompt of the same target.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/win_messages.h"

constexpr DWORD CREDUI_FLAGS_INCORRECT_PASSWORD = 0x00001;
constexpr DWORD CREDUI_FLAGS_DO_NOT_PERSIST = 0x00002;
constexpr DWORD CREDUI_FLAGS_SHOW_SAVE_CHECK_BOX = 0x00040;
constexpr DWORD CREDUI_FLAGS_REQUIRE_SMARTCARD = 0x00100;
constexpr DWORD CREDUI_FLAGS_VALIDATE_USERNAME = 0x00400;
constexpr DWORD CREDUI_FLAGS_COMPLETE_USERNAME = 0x00800;
constexpr DWORD CREDUI_FLAGS_PERSIST = 0x01000;
constexpr DWORD CREDUI_FLAGS_GENERIC_CREDENTIALS = 0x40000;
constexpr DWORD CREDUI_FLAGS_KEEP_USERNAME = 0x100000;

class CWnd;

namespace qm::platform::ui {

// Control ids of the prompt, for tests that type into it.
constexpr int kCredentialMessageId = 1000;
constexpr int kCredentialUserNameId = 1001;
constexpr int kCredentialPasswordId = 1002;
constexpr int kCredentialSaveId = 1003;
constexpr int kCredentialErrorId = 1004;

struct CredentialPromptRequest {
    std::string caption;     // empty: "Connect to <target>", or "Enter Credentials" without a target
    std::string message;     // empty: a line saying what to type
    std::string targetName;  // the domain or server the credentials are for
    std::string userName;    // pre-filled user name
    DWORD flags = 0;
};

// The typed texts, UTF-8; wiped (with their whole buffers) on destruction.
struct CredentialPromptResult {
    CredentialPromptResult() = default;
    CredentialPromptResult(const CredentialPromptResult&) = delete;
    CredentialPromptResult& operator=(const CredentialPromptResult&) = delete;
    ~CredentialPromptResult();
    void Wipe();

    std::string userName;  // empty in smart-card mode
    std::string password;  // the PIN in smart-card mode
    bool save = false;     // the save check box (CREDUI_FLAGS_SHOW_SAVE_CHECK_BOX)
};

// Shows the prompt, modal to the owner (may be null). NO_ERROR with the
// result filled; ERROR_CANCELLED when the user cancelled (result empty);
// ERROR_INVALID_FLAGS for CREDUI_FLAGS_PERSIST with
// CREDUI_FLAGS_DO_NOT_PERSIST, or CREDUI_FLAGS_KEEP_USERNAME without a
// name. With CREDUI_FLAGS_VALIDATE_USERNAME, OK stays refused (a line in the
// dialog says why) until the name parses as "DOMAIN\user", "user@domain" or,
// with CREDUI_FLAGS_COMPLETE_USERNAME and a target, a bare name, which then
// becomes "target\name".
DWORD PromptForCredentials(HWND owner, const CredentialPromptRequest& request, CredentialPromptResult& result);

// While set, the hook is called with the shown dialog once its modal run has
// started, and drives it as a user would (typing, clicking). Without a hook
// on a display-less (offscreen) platform the prompt answers ERROR_CANCELLED
// at once, so an unattended run never waits on a dialog nobody can see.
using CredentialPromptHook = std::function<void(CWnd& dialog)>;
void SetCredentialPromptHook(CredentialPromptHook hook);

// Forgets the user names kept by CREDUI_FLAGS_PERSIST.
void ForgetPersistedCredentialUserNames();

}  // namespace qm::platform::ui
