#include "controls/dialog_base.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/ui/icon.h"
#include "platform/ui/ui_application.h"
#include "utility_ui/background_set.h"
#include "utility/command_line_args.h"
#include "utility_ui/window_translation.h"

namespace {

// The entry of a pop-up that opens a sub-menu, updated through the first
// command of the sub-menu: only its enabled state may change; a check mark
// or a new text would turn the entry into a plain command.
class SubMenuEntryCmdUI : public CCmdUI {
public:
    void SetCheck(int) override {}
    void SetText(LPCTSTR) override {}
};

std::vector<UINT> ItemIds(CMenu* menu)
{
    std::vector<UINT> ids;
    const int count = menu->GetMenuItemCount();
    for (int i = 0; i < count; ++i)
        ids.push_back(menu->GetMenuItemID(i));
    return ids;
}

// Where the walk goes on after the item at `position` was updated and the
// pop-up's items changed from `before` to `after`. Removed items are found
// by matching what is left against the old list from its end, added ones by
// matching the old list into the new one from its start; when the change is
// neither (ids changed as well), the walk steps back by the removed count and
// past items of the same id.
size_t NextPosition(const std::vector<UINT>& before, const std::vector<UINT>& after, size_t position)
{
    if (after.size() < before.size()) {
        // The surviving items at or before `position` come first in `after`.
        size_t remaining = after.size();
        size_t survivorsUpTo = 0;
        for (size_t k = before.size(); k-- > 0 && remaining > 0;)
            if (after[remaining - 1] == before[k]) {
                --remaining;
                if (k <= position)
                    ++survivorsUpTo;
            }
        if (remaining == 0)
            return survivorsUpTo;
    } else {
        size_t matched = 0;
        for (size_t k = 0; k < after.size() && matched < before.size(); ++k)
            if (after[k] == before[matched]) {
                if (matched == position)
                    return k + 1;
                ++matched;
            }
    }
    const long removed = static_cast<long>(before.size()) - static_cast<long>(after.size());
    long next = static_cast<long>(position) - std::max(0L, removed);
    const UINT id = before[position];
    while (next >= 0 && next < static_cast<long>(after.size()) && after[static_cast<size_t>(next)] == id)
        ++next;
    return static_cast<size_t>(next + 1);
}

}  // namespace

COCTRLPDialog::COCTRLPDialog() : CDialog(0, nullptr) {}

COCTRLPDialog::COCTRLPDialog(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

COCTRLPDialog::~COCTRLPDialog()
{
    if (m_extractedIcon)
        DestroyIcon(m_extractedIcon);
}

BOOL COCTRLPDialog::OnInitDialog()
{
    OSPTranslateWindow(this);
    if (!icon) {
        const char* program = OSPGetCommandLineArguments().GetArgument(0);
        HICON found = program ? ExtractIcon(nullptr, program, 0) : nullptr;
        // 1 names a file that holds no icons.
        if (found && found != reinterpret_cast<HICON>(static_cast<intptr_t>(1)))
            icon = m_extractedIcon = found;
    }
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    GetWindowRect(initialRect);
    ApplyMinimumTrackSize();
    return CDialog::OnInitDialog();
}

void COCTRLPDialog::ApplyMinimumTrackSize()
{
    if (enforceMinimumSize)
        SetMinimumTrackSize(initialRect.Width(), initialRect.Height());
    else
        SetMinimumTrackSize(0, 0);
}

void COCTRLPDialog::SetMinimumSize(int width, int height)
{
    initialRect.right = initialRect.left + width;
    initialRect.bottom = initialRect.top + height;
    if (m_hWnd)
        ApplyMinimumTrackSize();
}

void COCTRLPDialog::SetMinimumSize(CSize size)
{
    SetMinimumSize(size.cx, size.cy);
}

BOOL COCTRLPDialog::OnEraseBkgnd(CDC* dc)
{
    if (!eraseBackground)
        return CDialog::OnEraseBkgnd(dc);
    const COSPBackgroundSet& backgrounds = OSPGetBackgroundSet();
    if (backgroundIndex < 0)
        return backgrounds.DrawDefault(this, dc);
    // A non-negative index sign-extends to a high half of 0.
    return backgrounds.Draw(backgroundIndex, 0, this, dc);
}

void COCTRLPDialog::OnSizing(UINT side, LPRECT rect)
{
    if (!enforceMinimumSize || !rect) {
        CDialog::OnSizing(side, rect);
        return;
    }
    const int minimumWidth = initialRect.Width();
    const int minimumHeight = initialRect.Height();
    if (rect->right - rect->left < minimumWidth) {
        if (side == WMSZ_RIGHT || side == WMSZ_TOPRIGHT || side == WMSZ_BOTTOMRIGHT)
            rect->right = rect->left + minimumWidth;
        else
            rect->left = rect->right - minimumWidth;
    }
    if (rect->bottom - rect->top < minimumHeight) {
        if (side == WMSZ_BOTTOM || side == WMSZ_BOTTOMLEFT || side == WMSZ_BOTTOMRIGHT)
            rect->bottom = rect->top + minimumHeight;
        else
            rect->top = rect->bottom - minimumHeight;
    }
}

HICON COCTRLPDialog::OnQueryDragIcon()
{
    return icon;
}

BOOL COCTRLPDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_QUERYDRAGICON) {
        *result = reinterpret_cast<LRESULT>(OnQueryDragIcon());
        return TRUE;
    }
    return CDialog::OnWndMsg(message, wParam, lParam, result);
}

