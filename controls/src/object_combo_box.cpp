#include "controls/object_combo_box.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

bool IsEntryData(ULONG_PTR data)
{
    return data != 0 && data != static_cast<ULONG_PTR>(-1);
}

// Typed characters go to the control's type-ahead, not to the Qt box's own
// search by item text (the texts are the entries' addresses).
class TypeAheadFilter : public QObject {
public:
    TypeAheadFilter(CWnd* control, QObject* parent) : QObject(parent), m_control(control) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.size() != 1 || !(text[0].isPrint() || text[0] == QChar(8)) || !m_control->GetSafeHwnd())
            return false;
        m_control->SendMessage(WM_CHAR, text[0].unicode(), 1);
        return true;
    }

private:
    CWnd* m_control;
};

}  // namespace

COCTRLPComboBox::COCTRLPComboBox()
{
    MapMessage(kMouseEnter, [this](WPARAM, LPARAM) -> LRESULT {
        Invalidate(FALSE);
        return 0;
    });
}

COCTRLPComboBox::~COCTRLPComboBox()
{
    // The entries go through DeleteItem while this class is still whole.
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL COCTRLPComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (!CComboBox::Create((style & ~CBS_OWNERDRAWFIXED) | CBS_OWNERDRAWVARIABLE, rect, parent, id))
        return FALSE;
    GetWidget()->installEventFilter(new TypeAheadFilter(this, GetWidget()));
    return TRUE;
}

BOOL COCTRLPComboBox::CreateInPlaceOf(const CREATESTRUCT& cs)
{
    return Create(static_cast<DWORD>(cs.style), CRect(cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy),
                  CWnd::FromHandle(cs.hwndParent), static_cast<UINT>(reinterpret_cast<uintptr_t>(cs.hMenu)));
}

BOOL COCTRLPComboBox::DestroyWindow()
{
    typeAheadTimer.Stop();
    return CComboBox::DestroyWindow();
}

int COCTRLPComboBox::AddEntry(COCTRLPComboBoxEntryBase* entry)
{
    if (!entry)
        return CB_ERR;
    char address[2 * sizeof(void*) + 1];
    std::snprintf(address, sizeof address, "%lX", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(entry)));
    const int index = AddString(address);
    if (index < 0 || SetItemData(index, reinterpret_cast<DWORD_PTR>(entry)) == CB_ERR) {
        if (index >= 0)
            CComboBox::DeleteString(static_cast<UINT>(index));  // its data is not the entry yet
        delete entry;
        return CB_ERR;
    }
    return index;
}

COCTRLPComboBoxEntrySeparator* COCTRLPComboBox::AddSeparator(int margin)
{
    auto* entry = new COCTRLPComboBoxEntrySeparator(margin);
    return AddEntry(entry) >= 0 ? entry : nullptr;
}

template <class Entry>
Entry* COCTRLPComboBox::AddTextEntry(Entry* entry, int* index, LPCTSTR first, LPCTSTR second, UINT bitmapId,
                                     COLORREF transparent, DWORD value0, DWORD value1)
{
    entry->userValues[0] = value0;
    entry->userValues[1] = value1;
    entry->SetFirstText(first, COCTRLPComboBoxEntryDualTextBase::kDefaultColor);
    entry->SetSecondText(second, COCTRLPComboBoxEntryDualTextBase::kDefaultColor);
    if (bitmapId != 0)
        entry->SetIconById(bitmapId, transparent);
    const int added = AddEntry(entry);
    if (index)
        *index = added;
    return added >= 0 ? entry : nullptr;
}

COCTRLPComboBoxEntryDualSingleLineString* COCTRLPComboBox::AddDualSingleLineEntry(int* index, LPCTSTR first,
                                                                                  LPCTSTR second, UINT bitmapId,
                                                                                  COLORREF transparent, DWORD value0,
                                                                                  DWORD value1)
{
    return AddTextEntry(new COCTRLPComboBoxEntryDualSingleLineString, index, first, second, bitmapId, transparent,
                        value0, value1);
}

COCTRLPComboBoxEntryDualMultipleLineString* COCTRLPComboBox::AddDualMultipleLineEntry(
    int* index, LPCTSTR first, LPCTSTR second, UINT bitmapId, COLORREF transparent, DWORD value0, DWORD value1,
    double ratio)
{
    auto* entry = new COCTRLPComboBoxEntryDualMultipleLineString;
    entry->SetWidthRatio(ratio);
    return AddTextEntry(entry, index, first, second, bitmapId, transparent, value0, value1);
}

