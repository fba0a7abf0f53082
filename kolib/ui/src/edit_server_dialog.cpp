/*
 * Edits one DICOM server: the held server's property set is shown in fields and a parameter grid,
 * and a new server object is built from them. Load carries data from m_server to the controls, and
 * Apply carries it back by collecting a fresh property set and replacing m_server. Apply runs with
 * its checks on OK and without them before the roles or certificates dialog opens, so that those
 * work on what has been typed. The chosen scheme decides which fields are enabled, which
 * parameters exist in m_catalogue and how Layout arranges the rows. m_subjects mirrors the
 * certificate combo by index, so both have to be refilled together and before a certificate is
 * selected.
 */
#include "edit_server_dialog.h"

#include <climits>
#include <initializer_list>

#include "Ko/Certificate.h"
#include "Ko/ClientString.h"
#include "Ko/Error.h"
#include "Ko/Net.h"
#include "dialog_calls.h"
#include "grid_calls.h"
#include "manage_certificates_dialog.h"
#include "platform/common_control_messages.h"
#include "service_profile_dialog.h"
#include "standard_template.h"
#include "window_calls.h"

namespace Vu::Dialogs {
namespace {

using Ko::Dicom::Services::IServer;

constexpr UINT kComboAddString = 0x0143;   // CB_ADDSTRING
constexpr UINT kComboGetCurSel = 0x0147;   // CB_GETCURSEL
constexpr UINT kComboReset = 0x014B;       // CB_RESETCONTENT
constexpr UINT kComboSetCurSel = 0x014E;   // CB_SETCURSEL
// TPM_NOANIMATION | TPM_RETURNCMD | TPM_RIGHTBUTTON
constexpr UINT kMenuFlags = 0x4000 | 0x0100 | 0x0002;
// Menu commands count up from here, which keeps them apart from 0, the result of a menu dismissed
// without a choice.
constexpr UINT kFirstParameterCommand = 101;

// These are positions in kSchemes and also in the scheme combo, which OnInitDialog fills in the
// same order. A scheme added or moved in one place must be changed in the others, and in the
// bounds of Scheme and LoadFields.
constexpr int kDicom = 0;
constexpr int kDicomTls = 1;
constexpr int kHttps = 3;
const char* const kSchemes[] = {"dicom", "dicoms", "http", "https"};

// Only ASCII letters change, whatever the locale, so the bytes of a UTF-8 sequence pass through
// intact.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Decides more than the two title fields: the roles link, the "Called" and "Calling" settings and
// the MaxPduLength parameter depend on it too.
bool UsesAeTitles(int scheme)
{
    return scheme == kDicom || scheme == kDicomTls;
}

bool UsesCertificate(int scheme)
{
    return scheme == kDicomTls || scheme == kHttps;
}

// A null set or a missing name gives an empty string, so callers can pass PropertySet(nullptr)
// when no server is held.
std::string StringValue(const Ko::PropertySet& settings, const char* name)
{
    Ko::Variant value;
    std::string text;
    if (settings.Get() && settings.TryGetValue(name, value))
        value.TryGetString(text);
    return text;
}

// The set of parameters a scheme allows, each with the display name used in the grid and the add
// menu. It serves as a filter: a setting not named here, such as "Uri", gets no grid row.
Ko::PropertySet Catalogue(int scheme)
{
    Ko::PropertySet catalogue;
    const auto add = [&](const char* name, Ko::VariantType type, const char* shown) {
        catalogue.AddProperty(name, type).SetDisplayName(shown);
    };
    add("ImplementationUID", Ko::VariantTypeString, "Implementation UID");
    add("ImplementationVersion", Ko::VariantTypeString, "Implementation Version");
    if (UsesAeTitles(scheme))
        add("MaxPduLength", Ko::VariantTypeUInt32, "Max PDU Length");
    return catalogue;
}

// Empty text gives a null handle without a call to the parser. The result code is dropped, so
// callers test the handle.
Ko::Handle<Ko::Net::IUri> ParseUri(const std::string& text)
{
    Ko::Handle<Ko::Net::IUri> uri;
    if (!text.empty()) {
        Ko::String held(text);
        Ko_CreateUri(held.Get(), uri.ReleaseAndGetAddressOf());
    }
    return uri;
}

// A certificate of the library's store whose subject is exactly the text:
// a search by containment would take "CN=Lab2" for "CN=Lab".
bool StoreHoldsSubject(const std::string& subject)
{
    Ko::Handle<Ko::ICertificateStore> store;
    if (FAILED(Ko_OpenCertStore(nullptr, Ko::CertificateStoreLibrary, store.ReleaseAndGetAddressOf())) || !store.Get())
        return false;
    Ko::Handle<Ko::ICertificate> certificate;
    // The step is taken inside the body because Next needs the current certificate; that one is
    // replaced only after its successor has been fetched.
    for (HRESULT step = store->First(certificate.ReleaseAndGetAddressOf()); step == S_OK && certificate.Get();) {
        KoString* text = nullptr;
        certificate->GetSubject(&text);
        if (Calls::TakeText(text) == subject)
            return true;
        Ko::Handle<Ko::ICertificate> next;
        step = store->Next(certificate.Get(), next.ReleaseAndGetAddressOf());
        certificate = next;
    }
    return false;
}

}  // namespace

// When no server can be made from the settings, the dialog goes on as one for a new server, and
// the failure is still returned to the caller.
HRESULT EditDicomServerDialog::SetServer(Ko::IPropertySet* settings)
{
    m_server = nullptr;
    const HRESULT made = Ko_CreateDicomServer(settings, m_server.ReleaseAndGetAddressOf());
    m_new = !m_server.Get();
    return made;
}

// Without a server this records E_POINTER but still returns S_OK with a null pointer, so callers
// must test the pointer and not the result.
HRESULT EditDicomServerDialog::GetServer(Ko::IPropertySet** out)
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

// A null server puts the dialog into the state for a new one, which makes Apply check that the
// name is free.
void EditDicomServerDialog::SetHeldServer(IServer* server)
{
    m_server = Ko::Handle<IServer>(server);
    m_new = server == nullptr;
}

// Having no server is recorded as an error here. Code for which that is a normal state tests
// m_server first and uses PropertySet(nullptr) instead.
Ko::PropertySet EditDicomServerDialog::Settings() const
{
    if (!m_server.Get()) {
        Vu::SetError(E_POINTER);
        return Ko::PropertySet(nullptr);
    }
    return Ko::Dicom::Services::Server(m_server.Get()).GetProperties();
}

void EditDicomServerDialog::CreateTemplate(Ko::DialogTemplate& out, DWORD style, HWND owner)
{
    CreateStandardTemplate(out, u"", style, owner);
    struct Row {
        const char16_t* className;
        const char16_t* text;
        DWORD style;
        DWORD exStyle;
        int16_t height;
        UINT id;
    };
    // Positions and widths are passed as 0 because Layout places the controls at run time. Only
    // the two combo boxes carry a height, since a combo box's height in a template includes its
    // drop-down list. The order of the rows is also the tab order.
    static const Row kRows[] = {
        {u"Static", u"Name", 0x40000002, 0, 0, kNameLabelId},
        {u"Static", u"Endpoint", 0x40000002, 0, 0, kEndpointLabelId},
        {u"Static", u"Certificate", 0x40000002, 0, 0, kCertificateLabelId},
        {u"Static", u"Called AE", 0x40000002, 0, 0, kCalledLabelId},
        {u"Static", u"Calling AE", 0x40000002, 0, 0, kCallingLabelId},
        {u"Static", u"Parameters", 0x40000002, 0, 0, kParametersLabelId},
        {u"Edit", nullptr, 0x46010080, 0x200, 0, kNameId},
        {u"ComboBox", nullptr, 0x46210003, 0, 150, kSchemeId},
        {u"Edit", nullptr, 0x46010080, 0x200, 0, kEndpointId},
        {u"ComboBox", nullptr, 0x46210003, 0, 150, kCertificateId},
        {u"Button", u"...", 0x46010000, 0, 0, kCertificatesId},
        {u"Edit", nullptr, 0x46010080, 0x200, 0, kCalledId},
        {u"Edit", nullptr, 0x46010080, 0x200, 0, kCallingId},
        {u"SysLink", u"<a>Manage Roles</a>", 0x46010009, 0, 0, kRolesId},
        {u"KoPropUIWnd", nullptr, 0x46000060, 0x2000200, 0, kParametersId},
        {u"Button", u"+", 0x46010000, 0, 0, kAddParameterId},
        {u"Button", u"-", 0x46010000, 0, 0, kRemoveParameterId},
    };
    for (const Row& row : kRows)
        out.AddControl(row.className, row.text, row.style, row.exStyle, 0, 0, 0, row.height, row.id);
    // A child window is a page inside a host and gets no Test button; Layout likewise places the
    // button row only for a window that is not a child.
    if (!(style & WS_CHILD))
        out.AddControl(u"Button", u"Test", 0x46010000, 0, 0, 0, 0, 0, kTestId);
}

Ko::MessageResult EditDicomServerDialog::DialogProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SIZE) {
        Layout();
        return {true, 0};
    }
    return Ko::DialogHandle::DialogProc(message, wParam, lParam);
}

