/*
 * Looks up UIDs by kind and search text, shows them in a property grid and keeps the one chosen.
 * Refresh sets the title and puts the last search text back into the edit, whose change
 * notification leads to Search; Search replaces the enumerator, and Fill rebuilds the grid from
 * it. When kindMask has several bits set, the entries hang under category headings, and OnOK then
 * has to tell headings from entries. kindMask, secondMask and the exclusions take effect at the
 * next search or fill, so they are best in place before the dialog opens.
 */
#include "select_uid_dialog.h"

#include <algorithm>
#include <bit>
#include <map>
#include <string>
#include <vector>

#include "Ko/Controls.h"
#include "Ko/PropertyGrid.h"
#include "Ko/Variant.h"
#include "graphics_window_classes.h"
#include "kocore/error.h"
#include "standard_template.h"
#include "window_calls.h"

namespace Vu::Dialogs {
namespace {

using qm::platform::WindowResolver;

constexpr int kSelectUidStyleIndex = -16;   // GWL_STYLE
constexpr UINT kSelectUidMessageBoxOk = 0;  // MB_OK
constexpr int kAutoSize = -3;
constexpr WPARAM kSearchFlags = 39;  // display and cell texts, case ignored, containment
constexpr uint32_t kHeadingEditor = 1;
constexpr uint32_t kEntryEditor = 12;

// GroupOf returns an index into this table, so the names must stay in the order of its kOrder
// bits. The last name, at index 10, is for entries that match none of them.
const char* const kGroupNames[] = {"Images",      "Volumes",           "Documents",     "Waveforms",
                                   "Structured Reports", "Presentation States", "General Storage",
                                   "Print Classes", "Services",          "Transfer Syntaxes", "Other"};

// The category of an entry: the first kind bit of the table that it has.
int GroupOf(uint32_t kind)
{
    // The order decides where an entry with several bits goes. Kind 0x10100 matches 0x10000 first
    // and lands in group 0, "Images"; only without an earlier bit does 0x100 lead to group 6,
    // "General Storage".
    static const uint32_t kOrder[] = {0x10000, 0x200000, 0x100000, 0x20000, 0x80000,
                                      0x40000, 0x100,    0x400,    0x200,   0x80};
    for (int i = 0; i < static_cast<int>(std::size(kOrder)); ++i)
        if (kind & kOrder[i])
            return i;
    return 10;
}

const char* KindName(uint32_t bit)
{
    static const std::map<uint32_t, const char*> kNames = {
        {0x1, "Meta SOP Class"},       {0x2, "SOP Class"},          {0x4, "SOP Instance"},
        {0x80, "Transfer Syntax"},     {0x100, "Storage Class"},    {0x200, "Service Class"},
        {0x400, "Print Class"},        {0x10000, "Image Class"},    {0x20000, "Waveform Class"},
        {0x40000, "Presentation State"}, {0x80000, "SR Class"},     {0x100000, "Document Class"},
        {0x200000, "Volume Class"},    {0x400000, "RT Class"},      {0x800000, "Ophthalmic Class"},
        {0x2000000, "Palette"},
    };
    // The lookup is by exact value, so a combination of bits finds nothing and returns null, as
    // does a single bit that is not in the table.
    const auto found = kNames.find(bit);
    return found != kNames.end() ? found->second : nullptr;
}

std::string SelectUidWindowText(HWND window)
{
    const auto length = Ko::WindowSystemField(&WindowResolver::getTextLength);
    const auto get = Ko::WindowSystemField(&WindowResolver::getText);
    if (!length || !get || !window)
        return {};
    // The extra character holds the terminator, and the resize below removes whatever was not
    // filled.
    std::string text(static_cast<size_t>(std::max(0, length(window))) + 1, '\0');
    const int copied = get(window, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(std::max(0, copied)));
    return text;
}

void SelectUidPlace(HWND window, const RECT& place)
{
    if (!window)
        return;
    if (const auto move = Ko::WindowSystemField(&WindowResolver::moveWindow))
        move(window, place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
    // The controls come hidden in the template; placed, they are shown.
    if (const auto show = Ko::WindowSystemField(&WindowResolver::showWindow))
        show(window, SW_SHOW);
}

// Appends a row under the parent, where 0 stands for the top level, and returns the handle the
// grid gives it. Fill uses a heading's handle as the parent of its entries and takes 0 to mean
// that no row was made.
Ko::PropertyGridRow InsertRow(HWND grid, Ko::PropertyGridRow parent, uint32_t type, uint32_t editor,
                              const std::string& text, bool collapsed)
{
    // The item only points at this string, so it has to live until the insert message returns.
    Ko::String display(text);
    Ko::PGITEM item{};
    item.version = 1;
    item.mask = Ko::PGIF_TYPE | Ko::PGIF_EDITOR | Ko::PGIF_TEXT | (collapsed ? Ko::PGIF_STATE : 0);
    item.type = type;
    item.editor = editor;
    item.text = display.Get();
    // The mask names the expanded bit while the state itself stays 0, which asks for that bit to
    // be cleared. Without the collapsed flag, neither the state nor its mask bit is sent.
    item.stateMask = collapsed ? Ko::PGIS_EXPANDED : 0;
    return Vu::Window::Send(grid, Ko::PGM_INSERTROW, static_cast<WPARAM>(parent), reinterpret_cast<LPARAM>(&item));
}

void Message(HWND owner, const char* text)
{
    if (const auto box = Ko::WindowSystemField(&WindowResolver::messageBox))
        box(owner, text, nullptr, kSelectUidMessageBoxOk);
}

// Holds copies of the texts, so the entries can be sorted after the enumerator has moved past
// them.
struct UidEntry {
    std::string uid;
    std::string name;
    int group;
};

}  // namespace

HRESULT SelectDicomUidDialog::Reserved1(uint32_t)
{
    return S_OK;
}

HRESULT SelectDicomUidDialog::Reserved2(uint32_t)
{
    return S_OK;
}

HRESULT SelectDicomUidDialog::ExcludeUid(KoString* uid)
{
    // The length comes from the string object, not from a terminator. A null string or null data
    // is ignored and still reported as success.
    if (uid && uid->data)
        m_excluded.insert(std::string(uid->data, uid->length));
    return S_OK;
}

HRESULT SelectDicomUidDialog::GetSelectedUid(KoString** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    *out = nullptr;
    // Having no selection is not an error: the caller gets S_OK with a null string. Otherwise it
    // receives a duplicate, and the dialog keeps its own string.
    if (m_selected.Get())
        Ko_DuplicateString(m_selected.Get(), out);
    return S_OK;
}

bool SelectDicomUidDialog::Grouped() const
{
    // Headings make sense only for a choice of several kinds: 0x10100 has two bits and is grouped,
    // while 0x100 and 0 give a flat list.
    return std::popcount(kindMask) > 1;
}

void SelectDicomUidDialog::CreateTemplate(Ko::DialogTemplate& out, DWORD style, HWND owner)
{
    // The grid's class must be there before the template's controls are made.
    Vu::RegisterWindowClasses();
    CreateStandardTemplate(out, u"Select a UID", style, owner);
    out.AddControl(u"Static", u"Search", 0x46000000, 0, 0, 0, 0, 0, kLabelId);
    out.AddControl(u"Edit", nullptr, 0x46010000, 0x200, 0, 0, 0, 0, kEditId);
    out.AddControl(u"KoPropUIWnd", nullptr, 0x46000018, 0x200, 0, 0, 0, 0, kGridId);
}

Ko::MessageResult SelectDicomUidDialog::DialogProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SIZE) {
        Layout();
        return {true, 0};
    }
    return Ko::DialogHandle::DialogProc(message, wParam, lParam);
}