COCTRLPComboBoxEntryTitleDescription* COCTRLPComboBox::AddTitleDescriptionEntry(int* index, LPCTSTR first,
                                                                              LPCTSTR second, UINT bitmapId,
                                                                              COLORREF transparent, DWORD value0,
                                                                              DWORD value1)
{
    return AddTextEntry(new COCTRLPComboBoxEntryTitleDescription, index, first, second, bitmapId, transparent, value0,
                        value1);
}

COCTRLPComboBoxEntryDualSingleLineString* COCTRLPComboBox::AddDualSingleLineEntryEx(EntryValues values)
{
    return AddDualSingleLineEntry(nullptr, values.firstText, values.secondText, values.bitmapId, values.transparent,
                                  values.userValue0, values.userValue1);
}

COCTRLPComboBoxEntryDualMultipleLineString* COCTRLPComboBox::AddDualMultipleLineEntryEx(EntryValues values)
{
    return AddDualMultipleLineEntry(nullptr, values.firstText, values.secondText, values.bitmapId, values.transparent,
                                    values.userValue0, values.userValue1, values.widthRatio);
}

COCTRLPComboBoxEntryTitleDescription* COCTRLPComboBox::AddTitleDescriptionEntryEx(EntryValues values)
{
    return AddTitleDescriptionEntry(nullptr, values.firstText, values.secondText, values.bitmapId, values.transparent,
                                    values.userValue0, values.userValue1);
}

COCTRLPComboBoxEntryBase* COCTRLPComboBox::GetEntry(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    const ULONG_PTR data = GetItemData(index);
    return IsEntryData(data) ? reinterpret_cast<COCTRLPComboBoxEntryBase*>(data) : nullptr;
}

long COCTRLPComboBox::GetEntryValue(int index, int which) const
{
    if (index < 0 || index >= GetCount() || which < 0 || which > 3)
        return -1;
    const COCTRLPComboBoxEntryBase* entry = GetEntry(index);
    return entry ? static_cast<long>(entry->GetUserValue(which)) : 0;
}

long COCTRLPComboBox::GetSelectedEntryValue(int which, long fallback) const
{
    const int selected = GetCurSel();
    return selected < 0 ? fallback : GetEntryValue(selected, which);
}

int COCTRLPComboBox::GetItemText(int index, CString& text) const
{
    const COCTRLPComboBoxEntryBase* entry = GetEntry(index);
    if (!entry) {
        text.Empty();
        return -1;
    }
    text = entry->GetFirstText();
    return index;
}

CString COCTRLPComboBox::GetSelectedText() const
{
    CString text;
    GetItemText(GetCurSel(), text);
    return text;
}

int COCTRLPComboBox::Find(int start, const std::function<bool(const COCTRLPComboBoxEntryBase&)>& match) const
{
    const int count = GetCount();
    if (start < 0 || start >= count)
        start = 0;
    for (int i = start; i < count; ++i)
        if (const COCTRLPComboBoxEntryBase* entry = GetEntry(i); entry && match(*entry))
            return i;
    return -1;
}

int COCTRLPComboBox::FindPrefix(int start, LPCTSTR text, bool caseSensitive) const
{
    const char* prefix = text ? text : "";
    const size_t length = std::strlen(prefix);
    return Find(start, [&](const COCTRLPComboBoxEntryBase& entry) {
        const CString first = entry.GetFirstText();
        return caseSensitive ? std::strncmp(first.GetString(), prefix, length) == 0
                             : strncasecmp(first.GetString(), prefix, length) == 0;
    });
}

int COCTRLPComboBox::FindText(int start, LPCTSTR text) const
{
    const CString wanted(text ? text : "");
    return Find(start, [&](const COCTRLPComboBoxEntryBase& entry) { return entry.GetFirstText() == wanted; });
}

int COCTRLPComboBox::FindSecondText(int start, LPCTSTR text) const
{
    const CString wanted(text ? text : "");
    return Find(start, [&](const COCTRLPComboBoxEntryBase& entry) { return entry.GetSecondText() == wanted; });
}

