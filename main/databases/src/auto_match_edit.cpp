#include "databases/auto_match_edit.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "configuration/program_configuration.h"
#include "databases/auto_match_dlg.h"
#include "databases/auto_match_results.h"
#include "dicom_adapters/patient_codes.h"
#include "platform/ole_date_time.h"
#include "platform/ui/system_metrics.h"
#include "utility_ui/list_control.h"
#include "utility/translator.h"
#include "utility_ui/window_placement.h"
#include "utility_ui/window_placement_fit.h"

namespace {

// Column widths are measured over the first lines only: a short prefix can
// match most of a large database, and every keystroke refills the list.
constexpr int kMeasuredLines = 500;

BOOL HasSpeciesColumns()
{
    const int32_t discipline = theConfiguration.m_discipline;
    return discipline == 2 || discipline == 3;
}

}  // namespace

CAutoMatchEdit::CAutoMatchEdit() = default;

// The pop-up may be gone by now (the page destroys its members in any
// order): it was let go of when the window was destroyed.
CAutoMatchEdit::~CAutoMatchEdit()
{
    m_timer.Stop();
}

void CAutoMatchEdit::SetAutoMatch(int kind, CWnd* ownerWindow, CAutoMatchDlg* sharedPopup, CAutoMatchResults* results)
{
    fieldKind = kind;
    owner = ownerWindow;
    popup = sharedPopup;
    m_results = results;
}

CAutoMatchResults& CAutoMatchEdit::Results() const
{
    return m_results ? *m_results : CAutoMatchResults::Global();
}

BOOL CAutoMatchEdit::IsKindEnabled() const
{
    switch (fieldKind) {
    case kQueryId:
        return theConfiguration.m_queryAutoMatchIds != 0;
    case kQueryLastName:
        return theConfiguration.m_queryAutoMatchLastNames != 0;
    case kQueryFirstName:
        return theConfiguration.m_queryAutoMatchFirstNames != 0;
    case kWorklistId:
        return theConfiguration.m_worklistAutoMatchIds != 0;
    case kWorklistLastName:
        return theConfiguration.m_worklistAutoMatchLastNames != 0;
    case kWorklistFirstName:
        return theConfiguration.m_worklistAutoMatchFirstNames != 0;
    default:
        return TRUE;
    }
}

void CAutoMatchEdit::BuildColumns()
{
    CListCtrl& list = popup->GetList();
    list.DeleteAllItems();
    while (list.GetColumnCount() > 0)
        list.DeleteColumn(0);
    std::vector<const char*> titles;
    if (IsIdField())
        titles = {"ID", "Name"};
    else
        titles = {"Name", "ID"};
    titles.insert(titles.end(), {"DOB", "Gender", "Other IDs"});
    if (HasSpeciesColumns())
        titles.insert(titles.end(), {"Species", "Breed"});
    for (size_t i = 0; i < titles.size(); ++i)
        list.InsertColumn(static_cast<int>(i), OSPTranslate(titles[i]));
    OSPListAutoSizeColumns(&list, 0, 0);
    popup->columnsBuiltBy = this;
    columnsBuilt = TRUE;
}

void CAutoMatchEdit::OpenPopup()
{
    if (!IsKindEnabled())
        return;
    // The shared pop-up shows this edit's titles unless another edit built
    // them after it: then they are built again for this edit.
    if (columnsBuilt && popup && popup->columnsBuiltBy == this) {
        m_timer.Start(this, kPopupDelay);
        RestoreFocus();
        return;
    }
    if (owner && popup && popup->GetSafeHwnd() && !popup->IsWindowVisible()) {
        PositionPopup();
        BuildColumns();
        m_timer.Start(this, kPopupDelay);
        RestoreFocus();
    }
}

void CAutoMatchEdit::FillPopup()
{
    CAutoMatchResults& results = Results();
    results.Clear();
    if (!popup || !popup->GetSafeHwnd() || !columnsBuilt || popup->columnsBuiltBy != this)
        return;
    CListCtrl& list = popup->GetList();
    if (!list.GetSafeHwnd())
        return;
    list.DeleteAllItems();
    CString text;
    GetWindowText(text);
    if (text.IsEmpty()) {
        HidePopup();
        return;
    }
    const DWORD found = IsIdField() ? results.SearchByID(text) : results.SearchByName(text);
    if (found == 0) {
        HidePopup();
        return;
    }
    // The lines stand sorted by their first column; equal ones keep the
    // database order.
    const DWORD count = results.GetCount();
    std::vector<CString> first(count);
    for (DWORD i = 0; i < count; ++i)
        first[i] = IsIdField() ? CString(results.GetEntry(i)->patientId) : results.GetDisplayName(i);
    std::vector<DWORD> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](DWORD a, DWORD b) { return first[a].CompareNoCase(first[b]) < 0; });
    const BOOL species = HasSpeciesColumns() && list.GetColumnCount() >= 7;
    for (const DWORD i : order) {
        const _AutoMatchPatientEntry* entry = results.GetEntry(i);
        const int line = list.InsertItem(list.GetItemCount(), first[i]);
        list.SetItemData(line, i);
        list.SetItemText(line, 1, IsIdField() ? results.GetDisplayName(i) : CString(entry->patientId));
        list.SetItemText(line, 2, entry->birthDate != 0 ? COleDateTime(entry->birthDate).Format("%Y/%m/%d") : "");
        list.SetItemText(line, 3, entry->sex);
        list.SetItemText(line, 4, entry->otherPatientIds);
        if (species) {
            list.SetItemText(line, 5, GetSpeciesGroupName(entry->speciesCode));
            list.SetItemText(line, 6, GetBreedShortNameByCode(entry->breedCode));
        }
    }
    OSPListAutoSizeColumns(&list, 0, 0, -1, kMeasuredLines);
}

