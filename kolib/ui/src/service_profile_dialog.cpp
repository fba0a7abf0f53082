/*
 * Edits an association profile, a property set whose groups each hold a set of entries keyed by
 * UID. The grid works on that set directly: FillGrid attaches it, the grid reports inserted rows
 * to OnNotify, and LabelRow tags them as group or entry. The buttons, Add, Edit and Remove decide
 * by the selected row and its tag. Add and Edit first ask a host for the abstract syntax page and
 * open a modal editor only when the request is not taken. Changes that add or drop rows end by
 * normalizing the groups and filling the grid again.
 */
#include "service_profile_dialog.h"

#include <string>

#include "Ko/ClientString.h"
#include "Ko/Error.h"
#include "abstract_syntax_dialog.h"
#include "association_profile.h"
#include "dialog_calls.h"
#include "grid_calls.h"
#include "select_uid_dialog.h"
#include "standard_template.h"
#include "window_calls.h"

namespace Vu::Dialogs {
namespace {

constexpr uint32_t kSopClassKinds = Ko::Dicom::UidKindSopClass | Ko::Dicom::UidKindService;
// DICOM UID of Explicit VR Little Endian, the one transfer syntax a new entry starts with.
constexpr char kExplicitLittle[] = "1.2.840.10008.1.2.1";
// TPM_RIGHTBUTTON | TPM_CENTERALIGN | TPM_BOTTOMALIGN | TPM_RETURNCMD | TPM_NOANIMATION
constexpr UINT kMenuFlags = 0x0002 | 0x0004 | 0x0020 | 0x0100 | 0x4000;

// Wraps a set in a variant, the form in which a property can hold it as its value.
Ko::Variant PropsValue(const Ko::PropertySet& set)
{
    Ko::Variant value;
    Ko_InitVariantFromProps(&value, set.Get());
    return value;
}

// Only S_OK counts as found. An empty UID, any other result or a record without a name gives empty
// text, so an unknown UID leaves its row's text blank while column 2 still shows the UID.
std::string DictionaryName(const std::string& uid)
{
    Ko::Dicom::UidInfo info{};
    Ko::String text(uid);
    if (uid.empty() || Ko_LookupDicomUid(text.Get(), &info) != S_OK || !info.name)
        return {};
    return info.name;
}

// The set a property's value holds; empty when it holds none.
Ko::PropertySet SetOf(const Ko::Property& property)
{
    // Built from nullptr the wrapper holds no set at all, unlike the default constructor that
    // Refresh uses to get an empty one. Callers test Get() to tell the two apart.
    Ko::PropertySet set(nullptr);
    if (!property.Get()) {
        Vu::SetError(E_POINTER);
        return set;
    }
    property.GetValue().TryGetPropertySet(set);
    return set;
}

}  // namespace

// Only stores the profile. The grid shows it at the next Refresh, which OnInitDialog or a page
// notification brings, and a null profile is replaced there by an empty set.
HRESULT EditDicomServiceProfileDialog::SetPropertySet(Ko::IPropertySet* profile)
{
    m_profile = Ko::PropertySet(profile);
    return S_OK;
}

// The caller receives a reference of its own and has to release it. With no profile held, out is
// set to null and the result is still S_OK, so the pointer has to be tested as well.
HRESULT EditDicomServiceProfileDialog::GetPropertySet(Ko::IPropertySet** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    *out = m_profile.Get();
    if (*out)
        (*out)->AddRef();
    else
        Vu::SetError(E_POINTER);
    return S_OK;
}

void EditDicomServiceProfileDialog::CreateTemplate(Ko::DialogTemplate& out, DWORD style, HWND owner)
{
    CreateStandardTemplate(out, u"Association Profile", style, owner);
    // The controls start with empty rectangles; Layout gives them their places once the window
    // exists.
    out.AddControl(u"KoPropUIWnd", nullptr, 0x46000418, 0x200, 0, 0, 0, 0, kGridId);
    out.AddControl(u"Button", u"+", 0x46010000, 0, 0, 0, 0, 0, kAddId);
    out.AddControl(u"Button", u"...", 0x46010000, 0, 0, 0, 0, 0, kEditId);
    out.AddControl(u"Button", u"-", 0x46010000, 0, 0, 0, 0, 0, kRemoveId);
    out.AddControl(u"SysLink", u"<a>Select Profile</a>", 0x46010009, 0, 0, 0, 0, 0, kLinkId);
}

Ko::MessageResult EditDicomServiceProfileDialog::DialogProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SIZE) {
        Layout();
        return {true, 0};
    }
    return Ko::DialogHandle::DialogProc(message, wParam, lParam);
}

