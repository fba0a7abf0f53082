#include "abstract_syntax_dialog.h"

#include <cstdio>
#include <vector>

#include "Ko/ClientString.h"
#include "Ko/DicomDictionary.h"
#include "Ko/Error.h"
#include "association_profile.h"
#include "dialog_calls.h"
#include "grid_calls.h"
#include "negotiation_options.h"
#include "negotiation_page.h"
#include "platform/common_control_messages.h"
#include "select_tag_dialog.h"
#include "select_uid_dialog.h"
#include "standard_template.h"
#include "tab_control.h"
#include "window_calls.h"

namespace Vu::Dialogs {
namespace {

constexpr int kTransferTab = 0;
constexpr int kAddTagsTab = 1;
constexpr int kDelTagsTab = 2;
constexpr int kOptionsTab = 3;
constexpr uint32_t kTransferSyntaxKind = Ko::Dicom::UidKindTransferSyntax;
constexpr char kTransfer[] = "Transfer";

// A vector's elements; none for anything else (an empty value included).
std::vector<Ko::Variant> Elements(const Ko::Variant& value)
{
    std::vector<Ko::Variant> elements;
    if (value.GetType() == Ko::VariantTypeVector && value.value.elements)
        elements.assign(value.value.elements, value.value.elements + value.count);
    return elements;
}

Ko::Variant VectorOf(const std::vector<Ko::Variant>& elements)
{
    Ko::Variant value;
    Ko_InitVariantFromVector(&value, elements.data(), static_cast<UINT>(elements.size()));
    return value;
}

Ko::Variant PropsValue(const Ko::PropertySet& set)
{
    Ko::Variant value;
    Ko_InitVariantFromProps(&value, set.Get());
    return value;
}

// The dictionary record of a UID; false when it is not there.
bool LookUp(const std::string& uid, Ko::Dicom::UidInfo& info)
{
    info = {};
    Ko::String text(uid);
    return !uid.empty() && Ko_LookupDicomUid(text.Get(), &info) == S_OK;
}

Ko::Variant Metadata(const Ko::Property& item, const char* name)
{
    Ko::Variant value;
    if (item.Get()) {
        Ko::String key(name);
        item->GetMetadata(key.Get(), &value);
    }
    return value;
}

// The entry's tag set of that name; when the item holds no set, a new one
// that it is given if the name is free (an item of another type keeps its
// value, and the new set then belongs to nobody).
Ko::PropertySet TagSet(const Ko::PropertySet& entry, const char* name)
{
    Ko::Variant value;
    Ko::PropertySet tags(nullptr);
    if (entry.Get() && entry.TryGetValue(name, value) && value.TryGetPropertySet(tags) && tags.Get())
        return tags;
    tags = Ko::PropertySet();
    const Ko::Property item = entry.Get() ? entry.AddProperty(name, Ko::VariantTypeProps) : Ko::Property();
    if (item.Get())
        item.SetValue(PropsValue(tags));
    else
        Ko_SetError(E_POINTER, nullptr);
    return tags;
}

std::string TagText(uint32_t tag)
{
    char text[16];
    std::snprintf(text, sizeof text, "(%04x,%04x)", tag >> 16, tag & 0xFFFFu);
    return text;
}

}  // namespace

HRESULT EditDicomServiceAbstractSyntaxDialog::SetPropertySet(Ko::IPropertySet* entry)
{
    m_entry = Ko::PropertySet(entry);
    return S_OK;
}

HRESULT EditDicomServiceAbstractSyntaxDialog::GetPropertySet(Ko::IPropertySet** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    *out = m_entry.Get();
    if (*out)
        (*out)->AddRef();
    else
        Vu::SetError(E_POINTER);
    return S_OK;
}

void EditDicomServiceAbstractSyntaxDialog::CreateTemplate(Ko::DialogTemplate& out, DWORD style, HWND owner)
{
    CreateStandardTemplate(out, nullptr, style, owner);
    out.AddControl(u"SysTabControl32", nullptr, 0x46010000, 0, 0, 0, 0, 0, kTabsId);
    out.AddControl(u"KoPropUIWnd", nullptr, 0x46000028, 0x200, 0, 0, 0, 0, kGridId);
    out.AddControl(u"Button", u"+", 0x46010000, 0, 0, 0, 0, 0, kAddId);
    out.AddControl(u"Button", u"-", 0x46010000, 0, 0, 0, 0, 0, kRemoveId);
}

Ko::MessageResult EditDicomServiceAbstractSyntaxDialog::DialogProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SIZE) {
        Layout();
        return {true, 0};
    }
    return Ko::DialogHandle::DialogProc(message, wParam, lParam);
}