HWND EditDicomServerDialog::Item(UINT id) const
{
    return Calls::Item(window, id);
}

// CB_GETCURSEL gives -1 while nothing is selected, and that falls back to kDicom. The result is
// therefore a valid index into kSchemes at all times.
int EditDicomServerDialog::Scheme() const
{
    const auto index = static_cast<int>(Vu::Window::Send(Item(kSchemeId), kComboGetCurSel));
    return index >= kDicom && index <= kHttps ? index : kDicom;
}

bool EditDicomServerDialog::OnInitDialog()
{
    // The text metrics read below come from this update, so it has to run first.
    m_layout.Update(window);
    const auto& metrics = m_layout.textMetrics;
    // Converts dialog units to pixels: a horizontal unit is a quarter of the average character
    // width, a vertical one an eighth of the character height. With a width of 6 and a height of
    // 16, the field becomes 170 * 6 / 4 = 255 pixels wide and a row 14 * 16 / 8 = 28 high.
    m_fieldWidth = MulDiv(170, metrics.tmAveCharWidth, 4);
    m_rowHeight = MulDiv(14, metrics.tmHeight, 8);
    m_labelWidth = MulDiv(40, metrics.tmAveCharWidth, 4);
    m_linkHeight = MulDiv(10, metrics.tmHeight, 8);
    // The order must match kSchemes, since the combo's index is used directly as the scheme. The
    // entries must also be in place before Load selects one of them.
    for (const char* scheme : {"DICOM", "DICOMS", "HTTP", "HTTPS"})
        Vu::Window::Send(Item(kSchemeId), kComboAddString, 0, reinterpret_cast<LPARAM>(scheme));
    const HWND grid = Item(kParametersId);
    Ko::PGCOLUMN column{};
    column.version = 1;
    column.mask = Ko::PGCOLF_WIDTH;
    column.width = INT_MAX;
    // Adds column 1, which holds the values: FillParameters writes them there and Apply reads them
    // back from there.
    Grid::Send(grid, Ko::PGM_INSERTCOLUMN, 1, reinterpret_cast<LPARAM>(&column));
    Grid::SetColumnWidth(grid, 0, Ko::PGCW_LARGER);
    Grid::SetColumnWidth(grid, 1, Ko::PGCW_FILL);
    Load();
    Layout();
    return true;
}

