// The main window of the shell's fuzz targets: answers every call and keeps
// nothing, so that the dispatcher runs every command road. Commands run in a
// scratch folder; the targets turn every "/" of the input into "-" (the
// other switch character), so no path can leave that folder. Each shell
// target includes this header from its one source file.
#pragma once

#include <semaphore.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "fuzz_offscreen_ui.h"
#include "platform/shared_memory.h"
#include "platform/ui/message_box.h"
#include "shell/application_command_line.h"
#include "shell/main_dialog.h"

namespace qm::fuzz {

class QuietMainDialog : public IQuillmossKRMDlg {
public:
    HWND GetMainWindow() const override { return nullptr; }
    BOOL ShowPage(UINT pageId) override { return pageId == kPageMain || pageId == kPageWorklist || pageId == kPageViewQuery; }
    BOOL IsPreviousPage(UINT) const override { return FALSE; }
    BOOL IsStartPageCurrent() const override { return TRUE; }
    BOOL HasUnsavedImages() const override { return FALSE; }
    void SetPatientFields(UINT, const char*, const char*, const char*, double, const char*, const char*,
                          const char*) override
    {
    }
    void SetModalityProgressionField(UINT, const char*) override {}
    void SetViewingMode(BOOL) override {}
    BOOL IsViewingMode() const override { return FALSE; }
    void DeleteTemporaryImages() override {}
    void TakeImages(CKoDicomImageWrapperList&) override {}
    void AddTemporaryRetrievedImage(const char*) override {}
    void KeepTemporaryRetrievedImage(const char*) override {}
    void Minimize() override {}
};

// Once per process: a scratch working folder and the quiet main window.
inline void PrepareShellFuzzing()
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    std::string folder = "/tmp/qm-fuzz-shell-XXXXXX";
    if (mkdtemp(folder.data()) && chdir(folder.c_str()) == 0)
        setenv("TMPDIR", folder.c_str(), 1);
    // Commands such as PROCESSCT show a processing window, which draws text.
    StartOffscreenUi();
    // Boxes (diagnostics, test directives) are answered, never shown.
    qm::platform::ui::SetMessageBoxHook([](const qm::platform::ui::MessageBoxRequest&) { return IDOK; });
    static QuietMainDialog dialog;
    InstallMainDialog(&dialog);
}

// The named event of the last answer, which the dispatcher made; removed so
// that fuzzing leaves no semaphores behind.
inline void RemoveLastEvent(CApplicationCommandLine& commandLine)
{
    const CString& name = commandLine.GetResultChannel().GetEventName();
    if (!name.IsEmpty())
        sem_unlink(qm::platform::SharedObjectName("event", name).c_str());
}

inline std::string WithoutSlashes(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    for (char& c : text) {
        if (c == '/' || c == '\0')
            c = '-';
    }
    return text;
}

}  // namespace qm::fuzz