HWND SelectDicomUidDialog::Item(UINT id) const
{
    const auto get = Ko::WindowSystemField(&WindowResolver::getDlgItem);
    return get && window ? get(window, static_cast<int>(id)) : nullptr;
}

bool SelectDicomUidDialog::OnInitDialog()
{
    m_layout.Update(window);
    const HWND grid = Item(kGridId);
    Ko::String empty("");
    Ko::PGCOLUMN column{};
    column.version = 1;
    column.mask = Ko::PGCOLF_TEXT;
    column.text = empty.Get();
    // Column 1 is where Fill writes the UID and where OnOK reads it back, so it must exist before
    // Refresh triggers the first fill.
    Vu::Window::Send(grid, Ko::PGM_INSERTCOLUMN, 1, reinterpret_cast<LPARAM>(&column));
    for (WPARAM index : {WPARAM{0}, WPARAM{1}}) {
        Ko::PGCOLUMN width{};
        width.version = 1;
        width.mask = Ko::PGCOLF_AUTOSIZE;
        width.width = kAutoSize;
        Vu::Window::Send(grid, Ko::PGM_SETCOLUMN, index, reinterpret_cast<LPARAM>(&width));
    }
    Refresh();
    Layout();
    return true;
}

void SelectDicomUidDialog::Refresh()
{
    std::string title;
    // Mask 0x300 is grouped and shares no bit with the constant, giving "Select a SOP Class";
    // 0x180 shares 0x80 and gives "Select a UID". The single bit 0x100 gives "Select a Storage
    // Class", and a mask of 0 or an unnamed bit falls through to the last title.
    if (Grouped()) {
        title = (kindMask & 0x020000FC) ? "Select a UID" : "Select a SOP Class";
    } else if (const char* name = kindMask ? KindName(kindMask) : nullptr) {
        title = std::string("Select a ") + name;
    } else {
        title = "Select A UID";
    }
    Vu::Window::Send(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(title.c_str()));
    // The edit answers its new text with EN_CHANGE, which searches; an edit
    // that already held the text may not, and the list is filled anyway.
    const int before = m_searches;
    Vu::Window::Send(Item(kEditId), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(m_search.c_str()));
    if (m_searches == before)
        Search();
}