void EditDicomServerDialog::Load()
{
    // The name can be typed only while no server is held; for a held server it is fixed.
    Vu::Window::Send(Item(kNameId), EM_SETREADONLY, m_server.Get() ? TRUE : FALSE);
    // Has to come before LoadFields, whose SelectCertificate searches the m_subjects list filled
    // here.
    FillCertificates();
    LoadFields();
    const std::string name = m_server.Get() ? Ko::Dicom::Services::Server(m_server.Get()).GetName() : std::string();
    Calls::SetCaption(window, name.empty() ? std::string("New DICOM Server") : "Dicom Server - " + name);
}

void EditDicomServerDialog::FillCertificates()
{
    const HWND combo = Item(kCertificateId);
    // The combo and m_subjects are emptied and refilled in step, so an index into one is valid for
    // the other. If the store cannot be opened, both stay empty.
    Vu::Window::Send(combo, kComboReset);
    m_subjects.clear();
    Ko::Handle<Ko::ICertificateStore> store;
    if (FAILED(Ko_OpenCertStore(nullptr, Ko::CertificateStoreLibrary, store.ReleaseAndGetAddressOf())) || !store.Get())
        return;
    Ko::Handle<Ko::ICertificate> certificate;
    for (HRESULT step = store->First(certificate.ReleaseAndGetAddressOf()); step == S_OK && certificate.Get();) {
        KoString* subject = nullptr;
        certificate->GetSubject(&subject);
        m_subjects.push_back(Calls::TakeText(subject));
        Vu::Window::Send(combo, kComboAddString, 0, reinterpret_cast<LPARAM>(m_subjects.back().c_str()));
        Ko::Handle<Ko::ICertificate> next;
        step = store->Next(certificate.Get(), next.ReleaseAndGetAddressOf());
        certificate = next;
    }
}

