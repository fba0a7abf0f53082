/*
 * Puts an on-screen keyboard and the tab that opens it at the bottom of a page and tells the page
 * how much height is left. The tab turns a mouse release into a BN_CLICKED command for its parent,
 * which can then call Arrange with the other state. Both windows must exist before Arrange moves
 * anything.
 */
#include "pages/keyboard_area.h"

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "utility/translator.h"

namespace {

constexpr int kMargin = 5;
constexpr int kTabHeight = 22;

}  // namespace

void CClickableColorTab::OnLButtonUp(UINT flags, CPoint point)
{
    COCTRLPColorTab::OnLButtonUp(flags, point);
    CRect client;
    GetClientRect(&client);
    // A press that is dragged off the tab and released outside it does not count as a click.
    if (CWnd* parent = GetParent(); parent && client.PtInRect(point))
        parent->SendMessage(WM_COMMAND,
                            static_cast<WPARAM>((static_cast<DWORD>(BN_CLICKED) << 16) |
                                                static_cast<WORD>(GetDlgCtrlID())),
                            reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

BOOL CPageKeyboardArea::Create(CWnd* page)
{
    if (!m_tab.Create(OSPTranslate("KEYBOARD"), WS_CHILD | SS_NOTIFY, CRect(0, 0, 100, kTabHeight), page, IDC_TAB))
        return FALSE;
    return m_keyboard.CreateEx(0, "", "", WS_CHILD, CRect(0, 0, 100, 100), page, IDC_KEYBOARD);
}

void CPageKeyboardArea::Style()
{
    StyleColorTab(&m_tab);
    StyleOnScreenKeyboard(&m_keyboard);
    StyleOnScreenKeyboardOptions(&m_keyboard);
}

BOOL CPageKeyboardArea::IsOffered() { return theConfiguration.m_showOnScreenKeyboards != 0; }

// Returns the y position where the page's own content must end. With a client area from 0 to 800
// and a tab 22 high, an open keyboard takes 600 to 800 and the result is 578; closed, the tab ends
// at 795 and the result is 773.
int CPageKeyboardArea::Arrange(const CRect& client, BOOL keyboardShown)
{
    if (!m_tab.GetSafeHwnd() || !m_keyboard.GetSafeHwnd())
        return client.bottom;
    if (!IsOffered()) {
        m_tab.ShowWindow(SW_HIDE);
        m_keyboard.ShowWindow(SW_HIDE);
        return client.bottom;
    }
    CRect tab;
    m_tab.GetWindowRect(&tab);
    const int tabHeight = tab.Height() > 0 ? tab.Height() : kTabHeight;
    int tabBottom = client.bottom - kMargin;
    if (keyboardShown) {
        const int top = client.top + client.Height() * 3 / 4;
        m_keyboard.SetWindowPos(nullptr, client.left, top, client.Width(), client.bottom - top, SWP_NOZORDER);
        m_keyboard.ShowWindow(SW_SHOW);
        m_keyboard.Refresh();
        tabBottom = top;
    } else {
        m_keyboard.ShowWindow(SW_HIDE);
    }
    m_tab.SetWindowPos(nullptr, client.left, tabBottom - tabHeight, client.Width(), tabHeight, SWP_NOZORDER);
    m_tab.ShowWindow(SW_SHOW);
    return tabBottom - tabHeight;
}
