// The main dialog with its start page in the test's process, reached through
// the whole start-up on a data root of its own, and what the tests of the
// start page read back: the captions of a tools list and the audit trail's
// local logs.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "configuration/program_configuration.h"
#include "controls/graphic_button_list.h"
#include "databases/users.h"
#include "platform/known_folders.h"
#include "shell/find_data_servers_dlg.h"
#include "shell/links_menu.h"
#include "shell/main_pages.h"
#include "shell/quillmoss_app.h"
#include "shell/quillmoss_dlg.h"
#include "shell/shortcut_setup.h"
#include "shell/startup_steps.h"
#include "shell_test_support.h"

namespace main_dialog_test {

inline constexpr const char* kPassword = "Quill#moss2026";

// The entries of a list (and of its sub-lists) that show no picture.
inline std::vector<std::string> WithoutPicture(COCTRLPGraphicButtonListCtrl* list)
{
    std::vector<std::string> captions;
    // A null list gives an empty result, so the recursion can pass on whatever GetSubList returns.
    if (list)
        for (const auto& entry : list->entries) {
            if (entry->IsSeparator())
                continue;
            // A bitmap of another width than 32 counts as no picture. The width is looked at only
            // when there is a bitmap.
            if (!entry->bitmap || entry->bitmapInfo.bmWidth != 32)
                captions.emplace_back(entry->caption.GetString());
            // The captions of a sub-list follow directly after its own entry's place, before the
            // next entry of the outer list.
            for (const std::string& inner : WithoutPicture(list->GetSubList(entry->id)))
                captions.push_back(inner);
        }
    return captions;
}

// Reads the top level only, without sub-lists. Separators are skipped, so positions here can
// differ from those in list->entries.
inline std::vector<std::string> Captions(COCTRLPGraphicButtonListCtrl* list)
{
    std::vector<std::string> captions;
    if (list)
        for (const auto& entry : list->entries)
            if (!entry->IsSeparator())
                captions.emplace_back(entry->caption.GetString());
    return captions;
}

// SetUp only installs the answers to the dialogs of the start-up; it does not start the
// application. A test sets inspect first and then runs the start, which calls it while the main
// dialog is open.
class MainDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        answers = std::make_unique<shell_test::DialogAnswers>();
        answers->Set("RIZadiriv Initial Setup", [](CDialog& dialog) { shell_test::Click(*dialog.GetDlgItem(IDOK)); });
        answers->Set("Setup Application Shortcuts?", [](CDialog& dialog) {
            // Declines the shortcuts and ticks the box against being asked again.
            shell_test::Tick(*dialog.GetDlgItem(CShortcutPromptDlg::IDC_DO_NOT_ASK));
            shell_test::Click(*dialog.GetDlgItem(IDCANCEL));
        });
        CKRMUsers::SetInitialPasswordPrompt([](CString& password) {
            password = kPassword;
            return TRUE;
        });
        // The handler is registered before DoModal, which blocks until the dialog ends. Once
        // shown, the dialog is handed to inspect and then cancelled, so the modal loop ends
        // without a user.
        CQuillmossKRMApp::SetMainDialogRunner([this](CQuillmossKRMDlg& dialog) {
            shell_test::WhenShown(dialog, [this, &dialog] {
                reachedMainDialog = true;
                if (inspect)
                    inspect(dialog);
                dialog.OnCancel();
            });
            return dialog.DoModal();
        });
    }
    void TearDown() override
    {
        // The application is shut down while the hooks are still in place. They are cleared
        // afterwards because they outlive the fixture, and the dialog runner holds a pointer to
        // it.
        app.ExitInstance();
        CQuillmossKRMApp::SetMainDialogRunner(nullptr);
        CKRMUsers::SetInitialPasswordPrompt(nullptr);
        // SetUp does not install this one or those below; they are reset for the tests that do.
        SetFindDataServersRunner(nullptr);
        SetLinkOpener(nullptr);
        qm::shell::SetMainPageFactory(kPageViewImages, nullptr);
        qm::shell::ClearStartupStepActions();
    }
    // Changes the configuration once it is loaded, before the steps that read it.
    static void Configure(std::function<void(CProgramConfigurationFields&)> change)
    {
        // The change is captured by value, since the action runs during the start, after Configure
        // has returned.
        qm::shell::SetStartupStepAction(qm::shell::kCaptureScriptsStep,
                                        [change] { theConfiguration.Change(change); });
    }

    // Declared before app, so it is constructed earlier and destroyed later: the application
    // object exists only while the isolated root does.
    shell_test::IsolatedRoot isolated;
    std::unique_ptr<shell_test::DialogAnswers> answers;
    shell_test::MessageBoxes boxes;
    CQuillmossKRMApp app;
    // Stays false when the start ends before the main dialog, so a test can tell that its inspect
    // never ran.
    bool reachedMainDialog = false;
    // May stay empty; the main dialog is then just opened and closed.
    std::function<void(CQuillmossKRMDlg&)> inspect;
};

// Everything the audit trail's local logs hold, oldest file first.
inline std::string AuditLogText()
{
    std::vector<std::filesystem::path> files;
    const std::filesystem::path logs = qm::platform::ProgramFolder(qm::platform::kLogsFolderName);
    // Without a logs folder the text is empty. The check is needed because the directory iterator
    // throws on a missing path.
    if (std::filesystem::exists(logs))
        for (const auto& entry : std::filesystem::recursive_directory_iterator(logs))
            if (entry.is_regular_file() && entry.path().filename().string().find("AUDITTRAIL") != std::string::npos)
                files.push_back(entry.path());
    // Directory iteration has no fixed order. The sort compares whole paths, so the age order
    // rests on how the folders and files are named.
    std::sort(files.begin(), files.end());
    std::string text;
    for (const std::filesystem::path& file : files) {
        // Binary mode keeps the bytes as written, line ends included.
        std::ifstream in(file, std::ios::binary);
        text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return text;
}

// The search resumes one character after each hit, so overlapping matches count: "aa" occurs twice
// in "aaa". An empty search text matches at each position and at the end, which gives 4 for "abc".
inline size_t Occurrences(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

}  // namespace main_dialog_test