HWND EditDicomServiceProfileDialog::Item(UINT id) const
{
    return Calls::Item(window, id);
}

bool EditDicomServiceProfileDialog::OnInitDialog()
{
    // The metrics have to be read before Layout uses them. The storage classes are opened once
    // here and kept for SelectProfile.
    m_layout.Update(window);
    m_storageClasses = OpenProfileStorageClasses();
    Refresh();
    Layout();
    return true;
}

void EditDicomServiceProfileDialog::Refresh()
{
    if (!m_profile.Get())
        m_profile = Ko::PropertySet();
    // Normalizing comes before filling, so that the grid makes its rows from the normalized
    // groups. The buttons come last because they depend on the selection in the refilled grid.
    NormalizeProfileGroups(m_profile);
    FillGrid(Item(kGridId), m_profile);
    UpdateButtons();
}

void EditDicomServiceProfileDialog::FillGrid(HWND grid, const Ko::PropertySet& profile)
{
    if (!profile.Get()) {
        Vu::SetError(E_POINTER);
        return;
    }
    // The message carries an IUnknown pointer, so the interface is converted to IUnknown before it
    // becomes an integer.
    Grid::Send(grid, Ko::PGM_SETPROPERTYSET, 0, reinterpret_cast<LPARAM>(static_cast<IUnknown*>(profile.Get())));
    Grid::InsertColumn(grid, 2, "");
    Ko::PGCOLUMN column{};
    column.version = 1;
    // Width and maximum width are named in the mask but keep the zero of the initializer, so
    // column 1 gets no room between the name and the UID column.
    column.mask = Ko::PGCOLF_WIDTH | Ko::PGCOLF_MAXWIDTH;
    Grid::Send(grid, Ko::PGM_SETCOLUMN, 1, reinterpret_cast<LPARAM>(&column));
    Grid::SetColumnWidth(grid, 0, Ko::PGCW_LARGER);
    Grid::SetColumnWidth(grid, 2, Ko::PGCW_LARGER);
}

void EditDicomServiceProfileDialog::LabelRow(HWND grid, Ko::PropertyGridRow row)
{
    const Ko::PGITEM item = Grid::ReadItem(grid, row, Ko::PGIF_PARENT | Ko::PGIF_PROPERTY);
    // The item comes with its own reference to the property. The wrapper keeps another, so the
    // item's one is given back at once.
    const Ko::Property property(item.property);
    if (item.property)
        item.property->Release();
    if (!property.Get()) {
        Vu::SetError(E_POINTER);
        return;
    }
    const std::string name = property.GetName();
    // A row without a parent is a group. An entry's property name is its UID: 1.2.840.10008.1.1 is
    // looked up for the row text and shown as it is in column 2.
    const bool entry = item.parent != 0;
    Grid::SetRowText(grid, row, entry ? DictionaryName(name) : name);
    Grid::SetData(grid, row, entry ? kEntryRow : kGroupRow);
    if (entry)
        Grid::SetCell(grid, row, 2, Ko::Variant(name.c_str()), true);
}

void EditDicomServiceProfileDialog::UpdateButtons()
{
    const HWND grid = Item(kGridId);
    const Ko::PropertyGridRow selected = Grid::Selection(grid);
    // With nothing selected all three buttons are off; a group row turns on only the add button,
    // another row only the edit and remove buttons.
    const bool group = selected != 0 && Grid::DataOf(grid, selected) == kGroupRow;
    Calls::Enable(Item(kAddId), group);
    Calls::Enable(Item(kEditId), selected != 0 && !group);
    Calls::Enable(Item(kRemoveId), selected != 0 && !group);
}