void SelectDicomUidDialog::Search()
{
    // Refresh compares this counter before and after setting the edit's text, to learn whether the
    // change notification has already run a search.
    ++m_searches;
    m_search = SelectUidWindowText(Item(kEditId));
    Ko::String text(m_search);
    // The old enumerator is dropped first. If the new request yields none, m_uids stays null and
    // Fill just empties the grid.
    m_uids = nullptr;
    Ko_EnumDicomUidEx(m_search.empty() ? nullptr : text.Get(), kindMask, secondMask, m_uids.ReleaseAndGetAddressOf());
    Fill();
    const HWND grid = Item(kGridId);
    if (m_search.empty() || !grid)
        return;
    // Besides narrowing the entries, a search text also selects the first matching row and scrolls
    // to it, so OK can be pressed at once. A search that was begun must reach PGM_ENDSEARCH below
    // whether or not a row was found.
    const LRESULT search = Vu::Window::Send(grid, Ko::PGM_BEGINSEARCH, kSearchFlags, reinterpret_cast<LPARAM>(text.Get()));
    if (!search)
        return;
    Ko::PGSEARCHRESULT found{};
    if (Vu::Window::Send(grid, Ko::PGM_SEARCHNEXT, reinterpret_cast<WPARAM>(&found), search) && found.row) {
        Ko::PGITEM item{};
        item.version = 1;
        item.mask = Ko::PGIF_STATE;
        item.state = Ko::PGIS_SELECTED;
        // The mask limits the change to the selected bit and leaves the row's other state bits
        // alone.
        item.stateMask = Ko::PGIS_SELECTED;
        Vu::Window::Send(grid, Ko::PGM_SETITEM, static_cast<WPARAM>(found.row), reinterpret_cast<LPARAM>(&item));
        Vu::Window::Send(grid, Ko::PGM_ENSUREVISIBLE, static_cast<WPARAM>(found.row));
    }
    Vu::Window::Send(grid, Ko::PGM_ENDSEARCH, 0, search);
}