HWND EditDicomServiceAbstractSyntaxDialog::Item(UINT id) const
{
    return Calls::Item(window, id);
}

int EditDicomServiceAbstractSyntaxDialog::CurrentTab() const
{
    return static_cast<int>(Vu::Window::Send(Item(kTabsId), TCM_GETCURSEL));
}

bool EditDicomServiceAbstractSyntaxDialog::OnInitDialog()
{
    m_layout.Update(window);
    Load();
    Layout();
    return true;
}

bool EditDicomServiceAbstractSyntaxDialog::HasTransferSyntaxes(const Ko::PropertySet& entry)
{
    Ko::Variant value;
    return entry.Get() && entry.TryGetValue(kTransfer, value) && value.GetType() == Ko::VariantTypeVector &&
           value.count > 0;
}

void EditDicomServiceAbstractSyntaxDialog::Load()
{
    std::string name;
    if (m_entry.Get())
        name = m_entry.GetName().ToStdString();
    else
        Vu::SetError(E_POINTER);
    if (m_entry.Get() && name.empty())
        Vu::SetError(E_INVALIDARG);
    Ko::Dicom::UidInfo info{};
    const bool known = LookUp(name, info);
    std::string caption = known && info.name && *info.name ? info.name : (known && info.uid ? info.uid : "Abstract");
    Calls::SetCaption(window, caption + " Syntax");
    m_options = BuildOptionSet(m_entry, known ? info.kind : 0);

    const HWND tabs = Item(kTabsId);
    Vu::Window::Send(tabs, TCM_DELETEALLITEMS);
    const Vu::TabControl control(tabs);
    for (const char* text : {"Transfer Syntax", "Add Tags", "Remove Tags", "Extended Negotiation"}) {
        Ko::String tab(text);
        control.InsertTab(0x7FFFFFFF, tab.Get());
    }
    Vu::Window::Send(tabs, TCM_SETCURSEL, 0);
    ShowPage();
}

void EditDicomServiceAbstractSyntaxDialog::ShowPage()
{
    const HWND grid = Item(kGridId);
    int tab = CurrentTab();
    if (tab < 0) {
        Vu::Window::Send(Item(kTabsId), TCM_SETCURSEL, 0);
        tab = kTransferTab;
    }
    if (tab == kTransferTab)
        FillTransferPage();
    else if (tab == kAddTagsTab)
        FillTagPage("AddTags", "Add Additional Attributes");
    else if (tab == kDelTagsTab)
        FillTagPage("DelTags", "Add Restricted Attributes");
    else if (tab == kOptionsTab) {
        ShowOptionsPage(grid, m_options, m_entry);
        Calls::Show(Item(kAddId), false);
        Calls::Show(Item(kRemoveId), false);
    }
    Grid::SetColumnWidth(grid, -1, Ko::PGCW_LARGER);
    UpdateButtons();
}

void EditDicomServiceAbstractSyntaxDialog::UpdateButtons()
{
    Calls::Enable(Item(kAddId), true);
    Calls::Enable(Item(kRemoveId), CurrentTab() <= kDelTagsTab && Grid::Selection(Item(kGridId)) != 0);
}

void EditDicomServiceAbstractSyntaxDialog::FillTransferPage()
{
    const HWND grid = Item(kGridId);
    Grid::Reset(grid);
    Calls::SetText(grid, "Add one or more Transfer Syntaxes");
    Grid::InsertColumn(grid, 1, "");
    if (!m_entry.Get()) {
        Vu::SetError(E_POINTER);
    } else {
        if (!m_entry.GetProperty(kTransfer).Get())
            m_entry.AddProperty(kTransfer, Ko::VariantTypeVector);
        for (const Ko::Variant& element : Elements(m_entry.GetValue(kTransfer))) {
            const std::string uid = element.GetString();
            Ko::Dicom::UidInfo info{};
            const bool known = LookUp(uid, info);
            const Ko::PropertyGridRow row = Grid::InsertTextRow(grid, known && info.name ? info.name : uid);
            Grid::SetCell(grid, row, 1, Ko::Variant(known && info.uid ? info.uid : ""));
        }
    }
    Calls::Show(Item(kAddId), true);
    Calls::Show(Item(kRemoveId), true);
}

