/*
 * Hosts five dialogs as pages inside one frame and shows one at a time. m_current names the
 * visible page and decides what OK and Cancel do: from the inner pages they step back, and only
 * from the starting page do they end the dialog. A page asks for another with a notification
 * carrying the page's id and an object to edit, which OnNotify hands over before switching. Opened
 * with a server, the dialog starts in the editor and returns the edited server; otherwise it
 * starts in the list, and edited servers go to the list's store.
 */
#include "server_dialog.h"

#include <string>

#include "Ko/Error.h"
#include "dialog_calls.h"
#include "grid_calls.h"
#include "window_calls.h"

namespace Vu::Dialogs {
namespace {

using Ko::Dicom::Services::IServer;

constexpr DWORD kHostStyle = 0x02CF0840;
constexpr DWORD kButtonStyle = 0x56010000;
constexpr UINT kCloseCommand = 0xF060;  // SC_CLOSE

template <class Impl, class Interface>
Ko::Handle<Impl> MakePage()
{
    return Calls::Adopt(static_cast<Impl*>(static_cast<Interface*>(Make<Impl>())));
}

template <class Interface>
Ko::Handle<Interface> Ask(IUnknown* object)
{
    Ko::Handle<Interface> held;
    Interface* found = nullptr;
    // QueryInterface returns a counted reference, which the handle takes over. A null object or an
    // unsupported interface gives an empty handle, so callers can pass on its null pointer without
    // a check.
    if (object && SUCCEEDED(object->QueryInterface(Interface::IID, reinterpret_cast<void**>(&found))) && found)
        held = Calls::Adopt(found);
    return held;
}

Ko::Variant PropsValue(Ko::IPropertySet* set)
{
    Ko::Variant value;
    Ko_InitVariantFromProps(&value, set);
    return value;
}

int PageOf(const GUID& page)
{
    // The position found here is used as the page number for m_pages and Page, so the order must
    // follow the page constants. An unknown id gives -1.
    const GUID* const kPages[] = {&Ko::Dialogs::ServerListPage, &Ko::Dialogs::ServerEditorPage,
                                  &Ko::Dialogs::CertificatesPage, &Ko::Dialogs::ServiceProfilePage,
                                  &Ko::Dialogs::AbstractSyntaxPage};
    for (int i = 0; i < DicomServerDialog::kPageCount; ++i)
        if (Ko::SameId(page, *kPages[i]))
            return i;
    return -1;
}

}  // namespace

DicomServerDialog::DicomServerDialog()
    : m_list(MakePage<SelectDicomServerDialog, Ko::Dialogs::ISelectDicomServerDialog>()),
      m_editor(MakePage<EditDicomServerDialog, Ko::Dialogs::IEditDicomServerDialog>()),
      m_certificates(MakePage<ManageCertificatesDialog, Ko::Dialogs::IManageCertificatesDialog>()),
      m_profile(MakePage<EditDicomServiceProfileDialog, Ko::Dialogs::IEditDicomServiceProfileDialog>()),
      m_abstract(MakePage<EditDicomServiceAbstractSyntaxDialog, Ko::Dialogs::IEditDicomServiceAbstractSyntaxDialog>())
{
}

Ko::DialogHandle* DicomServerDialog::Page(int page) const
{
    switch (page) {
    case kListPage: return m_list.Get();
    case kEditorPage: return m_editor.Get();
    case kCertificatesPage: return m_certificates.Get();
    case kProfilePage: return m_profile.Get();
    case kAbstractSyntaxPage: return m_abstract.Get();
    default: return nullptr;
    }
}

HRESULT DicomServerDialog::SetServer(Ko::IPropertySet* settings)
{
    // The previous server is released first, so a failed creation does not leave it behind as the
    // result.
    m_server = nullptr;
    return Ko_CreateDicomServer(settings, m_server.ReleaseAndGetAddressOf());
}

HRESULT DicomServerDialog::GetServer(Ko::IPropertySet** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    *out = nullptr;
    // Having no server still counts as success, so the caller has to test the returned pointer;
    // the error is merely recorded.
    if (!m_server.Get()) {
        Vu::SetError(E_POINTER);
        return S_OK;
    }
    m_server->QueryInterface(Ko::IPropertySet::IID, reinterpret_cast<void**>(out));
    return S_OK;
}

void DicomServerDialog::CreateTemplate(Ko::DialogTemplate& out, DWORD, HWND owner)
{
    // Always a top-level resizable frame, whatever the caller asks for.
    const HFONT font = owner ? reinterpret_cast<HFONT>(Vu::Window::Send(owner, WM_GETFONT)) : nullptr;
    out = Ko::DialogTemplate(u"Select a Server", kHostStyle, 0, font, 0, 0, 300, 200);
    out.AddControl(u"Button", u"OK", kButtonStyle, 0, 0, 0, 0, 0, IDOK);
    out.AddControl(u"Button", u"Cancel", kButtonStyle, 0, 0, 0, 0, 0, IDCANCEL);
}

Ko::MessageResult DicomServerDialog::DialogProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SIZE) {
        Layout();
        return {true, 0};
    }
    // The close box ends the dialog from any page, writing nothing. The
    // window system reports it as WM_CLOSE where it has no system menu.
    if ((message == WM_SYSCOMMAND && (wParam & 0xFFF0) == kCloseCommand) || message == WM_CLOSE) {
        // The system uses the low four bits of a WM_SYSCOMMAND parameter itself, hence the mask in
        // the test above: 0xF063 is still recognised as 0xF060.
        End(IDCANCEL);
        return {true, 0};
    }
    return Ko::DialogHandle::DialogProc(message, wParam, lParam);
}