void EditDicomServiceProfileDialog::Add()
{
    const HWND grid = Item(kGridId);
    const Ko::PropertyGridRow group = Grid::Selection(grid);
    if (!grid || group == 0)
        return;
    const auto picker = Calls::Adopt(static_cast<SelectDicomUidDialog*>(
        static_cast<Ko::Dialogs::IBrowseDicomUidsDialog*>(Make<SelectDicomUidDialog>())));
    if (!picker.Get())
        return;
    picker->kindMask = kSopClassKinds;
    // Entries are keyed by UID, so those already in the group are kept out of the choice; writing
    // one again would replace its entry. The name read from each row is freed after use.
    for (int i = 0, count = Grid::ChildCount(grid, group); i < count; ++i) {
        const Ko::PGITEM item = Grid::ReadItem(grid, Grid::Child(grid, group, i), Ko::PGIF_NAME);
        picker->ExcludeUid(item.name);
        Ko_FreeString(item.name);
    }
    if (picker->ShowModal(window) != IDOK)
        return;
    KoString* chosen = nullptr;
    picker->GetSelectedUid(&chosen);
    const std::string uid = Calls::TakeText(chosen);
    if (uid.empty())
        return;
    // The set is named after its UID, and its Transfer list starts with a single element.
    const Ko::PropertySet entry(uid.c_str());
    entry.AddProperty("Transfer", Ko::VariantTypeVector).SetValue(Ko::Variant{Ko::Variant(kExplicitLittle)});
    if (Calls::RequestPage(window, Ko::Dialogs::AbstractSyntaxPage, entry.Get()))
        return;  // the host's page stores it
    const auto editor = Calls::Adopt(static_cast<EditDicomServiceAbstractSyntaxDialog*>(
        static_cast<Ko::Dialogs::IEditDicomServiceAbstractSyntaxDialog*>(Make<EditDicomServiceAbstractSyntaxDialog>())));
    if (!editor.Get())
        return;
    editor->SetPropertySet(entry.Get());
    if (editor->ShowModal(window) != IDOK)
        return;
    const Ko::Property groupProperty = Grid::PropertyOf(grid, group);
    Ko::PropertySet entries = SetOf(groupProperty);
    // A group whose value holds no set gets an empty one first, so that the new entry has a set to
    // go into.
    if (!entries.Get() && groupProperty.Get()) {
        entries = Ko::PropertySet();
        groupProperty.SetValue(PropsValue(entries));
    }
    Ko::IPropertySet* edited = nullptr;
    editor->GetPropertySet(&edited);
    const Ko::PropertySet result(edited);
    if (edited)
        edited->Release();
    if (entries.Get())
        entries.SetValue(uid.c_str(), PropsValue(result));
    Refresh();
}

void EditDicomServiceProfileDialog::Edit()
{
    const HWND grid = Item(kGridId);
    const Ko::PropertyGridRow row = Grid::Selection(grid);
    if (!grid || row == 0 || Grid::DataOf(grid, row) != kEntryRow)
        return;
    const Ko::Property property = Grid::PropertyOf(grid, row);
    const Ko::PropertySet entry = SetOf(property);
    // The editor works on a copy, so that its Cancel leaves the entry as it was.
    const Ko::PropertySet copy(property.GetName().c_str());
    // Properties are cloned one by one, and one that cannot be cloned is left out. An entry
    // without a set gives an empty copy that still bears the UID as its name.
    for (UINT i = 0; entry.Get() && i < entry.GetCount(); ++i) {
        const Ko::Property item = entry.GetAt(i);
        Ko::Handle<Ko::IProperty> clone;
        if (item.Get() && SUCCEEDED(item->Clone(clone.ReleaseAndGetAddressOf())) && clone.Get())
            copy->Add(clone.Get());
    }
    if (Calls::RequestPage(window, Ko::Dialogs::AbstractSyntaxPage, copy.Get()))
        return;
    const auto editor = Calls::Adopt(static_cast<EditDicomServiceAbstractSyntaxDialog*>(
        static_cast<Ko::Dialogs::IEditDicomServiceAbstractSyntaxDialog*>(Make<EditDicomServiceAbstractSyntaxDialog>())));
    if (!editor.Get())
        return;
    editor->SetPropertySet(copy.Get());
    if (editor->ShowModal(window) != IDOK)
        return;
    Ko::IPropertySet* edited = nullptr;
    editor->GetPropertySet(&edited);
    const Ko::PropertySet result(edited);
    if (edited)
        edited->Release();
    // The result replaces the entry's whole value, and only after OK. The row's label comes from
    // the property name, which stays the same, so no Refresh follows.
    if (property.Get())
        property.SetValue(PropsValue(result));
}

void EditDicomServiceProfileDialog::Remove()
{
    const HWND grid = Item(kGridId);
    const Ko::PropertyGridRow row = Grid::Selection(grid);
    if (!grid || row == 0 || Grid::DataOf(grid, row) != kEntryRow)
        return;
    // The entry is removed from the set held by its parent row's property, under its own name, the
    // UID.
    const Ko::PropertySet entries = SetOf(Grid::PropertyOf(grid, Grid::ParentOf(grid, row)));
    const Ko::Property property = Grid::PropertyOf(grid, row);
    if (entries.Get() && property.Get())
        entries.Remove(property.GetName().c_str());
    Refresh();
}