void EditDicomServerDialog::LoadFields()
{
    const Ko::PropertySet settings = m_server.Get() ? Settings() : Ko::PropertySet(nullptr);
    const std::string name = m_server.Get() ? Ko::Dicom::Services::Server(m_server.Get()).GetName() : std::string();
    Calls::SetText(Item(kNameId), name);
    const auto uri = ParseUri(StringValue(settings, "Uri"));
    std::string endpoint;
    std::string scheme;
    if (uri.Get()) {
        KoString* text = nullptr;
        uri->GetHost(&text);
        endpoint = Calls::TakeText(text);
        INT port = 0;
        uri->GetPort(&port);
        // The port is shown only when the URI yields a positive one: host "pacs" with port 104
        // becomes "pacs:104", without a port it stays "pacs".
        if (!endpoint.empty() && port > 0)
            endpoint += ":" + std::to_string(port);
        uri->GetScheme(&text);
        // URI schemes are case-insensitive while kSchemes is in lower case, so the text is folded
        // before the comparison below.
        scheme = Lower(Calls::TakeText(text));
    }
    Calls::SetText(Item(kEndpointId), endpoint);
    // An empty or unknown scheme is shown as dicom.
    int index = kDicom;
    for (int i = 0; i < 4; ++i)
        if (scheme == kSchemes[i])
            index = i;
    Vu::Window::Send(Item(kSchemeId), kComboSetCurSel, static_cast<WPARAM>(index));
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the handler is called directly. It also rebuilds
    // m_catalogue, which FillParameters needs below.
    SchemeChanged();
    SelectCertificate();
    FillParameters();
    Calls::Enable(Item(kRemoveParameterId), Grid::Selection(Item(kParametersId)) != 0);
}

void EditDicomServerDialog::SchemeChanged()
{
    const int scheme = Scheme();
    Calls::Enable(Item(kCertificateId), UsesCertificate(scheme));
    if (UsesAeTitles(scheme)) {
        const Ko::PropertySet settings = m_server.Get() ? Settings() : Ko::PropertySet(nullptr);
        Calls::SetText(Item(kCalledId), StringValue(settings, "Called"));
        Calls::SetText(Item(kCallingId), StringValue(settings, "Calling"));
    }
    m_catalogue = Catalogue(scheme);
    const HWND grid = Item(kParametersId);
    for (int i = 0, count = Grid::ChildCount(grid, 0); i < count; ++i) {
        const Ko::PropertyGridRow row = Grid::Child(grid, 0, i);
        const Ko::Property property = Grid::PropertyOf(grid, row);
        // Rows the new scheme does not allow are hidden, not deleted: going from dicom to https
        // hides MaxPduLength, and going back shows it again with its value. Apply skips hidden
        // rows.
        Grid::SetVisible(grid, row, property.Get() && m_catalogue.GetProperty(property.GetName().c_str()).Get());
    }
    Layout();
}

void EditDicomServerDialog::SelectCertificate()
{
    const std::string wanted = StringValue(m_server.Get() ? Settings() : Ko::PropertySet(nullptr), "Cert");
    if (wanted.empty())
        return;
    // The subject must match exactly, and the first of several equal ones wins. If none matches,
    // the combo's selection is left as it is.
    for (size_t i = 0; i < m_subjects.size(); ++i)
        if (m_subjects[i] == wanted) {
            Vu::Window::Send(Item(kCertificateId), kComboSetCurSel, i);
            return;
        }
}

void EditDicomServerDialog::FillParameters()
{
    const HWND grid = Item(kParametersId);
    // Load can run more than once on the same window, so old rows are cleared or each parameter
    // would appear twice.
    Grid::Send(grid, Ko::PGM_CLEAR, 0, 0);
    const Ko::PropertySet settings = m_server.Get() ? Settings() : Ko::PropertySet(nullptr);
    for (UINT i = 0; settings.Get() && i < settings.GetCount(); ++i) {
        const Ko::Property item = settings.GetAt(i);
        // Only settings known to the catalogue get a row. The row is made from the catalogue's
        // property, which carries the display name, and the server's value is then put into its
        // value cell.
        const Ko::Property parameter = m_catalogue.GetProperty(item.GetName().c_str());
        if (!item.Get() || !parameter.Get())
            continue;
        const Ko::PropertyGridRow row = Grid::InsertPropertyRow(grid, parameter.Get());
        Grid::SetCell(grid, row, 1, item.GetValue());
    }
    Grid::SetColumnWidth(grid, 0, Ko::PGCW_LARGER);
    Grid::SetColumnWidth(grid, 1, Ko::PGCW_FILL);
}