bool DicomServerDialog::OnInitDialog()
{
    m_layout.Update(window);
    // Window handles belong to one showing of the dialog, while the page objects live as long as
    // the dialog object, so each showing starts without page windows.
    for (HWND& page : m_pages)
        page = nullptr;
    if (m_server.Get()) {
        m_current = kEditorPage;
        m_openedOnServer = true;
        // The editor is given its server before its window is created, so the data is there when
        // the page initialises.
        if (m_editor.Get())
            m_editor->SetHeldServer(m_server.Get());
    } else {
        m_current = kListPage;
        m_openedOnServer = false;
    }
    Ko::DialogHandle* page = Page(m_current);
    // Only the starting page gets a window here; the others are made in OnNotify when first
    // requested.
    m_pages[m_current] = page ? page->CreateChild(window) : nullptr;
    Layout();
    return true;
}

void DicomServerDialog::OnDestroy()
{
    // Child windows are destroyed along with their parent, so the handles must not be used after
    // this.
    for (HWND& page : m_pages)
        page = nullptr;
}

void DicomServerDialog::SetButtonTexts()
{
    // Only the list says "OK"; the other pages write something and say "Save". On the certificates
    // page Layout hides that button, leaving "Done" as the way back.
    const bool ok = m_current != kListPage;
    Calls::SetText(Calls::Item(window, IDOK), ok ? "Save" : "OK");
    Calls::SetText(Calls::Item(window, IDCANCEL), m_current == kCertificatesPage ? "Done" : "Cancel");
}

bool DicomServerDialog::GoTo(int page)
{
    // The new page must be recorded first, because SetButtonTexts and Layout both go by m_current.
    // The result is false so that OnOK and OnCancel can return this call directly and keep the
    // dialog open.
    m_current = page;
    Calls::SendActivation(window, m_pages[page]);
    SetButtonTexts();
    Layout();
    return false;
}

