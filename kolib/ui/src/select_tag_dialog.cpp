/*
 * Shows the tags that match a typed filter in a two-column list and keeps the chosen ones for the
 * caller. ExcludeTag and SetSingleSelection belong before the dialog is shown: CreateTemplate
 * builds the selection mode into the list, and exclusions take effect when Fill next runs. A
 * change in the edit goes through OnCommand, which stores the text in m_filter and refills the
 * list. OnOK copies the selected rows into m_selected, and GetSelectedCount and GetSelectedTags
 * read from there once the dialog has been confirmed.
 */
#include "select_tag_dialog.h"

#include <QtCore/QString>

#include <algorithm>
#include <cstdio>

#include "Ko/ClientString.h"
#include "Ko/DicomDictionary.h"
#include "kocore/error.h"
#include "platform/common_control_messages.h"
#include "standard_template.h"
#include "window_calls.h"

namespace Vu::Dialogs {
namespace {

using qm::platform::WindowResolver;

constexpr int kColumnMinWidth = 250;
constexpr int kSelectTagStyleIndex = -16;  // GWL_STYLE
constexpr UINT kSelectTagMessageBoxOk = 0;  // MB_OK

std::string SelectTagWindowText(HWND window)
{
    const auto length = Ko::WindowSystemField(&WindowResolver::getTextLength);
    const auto get = Ko::WindowSystemField(&WindowResolver::getText);
    if (!length || !get || !window)
        return {};
    // One character more than the reported length leaves room for the terminator: "0010" has
    // length 4, so the buffer holds 5. Afterwards the string is cut to the count actually copied,
    // and a negative count gives an empty string.
    std::string text(static_cast<size_t>(std::max(0, length(window))) + 1, '\0');
    const int copied = get(window, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(std::max(0, copied)));
    return text;
}

void SelectTagPlace(HWND window, const RECT& place)
{
    if (!window)
        return;
    if (const auto move = Ko::WindowSystemField(&WindowResolver::moveWindow))
        move(window, place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
    // The controls come hidden in the template; placed, they are shown.
    if (const auto show = Ko::WindowSystemField(&WindowResolver::showWindow))
        show(window, SW_SHOW);
}

void SelectTagInsertColumn(HWND list, int index, const char16_t* heading)
{
    // LVCOLUMNW takes a non-const pointer, so the heading is copied into a buffer that lives until
    // the message has been answered.
    std::u16string text(heading);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_MINWIDTH;
    column.pszText = text.data();
    column.cxMin = kColumnMinWidth;
    Vu::Window::Send(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
}

void AppendRow(HWND list, int row, const Ko::Dicom::TagInfo& entry)
{
    std::u16string name = QString::fromUtf8(entry.name ? entry.name : "").toStdU16String();
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = row;
    item.pszText = name.data();
    // The row carries its tag as item data, so OnOK can read the number back without parsing the
    // displayed text.
    item.lParam = static_cast<LPARAM>(entry.tag);
    // The second column is written at the index the list reports, not at the requested row; a
    // negative index means there is no row to write to.
    const LRESULT at = Vu::Window::Send(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    if (at < 0)
        return;
    char number[16];
    // Tag 0x00100020 becomes "(0010,0020)": the upper 16 bits are the group, the lower 16 the
    // element. That is 11 characters plus the terminator, which fits the 16 bytes.
    std::snprintf(number, sizeof number, "(%04X,%04X)", entry.tag >> 16, entry.tag & 0xFFFF);
    std::u16string tag = QString::fromLatin1(number).toStdU16String();
    LVITEMW sub{};
    sub.iSubItem = 1;
    sub.pszText = tag.data();
    Vu::Window::Send(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&sub));
}

}  // namespace

HRESULT SelectDicomTagDialog::SetSingleSelection(BOOL single)
{
    m_single = single != FALSE;
    return S_OK;
}

HRESULT SelectDicomTagDialog::ExcludeTag(uint32_t tag)
{
    m_excluded.insert(tag);
    return S_OK;
}

UINT SelectDicomTagDialog::GetSelectedCount()
{
    return static_cast<UINT>(m_selected.size());
}

HRESULT SelectDicomTagDialog::GetSelectedTags(uint32_t* tags, UINT capacity)
{
    if (!tags || capacity == 0)
        return Vu::SetError(E_INVALIDARG);
    // Copies no more than the caller has room for: with three tags selected and a capacity of 2,
    // the first two are written. With fewer tags than capacity, the remaining elements are left as
    // they were.
    std::copy_n(m_selected.begin(), std::min<size_t>(capacity, m_selected.size()), tags);
    return S_OK;
}

void SelectDicomTagDialog::CreateTemplate(Ko::DialogTemplate& out, DWORD style, HWND owner)
{
    CreateStandardTemplate(out, u"Select a Tag", style, owner);
    out.AddControl(u"Static", u"Name", 0x46000000, 0, 0, 0, 0, 0, kLabelId);
    out.AddControl(u"Edit", nullptr, 0x46010080, 0x200, 0, 0, 0, 0, kEditId);
    // The list's selection mode is fixed when it is made.
    out.AddControl(u"SysListView32", nullptr, 0x46814809 | (m_single ? LVS_SINGLESEL : 0), 0, 0, 0, 0, 0, kListId);
}

Ko::MessageResult SelectDicomTagDialog::DialogProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SIZE) {
        Layout();
        return {true, 0};
    }
    return Ko::DialogHandle::DialogProc(message, wParam, lParam);
}

HWND SelectDicomTagDialog::Item(UINT id) const
{
    const auto get = Ko::WindowSystemField(&WindowResolver::getDlgItem);
    return get && window ? get(window, static_cast<int>(id)) : nullptr;
}

bool SelectDicomTagDialog::OnInitDialog()
{
    // Layout works from these metrics, so they are read for this window first.
    m_layout.Update(window);
    const HWND list = Item(kListId);
    Vu::Window::Send(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_DOUBLEBUFFER | LVS_EX_FULLROWSELECT);
    // Both columns have to exist before Fill, because AppendRow writes the tag text into subitem
    // 1.
    SelectTagInsertColumn(list, 0, u"Name");
    SelectTagInsertColumn(list, 1, u"UID");
    m_selected.clear();
    Fill();
    Layout();
    return true;
}

void SelectDicomTagDialog::Fill()
{
    const HWND list = Item(kListId);
    // The list is emptied before the enumerator is requested, so a failed request leaves an empty
    // list and not the rows of the previous filter.
    Vu::Window::Send(list, LVM_DELETEALLITEMS);
    Ko::String filter(m_filter.c_str());
    Ko::Handle<Ko::Dicom::IEnumTag> tags;
    if (FAILED(Ko_EnumDicomTagEx(filter.Get(), tags.ReleaseAndGetAddressOf())) || !tags.Get())
        return;
    // Redrawing is switched off only after the early return above, so that return cannot leave the
    // list frozen.
    Vu::Window::Send(list, WM_SETREDRAW, FALSE);
    int row = 0;
    while (tags->MoveNext() == S_OK) {
        Ko::Dicom::TagInfo entry{};
        if (FAILED(tags->GetCurrent(&entry)) || m_excluded.count(entry.tag))
            continue;
        // The row number advances only for appended entries, so a skipped entry leaves no gap in
        // the numbering.
        AppendRow(list, row++, entry);
    }
    // The widths are fitted after the rows are in, since autosizing measures the texts present.
    Vu::Window::Send(list, LVM_SETCOLUMNWIDTH, 0, static_cast<LPARAM>(LVSCW_AUTOSIZE));
    Vu::Window::Send(list, LVM_SETCOLUMNWIDTH, 1, static_cast<LPARAM>(LVSCW_AUTOSIZE));
    Vu::Window::Send(list, LVM_ENSUREVISIBLE, 0, FALSE);
    Vu::Window::Send(list, WM_SETREDRAW, TRUE);
}

bool SelectDicomTagDialog::OnOK()
{
    // Starting from empty keeps an earlier attempt from adding its tags to this one.
    m_selected.clear();
    const HWND list = Item(kListId);
    // The search begins after the given index, so -1 includes row 0. With rows 2 and 5 selected
    // the calls return 2, 5 and then -1, which ends the loop.
    for (LRESULT row = Vu::Window::Send(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED); row >= 0;
         row = Vu::Window::Send(list, LVM_GETNEXTITEM, static_cast<WPARAM>(row), LVNI_SELECTED)) {
        LVITEMW item{};
        item.mask = LVIF_PARAM;
        item.iItem = static_cast<int>(row);
        const bool read = Vu::Window::Send(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) != 0;
        m_selected.push_back(read ? static_cast<uint32_t>(item.lParam) : 0);
    }
    if (!m_selected.empty())
        return true;
    if (const auto box = Ko::WindowSystemField(&WindowResolver::messageBox))
        box(window, "Please select a UID.", nullptr, kSelectTagMessageBoxOk);
    return false;
}

void SelectDicomTagDialog::OnCommand(UINT id, UINT code, HWND)
{
    if (id != kEditId || code != EN_CHANGE)
        return;
    m_filter = SelectTagWindowText(Item(kEditId));
    Fill();
}

Ko::MessageResult SelectDicomTagDialog::OnNotify(NMHDR* header)
{
    if (!header || header->code != Ko::Dialogs::PageNotificationCode)
        return {};
    m_selected.clear();
    Fill();
    return {true, 0};
}

void SelectDicomTagDialog::Layout()
{
    if (!window)
        return;
    const Ko::DialogLayout& l = m_layout;
    RECT content = Vu::Window::ClientRect(window);
    // Only a top-level window places its own buttons; a child gives its whole client area to the
    // label, edit and list. With r.right 400, buttons 80 wide and a gap of 8, Cancel spans 320 to
    // 400 and OK 232 to 312.
    if (!(Vu::Window::Long(window, kSelectTagStyleIndex) & WS_CHILD)) {
        RECT r{content.left + l.Margin.cx, content.top + l.Margin.cy, content.right - l.Margin.cx,
               content.bottom - l.Margin.cy};
        const int top = r.bottom - l.ButtonSize.cy;
        SelectTagPlace(Item(IDOK), {r.right - 2 * l.ButtonSize.cx - l.ControlGap.cx, top,
                           r.right - l.ButtonSize.cx - l.ControlGap.cx, r.bottom});
        SelectTagPlace(Item(IDCANCEL), {r.right - l.ButtonSize.cx, top, r.right, r.bottom});
        content = {r.left, r.top, r.right, top - l.Margin.cy};
    }
    const RECT label{content.left, content.top, content.right, content.top + l.CheckBoxHeight.cy};
    SelectTagPlace(Item(kLabelId), label);
    const RECT edit{content.left, label.bottom + l.LabelGap.cy, content.right,
                    label.bottom + l.LabelGap.cy + l.ControlHeight.cy};
    SelectTagPlace(Item(kEditId), edit);
    SelectTagPlace(Item(kListId), {content.left, edit.bottom + l.LabelGap.cy, content.right, content.bottom});
}

}  // namespace Vu::Dialogs
