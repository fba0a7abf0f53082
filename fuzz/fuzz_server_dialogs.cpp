// Arbitrary bytes as "Servers.config", each definition's profile loaded by
// the association profile editor (normalised, attached to its grid, every
// row labelled) and each entry of it by the abstract syntax editor (option
// set, its four pages shown in turn, the option page stored, the OK check),
// all in hidden windows. The editors must keep every set they were given
// usable and never touch a window that is gone.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "Ko/Ko.h"
#include "abstract_syntax_dialog.h"
#include "fuzz_scratch_file.h"
#include "graphics_window_classes.h"
#include "platform/common_control_messages.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/window_procedure.h"
#include "platform/ui/wnd.h"
#include "server_store.h"
#include "service_profile_dialog.h"

namespace {

constexpr UINT kMaxDefinitions = 8;
constexpr UINT kMaxEntries = 6;

template <class Impl, class Interface>
Ko::Handle<Impl> New()
{
    Ko::Handle<Impl> held(static_cast<Impl*>(static_cast<Interface*>(Vu::Dialogs::Make<Impl>())));
    if (held.Get())
        held->Release();
    return held;
}

HWND Item(HWND dialog, UINT id)
{
    CWnd* item = CWnd::FromHandle(dialog)->GetDlgItem(static_cast<int>(id));
    return item ? item->GetSafeHwnd() : nullptr;
}

// The tab change a user makes: leaving the page, then showing the new one.
void SelectTab(HWND dialog, int index)
{
    const HWND tabs = Item(dialog, Vu::Dialogs::EditDicomServiceAbstractSyntaxDialog::kTabsId);
    NMHDR header{tabs, Vu::Dialogs::EditDicomServiceAbstractSyntaxDialog::kTabsId, TCN_SELCHANGING};
    SendMessage(dialog, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    SendMessage(tabs, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    header.code = TCN_SELCHANGE;
    SendMessage(dialog, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

void EditEntry(const Ko::PropertySet& entry)
{
    const auto editor = New<Vu::Dialogs::EditDicomServiceAbstractSyntaxDialog,
                            Ko::Dialogs::IEditDicomServiceAbstractSyntaxDialog>();
    qm::fuzz::Require(editor.Get() != nullptr);
    editor->SetPropertySet(entry.Get());
    const HWND window = editor->CreateModeless(nullptr);
    if (!window)
        return;
    for (int tab : {3, 1, 2, 0, 3})
        SelectTab(window, tab);
    SendMessage(window, WM_COMMAND, IDOK, 0);  // the OK check; a refusal answers its message box
    Ko::IPropertySet* held = nullptr;
    editor->GetPropertySet(&held);
    qm::fuzz::Require(held == entry.Get());
    if (held)
        held->Release();
    if (editor->window)
        DestroyWindow(editor->window);
}

void EditProfile(const Ko::PropertySet& definition)
{
    const Ko::PropertySet profile = definition.GetValue("Profile").GetPropertySet();
    if (!profile.Get())
        return;
    const auto editor = New<Vu::Dialogs::EditDicomServiceProfileDialog, Ko::Dialogs::IEditDicomServiceProfileDialog>();
    qm::fuzz::Require(editor.Get() != nullptr);
    editor->SetPropertySet(profile.Get());
    const HWND window = editor->CreateModeless(nullptr);
    if (!window)
        return;
    // The four groups at least (a profile may carry other items), each top-level
    // row labelled as a group.
    const HWND grid = Item(window, Vu::Dialogs::EditDicomServiceProfileDialog::kGridId);
    const LRESULT groups = SendMessage(grid, Ko::PGM_GETCHILDCOUNT, 0, 0);
    qm::fuzz::Require(groups >= 4);
    for (LRESULT g = 0; g < groups; ++g) {
        const Ko::PropertyGridRow row = SendMessage(grid, Ko::PGM_GETCHILD, 0, g);
        Ko::PGITEM item{};
        item.version = 1;
        item.mask = Ko::PGIF_DATA;
        SendMessage(grid, Ko::PGM_GETITEM, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        qm::fuzz::Require(item.data == Vu::Dialogs::EditDicomServiceProfileDialog::kGroupRow);
    }
    UINT edited = 0;
    for (const char* name : {"Verify", "Store", "Query", "Retrieve"}) {
        const Ko::PropertySet group = profile.GetValue(name).GetPropertySet();
        qm::fuzz::Require(group.Get() != nullptr);
        for (UINT e = 0; e < group.GetCount() && edited < kMaxEntries; ++e) {
            const Ko::PropertySet entry = group.GetAt(e).GetValue().GetPropertySet();
            if (!entry.Get())
                continue;
            EditEntry(entry);
            ++edited;
        }
    }
    if (editor->window)
        DestroyWindow(editor->window);
}

const std::filesystem::path& Folder()
{
    static const std::filesystem::path folder(qm::fuzz::MakeScratchFolder("fuzz-server-dialogs"));
    return folder;
}

}  // namespace

// Qt's font database keeps fontconfig's caches for the life of the process.
// The window layer keeps one wrapper per font it has handed out for the
// life of the process, as the layout target does.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:qm::ui::WrapperFor\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        qm::platform::ui::EnsureApplication();
        // The OK check's refusal is answered as a user would.
        qm::platform::ui::SetMessageBoxHook([](const qm::platform::ui::MessageBoxRequest&) { return IDOK; });
        return Vu::RegisterWindowClasses() == S_OK;
    }();
    if (!ready || size > 1 << 15)
        return 0;
    const std::filesystem::path file = Folder() / "Servers.config";
    {
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        qm::fuzz::Require(fd >= 0);
        qm::fuzz::Require(size == 0 || write(fd, data, size) == static_cast<ssize_t>(size));
        close(fd);
    }
    Ko::Path path(file.string());
    qm::fuzz::Require(path.Get() != nullptr);
    try {
        Ko::Handle<Vu::Dicom::Services::ServerStore> store = Vu::Dicom::Services::ServerStore::OpenFile(path.Get());
        for (UINT i = 0; i < store->GetCount() && i < kMaxDefinitions; ++i) {
            Ko::Handle<Ko::Dicom::Services::IServer> server;
            qm::fuzz::Require(store->GetAt(i, server.ReleaseAndGetAddressOf()) == S_OK);
            Ko::Handle<Vu::Dicom::Services::Server> ours = Vu::Dicom::Services::Server::From(server.Get());
            qm::fuzz::Require(ours.Get() != nullptr);
            EditProfile(Ko::PropertySet(ours->Properties()));
        }
    } catch (const std::bad_alloc&) {
    }
    // An unreadable file is kept aside by the store; those would pile up.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(Folder(), ignored))
        if (entry.path().filename() != "Servers.config")
            std::filesystem::remove(entry.path(), ignored);
    return 0;
}