void EditDicomServiceAbstractSyntaxDialog::FillTagPage(const char* setName, const char* emptyText)
{
    const HWND grid = Item(kGridId);
    Grid::Reset(grid);
    Grid::InsertColumn(grid, 1, "");
    Calls::SetText(grid, emptyText);
    const Ko::PropertySet tags = TagSet(m_entry, setName);
    for (UINT i = 0; tags.Get() && i < tags.GetCount(); ++i) {
        const Ko::Property item = tags.GetAt(i);
        const std::string text = Metadata(item, Ko::MetadataDisplayName).GetString();
        uint32_t tag = 0;
        Metadata(item, MetadataTag).TryGetUInt32(tag);
        const Ko::PropertyGridRow row = Grid::InsertTextRow(grid, text);
        Grid::SetCell(grid, row, 1, Ko::Variant(TagText(tag).c_str()));
        Grid::SetData(grid, row, static_cast<LPARAM>(tag));
    }
    Calls::Show(Item(kAddId), true);
    Calls::Show(Item(kRemoveId), true);
}

void EditDicomServiceAbstractSyntaxDialog::Add()
{
    const int tab = CurrentTab();
    if (tab == kTransferTab) {
        const auto picker = Calls::Adopt(static_cast<SelectDicomUidDialog*>(
            static_cast<Ko::Dialogs::IBrowseDicomUidsDialog*>(Make<SelectDicomUidDialog>())));
        if (!picker.Get())
            return;
        picker->kindMask = kTransferSyntaxKind;
        const Ko::Variant current = m_entry.Get() ? m_entry.GetValue(kTransfer) : Ko::Variant();
        const bool isList = current.GetType() == Ko::VariantTypeVector || current.GetType() == Ko::VariantTypeEmpty;
        std::vector<Ko::Variant> elements = Elements(current);
        for (const Ko::Variant& element : elements) {
            Ko::String uid(element.GetString());
            picker->ExcludeUid(uid.Get());
        }
        if (picker->ShowModal(window) != IDOK)
            return;
        KoString* chosen = nullptr;
        picker->GetSelectedUid(&chosen);
        const std::string uid = Calls::TakeText(chosen);
        if (isList && !uid.empty() && m_entry.Get()) {
            elements.emplace_back(uid.c_str());
            m_entry.SetValue(kTransfer, VectorOf(elements));
        }
        ShowPage();
        return;
    }
    if (tab != kAddTagsTab && tab != kDelTagsTab)
        return;
    const char* name = tab == kAddTagsTab ? "AddTags" : "DelTags";
    const auto picker = Calls::Adopt(static_cast<SelectDicomTagDialog*>(
        static_cast<Ko::Dialogs::IBrowseDicomTagsDialog*>(Make<SelectDicomTagDialog>())));
    if (!picker.Get())
        return;
    const Ko::PropertySet tags = TagSet(m_entry, name);
    for (UINT i = 0; tags.Get() && i < tags.GetCount(); ++i) {
        const Ko::Variant tag = Metadata(tags.GetAt(i), MetadataTag);
        if (tag.GetType() == Ko::VariantTypeUInt32)
            picker->ExcludeTag(tag.value.uint32);
    }
    if (picker->ShowModal(window) != IDOK)
        return;
    std::vector<uint32_t> chosen(picker->GetSelectedCount());
    if (!chosen.empty())
        picker->GetSelectedTags(chosen.data(), static_cast<UINT>(chosen.size()));
    for (const uint32_t tag : chosen)
        AddTagEntry(tags, tag);
    if (m_entry.Get())
        m_entry.SetValue(name, PropsValue(tags));
    ShowPage();
}

void EditDicomServiceAbstractSyntaxDialog::Remove()
{
    const HWND grid = Item(kGridId);
    const Ko::PropertyGridRow selected = Grid::Selection(grid);
    const int tab = CurrentTab();
    if (tab == kTransferTab) {
        const int index = Grid::IndexOf(grid, selected);
        if (index < 0)
            return;
        const Ko::Variant current = m_entry.Get() ? m_entry.GetValue(kTransfer) : Ko::Variant();
        std::vector<Ko::Variant> elements = Elements(current);
        if (current.GetType() == Ko::VariantTypeVector && static_cast<size_t>(index) < elements.size()) {
            elements.erase(elements.begin() + index);
            m_entry.SetValue(kTransfer, VectorOf(elements));
        }
        ShowPage();
        return;
    }
    if ((tab != kAddTagsTab && tab != kDelTagsTab) || selected == 0)
        return;
    const auto tag = static_cast<uint32_t>(Grid::DataOf(grid, selected));
    Ko::Variant value;
    Ko::PropertySet tags(nullptr);
    if (m_entry.Get() && m_entry.TryGetValue(tab == kAddTagsTab ? "AddTags" : "DelTags", value) &&
        value.TryGetPropertySet(tags) && tags.Get()) {
        for (UINT i = 0; i < tags.GetCount(); ++i) {
            const Ko::Property item = tags.GetAt(i);
            uint32_t held = 0;
            if (Metadata(item, MetadataTag).TryGetUInt32(held) && held == tag) {
                tags.Remove(item.GetName().c_str());
                break;
            }
        }
    }
    ShowPage();
}