void EditDicomServiceProfileDialog::SelectProfile()
{
    static const Calls::MenuItem kItems[] = {
        {kDefaultCommand, "Default"}, {kVorirCommand, "VORir"}, {0, ""}, {kResetCommand, "Reset"}};
    // The flags include TPM_RETURNCMD, so the choice comes back as the result here and does not
    // pass through OnCommand.
    const UINT chosen = Calls::TrackMenu(window, kItems, std::size(kItems), kMenuFlags);
    // The lowest command is 101, so the 0 of a dismissed menu ends here with the profile
    // unchanged.
    if (chosen <= 100)
        return;
    if (chosen == kDefaultCommand || chosen == kVorirCommand) {
        // Without the storage classes there is nothing to build from.
        if (!m_storageClasses.Get())
            return;
        m_profile = BuildBuiltInProfile(chosen == kDefaultCommand ? "default" : "vorir", m_storageClasses.Get());
    } else if (chosen == kResetCommand) {
        m_profile = Ko::PropertySet();
    } else {
        return;
    }
    // m_profile now refers to another set than the one given to SetPropertySet, so the owner
    // learns of the choice through GetPropertySet.
    NormalizeProfileGroups(m_profile);
    FillGrid(Item(kGridId), m_profile);
    UpdateButtons();
}

void EditDicomServiceProfileDialog::OnCommand(UINT id, UINT code, HWND)
{
    // A button click has code 0 (BN_CLICKED); other control notifications are ignored.
    if (code != 0)
        return;
    if (id == kAddId)
        Add();
    else if (id == kEditId)
        Edit();
    else if (id == kRemoveId)
        Remove();
}

Ko::MessageResult EditDicomServiceProfileDialog::OnNotify(NMHDR* header)
{
    if (!header)
        return {};
    // Tested before the senders, because a page notification concerns the whole page: the profile
    // may have been changed elsewhere and is shown afresh.
    if (header->code == Ko::Dialogs::PageNotificationCode) {
        Refresh();
        return {true, 0};
    }
    const HWND grid = Item(kGridId);
    if (header->hwndFrom == grid && header->code == Ko::PGN_ROWINSERTED) {
        LabelRow(grid, reinterpret_cast<const Ko::NMPROPGRID*>(header)->row);
        return {true, 0};
    }
    // NM_RETURN is the link activated from the keyboard.
    if (header->hwndFrom == Item(kLinkId) && (header->code == NM_CLICK || header->code == NM_RETURN)) {
        SelectProfile();
        return {true, 0};
    }
    if (header->hwndFrom == grid && header->code == NM_CLICK) {
        UpdateButtons();
        return {true, 0};
    }
    return {};
}

void EditDicomServiceProfileDialog::Layout()
{
    if (!window)
        return;
    const Ko::DialogLayout& l = m_layout;
    RECT r = Vu::Window::ClientRect(window);
    // Only a stand-alone window keeps margins and its own OK and Cancel; as a child page it fills
    // its client area. For a 400 by 300 client, margins of 10, buttons of 80 by 24 and a gap of 6,
    // OK spans 224 to 304, Cancel 310 to 390, and the rest ends at 256.
    if (!Calls::IsChild(window)) {
        r = {r.left + l.Margin.cx, r.top + l.Margin.cy, r.right - l.Margin.cx, r.bottom - l.Margin.cy};
        const int y = r.bottom - l.ButtonSize.cy;
        const int okX = r.right - 2 * l.ButtonSize.cx - l.ControlGap.cx;
        Calls::Place(Item(IDOK), {okX, y, okX + l.ButtonSize.cx, y + l.ButtonSize.cy});
        Calls::Place(Item(IDCANCEL), {r.right - l.ButtonSize.cx, y, r.right, y + l.ButtonSize.cy});
        r.bottom = y - l.Margin.cy;
    }
    // The grid's bottom edge, leaving a gap and one check box height for the link. With r.bottom
    // at 256, a gap of 6 and a height of 16, the grid ends at 234 and the link runs from 240 to
    // 256.
    const int b = r.bottom - l.CheckBoxHeight.cy - l.ControlGap.cy;
    const int w = r.right - l.ControlGap.cx - l.SmallButtonSize.cx - r.left;
    Calls::Place(Item(kGridId), {r.left, r.top, r.left + w, b});
    Calls::Place(Item(kLinkId), {r.left, b + l.ControlGap.cy, r.left + w, r.bottom});
    const int x = r.right - l.SmallButtonSize.cx;
    const UINT buttons[] = {kAddId, kEditId, kRemoveId};
    for (int i = 0; i < 3; ++i) {
        const int top = r.top + i * (l.SmallButtonSize.cy + l.ControlGap.cy);
        Calls::Place(Item(buttons[i]), {x, top, r.right, top + l.SmallButtonSize.cy});
    }
}

}  // namespace Vu::Dialogs