void EditDicomServerDialog::AddParameter()
{
    const HWND grid = Item(kParametersId);
    std::vector<Ko::Property> missing;
    std::vector<Calls::MenuItem> items;
    for (UINT i = 0; i < m_catalogue.GetCount(); ++i) {
        const Ko::Property parameter = m_catalogue.GetAt(i);
        // Parameters that already have a row are left out of the menu, so each can be added only
        // once.
        if (!parameter.Get() || Grid::FindByName(grid, parameter.GetName()) != 0)
            continue;
        Ko::Variant shown;
        Ko::String key(Ko::MetadataDisplayName);
        parameter->GetMetadata(key.Get(), &shown);
        // The command is 101 plus the index the parameter is about to get in missing, so this line
        // must stay ahead of the push_back. With two parameters missing the commands are 101 and
        // 102, and choosing 102 picks missing[1].
        items.push_back({kFirstParameterCommand + static_cast<UINT>(missing.size()), shown.GetString()});
        missing.push_back(parameter);
    }
    const UINT chosen = Calls::TrackMenu(window, items.data(), items.size(), kMenuFlags);
    // A dismissed menu returns 0, which is below the first command and ends the method without a
    // change.
    if (chosen < kFirstParameterCommand || chosen - kFirstParameterCommand >= missing.size())
        return;
    const Ko::PropertyGridRow row = Grid::InsertPropertyRow(grid, missing[chosen - kFirstParameterCommand].Get());
    Grid::SetColumnWidth(grid, 0, Ko::PGCW_LARGER);
    Grid::SetColumnWidth(grid, 1, Ko::PGCW_FILL);
    // The value column, where the user types the new parameter's value.
    Grid::Send(grid, Ko::PGM_EDITCELL, static_cast<WPARAM>(row), 1);
    Calls::Enable(Item(kRemoveParameterId), Grid::Selection(grid) != 0);
}

void EditDicomServerDialog::RemoveParameter()
{
    const HWND grid = Item(kParametersId);
    const Ko::PropertyGridRow row = Grid::Selection(grid);
    // Row 0 means no selection, and as a parent it means the top level. Nested rows are refused
    // because the delete below addresses a row by its index at the top level.
    if (row == 0 || Grid::ParentOf(grid, row) != 0)
        return;
    Grid::Send(grid, Ko::PGM_EDITCELL, 0, 0);
    Grid::Send(grid, Ko::PGM_DELETEROW, 0, Grid::IndexOf(grid, row));
    Calls::Enable(Item(kRemoveParameterId), Grid::Selection(grid) != 0);
}

