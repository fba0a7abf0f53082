#include "controls/two_string_combo_box.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/ui/dc.h"
#include "platform/ui/gdi_sys_colors.h"
#include "utility_ui/font_sizes.h"
#include "utility/random_values.h"
#include "utility/string_functions_classify.h"
#include "utility_ui/text_measure.h"

namespace {

constexpr int kSideMargin = 5;
constexpr size_t kMeasureTextLimit = 1023;

bool IsRecordData(ULONG_PTR data)
{
    return data != 0 && data != static_cast<ULONG_PTR>(-1);
}

void CopyField(char* field, size_t size, const char* text)
{
    const char* from = text ? text : "";
    qm::platform::ui::CopyTextToBuffer(from, std::strlen(from), field, size);
}

// The two strings of a measuring text.
void SplitAtLineFeed(const char* text, std::string& first, std::string& second)
{
    const std::string all = text ? text : "";
    const size_t feed = all.find('\n');
    first = all.substr(0, feed);
    second = feed == std::string::npos ? std::string() : all.substr(feed + 1);
}

int Sign(int value)
{
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

}  // namespace

UINT OCTRLPRandomInRange(UINT low, UINT high)
{
    return OSPRandomInteger(low, high);
}

COCTRLP2StringComboBox::COCTRLP2StringComboBox() = default;

COCTRLP2StringComboBox::~COCTRLP2StringComboBox()
{
    // The records go through DeleteItem while this class is still whole.
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL COCTRLP2StringComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CComboBox::Create((style & ~CBS_OWNERDRAWFIXED) | CBS_OWNERDRAWVARIABLE, rect, parent, id);
}

BOOL COCTRLP2StringComboBox::CreateInPlaceOf(const CREATESTRUCT& cs)
{
    return Create(static_cast<DWORD>(cs.style), CRect(cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy),
                  CWnd::FromHandle(cs.hwndParent), static_cast<UINT>(reinterpret_cast<uintptr_t>(cs.hMenu)));
}

BOOL COCTRLP2StringComboBox::DestroyWindow()
{
    firstFont.reset();
    secondFont.reset();
    return CComboBox::DestroyWindow();
}

void COCTRLP2StringComboBox::BuildFonts()
{
    if (!firstFont) {
        LOGFONT description{};
        description.lfHeight = -10;
        description.lfWeight = 800;
        description.lfQuality = CLEARTYPE_QUALITY;
        std::strncpy(description.lfFaceName, "MS Shell Dlg", sizeof(description.lfFaceName) - 1);
        auto font = std::make_unique<CFont>();
        if (font->CreateFontIndirect(&description))
            firstFont = std::move(font);
    }
    if (!secondFont) {
        LOGFONT description{};
        description.lfWidth = 100;  // 10 points
        OSPFontPointsToHeightForDisplay(description);
        description.lfWeight = 400;
        description.lfQuality = CLEARTYPE_QUALITY;
        std::strncpy(description.lfFaceName, "MS Shell Dlg", sizeof(description.lfFaceName) - 1);
        auto font = std::make_unique<CFont>();
        if (font->CreateFontIndirect(&description))
            secondFont = std::move(font);
    }
}

tagOCTRLP2StringItem* COCTRLP2StringComboBox::RecordOf(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    const ULONG_PTR data = GetItemData(index);
    return IsRecordData(data) ? reinterpret_cast<tagOCTRLP2StringItem*>(data) : nullptr;
}

void COCTRLP2StringComboBox::InvalidateIfLive(BOOL erase)
{
    if (GetSafeHwnd())
        Invalidate(erase);
}

int COCTRLP2StringComboBox::AddItem(LPCTSTR firstText, LPCTSTR secondText)
{
    const int index = AddString(firstText ? firstText : "");
    if (index < 0)
        return -1;
    auto record = std::make_unique<tagOCTRLP2StringItem>();
    std::memset(record.get(), 0, sizeof(tagOCTRLP2StringItem));
    CopyField(record->firstText, sizeof record->firstText, firstText);
    CopyField(record->secondText, sizeof record->secondText, secondText);
    if (SetItemData(index, reinterpret_cast<DWORD_PTR>(record.get())) == CB_ERR)
        return -1;
    record.release();  // the list owns it now; DeleteItem frees it
    ComputeColumnWidth();
    UpdateItemHeight(index);
    return index;
}

int COCTRLP2StringComboBox::AddItemText(LPCTSTR text)
{
    std::string first, second;
    SplitAtLineFeed(text, first, second);
    return AddItem(first.c_str(), second.c_str());
}

void COCTRLP2StringComboBox::ResetContent()
{
    CComboBox::ResetContent();
}

int COCTRLP2StringComboBox::FindString(int start, LPCTSTR text) const
{
    const int count = GetCount();
    if (start < 0 || start >= count)
        start = 0;
    for (int i = start; i < count; ++i)
        if (const tagOCTRLP2StringItem* record = RecordOf(i);
            record && std::strcmp(record->firstText, text ? text : "") == 0)
            return i;
    return -1;
}

int COCTRLP2StringComboBox::SelectString(int start, LPCTSTR text)
{
    const int index = FindString(start, text);
    if (index < 0)
        return -1;
    SetCurSel(index);
    if (GetStyle() & 0x2)
        if (const tagOCTRLP2StringItem* record = RecordOf(index))
            SetWindowText(record->firstText);
    return index;
}

int COCTRLP2StringComboBox::SetItemData64(int index, DWORD low, DWORD high)
{
    if (index < 0 || index >= GetCount())
        return CB_ERR;
    if (tagOCTRLP2StringItem* record = RecordOf(index))
        record->value = (static_cast<uint64_t>(high) << 32) | low;
    return index;
}

uint64_t COCTRLP2StringComboBox::GetItemData64(int index) const
{
    if (index < 0 || index >= GetCount())
        return kNoValue;
    const tagOCTRLP2StringItem* record = RecordOf(index);
    return record ? record->value : 0;
}

uint64_t COCTRLP2StringComboBox::GetSelectedItemData64(DWORD defaultLow, DWORD defaultHigh) const
{
    const uint64_t fallback = (static_cast<uint64_t>(defaultHigh) << 32) | defaultLow;
    const int selected = GetCurSel();
    if (selected < 0)
        return fallback;
    const uint64_t value = GetItemData64(selected);
    return value == kNoValue ? fallback : value;
}

void COCTRLP2StringComboBox::SelectItemData64(DWORD low, DWORD high)
{
    const uint64_t wanted = (static_cast<uint64_t>(high) << 32) | low;
    for (int i = 0; i < GetCount(); ++i)
        if (const tagOCTRLP2StringItem* record = RecordOf(i); record && record->value == wanted) {
            SetCurSel(i);
            return;
        }
    SetCurSel(0);
}

int COCTRLP2StringComboBox::GetItemText(int index, CString& text) const
{
    const tagOCTRLP2StringItem* record = RecordOf(index);
    if (!record) {
        text.Empty();
        return -1;
    }
    text = record->firstText;
    return index;
}

CString COCTRLP2StringComboBox::GetSelectedText() const
{
    CString text;
    GetItemText(GetCurSel(), text);
    return text;
}

bool COCTRLP2StringComboBox::IsSelectedText(LPCTSTR text) const
{
    const CString selected = GetSelectedText();
    if (OSPIsEmptyText(text) && selected.IsEmpty())
        return true;
    return text && selected == CString(text);
}

void COCTRLP2StringComboBox::SetWordWrap(BOOL on)
{
    wordWrap = on;
    InvalidateIfLive(FALSE);
}

void COCTRLP2StringComboBox::SetStacked(BOOL on)
{
    stacked = on;
    InvalidateIfLive(FALSE);
}

void COCTRLP2StringComboBox::SetSingleColumn(BOOL on)
{
    firstColumn = !on;
    InvalidateIfLive(FALSE);
}

void COCTRLP2StringComboBox::SetFirstColor(COLORREF colour)
{
    firstColor = colour;
    InvalidateIfLive(TRUE);
}

void COCTRLP2StringComboBox::SetSecondColor(COLORREF colour)
{
    secondColor = colour;
    InvalidateIfLive(TRUE);
}

void COCTRLP2StringComboBox::FreezeColumnWidth(BOOL on)
{
    frozenWidth = on;
    if (!on) {
        ComputeColumnWidth();
        InvalidateIfLive(TRUE);
    }
}

void COCTRLP2StringComboBox::ComputeColumnWidth()
{
    if (frozenWidth || !GetSafeHwnd())
        return;
    BuildFonts();
    CDC dc;
    if (!dc.CreateCompatibleDC(nullptr))
        return;
    int widest = 0;
    for (int i = 0; i < GetCount(); ++i)
        if (const tagOCTRLP2StringItem* record = RecordOf(i))
            widest = std::max(widest, OSPGetTextWidth(&dc, firstFont.get(), record->firstText));
    CRect client;
    GetClientRect(&client);
    client.DeflateRect(kSideMargin, 0);
    firstColumnWidth = std::min(widest + 10, client.Width() / 2);
}

void COCTRLP2StringComboBox::UpdateItemHeight(int index)
{
    const tagOCTRLP2StringItem* record = RecordOf(index);
    if (!record)
        return;
    std::string text = std::string(record->firstText) + "\n" + record->secondText;
    if (text.size() > kMeasureTextLimit)
        text.resize(kMeasureTextLimit);
    MEASUREITEMSTRUCT item{};
    item.CtlType = ODT_COMBOBOX;
    item.CtlID = static_cast<UINT>(GetDlgCtrlID());
    item.itemID = static_cast<UINT>(index);
    item.itemData = reinterpret_cast<ULONG_PTR>(text.c_str());
    MeasureItem(&item);
    if (item.itemHeight > 0)
        SetItemHeight(index, item.itemHeight);
}

void COCTRLP2StringComboBox::MeasureItem(LPMEASUREITEMSTRUCT item)
{
    if (!item || !IsRecordData(item->itemData) || !GetSafeHwnd())
        return;
    std::string first, second;
    SplitAtLineFeed(reinterpret_cast<const char*>(item->itemData), first, second);
    BuildFonts();
    CDC dc;
    if (!dc.CreateCompatibleDC(nullptr))
        return;
    CRect client;
    GetClientRect(&client);
    CRect rect = client;
    rect.DeflateRect(kSideMargin, 0);
    CFont* old = dc.GetCurrentFont();
    if (stacked) {
        CRect one = rect, two = rect;
        two.left += kSideMargin;
        dc.SelectObject(firstFont.get());
        dc.DrawText(first.c_str(), -1, &one, DT_CALCRECT | DT_WORDBREAK);
        dc.SelectObject(secondFont.get());
        dc.DrawText(second.c_str(), -1, &two, DT_CALCRECT | DT_WORDBREAK);
        item->itemWidth = static_cast<UINT>(rect.Width());
        item->itemHeight = static_cast<UINT>(stackedSpacing + one.Height() + two.Height() + 2);
    } else {
        const int column = client.left + firstColumnWidth;
        CRect one(rect.left, rect.top, firstColumn ? column : rect.right, rect.bottom);
        CRect two(firstColumn ? column : rect.left, rect.top, rect.right, rect.bottom);
        const UINT flags = DT_CALCRECT | (wordWrap ? DT_WORDBREAK : DT_SINGLELINE | DT_NOCLIP);
        dc.SelectObject(firstFont.get());
        dc.DrawText(first.c_str(), -1, &one, flags);
        dc.SelectObject(secondFont.get());
        dc.DrawText(second.c_str(), -1, &two, flags);
        item->itemWidth = static_cast<UINT>(one.Width() + two.Width());
        item->itemHeight = static_cast<UINT>(std::max(one.Height(), two.Height()));
    }
    if (old)
        dc.SelectObject(old);
}

void COCTRLP2StringComboBox::DrawItem(LPDRAWITEMSTRUCT item)
{
    if (!item || !IsRecordData(item->itemData))
        return;
    CDC* dc = CDC::FromHandle(item->hDC);
    if (!dc)
        return;
    const auto* record = reinterpret_cast<const tagOCTRLP2StringItem*>(item->itemData);
    BuildFonts();
    const COLORREF oldText = dc->GetTextColor();
    const COLORREF oldBack = dc->GetBkColor();
    CFont* oldFont = dc->GetCurrentFont();
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    CRect area(item->rcItem);
    if (selected) {
        dc->SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
        dc->FillSolidRect(&area, GetSysColor(COLOR_HIGHLIGHT));
    } else {
        dc->SetTextColor(firstColor);
        dc->FillSolidRect(&area, oldBack);
    }
    dc->SetBkMode(TRANSPARENT);
    CRect rect = area;
    rect.DeflateRect(kSideMargin, 0);
    const COLORREF secondInk = selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : secondColor;
    if (!stacked) {
        const UINT flags = wordWrap ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
        const int column = rect.left + firstColumnWidth;
        CRect one(rect.left, rect.top, firstColumn ? column : rect.right, rect.bottom);
        CRect two(firstColumn ? column : rect.left, rect.top, rect.right, rect.bottom);
        dc->SelectObject(firstFont.get());
        dc->DrawText(record->firstText, -1, &one, flags);
        dc->SelectObject(secondFont.get());
        dc->SetTextColor(secondInk);
        dc->DrawText(record->secondText, -1, &two, flags | DT_RIGHT);
    } else if (item->itemState & ODS_COMBOBOXEDIT) {
        dc->SelectObject(firstFont.get());
        dc->DrawText(record->firstText, -1, &rect, DT_SINGLELINE | DT_VCENTER);
    } else {
        dc->SelectObject(firstFont.get());
        CRect one = rect;
        const int height = dc->DrawText(record->firstText, -1, &one, DT_WORDBREAK);
        CRect two = rect;
        two.left += kSideMargin;
        two.top += height + 2;
        dc->SelectObject(secondFont.get());
        dc->SetTextColor(secondInk);
        dc->DrawText(record->secondText, -1, &two, DT_WORDBREAK);
    }
    dc->SetTextColor(oldText);
    dc->SetBkColor(oldBack);
    if (oldFont)
        dc->SelectObject(oldFont);
}

int COCTRLP2StringComboBox::CompareItem(LPCOMPAREITEMSTRUCT item)
{
    if (!item)
        return 0;
    const auto* second = IsRecordData(item->itemData2) ? reinterpret_cast<const tagOCTRLP2StringItem*>(item->itemData2)
                                                        : nullptr;
    // An item being added is still its first text.
    if (item->itemID1 == static_cast<UINT>(-1)) {
        const char* text = item->itemData1 ? reinterpret_cast<const char*>(item->itemData1) : "";
        return Sign(std::strcmp(text, second ? second->firstText : ""));
    }
    const auto* first = IsRecordData(item->itemData1) ? reinterpret_cast<const tagOCTRLP2StringItem*>(item->itemData1)
                                                       : nullptr;
    if (!first || !second)
        return first ? 1 : second ? -1 : 0;
    const int order = std::strcmp(first->firstText, second->firstText);
    return Sign(order != 0 ? order : std::strcmp(first->secondText, second->secondText));
}

void COCTRLP2StringComboBox::DeleteItem(LPDELETEITEMSTRUCT item)
{
    if (item && IsRecordData(item->itemData))
        delete reinterpret_cast<tagOCTRLP2StringItem*>(item->itemData);
    CComboBox::DeleteItem(item);
}