int COCTRLPComboBox::FindValue(int start, DWORD value, COCTRLPComboBoxEntryBase** entry) const
{
    const int index =
        Find(start, [&](const COCTRLPComboBoxEntryBase& candidate) { return candidate.userValues[0] == value; });
    if (entry)
        *entry = index >= 0 ? GetEntry(index) : nullptr;
    return index;
}

void COCTRLPComboBox::SelectFound(int index)
{
    SetCurSel(index);
    if (GetStyle() & 0x2)
        if (const COCTRLPComboBoxEntryBase* entry = GetEntry(index))
            SetWindowText(entry->GetFirstText());
}

int COCTRLPComboBox::SelectByText(int start, LPCTSTR text)
{
    const int index = FindText(start, text);
    if (index >= 0)
        SelectFound(index);
    return index;
}

int COCTRLPComboBox::SelectBySecondText(int start, LPCTSTR text)
{
    const int index = FindSecondText(start, text);
    if (index >= 0)
        SelectFound(index);
    return index;
}

BOOL COCTRLPComboBox::SelectByValue(int start, DWORD value)
{
    const int index = FindValue(start, value, nullptr);
    if (index < 0)
        return FALSE;
    SetCurSel(index);
    return TRUE;
}

void COCTRLPComboBox::MeasureItem(LPMEASUREITEMSTRUCT item)
{
    if (!item || !IsEntryData(item->itemData))
        return;
    const char* text = reinterpret_cast<const char*>(item->itemData);
    auto* entry = reinterpret_cast<COCTRLPComboBoxEntryBase*>(static_cast<uintptr_t>(std::strtoull(text, nullptr, 16)));
    if (!entry)
        return;
    const CSize size = entry->Measure(this);
    item->itemWidth = static_cast<UINT>(size.cx);
    item->itemHeight = static_cast<UINT>(size.cy + extraItemHeight);
}

void COCTRLPComboBox::DrawItem(LPDRAWITEMSTRUCT item)
{
    if (!item || !IsEntryData(item->itemData))
        return;
    auto* entry = reinterpret_cast<COCTRLPComboBoxEntryBase*>(item->itemData);
    if (item->itemState & ODS_COMBOBOXEDIT)
        entry->DrawEditFace(this, item);
    entry->Draw(this, item);
}

int COCTRLPComboBox::CompareItem(LPCOMPAREITEMSTRUCT)
{
    return 0;
}

void COCTRLPComboBox::DeleteItem(LPDELETEITEMSTRUCT item)
{
    if (item && IsEntryData(item->itemData))
        delete reinterpret_cast<COCTRLPComboBoxEntryBase*>(item->itemData);
    CComboBox::DeleteItem(item);
}

void COCTRLPComboBox::OnChar(UINT ch, UINT repeat, UINT flags)
{
    typeAheadTimer.Stop();
    bool changed = false;
    const bool control = (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) != 0;
    if (ch == 8) {
        if (!typeAhead.IsEmpty()) {
            typeAhead = CString(typeAhead.str().substr(0, typeAhead.str().size() - 1));
            changed = true;
        }
    } else if (ch < 0x80 && std::isprint(static_cast<int>(ch)) && ch != 27 && !control) {
        typeAhead += static_cast<char>(ch);
        changed = true;
    }
    if (changed && !typeAhead.IsEmpty()) {
        const int index = FindPrefix(0, typeAhead, false);
        if (index >= 0) {
            SelectFound(index);
            if (!GetDroppedState())
                if (CWnd* parent = GetParent())
                    parent->PostMessage(WM_COMMAND, static_cast<WPARAM>(MAKELONG(GetDlgCtrlID(), CBN_SELCHANGE)),
                                        reinterpret_cast<LPARAM>(GetSafeHwnd()));
        }
        typeAheadTimer.Start(this, kTypeAheadMs);
    }
    CComboBox::OnChar(ch, repeat, flags);
}

void COCTRLPComboBox::OnTimer(UINT_PTR id)
{
    if (typeAheadTimer.IsTimerID(id)) {
        typeAheadTimer.Stop();
        typeAhead.Empty();
        return;
    }
    CComboBox::OnTimer(id);
}

void COCTRLPComboBox::OnMouseMove(UINT flags, CPoint point)
{
    mouseTracker.OnMouseMove(this, flags, point);
    CComboBox::OnMouseMove(flags, point);
}

void COCTRLPComboBox::OnMouseLeave()
{
    mouseTracker.Reset();
    Invalidate(FALSE);
}