// Collects the controls into a new property set and builds a new server from it. With checks it
// may show messages and return false; without them it asks nothing and takes incomplete input as
// it is. Each refusal comes before m_server is replaced, so a refused Apply leaves the held server
// unchanged.
bool EditDicomServerDialog::Apply(bool checks)
{
    // Shows the message, moves the focus to the field at fault and yields false, so that a check
    // can return its result directly.
    const auto refuse = [&](const char* text, UINT focus) {
        Calls::Ask(window, text, nullptr, Calls::kMessageBoxOk);
        Calls::Focus(Item(focus));
        return false;
    };
    const int scheme = Scheme();
    const std::string name = Calls::Text(Item(kNameId));
    if (checks && name.empty())
        return refuse("Please enter a name for the server.", kNameId);
    // A new server must not silently replace a stored one of the same name.
    if (checks && m_new && NameTaken(name))
        return refuse("A server with this name already exists.", kNameId);
    const std::string endpoint = Calls::Text(Item(kEndpointId));
    if (checks && endpoint.empty())
        return refuse("Please enter an address for the server.", kEndpointId);
    std::string called;
    std::string calling;
    if (UsesAeTitles(scheme)) {
        called = Calls::Text(Item(kCalledId));
        if (checks && called.empty())
            return refuse("Please enter a Called AE Title for the server.", kCalledId);
        calling = Calls::Text(Item(kCallingId));
        // A missing calling title is allowed but has to be confirmed; answering No returns the
        // user to the field.
        if (checks && calling.empty() &&
            Calls::Ask(window, "Are you sure you don't want to define a Calling AE Title?", nullptr,
                       Calls::kMessageBoxYesNo) == IDNO) {
            Calls::Focus(Item(kCallingId));
            return false;
        }
    }
    // The server's name becomes the name of the set itself and is not stored as a property in it.
    const Ko::PropertySet settings(name.c_str());
    if (!endpoint.empty())
        settings.SetValue("Uri", Ko::Variant((std::string(kSchemes[scheme]) + "://" + endpoint).c_str()));
    if (UsesCertificate(scheme)) {
        const auto index = static_cast<int>(Vu::Window::Send(Item(kCertificateId), kComboGetCurSel));
        // An index of -1, nothing selected, gives an empty subject, and no certificate is then
        // written.
        const std::string subject =
            index >= 0 && static_cast<size_t>(index) < m_subjects.size() ? m_subjects[static_cast<size_t>(index)] : "";
        if (!subject.empty()) {
            // The store is searched again because it may have changed since the combo was filled.
            // A subject no longer found is not written, even if the user chooses to continue.
            if (StoreHoldsSubject(subject)) {
                settings.SetValue("Cert", Ko::Variant(subject.c_str()));
            } else if (checks && Calls::Ask(window, "The specified certificate does not exist.  Continue anyways?",
                                            nullptr, Calls::kMessageBoxYesNo) == IDNO) {
                Calls::Focus(Item(kCertificateId));
                return false;
            }
        }
    }
    if (UsesAeTitles(scheme)) {
        settings.SetValue("Called", Ko::Variant(called.c_str()));
        if (!calling.empty())
            settings.SetValue("Calling", Ko::Variant(calling.c_str()));
    }
    const HWND grid = Item(kParametersId);
    for (int i = 0, count = Grid::ChildCount(grid, 0); i < count; ++i) {
        const Ko::PropertyGridRow row = Grid::Child(grid, 0, i);
        // Hidden rows belong to a scheme other than the chosen one, so their values must not end
        // up in this server's settings.
        if (!Grid::IsVisible(grid, row))
            continue;
        const Ko::Property property = Grid::PropertyOf(grid, row);
        if (property.Get())
            settings.SetValue(property.GetName().c_str(), Grid::GetCell(grid, row, 1));
    }
    // The role profile has no field in this dialog, so it is carried over from the held server;
    // otherwise each Apply would drop the roles edited earlier. It must be read before m_server is
    // replaced below.
    const Ko::Property profile = settings.AddProperty("Profile", Ko::VariantTypeProps);
    const Ko::PropertySet previous = m_server.Get() ? Settings() : Ko::PropertySet(nullptr);
    Ko::Variant held;
    if (profile.Get() && previous.Get() && previous.TryGetValue("Profile", held) && held.GetType() != Ko::VariantTypeEmpty)
        profile.SetValue(held);
    Ko::Handle<IServer> rebuilt;
    Ko_CreateDicomServer(settings.Get(), rebuilt.ReleaseAndGetAddressOf());
    // m_new keeps its value here. A new server that was already built by Apply(false) for a
    // sub-dialog therefore still has its name checked against the store on OK.
    m_server = rebuilt;
    return true;
}

bool EditDicomServerDialog::NameTaken(const std::string& name)
{
    // The store is opened on first use and kept for later checks. If it cannot be opened, the name
    // counts as free and the user is not held up.
    if (!m_names.Get())
        Ko_OpenDicomServerStore(m_names.ReleaseAndGetAddressOf());
    if (!m_names.Get())
        return false;
    Ko::Handle<IServer> found;
    Ko::String text(name);
    return m_names->Find(text.Get(), found.ReleaseAndGetAddressOf()) == S_OK && found.Get();
}

bool EditDicomServerDialog::OnOK()
{
    return Apply(true);
}

