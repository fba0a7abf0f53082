// The shell dialogs behind plain description records of library strings
// (UTF-8): the task dialog, the file and folder browser and the credential
// prompt. Each runs modally on the calling thread, which must be the one
// that owns the windows; the records are read only during the call. Without
// the process's window system (the UI layer) every one fails with
// HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED).
#pragma once

#include <cstddef>
#include <cstdint>

#include "Ko/Export.h"
#include "Ko/Path.h"
#include "Ko/String.h"
#include "platform/win_messages.h"

namespace Ko {

struct TaskDialogOptions {
    KoString* windowTitle;      // may be null
    KoString* mainInstruction;  // may be null
    bool ok;
    bool yes;
    bool no;
    bool cancel;  // also lets Esc and the close box cancel
    bool retry;
    bool close;
    bool commandLinks;  // the custom buttons as command links
    bool radioButtons;  // the custom buttons as radio buttons
    int32_t customCount;  // inline texts used, 0 to 4
    int32_t firstCustomId;  // the custom buttons' ids count up from here
    KoString* customTexts[4];
    // Further custom texts, each NUL-terminated, the list closed by an empty
    // text; may be null.
    KoString* moreCustomTexts;
};
static_assert(sizeof(TaskDialogOptions) == 72);
static_assert(offsetof(TaskDialogOptions, customCount) == 24);
static_assert(offsetof(TaskDialogOptions, moreCustomTexts) == 64);

struct BrowseOptions {
    int32_t mode;  // 0 open a file, 1 save a file, 2 pick a folder; others as 0
    KoString* title;
    bool multipleSelection;
    IPath* initialFolder;  // may be null
    int32_t filterCount;   // inline filters used, 0 to 4
    KoString* filters[4][2];  // display name, pattern ("*.dcm", "*.txt;*.log")
    // Further filters as NUL-terminated texts in pairs (name, pattern, ...),
    // closed by an empty text; may be null.
    KoString* moreFilters;
};
static_assert(sizeof(BrowseOptions) == 112);
static_assert(offsetof(BrowseOptions, filters) == 40);

struct BrowseResult {
    int32_t count;        // paths chosen
    int32_t filterIndex;  // the filter in use when the browser closed, from 0
    // UTF-16 paths from CoTaskMemAlloc: one path, or with multiple selection
    // each path NUL-terminated and the list closed by another NUL. The caller
    // frees it with CoTaskMemFree; a block left from an earlier call is reused.
    char16_t* paths;
};
static_assert(sizeof(BrowseResult) == 16);

struct ICredentials;

struct CredentialPromptOptions {
    KoString* caption;  // may be null or empty: "Enter Credentials"
    KoString* message;  // may be null or empty: "Enter Credentials"
    // Bit 0: offer the current user (the login name is filled in); bit 1:
    // show the save check box (its state is not reported); bit 2: generic
    // credentials (ignored with bit 0).
    uint32_t flags;
};
static_assert(sizeof(CredentialPromptOptions) == 24);

}  // namespace Ko

// The task dialog: the common buttons asked for and the custom ones (inline
// texts first, then the list), as push buttons, command links or radio
// buttons; button 200 (radio button 200) is the default. The chosen button's
// id goes to *button (IDOK 1, IDCANCEL 2, IDRETRY 4, IDYES 6, IDNO 7,
// IDCLOSE 8, or a custom id) and, with radio buttons, the chosen radio
// button's id to *radio. 0; E_INVALIDARG for a null record or an inline
// count outside 0 to 4.
KO_API HRESULT Ko_TaskDialog(HWND owner, const Ko::TaskDialogOptions* options, int* button, int* radio);
// The file browser (open, save) or the folder browser. 0 when the user
// confirmed and the result was written; HRESULT_FROM_WIN32(ERROR_CANCELLED)
// when the user cancelled (the result untouched);
// HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION) for a chosen name that is
// not UTF-8; E_INVALIDARG for null records or a filter count outside 0 to 4.
KO_API HRESULT Ko_BrowseForFiles(HWND owner, const Ko::BrowseOptions* options, Ko::BrowseResult* result);
// The credential prompt (options may be null): S_OK with network credentials
// of the typed name ("DOMAIN\\user" and "user@domain" split into user and
// domain, a bare name with an empty domain) and password in *out, one
// reference; S_FALSE (1) when the user cancelled, *out untouched; every
// other failure is recorded. The typed texts are wiped once the credentials
// hold them.
KO_API HRESULT Ko_PromptForCredentials(HWND owner, const Ko::CredentialPromptOptions* options, Ko::ICredentials** out);
// A placeholder of the export interface: E_NOTIMPL.
KO_API HRESULT Ko_DebugControl(UINT first, UINT second, UINT third);
