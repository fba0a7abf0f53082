#include "select_server_dialog.h"

#include <QtCore/QString>

#include <string>
#include <vector>

#include "Ko/ClientString.h"
#include "Ko/Error.h"
#include "Ko/Net.h"
#include "kocore/error.h"
#include "platform/common_control_messages.h"
#include "dialog_calls.h"
#include "edit_server_dialog.h"
#include "standard_template.h"
#include "window_calls.h"

namespace Vu::Dialogs {
namespace {

using qm::platform::WindowResolver;
using Ko::Dicom::Services::IServer;

constexpr int kSelectServerStyleIndex = -16;  // GWL_STYLE
constexpr int kSelectServerIdIndex = -12;     // GWL_ID
constexpr UINT kSelectServerMessageBoxOk = 0;
constexpr UINT kMessageBoxYesNo = 4;

std::string SelectServerText(KoString* text)
{
    std::string out = text && text->data ? std::string(text->data, text->length) : std::string();
    Ko_FreeString(text);
    return out;
}

int SelectServerAsk(HWND owner, const char* text, const char* caption, UINT type)
{
    const auto box = Ko::WindowSystemField(&WindowResolver::messageBox);
    return box ? box(owner, text, caption, type) : 0;
}

void SelectServerPlace(HWND window, const RECT& place)
{
    if (!window)
        return;
    if (const auto move = Ko::WindowSystemField(&WindowResolver::moveWindow))
        move(window, place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
    if (const auto show = Ko::WindowSystemField(&WindowResolver::showWindow))
        show(window, SW_SHOW);
}

void SelectServerEnable(HWND window, bool enable)
{
    if (const auto set = Ko::WindowSystemField(&WindowResolver::enableWindow); set && window)
        set(window, enable ? TRUE : FALSE);
}

void ServerListInsertColumn(HWND list, int index, const char16_t* heading, int minWidth)
{
    std::u16string text(heading);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_MINWIDTH;
    column.pszText = text.data();
    column.cxMin = minWidth;
    Vu::Window::Send(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
}

// The host, or host ":" port for a port above 0; empty without a host.
std::string Endpoint(IServer* server)
{
    const Ko::Dicom::Services::Server held(server);
    const Ko::PropertySet settings = held.GetProperties();
    Ko::Variant value;
    std::string uri;
    if (!settings.Get() || !settings.TryGetValue("Uri", value) || !value.TryGetString(uri))
        return {};
    Ko::Handle<Ko::Net::IUri> parsed;
    Ko::String text(uri);
    if (FAILED(Ko_CreateUri(text.Get(), parsed.ReleaseAndGetAddressOf())) || !parsed.Get())
        return {};
    KoString* host = nullptr;
    parsed->GetHost(&host);
    std::string endpoint = SelectServerText(host);
    INT port = 0;
    parsed->GetPort(&port);
    if (!endpoint.empty() && port > 0)
        endpoint += ":" + std::to_string(port);
    return endpoint;
}

// The message of the thread's last error, for the user.
std::string LastErrorText(HRESULT code)
{
    Ko::Error error;
    KoString* message = nullptr;
    if (error.Get())
        error->GetMessage(&message);
    std::string text = SelectServerText(message);
    if (text.empty()) {
        char number[32];
        std::snprintf(number, sizeof number, "Error 0x%08X", static_cast<unsigned>(code));
        text = number;
    }
    return text;
}

}  // namespace

HRESULT SelectDicomServerDialog::SetServer(Ko::IPropertySet* settings)
{
    m_server = nullptr;
    return Ko_CreateDicomServer(settings, m_server.ReleaseAndGetAddressOf());
}

HRESULT SelectDicomServerDialog::GetServer(Ko::IPropertySet** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    *out = nullptr;
    if (!m_server.Get()) {
        Vu::SetError(E_POINTER);
        return S_OK;
    }
    m_server->QueryInterface(Ko::IPropertySet::IID, reinterpret_cast<void**>(out));
    return S_OK;
}

void SelectDicomServerDialog::CreateTemplate(Ko::DialogTemplate& out, DWORD style, HWND owner)
{
    CreateStandardTemplate(out, u"Select a Server", style, owner);
    out.AddControl(u"SysListView32", nullptr, 0x4680080D, 0, 0, 0, 0, 0, kListId);
    out.AddControl(u"Button", u"+", 0x46010000, 0, 0, 0, 0, 0, kAddId);
    out.AddControl(u"Button", u"...", 0x46010000, 0, 0, 0, 0, 0, kEditId);
    out.AddControl(u"Button", u"-", 0x46010000, 0, 0, 0, 0, 0, kDeleteId);
    if (!(style & WS_CHILD))
        out.AddControl(u"Button", u"Test", 0x46010000, 0, 0, 0, 0, 0, kTestId);
}

Ko::MessageResult SelectDicomServerDialog::DialogProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SIZE) {
        Layout();
        return {true, 0};
    }
    return Ko::DialogHandle::DialogProc(message, wParam, lParam);
}

HWND SelectDicomServerDialog::Item(UINT id) const
{
    const auto get = Ko::WindowSystemField(&WindowResolver::getDlgItem);
    return get && window ? get(window, static_cast<int>(id)) : nullptr;
}

bool SelectDicomServerDialog::OnInitDialog()
{
    m_layout.Update(window);
    const HWND list = Item(kListId);
    Vu::Window::Send(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
    ServerListInsertColumn(list, 0, u"Name", 100);
    ServerListInsertColumn(list, 1, u"Endpoint", 200);
    m_store = nullptr;
    Ko_OpenDicomServerStore(m_store.ReleaseAndGetAddressOf());
    SetTitle();
    Fill();
    Layout();
    return true;
}

void SelectDicomServerDialog::SetTitle()
{
    // A page names its host; a dialog of its own, itself (an owner is no parent).
    const bool child = (Vu::Window::Long(window, kSelectServerStyleIndex) & WS_CHILD) != 0;
    const HWND parent = child ? Vu::Window::Parent(window) : nullptr;
    Vu::Window::Send(parent ? parent : window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Select a Server"));
}

void SelectDicomServerDialog::Fill()
{
    const HWND list = Item(kListId);
    Vu::Window::Send(list, LVM_DELETEALLITEMS);
    if (!m_store.Get()) {
        Vu::SetError(E_POINTER);
        UpdateButtons();
        return;
    }
    const UINT count = m_store->GetCount();
    for (UINT i = 0; i < count; ++i) {
        Ko::Handle<IServer> server;
        if (FAILED(m_store->GetAt(i, server.ReleaseAndGetAddressOf())) || !server.Get())
            continue;
        KoString* name = nullptr;
        server->GetName(&name);
        std::u16string text = QString::fromStdString(SelectServerText(name)).toStdU16String();
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(i);
        item.pszText = text.data();
        const LRESULT row = Vu::Window::Send(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        if (row < 0)
            continue;
        std::u16string endpoint = QString::fromStdString(Endpoint(server.Get())).toStdU16String();
        LVITEMW sub{};
        sub.iSubItem = 1;
        sub.pszText = endpoint.data();
        Vu::Window::Send(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&sub));
    }
    Vu::Window::Send(list, LVM_SETCOLUMNWIDTH, 0, static_cast<LPARAM>(LVSCW_AUTOSIZE));
    Vu::Window::Send(list, LVM_SETCOLUMNWIDTH, 1, static_cast<LPARAM>(LVSCW_AUTOSIZE));
    UpdateButtons();
}

void SelectDicomServerDialog::UpdateButtons()
{
    const bool selected =
        Vu::Window::Send(Item(kListId), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) >= 0;
    for (UINT id : {kEditId, kDeleteId, kTestId})
        SelectServerEnable(Item(id), selected);
}

std::string SelectDicomServerDialog::SelectedName() const
{
    const HWND list = Item(kListId);
    const LRESULT row = Vu::Window::Send(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
    if (row < 0)
        return {};
    // Read whole, however long: grow the buffer until the text fits.
    for (size_t size = 256;; size *= 2) {
        std::u16string buffer(size, u'\0');
        LVITEMW item{};
        item.iSubItem = 0;
        item.pszText = buffer.data();
        item.cchTextMax = static_cast<int>(size);
        const LRESULT copied = Vu::Window::Send(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                                                reinterpret_cast<LPARAM>(&item));
        if (static_cast<size_t>(copied) + 2 < size)  // a surrogate pair may have been held back
            return QString::fromStdU16String(buffer.substr(0, static_cast<size_t>(copied))).toStdString();
    }
}

Ko::Handle<IServer> SelectDicomServerDialog::FindSelected() const
{
    Ko::Handle<IServer> server;
    const std::string name = SelectedName();
    if (m_store.Get() && !name.empty())
        m_store->Find(Ko::String(name).Get(), server.ReleaseAndGetAddressOf());
    return server;
}

bool SelectDicomServerDialog::OnOK()
{
    if (Vu::Window::Send(Item(kListId), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) < 0) {
        SelectServerAsk(window, "Please select a server.", nullptr, kSelectServerMessageBoxOk);
        return false;
    }
    m_server = FindSelected();
    return true;
}

bool SelectDicomServerDialog::RequestEditor(IServer* server)
{
    const HWND parent = Vu::Window::Parent(window);
    if (!parent || !(Vu::Window::Long(window, kSelectServerStyleIndex) & WS_CHILD))
        return false;
    Ko::Dialogs::PageNotification request{};
    request.header.hwndFrom = window;
    request.header.idFrom = static_cast<UINT_PTR>(Vu::Window::Long(window, kSelectServerIdIndex));
    request.header.code = Ko::Dialogs::PageNotificationCode;
    request.page = Ko::Dialogs::ServerEditorPage;
    request.object = server;
    return Vu::Window::Send(parent, WM_NOTIFY, request.header.idFrom, reinterpret_cast<LPARAM>(&request)) != 0;
}

bool SelectDicomServerDialog::Saved(HRESULT before)
{
    const HRESULT result = FAILED(before) ? before : (m_store.Get() ? m_store->Save() : Vu::SetError(E_POINTER));
    if (SUCCEEDED(result))
        return true;
    // Not written: the user must not believe it was.
    SelectServerAsk(window, LastErrorText(result).c_str(), nullptr, kSelectServerMessageBoxOk);
    return false;
}

void SelectDicomServerDialog::EditAlone(IServer* server)
{
    const auto editor = Calls::Adopt(static_cast<EditDicomServerDialog*>(
        static_cast<Ko::Dialogs::IEditDicomServerDialog*>(Make<EditDicomServerDialog>())));
    if (!editor.Get())
        return;
    // A new server's name is checked against the list's own store.
    editor->SetNameStore(m_store.Get());
    if (server) {
        const Ko::PropertySet settings = Ko::Dicom::Services::Server(server).GetProperties();
        editor->SetServer(settings.Get());
    }
    if (editor->ShowModal(window) != IDOK)
        return;
    Ko::IPropertySet* edited = nullptr;
    editor->GetServer(&edited);
    Ko::Handle<IServer> result;
    Ko_CreateDicomServer(edited, result.ReleaseAndGetAddressOf());
    if (edited)
        edited->Release();
    if (result.Get() && m_store.Get())
        Saved(m_store->Add(result.Get()));
    Fill();
}

void SelectDicomServerDialog::OnCommand(UINT id, UINT code, HWND)
{
    if (code != 0)
        return;
    switch (id) {
    case kAddId:
        if (!RequestEditor(nullptr))
            EditAlone(nullptr);
        break;
    case kEditId: {
        const Ko::Handle<IServer> server = FindSelected();
        if (server.Get() && !RequestEditor(server.Get()))
            EditAlone(server.Get());
        break;
    }
    case kDeleteId: {
        const std::string name = SelectedName();
        if (name.empty() || SelectServerAsk(window, "Are you sure?", "Delete Server", kMessageBoxYesNo) != IDYES)
            break;
        if (!m_store.Get()) {
            Vu::SetError(E_POINTER);
            break;
        }
        Saved(m_store->Remove(Ko::String(name).Get()));
        Fill();
        break;
    }
    case kTestId:
        FindSelected();  // resolves the server; no test is run
        break;
    default:
        break;
    }
}

Ko::MessageResult SelectDicomServerDialog::OnNotify(NMHDR* header)
{
    if (!header)
        return {};
    if (header->code == Ko::Dialogs::PageNotificationCode) {
        SetTitle();
        Fill();
        return {true, 0};
    }
    if ((header->code == NM_CLICK || header->code == NM_RCLICK) && header->hwndFrom == Item(kListId)) {
        UpdateButtons();
        return {true, 0};
    }
    return {};
}

void SelectDicomServerDialog::Layout()
{
    if (!window)
        return;
    const Ko::DialogLayout& l = m_layout;
    RECT r = Vu::Window::ClientRect(window);
    int listBottom = r.bottom;
    if (!(Vu::Window::Long(window, kSelectServerStyleIndex) & WS_CHILD)) {
        r = {r.left + l.Margin.cx, r.top + l.Margin.cy, r.right - l.Margin.cx, r.bottom - l.Margin.cy};
        const int top = r.bottom - l.ButtonSize.cy;
        SelectServerPlace(Item(IDOK), {r.right - 2 * l.ButtonSize.cx - l.ControlGap.cx, top,
                           r.right - l.ButtonSize.cx - l.ControlGap.cx, r.bottom});
        SelectServerPlace(Item(IDCANCEL), {r.right - l.ButtonSize.cx, top, r.right, r.bottom});
        SelectServerPlace(Item(kTestId), {r.left, top, r.left + l.ButtonSize.cx, r.bottom});
        listBottom = top - l.Margin.cy;
    }
    const SIZE& s = l.SmallButtonSize;
    SelectServerPlace(Item(kListId), {r.left, r.top, r.right - l.ControlGap.cx - s.cx, listBottom});
    const UINT buttons[] = {kAddId, kEditId, kDeleteId};
    for (int i = 0; i < 3; ++i) {
        const int top = r.top + i * (s.cy + l.ControlGap.cy);
        SelectServerPlace(Item(buttons[i]), {r.right - s.cx, top, r.right, top + s.cy});
    }
}

}  // namespace Vu::Dialogs