void EditDicomServerDialog::ManageRoles()
{
    // A new dialog holds no server yet, so one is built from the fields first; its settings then
    // have a "Profile" property for the roles to go into.
    Apply(false);
    const Ko::PropertySet settings = Settings();
    if (!settings.Get())
        return;
    Ko::Property profile = settings.GetProperty("Profile");
    if (!profile.Get())
        profile = settings.AddProperty("Profile", Ko::VariantTypeProps);
    Ko::PropertySet edited(nullptr);
    const Ko::PropertySet current = profile.Get() ? profile.GetValue().GetPropertySet() : Ko::PropertySet(nullptr);
    // The editor works on a clone, so cancelling it leaves the server's profile as it was. Without
    // a profile it starts from an empty set.
    edited = current.Get() ? current.Clone() : Ko::PropertySet();
    // If a host takes the request, it shows the editor as a page of its own and the modal dialog
    // below is not used.
    if (Calls::RequestPage(window, Ko::Dialogs::ServiceProfilePage, edited.Get()))
        return;  // the host writes it back on "Save"
    const auto editor = Calls::Adopt(static_cast<EditDicomServiceProfileDialog*>(
        static_cast<Ko::Dialogs::IEditDicomServiceProfileDialog*>(Make<EditDicomServiceProfileDialog>())));
    if (!editor.Get())
        return;
    editor->SetPropertySet(edited.Get());
    if (editor->ShowModal(window) != IDOK)
        return;
    Ko::IPropertySet* result = nullptr;
    editor->GetPropertySet(&result);
    Ko::Variant value;
    Ko_InitVariantFromProps(&value, result);
    if (result)
        result->Release();
    if (profile.Get())
        profile.SetValue(value);
}

void EditDicomServerDialog::ManageCertificates()
{
    // Stores the chosen certificate in the held server first, because refilling the combo below
    // clears the selection and SelectCertificate restores it from the server's "Cert".
    Apply(false);
    // With a host showing the page, the lists are not refilled here; that happens in Load when
    // OnNotify gets PageNotificationCode.
    if (Calls::RequestPage(window, Ko::Dialogs::CertificatesPage, nullptr))
        return;
    const auto manager = Calls::Adopt(static_cast<ManageCertificatesDialog*>(
        static_cast<Ko::Dialogs::IManageCertificatesDialog*>(Make<ManageCertificatesDialog>())));
    if (manager.Get())
        manager->ShowModal(window);
    // Certificates may have been added or removed in the manager. If the chosen one is gone, the
    // combo is left without a selection.
    FillCertificates();
    SelectCertificate();
}

void EditDicomServerDialog::OnCommand(UINT id, UINT code, HWND)
{
    if (id == kSchemeId) {
        if (code == CBN_SELCHANGE)
            SchemeChanged();
        return;
    }
    // Code 0 is a button click. Edit controls and the certificate combo report through non-zero
    // codes and need no action, while the scheme combo was dealt with above.
    if (code != 0)
        return;
    switch (id) {
    case kTestId: Apply(false); break;
    case kCertificatesId: ManageCertificates(); break;
    case kAddParameterId: AddParameter(); break;
    case kRemoveParameterId: RemoveParameter(); break;
    default: break;
    }
}

Ko::MessageResult EditDicomServerDialog::OnNotify(NMHDR* header)
{
    if (!header)
        return {};
    if (header->code == Ko::Dialogs::PageNotificationCode) {
        // Reads everything again from m_server, replacing what the controls show; the methods that
        // request a page run Apply(false) beforehand, so typed input is already in the server.
        Load();
        return {true, 0};
    }
    // The link can be followed with the mouse or, through NM_RETURN, with the Enter key.
    if (header->hwndFrom == Item(kRolesId) && (header->code == NM_CLICK || header->code == NM_RETURN)) {
        ManageRoles();
        return {true, 0};
    }
    if (header->hwndFrom == Item(kParametersId) && header->code == NM_CLICK) {
        // A click can change the grid's selection, and the remove button is enabled only while a
        // row is selected.
        Calls::Enable(Item(kRemoveParameterId), Grid::Selection(Item(kParametersId)) != 0);
        return {true, 0};
    }
    return {};
}