Ko::MessageResult DicomServerDialog::OnNotify(NMHDR* header)
{
    if (!header || header->code != Ko::Dialogs::PageNotificationCode)
        return {};
    const auto* request = reinterpret_cast<const Ko::Dialogs::PageNotification*>(header);
    const int page = PageOf(request->page);
    if (page < 0)
        return {true, 0};
    // A page window is made at the first request and reused afterwards. If it cannot be made, the
    // answer is 0 and the current page stays; a completed switch answers 1.
    if (!m_pages[page]) {
        Ko::DialogHandle* dialog = Page(page);
        m_pages[page] = dialog ? dialog->CreateChild(window) : nullptr;
        if (!m_pages[page])
            return {true, 0};
    }
    // The object is handed over before GoTo, so the page already has its data when the activation
    // reaches it.
    if (page == kEditorPage && m_editor.Get()) {
        m_editor->SetHeldServer(Ask<IServer>(request->object).Get());
        m_editor->SetNameStore(m_list.Get() ? m_list->Store() : nullptr);
    }
    else if (page == kProfilePage && m_profile.Get())
        m_profile->SetPropertySet(Ask<Ko::IPropertySet>(request->object).Get());
    else if (page == kAbstractSyntaxPage && m_abstract.Get())
        m_abstract->SetPropertySet(Ask<Ko::IPropertySet>(request->object).Get());
    GoTo(page);
    return {true, 1};
}

bool DicomServerDialog::SaveEditedServer()
{
    Ko::Dicom::Services::IServerStore* store = m_list.Get() ? m_list->Store() : nullptr;
    IServer* server = m_editor.Get() ? m_editor->HeldServer() : nullptr;
    if (!store || !server) {
        Vu::SetError(E_POINTER);
        return false;
    }
    // What was not written must not look saved: the error is shown and the
    // editor stays.
    HRESULT result = store->Add(server);
    // Saving is tried only after the server was added, and a failure of either step ends in the
    // same message.
    if (SUCCEEDED(result))
        result = store->Save();
    if (FAILED(result)) {
        Calls::Ask(window, Calls::ErrorText(result).c_str(), nullptr, Calls::kMessageBoxOk);
        return false;
    }
    return true;
}

void DicomServerDialog::StoreAbstractSyntax()
{
    // The row selected in the profile page's grid decides where the edited set goes, so that
    // page's window must still exist while the abstract syntax page is in front.
    const HWND grid = m_profile.Get() ? Calls::Item(m_pages[kProfilePage], EditDicomServiceProfileDialog::kGridId) : nullptr;
    Ko::IPropertySet* entry = nullptr;
    if (m_abstract.Get())
        m_abstract->GetPropertySet(&entry);
    // The wrapper is built before the raw reference is released, so the set stays alive for the
    // rest of the method.
    const Ko::PropertySet set(entry);
    if (entry)
        entry->Release();
    const Ko::PropertyGridRow row = Grid::Selection(grid);
    if (!set.Get() || row == 0)
        return;
    const LPARAM kind = Grid::DataOf(grid, row);
    const Ko::Property property = Grid::PropertyOf(grid, row);
    if (!property.Get())
        return;
    // On a group row the set is filed among the group's members under its own name, and a group
    // without a member set is given one first. On an entry row it becomes that entry's value.
    // Other kinds of row change nothing.
    if (kind == EditDicomServiceProfileDialog::kGroupRow) {
        Ko::PropertySet members = property.GetValue().GetPropertySet();
        if (!members.Get()) {
            members = Ko::PropertySet();
            property.SetValue(PropsValue(members.Get()));
        }
        members.SetValue(set.GetName().c_str(), PropsValue(set.Get()));
    } else if (kind == EditDicomServiceProfileDialog::kEntryRow) {
        property.SetValue(PropsValue(set.Get()));
    }
}

