/*
 * Implements a tab control as a frame with a QTabBar along its top, and gives the parent a say
 * before a user's tab change takes effect. m_wanted holds the tab accepted as current, and
 * m_changing marks changes made by the code itself. Code that alters the bar must raise m_changing
 * around the change and refresh m_wanted afterwards, or the currentChanged handler takes it for
 * the user's doing and notifies the parent.
 */
#include "platform/ui/tab_ctrl.h"

#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

#include "control_support.h"

using namespace qm::platform::ui::detail;

namespace {

// The control's widget is the frame, so the bar has to be looked up below it; before creation the
// result is null.
QTabBar* Tabs(const CWnd* w)
{
    return w->GetWidget() ? w->GetWidget()->findChild<QTabBar*>() : nullptr;
}

}  // namespace

BOOL CTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // The control is the whole page area; the tabs sit along its top.
    auto* frame = new QWidget;
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tabs = new QTabBar(frame);
    tabs->setDrawBase(true);
    tabs->setExpanding(false);
    layout->addWidget(tabs);
    layout->addStretch(1);
    if (!CreateOverWidget(frame, style, rect, parent, id, "SysTabControl32"))
        return FALSE;
    // A user's change (click, key, wheel): the parent is asked with the old
    // tab still current, as on Windows, and may keep it.
    QObject::connect(tabs, &QTabBar::currentChanged, internals(), [this, tabs](int index) {
        // Qt has already switched when this runs. If the user goes from tab 0 to 2, the bar is put
        // back to 0, the parent is asked, and only a zero answer moves it to 2 again.
        if (m_changing || index == m_wanted)
            return;
        // setCurrentIndex emits currentChanged at once; the flag makes that nested call return.
        m_changing = true;
        tabs->setCurrentIndex(m_wanted);
        m_changing = false;
        NMHDR changing{};
        const ControlWatch watch(this);
        if (NotifyParent(this, &changing, TCN_SELCHANGING) != 0 || watch.Gone())
            return;
        m_changing = true;
        tabs->setCurrentIndex(index);
        m_changing = false;
        // Stored before the parent hears of the change, so a handler that selects yet another tab
        // starts from settled state. Nothing of the control is touched after that notification.
        m_wanted = index;
        NMHDR changed{};
        NotifyParent(this, &changed, TCN_SELCHANGE);
    });
    return TRUE;
}

LONG CTabCtrl::InsertItem(int index, LPCTSTR text)
{
    QTabBar* tabs = Tabs(this);
    if (!tabs || index < 0)
        return -1;
    m_changing = true;
    // An index past the end appends: 10 in a bar of three tabs inserts at 3.
    const int at = tabs->insertTab(std::min(index, tabs->count()), ToQt(text));
    m_changing = false;
    // Inserting can move the current tab: with tab 1 current, a new tab at 0 makes it 2. The first
    // tab inserted becomes current by itself.
    m_wanted = tabs->currentIndex();
    return at;
}

BOOL CTabCtrl::DeleteItem(int index)
{
    QTabBar* tabs = Tabs(this);
    if (!tabs || index < 0 || index >= tabs->count())
        return FALSE;
    m_changing = true;
    tabs->removeTab(index);
    m_changing = false;
    // When the current tab is removed Qt picks another; that choice is adopted without notifying
    // the parent.
    m_wanted = tabs->currentIndex();
    return TRUE;
}

BOOL CTabCtrl::DeleteAllItems()
{
    QTabBar* tabs = Tabs(this);
    if (!tabs)
        return FALSE;
    m_changing = true;
    while (tabs->count())
        tabs->removeTab(0);
    m_changing = false;
    m_wanted = -1;
    return TRUE;
}

int CTabCtrl::GetItemCount() const
{
    QTabBar* tabs = Tabs(this);
    return tabs ? tabs->count() : 0;
}

int CTabCtrl::GetCurSel() const
{
    QTabBar* tabs = Tabs(this);
    return tabs ? tabs->currentIndex() : -1;
}

int CTabCtrl::SetCurSel(int index)
{
    QTabBar* tabs = Tabs(this);
    if (!tabs || index < 0 || index >= tabs->count())
        return -1;
    const int old = tabs->currentIndex();
    m_changing = true;
    tabs->setCurrentIndex(index);
    m_changing = false;
    m_wanted = index;
    return old;
}

CString CTabCtrl::GetItemText(int index) const
{
    QTabBar* tabs = Tabs(this);
    return tabs && index >= 0 && index < tabs->count() ? FromQt(tabs->tabText(index)) : CString();
}

BOOL CTabCtrl::GetItem(int index, TCITEM* item) const
{
    QTabBar* tabs = Tabs(this);
    if (!tabs || !item || index < 0 || index >= tabs->count())
        return FALSE;
    // Text is the only field filled in; other mask bits are ignored and the call still succeeds.
    if ((item->mask & TCIF_TEXT) && !CopyToBuffer(tabs->tabText(index), item->pszText, item->cchTextMax))
        return FALSE;
    return TRUE;
}

BOOL CTabCtrl::SetItem(int index, TCITEM* item)
{
    QTabBar* tabs = Tabs(this);
    if (!tabs || !item || index < 0 || index >= tabs->count())
        return FALSE;
    if (item->mask & TCIF_TEXT)
        tabs->setTabText(index, ToQt(item->pszText));
    return TRUE;
}

void CTabCtrl::AdjustRect(BOOL larger, LPRECT rect) const
{
    QTabBar* tabs = Tabs(this);
    const int tabHeight = tabs ? tabs->sizeHint().height() : 0;
    // Only the top edge moves. With tabs 30 high, a control rectangle from 0 gives a page area
    // from 30, and larger reverses this.
    if (larger)
        rect->top -= tabHeight;
    else
        rect->top += tabHeight;
}

LRESULT CTabCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Read as signed, so a wParam of -1 stays negative and the index checks refuse it.
    const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (message) {
    case TCM_INSERTITEMW: {
        const auto* item = reinterpret_cast<const TCITEMW*>(lParam);
        if (!item)
            return -1;
        // An item without text still gets a tab, with an empty label.
        const QString text = (item->mask & TCIF_TEXT) && item->pszText ? QString::fromUtf16(item->pszText) : QString();
        return InsertItem(index, FromQt(text));
    }
    case TCM_GETITEMCOUNT:
        return GetItemCount();
    case TCM_DELETEITEM:
        return DeleteItem(index);
    case TCM_DELETEALLITEMS:
        return DeleteAllItems();
    case TCM_GETCURSEL:
        return GetCurSel();
    case TCM_SETCURSEL:
        return SetCurSel(index);
    case TCM_ADJUSTRECT:
        if (lParam)
            AdjustRect(static_cast<BOOL>(wParam), reinterpret_cast<LPRECT>(lParam));
        return 0;
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}