bool EditDicomServiceAbstractSyntaxDialog::OnOK()
{
    const bool onOptions = CurrentTab() == kOptionsTab;
    if (HasTransferSyntaxes(m_entry)) {
        if (onOptions)
            StoreOptionsPage(Item(kGridId), m_entry);
        return true;
    }
    Calls::Ask(window, "Please add one or more Transfer Syntax items.", nullptr, Calls::kMessageBoxOk);
    // Back to the first tab as a user's tab change goes there.
    if (onOptions)
        StoreOptionsPage(Item(kGridId), m_entry);
    Vu::Window::Send(Item(kTabsId), TCM_SETCURSEL, kTransferTab);
    ShowPage();
    return false;
}

void EditDicomServiceAbstractSyntaxDialog::OnCommand(UINT id, UINT code, HWND)
{
    if (code != 0)
        return;
    if (id == kAddId)
        Add();
    else if (id == kRemoveId)
        Remove();
}

Ko::MessageResult EditDicomServiceAbstractSyntaxDialog::OnNotify(NMHDR* header)
{
    if (!header)
        return {};
    if (header->code == Ko::Dialogs::PageNotificationCode) {
        Load();
        Layout();
        return {true, 0};
    }
    const HWND grid = Item(kGridId);
    const HWND tabs = Item(kTabsId);
    if (header->hwndFrom == grid && header->code == Ko::PGN_CHANGED) {
        if (CurrentTab() == kOptionsTab)
            MarkOptionGroup(grid, reinterpret_cast<const Ko::NMPROPGRID*>(header)->row);
        return {true, 0};
    }
    if (header->hwndFrom == tabs && header->code == TCN_SELCHANGING) {
        // The option page is the only one with edits to keep.
        if (CurrentTab() == kOptionsTab)
            StoreOptionsPage(grid, m_entry);
        return {true, 0};
    }
    if (header->hwndFrom == tabs && header->code == TCN_SELCHANGE) {
        ShowPage();
        Layout();
        return {true, 0};
    }
    if (header->hwndFrom == grid && header->code == NM_CLICK) {
        UpdateButtons();
        return {true, 0};
    }
    return {};
}

void EditDicomServiceAbstractSyntaxDialog::Layout()
{
    if (!window)
        return;
    const Ko::DialogLayout& l = m_layout;
    RECT r = Vu::Window::ClientRect(window);
    if (!Calls::IsChild(window)) {
        r = {r.left + l.Margin.cx, r.top + l.Margin.cy, r.right - l.Margin.cx, r.bottom - l.Margin.cy};
        const int y = r.bottom - l.ButtonSize.cy;
        const int okX = r.right - 2 * l.ButtonSize.cx - l.ControlGap.cx;
        Calls::Place(Item(IDOK), {okX, y, okX + l.ButtonSize.cx, y + l.ButtonSize.cy});
        Calls::Place(Item(IDCANCEL), {r.right - l.ButtonSize.cx, y, r.right, y + l.ButtonSize.cy});
        r.bottom = y - l.Margin.cy;
    }
    const int width = r.right - l.SmallButtonSize.cx - l.ControlGap.cx - r.left;
    Calls::Place(Item(kTabsId), {r.left, r.top, r.left + width, r.top + l.ControlHeight.cy});
    const int t = r.top + l.ControlHeight.cy;
    Calls::Place(Item(kGridId), {r.left, t + 1, r.left + width, r.bottom - l.CheckBoxHeight.cy - l.ControlGap.cy});
    const int x = r.right - l.SmallButtonSize.cx;
    const RECT add = {x, t + 1, r.right, t + 1 + l.SmallButtonSize.cy};
    const int y2 = t + 1 + l.SmallButtonSize.cy + l.ControlGap.cy;
    const RECT remove = {x, y2, r.right, y2 + l.SmallButtonSize.cy};
    if (CurrentTab() == kOptionsTab) {
        // Moved, but they stay hidden on the option page.
        if (const auto move = Ko::WindowSystemField(&qm::platform::WindowResolver::moveWindow)) {
            for (const auto& [id, place] : {std::pair{kAddId, add}, std::pair{kRemoveId, remove}})
                if (const HWND button = Item(id))
                    move(button, place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
        }
    } else {
        Calls::Place(Item(kAddId), add);
        Calls::Place(Item(kRemoveId), remove);
    }
}

}  // namespace Vu::Dialogs