void CAutoMatchEdit::PositionPopup()
{
    if (!popup || !popup->GetSafeHwnd())
        return;
    CRect edit;
    GetWindowRect(edit);
    const auto size = theConfiguration.m_autoMatchPopupSize;
    CRect place(edit.left, edit.bottom + 1, edit.left + size[0], edit.bottom + 1 + size[1]);
    OSPClipRectToScreen(place, TRUE);
    const CSize minimum = popup->GetInitialSize();
    // The monitor of the place below the edit, not the one the pop-up last
    // showed on: an edit on a second screen opens it there.
    if (const CRect area = OSPGetWorkAreaOfRect(place); !area.IsRectEmpty())
        OSPFitRectToArea(place, &minimum, area);
    ::SetWindowPos(popup->GetSafeHwnd(), HWND_TOP, place.left, place.top, place.Width(), place.Height(), SWP_NOACTIVATE);
}

void CAutoMatchEdit::HidePopup()
{
    m_timer.Stop();
    Results().Clear();
    if (!popup || !popup->GetSafeHwnd())
        return;
    // Only a pop-up that showed has a size the operator chose; a hidden one
    // still has its first size, which would shrink the remembered one.
    if (popup->IsWindowVisible()) {
        CRect shown;
        popup->GetWindowRect(shown);
        theConfiguration.Change([&](CProgramConfigurationFields& fields) {
            fields.m_autoMatchPopupSize = {shown.Width(), shown.Height()};
        });
        popup->ShowWindow(SW_HIDE);
    }
    popup->GetList().DeleteAllItems();
}

void CAutoMatchEdit::OnTextChanged()
{
    if (!active)
        return;
    CString text;
    GetWindowText(text);
    if (text.GetLength() >= theConfiguration.m_autoMatchCharacterCount)
        OpenPopup();
    FillPopup();
}

BOOL CAutoMatchEdit::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE)
        OnTextChanged();
    return COCTRLPEdit::OnChildNotify(message, wParam, lParam, result);
}

LRESULT CAutoMatchEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT answer = COCTRLPEdit::WindowProc(message, wParam, lParam);
    if (message == WM_GETDLGCODE && active)
        return answer | DLGC_WANTALLKEYS;
    return answer;
}

BOOL CAutoMatchEdit::PreTranslateMessage(MSG* msg)
{
    if (active && msg && msg->hwnd == GetSafeHwnd() && (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) &&
        (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
        SendMessage(msg->message, msg->wParam, msg->lParam);
        return TRUE;
    }
    return COCTRLPEdit::PreTranslateMessage(msg);
}

void CAutoMatchEdit::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (active) {
        if (key == VK_ESCAPE) {
            HidePopup();
        } else if (key == VK_UP) {
            if (popup && popup->GetSafeHwnd())
                popup->SelectPrevious();
        } else if (key == VK_DOWN || key == VK_RIGHT) {
            if (theConfiguration.m_autoMatchArrowKeys && popup && popup->GetSafeHwnd() &&
                !popup->IsWindowVisible()) {
                OpenPopup();
                FillPopup();
            }
            if (popup && popup->GetSafeHwnd())
                popup->SelectNext();
        }
    }
    COCTRLPEdit::OnKeyDown(key, repeat, flags);
}

void CAutoMatchEdit::OnKeyUp(UINT key, UINT repeat, UINT flags)
{
    if (active && key == VK_RETURN) {
        if (!popup || !popup->GetSafeHwnd() || !popup->ChooseSelection()) {
            if (owner)
                owner->PostMessage(WM_AUTOMATCH_ENTER, 0, reinterpret_cast<LPARAM>(this));
        }
        HidePopup();
    }
    COCTRLPEdit::OnKeyUp(key, repeat, flags);
}

void CAutoMatchEdit::OnKillFocus(CWnd* newWindow)
{
    COCTRLPEdit::OnKillFocus(newWindow);
    if (!active)
        return;
    // The UI layer names no successor: the application's focus has moved on already.
    CWnd* focus = newWindow ? newWindow : CWnd::GetFocus();
    if (focus == this)
        return;
    // A window system may activate the pop-up as it shows (it takes no focus
    // of its own): that too is the focus going to the pop-up, and its timer
    // brings the focus back.
    if (popup && popup->GetSafeHwnd() &&
        ((popup->IsWindowVisible() && (focus == popup || focus == &popup->GetList())) ||
         CWnd::GetActiveWindow() == popup))
        return;
    Results().Clear();
    HidePopup();
}

void CAutoMatchEdit::OnTimer(UINT_PTR id)
{
    if (!m_timer.IsTimerID(id)) {
        COCTRLPEdit::OnTimer(id);
        return;
    }
    if (popup && popup->GetSafeHwnd() && !popup->IsWindowVisible()) {
        PositionPopup();
        popup->ShowWindow(SW_SHOWNOACTIVATE);
        FillPopup();
    }
    RestoreFocus();
}

void CAutoMatchEdit::RestoreFocus()
{
    // As SetFocus does on Windows: the edit's window becomes the active one
    // again when the pop-up was activated.
    CWnd* window = GetTopLevelParent();
    if (window && CWnd::GetActiveWindow() != window)
        window->SetForegroundWindow();
    SetFocus();
}

void CAutoMatchEdit::OnDestroy()
{
    m_timer.Stop();
    Results().Clear();
    HidePopup();
    if (popup && popup->columnsBuiltBy == this)
        popup->columnsBuiltBy = nullptr;
    COCTRLPEdit::OnDestroy();
}
