/*
 * Lists the certificates of the library store and lets the user import one from a file or remove
 * the selected one. Refresh opens the store into m_store and Fill copies it into the list view,
 * keeping each certificate in m_rows under the index its list item carries. Import and
 * RemoveSelected change the open store, save it, report a failure through ShowError and call Fill
 * again, so items and m_rows stay in step. The dialog runs either as a window of its own with a
 * Done button or as a child page inside a host, and both CreateTemplate and Layout tell the two
 * apart by WS_CHILD.
 */
#include "manage_certificates_dialog.h"

#include <QtCore/QString>

#include <cstdio>
#include <string>

#include "Ko/ClientString.h"
#include "Ko/Error.h"
#include "Ko/Shell.h"
#include "kocore/error.h"
#include "platform/com.h"
#include "platform/common_control_messages.h"
#include "window_calls.h"

namespace Vu::Dialogs {
namespace {

using qm::platform::WindowResolver;

constexpr int kStyleIndex = -16;  // GWL_STYLE
constexpr UINT kMessageBoxOk = 0;

// Copies the string and frees it, so the argument must not be used afterwards. The copy goes by
// the stored length rather than up to a NUL, and null gives an empty text.
std::string Text(KoString* text)
{
    std::string out = text && text->data ? std::string(text->data, text->length) : std::string();
    Ko_FreeString(text);
    return out;
}

std::u16string Wide(const std::string& text)
{
    return QString::fromStdString(text).toStdU16String();
}

// Moves the control and then shows it, so a control becomes visible with its first layout. A
// missing control is skipped, which is how the child page gets by without its Done button.
void Place(HWND window, const RECT& place)
{
    if (!window)
        return;
    if (const auto move = Ko::WindowSystemField(&WindowResolver::moveWindow))
        move(window, place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
    if (const auto show = Ko::WindowSystemField(&WindowResolver::showWindow))
        show(window, SW_SHOW);
}

void InsertColumn(HWND list, int index, const char16_t* heading, int minWidth)
{
    // A writable copy, because the column record takes a non-const pointer. It has to live until
    // the message has been handled.
    std::u16string text(heading);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_MINWIDTH;
    column.pszText = text.data();
    column.cxMin = minWidth;
    Vu::Window::Send(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
}

}  // namespace

void ManageCertificatesDialog::CreateTemplate(Ko::DialogTemplate& out, DWORD style, HWND owner)
{
    constexpr DWORD kFrame = 0x02CF0040;
    constexpr DWORD kControlParent = 0x00010000;
    // The owner's font is carried over so that the page matches its host; without an owner the
    // template gets null.
    const HFONT font = owner ? reinterpret_cast<HFONT>(Vu::Window::Send(owner, WM_GETFONT)) : nullptr;
    const bool child = (style & WS_CHILD) != 0;
    // A child page takes the host's style, while the standalone window uses its own frame and
    // ignores the style passed in.
    out = Ko::DialogTemplate(u"Manage Certificates", child ? style | DS_SETFONT : kFrame, child ? kControlParent : 0,
                             font, 0, 0, 300, 200);
    if (!child)
        out.AddControl(u"Button", u"Done", 0x56010000, 0, 0, 0, 0, 0, IDCANCEL);
    // The controls have no position or size in the template. Layout gives them both, from
    // OnInitDialog and on each WM_SIZE.
    out.AddControl(u"SysListView32", nullptr, 0x4680080D, 0, 0, 0, 0, 0, kListId);
    out.AddControl(u"Button", u"+", 0x46010000, 0, 0, 0, 0, 0, kAddId);
    out.AddControl(u"Button", u"-", 0x46010000, 0, 0, 0, 0, 0, kRemoveId);
}

Ko::MessageResult ManageCertificatesDialog::DialogProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SIZE) {
        Layout();
        return {true, 0};
    }
    return Ko::DialogHandle::DialogProc(message, wParam, lParam);
}

HWND ManageCertificatesDialog::Item(UINT id) const
{
    const auto get = Ko::WindowSystemField(&WindowResolver::getDlgItem);
    return get && window ? get(window, static_cast<int>(id)) : nullptr;
}

bool ManageCertificatesDialog::OnInitDialog()
{
    // Comes first, because Layout below takes its margins, gaps and button sizes from m_layout.
    m_layout.Update(window);
    const HWND list = Item(kListId);
    Vu::Window::Send(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
    InsertColumn(list, 0, u"Subject", 100);
    InsertColumn(list, 1, u"Issuer", 100);
    InsertColumn(list, 2, u"Serial No.", 20);
    Refresh();
    Layout();
    return true;
}

void ManageCertificatesDialog::Refresh()
{
    // Dropping the old store first means that a failed opening leaves no store at all, and Fill
    // then shows an empty list instead of outdated rows.
    m_store = nullptr;
    Ko_OpenCertStore(nullptr, Ko::CertificateStoreLibrary, m_store.ReleaseAndGetAddressOf());
    Fill();
}

void ManageCertificatesDialog::Fill()
{
    const HWND list = Item(kListId);
    Vu::Window::Send(list, LVM_DELETEALLITEMS);
    // Cleared together with the list items, since each item's lParam is an index into this vector.
    m_rows.clear();
    if (m_store.Get()) {
        Ko::Handle<Ko::ICertificate> certificate;
        // Ends at the first step that is not S_OK or brings no certificate, so an empty store and
        // a failing one both simply stop the loop.
        for (HRESULT step = m_store->First(certificate.ReleaseAndGetAddressOf()); step == S_OK && certificate.Get();) {
            KoString* subject = nullptr;
            KoString* issuer = nullptr;
            KoString* serial = nullptr;
            certificate->GetSubject(&subject);
            certificate->GetIssuer(&issuer);
            certificate->GetSerialNumber(&serial);
            std::u16string texts[3] = {Wide(Text(subject)), Wide(Text(issuer)), Wide(Text(serial))};
            LVITEMW item{};
            item.mask = LVIF_TEXT | LVIF_PARAM;
            item.iItem = static_cast<int>(m_rows.size());
            item.pszText = texts[0].data();
            // The index this certificate will have in m_rows. It is pushed only if the insertion
            // succeeds, so a failure leaves no gap: if the third insertion fails, the fourth
            // certificate takes index 2.
            item.lParam = static_cast<LPARAM>(m_rows.size());
            const LRESULT row = Vu::Window::Send(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
            if (row >= 0) {
                // The first column came with the item itself; the other texts go to the row the
                // list reported, which need not be the one asked for.
                for (int column = 1; column < 3; ++column) {
                    LVITEMW sub{};
                    sub.iSubItem = column;
                    sub.pszText = texts[column].data();
                    Vu::Window::Send(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&sub));
                }
                m_rows.push_back(certificate);
            }
            // A separate handle, because certificate is still the argument of Next. Reusing it for
            // the result would release the certificate while the store needs it to find its place.
            Ko::Handle<Ko::ICertificate> next;
            step = m_store->Next(certificate.Get(), next.ReleaseAndGetAddressOf());
            certificate = next;
        }
    } else {
        Vu::SetError(E_POINTER);
    }
    // With no rows there is no content to fit, so the columns take the width of their headings.
    const LPARAM width = m_rows.empty() ? LVSCW_AUTOSIZE_USEHEADER : LVSCW_AUTOSIZE;
    for (WPARAM column = 0; column < 3; ++column)
        Vu::Window::Send(list, LVM_SETCOLUMNWIDTH, column, width);
    // Deleting the items also dropped the selection, so Remove is disabled again after each
    // filling.
    UpdateButtons();
}

void ManageCertificatesDialog::UpdateButtons()
{
    const bool selected =
        Vu::Window::Send(Item(kListId), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) >= 0;
    if (const auto enable = Ko::WindowSystemField(&WindowResolver::enableWindow); enable && Item(kRemoveId))
        enable(Item(kRemoveId), selected ? TRUE : FALSE);
}

// Prefers the message of the current error object and uses the code only when there is no text,
// for example "Error 0x80004003" for E_POINTER. Callers that find a failure themselves therefore
// set the error first.
void ManageCertificatesDialog::ShowError(HRESULT code)
{
    Ko::Error error;
    KoString* message = nullptr;
    if (error.Get() && error->GetCode() != S_OK)
        error->GetMessage(&message);
    std::string text = Text(message);
    if (text.empty()) {
        char number[32];
        std::snprintf(number, sizeof number, "Error 0x%08X", static_cast<unsigned>(code));
        text = number;
    }
    if (const auto box = Ko::WindowSystemField(&WindowResolver::messageBox))
        box(window, text.c_str(), "Certificate Error", kMessageBoxOk);
}

void ManageCertificatesDialog::Import()
{
    Ko::String pfxName("SSL Certificates"), pfxPattern("*.pfx"), allName("All Files"), allPattern("*.*");
    Ko::BrowseOptions options{};
    options.mode = 0;
    options.filterCount = 2;
    options.filters[0][0] = pfxName.Get();
    options.filters[0][1] = pfxPattern.Get();
    options.filters[1][0] = allName.Get();
    options.filters[1][1] = allPattern.Get();
    Ko::BrowseResult result{};
    const HRESULT browsed = Ko_BrowseForFiles(window, &options, &result);
    // Cancelling ends here without a message. The path buffer belongs to this method and is freed
    // on this way out as well as after the conversion below.
    if (browsed != S_OK || result.count < 1 || !result.paths) {
        CoTaskMemFree(result.paths);
        return;
    }
    KoString* path = nullptr;
    Ko_CreateStringW(result.paths, -1, &path);
    CoTaskMemFree(result.paths);
    // The NUL the conversion counted is not part of the name.
    Ko::String name(path ? std::string(path->data, path->length && !path->data[path->length - 1] ? path->length - 1 : path->length)
                         : std::string());
    Ko_FreeString(path);
    // The chosen filter decides how the file is opened, not its extension: a .pfx picked under
    // "All Files" is opened as CertificateStoreFile.
    const UINT kind = result.filterIndex == 0 ? Ko::CertificateStorePkcs12 : Ko::CertificateStoreFile;
    Ko::Handle<Ko::ICertificateStore> file;
    Ko::Handle<Ko::ICertificate> first;
    HRESULT opened = Ko_OpenCertStore(name.Get(), kind, file.ReleaseAndGetAddressOf());
    // Only the first certificate of the file is imported.
    if (SUCCEEDED(opened) && file.Get())
        opened = file->First(first.ReleaseAndGetAddressOf());
    if (opened != S_OK || !first.Get()) {
        // An empty file store answers with a success code, which leaves no error to show, so one
        // is set here. A real failure keeps its own.
        if (opened == S_OK || opened == S_FALSE)
            Vu::SetError(Ko::CRYPT_E_NOT_FOUND_RESULT);
        ShowError(FAILED(opened) ? opened : Ko::CRYPT_E_NOT_FOUND_RESULT);
        return;
    }
    if (!m_store.Get()) {
        ShowError(Vu::SetError(E_POINTER));
        return;
    }
    // Not stored is shown, so nobody believes it was.
    HRESULT stored = m_store->Add(first.Get(), nullptr);
    // Add changes the open store and Save writes it out, so saving is tried only after a
    // successful Add.
    if (SUCCEEDED(stored))
        stored = m_store->Save();
    if (FAILED(stored))
        ShowError(stored);
    // Runs after a failure too, so the list shows what the open store now holds.
    Fill();
}

void ManageCertificatesDialog::RemoveSelected()
{
    const HWND list = Item(kListId);
    const LRESULT row = Vu::Window::Send(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
    if (row < 0)
        return;
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = static_cast<int>(row);
    // The index comes back from the control, so it is checked against m_rows before use. Nothing
    // is removed without a store.
    if (!Vu::Window::Send(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) || item.lParam < 0 ||
        static_cast<size_t>(item.lParam) >= m_rows.size() || !m_store.Get())
        return;
    // Exactly the row's certificate, not the first whose subject contains its text.
    HRESULT removed = m_store->Remove(m_rows[static_cast<size_t>(item.lParam)].Get());
    if (SUCCEEDED(removed))
        removed = m_store->Save();
    if (FAILED(removed))
        ShowError(removed);
    // Removing an entry shifts the later ones, so the list and its indexes are rebuilt instead of
    // patched.
    Fill();
}

void ManageCertificatesDialog::OnCommand(UINT id, UINT code, HWND)
{
    // Code 0 is a button click; other notifications from the controls are ignored.
    if (code != 0)
        return;
    if (id == kAddId)
        Import();
    else if (id == kRemoveId)
        RemoveSelected();
}

Ko::MessageResult ManageCertificatesDialog::OnNotify(NMHDR* header)
{
    if (!header)
        return {};
    // The host's page notification opens the store anew, so changes made elsewhere appear in the
    // list.
    if (header->code == Ko::Dialogs::PageNotificationCode) {
        Refresh();
        return {true, 0};
    }
    if ((header->code == NM_CLICK || header->code == NM_RCLICK) && header->hwndFrom == Item(kListId)) {
        UpdateButtons();
        return {true, 0};
    }
    return {};
}

void ManageCertificatesDialog::Layout()
{
    if (!window)
        return;
    const Ko::DialogLayout& l = m_layout;
    RECT r = Vu::Window::ClientRect(window);
    int listBottom = r.bottom;
    // Only the standalone window has margins and a Done row. A child page uses the whole client
    // area and leaves spacing to its host.
    if (!(Vu::Window::Long(window, kStyleIndex) & WS_CHILD)) {
        r = {r.left + l.Margin.cx, r.top + l.Margin.cy, r.right - l.Margin.cx, r.bottom - l.Margin.cy};
        const int top = r.bottom - l.ButtonSize.cy;
        Place(Item(IDCANCEL), {r.right - l.ButtonSize.cx, top, r.right, r.bottom});
        listBottom = top - l.Margin.cy;
    }
    const SIZE& s = l.SmallButtonSize;
    Place(Item(kListId), {r.left, r.top, r.right - l.ControlGap.cx - s.cx, listBottom});
    Place(Item(kAddId), {r.right - s.cx, r.top, r.right, r.top + s.cy});
    Place(Item(kRemoveId), {r.right - s.cx, r.top + s.cy + l.ControlGap.cy, r.right, r.top + 2 * s.cy + l.ControlGap.cy});
}

}  // namespace Vu::Dialogs