int COCTRLPDialog::RunModalLoop(BOOL disableOthers)
{
    if (!m_hWnd)
        return -1;
    // The dialog may be destroyed, and deleted, by the run: afterwards only
    // these locals are used until its window is known to be alive (a live
    // window has its object).
    const HWND self = m_hWnd;
    CWnd* parent = GetParent();
    const HWND parentHandle = parent ? parent->GetSafeHwnd() : nullptr;
    const DWORD flags = MLF_SHOWONIDLE | ((GetStyle() & DS_NOIDLEMSG) ? MLF_NOIDLEMSG : 0);
    bool parentDisabled = false;
    HWND mainDisabled = nullptr;
    if (disableOthers) {
        if (parent && parent->IsWindowEnabled()) {
            parent->EnableWindow(FALSE);
            parentDisabled = true;
        }
        CWnd* main = AfxGetMainWnd();
        if (main && main != this && main != parent && main->IsWindowEnabled()) {
            main->EnableWindow(FALSE);
            mainDisabled = main->GetSafeHwnd();
        }
        // Disabling the owner may have disabled its owned windows too.
        EnableWindow(TRUE);
    }
    const int result = CDialog::RunModalLoop(flags);
    if (!disableOthers)
        return result;
    const bool dialogLives = IsWindow(self) != FALSE;
    const bool wasActive = dialogLives && CWnd::GetActiveWindow() == this;
    if (dialogLives)
        SetWindowPos(nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
    CWnd* parentNow = parentHandle ? CWnd::FromHandle(parentHandle) : nullptr;
    if (parentDisabled && parentNow)
        parentNow->EnableWindow(TRUE);
    if (parentNow && wasActive)
        parentNow->SetForegroundWindow();
    if (CWnd* main = mainDisabled ? CWnd::FromHandle(mainDisabled) : nullptr)
        main->EnableWindow(TRUE);
    return result;
}

void COCTRLPDialog::OnInitMenuPopup(CMenu* popup, UINT index, BOOL systemMenu)
{
    UpdateMenuCommandUI(popup, index, systemMenu);
}

void COCTRLPDialog::UpdateMenuCommandUI(CMenu* popup, UINT, BOOL systemMenu)
{
    if (!popup || systemMenu)
        return;
    const HWND self = m_hWnd;
    size_t count = static_cast<size_t>(std::max(0, popup->GetMenuItemCount()));
    for (size_t position = 0; position < count;) {
        const std::vector<UINT> before = ItemIds(popup);
        const UINT id = before[position];
        if (id == 0) {
            ++position;
            continue;
        }
        if (id == static_cast<UINT>(-1)) {
            CMenu* subMenu = popup->GetSubMenu(static_cast<int>(position));
            const UINT first = subMenu ? subMenu->GetMenuItemID(0) : 0;
            if (first == 0 || first == static_cast<UINT>(-1)) {
                ++position;
                continue;
            }
            SubMenuEntryCmdUI state;
            state.m_pMenu = popup;
            state.m_nIndex = static_cast<UINT>(position);
            state.m_nID = first;
            // Without an update handler the entry is usable only when its
            // first command has a handler.
            if (!state.DoUpdate(this) && IsWindow(self))
                state.Enable(HasCommandHandler(first));
        } else {
            CCmdUI state;
            state.m_pMenu = popup;
            state.m_nIndex = static_cast<UINT>(position);
            state.m_nID = id;
            state.DoUpdate(this);
        }
        if (self && !IsWindow(self))
            return;  // a handler ended the dialog
        const std::vector<UINT> after = ItemIds(popup);
        position = after.size() == before.size() ? position + 1 : NextPosition(before, after, position);
        count = after.size();
    }
}