void EditDicomServerDialog::Layout()
{
    if (!window)
        return;
    const Ko::DialogLayout& l = m_layout;
    const SIZE& b = l.ButtonSize;
    const SIZE& s = l.SmallButtonSize;
    const int gH = l.ControlGap.cx;
    const int gV = l.ControlGap.cy;
    RECT c = Vu::Window::ClientRect(window);
    // Only a dialog of its own has margins and a button row; a page fills its host's area. The
    // buttons are placed from the bottom up, and the remaining area then ends one margin above
    // them.
    if (!Calls::IsChild(window)) {
        c = {c.left + l.Margin.cx, c.top + l.Margin.cy, c.right - l.Margin.cx, c.bottom - l.Margin.cy};
        const int y = c.bottom - b.cy;
        // Leaves room for two buttons and a gap: with a right edge of 400, buttons 75 wide and a
        // gap of 6, OK spans 244 to 319 and Cancel 325 to 400.
        const int okX = c.right - 2 * b.cx - gH;
        Calls::Place(Item(IDOK), {okX, y, okX + b.cx, c.bottom});
        Calls::Place(Item(IDCANCEL), {c.right - b.cx, y, c.right, c.bottom});
        Calls::Place(Item(kTestId), {c.left, y, c.left + b.cx, c.bottom});
        c.bottom = y - l.Margin.cy;
    }
    const int L = m_labelWidth;
    const int F = m_fieldWidth;
    const int R = m_rowHeight;
    // Centres label, gap and field as one block. In an area 500 wide with L = 60, gH = 6 and F =
    // 255, the block is 321 wide, so x0 lies 89 from the left, the field starts at 155 and ends at
    // 410.
    const int x0 = c.left + ((c.right - c.left) - (L + gH + F)) / 2;
    const int xf = x0 + L + gH;
    const int x1 = xf + F;
    // Rows count from 1: with R = 28 and gV = 6, row 3 starts 2 * 34 = 68 pixels below the top.
    const auto rowTop = [&](int n) { return c.top + (n - 1) * (R + gV); };
    // Labels may start at different left edges, but they share the right edge x0 + L, next to the
    // fields.
    const auto label = [&](UINT id, int left, int top, int height) { Calls::Place(Item(id), {left, top, x0 + L, top + height}); };

    label(kNameLabelId, x0, rowTop(1), R);
    Calls::Place(Item(kNameId), {xf, rowTop(1), c.right, rowTop(1) + R});
    label(kEndpointLabelId, c.left, rowTop(2), R);
    Calls::Place(Item(kSchemeId), {xf, rowTop(2), xf + b.cx, rowTop(2) + R});
    Calls::Place(Item(kEndpointId), {xf + b.cx + 2 * gH, rowTop(2), x1, rowTop(2) + R});
    label(kCertificateLabelId, c.left, rowTop(3), R);
    Calls::Place(Item(kCertificateId), {xf, rowTop(3), x1 - gH - s.cx, rowTop(3) + R});
    Calls::Place(Item(kCertificatesId), {x1 - s.cx, rowTop(3), x1, rowTop(3) + R});
    // Where the parameters start without AE titles; with titles, they move down below the roles
    // link.
    int top = rowTop(5);
    const bool titles = UsesAeTitles(Scheme());
    if (titles) {
        label(kCalledLabelId, c.left, rowTop(4), R);
        Calls::Place(Item(kCalledId), {xf, rowTop(4), x1, rowTop(4) + R});
        label(kCallingLabelId, c.left, rowTop(5), R);
        Calls::Place(Item(kCallingId), {xf, rowTop(5), x1, rowTop(5) + R});
        const int link = rowTop(5) + R + gV;
        Calls::Place(Item(kRolesId), {xf, link, x1, link + m_linkHeight});
        top = link + m_linkHeight + gV;
    } else {
        // These controls get no place for this scheme, so they are hidden; otherwise they would
        // stay where an earlier layout put them, under the parameter grid.
        for (UINT id : {kCalledLabelId, kCalledId, kCallingLabelId, kCallingId, kRolesId})
            Calls::Show(Item(id), false);
    }
    label(kParametersLabelId, c.left, top, m_linkHeight);
    Calls::Place(Item(kParametersId), {xf, top, x1 - s.cx - gV, c.bottom});
    // The two gaps cancel out so that bx + bw is exactly x1, in line with the fields above, and
    // the space between grid and buttons is gH. With s.cx = 25, gH = 8 and gV = 6, the grid ends
    // at x1 - 31 and the buttons run from x1 - 23 to x1.
    const int bx = x1 + gH - s.cx - gV;
    const int bw = s.cx + gV - gH;
    Calls::Place(Item(kAddParameterId), {bx, top, bx + bw, top + s.cy});
    Calls::Place(Item(kRemoveParameterId), {bx, top + s.cy + gV, bx + bw, top + 2 * s.cy + gV});
}

}  // namespace Vu::Dialogs