bool DicomServerDialog::OnOK()
{
    Ko::DialogHandle* page = Page(m_current);
    // The visible page checks and stores its own input first, and its refusal stops everything
    // below.
    if (page && !page->OnOK())
        return false;
    switch (m_current) {
    case kListPage: {
        Ko::IPropertySet* chosen = nullptr;
        m_list->GetServer(&chosen);
        // The result is cleared before the choice is examined, so confirming without a chosen
        // server leaves none.
        m_server = nullptr;
        if (chosen) {
            Ko_CreateDicomServer(chosen, m_server.ReleaseAndGetAddressOf());
            chosen->Release();
        }
        return true;
    }
    case kEditorPage:
        // With a server given at the start, saving ends the dialog with the editor's server as the
        // result. Otherwise the server is written to the store and the list returns; if writing
        // fails, the editor stays.
        if (m_openedOnServer) {
            m_server = Ko::Handle<IServer>(m_editor->HeldServer());
            return true;
        }
        if (!SaveEditedServer())
            return false;
        return GoTo(kListPage);
    case kCertificatesPage: return GoTo(kEditorPage);
    case kProfilePage: {
        const Ko::PropertySet settings = m_editor.Get() && m_editor->HeldServer()
                                             ? Ko::Dicom::Services::Server(m_editor->HeldServer()).GetProperties()
                                             : Ko::PropertySet(nullptr);
        Ko::IPropertySet* profile = nullptr;
        m_profile->GetPropertySet(&profile);
        if (settings.Get()) {
            // The property has to exist before it can take a value, so a server without a profile
            // gets an empty one first.
            if (!settings.GetProperty("Profile").Get())
                settings.AddProperty("Profile", Ko::VariantTypeProps);
            settings.GetProperty("Profile").SetValue(PropsValue(profile));
        } else {
            Vu::SetError(E_POINTER);
        }
        if (profile)
            profile->Release();
        return GoTo(kEditorPage);
    }
    case kAbstractSyntaxPage:
        StoreAbstractSyntax();
        return GoTo(kProfilePage);
    default: return false;
    }
}

bool DicomServerDialog::OnCancel()
{
    // Cancel goes back one page at a time. In a dialog opened on the list, leaving from the
    // abstract syntax page passes through profile, editor and list, and the fourth Cancel closes
    // it.
    switch (m_current) {
    case kListPage: return true;
    case kEditorPage: return m_openedOnServer ? true : GoTo(kListPage);
    case kCertificatesPage:
    case kProfilePage: return GoTo(kEditorPage);
    case kAbstractSyntaxPage: return GoTo(kProfilePage);
    default: return true;
    }
}

void DicomServerDialog::Layout()
{
    if (!window)
        return;
    const Ko::DialogLayout& l = m_layout;
    RECT r = Vu::Window::ClientRect(window);
    r = {r.left + l.Margin.cx, r.top + l.Margin.cy, r.right - l.Margin.cx, r.bottom - l.Margin.cy};
    const RECT cancel = {r.right - l.ButtonSize.cx, r.bottom - l.ButtonSize.cy, r.right, r.bottom};
    Calls::Place(Calls::Item(window, IDCANCEL), cancel);
    const HWND ok = Calls::Item(window, IDOK);
    // OK is placed leftwards from Cancel: if Cancel starts at 320 and the gap is 8, OK ends at
    // 312.
    const int okRight = cancel.left - l.ControlGap.cx;
    Calls::Place(ok, {okRight - l.ButtonSize.cx, cancel.top, okRight, cancel.bottom});
    Calls::Show(ok, m_current != kCertificatesPage);
    const RECT area = {r.left, r.top, r.right, r.bottom - l.ButtonSize.cy - l.LineHeight.cy};
    // Hidden pages are resized too, so a later switch shows them at the right size. Pages without
    // a window yet are skipped and get their place from the Layout call in GoTo.
    for (int i = 0; i < kPageCount; ++i) {
        if (!m_pages[i])
            continue;
        if (const auto move = Ko::WindowSystemField(&qm::platform::WindowResolver::moveWindow))
            move(m_pages[i], area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
        Calls::Show(m_pages[i], i == m_current);
    }
}

}  // namespace Vu::Dialogs