void SelectDicomUidDialog::Fill()
{
    const HWND grid = Item(kGridId);
    if (!grid)
        return;
    // Clearing comes before the null check, so old rows do not survive a search that produced no
    // enumerator.
    Vu::Window::Send(grid, Ko::PGM_CLEAR, 0, 0);
    if (!m_uids.Get())
        return;
    const bool grouped = Grouped();
    std::vector<UidEntry> entries;
    // The enumerator is kept in a member and may have been walked already, so each fill starts it
    // from the beginning.
    m_uids->Reset();
    while (m_uids->MoveNext() == S_OK) {
        Ko::Dicom::UidInfo info{};
        // The null test must precede the exclusion lookup, because the lookup builds a std::string
        // from the pointer.
        if (FAILED(m_uids->GetCurrent(&info)) || !info.uid || m_excluded.count(info.uid))
            continue;
        // Without grouping, every entry gets group 0, which makes the sort below one by name
        // alone.
        entries.push_back({info.uid, info.name ? info.name : "", grouped ? GroupOf(info.kind) : 0});
    }
    // Groups by index, names bytewise within a group.
    std::sort(entries.begin(), entries.end(), [](const UidEntry& a, const UidEntry& b) {
        return a.group != b.group ? a.group < b.group : a.name < b.name;
    });
    Ko::PropertyGridRow heading = 0;
    // No group has index -1, so the first entry opens a heading. The entries are sorted by group,
    // so a change of group means a new heading: groups 0, 0, 6 give headings before the first and
    // third entries.
    int headingGroup = -1;
    for (const UidEntry& entry : entries) {
        if (grouped && entry.group != headingGroup) {
            headingGroup = entry.group;
            heading = InsertRow(grid, 0, Ko::VariantTypeProps, kHeadingEditor, kGroupNames[entry.group], true);
        }
        // An entry without a name shows its UID in the first column too, so its row is not blank.
        const Ko::PropertyGridRow row = InsertRow(grid, grouped ? heading : 0, Ko::VariantTypeString, kEntryEditor,
                                                  entry.name.empty() ? entry.uid : entry.name, false);
        if (!row)
            continue;
        Ko::PGCELL cell{};
        cell.version = 1;
        cell.mask = Ko::PGCF_VALUE;
        cell.column = 1;
        cell.value = Ko::Variant(entry.uid.c_str());
        Vu::Window::Send(grid, Ko::PGM_SETCELL, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
    }
    Vu::Window::Send(grid, Ko::PGM_SETCOLUMNWIDTH, static_cast<WPARAM>(-1), kAutoSize);
}

bool SelectDicomUidDialog::OnOK()
{
    const HWND grid = Item(kGridId);
    const Ko::PropertyGridRow row = grid ? Vu::Window::Send(grid, Ko::PGM_GETSELECTION) : 0;
    Ko::PGITEM item{};
    item.version = 1;
    item.mask = Ko::PGIF_PARENT;
    // In a grouped grid a row with parent 0 is a heading and has no UID to return. In a flat grid
    // all entries have parent 0, so the test applies only when grouped. The item must be fetched
    // before its parent is looked at, which the order of the conditions ensures.
    if (!row || (Grouped() && (!Vu::Window::Send(grid, Ko::PGM_GETITEM, static_cast<WPARAM>(row),
                                                 reinterpret_cast<LPARAM>(&item)) ||
                               item.parent == 0))) {
        Message(window, "Please select a UID");
        return false;
    }
    Ko::PGCELL cell{};
    cell.version = 1;
    cell.mask = Ko::PGCF_VALUE;
    cell.column = 1;
    std::string uid;
    if (!Vu::Window::Send(grid, Ko::PGM_GETCELL, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell)) ||
        !cell.value.TryGetString(uid)) {
        Message(window, "Please select a UID");
        return false;
    }
    // The selection is replaced only here, after all checks have passed; a refused OK leaves the
    // previous one in place.
    m_selected = Ko::String(uid);
    return true;
}

void SelectDicomUidDialog::OnCommand(UINT id, UINT code, HWND)
{
    if (id == kEditId && code == EN_CHANGE)
        Search();
}

Ko::MessageResult SelectDicomUidDialog::OnNotify(NMHDR* header)
{
    if (!header || header->code != Ko::Dialogs::PageNotificationCode)
        return {};
    // The title, search and grid are all redone, so changed masks or exclusions show up when the
    // page is activated again.
    Refresh();
    return {true, 0};
}

void SelectDicomUidDialog::Layout()
{
    if (!window)
        return;
    const Ko::DialogLayout& l = m_layout;
    RECT content = Vu::Window::ClientRect(window);
    if (!(Vu::Window::Long(window, kSelectUidStyleIndex) & WS_CHILD)) {
        RECT r{content.left + l.Margin.cx, content.top + l.Margin.cy, content.right - l.Margin.cx,
               content.bottom - l.Margin.cy};
        const int top = r.bottom - l.ButtonSize.cy;
        SelectUidPlace(Item(IDOK), {r.right - 2 * l.ButtonSize.cx - l.ControlGap.cx, top,
                           r.right - l.ButtonSize.cx - l.ControlGap.cx, r.bottom});
        SelectUidPlace(Item(IDCANCEL), {r.right - l.ButtonSize.cx, top, r.right, r.bottom});
        content = {r.left, r.top, r.right, top - l.Margin.cy};
    }
    const HWND label = Item(kLabelId);
    // The width is in the low 32 bits of the returned size. With a missing label it is 0, and the
    // edit moves to the left by that much.
    const int labelWidth = label ? static_cast<int>(Ko_GetIdealWindowSize(label, nullptr, 0) & 0xFFFFFFFFu) : 0;
    SelectUidPlace(label, {content.left, content.top + 3, content.left + labelWidth, content.top + 3 + l.CheckBoxHeight.cy});
    // The edit takes what the label leaves of the line: with the content starting at 10, a label
    // 40 wide and a gap of 6, it begins at 56 and runs to the right edge.
    SelectUidPlace(Item(kEditId), {content.left + labelWidth + l.LabelGap.cx, content.top, content.right,
                          content.top + l.ControlHeight.cy});
    SelectUidPlace(Item(kGridId), {content.left, content.top + l.ControlHeight.cy + l.ControlGap.cy, content.right,
                          content.bottom});
}

}  // namespace Vu::Dialogs
